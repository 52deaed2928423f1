#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class VQXLChallenge;

// Answers the client library's OAuth challenges through the sign-in browser.
class VQX3OAuthManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OAuthManager");
    // The library's answer: action (0 credentials given, 1 skip, 3 cancel), user, password.
    using CompletionHandler = std::function<void(int action, const QString& user, const QString& password)>;
    // Opens the sign-in browser at the challenge's location; the window answers the
    // completion once.
    using BrowserPresenter =
        std::function<void(const std::shared_ptr<VQXLChallenge>& challenge, bool cancelChallengeWhenClosed,
                           bool showCredentialErrorAlertWhenCancel, CompletionHandler completion)>;

    VQX3OAuthManager();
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
    // Forgets the user's OAuth token: the stored credential of the library's OAuth
    // section is removed and emptied. The OAuth location stays.
    void clearUserToken();
    // Asks the client library's OAuth credential cache to connect its services again.
    void tryToReconnect();

    void requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                           bool cancelChallengeWhenClosed, CompletionHandler completionHandler);
    // Without a location to open, or without a browser to open it in, the answer is
    // 1 (skip) when the challenge allows skipping, else 3 (cancel).
    void requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                           bool cancelChallengeWhenClosed, bool showCredentialErrorAlertWhenCancel,
                                           CompletionHandler completionHandler);

    void setBrowserPresenter(BrowserPresenter presenter) { m_browserPresenter = std::move(presenter); }

    // 1 when the challenge allows skipping, else 3.
    static int unansweredAction(const VQXLChallenge& challenge);
    // The sign-in address for a challenge: its authentication address when it supports
    // tokens and has a location of its own, else the stored OAuth location (empty when
    // the account has none).
    static QUrl locationForChallenge(const VQXLChallenge& challenge);

private:
    BrowserPresenter m_browserPresenter;
};
