#pragma once

#include "VQXLChallenge.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class Error;
class VQXLAutoDiscoveryProfile;
class VQXLClient;
class VQXLConfigurationRetriever;
class VQXLDnsServiceDiscoverer;
class VQXLXSDConfigurationData;

// The client's sign-in state machine: the configuration steps (web address, e-mail
// address and discovery profile, manual entry, the online-meetings cloud), the
// settings download with its credential requests, and the login with its SIP
// credential check. Answers that arrive after the flow moved on are ignored.
class VQXLSignInFlow {
public:
    inline static const QString ClassName = QStringLiteral("VQXLSignInFlow");

    explicit VQXLSignInFlow(VQXLClient& client);
    ~VQXLSignInFlow();

    // With askForCredentials (a configuration the user starts again, perhaps for another
    // account) the settings download sends no stored credentials by itself: when the
    // server wants credentials, the user is asked, with the stored ones offered.
    void startConfiguration(int method, const QVariantMap& arguments, bool askForCredentials = false);
    // A configuration that fetches its settings from the URL at once, with the cached credentials.
    void startConfigurationWithSettingsUrl(const QUrl& url);
    void startGimloConfiguration(const QString& emailAddress, const QUrl& portal);
    void startLogin();
    // Drops the running flow; its late answers do nothing.
    void abandon();

private:
    using Step = std::function<void()>;
    bool isCurrent(int generation) const;
    template <typename F>
    auto guarded(F function);

    QVariantMap firstStepOptions() const;
    // A first-step address answer: 3 cancels, 2 goes back, 0 continues with the text.
    std::function<void(int, const QString&)> addressStepCompletion(std::function<void(const QString&)> onContinue);
    void askFirstStep();
    void askWebAddress();
    void askEmailAddress();
    void askProfile(const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles);
    void askManualConfiguration();
    void goBackFromFirstStep();
    void fetchSettings(const QUrl& url, int failureCount);
    void askSettingsCredentials(const QUrl& url, int failureCount, const QString& host);
    // The settings of an OAuth deployment: a token from the web sign-in at the address.
    void askOAuthToken(const QUrl& url, int failureCount, const QString& host, const QUrl& authorize);
    // A domain behind an authenticating proxy: the proxy's credentials first.
    void askProxyCredentials(const QUrl& url, int settingsFailures, int proxyFailures);
    // A domain with a cloud account: its web sign-in, which the user may skip.
    void askCloudAccount(std::shared_ptr<VQXLXSDConfigurationData> data, const QUrl& url, const QUrl& signInPage);
    void askClientIdentity(const QUrl& url, const QByteArray& settings);
    // The stored identity preferred for the URL's server, or empty.
    QVariantMap preferredIdentity(const QUrl& url) const;
    void continueWithSettings(const QUrl& url, const QByteArray& settings);
    void continueWithData(std::shared_ptr<VQXLXSDConfigurationData> data, const QUrl& url);
    void askApplicationMode(std::shared_ptr<VQXLXSDConfigurationData> data);
    void finishConfiguration(std::shared_ptr<VQXLXSDConfigurationData> data);
    // Another user's configuration: the previous user's passwords of the other services go.
    void forgetPreviousUsersPasswords();
    void askGimloCredentials(const QString& emailAddress, const QUrl& portal, int failureCount);
    void checkSipCredentials(int failureCount);
    void processError(const Error& error);
    void cancelConfiguration();
    void stopConfiguration(const Error& error);
    void requestCredential(const QString& service, int failureCount, const QString& host, const QVariantMap& options,
                           std::function<void(std::shared_ptr<VQXLChallenge>, int, QString, QString)> answer);

    VQXLClient& m_client;
    std::unique_ptr<VQXLConfigurationRetriever> m_retriever;
    std::unique_ptr<VQXLDnsServiceDiscoverer> m_discoverer;
    int m_generation = 0;
    bool m_busy = false;
    bool m_proxyAuthenticated = false;
    bool m_cloudAsked = false;
    bool m_askForCredentials = false;
    // The settings credentials were answered for another account than the stored one.
    bool m_otherUser = false;
    int m_method = 3;
    QVariantMap m_arguments;
    std::shared_ptr<VQXLChallenge> m_pendingAccepted;
    QVariantMap m_identityChosen;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
