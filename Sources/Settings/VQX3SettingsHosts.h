#pragma once

#include "Sources/Core/VQX3ConnectionState.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3ConfigFactory;
class VQX3CallsSession;
class VQX3SettingsSession;
class VQX3SignInFlags;
class VQX3AlertHandler;
class VQX3ErrorCenter;
class VQX3ConfigurationUpdateDelegate;
class Error;
class VQXLChallenge;
class VQXLClient;

// One question the settings window asks: the texts, the buttons in order, the window it
// belongs to and whether it shows the error emblem.
struct VQX3SettingsAlert {
    QString title;
    QString message;
    QStringList buttons;
    QString preferredWindowIdentifier;
    bool errorEmblem = false;
};

// The password question of a certificate import.
struct VQX3SettingsPasswordPrompt {
    QString message;
    QString completeButton;
    QString cancelButton;
    QString password;
    bool retrying = false;
    QString preferredWindowIdentifier;
};

// What the settings window asks of the rest of the application, one table for each
// library that answers. What the layers below answer has its default here (the
// configuration, the call engine, the devices, the alerts, the contacts): Settings'
// own install puts those over the signed-in user's session, and made without one they
// answer as with no one signed in. What the layers above answer is installed by their
// install at launch (the application's delegates, the main window, the meeting
// portal), and a neutral
// answer stands in until then. A test installs the tables it answers itself; one
// reset of the shared instances removes what was installed.
namespace VQX3SettingsHosts {

using Completion = std::function<void()>;
using ButtonHandler = std::function<void(int index)>;
using OAuthCompletion = std::function<void(int result, const QString& user, const QString& password)>;
using PasswordHandler = std::function<void(int index, const QString& password)>;
using PathHandler = std::function<void(const QString& path)>;

// The client library, the configuration stores and the sign-in flags the window edits.
class Configuration {
public:
    virtual ~Configuration() = default;
    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual std::shared_ptr<VQX3SignInFlags> signInFlags() = 0;
    virtual std::shared_ptr<VQX3ConfigFactory> configFactory() = 0;
    virtual void resetConfiguration() = 0;
    // After a sign-out of a named meeting-only user: the cloud's and OAuth's tokens go.
    virtual void clearUserTokens() = 0;
};
class DefaultConfiguration : public Configuration {
public:
    explicit DefaultConfiguration(std::shared_ptr<VQX3SettingsSession> session = nullptr);
    std::shared_ptr<VQXLClient> client() override;
    std::shared_ptr<VQX3SignInFlags> signInFlags() override;
    std::shared_ptr<VQX3ConfigFactory> configFactory() override;
    void resetConfiguration() override;
    void clearUserTokens() override;

private:
    const std::shared_ptr<VQX3SettingsSession> m_session;
};

// The crash report and the opt-outs saved in the user defaults.
class Reporting {
public:
    virtual ~Reporting() = default;
    virtual void sendErrorReport() = 0;
    virtual void setQibAddressValidationManualOptOut(bool optOut) = 0;
    virtual void setAnalyticsManualOptOut(bool optOut) = 0;
};
class DefaultReporting : public Reporting {
public:
    void sendErrorReport() override;
    void setQibAddressValidationManualOptOut(bool optOut) override;
    void setAnalyticsManualOptOut(bool optOut) override;
};

// The protocol handler: registers for every telephone scheme (true) or drops all but
// the program's own (false); the completion gets false when registering failed.
class TelephoneServices {
public:
    virtual ~TelephoneServices() = default;
    virtual void setDefaultApplicationForTelephoneServices(bool enable,
                                                           std::function<void(bool registered)> completion) = 0;
};
class DefaultTelephoneServices : public TelephoneServices {
public:
    void setDefaultApplicationForTelephoneServices(bool enable,
                                                   std::function<void(bool registered)> completion) override;
};

// The application's updates.
class Updates {
public:
    virtual ~Updates() = default;
    virtual bool updatesFeedAvailable() = 0;
    virtual void checkForApplicationUpdates() = 0;
};
class DefaultUpdates : public Updates {
public:
    bool updatesFeedAvailable() override;
    void checkForApplicationUpdates() override;
};

// The call engine: the calls a sign-out or a change of settings would affect, the
// call server's connection and what the video features allow.
class Calls {
public:
    virtual ~Calls() = default;
    virtual bool logoutAffectingCallsExist() = 0;
    virtual bool isSharedControlEnabled() = 0;
    virtual bool hasHeldCalls() = 0;
    virtual bool hasActiveCall() = 0;
    virtual int numberOfCallsIncludingPreparativeCalls(bool includingPreparative) = 0;
    virtual void endAllCalls() = 0;
    virtual VQX3ConnectionState connectionState() = 0;
    virtual bool allowsChangeCameraSettings() = 0;
    virtual bool allowsSettingsCameraPreview() = 0;
};
class DefaultCalls : public Calls {
public:
    explicit DefaultCalls(std::shared_ptr<VQX3SettingsSession> session = nullptr);
    bool logoutAffectingCallsExist() override;
    bool isSharedControlEnabled() override;
    bool hasHeldCalls() override;
    bool hasActiveCall() override;
    int numberOfCallsIncludingPreparativeCalls(bool includingPreparative) override;
    void endAllCalls() override;
    VQX3ConnectionState connectionState() override;
    bool allowsChangeCameraSettings() override;
    bool allowsSettingsCameraPreview() override;

private:
    const std::shared_ptr<VQX3SettingsSession> m_session;
};

// The media devices: the capture the preview started, the device choices the window
// keeps until saving, whether a recording runs, and the speaker level the system mixer
// set (0 when muted there), which the selected speaker takes.
class Devices {
public:
    virtual ~Devices() = default;
    virtual void stopVideoCapturer() = 0;
    virtual void saveDevicesSettings() = 0;
    virtual void clearTempDevicesSettings() = 0;
    virtual bool isRecording() = 0;
    virtual void followSystemMixerLevel(double level) = 0;
    // The session whose devices the device rows show (none: the rows show none).
    virtual std::shared_ptr<VQX3CallsSession> callsSession() { return nullptr; }
};
class DefaultDevices : public Devices {
public:
    explicit DefaultDevices(std::shared_ptr<VQX3SettingsSession> session = nullptr);
    std::shared_ptr<VQX3CallsSession> callsSession() override;
    void stopVideoCapturer() override;
    void saveDevicesSettings() override;
    void clearTempDevicesSettings() override;
    bool isRecording() override;
    void followSystemMixerLevel(double level) override;

private:
    const std::shared_ptr<VQX3SettingsSession> m_session;
};

// The signed-in user's own details and contacts, as the contacts know them.
class Contacts {
public:
    virtual ~Contacts() = default;
    virtual QString userDisplayName() = 0;
    virtual QString userEmailAddress() = 0;
    virtual void reloadContacts() = 0;
};
class DefaultContacts : public Contacts {
public:
    explicit DefaultContacts(std::shared_ptr<VQX3SettingsSession> session = nullptr);
    QString userDisplayName() override;
    QString userEmailAddress() override;
    void reloadContacts() override;

private:
    const std::shared_ptr<VQX3SettingsSession> m_session;
};

// The alert handler's questions and panels.
class Alerts {
public:
    virtual ~Alerts() = default;
    virtual void showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) = 0;
    // An error as the alert handler shows errors: title and message from the error's
    // translation, over the window named.
    virtual void handleError(const Error& error, const QString& preferredWindowIdentifier) = 0;
    virtual void showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt, PasswordHandler handler) = 0;
    // A progress alert with a Cancel button; the handler runs when it closes, by Cancel
    // or by the returned closer.
    virtual std::function<void()> showProgressAlert(const QString& message, const QString& window,
                                                    Completion closed) = 0;
    // The presenter and the error center themselves, for what the settings hand on (the
    // manual update check's delegate).
    virtual VQX3AlertHandler& alertHandler() = 0;
    virtual VQX3ErrorCenter& errorCenter() = 0;
};
// Through the session's presenter and error center, asked at each use. The neutral
// answers, standing in while none are installed, have no session and go through the
// process's.
class DefaultAlerts : public Alerts {
public:
    explicit DefaultAlerts(std::shared_ptr<VQX3SettingsSession> session = nullptr);
    void showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) override;
    void handleError(const Error& error, const QString& preferredWindowIdentifier) override;
    void showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt, PasswordHandler handler) override;
    std::function<void()> showProgressAlert(const QString& message, const QString& window, Completion closed) override;
    VQX3AlertHandler& alertHandler() override;
    VQX3ErrorCenter& errorCenter() override;

private:
    const std::shared_ptr<VQX3SettingsSession> m_session;
};

// What the application answers through its delegate and its client delegate: signing
// in again and out, the interactive configuration, the cloud and OAuth, and whether the
// application is among the session's login items. The neutral answers sign out through
// the configuration's client library and know of no cloud or OAuth.
class Application {
public:
    virtual ~Application() = default;
    virtual void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                         const QString& negative, Completion onPositive) = 0;
    virtual void relogin() = 0;
    virtual void logout() = 0;
    virtual void logoutWithCompletionHandler(Completion completion) = 0;
    virtual void startInteractiveConfiguration(int method) = 0;
    virtual bool cloudEnabled() = 0;
    virtual bool cloudConnected() = 0;
    virtual bool oAuthInUse() = 0;
    virtual void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                            OAuthCompletion completion) = 0;
    virtual bool launchOnLogin() = 0;
    virtual void setLaunchOnLogin(bool launch) = 0;
};
class NeutralApplication : public Application {
public:
    void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                 const QString& negative, Completion onPositive) override;
    void relogin() override {}
    void logout() override;
    void logoutWithCompletionHandler(Completion completion) override;
    void startInteractiveConfiguration(int) override {}
    bool cloudEnabled() override { return false; }
    bool cloudConnected() override { return false; }
    bool oAuthInUse() override { return false; }
    void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                    OAuthCompletion completion) override;
    bool launchOnLogin() override { return false; }
    void setLaunchOnLogin(bool) override {}
};

// What the main window answers: the tutorial shown over it, the auto-away time of the
// signed-in user's presence, and the sign-in window and OAuth manager through which the
// user's own configuration update check asks for credentials (none until installed: a
// credential request is then refused).
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual void showInApplicationTutorial() = 0;
    virtual void setAutoAwayTimeout(qint64 seconds) = 0;
    virtual void prepareConfigurationUpdateDelegate(VQX3ConfigurationUpdateDelegate&) {}
};
class NeutralMainWindow : public MainWindow {
public:
    void showInApplicationTutorial() override {}
    void setAutoAwayTimeout(qint64) override {}
};

// The video-meeting portal: its last error, and downloading its resources again (after
// new credentials).
class Portal {
public:
    virtual ~Portal() = default;
    virtual int unifiedPortalLastErrorCode() = 0;
    virtual void retrieveUnifiedPortalResources() = 0;
};
class NeutralPortal : public Portal {
public:
    int unifiedPortalLastErrorCode() override { return 0; }
    void retrieveUnifiedPortalResources() override {}
};

// The installed answers, or the default (or neutral) ones.
Configuration& configuration();
Reporting& reporting();
TelephoneServices& telephoneServices();
Updates& updates();
Calls& calls();
Devices& devices();
Contacts& contacts();
Alerts& alerts();
Application& application();
MainWindow& mainWindow();
Portal& portal();

// Installs a table of answers (an empty pointer goes back to the default ones) and
// gives back the one it replaces.
std::shared_ptr<Configuration> install(std::shared_ptr<Configuration> answers);
std::shared_ptr<Reporting> install(std::shared_ptr<Reporting> answers);
std::shared_ptr<TelephoneServices> install(std::shared_ptr<TelephoneServices> answers);
std::shared_ptr<Updates> install(std::shared_ptr<Updates> answers);
std::shared_ptr<Calls> install(std::shared_ptr<Calls> answers);
std::shared_ptr<Devices> install(std::shared_ptr<Devices> answers);
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers);
std::shared_ptr<Alerts> install(std::shared_ptr<Alerts> answers);
std::shared_ptr<Application> install(std::shared_ptr<Application> answers);
std::shared_ptr<MainWindow> install(std::shared_ptr<MainWindow> answers);
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers);

// Asks for a certificate file over the settings window; the handler gets its path, or
// an empty text.
void chooseCertificateFile(PathHandler handler);

} // namespace VQX3SettingsHosts
