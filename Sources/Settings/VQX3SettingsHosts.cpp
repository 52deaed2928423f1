#include "VQX3SettingsHosts.h"

#include "VQX3SettingsSession.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QApplication>
#include <cmath>
#include <QFileDialog>
#include <QPointer>

namespace VQX3SettingsHosts {

// The first template argument is the interface looked up, the second the class that answers when
// nothing is installed. Ask again at each use instead of keeping the reference: after an install,
// a kept one would still mean the earlier table.
Configuration& configuration() { return InstalledAnswers::current<Configuration, DefaultConfiguration>(); }
Reporting& reporting() { return InstalledAnswers::current<Reporting, DefaultReporting>(); }
TelephoneServices& telephoneServices() {
    return InstalledAnswers::current<TelephoneServices, DefaultTelephoneServices>();
}
Updates& updates() { return InstalledAnswers::current<Updates, DefaultUpdates>(); }
Calls& calls() { return InstalledAnswers::current<Calls, DefaultCalls>(); }
Devices& devices() { return InstalledAnswers::current<Devices, DefaultDevices>(); }
Contacts& contacts() { return InstalledAnswers::current<Contacts, DefaultContacts>(); }
Alerts& alerts() { return InstalledAnswers::current<Alerts, DefaultAlerts>(); }
Application& application() { return InstalledAnswers::current<Application, NeutralApplication>(); }
MainWindow& mainWindow() { return InstalledAnswers::current<MainWindow, NeutralMainWindow>(); }
Portal& portal() { return InstalledAnswers::current<Portal, NeutralPortal>(); }

// The pointer's interface type selects the overload and, by deduction, the table that
// InstalledAnswers replaces. A bare nullptr would fit all eleven overloads and not compile, so
// going back to the default needs a typed empty pointer, such as std::shared_ptr<Calls>().
std::shared_ptr<Configuration> install(std::shared_ptr<Configuration> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Reporting> install(std::shared_ptr<Reporting> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<TelephoneServices> install(std::shared_ptr<TelephoneServices> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Updates> install(std::shared_ptr<Updates> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Calls> install(std::shared_ptr<Calls> answers) { return InstalledAnswers::install(std::move(answers)); }
std::shared_ptr<Devices> install(std::shared_ptr<Devices> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Alerts> install(std::shared_ptr<Alerts> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Application> install(std::shared_ptr<Application> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<MainWindow> install(std::shared_ptr<MainWindow> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers) {
    return InstalledAnswers::install(std::move(answers));
}

namespace {

// The session's manager, or none when the answers were made without a session.
template <class Manager, class View>
std::shared_ptr<Manager> ofSession(const std::shared_ptr<VQX3SettingsSession>& session,
                                   std::shared_ptr<Manager> (View::*manager)()) {
    // View is deduced apart from VQX3SettingsSession because a pointer to an inherited getter has
    // the type of the base class that declares it. The session is dereferenced first since
    // shared_ptr has no ->* operator. The getter may itself return an empty pointer, so callers
    // test the result and not just the session.
    return session ? ((*session).*manager)() : nullptr;
}

} // namespace

// The table shares ownership, so the session lives at least as long as the table does. The member
// is const: another session needs another table to be installed.
DefaultConfiguration::DefaultConfiguration(std::shared_ptr<VQX3SettingsSession> session)
    : m_session(std::move(session)) {}

// Empty without a session; the neutral sign-out below relies on testing for that.
std::shared_ptr<VQXLClient> DefaultConfiguration::client() {
    return ofSession(m_session, &VQX3SettingsSession::client);
}

std::shared_ptr<VQX3ConfigFactory> DefaultConfiguration::configFactory() {
    return ofSession(m_session, &VQX3SettingsSession::configFactory);
}

std::shared_ptr<VQX3SignInFlags> DefaultConfiguration::signInFlags() {
    // Read from the configuration environment and not from m_session, so the answer doesn't depend
    // on whether the table was made with a session.
    return VQX3ConfigurationUtils::environment()->clientDelegate();
}

void DefaultConfiguration::resetConfiguration() { VQX3ConfigurationUtils::resetConfiguration(); }

void DefaultConfiguration::clearUserTokens() {
    // The two managers are tested separately, so a missing cloud manager does not keep the OAuth
    // token from being cleared.
    if (auto cloud = ofSession(m_session, &VQX3SettingsSession::cloudManager)) {
        cloud->clearUserToken();
    }
    if (auto oAuth = ofSession(m_session, &VQX3SettingsSession::oAuthManager)) {
        oAuth->clearUserToken();
    }
}

// The process's one crash reporter, as the menu's Send Logs uses it.
void DefaultReporting::sendErrorReport() {
    // Without a reporter the request is dropped and the caller is not told.
    if (auto reporter = VQX3CrashReporter::instance()) {
        reporter->createAndSendReport({});
    }
}

void DefaultReporting::setQibAddressValidationManualOptOut(bool optOut) {
    VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(optOut);
}

void DefaultReporting::setAnalyticsManualOptOut(bool optOut) { VQX3UserDefaultsUtil::setAnalyticsManualOptOut(optOut); }

// The two directions differ in how they report back: enabling hands the completion to the protocol
// handler, while disabling wraps it. In both, the completion may run after this method has
// returned.
void DefaultTelephoneServices::setDefaultApplicationForTelephoneServices(bool enable,
                                                                         std::function<void(bool)> completion) {
    auto handler = VQX3ProtocolHandler::sharedInstance();
    if (enable) {
        handler->registerForAllSupportedURLSchemes(std::move(completion));
        return;
    }
    QStringList schemes;
    for (const QString& scheme : handler->supportedURLSchemes()) {
        // The program's own scheme stays registered, so its own links still open it. If the
        // handler listed vornu, tel and callto, the schemes dropped would be callto and tel. The
        // comparison heeds case.
        if (scheme != QLatin1String("vornu")) {
            schemes << scheme;
        }
    }
    // Gives the handler the same order whatever order it listed its schemes in.
    schemes.sort();
    // The handler's result is ignored and true is reported, so on this path the completion says
    // only that the attempt is over.
    handler->unregisterFromURLSchemes(schemes, [completion](bool) {
        if (completion) {
            completion(true);
        }
    });
}

bool DefaultUpdates::updatesFeedAvailable() {
    auto updates = VQX3UpdatesManager::sharedInstance();
    // A missing manager counts as no feed, the same answer as an invalid or empty address.
    return updates && updates->feedURL().isValid() && !updates->feedURL().isEmpty();
}

void DefaultUpdates::checkForApplicationUpdates() {
    if (auto updates = VQX3UpdatesManager::sharedInstance()) {
        updates->checkForUpdates();
    }
}

DefaultCalls::DefaultCalls(std::shared_ptr<VQX3SettingsSession> session) : m_session(std::move(session)) {}

bool DefaultCalls::logoutAffectingCallsExist() {
    // Without a session or call manager the call questions answer false, and the count below
    // answers 0, so a sign-out finds no calls to warn about.
    auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager);
    return calls && calls->logoutAffectingCallsExist();
}

bool DefaultCalls::isSharedControlEnabled() {
    auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager);
    return calls && calls->isSharedControlEnabled();
}

bool DefaultCalls::hasHeldCalls() {
    auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager);
    return calls && calls->hasHeldCalls();
}

bool DefaultCalls::hasActiveCall() {
    auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager);
    return calls && calls->hasActiveCall();
}

int DefaultCalls::numberOfCallsIncludingPreparativeCalls(bool preparative) {
    auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager);
    return calls ? calls->numberOfCallsIncludingPreparativeCalls(preparative) : 0;
}

void DefaultCalls::endAllCalls() {
    if (auto calls = ofSession(m_session, &VQX3SettingsSession::callSessionManager)) {
        calls->endAllCalls();
    }
}

bool DefaultCalls::allowsChangeCameraSettings() {
    // The camera questions default the other way from the call questions: without a session
    // nothing restricts the camera, so the answer is true. The session test must come first, as it
    // guards the dereference after it.
    return !m_session || m_session->videoFeatureManager().allowsChangeCameraSettings();
}

bool DefaultCalls::allowsSettingsCameraPreview() {
    return !m_session || m_session->videoFeatureManager().allowsSettingsCameraPreview();
}

// The service rows read where the call server stands.
VQX3ConnectionState DefaultCalls::connectionState() {
    auto connections = ofSession(m_session, &VQX3SettingsSession::connectionManager);
    // None covers both a missing session and a missing connection manager; the caller cannot tell
    // them apart.
    return connections ? connections->connectionState() : VQX3ConnectionState::None;
}

DefaultDevices::DefaultDevices(std::shared_ptr<VQX3SettingsSession> session) : m_session(std::move(session)) {}

void DefaultDevices::stopVideoCapturer() {
    if (auto devices = ofSession(m_session, &VQX3SettingsSession::devices)) {
        devices->stopVideoCapturer();
    }
}

// The conversion to the base class VQX3CallsSession needs the full session type, which the header
// only declares. An empty session converts to an empty pointer.
std::shared_ptr<VQX3CallsSession> DefaultDevices::callsSession() { return m_session; }

void DefaultDevices::saveDevicesSettings() {
    if (m_session) {
        // Applies the choices held as temporary; clearTempDevicesSettings is the way to drop them
        // instead. Without a session there are none to apply.
        VQX3ConfigurationDevicesUpdater::applyTemporaryDeviceChoices(*m_session);
    }
}

void DefaultDevices::clearTempDevicesSettings() {
    if (auto devices = ofSession(m_session, &VQX3SettingsSession::devices)) {
        devices->tempSettings().clearTempDevicesSettings();
    }
}

// Asks the process-wide audio helper, so a recording is noticed with or without a session.
bool DefaultDevices::isRecording() { return VQX3AudioHelper::sharedInstance().qibActiveRecording(); }

void DefaultDevices::followSystemMixerLevel(double level) {
    auto devices = ofSession(m_session, &VQX3SettingsSession::devices);
    // The volume is set under the speaker's name, so without a selected speaker there is nothing
    // to set it for.
    if (!devices || !devices->selectedSpeakerDevice()) {
        return;
    }
    // Differences of about half a percent or less are left alone, so a level that merely comes
    // back slightly rounded causes no new write. With the speaker at 0.50, a mixer level of 0.503
    // differs by 0.003 and is skipped, while 0.52 differs by 0.02 and is set.
    if (std::abs(devices->volumes().getSpeakerLevel() - level) > 0.005) {
        devices->volumes().setSpeakerVolume(level, devices->selectedSpeakerDevice()->name());
    }
}

namespace {

// The signed-in user's own details, as the contacts know them.
std::shared_ptr<const VQX3UserDetails> ownDetails(const std::shared_ptr<VQX3SettingsSession>& session) {
    // Session, contacts manager, provider and details can each be missing; an empty pointer at one
    // step passes through the rest, and the callers turn it into an empty text.
    const auto contacts = ofSession(session, &VQX3SettingsSession::contactsManager);
    const auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
    return provider ? provider->userDetails() : nullptr;
}

} // namespace

DefaultContacts::DefaultContacts(std::shared_ptr<VQX3SettingsSession> session) : m_session(std::move(session)) {}

QString DefaultContacts::userDisplayName() {
    const auto details = ownDetails(m_session);
    return details ? details->displayName() : QString();
}

QString DefaultContacts::userEmailAddress() {
    const auto details = ownDetails(m_session);
    return details ? details->emailAddress() : QString();
}

void DefaultContacts::reloadContacts() {
    if (auto contacts = ofSession(m_session, &VQX3SettingsSession::contactsManager)) {
        contacts->reloadContacts();
    }
}

DefaultAlerts::DefaultAlerts(std::shared_ptr<VQX3SettingsSession> session) : m_session(std::move(session)) {}

VQX3AlertHandler& DefaultAlerts::alertHandler() {
    // The other methods of this class that show something go through this virtual method at each
    // call, so overriding it redirects them all.
    return m_session ? m_session->alertHandler() : VQX3AlertHandler::sharedInstance();
}

VQX3ErrorCenter& DefaultAlerts::errorCenter() {
    return m_session ? m_session->errorCenter() : VQX3ErrorCenter::sharedInstance();
}

void DefaultAlerts::showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) {
    alertHandler().showAlertWithTitle(
        alert.title, alert.message, alert.buttons, alert.preferredWindowIdentifier,
        alert.errorEmblem ? VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Error) : QString(),
        [handler](qint64 index) {
            if (handler) {
                handler(static_cast<int>(index));
            }
        });
}

void DefaultAlerts::handleError(const Error& error, const QString& preferredWindowIdentifier) {
    alertHandler().handleError(error, preferredWindowIdentifier, {});
}

void DefaultAlerts::showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt, PasswordHandler completion) {
    alertHandler().showCredentialAlertWithTitle(QString(), prompt.message, prompt.retrying, prompt.completeButton,
                                                prompt.cancelButton, QString(), prompt.password,
                                                prompt.preferredWindowIdentifier, {},
                                                [completion](quint64 result, const QString&, const QString& password) {
                                                    if (completion) {
                                                        // Result 0 stays 0 and any other becomes 1, so a
                                                        // result of 2 reaches the caller as 1. The password
                                                        // text is passed on in both cases: look at the index
                                                        // before using it.
                                                        completion(result == 0 ? 0 : 1, password);
                                                    }
                                                });
}

std::function<void()> DefaultAlerts::showProgressAlert(const QString& message, const QString& window,
                                                       Completion closed) {
    auto handle = alertHandler().showProgressAlertWithTitle(QString(), message, true, window, [closed](qint64) {
        if (closed) {
            closed();
        }
    });
    // The closer holds the alert weakly, and the local handle goes when this method returns.
    // Keeping the closer therefore does not keep the alert alive, and calling it after the alert
    // is gone does nothing.
    std::weak_ptr<VQX3ProgressAlertHandle> weak = handle;
    return [weak] {
        if (auto h = weak.lock()) {
            h->closeAlert();
        }
    };
}

void NeutralApplication::requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>&, OAuthCompletion completion) {
    // Answers at once with result 3 and no credentials, so the completion runs before this method
    // returns. Callers must be ready for that.
    if (completion) {
        completion(3, QString(), QString());
    }
}

void NeutralApplication::reloginWithCustomDialog(const QString&, const QString&, const QString&, const QString&,
                                                 Completion onPositive) {
    // No dialog is shown: the positive action runs immediately, as if the user had agreed.
    if (onPositive) {
        onPositive();
    }
}

void NeutralApplication::logout() {
    // Goes through the installed configuration, so a replaced Configuration table also decides
    // which client is signed out. With no client nothing happens.
    if (auto client = configuration().client()) {
        client->logout();
    }
}

void NeutralApplication::logoutWithCompletionHandler(Completion completion) {
    if (auto client = configuration().client()) {
        client->logoutWithCompletionHandler([completion](VQXLClient&) {
            if (completion) {
                completion();
            }
        });
    } else if (completion) {
        // With no client there is nothing to sign out, but the completion must still run, or a
        // caller that continues from it would wait for good.
        completion();
    }
}

void chooseCertificateFile(PathHandler handler) {
    // Over the settings window, which waits for it: the panel shades it as a sheet would.
    QWidget* settingsWindow = nullptr;
    // The window is found by its object name, and a hidden one is passed over. Should several
    // match, the last one is taken; with none, the dialog has no parent.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("VQX3ConfigurationWindowIdentifier") && window->isVisible()) {
            settingsWindow = window;
        }
    }
    auto* dialog = new QFileDialog(settingsWindow, VQX3LocalizedString("VQX3ClientCertificateFromFileOpenPanelMessage",
                                                                       "Vornu Lorimel - Choose certificate file"));
    // The dialog is opened without waiting, so no code here is left to delete it; it frees itself
    // once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(settingsWindow ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // One file; no folder is made from the panel.
    dialog->setOption(QFileDialog::ReadOnly, true);
    // Both spellings of the endings are listed so that a name such as USER.P12 is offered even
    // where matching heeds case.
    dialog->setNameFilter(QStringLiteral("Certificates (*.p12 *.pfx *.cer *.crt *.P12 *.PFX *.CER *.CRT)"));
    dialog->setLabelText(QFileDialog::Accept,
                         VQX3LocalizedString("VQX3ClientCertificateFromFileOpenPanelPrompt", "Choose file"));
    // The dialog is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, handler](int result) {
        const QStringList files = dialog->selectedFiles();
        if (handler) {
            // Runs for a cancelled dialog too, with an empty path. The result is tested as well as
            // the list, because a file may still be selected when the user cancels.
            handler(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QString());
        }
    });
    // Returns immediately; the choice arrives later through the handler, so whatever the handler
    // captured must still be valid then.
    dialog->open();
}

} // namespace VQX3SettingsHosts
