// The program signed in as a provider's user is: its settings from a file served over
// HTTPS, its SIP account at a private Kamailio on loopback, and a SIP client that is not
// ours (baresip) as the far end. What a person does goes through the program's own
// controls, found by their names.

#include "Platform/Desktop/NetworkStateSource.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/KamailioServer.h"
#include "Platform/VornuKexcore/OutsideSipClient.h"
#include "Platform/VornuKexcore/RelayServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/CallUI/VQX3CallStackActiveItemViewController.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackItemSubView.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3DialPadView.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeDialPad.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SignIn/VQX3ConfigurationMethodViewController.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"
#include "Sources/Toolkit/VQX3Announcement.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/UserNotifications/VQX3IncomingCallNotificationView.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace own_servers_app {

using TestSupport::runUntil;

constexpr int Patience = 15000;

// Answers every request with one settings file over HTTPS, with the private SIP server's
// certificate for "localhost".
class SettingsFileServer {
public:
    SettingsFileServer(const QString& certificateFolder, QByteArray body) : m_body(std::move(body)) {
        QFile certificate(certificateFolder + QStringLiteral("/server.crt"));
        QFile key(certificateFolder + QStringLiteral("/server.key"));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    if (!(m_buffers[socket] += socket->readAll()).contains("\r\n\r\n")) {
                        return;
                    }
                    m_buffers.remove(socket);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QSslServer m_server;
    QByteArray m_body;
    QHash<QSslSocket*, QByteArray> m_buffers;
};

class OwnServersAppTest : public ::testing::Test {
protected:
    void SetUp() override { VQX3LoginConfigurationUtils::resetEnvironment(); }

    void TearDown() override {
        for (auto& client : clients) {
            client->stop();
        }
        if (app) {
            app->windowManager()->shutdown();
        }
        VQX3LoginConfigurationUtils::resetEnvironment();
        TestSupport::processEvents();
    }

    // Starts the server (alice, bob, carol and the number 2002) and signs alice in through the sign-in
    // window from a settings file with these SIP settings besides the account's own.
    void signIn(const QByteArray& moreSipSettings = {}) {
        if (!KamailioServer::isInstalled() || !OutsideSipClient::isInstalled()) {
            GTEST_SKIP() << "SIP tests skipped: kamailio (with its TLS module), openssl or baresip is not installed";
        }
        server = std::make_unique<KamailioServer>();
        if (!server->start({{QStringLiteral("alice"), QStringLiteral("alice-secret")},
                            {QStringLiteral("bob"), QStringLiteral("bob-secret")},
                            {QStringLiteral("carol"), QStringLiteral("carol-secret")},
                            {QStringLiteral("2002"), QStringLiteral("2002-secret")}})) {
            GTEST_SKIP() << "SIP tests skipped: the SIP server cannot be started: " << server->error().toStdString();
        }
        const QByteArray settings = R"({"lorimelSettings": 1, "sections": {"sipConfiguration": {)" + moreSipSettings +
                                    R"("sipUsername": "alice", "sipPassword": "alice-secret",
              "sipDomain": "localhost",
              "sipControllerList": [{"hostname": "localhost", "port": 5060, "transportType": 2}]}}})";
        files = std::make_unique<SettingsFileServer>(QFileInfo(server->authorityFile()).absolutePath(), settings);
        ASSERT_NE(files->port(), 0);
        qputenv("SSL_CERT_FILE", QFile::encodeName(server->authorityFile()));
        app = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(app);
        app->applicationWillFinishLaunching();
        app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
        const auto window = [&] { return app->windowManager()->signInWindows().loginWindowController(); };
        const auto header = [&] { return window()->loginHeaderView()->labelTextField()->text(); };
        ASSERT_TRUE(runUntil([&] { return window() && window()->isVisible(); }));
        QTest::mouseClick(window()->settingsButton(), Qt::LeftButton);
        ASSERT_TRUE(window()->configurationMethodPopover());
        auto* chooser = window()->configurationMethodPopover()->findChild<VQX3ConfigurationMethodViewController*>();
        ASSERT_TRUE(chooser);
        QTest::mouseClick(chooser->automaticConfigurationButton(), Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] { return header() == QStringLiteral("Enter your web address"); }));
        auto* address = window()->contentContainerView()->findChild<QLineEdit*>(VQX3AutomationLoginTextFieldIdentifier);
        ASSERT_TRUE(address);
        address->selectAll();
        QTest::keyClick(address, Qt::Key_Backspace);
        QTest::keyClicks(address, QStringLiteral("https://localhost:%1/lorimel.json").arg(files->port()));
        QTest::mouseClick(window()->loginButton(), Qt::LeftButton);
        const bool registered = runUntil(
            [&] {
                auto main = app->windowManager()->mainWindowController();
                auto user = app->connectionManager()->user();
                return main && main->didFinishShowing() && user && user->isRegistered();
            },
            20000);
        qunsetenv("SSL_CERT_FILE");
        ASSERT_TRUE(registered) << header().toStdString();
    }

    // baresip registered as this user, its one contact alice.
    OutsideSipClient* startFarEnd(const QString& user, const OutsideSipClient::Options& options = {}) {
        clients.push_back(std::make_unique<OutsideSipClient>());
        OutsideSipClient* client = clients.back().get();
        client->setOptions(options);
        if (!client->start(user, user + QStringLiteral("-secret"), QStringLiteral("alice@localhost"),
                           5072 + 2 * int(clients.size() - 1))) {
            ADD_FAILURE() << client->error().toStdString();
            return nullptr;
        }
        return client;
    }

    std::shared_ptr<VQX3CallSessionManager> sessions() const { return app->callSessionManager(); }

    // The visible control of that name, if one shows.
    static QAbstractButton* shownButton(const QString& name) {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (widget->objectName() == name && widget->isVisible() && widget->isEnabled()) {
                if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                    return button;
                }
            }
        }
        return nullptr;
    }
    // Presses the control as a person does, once it shows.
    static bool press(const QString& name) {
        if (!runUntil([&] { return shownButton(name) != nullptr; }, Patience)) {
            return false;
        }
        QTest::mouseClick(shownButton(name), Qt::LeftButton);
        return true;
    }

    std::unique_ptr<KamailioServer> server;
    std::unique_ptr<SettingsFileServer> files;
    std::vector<std::unique_ptr<OutsideSipClient>> clients;
    std::shared_ptr<VQX3AppDelegate> app;
};

// How many of the far end's calls with the user ended so far, by what it printed.
int endedCalls(OutsideSipClient& client) {
    int ended = 0;
    for (const QString& line : client.output().split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("alice@localhost")) &&
            (line.contains(QStringLiteral("terminated")) || line.contains(QStringLiteral("closed")))) {
            ++ended;
        }
    }
    return ended;
}

TEST_F(OwnServersAppTest, IgnoreFromThePanelOrTheRowSilencesARingingCallThatStaysAnswerable) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient* carol = startFarEnd(QStringLiteral("carol"));
    ASSERT_TRUE(carol);

    // Ignored from the incoming panel and from the call row: the ringing stops here and
    // the caller is not refused; the call waits in the row, which answers it.
    for (const QString& ignore : {VQX3AutomationIncomingCallIgnoreButtonIdentifier,
                                  VQX3AutomationCallStackItemSubViewDropCallButtonIdentifier}) {
        SCOPED_TRACE(ignore.toStdString());
        const int before = int(carol->output().count(QStringLiteral("Call established")));
        const int ended = endedCalls(*carol);
        carol->command(QStringLiteral("/dial sip:alice@localhost"));
        ASSERT_TRUE(runUntil([&] { return sessions()->anyCallInAlertingState(); }, Patience))
            << carol->output().toStdString();
        ASSERT_TRUE(press(ignore));
        ASSERT_TRUE(runUntil(
            [&] {
                const auto all = sessions()->sortedCallSessions();
                return all.size() == 1 && all.first()->callState() == KXCallState::Ignored;
            },
            Patience));
        EXPECT_TRUE(runUntil([&] { return !shownButton(VQX3AutomationIncomingCallIgnoreButtonIdentifier); }, Patience))
            << "the panel went";
        EXPECT_FALSE(runUntil([&] { return endedCalls(*carol) > ended; }, 2000)) << "the caller still hears it ring\n"
                                                                                 << carol->output().toStdString();
        ASSERT_TRUE(press(VQX3AutomationCallStackItemSubViewAnswerCallButtonIdentifier));
        ASSERT_TRUE(
            runUntil([&] { return carol->output().count(QStringLiteral("Call established")) > before; }, Patience))
            << carol->output().toStdString();
        carol->command(QStringLiteral("/hangup"));
        ASSERT_TRUE(runUntil([&] { return sessions()->sortedCallSessions().isEmpty(); }, Patience));
    }
}

TEST_F(OwnServersAppTest, ABlindTransferTheFarEndCannotCompleteKeepsTheCallAndSaysItFailed) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient* carol = startFarEnd(QStringLiteral("carol"));
    ASSERT_TRUE(carol);
    carol->command(QStringLiteral("/dial sip:alice@localhost"));
    ASSERT_TRUE(press(VQX3AutomationIncomingCallAnswerButtonIdentifier)) << carol->output().toStdString();
    ASSERT_TRUE(runUntil([&] { return carol->output().contains(QStringLiteral("Call established")); }, Patience))
        << carol->output().toStdString();
    const auto call = sessions()->sortedCallSessions().value(0);
    ASSERT_TRUE(call);
    ASSERT_TRUE(runUntil([&] { return call->callState() == KXCallState::Established; }, Patience));
    const int ended = endedCalls(*carol);

    // The Calls menu's Transfer opens the pad bound to the call; the number typed there
    // is nobody's the server knows.
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    main->dialPad().showTransferDialPad(call->callId());
    auto* pad = main->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    QTest::keyClicks(pad, QStringLiteral("5999"));
    ASSERT_EQ(pad->dialPadText(), QStringLiteral("5999"));
    auto& alerts = VQX3AlertHandler::sharedInstance();
    alerts.closeAllAlerts();
    int failures = 0;
    const ObserverToken failed = NotificationCenter::defaultCenter().addObserver(
        VQX3NotificationCallTransferDidFail, [&](const Notification&) { ++failures; });
    auto* transfer = pad->findChild<QAbstractButton*>(VQX3AutomationDialPadTransferButtonIdentifier);
    ASSERT_TRUE(transfer && transfer->isVisible() && transfer->isEnabled());
    QTest::mouseClick(transfer, Qt::LeftButton);
    // The refusal comes in the far end's NOTIFY. When that NOTIFY overtakes the answer to
    // the REFER, the agent refuses it (491) and this far end gives up telling: it either
    // stays silent, and the transfer fails once it has been silent for ten seconds, or it
    // hangs up its side of the call, and there is no call left to keep.
    constexpr int SilentFarEndPatience = 10000 + Patience;
    const auto reportRefused = [&] { return carol->output().contains(QStringLiteral("transfer failure: 491")); };
    ASSERT_TRUE(runUntil(
        [&] {
            return !alerts.openAlerts().isEmpty() || (reportRefused() && sessions()->sortedCallSessions().isEmpty());
        },
        SilentFarEndPatience))
        << carol->output().toStdString();
    if (alerts.openAlerts().isEmpty()) {
        EXPECT_EQ(failures, 0) << "a call the far end hung up is not said to have failed a transfer";
        return;
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(runUntil([&] { return endedCalls(*carol) > ended; }, 2000)) << carol->output().toStdString();
    EXPECT_EQ(call->callState(), KXCallState::Established);
    EXPECT_EQ(sessions()->sortedCallSessions().size(), 1);
    alerts.closeAllAlerts();

    // The call goes on: the user hangs up from its row and the far end hears it.
    ASSERT_TRUE(press(VQX3AutomationCallStackActiveItemDropCallButtonIdentifier));
    EXPECT_TRUE(runUntil([&] { return endedCalls(*carol) > ended; }, Patience)) << carol->output().toStdString();
}

TEST_F(OwnServersAppTest, TheSettingsDisplayNameIsWhatTheFarEndSeesOfTheUser) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(signIn(R"("sipDisplayName": "Alice Liddell",)"));
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient* far = startFarEnd(QStringLiteral("2002"));
    ASSERT_TRUE(far);
    // The number typed at the main window's dial pad, called with its call button.
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    main->toggleMainWindowDialPadWithString(QStringLiteral("2002"));
    auto* pad = main->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    ASSERT_EQ(pad->dialPadText(), QStringLiteral("2002"));
    QTest::mouseClick(pad->callButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return far->output().contains(QStringLiteral("Incoming call")); }, Patience))
        << far->output().toStdString();
    EXPECT_TRUE(far->output().contains(QStringLiteral("Alice Liddell"))) << far->output().toStdString();
    // Turned down there: the call says so until the user ends it.
    far->command(QStringLiteral("/hangup"));
    ASSERT_TRUE(runUntil([&] { return sessions()->sortedCallSessions().value(0)->callState() == KXCallState::Failed; },
                         Patience));
    ASSERT_TRUE(press(VQX3AutomationCallStackItemSubViewDropCallButtonIdentifier));
    EXPECT_TRUE(runUntil([&] { return sessions()->sortedCallSessions().isEmpty(); }, Patience));
}

TEST_F(OwnServersAppTest, AFarEndThatTakesSrtpOnlyWithFeedbackIsOfferedItAgainAndTheCallIsEncrypted) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    // SRTP offered, plain media accepted (the settings' default).
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped()) {
        return;
    }
    // baresip insisting on SRTP speaks it only in RTP/SAVPF, and refuses an RTP/SAVP offer.
    OutsideSipClient::Options options;
    options.mediaEncryption = QStringLiteral("srtp-mandf");
    OutsideSipClient* far = startFarEnd(QStringLiteral("2002"), options);
    ASSERT_TRUE(far);
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    main->toggleMainWindowDialPadWithString(QStringLiteral("2002"));
    auto* pad = main->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    QTest::mouseClick(pad->callButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return far->output().contains(QStringLiteral("Incoming call")); }, 2 * Patience))
        << far->output().toStdString();
    far->command(QStringLiteral("/accept"));
    ASSERT_TRUE(runUntil(
        [&] {
            const auto call = sessions()->sortedCallSessions().value(0);
            return call && call->callState() == KXCallState::Established;
        },
        Patience))
        << far->output().toStdString();
    EXPECT_TRUE(runUntil([&] { return far->output().contains(QStringLiteral("SRTP is Enabled")); }, Patience))
        << far->output().toStdString();
    EXPECT_EQ(sessions()->sortedCallSessions().size(), 1);
    ASSERT_TRUE(press(VQX3AutomationCallStackActiveItemDropCallButtonIdentifier));
    EXPECT_TRUE(runUntil([&] { return sessions()->sortedCallSessions().isEmpty(); }, Patience));
}

// The network of a machine on a LAN, which the test's namespace (loopback only) lacks:
// the merge asks that the network be up.
class NetworkUp : public NetworkStateSource {
public:
    class Target : public NetworkReachabilityTarget {
    public:
        bool flags(unsigned* flags) const override {
            *flags = NetworkReachabilityFlag::Reachable;
            return true;
        }
        bool setCallback(std::function<void(unsigned)>) override { return true; }
        bool schedule() override { return true; }
        void unschedule() override {}
    };
    std::unique_ptr<NetworkReachabilityTarget> createTarget(const QString&) override {
        return std::make_unique<Target>();
    }
    bool interfaceAddresses(QList<InterfaceAddressEntry>* entries) const override {
        InterfaceAddressEntry lan;
        lan.interfaceName = QStringLiteral("eth0");
        lan.isUp = true;
        lan.family = InterfaceAddressEntry::Family::IPv4;
        lan.address = QStringLiteral("192.0.2.10");
        *entries = {lan};
        return true;
    }
};

// The node of the menu tree with this automation name, if any.
std::shared_ptr<VQX3MenuNode> menuNode(const std::shared_ptr<VQX3MenuNode>& tree, const QString& name) {
    if (!tree) {
        return nullptr;
    }
    if (tree->automationIdentifier() == name) {
        return tree;
    }
    for (const auto& child : tree->children()) {
        if (auto found = menuNode(child, name)) {
            return found;
        }
    }
    return nullptr;
}

TEST_F(OwnServersAppTest, TwoAudioCallsMergeFromTheCallMenuIntoTheUsersOwnConferenceWithoutAVideoError) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    NetworkStateSource::setCurrent(std::make_shared<NetworkUp>());
    struct Restore {
        ~Restore() { NetworkStateSource::setCurrent(nullptr); }
    } restore;
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient* carol = startFarEnd(QStringLiteral("carol"));
    ASSERT_TRUE(carol);
    OutsideSipClient* bob = startFarEnd(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    // Both call; the user answers each from the incoming panel, which holds the first.
    for (OutsideSipClient* far : {carol, bob}) {
        far->command(QStringLiteral("/dial sip:alice@localhost"));
        ASSERT_TRUE(runUntil([&] { return sessions()->anyCallInAlertingState(); }, Patience))
            << far->output().toStdString();
        ASSERT_TRUE(press(VQX3AutomationIncomingCallAnswerButtonIdentifier));
        ASSERT_TRUE(runUntil([&] { return far->output().contains(QStringLiteral("Call established")); }, Patience))
            << far->output().toStdString();
    }
    std::shared_ptr<VQX3CallSession> active;
    std::shared_ptr<VQX3CallSession> held;
    ASSERT_TRUE(runUntil(
        [&] {
            active = sessions()->findActiveCall();
            held = sessions()->findHeldCall();
            return active && held && held->callState() == KXCallState::Held;
        },
        Patience));
    auto& alerts = VQX3AlertHandler::sharedInstance();
    alerts.closeAllAlerts();
    QStringList posted;
    std::vector<ObserverToken> observers;
    for (const QString& name : {QStringLiteral("VQX3CallDidFailToEscalateToVideoNotification"),
                                QStringLiteral("VQX3CallDidFailToDeescalateToAudioNotification")}) {
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [&posted, name](const Notification&) { posted << name; }));
    }

    // The active call's menu offers the merge with the held one.
    // (Opened as a person opens it, once the held call's hold has settled at both ends.)
    std::shared_ptr<VQX3MenuNode> menu;
    std::shared_ptr<VQX3MenuNode> merge;
    ASSERT_TRUE(runUntil(
        [&] {
            menu = app->userSession()->callMenuManager()->callMenuForCallSession(active);
            merge = menuNode(menu, VQX3AutomationCallMenuMergeCallIdentifier);
            return merge && merge->enabled();
        },
        Patience));
    const auto with = menuNode(merge, VQX3AutomationCallMenuMergeWithIdentifierFormat.arg(held->callId()));
    ASSERT_TRUE(with && with->onClickHandler());
    with->onClickHandler()(with);
    ASSERT_TRUE(runUntil([&] { return !alerts.openAlerts().isEmpty(); }, Patience));
    alerts.openAlerts().first()->pressButton(0);
    ASSERT_TRUE(runUntil(
        [&] {
            const auto all = sessions()->sortedCallSessions();
            return all.size() == 1 && all.first()->isConference();
        },
        Patience));
    EXPECT_FALSE(runUntil([&] { return !alerts.openAlerts().isEmpty(); }, 2000))
        << alerts.openAlerts().value(0)->title().toStdString() << " "
        << alerts.openAlerts().value(0)->message().toStdString();
    EXPECT_TRUE(posted.isEmpty()) << posted.join(QLatin1Char(' ')).toStdString();
    // Nobody's call ended: a screen reader is not told that one did.
    const QString said = VQX3Announcement::lastAnnouncement(VQX3Announcement::hostWindow());
    EXPECT_FALSE(said.contains(QStringLiteral("ended"))) << said.toStdString();
    EXPECT_EQ(endedCalls(*carol), 0) << carol->output().toStdString();
    EXPECT_EQ(endedCalls(*bob), 0) << bob->output().toStdString();
}

// The transferee is a SIP client that is not ours. Debian 12's baresip cannot take part:
// it reads the Refer-To of an attended transfer (the target with its Replaces header)
// with its angle bracket and without the dialog's tags, sends an INVITE no server can
// read, and reports the transfer failed once that INVITE times out. So the program must
// send a full Replaces and, when the far end cannot complete, say the transfer failed and
// keep the other call; a far end that completes it joins the two.
TEST_F(OwnServersAppTest, AnAttendedTransferFromTheCallMenuJoinsTheFarEndsOrSaysItFailed) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient::Options traced;
    traced.sipTrace = true;
    OutsideSipClient* carol = startFarEnd(QStringLiteral("carol"), traced);
    ASSERT_TRUE(carol);
    OutsideSipClient* bob = startFarEnd(QStringLiteral("bob"));
    ASSERT_TRUE(bob);
    for (OutsideSipClient* far : {carol, bob}) {
        far->command(QStringLiteral("/dial sip:alice@localhost"));
        ASSERT_TRUE(runUntil([&] { return sessions()->anyCallInAlertingState(); }, Patience))
            << far->output().toStdString();
        ASSERT_TRUE(press(VQX3AutomationIncomingCallAnswerButtonIdentifier));
        ASSERT_TRUE(runUntil([&] { return far->output().contains(QStringLiteral("Call established")); }, Patience))
            << far->output().toStdString();
    }
    std::shared_ptr<VQX3CallSession> active;
    std::shared_ptr<VQX3CallSession> held;
    ASSERT_TRUE(runUntil(
        [&] {
            active = sessions()->findActiveCall();
            held = sessions()->findHeldCall();
            return active && held && held->callState() == KXCallState::Held;
        },
        Patience));
    auto& alerts = VQX3AlertHandler::sharedInstance();
    alerts.closeAllAlerts();
    int failures = 0;
    const ObserverToken failed = NotificationCenter::defaultCenter().addObserver(
        VQX3NotificationCallTransferDidFail, [&](const Notification&) { ++failures; });
    const int bobCalls = int(bob->output().count(QStringLiteral("Call established")));

    // The active call's menu: Transfer Call, to the held one (Carol, who gets the
    // request), confirmed.
    std::shared_ptr<VQX3MenuNode> to;
    ASSERT_TRUE(runUntil(
        [&] {
            const auto menu = app->userSession()->callMenuManager()->callMenuForCallSession(active);
            to = menuNode(menu, VQX3AutomationCallMenuTransferToIdentifierFormat.arg(held->callId()));
            return to && to->enabled() && to->onClickHandler();
        },
        Patience));
    to->onClickHandler()(to);
    ASSERT_TRUE(runUntil([&] { return !alerts.openAlerts().isEmpty(); }, Patience));
    alerts.openAlerts().first()->pressButton(0);

    // The request names Bob's call in full: its Call-ID and both tags.
    static const QRegularExpression referTo(
        QStringLiteral(R"(Refer-To: <sip:bob@localhost\?Replaces=[^%>]+%3bfrom-tag%3d[^%>]+%3bto-tag%3d[^>]+>)"),
        QRegularExpression::CaseInsensitiveOption);
    ASSERT_TRUE(runUntil([&] { return referTo.match(carol->output()).hasMatch(); }, Patience))
        << carol->output().toStdString();

    // Joined (the user's calls end, Bob talks to Carol) or failed (said once, Bob's call
    // goes on); the far end's INVITE may take its whole 32 s to time out.
    const auto joined = [&] {
        return sessions()->sortedCallSessions().isEmpty() &&
               bob->output().count(QStringLiteral("Call established")) > bobCalls;
    };
    ASSERT_TRUE(runUntil([&] { return joined() || failures > 0; }, 32000 + 2 * Patience))
        << carol->output().toStdString() << bob->output().toStdString();
    if (failures > 0) {
        EXPECT_EQ(failures, 1);
        EXPECT_TRUE(runUntil([&] { return !alerts.openAlerts().isEmpty(); }, Patience));
        EXPECT_EQ(active->callState(), KXCallState::Established);
        EXPECT_EQ(endedCalls(*bob), 0) << bob->output().toStdString();
        alerts.closeAllAlerts();
        // Carol's client hangs up once its own call times out; then Bob's is the one row,
        // which the user ends.
        ASSERT_TRUE(runUntil([&] { return sessions()->sortedCallSessions().size() == 1; }, 32000 + Patience));
        ASSERT_EQ(sessions()->sortedCallSessions().first(), active);
        ASSERT_TRUE(press(VQX3AutomationCallStackActiveItemDropCallButtonIdentifier));
        EXPECT_TRUE(runUntil([&] { return endedCalls(*bob) > 0; }, Patience)) << bob->output().toStdString();
    }
}

// The far end's media ports, below any the user's agent takes and beside the relay's.
const QString FarEndMediaPorts = QStringLiteral("900-999");
// The user's machine on a LAN.
const QString LanAddress = QStringLiteral("192.0.2.1");

// Cuts the direct path between the user and the far end's media, as a NAT between them
// does: only the relay's ports reach its media ports, and they reach only the relay's.
// (The namespace's own routing rules, looked up before its local table.) The user's
// machine is on a LAN: an address of its own and a default route, which the agent offers.
bool cutTheDirectMediaPath(QString* error) {
    const QString ip =
        QFile::exists(QStringLiteral("/usr/sbin/ip")) ? QStringLiteral("/usr/sbin/ip") : QStringLiteral("ip");
    const auto words = [](const QString& line) { return line.split(QLatin1Char(' ')); };
    const QString relay = RelayServer::RelayPorts;
    const QString media = FarEndMediaPorts;
    const QList<QStringList> steps = {
        words(QStringLiteral("link add lan0 type veth peer name lan1")),
        words(QStringLiteral("addr add %1/24 dev lan0").arg(LanAddress)),
        words(QStringLiteral("link set lan1 up")),
        words(QStringLiteral("link set lan0 up")),
        words(QStringLiteral("route add default dev lan0")),
        words(QStringLiteral("rule add pref 100 lookup local")),
        words(QStringLiteral("rule del pref 0")),
        words(QStringLiteral("rule add pref 10 sport %1 dport %2 lookup local").arg(relay, media)),
        words(QStringLiteral("rule add pref 11 sport %1 dport %2 lookup local").arg(media, relay)),
        words(QStringLiteral("rule add pref 12 dport %1 blackhole").arg(media)),
        words(QStringLiteral("rule add pref 13 sport %1 blackhole").arg(media)),
    };
    for (const QStringList& step : steps) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(ip, step);
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            *error = step.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromUtf8(process.readAll());
            return false;
        }
    }
    return true;
}

// The lines of what a far end printed: its SIP trace left out (each message between the
// trace's colour codes), the status line, which it rewrites in place, kept at the start
// and end of each stretch, and its echo of a command as it is typed kept once whole.
QStringList farEndLines(const QString& output) {
    static const QRegularExpression status(QStringLiteral(R"(^\[\d+:\d\d:\d\d\] audio=)"));
    QStringList lines;
    QString lastStatus;
    bool inTrace = false;
    for (const QString& raw : output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.startsWith(QStringLiteral("\x1b[36;1m#"))) {
            inTrace = true;
        } else if (inTrace) {
            inTrace = line != QStringLiteral("\x1b[;m");
        } else if (status.match(line).hasMatch()) {
            if (lastStatus.isEmpty()) {
                lines << line;
            }
            lastStatus = line;
        } else {
            if (!lastStatus.isEmpty() && lines.constLast() != lastStatus) {
                lines << lastStatus;
            }
            lastStatus.clear();
            lines << line;
        }
    }
    if (!lastStatus.isEmpty() && lines.constLast() != lastStatus) {
        lines << lastStatus;
    }
    QStringList whole;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!(lines[i].startsWith(QLatin1Char('/')) && i + 1 < lines.size() && lines[i + 1].startsWith(lines[i]))) {
            whole << lines[i];
        }
    }
    return whole;
}

// The session descriptions in a far end's SIP trace, each under its message's first line
// and the way it went: the offers and answers of its calls, with their ICE candidates.
QString sessionDescriptions(const QString& trace) {
    static const QRegularExpression startLine(QStringLiteral(R"(^(SIP/2\.0 \d{3}\b.*|[A-Z]+ \S+ SIP/2\.0)$)"));
    static const QRegularExpression descriptionLine(QStringLiteral("^[a-z]="));
    QString found;
    QString way;
    QString message;
    bool inBody = false;
    for (const QString& raw : trace.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.contains(QStringLiteral(" -> "))) {
            way = line;
        } else if (startLine.match(line).hasMatch()) {
            message = line + QStringLiteral(" (") + way + QLatin1Char(')');
        } else if (line == QStringLiteral("v=0")) {
            found += message + QLatin1Char('\n');
            inBody = true;
        }
        inBody = inBody && descriptionLine.match(line).hasMatch();
        if (inBody) {
            found += QStringLiteral("    ") + line + QLatin1Char('\n');
        }
    }
    return found;
}

// The relay's log without the lines of the connections that checked it was listening.
QStringList relayLines(const QString& output) {
    static const QRegularExpression probe(QStringLiteral(
        R"(tcp or tls connected to: |session \d+: (TCP socket closed remotely|(peer )?usage: realm=<[^>]*>, username=<>, rp=0, rb=0, sp=0, sb=0$|closed \(2nd stage\), user <> ))"));
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!probe.match(line).hasMatch()) {
            lines << line;
        }
    }
    return lines;
}

QString lastLines(const QStringList& lines, int count) {
    return lines.mid(std::max(0, int(lines.size()) - count)).join(QLatin1Char('\n'));
}

// What tells why a call's sound did not go through the relay: the offers and answers as
// the far end sent and received them, what the user's agent counted of the sound, the
// program's warnings and errors, and the tails of the far end's and the relay's logs.
std::string relayDiagnostics(const std::shared_ptr<VQX3CallSession>& call, OutsideSipClient& farEnd, RelayServer& relay,
                             const TestSupport::LogCapture& log) {
    QString text = QStringLiteral("\n--- offers and answers, as the far end sent and received them:\n") +
                   sessionDescriptions(farEnd.output());
    text += QStringLiteral("--- the user's agent counted: ");
    auto details = std::make_shared<std::shared_ptr<KXAudioDetails>>();
    auto read = std::make_shared<bool>(false);
    if (call && call->call()) {
        call->call()->readAudioDetailsWithCompletionHandler(
            [details, read](const std::shared_ptr<KXAudioDetails>& measured) {
                *details = measured;
                *read = true;
            });
        runUntil([&] { return *read; }, 2000);
    }
    if (const auto& measured = *details) {
        text += QStringLiteral("%1 packets sent, %2 received (%3)\n")
                    .arg(measured->numberOfPacketsTransmitted)
                    .arg(measured->numberOfPacketsReceived)
                    .arg(measured->codec);
    } else {
        text += call ? QStringLiteral("nothing (the call is not talking)\n") : QStringLiteral("nothing (no call)\n");
    }
    QStringList warnings;
    for (const auto& [level, line] : log.lines()) {
        if (level >= KXULogLevel::Warn) {
            warnings << line;
        }
    }
    text += QStringLiteral("--- the program's warnings and errors, last ones:\n") + lastLines(warnings, 30);
    text += QStringLiteral("\n--- the far end's output (its SIP trace left out), last lines:\n") +
            lastLines(farEndLines(farEnd.output()), 60);
    text += QStringLiteral("\n--- the relay's output, last lines:\n") + lastLines(relayLines(relay.output()), 100);
    return text.toStdString();
}

TEST_F(OwnServersAppTest, MediaGoesThroughTheRelayWhenTheFarEndCannotBeReachedDirectly) {
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    if (!RelayServer::isInstalled()) {
        GTEST_SKIP() << "TURN test skipped: coturn is not installed";
    }
    QString error;
    ASSERT_TRUE(cutTheDirectMediaPath(&error)) << error.toStdString();
    RelayServer relay;
    ASSERT_TRUE(relay.start(QStringLiteral("alice-relay"), QStringLiteral("relay-secret"), LanAddress))
        << relay.error().toStdString();
    TestSupport::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(signIn(R"("iceEnabled": true, "turnServer": "127.0.0.1:3478",
        "turnUsername": "alice-relay", "turnPassword": "relay-secret",)"));
    if (IsSkipped()) {
        return;
    }
    OutsideSipClient::Options options;
    options.ice = true;
    options.mediaPorts = FarEndMediaPorts;
    // Its trace holds the offer and answer, which a failure prints.
    options.sipTrace = true;
    OutsideSipClient* carol = startFarEnd(QStringLiteral("carol"), options);
    ASSERT_TRUE(carol);
    carol->command(QStringLiteral("/dial sip:alice@localhost"));
    ASSERT_TRUE(press(VQX3AutomationIncomingCallAnswerButtonIdentifier)) << carol->output().toStdString();
    const auto why = [&] { return relayDiagnostics(sessions()->sortedCallSessions().value(0), *carol, relay, log); };
    ASSERT_TRUE(runUntil([&] { return carol->output().contains(QStringLiteral("Call established")); }, Patience))
        << why();
    // The sound goes both ways, and only through the relay can it: the far end hears
    // the user (its status line counts what it receives and sends), and the relay
    // forwarded it.
    static const QRegularExpression status(QStringLiteral(R"(audio=(\d+)/(\d+) \(bit/s\))"));
    const auto farEndHearsAndSends = [&] {
        const QString output = carol->output();
        const auto last = status.match(output, output.lastIndexOf(QStringLiteral("audio=")));
        return last.hasMatch() && last.captured(1).toInt() > 0 && last.captured(2).toInt() > 0;
    };
    ASSERT_TRUE(runUntil(
        [&] {
            const auto used = relay.usage();
            return farEndHearsAndSends() && used.toPeers > 50 && used.fromPeers > 50;
        },
        4 * Patience))
        << why();
    const auto call = sessions()->sortedCallSessions().value(0);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->callState(), KXCallState::Established);
    EXPECT_FALSE(log.contains(QStringLiteral("relay-secret"))) << "the relay's password is never logged";
    ASSERT_TRUE(press(VQX3AutomationCallStackActiveItemDropCallButtonIdentifier));
    EXPECT_TRUE(runUntil([&] { return endedCalls(*carol) > 0; }, Patience)) << carol->output().toStdString();
}

} // namespace own_servers_app
