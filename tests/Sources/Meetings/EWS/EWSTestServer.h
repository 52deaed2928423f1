/*
 * Declares a credential source that tests script and a fixture that joins it to a simulated
 * calendar server. A test sets the public switches before it triggers a request and reads the
 * counters afterwards. The fixture's members are destroyed in reverse order, so the server and the
 * credentials outlive the session and manager that use them.
 */
#pragma once

#include "Platform/Simulation/Calendar/SimulatedCalendarServer.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"
#include "Sources/Meetings/EWS/VQX3EWSCertificateManager.h"
#include "Sources/Meetings/EWS/VQX3EWSConnectionManager.h"
#include "Sources/Meetings/EWS/VQX3EWSCredentialProvider.h"
#include "Sources/Meetings/EWS/VQX3EWSURLSession.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// The client library's side of credentials, as a test scripts it.
class FakeClientCredentials : public KXCredentialProvider {
public:
    void credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>& challenge,
                                               CredentialHandler completionHandler) override;
    void credentialProviderDidReceiveCredentialAccepted(const std::shared_ptr<KXChallenge>&) override { ++accepted; }
    void credentialProviderDidReceiveChallengeCancelled(const std::shared_ptr<KXChallenge>&) override { ++cancelled; }

    QString username = QStringLiteral("alice@calendar.test");
    QString password = QStringLiteral("secret");
    bool answers = true; // false: never answers
    // Looked at only when answers is true; false then hands over a null credential.
    bool hasCredential = true;
    // The counters are atomic, so they may be raised on one thread and read on another.
    std::atomic<int> asked{0};
    std::atomic<int> accepted{0};
    std::atomic<int> cancelled{0};
    std::mutex mutex;
    // The latest handler left unanswered, written with the mutex held; take the mutex to read it
    // as well.
    CredentialHandler pending;
};

// A loopback calendar server with a certificate made for this test, trusted through the
// client library's trust store, and a session and connection manager over it.
class EWSClientFixture {
public:
    // With false, the server's authority is not added to the trusted certificates, for tests of a
    // server that is not trusted.
    explicit EWSClientFixture(bool trustServer = true);
    ~EWSClientFixture();

    std::shared_ptr<VQX3EWSConnectionInfo> connectionInfo();
    // The name is the bare service name: "autodiscover" gives the path
    // /autodiscover/autodiscover.svc.
    QUrl autodiscoverURL(const QString& name) const {
        return server.URL(QStringLiteral("/autodiscover/") + name + QStringLiteral(".svc"));
    }
    void addWeekOfMeetings(const QString& calendarId, int count);

    SimulatedCalendarServer server;
    std::shared_ptr<FakeClientCredentials> clientCredentials = std::make_shared<FakeClientCredentials>();
    std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider;
    std::shared_ptr<VQX3EWSCertificateManager> certificateManager = std::make_shared<VQX3EWSCertificateManager>();
    std::shared_ptr<VQX3EWSURLSession> session;
    std::shared_ptr<VQX3EWSConnectionManager> manager;
    // Read anew at each question of the manager, so a change counts from the next one on.
    bool networkUp = true;
};
