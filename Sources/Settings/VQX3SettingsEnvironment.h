#pragma once

#include <tuple>

#include "Sources/Core/VQX3ConnectionState.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3ConfigFactory;
class VQX3SignInFlags;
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

// What the settings window asks of the rest of the application. Empty members fall back
// to the container and the shared services of the layers below; the composition root
// installs the ones that live above (the client delegate, the window manager), and
// tests replace any of them.
struct VQX3SettingsEnvironment {
    using Completion = std::function<void()>;
    using ButtonHandler = std::function<void(int index)>;

    std::function<std::shared_ptr<VQXLClient>()> client;
    std::function<std::shared_ptr<VQX3SignInFlags>()> signInFlags;
    std::function<std::shared_ptr<VQX3ConfigFactory>()> configFactory;

    // The client delegate.
    std::function<void(const QString& title, const QString& message, const QString& positive, const QString& negative,
                       Completion onPositive)>
        reloginWithCustomDialog;
    std::function<void()> relogin;
    std::function<void()> logout;
    std::function<void(Completion)> logoutWithCompletionHandler;
    std::function<void(int method)> startInteractiveConfiguration;
    std::function<void()> resetConfiguration;
    std::function<void()> showInApplicationTutorial;
    std::function<void()> sendErrorReport;

    // Calls.
    std::function<bool()> logoutAffectingCallsExist;
    std::function<bool()> isSharedControlEnabled;
    std::function<bool()> hasHeldCalls;
    std::function<bool()> hasActiveCall;
    std::function<int(bool includingPreparative)> numberOfCallsIncludingPreparativeCalls;
    std::function<void()> endAllCalls;

    // Devices.
    std::function<bool()> allowsChangeCameraSettings;
    std::function<bool()> allowsSettingsCameraPreview;
    std::function<void()> stopVideoCapturer;
    std::function<void()> saveDevicesSettings;
    std::function<void()> clearTempDevicesSettings;
    std::function<bool()> isRecording;

    // What saving applies.
    std::function<bool()> launchOnLogin;
    std::function<void(bool)> setLaunchOnLogin;
    // Registers for every telephone scheme (true) or drops all but the program's own
    // (false); the completion gets false when registering failed.
    std::function<void(bool, std::function<void(bool)>)> setDefaultApplicationForTelephoneServices;
    std::function<void(qint64 seconds)> setAutoAwayTimeout;
    std::function<void()> reloadContacts;
    std::function<void(bool)> setQibAddressValidationManualOptOut;
    std::function<void(bool)> setAnalyticsManualOptOut;

    // Updates.
    std::function<bool()> updatesFeedAvailable;
    std::function<void()> checkForApplicationUpdates;

    // Service state.
    std::function<VQX3ConnectionState()> connectionState;
    std::function<int()> unifiedPortalLastErrorCode;
    std::function<bool()> cloudEnabled;
    std::function<bool()> cloudConnected;
    std::function<bool()> oAuthInUse;
    std::function<void(const std::shared_ptr<VQXLChallenge>&,
                       std::function<void(int result, const QString& user, const QString& password)>)>
        requestOAuthAuthentication;
    std::function<QString()> userDisplayName;
    std::function<QString()> userEmailAddress;

    // Questions and panels.
    std::function<void(const VQX3SettingsAlert&, ButtonHandler)> showAlert;
    std::function<void(const VQX3SettingsPasswordPrompt&, std::function<void(int index, const QString& password)>)>
        showPasswordPrompt;
    // A progress alert with a Cancel button; the handler runs when it closes, by Cancel
    // or by the returned closer.
    std::function<std::function<void()>(const QString& message, const QString& window, std::function<void()> closed)>
        showProgressAlert;
    // Asks for a certificate file; the handler gets its path, or an empty text.
    std::function<void(std::function<void(const QString& path)>)> chooseCertificateFile;

    static VQX3SettingsEnvironment& shared();
    // The shared environment with every empty member given its default.
    static VQX3SettingsEnvironment& current();
    static void reset();
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(client, signInFlags, configFactory, reloginWithCustomDialog, relogin, logout,
                        logoutWithCompletionHandler, startInteractiveConfiguration, resetConfiguration,
                        showInApplicationTutorial, sendErrorReport, logoutAffectingCallsExist, isSharedControlEnabled,
                        hasHeldCalls, hasActiveCall, numberOfCallsIncludingPreparativeCalls, endAllCalls,
                        allowsChangeCameraSettings, allowsSettingsCameraPreview, stopVideoCapturer, saveDevicesSettings,
                        clearTempDevicesSettings, isRecording, launchOnLogin, setLaunchOnLogin,
                        setDefaultApplicationForTelephoneServices, setAutoAwayTimeout, reloadContacts,
                        setQibAddressValidationManualOptOut, setAnalyticsManualOptOut, updatesFeedAvailable,
                        checkForApplicationUpdates, connectionState, unifiedPortalLastErrorCode, cloudEnabled,
                        cloudConnected, oAuthInUse, requestOAuthAuthentication, userDisplayName, userEmailAddress,
                        showAlert, showPasswordPrompt, showProgressAlert, chooseCertificateFile);
    }
};
