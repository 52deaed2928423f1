#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3CredentialErrorData.h"
#include "Sources/SignIn/VQX3SignInSession.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class VQX3Alert;
class VQX3ErrorNotification;
class VQX3Timer;
class VQXLChallenge;
class VQXLXSDConfigurationSection;

inline const QString VQX3OAuthManagerDidChangeConnectionStatusNotification =
    QStringLiteral("VQX3OAuthManagerDidChangeConnectionStatusNotification");

// Answers the client library's OAuth challenges through the sign-in browser (one
// window at a time), remembers the OAuth location that gave a token, and mirrors the
// error center's OAuth entries: sign-in required (111) brings the "signed out" alert,
// service unavailable (112) the connection alert and a reconnect every 10 seconds.
class VQX3OAuthManager : public std::enable_shared_from_this<VQX3OAuthManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OAuthManager");
    static constexpr qint64 CredentialErrorType = 111;
    static constexpr qint64 ConnectionErrorType = 112;
    static constexpr double ReconnectInterval = 10.0;
    // The library's answer: action (0 credentials given, 1 skip, 3 cancel), user, password.
    using CompletionHandler = std::function<void(int action, const QString& user, const QString& password)>;
    // Opens the sign-in browser at the challenge's location (locationForChallenge) with the
    // caller's two flags; the window answers the completion once, closing included.
    using BrowserPresenter =
        std::function<void(const std::shared_ptr<VQXLChallenge>& challenge, bool cancelChallengeWhenClosed,
                           bool showCredentialErrorAlertWhenCancel, CompletionHandler completion)>;

    // The manager reaches the client library and the connection through the signed-in
    // user's session (never nullptr).
    explicit VQX3OAuthManager(std::shared_ptr<VQX3SignInSession> session);
    ~VQX3OAuthManager();
    VQX3OAuthManager(const VQX3OAuthManager&) = delete;
    VQX3OAuthManager& operator=(const VQX3OAuthManager&) = delete;

    // Hands the challenge to the OAuth credential cache of the client as pending.
    void addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge);
    // Skippable challenges are shown only when the user asks (kept in user defaults).
    bool canShowBrowserByUserActionOnly() const;
    void setCanShowBrowserByUserActionOnly(bool userActionOnly);
    // Whether user defaults hold an OAuth location address.
    bool isUsingOAuth() const;
    // The OAuth credential cache's access token is valid.
    bool isLoggedIn() const;
    // Asks the client library's OAuth credential cache to connect its services again.
    void tryToReconnect();
    // Forgets the OAuth user token, in memory and in the Secret Service, and the pending
    // challenge; the stored OAuth location stays. Posts nothing.
    void clearUserToken();
    // Removes the credential a configuration section holds: the client's credential
    // cache of its service (and the secret in the Secret Service), the section's
    // password item and its updated flags.
    static void removeCredentialOfSection(const std::shared_ptr<VQXLClient>& client,
                                          const std::shared_ptr<VQXLXSDConfigurationSection>& section);

    void requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                           bool cancelChallengeWhenClosed, CompletionHandler completionHandler);
    void requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                           bool cancelChallengeWhenClosed, bool showCredentialErrorAlertWhenCancel,
                                           CompletionHandler completionHandler);

    // Where the browser is: opening it, and bringing an open one to the front.
    void setBrowserPresenter(BrowserPresenter presenter) { m_browserPresenter = std::move(presenter); }
    void setBrowserToFront(std::function<void()> toFront) { m_browserToFront = std::move(toFront); }
    // The main window's appearance delay in whole seconds, which the signed-out alert waits.
    void setWindowAppearanceDelay(std::function<qint64()> delay) { m_windowAppearanceDelay = std::move(delay); }

    // 1 when the challenge allows skipping, else 3.
    static int unansweredAction(const VQXLChallenge& challenge);
    // The sign-in address for a challenge: its authentication address when it supports
    // tokens and has a location of its own, else the stored OAuth location (empty when
    // the account has none).
    static QUrl locationForChallenge(const VQXLChallenge& challenge);

    void setCredentialErrorData(const VQX3CredentialErrorDataPtr& data);
    VQX3CredentialErrorDataPtr credentialErrorData() const { return m_credentialErrorData; }
    void setConnectionError(bool connectionError);
    bool connectionError() const { return m_connectionError; }
    bool showingBrowser() const { return m_showingBrowser; }
    bool showingCredentialErrorAlert() const { return m_showingCredentialErrorAlert; }
    bool showingConnectionErrorAlert() const { return m_showingConnectionErrorAlert; }
    bool isReconnecting() const { return m_connectionErrorTimer != nullptr; }
    void notifyConnectionStatusChanged();
    void showCredentialErrorAlert();
    void showConnectionErrorAlert();

    static bool isOAuthCredentialErrorNotification(const std::shared_ptr<VQX3ErrorNotification>& notification);
    static bool isOAuthConnectionErrorNotification(const std::shared_ptr<VQX3ErrorNotification>& notification);

private:
    const std::shared_ptr<VQX3SignInSession> m_session;
    void errorCenterDidChangeNotification(const Notification& notification);
    void errorCenterDidRemoveNotification(const Notification& notification);
    void browserDidAnswer(int result, const QString& user, const QString& secret,
                          const std::shared_ptr<VQXLChallenge>& challenge, const QUrl& location,
                          bool cancelChallengeWhenClosed, bool showCredentialErrorAlertWhenCancel, bool skipAllowed,
                          const CompletionHandler& completionHandler);
    void removePreventedChallenge(const std::shared_ptr<VQXLChallenge>& challenge);
    void closeConnectionErrorAlert();

    bool m_connectionError = false;
    bool m_showingBrowser = false;
    bool m_showingConnectionErrorAlert = false;
    bool m_showingCredentialErrorAlert = false;
    VQX3CredentialErrorDataPtr m_credentialErrorData;
    std::unique_ptr<VQX3Timer> m_connectionErrorTimer;
    QList<std::shared_ptr<VQXLChallenge>> m_preventPromptForChallenges;
    std::shared_ptr<VQX3Alert> m_connectionErrorAlert;
    BrowserPresenter m_browserPresenter;
    std::function<void()> m_browserToFront;
    std::function<qint64()> m_windowAppearanceDelay;
    std::vector<ObserverToken> m_observers;
};
