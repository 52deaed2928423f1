// Calls over a real SIP server: Kamailio on loopback, inside a network namespace of
// the test's own, with users of the SDK stand-in's SIP backend talking to each other.

#include "KamailioServer.h"
#include "OutsideSipClient.h"
#include "TelephonyFixture.h"

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/Internal/KXSipAgentPacer.h"
#include "Platform/VornuKexcore/Internal/KXSipCallBackend.h"
#include "Platform/VornuKexcore/Internal/KXSipVideo.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Platform/VornuKexcore/Messaging/KXSipMessageStore.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Presence/KXHttpDigest.h"
#include "Platform/VornuKexcore/Presence/KXPidf.h"
#include "Platform/VornuKexcore/Presence/KXPresenceRules.h"
#include "Platform/VornuKexcore/Presence/KXWatcherInfo.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingServiceDelegate.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingStatus.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"

#include <linphone++/linphone.hh>

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QColor>
#include <QImage>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <iostream>

namespace {

using TestSupport::runUntil;

// Exercises the SIP call backend end to end against a real Kamailio server, and checks on their
// own the parsers and helpers around it: presence documents, watcher lists, rules, digests, device
// names and video planes. A server test re-runs itself inside a loopback namespace, and the
// fixture starts the server there. Signing in yields a Party, a user with the recorder its
// delegates report to; tests then dial or connect and let the event loop run until the recorded
// events or call states match. Agents built on LoopbackAgent act as independent far ends. The
// accounts here feed both the server and the sign-ins.
const QHash<QString, QString> Passwords{{QStringLiteral("alice"), QStringLiteral("alice-secret")},
                                        {QStringLiteral("bob"), QStringLiteral("bob-secret")},
                                        {QStringLiteral("carol"), QStringLiteral("carol-secret")},
                                        {QStringLiteral("dave"), QStringLiteral("dave-secret")},
                                        {QStringLiteral("mailbox"), QStringLiteral("mailbox-secret")}};

// Upper limit in milliseconds for one wait. A wait ends as soon as its condition holds, so the
// generous figure costs time when something fails, not on a normal run. Tests that judge speed
// measure it separately with a QElapsedTimer.
constexpr int Patience = 15000;

// Resident memory of this process, in kB.
long residentKilobytes() {
    // Zero is returned both when the file cannot be opened and when it has no matching line; the
    // value feeds printed figures and no expectation depends on it.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The whole file is read at once because files under /proc report a size of zero, which makes
    // end-of-file checks on them unreliable before anything has been read.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // For a line such as "VmRSS:   51200 kB", dropping the six characters of the label and
            // trimming leaves "51200 kB"; the first word of that converts to 51200.
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return 0;
}

// One signed-in user together with everything its delegates were told. Copying a Party shares both
// pointers, so a copy records into the same event list as the one it came from.
struct Party {
    std::shared_ptr<KXUser> user;
    // Made with the Party itself, before there is a user, so that it can be set as delegate before
    // the user starts and hears the very first event.
    std::shared_ptr<TelephonyRecorder> recorder = std::make_shared<TelephonyRecorder>();

    std::shared_ptr<KXSipCallBackend> backend() const {
        // Gives null when the user's backend is of another kind than the SIP one, which is why
        // tests that go on to use the agent's own figures assert on the result first.
        return std::dynamic_pointer_cast<KXSipCallBackend>(KXCallBackendOfUser(*user));
    }
    // Compares whole events: "failedAll" does not match a recorded "failedAll:retry". Events pile
    // up until the recorder's take() empties the list, so call that first when a test has to know
    // that something happened again.
    bool heard(const QString& event) const { return recorder->events.contains(event); }
};

// A SIP agent of the library's own beside the user's: registered over TCP at the private
// server as `name` from a port of its own; `prepare` sets its core up before it starts.
class LoopbackAgent {
protected:
    // Builds a core with its own folder and port, starts it, adds the account and then waits for
    // the registration. The order counts: transports and whatever `prepare` does are in place
    // before start(), and the credentials are there before the account that will be challenged for
    // them. False means no folder or no registration within Patience.
    bool startAs(const std::string& name, const std::string& password, int tcpPort,
                 const std::function<void(linphone::Core&)>& prepare = {}) {
        if (!m_folder.isValid()) {
            return false;
        }
        // The trailing slash is needed because the configuration file's name is appended directly
        // further down: "/tmp/x/" plus "linphonerc" gives "/tmp/x/linphonerc".
        const std::string folder = (m_folder.path() + QLatin1Char('/')).toStdString();
        // The factory is one object for the whole process, so directories set on it stay until the
        // next caller changes them. Each agent therefore sets them again immediately before its
        // core is created.
        auto factory = linphone::Factory::get();
        factory->setDataDir(folder);
        factory->setConfigDir(folder);
        QDir().mkpath(m_folder.filePath(QStringLiteral("plugins")));
        // Points the media library at the folder made on the line before, which is still empty, so
        // this agent takes no plugins from it and works with what is built in.
        factory->setMspluginsDir(m_folder.filePath(QStringLiteral("plugins")).toStdString());
        m_core = factory->createCore(folder + "linphonerc", "", nullptr);
        auto transports = factory->createTransports();
        // Zero switches a transport off. With UDP and TLS off, the agent is reachable over TCP at
        // the given port alone, and the ports must differ between agents that run at the same time
        // in this process.
        transports->setUdpPort(0);
        transports->setTlsPort(0);
        transports->setTcpPort(tcpPort);
        m_core->setTransports(transports);
        m_core->enableIpv6(false);
        // Runs while the core is configured but not yet started, so a listener added here misses
        // no event and a policy set here applies from the first message.
        if (prepare) {
            prepare(*m_core);
        }
        m_core->start();
        // Added before the account so that the password is at hand when the server answers the
        // first REGISTER with a digest challenge.
        m_core->addAuthInfo(factory->createAuthInfo(name, "", password, "", "", ""));
        auto params = m_core->createAccountParams();
        params->setIdentityAddress(factory->createAddress("sip:" + name + "@localhost"));
        params->setServerAddress(factory->createAddress("sip:localhost:5060;transport=tcp"));
        // Sends the account's requests through the server, also those for other addresses, so that
        // calls, subscriptions and messages between users take the route over Kamailio.
        params->enableOutboundProxy(true);
        params->enableRegister(true);
        m_account = m_core->createAccount(params);
        m_core->addAccount(m_account);
        m_core->setDefaultAccount(m_account);
        // The core does no work of its own between calls to iterate(): sockets are read and timers
        // run there. This timer drives it every 10 ms as long as the test turns the event loop,
        // which runUntil does while it waits.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { m_core->iterate(); });
        m_timer.start(10);
        return runUntil([this] { return m_account->getState() == linphone::RegistrationState::Ok; }, Patience);
    }

    // The order of the members matters when they are destroyed, which happens from the last to the
    // first: the timer goes before the core it iterates, and the folder is removed after the core
    // that keeps its files there.
    QTemporaryDir m_folder;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<linphone::Account> m_account;
    QTimer m_timer;
};

// The voicemail server's side of mailbox subscriptions: a SIP agent registered as
// "mailbox" that accepts each subscription and reports the summary it is given.
class MailboxAgent : public linphone::CoreListener, LoopbackAgent {
public:
    // Sent unchanged as the body of the notification. It is read when a subscription arrives, so
    // set it before any user that subscribes is started.
    QByteArray summary;

    bool start() { return startAs("mailbox", "mailbox-secret", 5090); }
    void stop() {
        // Stopping the timer first keeps iterate() from running on a stopped core. The check on
        // the core covers a start that gave up before one was created.
        m_timer.stop();
        if (m_core) {
            m_core->removeListener(m_self);
            m_core->stop();
        }
    }
    // Needs a core, so call it after start() succeeded and before the user under test starts: a
    // subscription that arrives without the listener gets no answer from this class. The pointer
    // to itself is kept so that stop() can take the same listener off again.
    void listenWith(const std::shared_ptr<MailboxAgent>& self) {
        m_self = self;
        m_core->addListener(self);
    }

    void onSubscribeReceived(const std::shared_ptr<linphone::Core>& core, const std::shared_ptr<linphone::Event>& event,
                             const std::string& name, const std::shared_ptr<const linphone::Content>&) override {
        // Subscriptions to other event packages are left unanswered here; the mailbox speaks about
        // waiting messages alone.
        if (name != "message-summary") {
            return;
        }
        // Accepting comes before notifying, since the notification travels within the subscription
        // that the acceptance sets up. One notification with the current summary follows at once,
        // and later changes of the summary are not sent.
        event->acceptSubscription();
        auto content = core->createContent();
        content->setType("application");
        content->setSubtype("simple-message-summary");
        content->setUtf8Text(summary.toStdString());
        event->notify(content);
        // Holding the event keeps the subscription's object alive after this callback returns.
        m_subscriptions.push_back(event);
    }

private:
    std::shared_ptr<MailboxAgent> m_self;
    std::vector<std::shared_ptr<linphone::Event>> m_subscriptions;
};

// A second SIP agent that watches one user's presence through the server's presence
// agent and keeps the latest document it was told.
class PresenceWatcher : public linphone::CoreListener, LoopbackAgent {
public:
    QByteArray latest;
    linphone::SubscriptionState state = linphone::SubscriptionState::None;

    // Takes the shared pointer to the watcher itself because the core wants its listeners as
    // shared pointers. It is added before the core starts, so state changes and notifications are
    // heard from the first one on.
    bool start(const std::shared_ptr<PresenceWatcher>& self) {
        m_self = self;
        return startAs("carol", "carol-secret", 5091, [&self](linphone::Core& core) { core.addListener(self); });
    }
    // Call it after start() returned true: it uses the core and its registered account. It asks
    // for the presence package for 600 seconds and returns at once; the outcome shows later in
    // `state` and `latest`.
    void watch(const char* address) {
        m_subscription = m_core->createSubscribe(linphone::Factory::get()->createAddress(address), "presence", 600);
        // Names the document format the tests can read, as `latest` is handed to KXPidf::parse.
        m_subscription->addCustomHeader("Accept", "application/pidf+xml");
        m_subscription->sendSubscribe(nullptr);
    }
    void stop() {
        m_timer.stop();
        if (m_core) {
            m_core->removeListener(m_self);
            m_core->stop();
        }
    }
    void onNotifyReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Event>&,
                          const std::string& name, const std::shared_ptr<const linphone::Content>& body) override {
        // A notification without a body changes nothing, so `latest` keeps the last document
        // received. It stays empty until the first one, which the tests use to show that a watcher
        // has been told nothing yet.
        if (name == "presence" && body) {
            latest = QByteArray::fromStdString(body->getUtf8Text());
        }
    }
    void onSubscriptionStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Event>&,
                                    linphone::SubscriptionState changed) override {
        // Holds the most recent state and no history, so a test waits for the state it wants
        // rather than asking whether it was ever passed.
        state = changed;
    }

private:
    std::shared_ptr<linphone::Event> m_subscription;
    std::shared_ptr<PresenceWatcher> m_self;
};

// A SIP agent of the library's own that writes as carol and asks for delivery and read
// notices of what it sends (CPIM with IMDN), keeping the states its message goes through.
class NoticeAskingPeer : public linphone::ChatMessageListener, LoopbackAgent {
public:
    // Grows with each change, in order and with repeats, so contains() answers whether a state was
    // ever reached, even if the message has moved on since.
    QList<linphone::ChatMessage::State> states;

    bool start(const std::string& name = "carol", int port = 5092) {
        // The password follows from the name as in the account table: "bob" signs in with
        // "bob-secret". Enabling the whole notification policy before the start is what makes this
        // peer take part in delivery and read notices at all.
        return startAs(name, name + "-secret", port,
                       [](linphone::Core& core) { core.getImNotifPolicy()->enableAll(); });
    }
    // In a CPIM wrapper, which asks for the notices; without, plain text that cannot.
    void send(const std::shared_ptr<NoticeAskingPeer>& self, const char* to, const std::string& text,
              bool asking = true) {
        auto factory = linphone::Factory::get();
        auto params = m_core->createDefaultChatRoomParams();
        // A basic room sends each text as a plain SIP MESSAGE to the one participant; no group
        // chat server is involved.
        params->setBackend(linphone::ChatRoomBackend::Basic);
        params->enableGroup(false);
        const std::list<std::shared_ptr<linphone::Address>> participants{factory->createAddress(to)};
        m_room = m_core->createChatRoom(params, m_account->getParams()->getIdentityAddress(), participants);
        if (asking) {
            m_room->allowCpim();
        }
        // Room and message are kept in members so that they outlive this call: the states arrive
        // later, through the listener, while the test waits. A second send replaces both but
        // leaves the states of the first in the list.
        m_message = m_room->createMessageFromUtf8(text);
        m_message->addListener(self);
        m_message->send();
    }
    void stop() {
        m_timer.stop();
        if (m_core) {
            m_core->stop();
        }
    }
    void onMsgStateChanged(const std::shared_ptr<linphone::ChatMessage>&, linphone::ChatMessage::State state) override {
        states << state;
    }
    std::shared_ptr<linphone::Buffer> onFileTransferSend(const std::shared_ptr<linphone::ChatMessage>&,
                                                         const std::shared_ptr<linphone::Content>&, size_t,
                                                         size_t) override {
        // The messages made here carry text alone, so there is no file content to supply.
        return nullptr;
    }

private:
    std::shared_ptr<linphone::ChatRoom> m_room;
    std::shared_ptr<linphone::ChatMessage> m_message;
};

// Counts successful publications and keeps the last failure. A success does not clear an earlier
// failure, so waits look for either outcome and then assert that `failure` is still empty.
class PresenceRecorder : public KXPresenceServiceDelegate {
public:
    int published = 0;
    std::optional<Error> failure;
    KXPresencePtr self;
    void presenceServiceDidPublishPresence(const std::shared_ptr<KXPresenceService>&, const KXPresencePtr&) override {
        ++published;
    }
    void presenceServiceDidFailToPublishPresence(const std::shared_ptr<KXPresenceService>&, const KXPresencePtr&,
                                                 const Error& error) override {
        failure = error;
    }
    void presenceServiceDidReceiveSelfPresence(const std::shared_ptr<KXPresenceService>&,
                                               const KXPresencePtr& presence) override {
        self = presence;
    }
};

// What the user's access list tells its two delegates.
class FollowerRecorder : public KXPresenceAccessControlDelegate, public KXPresenceWatcherRequestDelegate {
public:
    // Requests and withdrawals are appended as they come, while `allowed` and `blocked` hold the
    // lists of the latest change. A test can thus ask whether a request was ever withdrawn and
    // also what the access list looks like now.
    QList<KXPresenceWatcherPtr> requests;
    QList<KXPresenceWatcherPtr> withdrawn;
    QList<KXPresenceWatcherPtr> allowed;
    QList<KXPresenceWatcherPtr> blocked;
    void presenceAccessControlListDidChangeAllowedWatchers(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                           const QList<KXPresenceWatcherPtr>& nowAllowed,
                                                           const QList<KXPresenceWatcherPtr>& nowBlocked) override {
        // Both lists arrive complete with each change and replace the former ones: a watcher moved
        // from allowed to blocked is gone from the first and present in the second after one call.
        allowed = nowAllowed;
        blocked = nowBlocked;
    }
    void
    presenceAccessControlListDidReceiveRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                  const KXPresenceWatcherPtr& watcher) override {
        requests << watcher;
    }
    void
    presenceAccessControlListDidCancelRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                 const KXPresenceWatcherPtr& watcher) override {
        withdrawn << watcher;
    }
};

// Keeps the order of the watchers, so comparing the result with a list of several addresses also
// compares their order.
QStringList addressesOf(const QList<KXPresenceWatcherPtr>& watchers) {
    QStringList addresses;
    for (const auto& watcher : watchers) {
        addresses << watcher->presenceAddress();
    }
    return addresses;
}

// Null until the first report, so waiting for a status that is not null is waiting for the first
// notification from the mailbox.
class MailboxRecorder : public KXVoiceMessagingServiceDelegate {
public:
    std::shared_ptr<KXVoiceMessagingStatus> status;
    void voiceMessagingServiceDidChangeVoiceMessagingStatus(
        const Service&, const std::shared_ptr<KXVoiceMessagingStatus>& changed) override {
        status = changed;
    }
};

// Gives each test a server of its own, since the framework builds a new fixture for every test.
// The helpers report problems with EXPECT and carry on, so a test has to assert on what they
// return before it relies on it.
class SipBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The suite links the agent itself.
        KXCallBackend::setSipBackendFactory(&KXSipCallBackend::create);
        // Outside the namespace nothing is started: the test body hands over to a run of itself
        // inside, and that run comes through here again and does the checks and the start.
        if (!LoopbackNamespace::inside()) {
            return;
        }
        if (!KamailioServer::isInstalled()) {
            GTEST_SKIP() << "SIP tests skipped: kamailio (with its TLS module) or openssl is not installed";
        }
        // A skip in SetUp also keeps the test body from running, so a machine without a working
        // server reports the test as skipped rather than failed.
        if (!server.start(Passwords)) {
            GTEST_SKIP() << "SIP tests skipped: the SIP server cannot be started: " << server.error().toStdString();
        }
    }

    KXUserConfiguration configuration(const QString& name, const QString& password, KXSipTransport transport,
                                      bool trustTestAuthority = true) const {
        KXUserConfiguration configuration;
        configuration.userName = name;
        configuration.domain = QStringLiteral("localhost");
        configuration.registrarAddress = QStringLiteral("localhost");
        // UDP and TCP share one port number while TLS has another. Changing the transport
        // afterwards on the returned value would leave the wrong port in it.
        configuration.registrarPort = transport == KXSipTransport::TLS ? KamailioServer::TlsPort : KamailioServer::Port;
        configuration.transport = transport;
        configuration.password = password;
        configuration.displayName = name;
        // The authority's certificate is handed over when asked for and readable; otherwise the
        // user starts without it, and a TLS connection to the test server is then refused as
        // untrusted. The file belongs to the running server, so read it after the server started.
        if (QFile authority(server.authorityFile()); trustTestAuthority && authority.open(QIODevice::ReadOnly)) {
            configuration.trustedCertificates = authority.readAll();
        }
        return configuration;
    }

    // A user that has registered (or failed to) over the transport.
    // Registration from the user's start (the agent starts with it) to its answer.
    struct Timing {
        // In milliseconds. Creating the user is left out, because the clock is started afresh
        // right before the delegates are set and the user starts.
        qint64 registration = 0;
    };
    // Waits for an answer of either kind and returns the Party whatever came, even after a
    // timeout. Cases that expect a refusal use this form and check for themselves.
    Party signIn(const KXUserConfiguration& configuration, Timing* timing = nullptr) {
        Party party;
        QElapsedTimer timer;
        timer.start();
        party.user = KXUser::create(configuration);
        timer.restart();
        // Delegates go in before start(), so that "registering" is recorded and event lists can be
        // compared from their first entry.
        party.user->setRegistrationDelegate(party.recorder);
        party.user->callService()->setDelegate(party.recorder);
        party.user->start();
        // Success is one exact event, but failure may read "failedAll" or "failedAll:retry".
        // Searching the joined text finds both; a "failed:" for one server alone does not end the
        // wait, since another server may still be tried.
        runUntil([&] { return party.heard("registeredAll") || party.recorder->events.join(',').contains("failedAll"); },
                 Patience);
        if (timing) {
            timing->registration = timer.elapsed();
        }
        return party;
    }
    // The usual way in: expects the registration to succeed and then empties the recorder, so that
    // the events a test compares start after the sign-in.
    Party signIn(const QString& name, KXSipTransport transport = KXSipTransport::TCP) {
        Party party = signIn(configuration(name, Passwords.value(name), transport));
        EXPECT_TRUE(party.user->isRegistered())
            << name.toStdString() << ": " << party.recorder->events.join(',').toStdString();
        party.recorder->take();
        return party;
    }

    // A server just started again may turn a registration away (503) for a moment.
    Party signInOnceReady(const QString& name) {
        for (int attempt = 1;; ++attempt) {
            Party party = signIn(configuration(name, Passwords.value(name), KXSipTransport::TCP));
            // Twenty attempts at most. The last Party is returned whether it registered or not, so
            // callers assert on isRegistered() themselves; a Party that failed earlier is stopped
            // before the next attempt with the same name.
            if (party.user->isRegistered() || attempt == 20) {
                party.recorder->take();
                return party;
            }
            party.user->stop();
        }
    }

    // Starts the call and returns at once, still unanswered. The delegate is set before start() so
    // that no state change goes unrecorded.
    std::shared_ptr<KXCall> dial(const Party& from, const QString& address, bool withVideo = false) {
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(address);
        auto call = from.user->callService()->createCallWithInfo(info);
        call->setDelegate(from.recorder->callDelegate());
        if (withVideo) {
            // Chosen before the call starts, so the first offer already contains video; after the
            // start the same call would be a request to change a running one.
            call->setVideoMode(KXVideoMode::SendReceive, nullptr);
        }
        call->start();
        return call;
    }

    // The caller dials (offering video if asked), the callee answers with the voice only;
    // both are talking.
    std::pair<std::shared_ptr<KXCall>, std::shared_ptr<KXCall>>
    connect(Party& caller, Party& callee, const QString& calleeName, bool offerVideo = false) {
        // Forgets a call from earlier in the test; otherwise the wait below would end at once with
        // the old one.
        callee.recorder->incoming.reset();
        auto outgoing = dial(caller, calleeName + QStringLiteral("@localhost"), offerVideo);
        EXPECT_TRUE(runUntil([&] { return callee.recorder->incoming != nullptr; }, Patience));
        auto incoming = callee.recorder->incoming;
        // The missing call has already been reported as a failure. Null is returned in its place,
        // so a test asserts on the second value before using it.
        if (!incoming) {
            return {outgoing, nullptr};
        }
        // Waiting for the caller to hear the ringing before the answer goes out fixes the order of
        // its events: "remoteAlerting" is recorded before "establish", and tests compare that list
        // exactly.
        EXPECT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::RemoteAlerting; }, Patience));
        EXPECT_EQ(incoming->state(), KXCallState::Alerting);
        // A plain accept takes the call with voice alone, even when the caller offered video.
        incoming->accept();
        EXPECT_TRUE(runUntil(
            [&] {
                return outgoing->state() == KXCallState::Established && incoming->state() == KXCallState::Established;
            },
            Patience));
        // The delegates hear of a change right after it.
        TestSupport::processEvents();
        return {outgoing, incoming};
    }

    KamailioServer server;
};

// Feeds belongsToSimulation the server names a user may be configured with, and the name of the
// simulated server. No backend is created and no network is used.
TEST(CallBackendChoiceTest, OnlyARegistrarOutsideTheSimulatedDeploymentGetsTheSipAgent) {
    SimulatedDomain branches;
    branches.name = QStringLiteral("branches.test");
    // Makes the domain known to the shared provisioning, so that the cases under "branches.test"
    // belong to the simulation although their name has nothing in common with the simulated
    // server's.
    SimulatedProvisioning::shared().addDomain(branches);
    struct Case {
        QString registrar;
        QString proxy;
        QString domain;
        bool simulated;
        QString user = QStringLiteral("7001");
    };
    // Among the cases, "sip.notlorimel.test" ends in the same letters as "lorimel.test", so
    // comparing bare endings would take it for simulated; the match has to fall on a whole part of
    // the name. "registrar.LORIMEL.test" shows that letter case does not count.
    const QList<Case> cases{
        {"", "", "lorimel.test", true},                           // names no server
        {"sip.lorimel.test", "", "", true},                       // the simulated server
        {"registrar.LORIMEL.test", "", "", true},                 // in its domain
        {"sip.demo.lorimel.test", "", "demo.lorimel.test", true}, // the demo deployment
        {"sip.branches.test", "", "branches.test", true},         // a domain the simulation provisions
        {"", "proxy.branches.test", "", true},                    // its proxy
        {"pbx.example.com", "", "example.com", false},            // a real server
        {"localhost", "", "localhost", false},                    //
        {"", "10.0.0.5", "corp.example", false},                  // a real proxy
        {"sip.notlorimel.test", "", "notlorimel.test", false},    // a look-alike name
        {"sip.", "", "", true, ""},                               // no SIP account at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registrar.toStdString() + " " + c.proxy.toStdString());
        KXUserConfiguration configuration;
        configuration.registrarAddress = c.registrar;
        configuration.proxyAddress = c.proxy;
        configuration.domain = c.domain;
        configuration.userName = c.user;
        EXPECT_EQ(KXCallBackend::belongsToSimulation(configuration, QStringLiteral("sip.lorimel.test")), c.simulated);
    }
}

// Puts in a factory that yields no backend and checks what takes its place: something that keeps
// the configured server's name, answers the registration with a connection failure, and refuses
// calls instead of handing them to the simulation.
TEST(CallBackendChoiceTest, AUserWhoseSipAgentCannotBeLoadedFailsToRegisterAsWithAnUnreachableServer) {
    KXCallBackend::setSipBackendFactory([](const KXUserConfiguration&) { return nullptr; });
    KXUserConfiguration configuration;
    configuration.registrarAddress = QStringLiteral("pbx.example.com");
    configuration.domain = QStringLiteral("example.com");
    configuration.userName = QStringLiteral("7001");
    const auto backend = KXCallBackend::forConfiguration(configuration, SimulatedCallServer::sharedInstance());
    // The factory is a setting of the class, not of one backend, so it is taken out again as soon
    // as the backend has been made; the fixture of the server tests installs its own.
    KXCallBackend::setSipBackendFactory(nullptr);
    ASSERT_TRUE(backend);
    EXPECT_EQ(backend->serverName(), QStringLiteral("pbx.example.com"));
    std::optional<KXCallBackend::RegistrationResult> result;
    backend->registerEndpoint(QStringLiteral("7001@example.com"), QStringLiteral("secret"), {},
                              [&](KXCallBackend::RegistrationResult answer) { result = answer; });
    // Checked before the event loop has run again: the answer must arrive in a later turn, so that
    // a caller is not called back while still inside its own request.
    EXPECT_FALSE(result) << "answered later, not inside the request";
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }, 5000));
    EXPECT_EQ(result->code, int(KXErrorConnectionFailure));
    EXPECT_FALSE(result->willRetry);
    // Zero stands for no dialog, as the call could not be placed, and ending a dialog that does
    // not exist gives a nonzero error code.
    EXPECT_EQ(backend->placeCall(QStringLiteral("7001@example.com"), {}, QStringLiteral("7002@example.com"), false), 0);
    EXPECT_NE(backend->hangUpDialog(1, nullptr), 0);
}

// Runs documents through KXPidf::parse and compares state and note, then writes a document and
// reads it back. No server takes part.
TEST(PidfTest, DocumentsOfOtherAgentsReadAsTheirStateAndNoteAndOthersAsNothing) {
    struct Case {
        const char* name;
        QByteArray document;
        std::optional<KXPresenceState> state; // nothing: not a presence document
        QString note;
    };
    // Shared opening of the presence documents. It declares the three namespaces used below, the
    // presence one as default and "dm" and "rpid" as prefixes, so each case adds its own elements
    // and the closing tag.
    const QByteArray head = R"(<?xml version="1.0"?><presence xmlns="urn:ietf:params:xml:ns:pidf" )"
                            R"(xmlns:dm="urn:ietf:params:xml:ns:pidf:data-model" )"
                            R"(xmlns:rpid="urn:ietf:params:xml:ns:pidf:rpid" entity="sip:bob@example.com">)";
    // The basic status is the starting point, open for Available and closed for Offline, and an
    // activity of the person refines it: open together with on-the-phone reads as OnACall. A note
    // is found under the tuple as well as under the person. A valid document without a status is
    // Unspecified, unlike one that cannot be read, which gives no value.
    const QList<Case> cases{
        {"open", head + "<tuple id='a'><status><basic>open</basic></status></tuple></presence>",
         KXPresenceState::Available, ""},
        {"closed with a note",
         head + "<tuple id='a'><status><basic>closed</basic></status><note>Gone home</note>"
                "</tuple></presence>",
         KXPresenceState::Offline, "Gone home"},
        {"on the phone",
         head + "<tuple id='a'><status><basic>open</basic></status></tuple><dm:person id='p'>"
                "<rpid:activities><rpid:on-the-phone/></rpid:activities><dm:note>Call me later</dm:note>"
                "</dm:person></presence>",
         KXPresenceState::OnACall, "Call me later"},
        {"do not disturb",
         head + "<tuple id='a'><status><basic>open</basic></status></tuple><dm:person id='p'>"
                "<rpid:activities><rpid:other>do-not-disturb</rpid:other></rpid:activities>"
                "</dm:person></presence>",
         KXPresenceState::DoNotDisturb, ""},
        {"no status", head + "</presence>", KXPresenceState::Unspecified, ""},
        {"cut short", head + "<tuple id='a'><status><basic>open", std::nullopt, ""},
        {"another document", "<?xml version=\"1.0\"?><reginfo xmlns=\"urn:ietf:params:xml:ns:reginfo\"/>", std::nullopt,
         ""},
        {"empty", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = KXPidf::parse(c.document);
        // Both must have a value or neither. As this assertion ends the test on a difference, the
        // expected state can be dereferenced inside the branch below.
        ASSERT_EQ(status.has_value(), c.state.has_value());
        if (status) {
            EXPECT_EQ(status->state, *c.state);
            EXPECT_EQ(status->note, c.note);
        }
    }
    // What this program writes reads back the same, markup in the note included.
    const auto written = KXPidf::parse(
        KXPidf::document(QStringLiteral("sip:alice@example.com"), KXPresenceState::Busy, QStringLiteral("a < b & c")));
    // The note contains "<" and "&", which must be escaped on writing; left as they are, they
    // would break the document and parse would return nothing.
    ASSERT_TRUE(written);
    EXPECT_EQ(written->state, KXPresenceState::Busy);
    EXPECT_EQ(written->note, QStringLiteral("a < b & c"));
}

// Reads one partial document with two lists and checks which watchers come out and in what form. A
// document of another kind and one that is cut short must both give no value.
TEST(WatcherInfoTest, TheWatchersOfThePresencePackageAreReadWithTheirStatusAndOtherDocumentsAreNothing) {
    const QByteArray partial = R"(<?xml version="1.0"?>
<watcherinfo xmlns="urn:ietf:params:xml:ns:watcherinfo" version="2" state="partial">
  <watcher-list resource="sip:alice@localhost" package="presence">
    <watcher id="a1" event="subscribe" status="pending">sip:bob@localhost</watcher>
    <watcher id="a2" event="rejected" status="terminated" display-name="Carol C.">sip:Carol@Example.test;transport=tcp</watcher>
  </watcher-list>
  <watcher-list resource="sip:alice@localhost" package="message-summary">
    <watcher id="m1" event="subscribe" status="active">sip:dave@localhost</watcher>
  </watcher-list>
</watcherinfo>)";
    const auto info = KXWatcherInfo::parse(partial);
    ASSERT_TRUE(info);
    // A partial document speaks of some watchers only, so whoever applies it must not take the
    // absent ones as gone; this flag is what tells the two kinds apart.
    EXPECT_FALSE(info->full);
    EXPECT_EQ(info->version, 2);
    ASSERT_EQ(info->watchers.size(), 2) << "only the presence package's watchers";
    EXPECT_EQ(info->watchers[0].address, QStringLiteral("bob@localhost"));
    EXPECT_EQ(info->watchers[0].status, QStringLiteral("pending"));
    EXPECT_EQ(info->watchers[1].address, QStringLiteral("Carol@Example.test"));
    EXPECT_EQ(info->watchers[1].event, QStringLiteral("rejected"));
    EXPECT_EQ(info->watchers[1].displayName, QStringLiteral("Carol C."));
    EXPECT_FALSE(KXWatcherInfo::parse(R"(<presence xmlns="urn:ietf:params:xml:ns:pidf"/>)"));
    EXPECT_FALSE(KXWatcherInfo::parse("<watcherinfo xmlns=\"urn:ietf:params:xml:ns:watcherinfo\"><unclosed"));
}

// Starts from rules another program could have written and changes one watcher at a time with
// withWatcher. Each result is read back with decisions, so the test checks the meaning of the
// document and not its exact text.
TEST(PresenceRulesTest, AllowingOrBlockingMovesOnlyThatWatcherAndKeepsTheOtherRules) {
    // Another program's rules: a rule for two watchers, one for a whole domain.
    const QByteArray theirs = R"(<?xml version="1.0" encoding="UTF-8"?>
<cr:ruleset xmlns="urn:ietf:params:xml:ns:pres-rules" xmlns:cr="urn:ietf:params:xml:ns:common-policy">
  <cr:rule id="friends"><cr:conditions><cr:identity><cr:one id="sip:bob@localhost"/><cr:one id="sip:carol@localhost"/></cr:identity></cr:conditions>
    <cr:actions><sub-handling>allow</sub-handling></cr:actions><cr:transformations/></cr:rule>
  <cr:rule id="office"><cr:conditions><cr:identity><cr:many domain="office.test"/></cr:identity></cr:conditions>
    <cr:actions><sub-handling>confirm</sub-handling></cr:actions></cr:rule>
  <cr:rule id="pest"><cr:conditions><cr:identity><cr:one id="sip:dave@localhost"/></cr:identity></cr:conditions>
    <cr:actions><sub-handling>polite-block</sub-handling></cr:actions></cr:rule>
</cr:ruleset>)";
    using Decisions = QHash<QString, bool>;
    // The decisions cover watchers named one by one: an allow reads as true, a polite-block as
    // false. The rule for the whole domain "office.test" yields no entry, as it names no single
    // watcher.
    EXPECT_EQ(KXPresenceRules::decisions(theirs), (Decisions{{QStringLiteral("bob@localhost"), true},
                                                             {QStringLiteral("carol@localhost"), true},
                                                             {QStringLiteral("dave@localhost"), false}}));
    struct Case {
        const char* name;
        QByteArray document;
        QString watcher;
        bool allow;
        Decisions expected;
    };
    // The starting document, the watcher to change and the decisions expected afterwards. In the
    // last case "Dave@Localhost" must hit the stored "dave@localhost", so identities are compared
    // without regard to case and come back in lower case.
    const QList<Case> cases{
        {"a first rule set", QByteArray(), QStringLiteral("bob@localhost"), true,
         Decisions{{QStringLiteral("bob@localhost"), true}}},
        {"blocking one of two in a rule keeps the other allowed", theirs, QStringLiteral("carol@localhost"), false,
         Decisions{{QStringLiteral("bob@localhost"), true},
                   {QStringLiteral("carol@localhost"), false},
                   {QStringLiteral("dave@localhost"), false}}},
        {"allowing the only one of a rule drops the rule", theirs, QStringLiteral("Dave@Localhost"), true,
         Decisions{{QStringLiteral("bob@localhost"), true},
                   {QStringLiteral("carol@localhost"), true},
                   {QStringLiteral("dave@localhost"), true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = KXPresenceRules::withWatcher(c.document, c.watcher, c.allow);
        // No value means the document could not be changed, so this has to hold before the result
        // is dereferenced.
        ASSERT_TRUE(written);
        EXPECT_EQ(KXPresenceRules::decisions(*written), c.expected) << written->toStdString();
        if (!c.document.isEmpty()) {
            EXPECT_TRUE(written->contains("office.test")) << "another program's rule stays";
        }
        // Answering the same watcher again changes nothing.
        EXPECT_EQ(KXPresenceRules::decisions(*KXPresenceRules::withWatcher(*written, c.watcher, c.allow)), c.expected);
    }
    // Carol must leave the "friends" rule when she is blocked. Were she added to a blocking rule
    // without that, her address would appear twice and she would be allowed and blocked at once.
    EXPECT_EQ(KXPresenceRules::withWatcher(theirs, QStringLiteral("carol@localhost"), false)
                  ->count("id=\"sip:carol@localhost\""),
              1);
    EXPECT_FALSE(KXPresenceRules::withWatcher("<html><body/></html>", QStringLiteral("bob@localhost"), true))
        << "a document that is no rule set is never overwritten";
    // Text that is not XML gives no value at all, which differs from a rule set that names nobody.
    EXPECT_FALSE(KXPresenceRules::decisions("not xml"));
}

// Checks the Authorization header made for a known challenge, then offers challenges that must not
// be answered. The function returns an empty value for those, so nothing is sent.
TEST(HttpDigestTest, ADigestChallengeIsAnsweredAndAnyOtherGetsNothingSoThePasswordNeverGoesInClear) {
    // The example of RFC 2617, section 3.5.
    const QByteArray challenge =
        R"(Digest realm="testrealm@host.com", qop="auth,auth-int", )"
        R"(nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", opaque="5ccc069c403ebaf9f0171e9517f40e41")";
    // The last argument fixes the client's nonce. It goes into the hash, so with a fixed one the
    // response can be compared with a known value; the calls further down leave it out.
    const QByteArray answer = KXHttpDigest::authorization(
        challenge, QStringLiteral("Mufasa"), QStringLiteral("Circle Of Life"), "GET", "/dir/index.html", "0a4f113b");
    EXPECT_TRUE(answer.contains(R"(response="6629fae49393a05397450978507c4ef1")")) << answer.toStdString();
    // The count is eight hexadecimal digits and neither it nor the qop is quoted. The challenge
    // offers "auth,auth-int" and the answer picks "auth".
    EXPECT_TRUE(answer.contains("qop=auth, nc=00000001"));
    EXPECT_TRUE(answer.contains(R"(opaque="5ccc069c403ebaf9f0171e9517f40e41")"));
    EXPECT_FALSE(answer.contains("Circle"));
    // The challenges turned down are a Basic one, which would carry the password itself, a Digest
    // with another algorithm, a Digest without a nonce, and none at all.
    for (const QByteArray& other :
         {QByteArray(R"(Basic realm="xcap")"), QByteArray(R"(Digest realm="x", nonce="n", algorithm=SHA-256)"),
          QByteArray(R"(Digest realm="x")"), QByteArray()}) {
        EXPECT_TRUE(KXHttpDigest::authorization(other, QStringLiteral("alice"), QStringLiteral("secret"), "PUT", "/x")
                        .isEmpty())
            << other.toStdString();
    }
}

// matchingDevice returns the position in the list of names, or -1 when nothing fits and the
// system's own choice stands.
TEST(SipDeviceChoiceTest, TheChosenDeviceIsFoundByItsNameAmongTheAgentsDevices) {
    const QStringList names{"PulseAudio Unknown: Built-in Audio Analog Stereo", "Jabra Evolve 65", "ALSA: default"};
    struct Case {
        QString requested;
        int expected;
    };
    // An exact name wins regardless of case; otherwise one name containing the other is enough, in
    // either direction. "Built-in Audio Analog Stereo" is part of entry 0, while "ALSA: default
    // (hw:0)" contains entry 2.
    const QList<Case> cases{
        {"Jabra Evolve 65", 1},              // the same name
        {"jabra evolve 65", 1},              // in other case
        {"Built-in Audio Analog Stereo", 0}, // inside the agent's longer name
        {"ALSA: default (hw:0)", 2},         // the agent's name inside the chosen one
        {"USB Speakerphone", -1},            // not there: the system's choice
        {"", -1},                            // nothing chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested.toStdString());
        EXPECT_EQ(KXSipCallBackend::matchingDevice(c.requested, names), c.expected);
    }
}

// Converts tiny pictures of a single colour and compares two pixels, then passes planes that
// cannot make a picture and expects an invalid frame.
TEST(SipVideoPictureTest, DecodedPlanesBecomeRgbPicturesAndMalformedOnesNone) {
    struct Case {
        const char* name;
        uchar y, u, v;
        QRgb expected;
    };
    // ITU-R BT.601 in video range: 16-235 luma, chroma around 128.
    const QList<Case> cases{
        {"black", 16, 128, 128, qRgb(0, 0, 0)},
        {"white", 235, 128, 128, qRgb(255, 255, 255)},
        {"red", 81, 90, 240, qRgb(255, 0, 0)},
        {"blue", 41, 240, 110, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 3x2 picture: odd widths round the chroma planes up.
        const uchar luma[8] = {c.y, c.y, c.y, 0, c.y, c.y, c.y, 0};
        // One chroma sample serves two by two pixels, rounded up: a 3x2 picture needs (3 + 1) / 2
        // = 2 samples in one row. Rounding down would leave the last column without colour.
        const uchar blue[2] = {c.u, c.u};
        const uchar red[2] = {c.v, c.v};
        const uchar* const planes[3] = {luma, blue, red};
        const int strides[3] = {4, 2, 2};
        const KXVideoFrame frame = KXSipVideo::frameFromPlanes(3, 2, planes, strides);
        ASSERT_TRUE(frame.isValid());
        const QImage image = frame.toImage();
        ASSERT_EQ(image.size(), QSize(3, 2));
        // The first pixel and the last. (2, 1) reads luma at 1 * 4 + 2 = 6 and the second chroma
        // sample, so it comes out right only if row length and rounding are both respected.
        for (const QPoint at : {QPoint(0, 0), QPoint(2, 1)}) {
            const QColor got = image.pixelColor(at);
            const QColor want(c.expected);
            // The three channel differences are added and may reach 9, since whole-number luma and
            // chroma seldom hit a colour exactly. For red, 1.164 * (81 - 16) + 1.596 * (240 - 128)
            // is about 254.4 rather than 255.
            EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                          std::abs(got.blue() - want.blue()),
                      9)
                << got.name().toStdString();
        }
    }
    // The plane and the row lengths suit a 2x2 picture, so in each call below one thing alone is
    // wrong: the width of zero, the missing plane, or the width of 4 against rows of 2.
    const uchar plane[4] = {};
    const uchar* const planes[3] = {plane, plane, plane};
    const uchar* const missing[3] = {plane, nullptr, plane};
    const int strides[3] = {2, 1, 1};
    EXPECT_FALSE(KXSipVideo::frameFromPlanes(0, 2, planes, strides).isValid());
    EXPECT_FALSE(KXSipVideo::frameFromPlanes(2, 2, missing, strides).isValid());
    EXPECT_FALSE(KXSipVideo::frameFromPlanes(4, 2, planes, strides).isValid()); // rows shorter than the picture
}

// A macro and not a function because its return has to leave the test body itself. Put it first in
// a test that needs the server: outside the namespace the rest of the body must not run, as SetUp
// started nothing there.
#define RUN_INSIDE_NAMESPACE()                                                                                         \
    if (!LoopbackNamespace::inside()) {                                                                                \
        LoopbackNamespace::runCurrentTestInside();                                                                     \
        return;                                                                                                        \
    }

// Signs in once per case and compares the complete list of registration events, so an extra or
// missing report fails as well as a wrong one.
TEST_F(SipBackendTest, RegistersWithDigestOverEachTransportAndRefusalsLookAlike) {
    RUN_INSIDE_NAMESPACE();
    struct Case {
        const char* name;
        QString user;
        QString password;
        KXSipTransport transport;
        bool trustTestAuthority;
        int expectedCode; // 0: registered
        bool willRetry;
        QString registrar = QStringLiteral("localhost");
    };
    // A wrong password and a name the server does not know are expected to give the same code, so
    // the answer does not reveal which names exist. Neither is tried again, whereas failing to
    // reach a usable server is.
    const QList<Case> cases{
        {"udp", "alice", "alice-secret", KXSipTransport::UDP, true, 0, false},
        {"tcp", "alice", "alice-secret", KXSipTransport::TCP, true, 0, false},
        {"tls", "alice", "alice-secret", KXSipTransport::TLS, true, 0, false},
        {"wrong password", "alice", "not-her-secret", KXSipTransport::TCP, true, KXErrorAuthenticationFailure, false},
        {"unknown user", "mallory", "alice-secret", KXSipTransport::TCP, true, KXErrorAuthenticationFailure, false},
        // Without the test authority the server's certificate is not trusted.
        {"untrusted server", "alice", "alice-secret", KXSipTransport::TLS, false, KXErrorConnectionFailure, true},
        // The certificate names "localhost", not the address the user was given.
        {"wrong server name", "alice", "alice-secret", KXSipTransport::TLS, true, KXErrorConnectionFailure, true,
         "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timing timing;
        KXUserConfiguration settings = configuration(c.user, c.password, c.transport, c.trustTestAuthority);
        // Replaces the host after the port and certificate have been filled in, which lets the
        // last case reach the same server under an address its certificate does not name.
        settings.registrarAddress = c.registrar;
        Party party = signIn(settings, &timing);
        if (c.expectedCode == 0) {
            EXPECT_TRUE(party.user->isRegistered()) << party.recorder->events.join(',').toStdString();
            EXPECT_EQ(party.recorder->events, QStringList({"registering", "registered", "registeredAll"}));
            // Registration reports the server as configured.
            EXPECT_EQ(party.user->signalingServer()->hostName(), c.registrar);
            // One entry is expected, the transport that was used with its port. For TLS that is
            // the TLS port, for the others the common one.
            EXPECT_EQ(party.user->signalingServer()->transportTypeToPortMap(),
                      (QMap<int, int>{{int(c.transport), c.transport == KXSipTransport::TLS ? KamailioServer::TlsPort
                                                                                            : KamailioServer::Port}}));
            std::cout << "[ figures  ] registration over " << c.name
                      << ", the agent's start included: " << timing.registration << " ms" << std::endl;
        } else {
            EXPECT_FALSE(party.user->isRegistered());
            // The failure of the one server comes first with its code, then the verdict for the
            // whole registration, which carries ":retry" if the user will try again by itself.
            EXPECT_EQ(party.recorder->events,
                      QStringList({"registering", QStringLiteral("failed:%1").arg(c.expectedCode),
                                   c.willRetry ? "failedAll:retry" : "failedAll"}));
        }
        // Delegates must be called on the main thread, whatever thread the answer came in on.
        EXPECT_TRUE(party.recorder->onMainThreadOnly);
        // The next case signs in under the same account in most instances, so this user is stopped
        // and its pending events are delivered before that.
        party.user->stop();
        TestSupport::processEvents();
    }
}

// Registered and idle, the agent sleeps: it runs only at its coarse cadence, yet a call
// that comes in wakes it at once through its socket, over each transport.
TEST_F(SipBackendTest, AnIdleRegisteredAgentSleepsUntilItsSocketWakesIt) {
    RUN_INSIDE_NAMESPACE();
    Party bob = signIn(QStringLiteral("bob"));
    for (const KXSipTransport transport : {KXSipTransport::UDP, KXSipTransport::TCP, KXSipTransport::TLS}) {
        SCOPED_TRACE(int(transport));
        Party alice = signIn(QStringLiteral("alice"), transport);
        auto agent = alice.backend();
        ASSERT_TRUE(agent);
        // Right after the sign-in the agent is still busy; counting its runs makes sense from the
        // moment it reports itself idle.
        ASSERT_TRUE(runUntil([&] { return agent->agentIdle(); }, Patience));
        // Three idle seconds: polled every 10 ms it would run about 300 times.
        const quint64 asleep = agent->agentIterations();
        // Here the wait is meant to run out: at most two further runs are allowed in three
        // seconds. The condition comes true on the third, which would end the wait early and fail
        // the expectation.
        EXPECT_FALSE(TestSupport::runUntilWithin([&] { return agent->agentIterations() > asleep + 2; }, 3000))
            << agent->agentIterations() - asleep << " runs while idle";
        std::cout << "[ figures  ] the agent ran " << agent->agentIterations() - asleep
                  << " times in 3 idle seconds, registered over " << int(transport) << std::endl;
        EXPECT_TRUE(agent->agentIdle());

        // Bob's call reaches her well before her cadence would have run the agent.
        QElapsedTimer ringing;
        ringing.start();
        alice.recorder->incoming.reset();
        auto outgoing = dial(bob, QStringLiteral("alice@localhost"));
        ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming != nullptr; }, Patience));
        // The bound covers everything from dialling to the ringing, including the server in
        // between. An agent that slept until its next regular run could miss it.
        EXPECT_LT(ringing.elapsed(), 2500);
        EXPECT_FALSE(agent->agentIdle());
        alice.recorder->incoming->accept();
        ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Established; }, Patience));
        outgoing->end();
        ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming->state() == KXCallState::Ended; }, Patience));
        // Once the call is over it goes back to sleep.
        EXPECT_TRUE(runUntil([&] { return agent->agentIdle(); }, Patience));
        alice.user->stop();
        // Waits for the sign-out to be confirmed, so that the next round registers alice over
        // another transport without the previous registration in the way.
        ASSERT_TRUE(runUntil([&] { return alice.heard("unregisteredAll"); }, Patience));
        TestSupport::processEvents();
    }
}

// Another connection of the process to the server's port (an HTTP request to the same
// server, a second agent's) is not the agent's: it is never watched, so it may open and
// close while the agent sleeps with no notifier left on a closed socket, and a call still
// wakes the agent through its own connection.
TEST_F(SipBackendTest, AnotherConnectionToTheServersPortIsNotTheAgentsAndMayCloseWhileItSleeps) {
    RUN_INSIDE_NAMESPACE();
    // Static because a Qt message handler is a plain function pointer: the lambda can capture
    // nothing, but it can reach this variable. It is cleared since a static keeps its content if
    // the test runs more than once in the process.
    static QStringList warnings;
    warnings.clear();
    // What Qt says of the socket notifiers of the process (one left on a closed socket
    // is disabled with a warning).
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text.contains(QStringLiteral("QSocketNotifier"))) {
                warnings << text;
            }
        });
    Party bob = signIn(QStringLiteral("bob"));
    Party alice = signIn(QStringLiteral("alice"));
    auto agent = alice.backend();
    ASSERT_TRUE(agent);
    ASSERT_TRUE(runUntil([&] { return agent->agentIdle(); }, Patience));
    // Picks out the descriptors connected to the server's port over IPv4. getpeername fails for
    // anything that has no peer, such as a listening socket, and the address family is checked
    // before the port is read from the structure.
    const auto serverConnections = [](const QSet<int>& sockets) {
        QSet<int> found;
        for (const int fd : sockets) {
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && peer.ss_family == AF_INET &&
                ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port) == KamailioServer::Port) {
                found.insert(fd);
            }
        }
        return found;
    };
    // Her registration's connection is hers.
    EXPECT_EQ(serverConnections(agent->agentSockets()).size(), 1);

    QTcpSocket other;
    other.connectToHost(QStringLiteral("127.0.0.1"), KamailioServer::Port);
    ASSERT_TRUE(runUntil([&] { return other.state() == QAbstractSocket::ConnectedState; }, Patience));
    // The number is the process's own, so it can be looked up directly in the set of sockets the
    // agent claims.
    const int otherSocket = int(other.socketDescriptor());
    // She wakes at her cadence and goes back to sleep with the other connection open...
    const quint64 before = agent->agentIterations();
    // Both parts are needed: more runs than before shows that the agent woke while the other
    // connection was open, and being idle shows that it finished choosing which sockets to watch
    // and slept again.
    ASSERT_TRUE(runUntil([&] { return agent->agentIterations() > before && agent->agentIdle(); }, Patience));
    EXPECT_FALSE(agent->agentSockets().contains(otherSocket));
    EXPECT_EQ(serverConnections(agent->agentSockets()).size(), 1);
    // ...and sleeps on while it closes, to her next run.
    other.close();
    // One more full round of waking and sleeping after the close. A notifier left on the closed
    // descriptor would make Qt warn during this time, and the handler would collect it.
    const quint64 closed = agent->agentIterations();
    ASSERT_TRUE(runUntil([&] { return agent->agentIterations() > closed && agent->agentIdle(); }, Patience));

    alice.recorder->incoming.reset();
    auto outgoing = dial(bob, QStringLiteral("alice@localhost"));
    ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming != nullptr; }, Patience));
    alice.recorder->incoming->accept();
    ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Established; }, Patience));
    outgoing->end();
    ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming->state() == KXCallState::Ended; }, Patience));
    // The former handler goes back before the result is judged, as the installed one swallows the
    // messages it receives.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// Gives one user a first server that cannot be used and an alternate, once a working one and once
// another that fails, and compares the exact order of reports.
TEST_F(SipBackendTest, TheAccountsServersAreTriedInOrderUntilOneCanBeReached) {
    RUN_INSIDE_NAMESPACE();
    // The server's certificate names "localhost": at 127.0.0.1 over TLS it cannot be used.
    const KXSipServerAddress unreachable{QStringLiteral("127.0.0.1"), KamailioServer::TlsPort, KXSipTransport::TLS};
    const KXSipServerAddress reachable{QStringLiteral("localhost"), KamailioServer::Port, KXSipTransport::TCP};
    const QString failed = QStringLiteral("failed:%1").arg(KXErrorConnectionFailure);
    {
        SCOPED_TRACE("the second server answers");
        KXUserConfiguration settings =
            configuration(QStringLiteral("alice"), QStringLiteral("alice-secret"), KXSipTransport::TLS);
        // The configuration was made for TLS and already holds the TLS port, so changing the host
        // is enough to turn the first server into the unreachable one.
        settings.registrarAddress = unreachable.host;
        settings.alternateRegistrars = {reachable};
        Party party = signIn(settings);
        EXPECT_TRUE(party.user->isRegistered()) << party.recorder->events.join(',').toStdString();
        // The first server's failure is followed by a new "registering" without a "failedAll" in
        // between: the overall verdict waits until the list is used up.
        EXPECT_EQ(party.recorder->events,
                  QStringList({"registering", failed, "registering", "registered", "registeredAll"}));
        // What the user reports as its server is the one that accepted it, not the one configured
        // first.
        EXPECT_EQ(party.user->signalingServer()->hostName(), reachable.host);
        EXPECT_EQ(party.user->signalingServer()->transportTypeToPortMap(),
                  (QMap<int, int>{{int(KXSipTransport::TCP), KamailioServer::Port}}));
        party.user->stop();
        TestSupport::processEvents();
    }
    {
        SCOPED_TRACE("no server answers");
        KXUserConfiguration settings =
            configuration(QStringLiteral("alice"), QStringLiteral("alice-secret"), KXSipTransport::TLS);
        settings.registrarAddress = unreachable.host;
        // The same address again counts as a second entry, so two attempts are expected before the
        // overall failure.
        settings.alternateRegistrars = {unreachable};
        Party party = signIn(settings);
        EXPECT_FALSE(party.user->isRegistered());
        // Each server is tried once; only then is the registration failed, to be tried again.
        EXPECT_EQ(party.recorder->events,
                  QStringList({"registering", failed, "registering", failed, "failedAll:retry"}));
        party.user->stop();
        TestSupport::processEvents();
    }
}

// Follows one call through its whole life and then hands it to a third user. The recorders are
// emptied between the stages, so each comparison covers its own stage.
TEST_F(SipBackendTest, TwoUsersCallHoldResumeSendDigitsTransferToAThirdAndHangUp) {
    RUN_INSIDE_NAMESPACE();
    const long before = residentKilobytes();
    Party alice = signIn(QStringLiteral("alice"));
    const long first = residentKilobytes();
    Party bob = signIn(QStringLiteral("bob"));
    Party carol = signIn(QStringLiteral("carol"));
    const long registered = residentKilobytes();

    QElapsedTimer setUp;
    setUp.start();
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto aliceCallAndBobCall = connect(alice, bob, QStringLiteral("bob"));
    const auto& aliceCall = aliceCallAndBobCall.first;
    const auto& bobCall = aliceCallAndBobCall.second;
    ASSERT_TRUE(bobCall);
    std::cout << "[ figures  ] call set-up to both sides talking: " << setUp.elapsed() << " ms" << std::endl;
    std::cout << "[ figures  ] resident memory: " << before << " kB before, " << first
              << " kB with one registered agent, " << registered << " kB with three registered agents, "
              << residentKilobytes() << " kB in a call" << std::endl;
    // The full lists in order: the caller hears the far end ring before the call is established,
    // the callee an incoming call and then its establishment.
    EXPECT_EQ(alice.recorder->take(), QStringList({"created", "start", "remoteAlerting", "establish"}));
    EXPECT_EQ(bob.recorder->take(), QStringList({"incoming", "establish"}));
    EXPECT_EQ(aliceCall->remoteNumber(), QStringLiteral("bob"));
    EXPECT_EQ(bobCall->remoteNumber(), QStringLiteral("alice"));

    aliceCall->holdWithCompletionHandler(nullptr);
    // The hold has to show at both ends, as the caller's own state and as an event at the far end;
    // the second proves that the change went over the wire.
    ASSERT_TRUE(runUntil([&] { return aliceCall->state() == KXCallState::Held && bob.heard("remoteHold"); }, Patience));
    EXPECT_TRUE(bobCall->isRemotelyHeld());
    aliceCall->unholdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil([&] { return aliceCall->state() == KXCallState::Established && bob.heard("remoteUnhold"); },
                         Patience));

    aliceCall->muteAudio(true, nullptr);
    ASSERT_TRUE(runUntil([&] { return alice.heard("muted"); }, Patience));
    aliceCall->muteAudio(false, nullptr);
    // Sent directly after the microphone is opened again. The far end must gather them in the
    // order pressed, giving "12#", with none lost or doubled.
    for (KXDTMFTone tone : {KXDTMFTone::One, KXDTMFTone::Two, KXDTMFTone::Pound}) {
        aliceCall->sendDigit(tone);
    }
    EXPECT_TRUE(runUntil([&] { return bob.backend()->receivedDigits() == QStringLiteral("12#"); }, Patience))
        << bob.backend()->receivedDigits().toStdString();
    alice.recorder->take();
    bob.recorder->take();

    // Bob hands Alice on to Carol.
    QList<KXTransferStatus> statuses;
    // A transfer without asking Carol first: Bob's agent tells Alice's to call her. The handler
    // may run several times as the transfer proceeds, so the statuses are collected and the last
    // one is judged.
    bobCall->transferToRemoteAddress(QStringLiteral("carol@localhost"),
                                     [&](KXTransferStatus status, const std::optional<Error>&) { statuses << status; });
    ASSERT_TRUE(runUntil([&] { return carol.recorder->incoming != nullptr; }, Patience));
    // Bob's call is done once Alice's agent has called Carol for a while without a refusal.
    ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    EXPECT_EQ(statuses.last(), KXTransferStatus::StatusCompleted);
    // Carol has not answered yet, so Alice's call is between the two. It is the same call object
    // throughout, and it returns to Established with Carol as its remote party.
    EXPECT_EQ(aliceCall->state(), KXCallState::BeingTransferred);
    auto carolCall = carol.recorder->incoming;
    EXPECT_EQ(carolCall->remoteNumber(), QStringLiteral("alice"));
    carolCall->accept();
    ASSERT_TRUE(runUntil(
        [&] {
            return aliceCall->state() == KXCallState::Established && carolCall->state() == KXCallState::Established;
        },
        Patience));
    EXPECT_EQ(aliceCall->remoteNumber(), QStringLiteral("carol"));
    EXPECT_TRUE(bob.recorder->take().contains("transfer"));

    aliceCall->end();
    ASSERT_TRUE(runUntil([&] { return carolCall->state() == KXCallState::Ended; }, Patience));
    TestSupport::processEvents();
    // The number tells who ended the call: 0 for the side that hung up, 1 for the side that was
    // hung up on.
    EXPECT_TRUE(alice.recorder->take().contains("end:0"));
    EXPECT_TRUE(carol.recorder->take().contains("end:1"));
    for (const Party* party : {&alice, &bob, &carol}) {
        EXPECT_TRUE(party->recorder->onMainThreadOnly);
        // No ended call may linger in a service's list, with Bob, who handed his on, included.
        EXPECT_TRUE(party->user->callService()->calls().isEmpty());
    }

    // Once Bob signs out, the server no longer knows where he is.
    bob.user->stop();
    ASSERT_TRUE(runUntil([&] { return bob.heard("unregisteredAll"); }, Patience));
    // The server may still be dropping his binding when his agent reports the sign-out,
    // so a call may first fail on his stale address; within a few tries it is unknown.
    const QString unknown = QStringLiteral("fail:%1").arg(KXErrorUserNotFound);
    QStringList heard;
    // Each attempt starts with an emptied recorder and waits for its own call to fail, so `heard`
    // holds the events of the latest attempt. The loop ends as soon as one reports the unknown
    // user.
    for (int attempt = 0; attempt < 3 && !heard.contains(unknown); ++attempt) {
        carol.recorder->take();
        auto toAbsent = dial(carol, QStringLiteral("bob@localhost"));
        ASSERT_TRUE(runUntil([&] { return toAbsent->state() == KXCallState::Failed; }, Patience));
        TestSupport::processEvents();
        heard = carol.recorder->take();
        if (!heard.contains(unknown)) {
            // A condition that cannot come true makes this a pause of half a second in which the
            // event loop still turns. A plain sleep would stop the agents as well.
            runUntil([] { return false; }, 500);
        }
    }
    EXPECT_TRUE(heard.contains(unknown)) << heard.join(',').toStdString();
}

// The colours of a picture, sampled on a grid.
QSet<QRgb> sampledColours(const QImage& image) {
    QSet<QRgb> colours;
    // Every eighth pixel both ways: a 320x240 picture gives 40 * 30 = 1200 samples, enough to tell
    // a pattern from a uniform picture without visiting each pixel.
    for (int y = 0; y < image.height(); y += 8) {
        for (int x = 0; x < image.width(); x += 8) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours;
}

// Runs a call with video both ways, attaches a renderer to the far end's pictures, and reads audio
// and video statistics once media has flowed for a while.
TEST_F(SipBackendTest, AVideoCallShowsTheFarEndsDecodedPicturesAndTheMeasuredStatistics) {
    RUN_INSIDE_NAMESPACE();
    // Small pictures, so that a loaded test machine still encodes every one.
    KXSipCallBackend::setVideoDefinition(QStringLiteral("qvga"));
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    bob.recorder->incoming.reset();
    // Dialled directly, as the connect helper would answer with voice alone.
    auto aliceCall = dial(alice, QStringLiteral("bob@localhost"), true);
    ASSERT_TRUE(runUntil([&] { return bob.recorder->incoming != nullptr; }, Patience));
    auto bobCall = bob.recorder->incoming;
    EXPECT_EQ(bobCall->incomingVideoStatus(), KXIncomingVideoStatus::Offered); // video offered
    bobCall->acceptVideo(KXVideoMode::SendReceive, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            // Established is not enough: the channels must exist at both ends, because the
            // channel's number is the key to its picture source below.
            return aliceCall->state() == KXCallState::Established && bobCall->state() == KXCallState::Established &&
                   !aliceCall->videoChannels().isEmpty() && !bobCall->videoChannels().isEmpty();
        },
        Patience));

    // Bob's view of Alice draws what his agent decodes of her test pattern.
    auto videoInterface = KXMediaServicesInstance::sharedInstance()->videoInterface();
    auto source = videoInterface->getRemoteVideoSource(bobCall->videoChannels().first()->channelId());
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isFedByEngine());
    auto view = std::make_shared<KXVideoRendererOSX>();
    // From here on pictures arrive in the view from a thread that is not the test's, which the
    // check on frameThread further down confirms.
    source->setVideoSink(view);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runUntil([&] { return view->frameCount() >= 3; }, Patience))
        << "frames at the tap: " << bob.backend()->receivedVideoFrames(1);
    EXPECT_EQ(QSize(view->frameWidth(), view->frameHeight()), QSize(320, 240));
    EXPECT_NE(view->frameThread(), QThread::currentThread());
    const QImage first = view->currentImage();
    EXPECT_GT(sampledColours(first).size(), 4) << "a uniform picture";
    // Remembering the count and waiting for three more frames makes sure that the comparison is
    // with a later picture; a frozen pattern would equal the first one.
    const quint64 seen = view->frameCount();
    ASSERT_TRUE(runUntil([&] { return view->frameCount() >= seen + 3; }, Patience));
    EXPECT_NE(view->currentImage(), first) << "the pattern does not move";
    std::cout << "[ figures  ] " << view->frameCount() << " pictures of 320x240 drawn in " << clock.elapsed() << " ms; "
              << source->framesDelivered() << " delivered" << std::endl;

    // The statistics are the agent's own, after a few seconds of media.
    std::shared_ptr<KXAudioDetails> audio;
    QList<std::shared_ptr<KXVideoDetails>> video;
    ASSERT_TRUE(runUntil(
        [&] {
            // Holds back the reading for three seconds after the view was attached, as rates
            // measured over too short a time may still be zero.
            if (clock.elapsed() < 3000) {
                return false;
            }
            // The answers may come later than the request, so events are processed before the
            // result is looked at. Both variables live outside the lambda, and an answer that
            // arrives after a pass is then seen in the next.
            bobCall->readAudioDetailsWithCompletionHandler(
                [&](const std::shared_ptr<KXAudioDetails>& details) { audio = details; });
            bobCall->readVideoDetailsWithCompletionHandler(
                [&](const QList<std::shared_ptr<KXVideoDetails>>& details) { video = details; });
            TestSupport::processEvents();
            return audio && audio->numberOfBytesReceived > 0 && !video.isEmpty() && video.first()->receiveStatistics &&
                   video.first()->receiveStatistics->actualBitrate > 0;
        },
        Patience));
    EXPECT_EQ(audio->codec, QStringLiteral("OPUS"));
    EXPECT_GT(audio->numberOfPacketsReceived, 0);
    EXPECT_GT(audio->numberOfPacketsTransmitted, 0);
    EXPECT_GT(audio->currentBufferSizeMilliseconds, 0);
    EXPECT_EQ(audio->currentPacketLossRate, 0);
    const auto received = video.first()->receiveStatistics;
    // The size in the statistics must agree with what the renderer drew, which ties the reported
    // figures to this very stream.
    EXPECT_EQ(QSize(received->width, received->height), QSize(320, 240));
    EXPECT_GT(received->actualFrameRate, 0.0);
    EXPECT_EQ(video.first()->codec, QStringLiteral("VP8"));

    aliceCall->end();
    ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    // The picture size is set for the class and not for one call, so the test takes its own choice
    // back.
    KXSipCallBackend::setVideoDefinition(QString());
}

// Starts from a call whose video offer was answered with voice, then adds video in mid-call by a
// request that the far end has to accept.
TEST_F(SipBackendTest, AVideoCallAnsweredAsAudioGainsVideoOnceTheFarEndTakesUpTheRequest) {
    RUN_INSIDE_NAMESPACE();
    KXSipCallBackend::setVideoDefinition(QStringLiteral("qcif"));
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    // Alice offers video; Bob answers with his voice only.
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = connect(alice, bob, QStringLiteral("bob"), true);
    const auto& aliceCall = calls.first;
    const auto& bobCall = calls.second;
    ASSERT_TRUE(bobCall);
    EXPECT_TRUE(aliceCall->videoChannels().isEmpty()) << "a picture is awaited that never comes";
    EXPECT_EQ(aliceCall->videoMode(), KXVideoMode::None);
    EXPECT_TRUE(bobCall->videoChannels().isEmpty());
    // Empties the list so that the request awaited below cannot be confused with anything from the
    // first offer.
    bob.recorder->take();

    // On a running call this asks the far end for a change; nothing is shown until Bob takes it
    // up.
    aliceCall->setVideoMode(KXVideoMode::SendReceive, nullptr);
    // Bob's agent holds the request until he answers it.
    ASSERT_TRUE(runUntil([&] { return bob.heard("videoAddRequest"); }, Patience));
    bobCall->acceptVideo(KXVideoMode::SendReceive, nullptr);
    ASSERT_TRUE(runUntil([&] { return !bobCall->videoChannels().isEmpty(); }, Patience));
    auto source = KXMediaServicesInstance::sharedInstance()->videoInterface()->getRemoteVideoSource(
        bobCall->videoChannels().first()->channelId());
    ASSERT_TRUE(source);
    auto view = std::make_shared<KXVideoRendererOSX>();
    source->setVideoSink(view);
    ASSERT_TRUE(runUntil([&] { return view->frameCount() >= 2; }, Patience));
    // 176x144 is the "qcif" chosen at the start of the test, so the renegotiated stream uses the
    // configured size too.
    EXPECT_EQ(QSize(view->frameWidth(), view->frameHeight()), QSize(176, 144));

    aliceCall->end();
    ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    KXSipCallBackend::setVideoDefinition(QString());
}

// A dialog carries one offer at a time: video asked for while the resume is still being
// agreed goes out once it is, and is not refused.
TEST_F(SipBackendTest, VideoAskedForWhileAResumeIsAgreedFollowsIt) {
    RUN_INSIDE_NAMESPACE();
    KXSipCallBackend::setVideoDefinition(QStringLiteral("qcif"));
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = connect(alice, bob, QStringLiteral("bob"), true);
    const auto& aliceCall = calls.first;
    const auto& bobCall = calls.second;
    ASSERT_TRUE(bobCall);
    aliceCall->holdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil([&] { return aliceCall->state() == KXCallState::Held && bob.heard("remoteHold"); }, Patience));
    bob.recorder->take();

    aliceCall->unholdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil([&] { return aliceCall->state() == KXCallState::Established; }, Patience));
    // Two layers: the outer one is filled when the handler has run, the inner one holds an error
    // if there was one. Waiting checks the outer layer, and *changed being empty means success.
    std::optional<std::optional<Error>> changed;
    aliceCall->setVideoMode(KXVideoMode::SendReceive, [&](const std::optional<Error>& error) { changed = error; });
    ASSERT_TRUE(runUntil([&] { return changed.has_value(); }, Patience));
    EXPECT_FALSE(*changed) << "the video change was refused";
    EXPECT_TRUE(runUntil([&] { return bob.heard("videoAddRequest"); }, Patience)) << "no video offer reached Bob";

    aliceCall->end();
    ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    KXSipCallBackend::setVideoDefinition(QString());
}

// First has a call refused as busy, then joins two established calls of Alice's so that Bob and
// Carol talk directly and Alice drops out.
TEST_F(SipBackendTest, AnAttendedTransferJoinsTheFarEndsAndARefusedCallFails) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    Party carol = signIn(QStringLiteral("carol"));

    // Carol is busy for a first call.
    carol.recorder->incoming.reset();
    auto refused = dial(alice, QStringLiteral("carol@localhost"));
    ASSERT_TRUE(runUntil([&] { return carol.recorder->incoming != nullptr; }, Patience));
    carol.recorder->incoming->denyWithReason(KXCallDenialReason::Busy, nullptr);
    ASSERT_TRUE(runUntil([&] { return refused->state() == KXCallState::Failed; }, Patience));
    TestSupport::processEvents();
    EXPECT_TRUE(alice.recorder->take().contains(QStringLiteral("fail:%1").arg(KXErrorBusy)));
    // A failed call stays in the service's list until it is ended, so it is cleared away before
    // the list is used to tell when Alice's later calls are gone.
    refused->end();
    ASSERT_TRUE(runUntil([&] { return alice.user->callService()->calls().isEmpty(); }, Patience));

    // References, not a structured binding: clang 14 lambdas cannot capture bindings.

    const auto toBobAndBobCall = connect(alice, bob, QStringLiteral("bob"));

    const auto& toBob = toBobAndBobCall.first;

    const auto& bobCall = toBobAndBobCall.second;
    ASSERT_TRUE(bobCall);
    // The call to Bob is put on hold before Carol is dialled, as a person would do who wants to
    // ask her first.
    toBob->holdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil([&] { return toBob->state() == KXCallState::Held; }, Patience));
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto toCarolAndCarolCall = connect(alice, carol, QStringLiteral("carol"));
    const auto& toCarol = toCarolAndCarolCall.first;
    const auto& carolCall = toCarolAndCarolCall.second;
    ASSERT_TRUE(carolCall);
    bob.recorder->take();
    carol.recorder->take();

    // The held call is told to join the other one. Bob's agent then calls Carol in place of
    // Alice's call to her, so Carol keeps her running call and does not ring again.
    toBob->transferToCall(toCarol, nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            // Both surviving calls are the objects from before, with their remote party exchanged:
            // Bob now sees Carol, and Carol sees Bob.
            return bobCall->remoteNumber() == QStringLiteral("carol") && bobCall->state() == KXCallState::Established &&
                   carolCall->remoteNumber() == QStringLiteral("bob");
        },
        Patience))
        << "bob: " << bob.recorder->events.join(',').toStdString()
        << " carol: " << carol.recorder->events.join(',').toStdString();
    // Alice's calls end once Bob reports that he reached Carol.
    ASSERT_TRUE(runUntil([&] { return alice.user->callService()->calls().isEmpty(); }, Patience));
    EXPECT_EQ(toBob->state(), KXCallState::Ended);
    EXPECT_EQ(toCarol->state(), KXCallState::Ended);

    bobCall->end();
    ASSERT_TRUE(runUntil([&] { return carolCall->state() == KXCallState::Ended; }, Patience));
    TestSupport::processEvents();
    EXPECT_TRUE(carol.recorder->events.contains("end:1"));
}

// The same joining of two calls, but the far end's attempt is refused. The test checks that nobody
// loses a call, that the error arrives, and that both calls can still be used.
TEST_F(SipBackendTest, AnAttendedTransferTheFarEndCannotCompleteKeepsBothCallsAndSaysItFailed) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    Party dave = signIn(QStringLiteral("dave"));
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto toBobAndBobCall = connect(alice, bob, QStringLiteral("bob"));
    const auto& toBob = toBobAndBobCall.first;
    const auto& bobCall = toBobAndBobCall.second;
    ASSERT_TRUE(bobCall);
    toBob->holdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil([&] { return toBob->state() == KXCallState::Held; }, Patience));
    const auto toDaveAndDaveCall = connect(alice, dave, QStringLiteral("dave"));
    const auto& toDave = toDaveAndDaveCall.first;
    const auto& daveCall = toDaveAndDaveCall.second;
    ASSERT_TRUE(daveCall);

    // Bob's call to Dave in place of Alice's is refused: Bob says so in his NOTIFY.
    QList<KXTransferStatus> statuses;
    std::optional<Error> failure;
    // The handler reports progress as well as the outcome, so the error is kept apart from the
    // list of statuses; the first report without one does not end the wait.
    toBob->transferToCall(toDave, [&](KXTransferStatus status, const std::optional<Error>& error) {
        statuses << status;
        if (error) {
            failure = error;
        }
    });
    ASSERT_TRUE(runUntil([&] { return failure.has_value(); }, Patience))
        << "statuses: " << statuses.size() << " alice: " << alice.recorder->events.join(',').toStdString();
    EXPECT_FALSE(statuses.contains(KXTransferStatus::StatusCompleted));
    TestSupport::processEvents();
    // Alice's side is back where it was before the transfer: Bob on hold, Dave talking.
    EXPECT_EQ(toBob->state(), KXCallState::Held);
    EXPECT_EQ(toDave->state(), KXCallState::Established);
    EXPECT_EQ(daveCall->state(), KXCallState::Established);
    // Bob's agent held his call while it tried Dave, and takes it back once Alice has
    // answered the NOTIFY that told her the transfer failed: a moment after she hears it.
    EXPECT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Established; }, Patience))
        << "bob's call: " << int(bobCall->state());
    EXPECT_EQ(alice.user->callService()->calls().size(), 2);
    // The "transfer" event stands for a completed transfer, so it must not have been recorded
    // here.
    EXPECT_FALSE(alice.heard("transfer"));

    // Both calls still work: Alice goes back to Bob and hangs up on Dave.
    toDave->end();
    ASSERT_TRUE(runUntil([&] { return daveCall->state() == KXCallState::Ended; }, Patience));
    std::optional<Error> unholdError;
    // The error is stored for the failure message alone; what decides is the state of the call and
    // Bob hearing that he was taken back.
    toBob->unholdWithCompletionHandler([&](const std::optional<Error>& error) { unholdError = error; });
    ASSERT_TRUE(
        runUntil([&] { return toBob->state() == KXCallState::Established && bob.heard("remoteUnhold"); }, Patience))
        << "alice's call: " << int(toBob->state()) << " bob's call: " << int(bobCall->state())
        << " unhold: " << (unholdError ? unholdError->code() : 0)
        << " bob heard: " << bob.recorder->events.join(',').toStdString()
        << " alice heard: " << alice.recorder->events.join(',').toStdString();
    toBob->end();
    EXPECT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
}

// Alice has two calls and talks on one at a time. Taking up either one has to put the other on
// hold, and both the state and the far end have to show it.
TEST_F(SipBackendTest, AnsweringAWaitingCallHoldsTheRunningOneAndItsStateSaysSo) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    Party carol = signIn(QStringLiteral("carol"));
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto toBobAndBobCall = connect(alice, bob, QStringLiteral("bob"));
    const auto& toBob = toBobAndBobCall.first;
    const auto& bobCall = toBobAndBobCall.second;
    ASSERT_TRUE(bobCall);
    alice.recorder->take();

    // Carol calls while Alice talks to Bob; Alice answers her.
    const auto fromCarolAndAliceCall = connect(carol, alice, QStringLiteral("alice"));
    const auto& aliceCall = fromCarolAndAliceCall.second;
    ASSERT_TRUE(aliceCall);
    ASSERT_TRUE(runUntil([&] { return toBob->state() == KXCallState::Held && bob.heard("remoteHold"); }, Patience))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_TRUE(alice.heard("hold"));
    EXPECT_EQ(aliceCall->state(), KXCallState::Established);

    // Going back to Bob holds Carol's call in turn.
    carol.recorder->take();
    // Only the call to Bob is touched. The hold of Carol's call must follow from it without a
    // request of its own.
    toBob->unholdWithCompletionHandler(nullptr);
    ASSERT_TRUE(runUntil(
        [&] {
            return toBob->state() == KXCallState::Established && aliceCall->state() == KXCallState::Held &&
                   carol.heard("remoteHold");
        },
        Patience))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_TRUE(bob.heard("remoteUnhold"));
    aliceCall->end();
    toBob->end();
    EXPECT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
}

// Turns down a ringing call in three ways and checks the code and the delay the caller sees, then
// ignores one and checks that the caller notices nothing.
TEST_F(SipBackendTest, TurningDownARingingCallAnswersTheCallerAtOnceAndIgnoringOnlySilencesIt) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    struct Case {
        const char* name;
        std::function<void(KXCall&)> turnDown;
        int expectedCode;
    };
    const QList<Case> cases{
        {"deny", [](KXCall& call) { call.denyWithCompletionHandler(nullptr); }, KXErrorBusy}, // 486
        {"hang up", [](KXCall& call) { call.end(); }, KXErrorRejected},                       // 603
        {"busy reason", [](KXCall& call) { call.denyWithReason(KXCallDenialReason::Busy, nullptr); }, KXErrorBusy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bob.recorder->incoming.reset();
        alice.recorder->take();
        auto outgoing = dial(alice, QStringLiteral("bob@localhost"));
        ASSERT_TRUE(runUntil([&] { return bob.recorder->incoming != nullptr; }, Patience));
        // Makes sure that the caller already hears the ringing, so the time measured from here is
        // that of the refusal and not of the call's set-up.
        ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::RemoteAlerting; }, Patience));
        QElapsedTimer answered;
        answered.start();
        c.turnDown(*bob.recorder->incoming);
        ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Failed; }, Patience));
        EXPECT_LT(answered.elapsed(), 3000) << "the caller waited for the answer";
        TestSupport::processEvents();
        EXPECT_TRUE(alice.recorder->events.contains(QStringLiteral("fail:%1").arg(c.expectedCode)))
            << alice.recorder->events.join(',').toStdString();
        outgoing->end();
        ASSERT_TRUE(runUntil([&] { return alice.user->callService()->calls().isEmpty(); }, Patience));
    }

    // Ignoring silences the call here and answers nothing: the caller still hears it ring.
    bob.recorder->incoming.reset();
    auto outgoing = dial(alice, QStringLiteral("bob@localhost"));
    ASSERT_TRUE(runUntil([&] { return bob.recorder->incoming != nullptr; }, Patience));
    ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::RemoteAlerting; }, Patience));
    auto ignored = bob.recorder->incoming;
    ignored->ignore();
    // The wait is meant to run out: for two seconds the caller's state must not change at all.
    EXPECT_FALSE(runUntil([&] { return outgoing->state() != KXCallState::RemoteAlerting; }, 2000));
    EXPECT_EQ(ignored->state(), KXCallState::Ignored);
    // An ignored call is still there and still to be answered; ending it sends the refusal that
    // ignoring held back, and the caller's call fails at last.
    ignored->end();
    EXPECT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Failed; }, Patience));
    outgoing->end();
}

// Sends a text in the conversation; the error the send ended with, if any.
std::optional<Error> sendText(const std::shared_ptr<KXMessagingConversation>& conversation, const QString& text,
                              std::shared_ptr<KXMessage>* sent = nullptr) {
    auto message = conversation->createMessage();
    message->setBodyAndReportTyping(text, nullptr);
    // The outer layer says whether the send has finished, the inner one with which error.
    std::optional<std::optional<Error>> outcome;
    message->sendWithCompletionHandler([&](const std::optional<Error>& error) { outcome = error; });
    EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }, Patience)) << text.toStdString();
    if (sent) {
        *sent = message;
    }
    // After a timeout this also reads as no error, but the expectation above has already failed
    // the test by then.
    return outcome.value_or(std::nullopt);
}

// Sends texts in both directions, checks that they gather in one conversation at each side, has
// one refused, and finally loads Bob's conversations from his file with a second service.
TEST_F(SipBackendTest, TextMessagesGoBothWaysAsSipMessagesAreKeptAcrossARestartAndARefusedOneIsNotSent) {
    RUN_INSIDE_NAMESPACE();
    QTemporaryDir data;
    // Set before any user signs in, so that the conversation files go to the temporary folder. The
    // folder is declared before the users and therefore outlives them when the test ends.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    auto aliceMessaging = alice.user->messagingService();
    auto bobMessaging = bob.user->messagingService();
    EXPECT_TRUE(aliceMessaging->serviceAvailableForProviderType(0));
    EXPECT_FALSE(aliceMessaging->serviceAvailableForProviderType(1)) << "no cloud service behind a SIP server";
    // An account whose settings do not allow messaging offers none.
    auto silent = configuration(QStringLiteral("carol"), Passwords.value(QStringLiteral("carol")), KXSipTransport::TCP);
    silent.messagingAllowed = false;
    // This user is created but not started: the setting alone decides, before any registration.
    EXPECT_FALSE(KXUser::create(silent)->messagingService()->serviceAvailable());
    auto bobsConversations = std::make_shared<KXConversationWatcher>();
    bobMessaging->retrieveActiveConversationsWithWatcher(bobsConversations);

    // Alice starts a conversation with Bob: her text reaches him as a new conversation.
    auto toBob = aliceMessaging->createConversation(0);
    toBob->addParticipants({QStringLiteral("bob@localhost")}, nullptr);
    std::shared_ptr<KXMessage> first;
    // sendText returns the error if there was one, so false here means the message was sent.
    EXPECT_FALSE(sendText(toBob, QStringLiteral("Hello Bob"), &first));
    EXPECT_EQ(first->status(), KXMessageStatus::Completed);
    ASSERT_TRUE(runUntil(
        [&] {
            // The conversation may be listed before its message is counted, so both are awaited
            // before details are read.
            return bobsConversations->snapshot().size() == 1 &&
                   bobsConversations->snapshot().first()->totalMessageCount() == 1;
        },
        Patience));
    auto atBob = bobsConversations->snapshot().first();
    EXPECT_EQ(atBob->previewText(), QStringLiteral("Hello Bob"));
    EXPECT_EQ(atBob->unreadMessageCount(), 1);
    EXPECT_EQ(bobMessaging->numberOfConversationsWithUnreadContent(), 1);
    QStringList people;
    for (const auto& participant : atBob->participants()) {
        people << participant->address();
    }
    EXPECT_TRUE(people.contains(QStringLiteral("alice@localhost"))) << people.join(',').toStdString();
    // Both sides keep the conversation in a store of their own, and nothing of it in
    // the simulated deployment's messaging server.
    EXPECT_TRUE(dynamic_cast<KXSipMessageStore*>(&aliceMessaging->store()));
    EXPECT_TRUE(dynamic_cast<KXSipMessageStore*>(&bobMessaging->store()));
    auto& simulated = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    EXPECT_TRUE(simulated.conversationsOf(QStringLiteral("alice@localhost")).isEmpty());
    EXPECT_TRUE(simulated.conversationsOf(QStringLiteral("bob@localhost")).isEmpty());

    // His answer and a second message land in the conversations already there.
    EXPECT_FALSE(sendText(atBob, QStringLiteral("Hi Alice")));
    ASSERT_TRUE(runUntil([&] { return toBob->totalMessageCount() == 2; }, Patience));
    EXPECT_EQ(toBob->previewText(), QStringLiteral("Hi Alice"));
    EXPECT_EQ(toBob->messages()->dataSet()->count(), 2);
    EXPECT_FALSE(sendText(toBob, QStringLiteral("See you")));
    ASSERT_TRUE(runUntil([&] { return atBob->totalMessageCount() == 3; }, Patience));
    // Three messages and one conversation: texts are sorted by the people in it, so an answer or a
    // later text does not open another.
    EXPECT_EQ(bobsConversations->snapshot().size(), 1);

    // Nobody is registered as Dave: the server refuses, and the message is not sent.
    auto toDave = aliceMessaging->createConversation(0);
    // Dave has an account on the server but has not signed in, so there is nowhere to deliver the
    // text.
    toDave->addParticipants({QStringLiteral("dave@localhost")}, nullptr);
    std::shared_ptr<KXMessage> refused;
    const auto error = sendText(toDave, QStringLiteral("Anyone there?"), &refused);
    ASSERT_TRUE(error);
    EXPECT_EQ(refused->status(), KXMessageStatus::Failed);
    EXPECT_EQ(toDave->failedMessages().size(), 1);

    // No server keeps them: a new start of Bob's messaging finds the conversation, its
    // three messages and what he has not read, from his own file.
    const QString file = KXMessagingService::sipConversationsFile(QStringLiteral("bob@localhost"));
    EXPECT_TRUE(file.startsWith(data.path())) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Stands in for a restart of the program: a second service for the same address and backend,
    // which has seen none of the messages and can know them from the file alone.
    auto restarted =
        std::make_shared<KXMessagingService>(QStringLiteral("bob@localhost"), KXCallBackendOfUser(*bob.user));
    restarted->start();
    auto kept = std::make_shared<KXConversationWatcher>();
    restarted->retrieveActiveConversationsWithWatcher(kept);
    ASSERT_TRUE(runUntil([&] { return kept->snapshot().size() == 1; }, Patience));
    auto again = kept->snapshot().first();
    ASSERT_TRUE(runUntil([&] { return again->totalMessageCount() == 3; }, Patience));
    EXPECT_EQ(again->previewText(), QStringLiteral("See you"));
    // Bob has marked nothing as read, so his one conversation still counts as unread after
    // loading.
    EXPECT_EQ(restarted->numberOfConversationsWithUnreadContent(), 1);
    // An address with path syntax in it names a file inside the folder, never beside it.
    const QString odd = KXMessagingService::sipConversationsFile(QStringLiteral("../../x/y@host"));
    EXPECT_EQ(QFileInfo(odd).dir().path(), QFileInfo(file).dir().path()) << odd.toStdString();
}

// A far end that asks for delivery and read notices hears that its message reached the
// user, and that the user read it once the conversation is read.
TEST_F(SipBackendTest, AFarEndThatAsksHearsItsMessageWasDeliveredAndThenReadAndOneThatDoesNotHearsNothing) {
    RUN_INSIDE_NAMESPACE();
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    Party alice = signIn(QStringLiteral("alice"));
    auto conversations = std::make_shared<KXConversationWatcher>();
    // The watcher is in place before anything is sent, so the incoming conversation shows up in
    // its snapshot.
    alice.user->messagingService()->retrieveActiveConversationsWithWatcher(conversations);
    auto carol = std::make_shared<NoticeAskingPeer>();
    ASSERT_TRUE(carol->start());
    carol->send(carol, "sip:alice@localhost", "Did you read this?");
    ASSERT_TRUE(runUntil(
        [&] {
            return conversations->snapshot().size() == 1 && conversations->snapshot().first()->totalMessageCount() == 1;
        },
        Patience));
    auto conversation = conversations->snapshot().first();
    EXPECT_EQ(conversation->previewText(), QStringLiteral("Did you read this?"));
    EXPECT_TRUE(
        runUntil([&] { return carol->states.contains(linphone::ChatMessage::State::DeliveredToUser); }, Patience));
    // Delivered and read are separate notices: the first goes out by itself, the second has to
    // wait until the user marks the conversation as read.
    EXPECT_FALSE(carol->states.contains(linphone::ChatMessage::State::Displayed)) << "not read yet";
    bool marked = false;
    conversation->markAllContentAsReadWithCompletionHandler([&](const std::optional<Error>&) { marked = true; });
    ASSERT_TRUE(runUntil([&] { return marked; }, Patience));
    EXPECT_EQ(conversation->unreadMessageCount(), 0);
    EXPECT_TRUE(runUntil([&] { return carol->states.contains(linphone::ChatMessage::State::Displayed); }, Patience));

    carol->stop();

    // Plain text asks for no notices: the sender, delivered its message, hears nothing
    // more of it, not even once the user has read it.
    auto bob = std::make_shared<NoticeAskingPeer>();
    ASSERT_TRUE(bob->start("bob", 5093));
    // With `asking` off the text travels without the CPIM wrapper, so it has no place in which to
    // ask for a notice.
    bob->send(bob, "sip:alice@localhost", "Plain text", false);
    ASSERT_TRUE(runUntil([&] { return conversations->snapshot().size() == 2; }, Patience));
    // Delivered means that the message was taken over on its way; DeliveredToUser, looked for
    // below, would need a notice from the recipient.
    EXPECT_TRUE(runUntil([&] { return bob->states.contains(linphone::ChatMessage::State::Delivered); }, Patience));
    // Marks both conversations without looking up which one is Bob's; Carol's is already read, so
    // marking it again is harmless.
    for (const auto& each : conversations->snapshot()) {
        marked = false;
        each->markAllContentAsReadWithCompletionHandler([&](const std::optional<Error>&) { marked = true; });
        ASSERT_TRUE(runUntil([&] { return marked; }, Patience));
    }
    // Waits two seconds for something that must not happen, so false is the good outcome.
    EXPECT_FALSE(runUntil(
        [&] {
            return bob->states.contains(linphone::ChatMessage::State::DeliveredToUser) ||
                   bob->states.contains(linphone::ChatMessage::State::Displayed);
        },
        2000));
    bob->stop();
}

// Sets the state as one chosen by hand, together with the note that goes with it.
KXPresencePtr presenceOf(KXPresenceState state, const QString& note) {
    auto presence = std::make_shared<KXPresence>();
    presence->setManualState(state);
    presence->setNote(note);
    return presence;
}

// Publishes a series of states and compares what an independent subscriber receives from the
// server, as well as what the user is told about itself.
TEST_F(SipBackendTest, TheUsersPresenceReachesAWatcherThroughThePresenceAgent) {
    RUN_INSIDE_NAMESPACE();
    if (!KamailioServer::hasPresence()) {
        GTEST_SKIP() << "Kamailio's presence modules are not installed";
    }
    Party alice = signIn(QStringLiteral("alice"));
    auto presence = alice.user->presenceService();
    auto recorder = std::make_shared<PresenceRecorder>();
    presence->setDelegate(recorder);
    // Publishing has to wait until the service reports itself available, which is not yet certain
    // right after the sign-in.
    ASSERT_TRUE(runUntil([&] { return presence->serviceAvailable(); }, Patience));
    presence->publishPresence(presenceOf(KXPresenceState::Available, QString()));
    // Ends on success or failure alike, so a refusal is reported at once with its text instead of
    // after the full wait.
    ASSERT_TRUE(runUntil([&] { return recorder->published == 1 || recorder->failure; }, Patience));
    ASSERT_FALSE(recorder->failure) << recorder->failure->localizedDescription().toStdString();

    auto watcher = std::make_shared<PresenceWatcher>();
    ASSERT_TRUE(watcher->start(watcher));
    watcher->watch("sip:alice@localhost");
    struct Case {
        KXPresenceState state;
        QString note;
    };
    // Neighbouring cases differ in state, so a document left from the case before cannot satisfy
    // the next one.
    const QList<Case> cases{
        {KXPresenceState::Busy, "In a meeting"},
        {KXPresenceState::Away, ""},
        {KXPresenceState::DoNotDisturb, "Writing <the> report & more"}, // markup in the note stays text
        {KXPresenceState::Available, ""},
        {KXPresenceState::Offline, ""},
    };
    int published = recorder->published;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString() + " " + std::to_string(int(c.state)));
        presence->publishPresence(presenceOf(c.state, c.note));
        // Exactly one more than before: a single change must bring a single confirmation.
        ASSERT_TRUE(runUntil([&] { return recorder->published == published + 1 || recorder->failure; }, Patience));
        ASSERT_FALSE(recorder->failure);
        published = recorder->published;
        ASSERT_TRUE(runUntil(
            [&] {
                // The latest document is parsed anew at each check. Until the first one arrives
                // there is no value, and the condition stays false.
                const auto told = KXPidf::parse(watcher->latest);
                return told && told->state == c.state && told->note == c.note;
            },
            Patience))
            << watcher->latest.toStdString();
        ASSERT_TRUE(recorder->self);
        EXPECT_EQ(recorder->self->overallState(), c.state);
    }
    watcher->stop();
}

// A watcher hears of a change before the user's agent hears the server's answer to it:
// the next change, made at once, must replace it and not stand beside it.
TEST_F(SipBackendTest, APresenceChangedBeforeTheServerAnswersIsTheOneWatchersKeep) {
    RUN_INSIDE_NAMESPACE();
    if (!KamailioServer::hasPresence()) {
        GTEST_SKIP() << "Kamailio's presence modules are not installed";
    }
    Party alice = signIn(QStringLiteral("alice"));
    auto presence = alice.user->presenceService();
    auto recorder = std::make_shared<PresenceRecorder>();
    presence->setDelegate(recorder);
    ASSERT_TRUE(runUntil([&] { return presence->serviceAvailable(); }, Patience));
    auto watcher = std::make_shared<PresenceWatcher>();
    ASSERT_TRUE(watcher->start(watcher));
    watcher->watch("sip:alice@localhost");
    // True when the newest document the watcher has carries exactly this state and note. It reads
    // `latest` by reference, so each call sees what has arrived since.
    const auto shows = [&](KXPresenceState state, const QString& note) {
        const auto told = KXPidf::parse(watcher->latest);
        return told && told->state == state && told->note == note;
    };
    // Each entry differs from the one before it, so seeing an entry proves that its own change
    // arrived. The first publication comes after the watcher subscribed.
    const QList<std::pair<KXPresenceState, QString>> changes{
        {KXPresenceState::Busy, "First"}, {KXPresenceState::Away, ""},      {KXPresenceState::DoNotDisturb, "Third"},
        {KXPresenceState::Available, ""}, {KXPresenceState::Busy, "Fifth"}, {KXPresenceState::Away, "Last"},
    };
    // Each change goes as soon as the watcher shows the one before, answered or not.
    for (const auto& change : changes) {
        SCOPED_TRACE(change.second.toStdString() + " " + std::to_string(int(change.first)));
        presence->publishPresence(presenceOf(change.first, change.second));
        ASSERT_TRUE(runUntil([&] { return shows(change.first, change.second); }, Patience))
            << watcher->latest.toStdString();
    }
    // Asks for at least one confirmation and not for a number, as the changes overtake the
    // server's answers here.
    ASSERT_TRUE(runUntil([&] { return recorder->published > 0; }, Patience));
    // For two seconds the last state has to stand. An earlier one kept beside it on the server
    // would come through again and end the wait.
    EXPECT_FALSE(runUntil([&] { return !shows(KXPresenceState::Away, "Last"); }, 2000))
        << watcher->latest.toStdString();
    watcher->stop();
}

// Keeps the latest presence and no history; null until the contact has been told something.
class ContactPresenceRecorder : public KXContactDelegate {
public:
    KXPresencePtr presence;
    void contactDidUpdatePresence(const std::shared_ptr<KXContact>&, const KXPresencePtr& updated) override {
        presence = updated;
    }
};

// Bob publishes before Alice begins to watch, so she must receive the state already there, and
// then a later change.
TEST_F(SipBackendTest, AContactsPresenceIsWatchedThroughThePresenceAgent) {
    RUN_INSIDE_NAMESPACE();
    if (!KamailioServer::hasPresence()) {
        GTEST_SKIP() << "Kamailio's presence modules are not installed";
    }
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    auto bobsPresence = bob.user->presenceService();
    ASSERT_TRUE(runUntil([&] { return bobsPresence->serviceAvailable(); }, Patience));
    bobsPresence->publishPresence(presenceOf(KXPresenceState::Busy, QStringLiteral("In the lab")));

    // Bob is one of Alice's contacts: his row follows what he publishes.
    KXContactData data;
    // The address is what links the contact to the user on the server; nothing else of the contact
    // is filled in.
    data.uniqueAddressForMatching = QStringLiteral("bob@localhost");
    auto bobAtAlice = KXContact::create(data, alice.user->contactService());
    auto recorder = std::make_shared<ContactPresenceRecorder>();
    bobAtAlice->setDelegate(recorder);
    std::optional<std::optional<Error>> started;
    bobAtAlice->startPresenceWithAccessControlBehavior(0, [&](const std::optional<Error>& error) { started = error; });
    ASSERT_TRUE(runUntil([&] { return started.has_value(); }, Patience));
    ASSERT_FALSE(*started);
    // The start is confirmed before any presence has arrived, so the state is awaited separately,
    // with the pointer checked first.
    ASSERT_TRUE(runUntil(
        [&] { return recorder->presence && recorder->presence->overallState() == KXPresenceState::Busy; }, Patience));
    EXPECT_EQ(recorder->presence->note(), QStringLiteral("In the lab"));
    bobsPresence->publishPresence(presenceOf(KXPresenceState::Away, QString()));
    EXPECT_TRUE(runUntil([&] { return recorder->presence->overallState() == KXPresenceState::Away; }, Patience));

    // Once Alice stops watching, Bob's changes no longer reach her.
    bobAtAlice->stopPresenceWithCompletionHandler(nullptr);
    EXPECT_FALSE(bobAtAlice->isPresenceStarted());
}

// Whoever watches the user's presence on a server that asks the presentity first is a
// follower request; allowing or blocking it writes the server's authorization rules, and
// the watcher then receives the presence, or its subscription ends.
TEST_F(SipBackendTest, AWatcherIsAFollowerRequestUntilTheUserAllowsOrBlocksIt) {
    RUN_INSIDE_NAMESPACE();
    if (!KamailioServer::hasPresenceAuthorization()) {
        GTEST_SKIP() << "Kamailio's presence and XCAP server modules are not installed";
    }
    // The fixture started the server without authorization. The setting is read when the server
    // starts, so it is stopped, changed and started again before anyone signs in.
    server.stop();
    server.setPresenceAuthorization(true);
    ASSERT_TRUE(server.start(Passwords)) << server.error().toStdString();
    Party alice = signInOnceReady(QStringLiteral("alice"));
    ASSERT_TRUE(alice.user->isRegistered()) << server.report().toStdString();
    auto presence = alice.user->presenceService();
    auto publisher = std::make_shared<PresenceRecorder>();
    presence->setDelegate(publisher);
    ASSERT_TRUE(runUntil([&] { return presence->serviceAvailable(); }, Patience));
    auto list = presence->presenceAccessControlList();
    EXPECT_EQ(list->presenceACLPolicy(), 2) << "followers wait for the user's answer";
    auto followers = std::make_shared<FollowerRecorder>();
    // One recorder serves as both delegates, and it is set before the watcher subscribes so that
    // the request cannot slip by.
    list->setPresenceAccessControlDelegate(followers);
    list->setPresenceWatcherRequestDelegate(followers);
    presence->publishPresence(presenceOf(KXPresenceState::Busy, QStringLiteral("At my desk")));
    ASSERT_TRUE(runUntil([&] { return publisher->published == 1 || publisher->failure; }, Patience));
    ASSERT_FALSE(publisher->failure);

    auto carol = std::make_shared<PresenceWatcher>();
    ASSERT_TRUE(carol->start(carol));
    carol->watch("sip:alice@localhost");
    ASSERT_TRUE(runUntil([&] { return !followers->requests.isEmpty(); }, Patience)) << server.report().toStdString();
    const KXPresenceWatcherPtr request = followers->requests.first();
    EXPECT_EQ(request->presenceAddress(), QStringLiteral("carol@localhost"));
    EXPECT_FALSE(request->displayName().isEmpty());
    EXPECT_FALSE(KXPidf::parse(carol->latest)) << "nothing of the presence before the user answers";

    // Allows or blocks the one request and waits for the server to confirm it. The captured
    // variable belongs to this call, so the lambda has to wait here before it returns.
    const auto answer = [&](bool allow) {
        std::optional<std::optional<Error>> done;
        const auto completion = [&](const std::optional<Error>& error) { done = error; };
        if (allow) {
            list->allowPresenceWatcher(request, completion);
        } else {
            list->blockPresenceWatcher(request, completion);
        }
        EXPECT_TRUE(runUntil([&] { return done.has_value(); }, Patience));
        // Without a confirmation an error made up here is returned, so a missing answer counts as
        // a failure and not as success.
        return done.value_or(Error(QStringLiteral("test"), 1, QStringLiteral("no answer")));
    };
    std::optional<Error> allowing = answer(true);
    ASSERT_FALSE(allowing) << allowing->localizedDescription().toStdString() << server.report().toStdString();
    EXPECT_EQ(addressesOf(followers->allowed), QStringList{QStringLiteral("carol@localhost")});
    EXPECT_TRUE(followers->blocked.isEmpty());
    EXPECT_EQ(addressesOf(list->allowedPresenceWatchers()), QStringList{QStringLiteral("carol@localhost")});
    // An answered request disappears from the open ones as well, and this must not be reported as
    // the watcher having withdrawn it.
    EXPECT_TRUE(followers->withdrawn.isEmpty()) << "an answered request is not a withdrawn one";
    ASSERT_TRUE(runUntil(
        [&] {
            // The same subscription that had brought nothing so far now brings the presence
            // published earlier; Carol does not have to ask again.
            const auto told = KXPidf::parse(carol->latest);
            return told && told->note == QStringLiteral("At my desk");
        },
        Patience))
        << carol->latest.toStdString();
    EXPECT_EQ(carol->state, linphone::SubscriptionState::Active);

    std::optional<Error> blocking = answer(false);
    ASSERT_FALSE(blocking) << blocking->localizedDescription().toStdString();
    EXPECT_EQ(addressesOf(followers->blocked), QStringList{QStringLiteral("carol@localhost")});
    // Blocking moves the watcher from one list to the other, so she may not remain among the
    // allowed.
    EXPECT_TRUE(followers->allowed.isEmpty());
    EXPECT_TRUE(runUntil([&] { return carol->state == linphone::SubscriptionState::Terminated; }, Patience));

    // The answers are the server's: the user's next sign-in reads them back.
    alice.user->stop();
    // A new user object with the same account has no memory of the answer, so the blocked watcher
    // it lists can come from the server alone.
    Party again = signInOnceReady(QStringLiteral("alice"));
    auto relist = again.user->presenceService()->presenceAccessControlList();
    EXPECT_TRUE(runUntil(
        [&] {
            return addressesOf(relist->blockedPresenceWatchers()) == QStringList{QStringLiteral("carol@localhost")};
        },
        Patience));
    carol->stop();
}

// Restarts the server without its presence part, lets a publication fail while the agent sleeps,
// and then makes a call to show that the rest still works.
TEST_F(SipBackendTest, AServerWithoutPresenceRefusesThePublishAsNotSupportedAndCallsGoOn) {
    RUN_INSIDE_NAMESPACE();
    server.stop();
    server.setPresenceAgent(false);
    ASSERT_TRUE(server.start(Passwords)) << server.error().toStdString();
    Party alice = signInOnceReady(QStringLiteral("alice"));
    Party bob = signInOnceReady(QStringLiteral("bob"));
    ASSERT_TRUE(alice.user->isRegistered() && bob.user->isRegistered()) << server.report().toStdString();
    auto presence = alice.user->presenceService();
    auto recorder = std::make_shared<PresenceRecorder>();
    presence->setDelegate(recorder);
    ASSERT_TRUE(runUntil([&] { return presence->serviceAvailable(); }, Patience));
    // A busy server answers late: here it answers nothing until the user's agent, with no
    // call or registration in flight, has gone to sleep; its refusal still wakes the agent
    // and reaches the user.
    server.setAnswering(false);
    presence->publishPresence(presenceOf(KXPresenceState::Busy, QStringLiteral("Out")));
    auto agent = alice.backend();
    ASSERT_TRUE(agent);
    // The result is kept and checked after the server answers again, so the server is not left
    // silent whatever the outcome.
    const bool slept = runUntil([&] { return agent->agentIdle(); }, Patience);
    server.setAnswering(true);
    ASSERT_TRUE(slept);
    ASSERT_TRUE(runUntil([&] { return recorder->failure.has_value(); }, Patience));
    // The refusal must come through as a missing feature, so that the user is not sent looking for
    // a connection or certificate problem.
    EXPECT_EQ(recorder->failure->code(), int(KXErrorNotSupported)) << "not a certificate problem";
    EXPECT_EQ(recorder->published, 0);
    EXPECT_TRUE(alice.user->isRegistered());
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = connect(alice, bob, QStringLiteral("bob"));
    ASSERT_TRUE(calls.second);
    calls.first->end();
    EXPECT_TRUE(runUntil([&] { return calls.second->state() == KXCallState::Ended; }, Patience));
}

// The packets the call has received so far, as its statistics count them.
qint64 packetsReceived(const std::shared_ptr<KXCall>& call) {
    // -1 marks a request not answered yet, and zero is an answer without figures. If no answer
    // comes in time, -1 is returned, which is below any real count and so cannot pass for received
    // sound.
    qint64 packets = -1;
    call->readAudioDetailsWithCompletionHandler([&](const std::shared_ptr<KXAudioDetails>& details) {
        packets = details ? details->numberOfPacketsReceived : 0;
    });
    runUntil([&] { return packets >= 0; }, Patience);
    return packets;
}

// A client that is not ours (baresip) as the far end: its text reaches the user as a new
// conversation and the user's answer reaches it; it answers the user's call with sound,
// and the user answers its call.
TEST_F(SipBackendTest, AnOutsideClientAndTheUserExchangeTextsAndCallEachOther) {
    RUN_INSIDE_NAMESPACE();
    if (!OutsideSipClient::isInstalled()) {
        GTEST_SKIP() << "baresip is not installed";
    }
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    Party alice = signIn(QStringLiteral("alice"));
    OutsideSipClient carol;
    ASSERT_TRUE(carol.start(QStringLiteral("carol"), Passwords.value(QStringLiteral("carol")),
                            QStringLiteral("alice@localhost")))
        << carol.error().toStdString();
    auto messaging = alice.user->messagingService();
    auto conversations = std::make_shared<KXConversationWatcher>();
    messaging->retrieveActiveConversationsWithWatcher(conversations);

    // The client is driven through its command line, and what it does is read back from its
    // printed output; failure messages therefore include that output.
    carol.command(QStringLiteral("/message Hello from the other client"));
    ASSERT_TRUE(runUntil(
        [&] {
            return conversations->snapshot().size() == 1 && conversations->snapshot().first()->totalMessageCount() == 1;
        },
        Patience))
        << carol.output().toStdString();
    auto conversation = conversations->snapshot().first();
    EXPECT_EQ(conversation->previewText(), QStringLiteral("Hello from the other client"));
    EXPECT_EQ(conversation->unreadMessageCount(), 1);
    EXPECT_EQ(messaging->numberOfConversationsWithUnreadContent(), 1);
    EXPECT_FALSE(sendText(conversation, QStringLiteral("Hello back")));
    // The quotation marks are part of what the client prints around a received text, which tells
    // it apart from other mentions of the same words.
    EXPECT_TRUE(runUntil([&] { return carol.output().contains(QStringLiteral("\"Hello back\"")); }, Patience))
        << carol.output().toStdString();

    // The user calls; the other client answers as a person would, at its prompt.
    auto outgoing = dial(alice, QStringLiteral("carol@localhost"));
    ASSERT_TRUE(runUntil([&] { return carol.output().contains(QStringLiteral("Incoming call")); }, Patience))
        << carol.output().toStdString();
    carol.command(QStringLiteral("/accept"));
    ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Established; }, Patience))
        << carol.output().toStdString();
    EXPECT_TRUE(runUntil([&] { return packetsReceived(outgoing) > 0; }, Patience)) << "sound from the other client";
    // It takes the call for established once the user's agent has acknowledged the answer.
    ASSERT_TRUE(runUntil([&] { return carol.output().contains(QStringLiteral("Call established")); }, Patience))
        << carol.output().toStdString();
    carol.command(QStringLiteral("/hangup"));
    EXPECT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Ended; }, Patience));

    // The other client calls the user, who answers.
    alice.recorder->incoming.reset();
    carol.command(QStringLiteral("/dial sip:alice@localhost"));
    ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming != nullptr; }, Patience))
        << carol.output().toStdString();
    auto incoming = alice.recorder->incoming;
    incoming->accept();
    // (The other client's sound bridge carries sound for its first call only: this one
    // is checked for what the user's agent does.)
    ASSERT_TRUE(runUntil([&] { return incoming->state() == KXCallState::Established; }, Patience));
    // The output covers the client's whole run, so the first call's line is still in it; the
    // second call is up once the line appears twice.
    ASSERT_TRUE(runUntil([&] { return carol.output().count(QStringLiteral("Call established")) == 2; }, Patience))
        << carol.output().toStdString();
    incoming->end();
    EXPECT_TRUE(runUntil(
        [&] {
            return carol.output().contains(QStringLiteral("terminated")) ||
                   carol.output().contains(QStringLiteral("closed"));
        },
        Patience))
        << carol.output().toStdString();
}

TEST_F(SipBackendTest, OverIpv6TwoUsersRegisterAndHearEachOther) {
    // The test's network has IPv6 beside IPv4 (an address of its own and a route), as a
    // dual-stack machine has; the two users reach the server at its IPv6 address.
    if (!LoopbackNamespace::inside()) {
        // The argument asks for a namespace with IPv6, which the macro used by the other tests
        // does not do, so the hand-over is written out here.
        LoopbackNamespace::runCurrentTestInside(true);
        return;
    }
    const auto overIpv6 = [&](const QString& name) {
        KXUserConfiguration settings = configuration(name, Passwords.value(name), KXSipTransport::TCP);
        // An IPv6 address used as a host stands in brackets, so that its colons are not taken for
        // the one before a port.
        settings.registrarAddress = QStringLiteral("[::1]");
        return signIn(settings);
    };
    Party alice = overIpv6(QStringLiteral("alice"));
    Party bob = overIpv6(QStringLiteral("bob"));
    ASSERT_TRUE(alice.user->isRegistered() && bob.user->isRegistered());
    const auto calls = connect(alice, bob, QStringLiteral("bob"));
    ASSERT_TRUE(calls.second);
    for (const auto* side : {&calls.first, &calls.second}) {
        const qint64 before = packetsReceived(*side);
        // Compares with a count taken just before, and asks for more than 20 further packets, so a
        // few stray ones at the start of the call do not pass for a conversation.
        EXPECT_TRUE(runUntil([&] { return packetsReceived(*side) > before + 20; }, Patience)) << "no audio";
    }
    calls.first->end();
    EXPECT_TRUE(runUntil([&] { return calls.second->state() == KXCallState::Ended; }, Patience));
}

// Stops the server in the middle of a call and starts it again. The call has to go on, as its
// sound passes between the agents directly, and registration and presence have to return without
// the user doing anything.
TEST_F(SipBackendTest, ACallOutlivesARegistrarOutageAndTheRegistrationAndPresenceComeBackByThemselves) {
    RUN_INSIDE_NAMESPACE();
    // Two seconds between attempts, so the return of the server is noticed well within the wait
    // further down. The setting belongs to the class, and the end of the test puts it back.
    KXUser::setRegistrationRetryInterval(2.0);
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto aliceCallAndBobCall = connect(alice, bob, QStringLiteral("bob"));
    const auto& aliceCall = aliceCallAndBobCall.first;
    const auto& bobCall = aliceCallAndBobCall.second;
    ASSERT_TRUE(bobCall);
    // Alice's state, where the server keeps presence: it must be there again after the outage.
    const bool presence = KamailioServer::hasPresence();
    auto recorder = std::make_shared<PresenceRecorder>();
    if (presence) {
        alice.user->presenceService()->setDelegate(recorder);
        ASSERT_TRUE(runUntil([&] { return alice.user->presenceService()->serviceAvailable(); }, Patience));
        alice.user->presenceService()->publishPresence(presenceOf(KXPresenceState::Busy, QStringLiteral("Back soon")));
        ASSERT_TRUE(runUntil([&] { return recorder->published == 1 || recorder->failure; }, Patience));
        ASSERT_FALSE(recorder->failure);
    }
    alice.recorder->take();

    server.stop();
    // The user hears that the phone service is out of reach...
    ASSERT_TRUE(runUntil([&] { return alice.heard("failedAll:retry"); }, 60000))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_TRUE(alice.recorder->events.contains(QStringLiteral("failed:%1").arg(KXErrorConnectionFailure)))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_FALSE(alice.user->isRegistered());
    // ...while the call goes on, its media between the two agents whole.
    const qint64 before = packetsReceived(bobCall);
    // The condition describes the failure, either call leaving Established, and must stay false
    // for the full twenty seconds.
    EXPECT_FALSE(TestSupport::runUntilWithin(
        [&] { return aliceCall->state() != KXCallState::Established || bobCall->state() != KXCallState::Established; },
        20000))
        << alice.recorder->events.join(',').toStdString();
    // More than 100 packets in twenty seconds is 5 a second on average, a low bar for a steady
    // voice stream but out of reach for one that stopped.
    EXPECT_GT(packetsReceived(bobCall), before + 100) << "the media stopped";
    EXPECT_FALSE(alice.heard("end:1"));
    EXPECT_FALSE(bob.heard("end:1"));

    ASSERT_TRUE(server.start(Passwords)) << server.error().toStdString();
    alice.recorder->take();
    // The list was emptied after the server came back, so this "registeredAll" is a new one;
    // asking the user as well confirms that it still holds.
    ASSERT_TRUE(runUntil([&] { return alice.heard("registeredAll") && alice.user->isRegistered(); }, Patience))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_EQ(aliceCall->state(), KXCallState::Established);
    if (presence) {
        // The restarted server knew nothing of her; a new watcher hears her state as she left it.
        auto watcher = std::make_shared<PresenceWatcher>();
        ASSERT_TRUE(watcher->start(watcher));
        watcher->watch("sip:alice@localhost");
        EXPECT_TRUE(runUntil(
            [&] {
                const auto told = KXPidf::parse(watcher->latest);
                return told && told->state == KXPresenceState::Busy && told->note == QStringLiteral("Back soon");
            },
            Patience))
            << watcher->latest.toStdString();
        watcher->stop();
    }

    // Alice hangs up. Over TCP each agent was reached through its connection to the old
    // server, so her goodbye may find no way to Bob: his call then ends with its media.
    aliceCall->end();
    EXPECT_TRUE(runUntil([&] { return aliceCall->state() == KXCallState::Ended; }, Patience));
    // Bob may learn of the end through the silence on the line and not by a message, which takes
    // longer, hence the minute.
    EXPECT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, 60000));
    KXUser::setRegistrationRetryInterval(0);
}

// A restarted server has lost where its users are. The test measures how long an outside caller
// keeps being told that Alice is unknown, once over a connection and once over UDP.
TEST_F(SipBackendTest, AfterARegistrarRestartedWithoutItsRegistrationsCallsReachTheUserAgainWithinAMinute) {
    RUN_INSIDE_NAMESPACE();
    if (!OutsideSipClient::isInstalled()) {
        GTEST_SKIP() << "baresip is not installed";
    }
    struct Case {
        const char* name;
        KXSipTransport transport;
        // Over a connection the restart is noticed: the service goes and comes back.
        bool noticed;
    };
    for (const Case& c : {Case{"tcp", KXSipTransport::TCP, true}, Case{"udp", KXSipTransport::UDP, false}}) {
        SCOPED_TRACE(c.name);
        Party alice = signIn(QStringLiteral("alice"), c.transport);
        ASSERT_TRUE(alice.user->isRegistered());
        server.stop();
        if (c.noticed) {
            // The server is started again once the agent has seen it go: back within a
            // moment, the agent would register again over a new connection without a loss
            // to report.
            ASSERT_TRUE(runUntil([&] { return alice.heard("failedAll:retry"); }, Patience))
                << alice.recorder->events.join(',').toStdString();
        }
        ASSERT_TRUE(server.start(Passwords)) << server.error().toStdString();
        QElapsedTimer restarted;
        restarted.start();
        if (c.noticed) {
            ASSERT_TRUE(runUntil([&] { return alice.heard("registeredAll"); }, Patience))
                << alice.recorder->events.join(',').toStdString();
        }
        // The far end calls until the server finds her (a refused call ends at once).
        OutsideSipClient carol;
        ASSERT_TRUE(carol.start(QStringLiteral("carol"), Passwords.value(QStringLiteral("carol")),
                                QStringLiteral("alice@localhost")))
            << carol.error().toStdString();
        alice.recorder->incoming.reset();
        int refused = 0;
        // Calls again and again until Alice rings or 65 seconds have passed, a minute with a small
        // margin.
        while (!alice.recorder->incoming && restarted.elapsed() < 65000) {
            carol.command(QStringLiteral("/dial sip:alice@localhost"));
            runUntil(
                [&] {
                    return alice.recorder->incoming != nullptr ||
                           carol.output().count(QStringLiteral("404 Not Found")) > refused;
                },
                Patience);
            // The output keeps the earlier refusals, so their number is remembered: after the
            // first "404 Not Found" it is 1, and the next wait ends when a second one appears.
            refused = int(carol.output().count(QStringLiteral("404 Not Found")));
            if (!alice.recorder->incoming) {
                // Once a second at most: the server is asked, not flooded.
                runUntil([] { return false; }, 1000);
            }
        }
        ASSERT_TRUE(alice.recorder->incoming) << carol.output().toStdString();
        EXPECT_LT(restarted.elapsed(), 65000);
        alice.recorder->incoming->end();
        carol.stop();
        alice.user->stop();
        // The next round signs Alice in again over the other transport, so the sign-out is awaited
        // first.
        ASSERT_TRUE(runUntil([&] { return alice.heard("unregisteredAll"); }, Patience));
    }
}

// Both parties read their call's audio figures until media has flowed both ways.
std::pair<std::shared_ptr<KXAudioDetails>, std::shared_ptr<KXAudioDetails>>
flowingAudio(const std::shared_ptr<KXCall>& first, const std::shared_ptr<KXCall>& second) {
    // Both live outside the polling lambda, so figures that arrive after one pass are still stored
    // and seen in the next. On a timeout they may be null or show no bytes, and callers check for
    // that.
    std::shared_ptr<KXAudioDetails> one;
    std::shared_ptr<KXAudioDetails> other;
    runUntil(
        [&] {
            first->readAudioDetailsWithCompletionHandler(
                [&](const std::shared_ptr<KXAudioDetails>& details) { one = details; });
            second->readAudioDetailsWithCompletionHandler(
                [&](const std::shared_ptr<KXAudioDetails>& details) { other = details; });
            TestSupport::processEvents();
            return one && other && one->numberOfBytesReceived > 0 && other->numberOfBytesReceived > 0;
        },
        Patience);
    return {one, other};
}

// Signs in two users with the settings of each case and lets them call. Where the settings agree,
// sound must flow with the expected protection; where they do not, the caller must learn the
// reason.
TEST_F(SipBackendTest, MediaEncryptionIsAgreedWithTheFarEndAndAMismatchFailsSayingSo) {
    RUN_INSIDE_NAMESPACE();
    using E = KXMediaEncryption;
    struct Side {
        E encryption;
        // Mandatory means the side takes no call without this encryption; otherwise it offers it
        // and may go without.
        bool mandatory;
    };
    struct Case {
        const char* what;
        Side caller;
        Side callee;
        bool connects;
    };
    const Case cases[] = {
        {"SRTP offered to an SRTP-only far end", {E::SRTP, false}, {E::SRTP, true}, true},
        {"SRTP-only on both sides", {E::SRTP, true}, {E::SRTP, true}, true},
        {"DTLS-SRTP-only on both sides", {E::DTLS, true}, {E::DTLS, true}, true},
        {"no encryption on either side", {E::None, false}, {E::None, false}, true},
        {"no encryption offered to an SRTP-only far end", {E::None, false}, {E::SRTP, true}, false},
        {"no encryption offered to a DTLS-SRTP-only far end", {E::None, false}, {E::DTLS, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Like the fixture's sign-in by name, with the encryption settings added; they are part of
        // the configuration and so have to be there before the user is created.
        auto side = [this](const QString& name, Side settings) {
            KXUserConfiguration user = configuration(name, Passwords.value(name), KXSipTransport::TCP);
            user.mediaEncryption = settings.encryption;
            user.mediaEncryptionMandatory = settings.mandatory;
            Party party = signIn(user);
            EXPECT_TRUE(party.user->isRegistered()) << party.recorder->events.join(',').toStdString();
            party.recorder->take();
            return party;
        };
        Party alice = side(QStringLiteral("alice"), c.caller);
        Party bob = side(QStringLiteral("bob"), c.callee);
        if (!c.connects) {
            // The connect helper expects the far end to ring and be answered, which is not to
            // happen here, so the call is dialled alone.
            auto call = dial(alice, QStringLiteral("bob@localhost"));
            ASSERT_TRUE(runUntil(
                [&] { return call->state() == KXCallState::Failed || call->state() == KXCallState::Ended; }, Patience));
            TestSupport::processEvents();
            const QStringList events = alice.recorder->take();
            // The far end's refusal has to arrive as this particular failure and not as a general
            // one, so that the user learns what to change.
            EXPECT_TRUE(events.contains(QStringLiteral("fail:%1").arg(KXErrorEncryptionFailure)))
                << events.join(',').toStdString();
            call->end();
            continue;
        }
        const auto aliceCallAndBobCall = connect(alice, bob, QStringLiteral("bob"));
        const auto& aliceCall = aliceCallAndBobCall.first;
        const auto& bobCall = aliceCallAndBobCall.second;
        ASSERT_TRUE(bobCall);
        // A DTLS handshake follows the answer; the keys are in place once it is done.
        const int expected = c.callee.encryption == E::None ? 0 : 1;
        std::pair<std::shared_ptr<KXAudioDetails>, std::shared_ptr<KXAudioDetails>> figures;
        // Sound may be counted before the keys are in place, so the figures are read again until
        // both sides report the expected protection. The outcome is judged by the expectations
        // below, which say what was wrong.
        runUntil(
            [&] {
                figures = flowingAudio(aliceCall, bobCall);
                return figures.first && figures.second && figures.first->encryptionType == expected &&
                       figures.second->encryptionType == expected;
            },
            Patience);
        ASSERT_TRUE(figures.first && figures.second);
        EXPECT_GT(figures.first->numberOfBytesReceived, 0);
        EXPECT_GT(figures.second->numberOfBytesReceived, 0);
        EXPECT_EQ(figures.first->encryptionType, expected);
        EXPECT_EQ(figures.second->encryptionType, expected);
        aliceCall->end();
        ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    }
}

// The test's namespace has only the loopback interface, which ICE leaves out: a second
// interface (a pair of virtual ones) gives it host candidates.
bool addHostInterface() {
    // The usual place is tried first, because the folder for system programs is often not in the
    // search path of an ordinary user.
    const QString ip = QFile::exists(QStringLiteral("/usr/sbin/ip"))
                           ? QStringLiteral("/usr/sbin/ip")
                           : QStandardPaths::findExecutable(QStringLiteral("ip"));
    // Creates two virtual interfaces joined to each other, gives one an address and switches both
    // on. Both have to be up, since one end of such a pair has no link while the other is down.
    const QList<QStringList> steps{{"link", "add", "lorimel0", "type", "veth", "peer", "name", "lorimel1"},
                                   {"addr", "add", "10.77.0.1/24", "dev", "lorimel0"},
                                   {"link", "set", "lorimel0", "up"},
                                   {"link", "set", "lorimel1", "up"}};
    for (const QStringList& step : steps) {
        // Any result other than zero counts, which includes a program that could not be started.
        // The steps build on each other, so the first failure ends it.
        if (QProcess::execute(ip, step) != 0) {
            return false;
        }
    }
    return true;
}

// Tries ICE at both ends and at either one. Sound has to flow each time, but the connection counts
// as made through ICE when both took part.
TEST_F(SipBackendTest, CallsConnectWithIceOnBothSidesOrOnlyOne) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(addHostInterface());
    struct Case {
        bool callerIce;
        bool calleeIce;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.callerIce) + " " + std::to_string(c.calleeIce));
        KXUserConfiguration caller =
            configuration(QStringLiteral("alice"), Passwords.value("alice"), KXSipTransport::UDP);
        caller.iceEnabled = c.callerIce;
        KXUserConfiguration callee = configuration(QStringLiteral("bob"), Passwords.value("bob"), KXSipTransport::UDP);
        callee.iceEnabled = c.calleeIce;
        Party alice = signIn(caller);
        Party bob = signIn(callee);
        ASSERT_TRUE(alice.user->isRegistered() && bob.user->isRegistered());
        const auto aliceCallAndBobCall = connect(alice, bob, QStringLiteral("bob"));
        const auto& aliceCall = aliceCallAndBobCall.first;
        const auto& bobCall = aliceCallAndBobCall.second;
        ASSERT_TRUE(bobCall);
        const auto figures = flowingAudio(aliceCall, bobCall);
        ASSERT_TRUE(figures.first && figures.second);
        EXPECT_GT(figures.first->numberOfBytesReceived, 0);
        EXPECT_GT(figures.second->numberOfBytesReceived, 0);
        // With both sides on, the result is awaited, as the checks between candidates may still be
        // running when the first sound arrives. With one side on there is nobody to check with, so
        // the call uses the plain addresses.
        if (c.callerIce && c.calleeIce) {
            EXPECT_TRUE(runUntil([&] { return alice.backend()->dialogConnectedThroughIce(1); }, Patience));
        } else {
            EXPECT_FALSE(alice.backend()->dialogConnectedThroughIce(1));
        }
        aliceCall->end();
        ASSERT_TRUE(runUntil([&] { return bobCall->state() == KXCallState::Ended; }, Patience));
    }
}

// An incoming call's candidates are gathered before it rings: while the STUN or TURN
// server is slow to answer (one far away, a lossy link), the agent keeps running to
// resend its requests and read the answers, which come on the call's own sockets, not
// on those it watches while it sleeps.
TEST_F(SipBackendTest, TheAgentStaysAwakeWhileAnIncomingCallGathersItsCandidates) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(addHostInterface());
    // A STUN server that hears the requests and never answers.
    QUdpSocket silentServer;
    // Port 0 lets the system pick a free one, and localPort() then names it for the callee's
    // settings.
    ASSERT_TRUE(silentServer.bind(QHostAddress::LocalHost, 0));
    int requests = 0;
    QObject::connect(&silentServer, &QUdpSocket::readyRead, &silentServer, [&] {
        // All waiting datagrams are taken each time, because the signal is not repeated while some
        // are left unread.
        while (silentServer.hasPendingDatagrams()) {
            silentServer.receiveDatagram();
            ++requests;
        }
    });
    KXUserConfiguration callee = configuration(QStringLiteral("alice"), Passwords.value("alice"), KXSipTransport::UDP);
    callee.iceEnabled = true;
    callee.stunServer = QStringLiteral("127.0.0.1:%1").arg(silentServer.localPort());
    // The caller offers ICE too: an offer without it has the callee gather nothing.
    KXUserConfiguration caller = configuration(QStringLiteral("bob"), Passwords.value("bob"), KXSipTransport::UDP);
    caller.iceEnabled = true;
    Party alice = signIn(callee);
    Party bob = signIn(caller);
    auto agent = alice.backend();
    ASSERT_TRUE(agent);
    // Starting from sleep matters: it is the incoming call and its gathering that must keep the
    // agent awake, not something left over from the sign-in.
    ASSERT_TRUE(runUntil([&] { return agent->agentIdle(); }, Patience));

    alice.recorder->incoming.reset();
    auto outgoing = dial(bob, QStringLiteral("alice@localhost"));
    ASSERT_TRUE(runUntil([&] { return requests > 0; }, Patience)) << "the agent asked the STUN server nothing";
    QElapsedTimer gathering;
    gathering.start();
    bool slept = false;
    ASSERT_TRUE(runUntil(
        [&] {
            // Remembers a single moment of sleep for good, and counts it only while Alice's phone
            // has not rung yet. Looking once at the end could miss a short sleep in between.
            slept = slept || (alice.recorder->incoming == nullptr && agent->agentIdle());
            return alice.recorder->incoming != nullptr;
        },
        Patience));
    // (The agent gives up on the server after a few seconds, longer than it stays awake
    // after a wake by itself.)
    EXPECT_GT(gathering.elapsed(), KXSipAgentPacer::QuietAfterMilliseconds);
    EXPECT_FALSE(slept) << "the agent slept after " << requests << " requests, " << gathering.elapsed()
                        << " ms into the gathering";
    alice.recorder->incoming->accept();
    ASSERT_TRUE(runUntil([&] { return outgoing->state() == KXCallState::Established; }, Patience));
    outgoing->end();
    ASSERT_TRUE(runUntil([&] { return alice.recorder->incoming->state() == KXCallState::Ended; }, Patience));
}

// Restarts the server, which forgets both users, shows that Bob cannot be reached, and then
// reports a network change to Bob's agent, which must register again by itself.
TEST_F(SipBackendTest, AfterANetworkChangeTheUserRegistersAgainAndCanBeReached) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"), KXSipTransport::UDP);
    Party bob = signIn(QStringLiteral("bob"), KXSipTransport::UDP);
    // A new server knows nobody: over UDP neither user notices.
    server.stop();
    ASSERT_TRUE(server.start(Passwords)) << server.error().toStdString();
    auto unreachable = dial(alice, QStringLiteral("bob@localhost"));
    ASSERT_TRUE(runUntil([&] { return unreachable->state() == KXCallState::Failed; }, Patience));
    TestSupport::processEvents();
    EXPECT_TRUE(alice.recorder->take().contains(QStringLiteral("fail:%1").arg(KXErrorUserNotFound)));
    unreachable->end();

    // Only Bob's agent is told. Alice has no need to be registered to call him, while he has to be
    // for the server to find him.
    bob.backend()->networkChanged();
    bob.recorder->incoming.reset();
    ASSERT_TRUE(runUntil(
        [&] {
            // Until the new registration is in, calls fail: each one is ended and tried again.
            for (const auto& call : alice.user->callService()->calls()) {
                if (call->state() == KXCallState::Failed) {
                    call->end();
                }
            }
            // One attempt at a time: a new call goes out when the failed one has left the list and
            // Bob has not rung yet.
            if (alice.user->callService()->calls().isEmpty() && !bob.recorder->incoming) {
                dial(alice, QStringLiteral("bob@localhost"));
            }
            return bob.recorder->incoming != nullptr;
        },
        Patience))
        << alice.recorder->events.join(',').toStdString();
    EXPECT_TRUE(bob.user->isRegistered());
    EXPECT_EQ(bob.recorder->incoming->remoteNumber(), QStringLiteral("alice"));
}

TEST_F(SipBackendTest, TheMailboxSubscriptionReportsWaitingMessages) {
    RUN_INSIDE_NAMESPACE();
    auto mailbox = std::make_shared<MailboxAgent>();
    // "2/1" means two new messages and one old, so the count of new ones must read 2 further down.
    mailbox->summary = "Messages-Waiting: yes\r\nMessage-Account: sip:alice@localhost\r\nVoice-Message: 2/1\r\n";
    ASSERT_TRUE(mailbox->start());
    // Before Alice starts, as her subscription follows her sign-in and needs someone to accept it.
    mailbox->listenWith(mailbox);

    auto recorder = std::make_shared<MailboxRecorder>();
    // Put together by hand, since the sign-in helpers start the user before a test could set the
    // voice messaging delegate.
    Party alice;
    alice.user = KXUser::create(configuration(QStringLiteral("alice"), Passwords.value("alice"), KXSipTransport::TCP));
    alice.user->voiceMessagingService()->setDelegate(recorder);
    alice.user->start();
    ASSERT_TRUE(runUntil([&] { return recorder->status != nullptr; }, Patience));
    EXPECT_TRUE(recorder->status->isMessageWaiting());
    EXPECT_EQ(recorder->status->newMessageCount(), 2);
    alice.user->stop();
    TestSupport::processEvents();
    mailbox->stop();
}

} // namespace

// Without a bridge on the server, two of the user's calls merged are mixed by the user's
// own agent: both far ends are in one conference with the user and hear it; its roster
// lists the three; what only a bridge gives is not offered; it ends with the first call.
TEST_F(SipBackendTest, TwoCallsMergedAreMixedByTheUsersOwnAgentAndItsRosterFollowsWhoIsIn) {
    RUN_INSIDE_NAMESPACE();
    Party alice = signIn(QStringLiteral("alice"));
    Party bob = signIn(QStringLiteral("bob"));
    Party carol = signIn(QStringLiteral("carol"));
    const auto withBob = connect(alice, bob, QStringLiteral("bob"));
    const auto withCarol = connect(alice, carol, QStringLiteral("carol"));
    ASSERT_TRUE(withBob.second && withCarol.second);
    const auto& toBob = withBob.first;
    const auto& toCarol = withCarol.first;
    // Nobody asked for this hold: dialling Carol put the call to Bob on hold by itself, and the
    // merge starts from that state.
    ASSERT_TRUE(runUntil([&] { return toBob->state() == KXCallState::Held; }, Patience));

    // The call talking takes the held one in.
    auto conference = toCarol->conference();
    ASSERT_TRUE(conference);
    // The capability is asked first, as a user interface would do, so the merge is offered as well
    // as possible.
    ASSERT_TRUE(KXCapability::isAllowed(conference->getAddParticipantFromCallCapability(toBob)));
    std::optional<std::optional<Error>> merged;
    conference->addParticipantFromCall(toBob, [&](const std::optional<Error>& error) { merged = error; });
    ASSERT_TRUE(runUntil([&] { return merged.has_value(); }, Patience));
    ASSERT_FALSE(*merged) << (*merged)->localizedDescription().toStdString();
    // Three are Alice herself, Bob and Carol; the user counts as a participant.
    ASSERT_TRUE(runUntil([&] { return toCarol->isConference() && conference->participants().size() == 3; }, Patience));
    EXPECT_EQ(toBob->state(), KXCallState::Ended) << "the merged call is the conference's now";
    QStringList names;
    for (const auto& participant : conference->participants()) {
        names << participant->address();
    }
    EXPECT_TRUE(names.contains(QStringLiteral("bob@localhost")) && names.contains(QStringLiteral("carol@localhost")))
        << names.join(',').toStdString();

    // Both far ends are in the mix, neither held: each receives the conference's audio.
    ASSERT_TRUE(runUntil(
        [&] {
            // Bob had been on hold. His call has to be back in Established, or he would be on the
            // roster without hearing anyone.
            return withBob.second->state() == KXCallState::Established &&
                   withCarol.second->state() == KXCallState::Established;
        },
        Patience));
    for (const auto* far : {&withBob.second, &withCarol.second}) {
        const qint64 before = packetsReceived(*far);
        EXPECT_TRUE(runUntil([&] { return packetsReceived(*far) > before + 20; }, Patience)) << "no audio reached it";
    }
    // The bridge's features are not there, and say so.
    for (const auto& capability : {conference->moderationCapability(), conference->startRecordingCapability(),
                                   conference->acceptDenyPendingParticipantCapability()}) {
        // Each capability must exist and say that it is not supported. A missing one would leave
        // the interface without a reason to show.
        ASSERT_TRUE(capability);
        EXPECT_FALSE(capability->allowed());
        EXPECT_EQ(capability->denialReason(), KXCapabilityDenialReason::NotSupported);
    }

    // Someone is called into the conference: Dave answers and hears the others.
    ASSERT_TRUE(KXCapability::isAllowed(conference->addParticipantViaDialoutCapability()));
    // Dave signs in only now, so he could not have been reached earlier in the test.
    Party dave = signIn(QStringLiteral("dave"));
    std::optional<std::optional<Error>> calledIn;
    conference->addParticipant(QStringLiteral("dave@localhost"),
                               [&](const std::optional<Error>& error) { calledIn = error; });
    ASSERT_TRUE(runUntil([&] { return dave.recorder->incoming != nullptr; }, Patience));
    dave.recorder->incoming->accept();
    // The call-in is confirmed after Dave has answered, and the roster then grows to four.
    ASSERT_TRUE(runUntil([&] { return calledIn.has_value(); }, Patience));
    ASSERT_FALSE(*calledIn) << (*calledIn)->localizedDescription().toStdString();
    EXPECT_TRUE(runUntil([&] { return conference->participants().size() == 4; }, Patience));
    const auto daveCall = dave.recorder->incoming;
    ASSERT_TRUE(runUntil([&] { return daveCall->state() == KXCallState::Established; }, Patience));
    const qint64 daveBefore = packetsReceived(daveCall);
    EXPECT_TRUE(runUntil([&] { return packetsReceived(daveCall) > daveBefore + 20; }, Patience))
        << "Dave hears nothing";
    // Calling him in held nobody: the others still hear the conference.
    EXPECT_EQ(withCarol.second->state(), KXCallState::Established);
    const qint64 carolBefore = packetsReceived(withCarol.second);
    EXPECT_TRUE(runUntil([&] { return packetsReceived(withCarol.second) > carolBefore + 20; }, Patience));
    // Nobody by that name: the call-in fails with the server's answer and the roster stays.
    calledIn.reset();
    conference->addParticipant(QStringLiteral("nobody@localhost"),
                               [&](const std::optional<Error>& error) { calledIn = error; });
    ASSERT_TRUE(runUntil([&] { return calledIn.has_value(); }, Patience));
    // Here an error is wanted: the handler has run, and its inner value holds the reason for the
    // failure.
    EXPECT_TRUE(*calledIn);
    EXPECT_EQ(conference->participants().size(), 4);
    daveCall->end();
    ASSERT_TRUE(runUntil([&] { return conference->participants().size() == 3; }, Patience));

    // Bob leaves: the roster follows; Carol stays with Alice.
    withBob.second->end();
    ASSERT_TRUE(runUntil([&] { return conference->participants().size() == 2; }, Patience));
    EXPECT_EQ(withCarol.second->state(), KXCallState::Established);
    // The conference ends with its call.
    toCarol->end();
    EXPECT_TRUE(runUntil([&] { return withCarol.second->state() == KXCallState::Ended; }, Patience));
}
