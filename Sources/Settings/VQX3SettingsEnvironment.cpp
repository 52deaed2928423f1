#include "VQX3SettingsEnvironment.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

namespace {

template <class F>
void fill(F& member, F fallback) {
    if (!member) {
        member = std::move(fallback);
    }
}

VQX3SettingsEnvironment& storage() {
    static SharedSlot<VQX3SettingsEnvironment> environment;
    return *environment;
}

} // namespace

VQX3SettingsEnvironment& VQX3SettingsEnvironment::shared() { return storage(); }

void VQX3SettingsEnvironment::reset() { storage() = VQX3SettingsEnvironment(); }

VQX3SettingsEnvironment& VQX3SettingsEnvironment::current() {
    VQX3SettingsEnvironment& e = storage();
    fill<decltype(e.client)>(e.client, [] { return defaultComponent<VQXLClient>(); });
    fill<decltype(e.configFactory)>(e.configFactory, [] { return defaultComponent<VQX3ConfigFactory>(); });
    fill<decltype(e.signInFlags)>(e.signInFlags, []() -> std::shared_ptr<VQX3SignInFlags> {
        const auto& delegate = VQX3ConfigurationUtils::environment().clientDelegate;
        return delegate ? delegate() : nullptr;
    });
    fill<decltype(e.reloginWithCustomDialog)>(
        e.reloginWithCustomDialog,
        [](const QString&, const QString&, const QString&, const QString&, Completion onPositive) {
            if (onPositive) {
                onPositive();
            }
        });
    fill<decltype(e.relogin)>(e.relogin, [] {});
    fill<decltype(e.logout)>(e.logout, [] {
        if (auto client = defaultComponent<VQXLClient>()) {
            client->logout();
        }
    });
    fill<decltype(e.logoutWithCompletionHandler)>(e.logoutWithCompletionHandler, [](Completion completion) {
        if (auto client = defaultComponent<VQXLClient>()) {
            client->logoutWithCompletionHandler([completion](VQXLClient&) {
                if (completion) {
                    completion();
                }
            });
        } else if (completion) {
            completion();
        }
    });
    fill<decltype(e.startInteractiveConfiguration)>(e.startInteractiveConfiguration, [](int) {});
    fill<decltype(e.resetConfiguration)>(e.resetConfiguration, [] { VQX3ConfigurationUtils::resetConfiguration(); });
    fill<decltype(e.showInApplicationTutorial)>(e.showInApplicationTutorial, [] {});
    // The process's one crash reporter, as the menu's Send Logs uses it.
    fill<decltype(e.sendErrorReport)>(e.sendErrorReport, [] {
        if (auto reporter = VQX3CrashReporter::instance()) {
            reporter->createAndSendReport({});
        }
    });
    fill<decltype(e.logoutAffectingCallsExist)>(e.logoutAffectingCallsExist, [] {
        auto calls = defaultComponent<VQX3CallSessionManager>();
        return calls && calls->logoutAffectingCallsExist();
    });
    fill<decltype(e.isSharedControlEnabled)>(
        e.isSharedControlEnabled, [] { return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser(); });
    fill<decltype(e.hasHeldCalls)>(e.hasHeldCalls, [] {
        auto calls = defaultComponent<VQX3CallSessionManager>();
        return calls && calls->hasHeldCalls();
    });
    fill<decltype(e.hasActiveCall)>(e.hasActiveCall, [] {
        auto calls = defaultComponent<VQX3CallSessionManager>();
        return calls && calls->hasActiveCall();
    });
    fill<decltype(e.numberOfCallsIncludingPreparativeCalls)>(
        e.numberOfCallsIncludingPreparativeCalls, [](bool preparative) {
            auto calls = defaultComponent<VQX3CallSessionManager>();
            return calls ? calls->numberOfCallsIncludingPreparativeCalls(preparative) : 0;
        });
    fill<decltype(e.endAllCalls)>(e.endAllCalls, [] {
        if (auto calls = defaultComponent<VQX3CallSessionManager>()) {
            calls->endAllCalls();
        }
    });
    fill<decltype(e.allowsChangeCameraSettings)>(e.allowsChangeCameraSettings,
                                                 [] { return VQX3VideoFeatureManager::allowsChangeCameraSettings(); });
    fill<decltype(e.allowsSettingsCameraPreview)>(
        e.allowsSettingsCameraPreview, [] { return VQX3VideoFeatureManager::allowsSettingsCameraPreview(); });
    fill<decltype(e.stopVideoCapturer)>(e.stopVideoCapturer, [] {
        if (auto devices = defaultComponent<VQX3Devices>()) {
            devices->stopVideoCapturer();
        }
    });
    fill<decltype(e.saveDevicesSettings)>(e.saveDevicesSettings,
                                          [] { VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(); });
    fill<decltype(e.clearTempDevicesSettings)>(e.clearTempDevicesSettings, [] {
        if (auto devices = defaultComponent<VQX3Devices>()) {
            devices->tempSettings().clearTempDevicesSettings();
        }
    });
    fill<decltype(e.isRecording)>(e.isRecording, [] { return VQX3AudioHelper::sharedInstance().qibActiveRecording(); });
    fill<decltype(e.launchOnLogin)>(e.launchOnLogin, [] { return false; });
    fill<decltype(e.setLaunchOnLogin)>(e.setLaunchOnLogin, [](bool) {});
    fill<decltype(e.setDefaultApplicationForTelephoneServices)>(
        e.setDefaultApplicationForTelephoneServices, [](bool enable, std::function<void(bool)> completion) {
            auto handler = VQX3ProtocolHandler::sharedInstance();
            if (enable) {
                handler->registerForAllSupportedURLSchemes(std::move(completion));
                return;
            }
            QStringList schemes;
            for (const QString& scheme : handler->supportedURLSchemes()) {
                if (scheme != QLatin1String("vornu")) {
                    schemes << scheme;
                }
            }
            schemes.sort();
            handler->unregisterFromURLSchemes(schemes, [completion](bool) {
                if (completion) {
                    completion(true);
                }
            });
        });
    fill<decltype(e.setAutoAwayTimeout)>(e.setAutoAwayTimeout, [](qint64) {});
    fill<decltype(e.reloadContacts)>(e.reloadContacts, [] {});
    fill<decltype(e.setQibAddressValidationManualOptOut)>(e.setQibAddressValidationManualOptOut, [](bool optOut) {
        VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(optOut);
    });
    fill<decltype(e.setAnalyticsManualOptOut)>(
        e.setAnalyticsManualOptOut, [](bool optOut) { VQX3UserDefaultsUtil::setAnalyticsManualOptOut(optOut); });
    fill<decltype(e.updatesFeedAvailable)>(e.updatesFeedAvailable, [] {
        auto updates = VQX3UpdatesManager::sharedInstance();
        return updates && updates->feedURL().isValid() && !updates->feedURL().isEmpty();
    });
    fill<decltype(e.checkForApplicationUpdates)>(e.checkForApplicationUpdates, [] {
        if (auto updates = VQX3UpdatesManager::sharedInstance()) {
            updates->checkForUpdates();
        }
    });
    fill<decltype(e.connectionState)>(e.connectionState, [] { return VQX3ConnectionState::None; });
    fill<decltype(e.unifiedPortalLastErrorCode)>(e.unifiedPortalLastErrorCode, [] { return 0; });
    fill<decltype(e.cloudEnabled)>(e.cloudEnabled, [] { return false; });
    fill<decltype(e.cloudConnected)>(e.cloudConnected, [] { return false; });
    fill<decltype(e.oAuthInUse)>(e.oAuthInUse, [] { return false; });
    fill<decltype(e.requestOAuthAuthentication)>(
        e.requestOAuthAuthentication,
        [](const std::shared_ptr<VQXLChallenge>&, std::function<void(int, const QString&, const QString&)> completion) {
            if (completion) {
                completion(3, QString(), QString());
            }
        });
    fill<decltype(e.userDisplayName)>(e.userDisplayName, [] { return QString(); });
    fill<decltype(e.userEmailAddress)>(e.userEmailAddress, [] { return QString(); });
    fill<decltype(e.showAlert)>(e.showAlert, [](const VQX3SettingsAlert& alert, ButtonHandler handler) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            alert.title, alert.message, alert.buttons, alert.preferredWindowIdentifier,
            alert.errorEmblem ? VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Error) : QString(),
            [handler](qint64 index) {
                if (handler) {
                    handler(static_cast<int>(index));
                }
            });
    });
    fill<decltype(e.showPasswordPrompt)>(e.showPasswordPrompt, [](const VQX3SettingsPasswordPrompt& prompt,
                                                                  std::function<void(int, const QString&)> completion) {
        VQX3AlertHandler::sharedInstance().showCredentialAlertWithTitle(
            QString(), prompt.message, prompt.retrying, prompt.completeButton, prompt.cancelButton, QString(),
            prompt.password, prompt.preferredWindowIdentifier, {},
            [completion](quint64 result, const QString&, const QString& password) {
                if (completion) {
                    completion(result == 0 ? 0 : 1, password);
                }
            });
    });
    fill<decltype(e.showProgressAlert)>(
        e.showProgressAlert, [](const QString& message, const QString& window, std::function<void()> closed) {
            auto handle = VQX3AlertHandler::sharedInstance().showProgressAlertWithTitle(QString(), message, true,
                                                                                        window, [closed](qint64) {
                                                                                            if (closed) {
                                                                                                closed();
                                                                                            }
                                                                                        });
            std::weak_ptr<VQX3ProgressAlertHandle> weak = handle;
            return std::function<void()>([weak] {
                if (auto h = weak.lock()) {
                    h->closeAlert();
                }
            });
        });
    fill<decltype(e.chooseCertificateFile)>(e.chooseCertificateFile, [](std::function<void(const QString&)> handler) {
        // Over the settings window, which waits for it: the panel shades it as a sheet would.
        QWidget* settingsWindow = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("VQX3ConfigurationWindowIdentifier") && window->isVisible()) {
                settingsWindow = window;
            }
        }
        auto* dialog =
            new QFileDialog(settingsWindow, VQX3LocalizedString("VQX3ClientCertificateFromFileOpenPanelMessage",
                                                                "Vornu Lorimel - Choose certificate file"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(settingsWindow ? Qt::WindowModal : Qt::ApplicationModal);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("Certificates (*.p12 *.pfx *.cer *.crt *.P12 *.PFX *.CER *.CRT)"));
        dialog->setLabelText(QFileDialog::Accept,
                             VQX3LocalizedString("VQX3ClientCertificateFromFileOpenPanelPrompt", "Choose file"));
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, handler](int result) {
            const QStringList files = dialog->selectedFiles();
            if (handler) {
                handler(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
            }
        });
        dialog->open();
    });
    return e;
}
