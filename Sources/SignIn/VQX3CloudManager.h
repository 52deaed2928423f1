#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3CloudManagerNotifications.h"
#include "Sources/Core/VQX3CredentialErrorData.h"
#include "Sources/SignIn/VQX3SignInSession.h"

#include <QList>

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VQX3ErrorNotification;
class VQXLChallenge;

// The state of the user's cloud-service account and its sign-in through the browser.
class VQX3CloudManager : public std::enable_shared_from_this<VQX3CloudManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CloudManager");
    // The browser's answer: code (0 signed in), value and result text.
    using CompletionHandler = std::function<void(int code, const QString& value, const QString& result)>;
    using BrowserPresenter = std::function<void(const std::shared_ptr<VQXLChallenge>& challenge,
                                                bool cancelChallengeWhenClosed, CompletionHandler completion)>;
    static constexpr qint64 CloudCredentialErrorType = 107;
    static constexpr qint64 CloudConnectionErrorType = 108;

    // The manager reaches the client library and the connection through the signed-in
    // user's session (never nullptr).
    explicit VQX3CloudManager(std::shared_ptr<VQX3SignInSession> session);
    ~VQX3CloudManager();
    VQX3CloudManager(const VQX3CloudManager&) = delete;
    VQX3CloudManager& operator=(const VQX3CloudManager&) = delete;

    // The library's enableVornuCloudAccounts.
    bool isEnabled() const;
    bool accountExists() const;
    // Signed in to the cloud services: with an account, unless the error center holds
    // a refused cloud password with no password to retry or a cloud connection error;
    // without one, only on a stored user token and neither of those.
    bool isConnected() const;
    void setAccountExists(bool exists);
    // The host of the cloud collaboration service from the library configuration
    // (empty when none is configured).
    QString vornuCloudGlimraUri() const;

    // Opens the sign-in browser for a cloud challenge. Without a network, or with a known
    // cloud connection error, an alert says so and no browser opens; the request is then
    // answered only when the library waits on it (cancelChallengeWhenClosed), with 1
    // (skip) when the challenge allows skipping, else 3 (cancel). Without a challenge,
    // only the alerts. Without a browser the answer is the same skip or cancel.
    void requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                           bool cancelChallengeWhenClosed, CompletionHandler completionHandler);
    // Opens the sign-in browser for the cloud-account challenge waiting in the error
    // center; its answer goes to the client library's waiting request, which a failed
    // attempt leaves waiting. Without one only the network and connection alerts show.
    void requestAuthentication();
    void notifyConnectionStatusChanged();
    // Forgets the cloud account's user token, in memory and in the Secret Service, and
    // the account flag. Posts nothing.
    void clearUserToken();

    void setBrowserPresenter(BrowserPresenter presenter) { m_browserPresenter = std::move(presenter); }

    bool connectionError() const { return m_connectionError; }
    VQX3CredentialErrorDataPtr credentialErrorData() const { return m_credentialErrorData; }

private:
    const std::shared_ptr<VQX3SignInSession> m_session;
    void errorCenterDidChange(const std::shared_ptr<VQX3ErrorNotification>& entry, bool removed);
    void browserDidAnswer(int code, const QString& value, const QString& result, const CompletionHandler& completion);

    BrowserPresenter m_browserPresenter;
    bool m_connectionError = false;
    VQX3CredentialErrorDataPtr m_credentialErrorData;
    std::vector<ObserverToken> m_observers;
};
