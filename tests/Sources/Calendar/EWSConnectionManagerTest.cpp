/*
 * Drives the EWS calendar client against servers on the local machine, from finding the services
 * address to credentials, meetings and the mail add-in. A test typically builds an
 * EWSClientFixture, scripts the server's answers, sends a request through the fixture's manager
 * and runs the event loop until the completion sets a flag. The outcome is then read on both
 * sides: the result or error code the client got, and the requests the server counted. Requests
 * that the client refuses by itself are expected to complete before the call returns, so those
 * checks do not wait.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Platform/Simulation/Calendar/SimulatedCalendarCertificates.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"

#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSConnectionInfo.h"
#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSMeetingAttendee.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnChangeRequests.h"
#include "Sources/Calendar/VQX3EWSRequest.h"
#include "Sources/Calendar/VQX3EWSResponse.h"
#include "Sources/Calendar/VQX3EWSAutodiscoverError.h"
#include "support/TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using Answer = SimulatedCalendarServer::AutodiscoverAnswer;

// What the completion of one autodiscovery delivered. The done flag tells an answer without a
// connection from no answer at all.
struct Discovery {
    bool done = false;
    std::shared_ptr<VQX3EWSConnectionInfo> info;
    QList<Error> errors;
};

// Makes autodiscovery blocking for the tests. After 15 seconds without an answer it records a
// failure and still returns, with done false and no connection, so callers check info before using
// it.
Discovery discover(EWSClientFixture& fixture, const QList<QUrl>& urls,
                   const QString& email = QStringLiteral("alice@calendar.test")) {
    // Shared with the completion, so an answer that comes after the timeout still writes to live
    // memory.
    auto result = std::make_shared<Discovery>();
    fixture.manager->autodiscoverWithURLs(urls, email, [result](const auto& info, const QList<Error>& errors) {
        result->done = true;
        result->info = info;
        result->errors = errors;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return result->done; }, 15000));
    return *result;
}

// Gives -1 for an error of another domain, so comparing with a code checks the domain as well: a
// transport error with code 3 does not pass for the client's own 3.
int clientCode(const Error& error) { return error.domain() == VQX3EWSError::Domain ? int(error.code()) : -1; }

} // namespace

TEST(EWSConnectionManagerTest, AutodiscoverFollowsRedirectURLsAndAddressesToTheServicesURL) {
    EWSClientFixture fixture;
    // The first address answers with the second one's URL, and the second holds the settings, so
    // one redirection has to be followed.
    Answer redirect{Answer::RedirectUrl, fixture.autodiscoverURL(QStringLiteral("second")).toString()};
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/first.svc"), redirect);
    Answer settings;
    // Both an internal and an external URL are offered, and they differ, so the result shows which
    // one the client picks.
    settings.internalURL = fixture.server.URL(QStringLiteral("/EWS/internal.asmx"));
    settings.externalURL = fixture.server.servicesURL();
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/second.svc"), settings);

    const Discovery found = discover(fixture, {fixture.autodiscoverURL(QStringLiteral("first"))});
    ASSERT_TRUE(found.info);
    EXPECT_EQ(found.info->serverInfo()->URL(), fixture.server.servicesURL()) << "the external URL wins";
    EXPECT_EQ(found.info->serverInfo()->version(), VQX3EWSServerInfo::Exchange2013_SP1);
    // The address remembered is the one that gave the settings, "second", not "first" where the
    // search began.
    EXPECT_EQ(found.info->autodiscoverURL(), fixture.autodiscoverURL(QStringLiteral("second")));
    EXPECT_EQ(found.info->email(), QStringLiteral("alice@calendar.test"));
    EXPECT_EQ(fixture.server.lastAuthorizedUser(), QStringLiteral("alice@calendar.test"));

    // An address redirection looks in the new domain, for the user's own address; an
    // HTTP redirect of the autodiscover address is followed with the body written anew.
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/third.svc"),
                                         Answer{Answer::RedirectAddress, QStringLiteral("alice@other.test")});
    // "moved" answers with an HTTP redirect to "plain", for which this test scripts no answer. The
    // discovery therefore relies on the test server's own default settings there.
    fixture.server.setHttpRedirect(QStringLiteral("/autodiscover/moved.svc"),
                                   fixture.autodiscoverURL(QStringLiteral("plain")));
    QStringList domains;
    // Replaces the way a domain is turned into addresses to try, and notes each domain asked for.
    fixture.manager->setAutodiscoverURLsForDomain([&](const QString& domain) {
        domains.append(domain);
        return QList<QUrl>{fixture.autodiscoverURL(QStringLiteral("moved"))};
    });
    const Discovery redirected = discover(fixture, {fixture.autodiscoverURL(QStringLiteral("third"))});
    ASSERT_TRUE(redirected.info);
    EXPECT_EQ(domains, QStringList{QStringLiteral("other.test")});
    // The redirection changes where the client looks, not whose calendar it is: the address given
    // at the start stays in the result.
    EXPECT_EQ(redirected.info->email(), QStringLiteral("alice@calendar.test"));
    // The body names the address it is posted to. A body sent on unchanged would still name
    // "moved", so finding "plain" in it proves that it was written again.
    const QByteArray followed = fixture.server.requestBodies(QStringLiteral("GetUserSettingsRequestMessage")).last();
    EXPECT_TRUE(followed.contains(fixture.autodiscoverURL(QStringLiteral("plain")).toEncoded()))
        << followed.constData();
}

TEST(EWSConnectionManagerTest, AutodiscoverFailuresMoveOnToTheNextAddressAndEnd) {
    EWSClientFixture fixture;
    // A loop of URL redirections ends after three; an address redirection loop after three.
    fixture.server.setAutodiscoverAnswer(
        QStringLiteral("/autodiscover/loop.svc"),
        Answer{Answer::RedirectUrl, fixture.autodiscoverURL(QStringLiteral("loop")).toString()});
    // The address redirection leads to loop.test, and the resolver set below returns "away" again
    // for any domain, which closes the loop.
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/away.svc"),
                                         Answer{Answer::RedirectAddress, QStringLiteral("alice@loop.test")});
    fixture.manager->setAutodiscoverURLsForDomain(
        [&](const QString&) { return QList<QUrl>{fixture.autodiscoverURL(QStringLiteral("away"))}; });
    Answer old;
    // The old server's answer has a usable URL, so its version is the one reason left to reject
    // it.
    old.version = QStringLiteral("Exchange2010");
    old.externalURL = fixture.server.servicesURL();
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/old.svc"), old);
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/unknown.svc"),
                                         Answer{Answer::Error, QStringLiteral("InvalidUser")});
    Answer plainRedirect{Answer::RedirectUrl, QStringLiteral("http://localhost/autodiscover/autodiscover.svc")};
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/plain.svc"), plainRedirect);

    // One discovery gets five addresses, and each fails in its own way. The errors come back in
    // the order of the addresses, which the checks by index rely on.
    const Discovery failed = discover(
        fixture, {fixture.autodiscoverURL(QStringLiteral("loop")), fixture.autodiscoverURL(QStringLiteral("away")),
                  fixture.autodiscoverURL(QStringLiteral("old")), fixture.autodiscoverURL(QStringLiteral("unknown")),
                  fixture.autodiscoverURL(QStringLiteral("plain"))});
    EXPECT_FALSE(failed.info);
    // One error for each address, not for each request: the loop's four requests count as a single
    // failure.
    ASSERT_EQ(failed.errors.size(), 5);
    EXPECT_EQ(clientCode(failed.errors[0]), 3) << "three URL redirections, then no more";
    EXPECT_EQ(clientCode(failed.errors[1]), 3) << "address redirections end too";
    EXPECT_EQ(clientCode(failed.errors[2]), 5) << "Exchange2010 is too old";
    EXPECT_EQ(clientCode(failed.errors[3]), 15);
    // The client's own code stays general, and the server's InvalidUser answer is kept beneath it
    // as an autodiscover error.
    const auto underlying = VQX3EWSError::underlyingError(failed.errors[3]);
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), VQX3EWSAutodiscoverError::Domain);
    EXPECT_EQ(underlying->code(), 2);
    EXPECT_EQ(clientCode(failed.errors[4]), 3) << "a redirection to plain http is refused";
    // The URL loop takes the first request and three redirections, 4 in all, and so does the
    // address loop. The other three addresses take one request each, which makes 11. The refused
    // redirection to http adds none.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetUserSettingsRequestMessage")), 4 + 4 + 1 + 1 + 1);

    // With the network down every address fails before the call returns.
    fixture.networkUp = false;
    bool done = false;
    QList<Error> errors;
    // There is no wait after this call: the completion must already have run when it returns, with
    // one error for each of the two addresses.
    fixture.manager->autodiscoverWithURLs(
        {fixture.autodiscoverURL(QStringLiteral("a")), fixture.autodiscoverURL(QStringLiteral("b"))},
        QStringLiteral("alice@calendar.test"), [&](const auto&, const QList<Error>& list) {
            done = true;
            errors = list;
        });
    EXPECT_TRUE(done);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(clientCode(errors[0]), 4);
}

TEST(EWSConnectionManagerTest, ValidatesAConfiguredServerByItsVersion) {
    EWSClientFixture fixture;
    // Returns the connection and the error as a pair, so a check can look at whichever one it
    // expects.
    auto validate = [&](const QString& text) {
        auto result = std::make_shared<std::pair<std::shared_ptr<VQX3EWSConnectionInfo>, std::optional<Error>>>();
        bool done = false;
        fixture.manager->validateServerWithStringURL(text, QStringLiteral("alice@calendar.test"),
                                                     [&, result](const auto& info, const auto& error) {
                                                         *result = {info, error};
                                                         done = true;
                                                     });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        return *result;
    };
    // The text has spaces around it, no scheme and a path of its own, as a user might type it. It
    // must still end up as the server's services URL.
    const auto [info, error] = validate(QStringLiteral("  localhost:%1/owa ").arg(fixture.server.port()));
    ASSERT_TRUE(info) << (error ? error->description().toStdString() : "");
    EXPECT_EQ(info->serverInfo()->URL(), fixture.server.servicesURL());
    EXPECT_EQ(info->serverInfo()->version(), VQX3EWSServerInfo::Exchange2013_SP1);
    // The address was given and not discovered, so there is no autodiscover URL to remember.
    EXPECT_TRUE(info->autodiscoverURL().isEmpty());

    // The same server now reports an older version. The next validation must ask it again and
    // fail, rather than reuse the first result.
    fixture.server.setServerVersion(QStringLiteral("Exchange2010"));
    EXPECT_EQ(clientCode(*validate(QStringLiteral("localhost:%1").arg(fixture.server.port())).second), 5);
    // A scheme without a host cannot name a server, so this fails with another code than the old
    // version does.
    EXPECT_EQ(clientCode(*validate(QStringLiteral("https://")).second), 3);
}

TEST(EWSConnectionManagerTest, ARefusedCredentialEndsTheRequestAsACredentialError) {
    EWSClientFixture fixture;
    // Changed before the first request, so every attempt in the first half of the test is made
    // with a password the server refuses.
    fixture.clientCredentials->password = QStringLiteral("wrong");
    std::optional<Error> error;
    bool done = false;
    fixture.manager->getMainCalendarWithConnectionInfo(fixture.connectionInfo(), [&](const auto&, const auto& failure) {
        error = failure;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    ASSERT_TRUE(error);
    // A refused account is a credential error, not a failed request to retry.
    EXPECT_EQ(clientCode(*error), int(VQX3EWSErrorCode::AuthenticationFailed));
    const auto underlying = VQX3EWSError::underlyingError(*error);
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), VQX3EWSTransportError::UserAuthenticationRequired);
    // A limit rather than an exact count, because one sign-in may ask more than once. What matters
    // is that the asking ends.
    EXPECT_LE(fixture.clientCredentials->asked.load(), 3) << "not asked again and again";
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetFolder")), 0) << "never let in";
    // A challenge left open would mean that the credential provider still waits for an outcome.
    // Closing it may follow the completion, hence the wait.
    EXPECT_TRUE(TestSupport::runUntil([&] { return fixture.credentialProvider->openChallengeCount() == 0; }));
    EXPECT_EQ(fixture.clientCredentials->accepted.load(), 0);

    // The right password is accepted and confirmed with the client library.
    fixture.clientCredentials->password = QStringLiteral("secret");
    std::shared_ptr<VQX3EWSCalendar> calendar;
    // Still true from the first request. Without the reset the wait below would end at once,
    // before the calendar arrived.
    done = false;
    fixture.server.addCalendar({QStringLiteral("calendar-1"), QStringLiteral("FCK"), QStringLiteral("Calendar")});
    fixture.manager->getMainCalendarWithConnectionInfo(fixture.connectionInfo(), [&](const auto& main, const auto&) {
        calendar = main;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->identifier().Id(), QStringLiteral("calendar-1"));
    // Confirming the password may come after the calendar has been delivered, so the counter is
    // polled rather than read once.
    EXPECT_TRUE(TestSupport::runUntil([&] { return fixture.clientCredentials->accepted.load() == 1; }));
}

namespace {

// The error the request for the main calendar ends with (none when it succeeds or
// does not end within ten seconds).
std::optional<Error> mainCalendarFailure(EWSClientFixture& fixture) {
    // Starts as none and is replaced by the completion. A timeout is reported here, and the
    // caller's own check for an error then fails as well.
    std::optional<Error> error;
    bool done = false;
    fixture.manager->getMainCalendarWithConnectionInfo(fixture.connectionInfo(), [&](const auto&, const auto& failure) {
        error = failure;
        done = true;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    return error;
}

} // namespace

// Every block builds its own fixture, so the password and request counters start again for each
// rule.
TEST(EWSConnectionManagerTest, CredentialsStayWithTheAccountsDomainsAndTrustedServers) {
    {
        // A host outside the account's domains never sees the password.
        EWSClientFixture fixture;
        auto info = VQX3EWSConnectionInfo::make(QStringLiteral("alice@calendar.test"),
                                                VQX3EWSServerInfo::make(fixture.server.URL(
                                                    QStringLiteral("/EWS/Exchange.asmx"), QStringLiteral("127.0.0.1"))),
                                                QUrl(), 0);
        std::optional<Error> error;
        bool done = false;
        fixture.manager->getMainCalendarWithConnectionInfo(info, [&](const auto&, const auto& failure) {
            error = failure;
            done = true;
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
        ASSERT_TRUE(error);
        EXPECT_EQ(clientCode(*error), int(VQX3EWSErrorCode::AuthenticationFailed));
        // Zero means that the password was not even asked for: the client gave up before the
        // credentials came into play.
        EXPECT_EQ(fixture.clientCredentials->asked.load(), 0);
    }
    {
        // A server that offers only Negotiate is not given the password.
        EWSClientFixture fixture;
        fixture.server.setAuthenticationChallenge("Negotiate");
        const std::optional<Error> error = mainCalendarFailure(fixture);
        ASSERT_TRUE(error);
        EXPECT_EQ(fixture.clientCredentials->asked.load(), 0);
        // NTLM leads to the user's credentials, an empty method is unsupported, and Bearer is left
        // to the default handling.
        EXPECT_EQ(VQX3EWSURLSession::authenticationMethodFromAuthenticationMethodString(QStringLiteral("NTLM")),
                  VQX3EWSURLSession::Credentials);
        EXPECT_EQ(VQX3EWSURLSession::authenticationMethodFromAuthenticationMethodString(QString()),
                  VQX3EWSURLSession::Unsupported);
        EXPECT_EQ(VQX3EWSURLSession::authenticationMethodFromAuthenticationMethodString(QStringLiteral("Bearer")),
                  VQX3EWSURLSession::Default);
    }
    {
        // A server whose certificate the client library does not trust is not talked to.
        EWSClientFixture fixture(false);
        const std::optional<Error> error = mainCalendarFailure(fixture);
        ASSERT_TRUE(error);
        // Code 13 here and 10 in the next block keep an untrusted certificate apart from an
        // expired one.
        EXPECT_EQ(clientCode(*error), 13);
        EXPECT_EQ(fixture.clientCredentials->asked.load(), 0);
        // The server saw no path at all, so the connection ended before any HTTP request was sent
        // over it.
        EXPECT_TRUE(fixture.server.requestedPaths().isEmpty());
    }
    {
        // Nor one whose certificate has expired under a trusted authority; that is what
        // the user is told.
        EWSClientFixture fixture(false);
        // The server is started again with an expired certificate. Port 0 lets the system pick a
        // free port, so the connection data must be asked for after this.
        fixture.server.stop();
        ASSERT_TRUE(fixture.server.listen(0, SimulatedCalendarCertificates::make({}, -1)));
        // The authority is trusted now, which leaves the expiry as the one fault the client can
        // report.
        VQXLConfigurationRetriever::setAdditionalCaCertificates({fixture.server.authority()});
        const std::optional<Error> error = mainCalendarFailure(fixture);
        ASSERT_TRUE(error);
        EXPECT_EQ(clientCode(*error), 10);
        EXPECT_TRUE(fixture.server.requestedPaths().isEmpty());
    }
}

TEST(EWSConnectionManagerTest, ReadsCalendarsMeetingIdsAndDetailsWithIdsIntact) {
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("calendar-1"), QStringLiteral("FCK"), QStringLiteral("Calendar")});
    SimulatedCalendarServer::Meeting tricky;
    // The id holds characters that have a meaning in XML and one outside ASCII. They have to be
    // escaped on the way out and restored on the way back, or the server would not find the item.
    tricky.id = QStringLiteral("id<&\"'>é");
    tricky.changeKey = QStringLiteral("ck<&\"");
    tricky.calendarId = QStringLiteral("calendar-1");
    // One hour from now lies well inside the seven days searched below, so the meeting is found
    // whenever the test runs.
    tricky.start = QDateTime::currentDateTimeUtc().addSecs(3600);
    tricky.end = tricky.start.addSecs(1800);
    tricky.subject = QStringLiteral("Review <draft> & \"plan\"");
    tricky.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
    // The organizer is also listed as a required person, with the address in capitals. Two entries
    // go in, and one attendee is expected to come out.
    tricky.required = {{QStringLiteral("BOB@calendar.test"), QStringLiteral("Bob"), QStringLiteral("Organizer")},
                       {QStringLiteral("carol@calendar.test"), QStringLiteral("Carol"), QStringLiteral("Tentative")}};
    fixture.server.addMeeting(tricky);
    const auto info = fixture.connectionInfo();

    QList<std::shared_ptr<VQX3EWSCalendar>> calendars;
    bool done = false;
    fixture.manager->findCalendarsWithConnectionInfo(info, [&](const auto& found, const auto&) {
        calendars = found;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    ASSERT_EQ(calendars.size(), 1);

    QList<VQX3EWSId> ids;
    done = false;
    // The calendars found above are passed on as they came, so this step also depends on their ids
    // having been read correctly. The count of 100 leaves ample room for the one meeting.
    fixture.manager->findMeetingsWithConnectionInfo(info, calendars, QDateTime::currentDateTimeUtc(),
                                                    QDateTime::currentDateTimeUtc().addDays(7), 100,
                                                    [&](const auto& found, const auto&) {
                                                        ids = found;
                                                        done = true;
                                                    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids[0].Id(), tricky.id);
    EXPECT_EQ(ids[0].changeKey(), tricky.changeKey);

    // One of the items was deleted meanwhile: the others are still reported.
    const auto gone = VQX3EWSId::make(QStringLiteral("deleted-item"), QStringLiteral("ck"));
    QList<std::shared_ptr<VQX3EWSCalendarMeeting>> meetings;
    std::optional<Error> error;
    done = false;
    // The deleted item comes first in the list, so its failure must not stop the reading of the
    // one after it.
    fixture.manager->getMeetingDetailsWithConnectionInfo(info, {*gone, ids[0]},
                                                         [&](const auto& found, const auto& failure) {
                                                             meetings = found;
                                                             error = failure;
                                                             done = true;
                                                         });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    // A partly answered request counts as a success: the item that is gone is left out of the
    // meetings and not reported as an error.
    EXPECT_FALSE(error);
    ASSERT_EQ(meetings.size(), 1);
    EXPECT_EQ(meetings[0]->identifier(), ids[0]) << "the id went out and back intact";
    EXPECT_EQ(meetings[0]->subject(), tricky.subject);
    // The current time has milliseconds, while the time read back is in whole seconds. A start of
    // 10:00:00.250 is therefore compared as 10:00:00.000.
    EXPECT_EQ(meetings[0]->start(), tricky.start.toUTC().addMSecs(-tricky.start.time().msec()));
    ASSERT_EQ(meetings[0]->attendees().size(), 1) << "the organizer is not an attendee, whatever the letter case";
    // The server's words become numbers: Carol's "Tentative" reads 4, while the organizer in the
    // next check reads 2.
    EXPECT_EQ(meetings[0]->attendees()[0]->participantStatus(), 4u);
    EXPECT_EQ(meetings[0]->organizer()->participantStatus(), 2u);

    // A maximum count of 0 completes, with an error.
    error.reset();
    done = false;
    fixture.manager->findMeetingsWithConnectionInfo(info, calendars, QDateTime::currentDateTimeUtc(),
                                                    QDateTime::currentDateTimeUtc(), 0,
                                                    [&](const auto&, const auto& failure) {
                                                        error = failure;
                                                        done = true;
                                                    });
    // Checked without running the event loop, so the refusal has to arrive before the call
    // returns.
    EXPECT_TRUE(done);
    ASSERT_TRUE(error);
    EXPECT_EQ(clientCode(*error), 3);
}

TEST(EWSConnectionManagerTest, TheDemoDomainsCalendarServerHasAWeekOfMeetings) {
    SimulatedCalendarServer* demo = SimulatedDeployment::shared().calendarServer();
    ASSERT_TRUE(demo);
    // The fixture lends its manager and credentials here. The requests go to the demo deployment's
    // own server, not to the fixture's.
    EWSClientFixture fixture;
    // The demo server's certificate comes from its own authority. The client must trust that
    // before it will talk to the server.
    VQXLConfigurationRetriever::setAdditionalCaCertificates({demo->authority()});
    const QString alice = SimulatedDeployment::demoEmailAddress();
    const SimulatedUser* user = SimulatedDeployment::shared().provisioning().user(alice);
    ASSERT_TRUE(user && !user->credentials.isEmpty());
    fixture.clientCredentials->username = alice;
    // The password is read from the provisioned user, so it stays right if the demo data changes.
    // The check above makes sure there is a first credential to read.
    fixture.clientCredentials->password = user->credentials.begin()->password;
    auto info = VQX3EWSConnectionInfo::make(alice, VQX3EWSServerInfo::make(demo->servicesURL()), QUrl(), 0);

    QList<std::shared_ptr<VQX3EWSCalendar>> calendars;
    bool done = false;
    fixture.manager->findCalendarsWithConnectionInfo(info, [&](const auto& found, const auto&) {
        calendars = found;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    ASSERT_EQ(calendars.size(), 2);
    QList<VQX3EWSId> ids;
    done = false;
    // Starts at local midnight, so meetings from earlier today are included at any hour the test
    // runs. Two hours ahead of UTC, that midnight is sent as 22:00 of the day before.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    fixture.manager->findMeetingsWithConnectionInfo(info, calendars, today.toUTC(), today.addDays(7).toUTC(), 100,
                                                    [&](const auto& found, const auto&) {
                                                        ids = found;
                                                        done = true;
                                                    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    QList<std::shared_ptr<VQX3EWSCalendarMeeting>> meetings;
    done = false;
    // The ids go straight from the search into the request for details, so an empty search would
    // show up here as too few meetings.
    fixture.manager->getMeetingDetailsWithConnectionInfo(info, ids, [&](const auto& found, const auto&) {
        meetings = found;
        done = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    // A lower limit, so the demo week may gain meetings without breaking the test.
    EXPECT_GE(meetings.size(), 5);
    // At least one meeting must carry a join link in its body. The others may be ordinary
    // appointments.
    EXPECT_TRUE(std::any_of(meetings.begin(), meetings.end(),
                            [](const auto& meeting) { return meeting->body().contains(QStringLiteral("/join/")); }));
}

TEST(EWSConnectionManagerTest, TheMailAddInIsInstalledAndItsSettingsItemMadeAndDeleted) {
    EWSClientFixture fixture;
    const auto info = fixture.connectionInfo();
    // Sends any kind of request and waits for its response. The response object marks the end of
    // the request, and its error tells whether the request failed.
    auto run = [&](const std::shared_ptr<VQX3EWSRequest>& request) {
        std::shared_ptr<VQX3EWSResponse> response;
        fixture.manager->sendRequest(request, [&](const auto& answer) { response = answer; });
        EXPECT_TRUE(TestSupport::runUntil([&] { return bool(response); }, 10000));
        return response;
    };
    EXPECT_FALSE(run(std::make_shared<VQX3EWSOutlookAddOnInstallRequest>(
                         *info->serverInfo(), QByteArray("<OfficeApp><Id>6d1b5a10-3c4e-4b7a-9f2e-0a1b2c3d4e5f</Id>"
                                                         "<Version>1.0</Version></OfficeApp>")))
                     ->error());
    // The helper returns the base type. The cast is not checked at run time, so it relies on the
    // create request being answered with this kind of response.
    const auto created = std::static_pointer_cast<VQX3EWSOutlookChangeResponse>(
        run(std::make_shared<VQX3EWSOutlookCreateItemRequest>(*info->serverInfo())));
    ASSERT_FALSE(created->error());
    // The id of the new item is what the deletion below needs, so the test cannot go on without
    // it.
    ASSERT_TRUE(created->messageItemId());
    std::shared_ptr<VQX3EWSResponse> deleted;
    fixture.manager->deleteOutlookItem(*created->messageItemId(), info, [&](const auto& answer) { deleted = answer; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return bool(deleted); }, 10000));
    EXPECT_FALSE(deleted->error());
    // Exactly one request of each kind reached the server, so nothing was sent twice to get these
    // results.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("InstallApp")), 1);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("DeleteItem")), 1);
}

TEST(EWSConnectionManagerTest, MailAddInRequestsWithoutTheirConnectionOrArgumentFailAtOnce) {
    // Each operation answers a missing connection or an empty argument with a failed
    // response of its own, before anything goes to the server.
    EWSClientFixture fixture;
    const auto info = fixture.connectionInfo();
    using Completion = std::function<void(const std::shared_ptr<VQX3EWSResponse>&)>;
    // A well-formed id, so that in the calls below the connection or the argument is the one thing
    // that can be at fault.
    const VQX3EWSId item = *VQX3EWSId::make(QStringLiteral("item-1"), QStringLiteral("key-1"));
    const std::shared_ptr<VQX3EWSConnectionInfo> none;
    // Each entry leaves out a single thing, a null connection or an empty argument, and takes the
    // completion from outside, so the loop can run it both with and without one.
    const std::function<void(Completion)> refused[] = {
        [&](Completion done) { fixture.manager->requestInstallOutlookAddon("<OfficeApp/>", none, done); },
        [&](Completion done) { fixture.manager->requestInstallOutlookAddon(QByteArray(), info, done); },
        [&](Completion done) { fixture.manager->requestUninstallOutlookAddon(QStringLiteral("id"), none, done); },
        [&](Completion done) { fixture.manager->requestUninstallOutlookAddon(QString(), info, done); },
        [&](Completion done) { fixture.manager->updateOutlookExtendedProperties(item, none, "<p/>", done); },
        [&](Completion done) { fixture.manager->updateOutlookExtendedProperties(item, info, QString(), done); },
        [&](Completion done) { fixture.manager->deleteOutlookItem(item, none, done); },
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        std::shared_ptr<VQX3EWSResponse> answer;
        // The answer is checked right after the call with no event loop in between, so the failure
        // has to be delivered before the operation returns.
        refused[i]([&](const auto& response) { answer = response; });
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->error());
        EXPECT_EQ(answer->error()->code(), int(VQX3EWSErrorCode::InvalidConfiguration));
        // Without a completion nothing is sent either.
        refused[i](Completion());
    }
    // The item and the connection are both valid here, so the empty completion alone must keep the
    // deletion from being sent.
    fixture.manager->deleteOutlookItem(item, info, Completion());
    // Adds up over the whole test: none of the calls above may have led to a request of any of
    // these kinds.
    for (const auto* kind : {"InstallApp", "UninstallApp", "UpdateItem", "DeleteItem"}) {
        EXPECT_EQ(fixture.server.requestCount(QString::fromLatin1(kind)), 0) << kind;
    }
}

TEST(EWSConnectionManagerTest, TheHTTPStatusDecidesBeforeTheBody) {
    // 401 and 403 refuse the account; a 5xx page is a server failure; a SOAP answer that
    // comes with a 5xx keeps its own response code.
    const struct {
        // Zero in the last case, which scripts a SOAP response code instead of an HTTP status.
        int status;
        QByteArray body;
        QString responseCode;
        int expected;
        // Left empty when the underlying error must come from somewhere other than the transport.
        QString underlyingDomain;
    } cases[] = {
        {403, "<html>Forbidden</html>", {}, int(VQX3EWSErrorCode::AuthenticationFailed), VQX3EWSTransportError::Domain},
        {401, "", {}, int(VQX3EWSErrorCode::AuthenticationFailed), VQX3EWSTransportError::Domain},
        {503,
         "<html>Service Unavailable</html>",
         {},
         int(VQX3EWSErrorCode::RequestFailed),
         VQX3EWSTransportError::Domain},
        {500, "", {}, int(VQX3EWSErrorCode::RequestFailed), VQX3EWSTransportError::Domain},
        {0, {}, QStringLiteral("ErrorServerBusy"), int(VQX3EWSErrorCode::RequestFailed), QString()},
    };
    EWSClientFixture fixture;
    for (const auto& item : cases) {
        // Sets up one failure for the coming GetFolder request, so a single fixture serves all the
        // cases in turn.
        fixture.server.failNext(QStringLiteral("GetFolder"), {item.status, item.body, item.responseCode});
        std::optional<Error> error;
        bool done = false;
        fixture.manager->getMainCalendarWithConnectionInfo(fixture.connectionInfo(),
                                                           [&](const auto&, const auto& failure) {
                                                               error = failure;
                                                               done = true;
                                                           });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000)) << item.status;
        ASSERT_TRUE(error) << item.status;
        EXPECT_EQ(clientCode(*error), item.expected) << item.status;
        // Several cases share the client code RequestFailed. The underlying error is what tells a
        // failed HTTP exchange from an answer the server gave in SOAP.
        const auto underlying = VQX3EWSError::underlyingError(*error);
        ASSERT_TRUE(underlying) << item.status;
        if (!item.underlyingDomain.isEmpty()) {
            EXPECT_EQ(underlying->domain(), item.underlyingDomain) << item.status;
        } else {
            // The busy server did answer, so its error must not look like a transport failure,
            // although the client code is the same as for the 503 page.
            EXPECT_NE(underlying->domain(), VQX3EWSTransportError::Domain) << item.status;
        }
    }
}

namespace {

// A plain-http autodiscover address: answers every request with a redirect and keeps
// what it was sent.
class PlainRedirector : public QObject {
public:
    // No port is given to listen, so the system picks a free one and several redirectors can run
    // side by side.
    explicit PlainRedirector(QUrl target) : m_target(std::move(target)) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so all that are pending are
            // taken.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so the bytes are collected until the blank
                    // line that ends the headers. They are kept over connections, and the tests
                    // can look through all that was sent.
                    received += socket->readAll();
                    if (!received.contains("\r\n\r\n")) {
                        return;
                    }
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_target.toEncoded() +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    // Qt sends what is still waiting to be written before it closes the socket, so
                    // the redirect is not cut off.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The port is known once the constructor has started listening, so the address is put together
    // on request.
    QUrl URL() const {
        return QUrl(QStringLiteral("http://localhost:%1/autodiscover/autodiscover.svc").arg(m_server.serverPort()));
    }
    QByteArray received;

private:
    QTcpServer m_server;
    QUrl m_target;
};

} // namespace

TEST(EWSConnectionManagerTest, PlainHttpAutodiscoverOnlyLooksUpAnHttpsRedirectOfTheAccount) {
    EWSClientFixture fixture;
    Answer settings;
    settings.externalURL = fixture.server.servicesURL();
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/secure.svc"), settings);

    // Redirected to https at the account's host: discovered there, and the plain request
    // carried neither the address nor a credential.
    PlainRedirector toAccount(fixture.autodiscoverURL(QStringLiteral("secure")));
    const Discovery found = discover(fixture, {toAccount.URL()});
    ASSERT_TRUE(found.info);
    // The address remembered is the https one that gave the settings, not the plain one the search
    // began at.
    EXPECT_EQ(found.info->autodiscoverURL(), fixture.autodiscoverURL(QStringLiteral("secure")));
    ASSERT_FALSE(toAccount.received.isEmpty());
    // A GET has no need of a body, whereas the autodiscover request proper is posted with the
    // user's address in it.
    EXPECT_TRUE(toAccount.received.startsWith("GET "));
    EXPECT_FALSE(toAccount.received.contains("alice"));
    // Header names may come in any letter case, so the bytes are lowered before the search.
    EXPECT_FALSE(toAccount.received.toLower().contains("authorization"));

    // Redirected to a host outside the account's domains, or to plain http: refused, and
    // nothing is posted anywhere.
    const int posts = fixture.server.requestCount(QStringLiteral("GetUserSettingsRequestMessage"));
    // The port is the real test server's, so a client that followed this redirect would reach it
    // and raise the count.
    PlainRedirector toForeign(
        QUrl(QStringLiteral("https://127.0.0.1:%1/autodiscover/secure.svc").arg(fixture.server.port())));
    PlainRedirector toPlain(
        QUrl(QStringLiteral("http://localhost:%1/autodiscover/secure.svc").arg(fixture.server.port())));
    const Discovery refused = discover(fixture, {toForeign.URL(), toPlain.URL()});
    EXPECT_FALSE(refused.info);
    // Each refused redirect ends its own address with one error, and the second address is still
    // tried after the first has failed.
    EXPECT_EQ(refused.errors.size(), 2);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetUserSettingsRequestMessage")), posts);
    EXPECT_FALSE(toForeign.received.contains("alice"));
    EXPECT_FALSE(toPlain.received.contains("alice"));
}
