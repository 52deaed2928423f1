#pragma once

#include "Sources/Core/VQX3ConnectionState.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3ConfigFactory;
class VQX3SignInFlags;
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

// What the settings window asks of the rest of the application, one typed question
// each. The defaults answer from the layers below (the container, the call engine, the
// devices, the alerts); the application installs its own answers at launch (the
// client delegate, the window manager, the user's details), and a test installs one
// that answers as it needs. One reset of the shared instances removes what was
// installed.
class VQX3SettingsEnvironment {
public:
    using Completion = std::function<void()>;
    using ButtonHandler = std::function<void(int index)>;
    using OAuthCompletion = std::function<void(int result, const QString& user, const QString& password)>;
    using PasswordHandler = std::function<void(int index, const QString& password)>;
    using PathHandler = std::function<void(const QString& path)>;

    virtual ~VQX3SettingsEnvironment() = default;

    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual std::shared_ptr<VQX3SignInFlags> signInFlags() = 0;
    virtual std::shared_ptr<VQX3ConfigFactory> configFactory() = 0;

    // The client delegate.
    virtual void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                         const QString& negative, Completion onPositive) = 0;
    virtual void relogin() = 0;
    virtual void logout() = 0;
    virtual void logoutWithCompletionHandler(Completion completion) = 0;
    virtual void startInteractiveConfiguration(int method) = 0;
    virtual void resetConfiguration() = 0;
    virtual void showInApplicationTutorial() = 0;
    virtual void sendErrorReport() = 0;

    // Calls.
    virtual bool logoutAffectingCallsExist() = 0;
    virtual bool isSharedControlEnabled() = 0;
    virtual bool hasHeldCalls() = 0;
    virtual bool hasActiveCall() = 0;
    virtual int numberOfCallsIncludingPreparativeCalls(bool includingPreparative) = 0;
    virtual void endAllCalls() = 0;

    // Devices.
    virtual bool allowsChangeCameraSettings() = 0;
    virtual bool allowsSettingsCameraPreview() = 0;
    virtual void stopVideoCapturer() = 0;
    virtual void saveDevicesSettings() = 0;
    virtual void clearTempDevicesSettings() = 0;
    virtual bool isRecording() = 0;

    // What saving applies.
    virtual bool launchOnLogin() = 0;
    virtual void setLaunchOnLogin(bool launch) = 0;

    // Registers for every telephone scheme (true) or drops all but the program's own
    // (false); the completion gets false when registering failed.
    virtual void setDefaultApplicationForTelephoneServices(bool enable,
                                                           std::function<void(bool registered)> completion) = 0;
    virtual void setAutoAwayTimeout(qint64 seconds) = 0;
    virtual void reloadContacts() = 0;
    virtual void setQibAddressValidationManualOptOut(bool optOut) = 0;
    virtual void setAnalyticsManualOptOut(bool optOut) = 0;

    // Updates.
    virtual bool updatesFeedAvailable() = 0;
    virtual void checkForApplicationUpdates() = 0;

    // Service state.
    virtual VQX3ConnectionState connectionState() = 0;
    virtual int unifiedPortalLastErrorCode() = 0;
    // The meeting portal downloads its resources again (after new credentials).
    virtual void retrieveUnifiedPortalResources() = 0;
    virtual bool cloudEnabled() = 0;
    virtual bool cloudConnected() = 0;
    virtual bool oAuthInUse() = 0;
    virtual void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                            OAuthCompletion completion) = 0;
    virtual QString userDisplayName() = 0;
    virtual QString userEmailAddress() = 0;

    // Questions and panels.
    virtual void showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) = 0;
    // An error as the alert handler shows errors: title and message from the error's
    // translation, over the window named.
    virtual void handleError(const Error& error, const QString& preferredWindowIdentifier) = 0;
    virtual void showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt, PasswordHandler handler) = 0;

    // A progress alert with a Cancel button; the handler runs when it closes, by Cancel
    // or by the returned closer.
    virtual std::function<void()> showProgressAlert(const QString& message, const QString& window,
                                                    Completion closed) = 0;

    // Asks for a certificate file; the handler gets its path, or an empty text.
    virtual void chooseCertificateFile(PathHandler handler) = 0;

    // The installed answers, or the defaults while none are installed.
    static VQX3SettingsEnvironment& current();
    static void install(std::shared_ptr<VQX3SettingsEnvironment> environment);
    static void reset();
};

// The answers of the layers below; an installed environment derives from it and
// answers anew only what it knows better.
class VQX3SettingsDefaultEnvironment : public VQX3SettingsEnvironment {
public:
    std::shared_ptr<VQXLClient> client() override;
    std::shared_ptr<VQX3SignInFlags> signInFlags() override;
    std::shared_ptr<VQX3ConfigFactory> configFactory() override;

    // The client delegate.
    void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                 const QString& negative, Completion onPositive) override;
    void relogin() override;
    void logout() override;
    void logoutWithCompletionHandler(Completion completion) override;
    void startInteractiveConfiguration(int method) override;
    void resetConfiguration() override;
    void showInApplicationTutorial() override;
    void sendErrorReport() override;

    // Calls.
    bool logoutAffectingCallsExist() override;
    bool isSharedControlEnabled() override;
    bool hasHeldCalls() override;
    bool hasActiveCall() override;
    int numberOfCallsIncludingPreparativeCalls(bool includingPreparative) override;
    void endAllCalls() override;

    // Devices.
    bool allowsChangeCameraSettings() override;
    bool allowsSettingsCameraPreview() override;
    void stopVideoCapturer() override;
    void saveDevicesSettings() override;
    void clearTempDevicesSettings() override;
    bool isRecording() override;

    // What saving applies.
    bool launchOnLogin() override;
    void setLaunchOnLogin(bool launch) override;

    // Registers for every telephone scheme (true) or drops all but the program's own
    // (false); the completion gets false when registering failed.
    void setDefaultApplicationForTelephoneServices(bool enable,
                                                   std::function<void(bool registered)> completion) override;
    void setAutoAwayTimeout(qint64 seconds) override;
    void reloadContacts() override;
    void setQibAddressValidationManualOptOut(bool optOut) override;
    void setAnalyticsManualOptOut(bool optOut) override;

    // Updates.
    bool updatesFeedAvailable() override;
    void checkForApplicationUpdates() override;

    // Service state.
    VQX3ConnectionState connectionState() override;
    int unifiedPortalLastErrorCode() override;
    void retrieveUnifiedPortalResources() override;
    bool cloudEnabled() override;
    bool cloudConnected() override;
    bool oAuthInUse() override;
    void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                    OAuthCompletion completion) override;
    QString userDisplayName() override;
    QString userEmailAddress() override;

    // Questions and panels.
    void showAlert(const VQX3SettingsAlert& alert, ButtonHandler handler) override;
    void handleError(const Error& error, const QString& preferredWindowIdentifier) override;
    void showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt, PasswordHandler handler) override;

    // A progress alert with a Cancel button; the handler runs when it closes, by Cancel
    // or by the returned closer.
    std::function<void()> showProgressAlert(const QString& message, const QString& window, Completion closed) override;

    // Asks for a certificate file; the handler gets its path, or an empty text.
    void chooseCertificateFile(PathHandler handler) override;
};
