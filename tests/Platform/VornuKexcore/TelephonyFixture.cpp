/*
 * Turns delegate callbacks into short strings kept in arrival order, and builds the simulated
 * telephony world that the tests run in. Some callbacks first keep the call or error they carry;
 * then a word goes through record(), which also notes the thread, and a test drains the words with
 * take(). The fixture half installs a manual clock and fills the server with accounts and scripted
 * lines. Its helpers depend on that setup: signIn() needs the server, dial() needs a signed-in
 * user, and the test itself starts the dialled call.
 */
#include "TelephonyFixture.h"

#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

void TelephonyRecorder::record(const QString& event) {
    std::lock_guard lock(m_mutex);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // Nothing sets this back to true, and take() leaves it alone, so one check at the end of a
        // test covers all callbacks before it.
        onMainThreadOnly = false;
    }
    events.append(event);
}

QStringList TelephonyRecorder::take() {
    std::lock_guard lock(m_mutex);
    // Handing out the list and leaving an empty one happens under one lock, so a word recorded
    // meanwhile lands in the next take() and is neither lost nor returned twice.
    return std::exchange(events, {});
}

void TelephonyRecorder::userDidFailToRegisterWithServer(const User&, const Server&, const Error& error) {
    lastError = error;
    record(QStringLiteral("failed:%1").arg(error.code()));
}

void TelephonyRecorder::userDidFailToRegisterWithAllServers(const User&, bool willRetry) {
    lastWillRetry = willRetry;
    record(willRetry ? "failedAll:retry" : "failedAll");
}

void TelephonyRecorder::callServiceDidCreateCall(const KXCallServiceDelegate::Service&,
                                                 const KXCallServiceDelegate::Call& call) {
    created = call;
    record("created");
}

void TelephonyRecorder::callServiceDidReceiveIncomingCall(const KXCallServiceDelegate::Service&,
                                                          const KXCallServiceDelegate::Call& call) {
    incoming = call;
    // This is where the recorder attaches itself to a call it did not dial; later words of that
    // call, such as "end:2", depend on it.
    call->setDelegate(callDelegate());
    record("incoming");
}

void TelephonyRecorder::callDidEnd(const KXCallDelegate::Call&, KXCallEndReason reason) {
    record(QStringLiteral("end:%1").arg(int(reason)));
}

void TelephonyRecorder::callDidFailWithError(const KXCallDelegate::Call&, const Error& error) {
    lastError = error;
    record(QStringLiteral("fail:%1").arg(error.code()));
}

void TelephonyRecorder::callDidUpdateVideoChannels(const KXCallDelegate::Call&,
                                                   const QList<std::shared_ptr<KXVideoChannel>>& channels) {
    record(QStringLiteral("videoChannels:%1").arg(channels.size()));
}

namespace {
QString names(const KXConferenceDelegate::Participants& participants) {
    QStringList list;
    for (const auto& participant : participants) {
        list << participant->displayName();
    }
    return list.join(QLatin1Char(','));
}
} // namespace

void TelephonyRecorder::conferenceParticipantsDidChange(const Conference&, ChangeType type,
                                                        const Participants& changed) {
    // Keep the names as the last arg(): a display name that contains "%1" would otherwise be
    // filled in by the arg() after it. An empty list leaves the word ending in a colon.
    record(QStringLiteral("participants:%1:%2").arg(int(type)).arg(names(changed)));
}

void TelephonyRecorder::conferencePendingParticipantsDidChange(const Conference&, ChangeType type,
                                                               const Participants& changed) {
    record(QStringLiteral("pending:%1:%2").arg(int(type)).arg(names(changed)));
}

void TelephonyRecorder::dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType type,
                                         const QList<int>& indexes) {
    QStringList numbers;
    for (int index : indexes) {
        numbers << QString::number(index);
    }
    // Type 1, indexes 0 and 2 and a set of five items give "ds:1:0,2:5". The count is read during
    // the callback.
    record(QStringLiteral("ds:%1:%2:%3").arg(int(type)).arg(numbers.join(QLatin1Char(','))).arg(dataSet->count()));
}

void TelephonyTest::SetUp() {
    clock = std::make_shared<ManualClock>();
    // Installed before the server is fetched, so code that asks for the current clock from here on
    // gets the manual one.
    Clock::setCurrent(clock);
    server = SimulatedCallServer::sharedInstance();
    server->addAccount(Alice, QStringLiteral("alice-secret"), QStringLiteral("Alice Archer"));
    server->addAccount(Bob, QStringLiteral("bob-secret"), QStringLiteral("Bob Brandt"));

    // A test reaches the answer by advancing 0.5 and then 2.0 seconds.
    SimulatedRemotePartyScript answers;
    answers.displayName = QStringLiteral("Test Line");
    answers.alertDelay = 0.5;
    answers.answerDelay = 2.0;
    server->addRemoteParty(QStringLiteral("5000"), answers);

    SimulatedRemotePartyScript busy;
    busy.displayName = QStringLiteral("Busy Line");
    busy.behavior = SimulatedRemotePartyScript::Behavior::Busy;
    busy.alertDelay = 0.2;
    server->addRemoteParty(QStringLiteral("5001"), busy);

    SimulatedRemotePartyScript rejects;
    rejects.behavior = SimulatedRemotePartyScript::Behavior::Reject;
    rejects.answerDelay = 1.0;
    rejects.protocolCode = 403;
    server->addRemoteParty(QStringLiteral("5002"), rejects);
}

void TelephonyTest::TearDown() {
    // Queued work runs while the fixture still holds its reference to the server.
    settle();
    server.reset();
}

void TelephonyTest::settle() { TestSupport::settle(); }

void TelephonyTest::advance(double seconds) { TestSupport::advance(*clock, seconds); }

std::shared_ptr<KXUser> TelephonyTest::makeUser(const QString& address, const QString& password) {
    KXUserConfiguration configuration;
    configuration.address = address;
    configuration.password = password;
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    return KXUser::create(configuration, server);
}

std::shared_ptr<KXUser> TelephonyTest::signIn(const QString& address, const QString& password,
                                              const std::shared_ptr<TelephonyRecorder>& recorder) {
    auto user = makeUser(address, password);
    // Both delegates are in place before start(), so the words of the registration itself are
    // heard too.
    user->setRegistrationDelegate(recorder);
    user->callService()->setDelegate(recorder);
    user->start();
    settle();
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value;
    // the user is returned even if this fails.
    EXPECT_TRUE(user->isRegistered());
    recorder->take();
    return user;
}

std::shared_ptr<KXCall> TelephonyTest::dial(const std::shared_ptr<KXUser>& user, const QString& address,
                                            const std::shared_ptr<TelephonyRecorder>& recorder) {
    auto info = std::make_shared<KXCallCreationInfo>();
    info->setRemoteAddress(address);
    auto call = user->callService()->createCallWithInfo(info);
    call->setDelegate(recorder->callDelegate());
    return call;
}
