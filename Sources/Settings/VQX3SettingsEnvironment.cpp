#include "VQX3SettingsEnvironment.h"

#include "Platform/Foundation/InstalledAnswers.h"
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

VQX3SettingsEnvironment& VQX3SettingsEnvironment::current() {
    return InstalledAnswers::current<VQX3SettingsEnvironment, VQX3SettingsDefaultEnvironment>();
}

void VQX3SettingsEnvironment::install(std::shared_ptr<VQX3SettingsEnvironment> environment) {
    InstalledAnswers::install(std::move(environment));
}

void VQX3SettingsEnvironment::reset() { InstalledAnswers::install<VQX3SettingsEnvironment>(nullptr); }

std::shared_ptr<VQXLClient> VQX3SettingsDefaultEnvironment::client() { return defaultComponent<VQXLClient>(); }

std::shared_ptr<VQX3ConfigFactory> VQX3SettingsDefaultEnvironment::configFactory() {
    return defaultComponent<VQX3ConfigFactory>();
}

std::shared_ptr<VQX3SignInFlags> VQX3SettingsDefaultEnvironment::signInFlags() {
    return VQX3ConfigurationUtils::environment()->clientDelegate();
}

void VQX3SettingsDefaultEnvironment::reloginWithCustomDialog(const QString&, const QString&, const QString&,
                                                             const QString&, Completion onPositive) {
    if (onPositive) {
        onPositive();
    }
}

void VQX3SettingsDefaultEnvironment::relogin() {}

void VQX3SettingsDefaultEnvironment::logout() {
    if (auto client = defaultComponent<VQXLClient>()) {
        client->logout();
    }
}

void VQX3SettingsDefaultEnvironment::logoutWithCompletionHandler(Completion completion) {
    if (auto client = defaultComponent<VQXLClient>()) {
        client->logoutWithCompletionHandler([completion](VQXLClient&) {
            if (completion) {
                completion();
            }
        });
    } else if (completion) {
        completion();
    }
}

void VQX3SettingsDefaultEnvironment::startInteractiveConfiguration(int) {}

void VQX3SettingsDefaultEnvironment::resetConfiguration() { VQX3ConfigurationUtils::resetConfiguration(); }

void VQX3SettingsDefaultEnvironment::showInApplicationTutorial() {}

// The process's one crash reporter, as the menu's Send Logs uses it.
void VQX3SettingsDefaultEnvironment::sendErrorReport() {
    if (auto reporter = VQX3CrashReporter::instance()) {
        reporter->createAndSendReport({});
    }
}

bool VQX3SettingsDefaultEnvironment::logoutAffectingCallsExist() {
    auto calls = defaultComponent<VQX3CallSessionManager>();
    return calls && calls->logoutAffectingCallsExist();
}

bool VQX3SettingsDefaultEnvironment::isSharedControlEnabled() {
    return VQX3ConnectionManager::isSharedControlEnabledForCurrentUser();
}

bool VQX3SettingsDefaultEnvironment::hasHeldCalls() {
    auto calls = defaultComponent<VQX3CallSessionManager>();
    return calls && calls->hasHeldCalls();
}

bool VQX3SettingsDefaultEnvironment::hasActiveCall() {
    auto calls = defaultComponent<VQX3CallSessionManager>();
    return calls && calls->hasActiveCall();
}

int VQX3SettingsDefaultEnvironment::numberOfCallsIncludingPreparativeCalls(bool preparative) {
    auto calls = defaultComponent<VQX3CallSessionManager>();
    return calls ? calls->numberOfCallsIncludingPreparativeCalls(preparative) : 0;
}

void VQX3SettingsDefaultEnvironment::endAllCalls() {
    if (auto calls = defaultComponent<VQX3CallSessionManager>()) {
        calls->endAllCalls();
    }
}

bool VQX3SettingsDefaultEnvironment::allowsChangeCameraSettings() {
    return VQX3VideoFeatureManager::allowsChangeCameraSettings();
}

bool VQX3SettingsDefaultEnvironment::allowsSettingsCameraPreview() {
    return VQX3VideoFeatureManager::allowsSettingsCameraPreview();
}

void VQX3SettingsDefaultEnvironment::stopVideoCapturer() {
    if (auto devices = defaultComponent<VQX3Devices>()) {
        devices->stopVideoCapturer();
    }
}

void VQX3SettingsDefaultEnvironment::saveDevicesSettings() {
    VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices();
}

void VQX3SettingsDefaultEnvironment::clearTempDevicesSettings() {
    if (auto devices = defaultComponent<VQX3Devices>()) {
        devices->tempSettings().clearTempDevicesSettings();
    }
}

bool VQX3SettingsDefaultEnvironment::isRecording() { return VQX3AudioHelper::sharedInstance().qibActiveRecording(); }

bool VQX3SettingsDefaultEnvironment::launchOnLogin() { return false; }

void VQX3SettingsDefaultEnvironment::setLaunchOnLogin(bool) {}

void VQX3SettingsDefaultEnvironment::setDefaultApplicationForTelephoneServices(bool enable,
                                                                               std::function<void(bool)> completion) {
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
}

void VQX3SettingsDefaultEnvironment::setAutoAwayTimeout(qint64) {}

void VQX3SettingsDefaultEnvironment::reloadContacts() {}

void VQX3SettingsDefaultEnvironment::setQibAddressValidationManualOptOut(bool optOut) {
    VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(optOut);
}

void VQX3SettingsDefaultEnvironment::setAnalyticsManualOptOut(bool optOut) {
    VQX3UserDefaultsUtil::setAnalyticsManualOptOut(optOut);
}

bool VQX3SettingsDefaultEnvironment::updatesFeedAvailable() {
    auto updates = VQX3UpdatesManager::sharedInstance();
    return updates && updates->feedURL().isValid() && !updates->feedURL().isEmpty();
}

void VQX3SettingsDefaultEnvironment::checkForApplicationUpdates() {
    if (auto updates = VQX3UpdatesManager::sharedInstance()) {
        updates->checkForUpdates();
    }
}

VQX3ConnectionState VQX3SettingsDefaultEnvironment::connectionState() { return VQX3ConnectionState::None; }

int VQX3SettingsDefaultEnvironment::unifiedPortalLastErrorCode() { return 0; }

void VQX3SettingsDefaultEnvironment::retrieveUnifiedPortalResources() {}

bool VQX3SettingsDefaultEnvironment::cloudEnabled() { return false; }

bool VQX3SettingsDefaultEnvironment::cloudConnected() { return false; }

bool VQX3SettingsDefaultEnvironment::oAuthInUse() { return false; }

void VQX3SettingsDefaultEnvironment::requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>&,
                                                                OAuthCompletion completion) {
    if (completion) {
        completion(3, QString(), QString());
    }
}

QString VQX3SettingsDefaultEnvironment::userDisplayName() { return QString(); }

QString VQX3SettingsDefaultEnvironment::userEmailAddress() { return QString(); }

void VQX3SettingsDefaultEnvironment::showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) {
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        alert.title, alert.message, alert.buttons, alert.preferredWindowIdentifier,
        alert.errorEmblem ? VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Error) : QString(),
        [handler](qint64 index) {
            if (handler) {
                handler(static_cast<int>(index));
            }
        });
}

void VQX3SettingsDefaultEnvironment::handleError(const Error& error, const QString& preferredWindowIdentifier) {
    VQX3AlertHandler::sharedInstance().handleError(error, preferredWindowIdentifier, {});
}

void VQX3SettingsDefaultEnvironment::showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt,
                                                        PasswordHandler completion) {
    VQX3AlertHandler::sharedInstance().showCredentialAlertWithTitle(
        QString(), prompt.message, prompt.retrying, prompt.completeButton, prompt.cancelButton, QString(),
        prompt.password, prompt.preferredWindowIdentifier, {},
        [completion](quint64 result, const QString&, const QString& password) {
            if (completion) {
                completion(result == 0 ? 0 : 1, password);
            }
        });
}

std::function<void()> VQX3SettingsDefaultEnvironment::showProgressAlert(const QString& message, const QString& window,
                                                                        Completion closed) {
    auto handle = VQX3AlertHandler::sharedInstance().showProgressAlertWithTitle(QString(), message, true, window,
                                                                                [closed](qint64) {
                                                                                    if (closed) {
                                                                                        closed();
                                                                                    }
                                                                                });
    std::weak_ptr<VQX3ProgressAlertHandle> weak = handle;
    return [weak] {
        if (auto h = weak.lock()) {
            h->closeAlert();
        }
    };
}

void VQX3SettingsDefaultEnvironment::chooseCertificateFile(PathHandler handler) {
    // Over the settings window, which waits for it: the panel shades it as a sheet would.
    QWidget* settingsWindow = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("VQX3ConfigurationWindowIdentifier") && window->isVisible()) {
            settingsWindow = window;
        }
    }
    auto* dialog = new QFileDialog(settingsWindow, VQX3LocalizedString("VQX3ClientCertificateFromFileOpenPanelMessage",
                                                                       "Vornu Lorimel - Choose certificate file"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(settingsWindow ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // One file; no folder is made from the panel.
    dialog->setOption(QFileDialog::ReadOnly, true);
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
}
