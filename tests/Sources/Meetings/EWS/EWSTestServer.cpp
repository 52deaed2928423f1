/*
 * Sets up an encrypted calendar server on this machine and the chain that talks to it. The
 * constructor starts the server and adds an account, then makes the credential provider, the
 * session and the connection manager in that order, as each is passed to the next. The added
 * certificate is set for the whole process, so the destructor drops the manager and the session
 * first and then clears it.
 */
#include "EWSTestServer.h"

#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Sources/Meetings/EWS/VQX3EWSConnectionInfo.h"
#include "Sources/Meetings/EWS/VQX3EWSServerInfo.h"

#include <gtest/gtest.h>

void FakeClientCredentials::credentialProviderDidReceiveChallenge(const std::shared_ptr<KXChallenge>&,
                                                                  CredentialHandler completionHandler) {
    // Counted before the script is consulted, so unanswered challenges are included.
    ++asked;
    // The unanswered handler is kept under the lock, and a later one replaces it.
    if (!answers) {
        std::lock_guard lock(mutex);
        pending = completionHandler;
        return;
    }
    // A null credential means there is none to offer. The handler is called with no lock held.
    completionHandler(hasCredential ? std::make_shared<KXCredential>(username, password) : nullptr);
}

EWSClientFixture::EWSClientFixture(bool trustServer) {
    EXPECT_TRUE(server.listen());
    server.addAccount(QStringLiteral("alice@calendar.test"), QStringLiteral("secret"));
    if (trustServer) {
        VQXLConfigurationRetriever::setAdditionalCaCertificates({server.authority()});
    }
    credentialProvider = VQX3EWSCredentialProvider::make(clientCredentials, QStringLiteral("calendar.test"));
    // The credential provider is made for calendar.test, but requests go to localhost, which
    // therefore has to be added as a credential domain below.
    session = VQX3EWSURLSession::make({QString(), credentialProvider, certificateManager}, {});
    // The loopback server stands for the account's own domain.
    session->addCredentialDomain(QStringLiteral("localhost"));
    // Reads networkUp on each call through this, so a test can change it at will; the manager must
    // not outlive the fixture.
    manager = VQX3EWSConnectionManager::make(
        session, [this] { return networkUp; }, credentialProvider);
}

EWSClientFixture::~EWSClientFixture() {
    manager.reset();
    session.reset();
    VQXLConfigurationRetriever::setAdditionalCaCertificates({});
}

std::shared_ptr<VQX3EWSConnectionInfo> EWSClientFixture::connectionInfo() {
    return VQX3EWSConnectionInfo::make(
        QStringLiteral("alice@calendar.test"),
        VQX3EWSServerInfo::make(server.servicesURL(), VQX3EWSServerInfo::Exchange2013_SP1), QUrl(), 0);
}

// Spreads the meetings over seven days starting with the current date, whatever its weekday, and
// moves one hour on after each full round. Index 9 falls on the third day (9 % 7 = 2) at 10:00 UTC
// (9 / 7 = 1) and ends at 10:30.
void EWSClientFixture::addWeekOfMeetings(const QString& calendarId, int count) {
    const QDateTime monday = QDateTime(QDate::currentDate(), QTime(9, 0), Qt::UTC);
    for (int index = 0; index < count; ++index) {
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = QStringLiteral("%1-meeting-%2").arg(calendarId).arg(index);
        meeting.changeKey = QStringLiteral("CK0");
        meeting.calendarId = calendarId;
        meeting.start = monday.addDays(index % 7).addSecs(3600 * (index / 7));
        meeting.end = meeting.start.addSecs(1800);
        meeting.subject = QStringLiteral("Meeting %1").arg(index);
        meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
        // Bob's address is in capitals here but not as the organizer, so the two match only when
        // case is ignored.
        meeting.required = {{QStringLiteral("alice@calendar.test"), QStringLiteral("Alice"), QStringLiteral("Accept")},
                            {QStringLiteral("BOB@calendar.test"), QStringLiteral("Bob"), QStringLiteral("Organizer")}};
        server.addMeeting(meeting);
    }
}
