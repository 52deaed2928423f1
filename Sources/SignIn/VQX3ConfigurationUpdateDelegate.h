#pragma once

#include "Platform/VQXLibrary/VQXLConfigurationUpdateDelegate.h"
#include "Sources/Configuration/VQX3Config.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VQX3AlertHandler;
class VQX3ErrorCenter;
class VQX3OAuthManager;
class VQX3ProgressAlertHandle;
class VQXLClient;

// The application's side of one kind of configuration update check: a check the user
// started (0) shows progress and every result, an automatic one (1) stays silent and
// leaves its questions in the error center, the check after an upgrade (2) shows
// progress and applies a needed sign-in at once. Each credential request and each
// relogin request of the library is answered exactly once, by the request's own
// completion.
class VQX3ConfigurationUpdateDelegate : public VQXLConfigurationUpdateDelegate,
                                        public std::enable_shared_from_this<VQX3ConfigurationUpdateDelegate> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationUpdateDelegate");
    enum class UpdateType : unsigned { Manual = 0, Automatic = 1, Upgrade = 2 };
    using enum UpdateType;
    using StepCompletion = std::function<void(int code, const QVariantMap& values)>;
    // What the delegate needs of the windows above its layer.
    struct Windows {
        std::function<bool(int type, const QVariantMap& options, StepCompletion completion)> showLoginStep;
        std::function<void()> closeLoginWindow;
    };

    // Its progress and questions show on the given alert presenter; the questions left
    // to the user go to the given error center.
    VQX3ConfigurationUpdateDelegate(UpdateType updateType, VQX3AlertHandler& alerts, VQX3ErrorCenter& errorCenter,
                                    std::weak_ptr<VQXLClient> client = {});
    ~VQX3ConfigurationUpdateDelegate() override;

    UpdateType updateType() const { return m_updateType; }
    void setWindows(Windows windows) { m_windows = std::move(windows); }
    void setOAuthManager(std::weak_ptr<VQX3OAuthManager> manager) { m_oAuthManager = std::move(manager); }
    bool hasReloginQuestion() const { return static_cast<bool>(m_reloginRequestButtonHandler); }

    bool credentialsRequestedFromErrorCenter() const;
    bool reloginRequestedFromErrorCenter() const;
    static void notifyAboutConfigurationChange(const QVariantMap& arguments);

    void configurationUpdateManagerDidCreateClientUpdateRequest(
        VQXLConfigurationUpdateManager& manager, std::shared_ptr<VQXLConfigurationUpdateRequest> request) override;
    void configurationUpdateManagerDidRequestClientUpdate(VQXLConfigurationUpdateManager& manager,
                                                          BoolCompletion completion) override;
    void configurationUpdateManagerDidCancelClientUpdateRequest(VQXLConfigurationUpdateManager& manager) override;
    void configurationUpdateManagerDidRequestClientCredential(VQXLConfigurationUpdateManager& manager,
                                                              std::shared_ptr<VQXLChallenge> challenge,
                                                              CredentialCompletion completion) override;
    void configurationUpdateManagerDidAcceptClientCredentialRequest(VQXLConfigurationUpdateManager& manager,
                                                                    std::shared_ptr<VQXLChallenge> challenge) override;
    void configurationUpdateManagerDidCancelClientCredentialRequest(VQXLConfigurationUpdateManager& manager,
                                                                    std::shared_ptr<VQXLChallenge> challenge) override;
    void configurationUpdateManagerDidRequestClientRelogin(VQXLConfigurationUpdateManager& manager,
                                                           const QVariantMap& arguments,
                                                           BoolCompletion completion) override;
    void configurationUpdateManagerDidCancelClientReloginRequest(VQXLConfigurationUpdateManager& manager) override;
    void configurationUpdateManagerDidFinishClientUpdate(VQXLConfigurationUpdateManager& manager, int status,
                                                         const QVariantMap& arguments) override;

private:
    void closeProgressAlert();
    void closeLoginWindow();
    void askInLoginWindow(const std::shared_ptr<VQXLChallenge>& challenge, const QVariantMap& options,
                          CredentialCompletion completion);
    bool clientSignedIn() const;
    // "%@=%p" of a library object, as the log lines show them.
    static QString describe(const char* className, const void* object);
    QString clientDescription() const;

    UpdateType m_updateType;
    VQX3AlertHandler& m_alerts;
    VQX3ErrorCenter& m_errorCenter;
    std::weak_ptr<VQXLClient> m_client;
    std::weak_ptr<VQX3OAuthManager> m_oAuthManager;
    Windows m_windows;
    std::shared_ptr<VQXLConfigurationUpdateRequest> m_updateRequest;
    std::shared_ptr<VQX3ProgressAlertHandle> m_progressAlert;
    std::function<void(qint64)> m_reloginRequestButtonHandler;
};
