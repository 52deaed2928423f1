// The call stack and the call menus following calls on the simulated call server.

#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/CallUI/VQX3RemoteAvatar.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackActiveItemViewController.h"
#include "Sources/CallUI/VQX3CallStackDragAndDropItemView.h"
#include "Sources/CallUI/VQX3CallStackItemSubView.h"
#include "Sources/CallUI/VQX3CallStackItemViewController.h"
#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/Calls/VQX3CallMenuFeatureIdentifiers.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include "support/TestSupport.h"
#include "Sources/Contacts/ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerContactsSession.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

namespace {

// A second registered client that answers the calls offered to it.
class CallStackFarEnd : public KXCallServiceDelegate {
public:
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override {
        incoming = call;
        call->accept();
    }
    std::shared_ptr<KXCall> incoming;
};

// Every part of a row that can be seen, in the order they stack (the list of children),
// with where it stands in the row: two rows with the same list are built alike.
QStringList visibleParts(QWidget* row) {
    QStringList parts;
    for (QWidget* part : row->findChildren<QWidget*>()) {
        if (part->isVisibleTo(row)) {
            const QRect at(part->mapTo(row, QPoint()), part->size());
            parts << QStringLiteral("%1 %2 %3,%4 %5x%6")
                         .arg(QString::fromLatin1(part->metaObject()->className()), part->objectName())
                         .arg(at.x())
                         .arg(at.y())
                         .arg(at.width())
                         .arg(at.height());
        }
    }
    return parts;
}

// Where two drawings differ, if they do: their sizes, or the rectangle of the pixels
// that differ; empty when they are the same.
std::string drawingDifference(const QImage& drawn, const QImage& wanted) {
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = wanted.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) {
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height())
            .toStdString();
    }
    QRect differs;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                differs |= QRect(x, y, 1, 1);
            }
        }
    }
    return differs.isNull() ? std::string()
                            : QStringLiteral("pixels differ in %1x%2 at %3,%4")
                                  .arg(differs.width())
                                  .arg(differs.height())
                                  .arg(differs.x())
                                  .arg(differs.y())
                                  .toStdString();
}

class CallStackTest : public CallEngineTest {
protected:
    inline static const QString Bob = QStringLiteral("bob@lorimel.test");

    void SetUp() override {
        CallEngineTest::SetUp();
        screen = std::make_shared<ScreenStateSource>();
        ScreenStateSource::setCurrent(screen);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        session = std::make_shared<TestSupport::GivenSession>(manager);
        // The camera the video button follows; attached as the application's object
        // graph attaches it.
        session->deviceManager = VQX3Container::defaultContainer()->component<VQX3Devices>();
        if (session->deviceManager) {
            session->deviceManager->setupMediaInterfaces();
        }
        callMenus = TestSupport::givenCallMenus(session);
        menus = callMenus->callMenuManager();
        stack = new VQX3CallStackViewController(session, callMenus, window.get());
        layout->addWidget(stack);
        layout->addStretch(1);
        window->resize(320, 320);
        window->show();
        // The main window resizes the list when it says it will change; here the test does.
        resizing = NotificationCenter::defaultCenter().addObserver(
            VQX3CallStackViewWillResizeNotification, [this](const Notification&) {
                if (stack) {
                    stack->updateViewHeightWithCompletionHandler({});
                }
            });
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (bob) {
            if (bobEvents->incoming) {
                bobEvents->incoming->end();
            }
            bob->stop();
        }
        manager->endAllCalls();
        settle();
        resizing = {};
        window.reset();
        session.reset();
        menus.reset();
        callMenus.reset();
        CallEngineTest::TearDown();
        ScreenStateSource::setCurrent(nullptr);
    }
    void registerBob() {
        server->addAccount(Bob, QStringLiteral("bob-secret"), QStringLiteral("Bob Brandt"));
        KXUserConfiguration configuration;
        configuration.address = Bob;
        configuration.password = QStringLiteral("bob-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        bob = KXUser::create(configuration, server);
        bob->callService()->setDelegate(bobEvents);
        bob->start();
        ASSERT_TRUE(TestSupport::runUntil([this] { return bob->isRegistered(); }));
    }
    // A held call to the test line and a call with Bob, talking.
    std::pair<std::shared_ptr<VQX3CallSession>, std::shared_ptr<VQX3CallSession>> heldAndActive() {
        auto held = placeAnsweredCall();
        held->holdCall();
        settle();
        auto active = manager->startCallWithNumber(Bob, std::nullopt, nullptr);
        EXPECT_TRUE(waitUntilStarted(active));
        EXPECT_TRUE(TestSupport::runUntil([&] { return active->callState() == KXCallState::Established; }));
        settle();
        return {held, active};
    }
    VQX3CallStackItemViewController* row(const std::shared_ptr<VQX3CallSession>& session) const {
        return stack->itemViewControllerForCallID(session->callId());
    }
    VQX3CallStackActiveItemViewController* activeRow(const std::shared_ptr<VQX3CallSession>& session) const {
        return dynamic_cast<VQX3CallStackActiveItemViewController*>(row(session));
    }
    // A call into the meeting on 7000, talking, the local user its moderator, with its active row.
    std::shared_ptr<VQX3CallSession> moderatedMeetingCall() {
        auto call = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
        const bool talking = call && waitUntilStarted(call) && TestSupport::runUntil([&] {
                                 return call->callState() == KXCallState::Established && call->conference() &&
                                        call->conference()->isLocalUserModerator() && activeRow(call);
                             });
        settle();
        return talking ? call : nullptr;
    }
    static std::shared_ptr<VQX3MenuNode> entry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
        for (const auto& child : tree ? tree->children() : QList<std::shared_ptr<VQX3MenuNode>>()) {
            if (child->automationIdentifier() == automation) {
                return child;
            }
            if (auto found = entry(child, automation)) {
                return found;
            }
        }
        return nullptr;
    }
    static QStringList titles(const std::shared_ptr<VQX3MenuNode>& node) {
        QStringList list;
        for (const auto& child : node ? node->children() : QList<std::shared_ptr<VQX3MenuNode>>()) {
            list << child->title();
        }
        return list;
    }
    std::shared_ptr<VQX3Alert> openAlert() {
        std::shared_ptr<VQX3Alert> found;
        TestSupport::runUntil([&] {
            const auto open = VQX3AlertHandler::sharedInstance().openAlerts();
            found = open.isEmpty() ? nullptr : open.last();
            return found != nullptr;
        });
        return found;
    }
    void grab(const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty()) {
            stack->updateViewHeightWithCompletionHandler({}, false);
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::shared_ptr<ScreenStateSource> screen;
    std::shared_ptr<VQX3CallMenuManager> menus;
    std::shared_ptr<TestSupport::GivenCallMenus> callMenus;
    std::shared_ptr<TestSupport::GivenSession> session;
    std::unique_ptr<QWidget> window;
    VQX3CallStackViewController* stack = nullptr;
    ObserverToken resizing;
    std::shared_ptr<KXUser> bob;
    std::shared_ptr<CallStackFarEnd> bobEvents = std::make_shared<CallStackFarEnd>();
};

} // namespace

TEST_F(CallStackTest, ABusyFarEndIsSaidOnTheRowUntilTheUserEndsTheCall) {
    auto session = manager->startCallWithNumber(BusyNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    settle();
    ASSERT_TRUE(waitUntilStarted(session));
    auto* outgoing = row(session);
    ASSERT_TRUE(outgoing);
    EXPECT_TRUE(outgoing->contentSubView()->timerTextField()->isHidden()) << "nothing to say while it rings";
    advance(0.5);
    ASSERT_TRUE(TestSupport::runUntil([&] {
        auto* now = row(session);
        return now && now->contentSubView()->timerTextField() &&
               now->contentSubView()->timerTextField()->text() == QStringLiteral("Busy");
    })) << "the row says the far end is busy";
    auto* busy = row(session);
    EXPECT_FALSE(busy->contentSubView()->timerTextField()->isHidden());
    EXPECT_EQ(busy->contentSubView()->content(), VQX3CallStackRules::Content::Outgoing);
    busy->contentSubView()->dropCallButton()->click();
    settle();
    EXPECT_FALSE(row(session)) << "ending it takes the row away";
}

TEST_F(CallStackTest, AnOutgoingCallTurnsFromAPlainRowIntoTheActiveRowAndHoldTurnsItBack) {
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    settle();
    ASSERT_TRUE(waitUntilStarted(session));
    auto* ringing = row(session);
    ASSERT_TRUE(ringing);
    EXPECT_FALSE(ringing->isActiveRow());
    EXPECT_EQ(ringing->contentSubView()->content(), VQX3CallStackRules::Content::Outgoing);
    const int reloads = stack->reloadCount();
    NotificationCenter::defaultCenter().post(VQX3CallDidStartNotification, session->callId());
    EXPECT_EQ(row(session), ringing) << "a second start keeps the plain row";
    EXPECT_EQ(stack->reloadCount(), reloads) << "and does not reload the list";

    advance(0.5);
    advance(2.0);
    ASSERT_EQ(session->callState(), KXCallState::Established);
    auto* active = activeRow(session);
    ASSERT_TRUE(active) << "the established call gets the active row";
    EXPECT_EQ(active->callTimerTextField()->text(), QStringLiteral("0:00"));
    // The row hears the video gate through the video feature manager, whose poll of the
    // gate runs only while someone observes it there.
    auto& videoGates = this->session->videoFeatureManager();
    EXPECT_TRUE(videoGates.hasTimerForName(VQX3NotificationVideoCallCanBeStarted));
    advance(3.0);
    EXPECT_EQ(active->callTimerTextField()->text(), QStringLiteral("0:03")) << "the timer runs";
    EXPECT_FLOAT_EQ(stack->expectedCallStackViewHeight(), 108 + 2);
    EXPECT_TRUE(TestSupport::runUntil([&] { return stack->height() == 110; })) << "the list grows to its row";
    // Another call ringing at its far end leaves this row's timer alone.
    NotificationCenter::defaultCenter().post(VQX3CallDidBeginRemoteAlertingNotification, session->callId() + 1);
    EXPECT_EQ(active->callTimerTextField()->text(), QStringLiteral("0:03"));

    active->pauseButton()->click();
    settle();
    ASSERT_EQ(session->callState(), KXCallState::Held);
    auto* held = row(session);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->isActiveRow()) << "held: a plain row again";
    EXPECT_EQ(held->contentSubView()->content(), VQX3CallStackRules::Content::OnHold);
    EXPECT_TRUE(held->contentSubView()->pauseCallButton()->state());
    EXPECT_TRUE(held->contentSubView()->timerTextField()->text().startsWith(QStringLiteral("Hold ")));
    auto* heldItem = dynamic_cast<VQX3CallStackItemView*>(held->view());
    ASSERT_TRUE(heldItem);
    auto* dimmed = qobject_cast<QGraphicsOpacityEffect*>(heldItem->avatarView()->graphicsEffect());
    ASSERT_TRUE(dimmed) << "a held call's picture is dimmed";
    EXPECT_DOUBLE_EQ(dimmed->opacity(), 0.75);
    EXPECT_FLOAT_EQ(stack->expectedCallStackViewHeight(), 44 + 2);

    EXPECT_TRUE(TestSupport::runUntil([&] {
        return !videoGates.hasTimerForName(VQX3NotificationVideoCallCanBeStarted);
    })) << "the active row that went no longer observes the gate";

    held->contentSubView()->pauseCallButton()->click();
    settle();
    ASSERT_EQ(session->callState(), KXCallState::Established);
    active = activeRow(session);
    ASSERT_TRUE(active) << "resumed: the active row again";
    EXPECT_TRUE(videoGates.hasTimerForName(VQX3NotificationVideoCallCanBeStarted));
    active->dropCallButton()->click();
    settle();
    EXPECT_FALSE(row(session));
    EXPECT_FALSE(stack->tableView()) << "the last row takes the rows' container with it";
    EXPECT_TRUE(TestSupport::runUntil([&] { return stack->height() == 0; }));
    // Ending a call that has ended already is harmless.
    manager->endCallWithId(session->callId());
    session->endCall();
    settle();
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}

TEST_F(CallStackTest, AnAutoAnsweredIncomingCallGetsTheActiveRowAtOnce) {
    screen->deliver(ScreenStateEvent::ScreenUnlocked);
    SimulatedIncomingCallDetails details;
    details.canAutoAnswer = true;
    ASSERT_NE(server->placeIncomingCall(QStringLiteral("5000"), QStringLiteral("Test Line"), Alice, details), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    settle();
    auto session = manager->sortedCallSessions().first();
    EXPECT_FALSE(row(session)) << "no plain row while it rings to be answered";
    advance(1.0);
    ASSERT_EQ(session->callState(), KXCallState::Established);
    auto* active = activeRow(session);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->callTitleTextField()->accessibleName(), QStringLiteral("Test Line"));
}

TEST_F(CallStackTest, TheActiveRowsNameFillsTheWidthItIsGivenAndIsCutOnlyWhenItDoesNotFit) {
    screen->deliver(ScreenStateEvent::ScreenUnlocked);
    SimulatedIncomingCallDetails details;
    details.canAutoAnswer = true;
    const QString name = QStringLiteral("Lorimel Test Line of the Northern Regional Office");
    ASSERT_NE(server->placeIncomingCall(QStringLiteral("5000"), name, Alice, details), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    settle();
    advance(1.0);
    auto* active = activeRow(manager->sortedCallSessions().first());
    ASSERT_TRUE(active);
    QLabel* title = active->callTitleTextField();
    const auto fillsItsRow = [&] {
        return title->text().endsWith(QChar(0x2026)) &&
               title->fontMetrics().horizontalAdvance(title->text()) > title->width() * 3 / 4;
    };
    EXPECT_TRUE(TestSupport::runUntil(fillsItsRow))
        << "cut to the row's width, not to a narrower one: " << title->text().toStdString();
    EXPECT_EQ(title->accessibleName(), name) << "a screen reader still reads it whole";

    window->resize(900, 320);
    EXPECT_TRUE(TestSupport::runUntil([&] { return title->text() == name; }))
        << "a wide row shows it whole: " << title->text().toStdString();
    window->resize(320, 320);
    EXPECT_TRUE(TestSupport::runUntil(fillsItsRow)) << "narrowed again, it is cut again";
}

TEST(CallStackHeldRowTest, TheHeldNameIsCutToTheRoomLeftBesideTheTimerAndOnlyThen) {
    // The held row at the main window's default width: the name is shortened only when
    // it does not fit beside the timer and the buttons, and again whenever that room
    // changes (the timer's text grows, the row narrows).
    // Made apart and then put in its row, as the row controller does.
    auto* made = new VQX3CallStackItemSubView(VQX3CallStackRules::Content::OnHold);
    made->setTimerText(QStringLiteral("Hold 0:01"));
    made->setDisplayName(QStringLiteral("Lorimel Test Line"));
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(46, 0, 0, 0);
    layout->addWidget(made, 1);
    row.resize(420, 44);
    row.show();
    VQX3CallStackItemSubView& held = *made;
    QLabel* name = held.displayNameTextField();
    EXPECT_TRUE(TestSupport::runUntil([&] { return name->text() == QStringLiteral("Lorimel Test Line"); }))
        << "it fits, so it is shown whole: " << name->text().toStdString();
    EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
    EXPECT_LE(name->geometry().right(), held.timerTextField()->geometry().left() - 14) << "clear of the timer";

    const QString longName = QStringLiteral("Lorimel Test Line of the Northern Regional Office in the Old Town");
    held.setDisplayName(longName);
    held.setTimerText(QStringLiteral("Hold 1:02:03"));
    const auto cutToItsRoom = [&] {
        return name->text().endsWith(QChar(0x2026)) &&
               name->fontMetrics().horizontalAdvance(name->text()) <= name->width() &&
               name->fontMetrics().horizontalAdvance(name->text()) >
                   name->width() - 4 * name->fontMetrics().averageCharWidth();
    };
    EXPECT_TRUE(TestSupport::runUntil(cutToItsRoom)) << name->text().toStdString();
    EXPECT_EQ(name->accessibleName(), longName);
    row.resize(330, 44);
    EXPECT_TRUE(TestSupport::runUntil(cutToItsRoom)) << "narrowed: cut again to the new room";
    EXPECT_LE(name->geometry().right(), held.timerTextField()->geometry().left() - 14);
}

TEST_F(CallStackTest, TheButtonsAndTheirTooltipsFollowTheCallsCapabilities) {
    auto incoming = receiveCall(QStringLiteral("5000"), QStringLiteral("Test Line"));
    ASSERT_TRUE(incoming);
    auto* ringing = row(incoming);
    ASSERT_TRUE(ringing);
    auto* content = ringing->contentSubView();
    ASSERT_EQ(content->content(), VQX3CallStackRules::Content::Incoming);
    EXPECT_EQ(content->answerCallButton()->customToolTip(), QStringLiteral("Answer Audio Call"));
    EXPECT_EQ(content->dropCallButton()->customToolTip(), QStringLiteral("Ignore call"));
    EXPECT_FALSE(content->answerVideoCallButton()->isVisible()) << "no video to accept";
    EXPECT_EQ(content->answerCallButton()->accessibleName(), QStringLiteral("Answer Audio Call"))
        << "a screen reader hears what the button does";
    content->answerCallButton()->click();
    settle();
    ASSERT_EQ(incoming->callState(), KXCallState::Established);
    auto* active = activeRow(incoming);
    ASSERT_TRUE(active);

    EXPECT_EQ(active->dropCallButton()->customToolTip(), QStringLiteral("End call"));
    EXPECT_EQ(active->dialpadButton()->customToolTip(), QStringLiteral("Keypad"));
    EXPECT_EQ(active->midCallMenuButton()->customToolTip(), QStringLiteral("More options..."));
    EXPECT_EQ(active->pauseButton()->customToolTip(), QStringLiteral("Hold call"));
    EXPECT_TRUE(active->pauseButton()->isEnabled());
    EXPECT_FALSE(active->videoButton()->isEnabled()) << "video is not enabled in this configuration";
    EXPECT_EQ(active->videoButton()->customToolTip(), QStringLiteral("Video must be enabled in settings"));
    EXPECT_EQ(active->muteButton()->customToolTip(), QStringLiteral("Mute call"));
    EXPECT_EQ(active->view()->accessibleName(), QStringLiteral("Call Stack Active"));
    EXPECT_EQ(active->muteButton()->accessibleName(), QStringLiteral("Mute call"));
    active->muteButton()->click();
    settle();
    EXPECT_TRUE(incoming->media().isAudioMuted());
    EXPECT_TRUE(active->muteButton()->state());
    EXPECT_EQ(active->muteButton()->customToolTip(), QStringLiteral("Unmute Call")) << "names what it now offers";
    EXPECT_EQ(active->muteButton()->accessibleName(), QStringLiteral("Unmute Call"));

    // A hold the server refuses leaves the active row, its button off and offering hold.
    server->setRequestFailure(SimulatedCallServer::CallRequest::Hold, 305);
    active->pauseButton()->click();
    settle();
    EXPECT_EQ(activeRow(incoming), active);
    EXPECT_FALSE(active->pauseButton()->state());
    EXPECT_EQ(active->pauseButton()->customToolTip(), QStringLiteral("Hold call"));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    server->clearRequestFailure(SimulatedCallServer::CallRequest::Hold);
    grab(QStringLiteral("call-stack-active-row"));
}

TEST_F(CallStackTest, DraggingTheHeldCallOntoTheActiveOneOffersToMergeThem) {
    registerBob();
    const auto calls = heldAndActive();
    const auto& held = calls.first;
    const auto& active = calls.second;
    ASSERT_TRUE(activeRow(active));
    ASSERT_TRUE(row(held) && !row(held)->isActiveRow());
    EXPECT_EQ(stack->itemViewControllers(), QList<VQX3CallStackItemViewController*>({row(active), row(held)}))
        << "newest first";
    grab(QStringLiteral("call-stack-two-calls"));

    // The held row is the second row.
    std::unique_ptr<QMimeData> dragged(stack->mimeDataForRowIndexes({1}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(VQX3CallStackRules::draggedCallId(dragged.get(), true), held->callId());
    // Its badge while dragged and over a row that takes it: the far end's picture and
    // name, framed blue and orange.
    for (const auto& [type, border] :
         {std::pair{VQX3CallStackRules::CallDragImagePasteboardType, QStringLiteral("VQX3MidBlue")},
          std::pair{VQX3CallStackRules::CallDropImagePasteboardType, QStringLiteral("VQX3MidOrange")}}) {
        const QImage badge = QImage::fromData(dragged->data(type));
        ASSERT_FALSE(badge.isNull()) << type.toStdString();
        EXPECT_EQ(badge.height(), 34);
        EXPECT_EQ(badge.pixelColor(badge.width() / 2, 0).name(), VQX3ColorExtension::colorForKeyPath(border).name())
            << type.toStdString();
        EXPECT_EQ(badge.pixelColor(1, 1).name(),
                  VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name());
    }
    EXPECT_FALSE(activeRow(active)->callAcceptsDropWithDraggingInfo({dragged.get(), false}))
        << "the same data from another program is refused";
    EXPECT_FALSE(row(held)->callAcceptsDropWithDraggingInfo({dragged.get(), true})) << "not onto itself";
    ASSERT_TRUE(activeRow(active)->callAcceptsDropWithDraggingInfo({dragged.get(), true}));
    activeRow(active)->performCallDropOperation({dragged.get(), true}, window.get());
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("Do you want to merge the call")))
        << alert->message().toStdString();
    alert->pressButton(0);
    EXPECT_TRUE(TestSupport::runUntil([&] { return active->isConference(); })) << "MERGE merges";
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}

// A call dragged as a person drags it. On a platform that runs drags (X) the pointer
// stays hidden wherever the drag goes, except over a row that refuses the call (its own),
// which shows the not-allowed pointer until the drag leaves it; over a row that takes it
// the drag's picture turns to the drop badge, and back as the drag leaves. Qt's drag
// draws the picture it has when it starts and only moves it after, so the drop badge is
// drawn as the pointer, in the drag badge's place, while the drag badge is hidden. The
// headless platform runs no drag at all: it ends at once, showing nothing, which is why
// the row tests drive a drag's events by hand.
TEST_F(CallStackTest, ADraggedCallHidesThePointerAndTurnsItsPictureOnlyOverARowThatTakesIt) {
    registerBob();
    const auto calls = heldAndActive();
    QWidget* held = row(calls.first)->view();
    QWidget* active = activeRow(calls.second)->view();
    stack->updateViewHeightWithCompletionHandler({}, false); // the rows at their heights
    TestSupport::processEvents();
    const QPoint outside(window->width() / 2, window->height() - 4);
    ASSERT_EQ(window->childAt(outside), nullptr) << "no row there";
    const auto badge = [](const QImage& image) {
        if (image.isNull()) {
            return QStringLiteral("no picture");
        }
        int top = 0; // a pointer made of the badge is padded above or below it
        while (top + 1 < image.height() && image.pixelColor(image.width() / 2, top).alpha() == 0) {
            ++top;
        }
        const QString border = image.pixelColor(image.width() / 2, top).name();
        if (border == VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")).name()) {
            return QStringLiteral("drag badge");
        }
        if (border == VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name()) {
            return QStringLiteral("drop badge");
        }
        return border;
    };
    const auto hidden = [](const QPixmap& pointer) {
        const QImage image = pointer.toImage();
        return image.size() == QSize(1, 1) && image.pixelColor(0, 0).alpha() == 0;
    };
    const auto pointer = [&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        if (!cursor) {
            return QStringLiteral("the window's");
        }
        if (cursor->shape() == Qt::ForbiddenCursor) {
            return QStringLiteral("not allowed");
        }
        if (hidden(cursor->pixmap())) {
            return QStringLiteral("hidden");
        }
        return cursor->pixmap().isNull() ? QStringLiteral("shape %1").arg(int(cursor->shape()))
                                         : badge(cursor->pixmap().toImage());
    };
    const auto onScreen = [&] {
        QStringList shown;
        for (QWindow* top : QGuiApplication::topLevelWindows()) {
            if (QByteArray(top->metaObject()->className()) == "QShapedPixmapWindow" && top->isVisible()) {
                shown << badge(top->screen()->grabWindow(top->winId()).toImage());
            }
        }
        const QString drawnAsPointer = pointer();
        if (drawnAsPointer.endsWith(QStringLiteral("badge"))) {
            shown << drawnAsPointer;
        }
        return shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(" and "));
    };
    const bool runsDrags = QGuiApplication::platformName() != QLatin1String("offscreen");
    QPointer<QDrag> drag;
    QStringList seen;
    QPoint heldAt;
    QPoint dragHeldAt(-1, -1);
    const auto moveTo = [&](QWidget* over, const QPoint& at, const QString& where) {
        QTest::mouseMove(over, at);
        TestSupport::processEvents(); // the drag's answer comes through the X server
        // A picture window just mapped may not be drawn yet on a busy X server: it is
        // read again until it shows a picture, for at most two seconds.
        QString shown = onScreen();
        for (QDeadlineTimer deadline(2000); shown.contains(QLatin1Char('#')) && !deadline.hasExpired();) {
            QTest::qWait(20);
            shown = onScreen();
        }
        seen << where + QStringLiteral(": pointer ") + pointer() + QStringLiteral(", picture ") +
                    badge(drag ? drag->pixmap().toImage() : QImage()) + QStringLiteral(", on screen ") + shown;
    };
    const auto middle = [](QWidget* over) { return QPoint(over->width() / 2, over->height() / 2); };
    if (runsDrags) {
        // Runs inside the drag, once it has started.
        QTimer::singleShot(0, window.get(), [&] {
            drag = held->findChild<QDrag*>();
            moveTo(held, middle(held), QStringLiteral("over its own row"));
            moveTo(window.get(), outside, QStringLiteral("off it"));
            moveTo(active, middle(active), QStringLiteral("over a row that takes it"));
            if (const QCursor* cursor = QGuiApplication::overrideCursor()) {
                // Where the pointer holds the drop badge: as the drag held its badge.
                const QImage drawn = cursor->pixmap().toImage();
                QRect opaque;
                for (int y = 0; y < drawn.height(); ++y) {
                    for (int x = 0; x < drawn.width(); ++x) {
                        opaque |= drawn.pixelColor(x, y).alpha() > 0 ? QRect(x, y, 1, 1) : QRect();
                    }
                }
                heldAt = cursor->hotSpot() - opaque.topLeft();
                dragHeldAt = drag ? drag->hotSpot() : QPoint();
            }
            moveTo(window.get(), outside, QStringLiteral("off that"));
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, outside);
        });
    }
    const QPoint press(8, held->height() / 2); // on the name
    QTest::mousePress(held, Qt::LeftButton, {}, press);
    QTest::mouseMove(held, press + QPoint(QApplication::startDragDistance() + 2, 0));
    if (!runsDrags) {
        const QDrag* made = held->findChild<QDrag*>(); // ended, and deleted later
        ASSERT_TRUE(made) << "the drag was made";
        for (const Qt::DropAction answer : {Qt::CopyAction, Qt::IgnoreAction}) {
            EXPECT_TRUE(hidden(made->dragCursor(answer)))
                << "its pointer is hidden whatever the answer: " << int(answer);
        }
        EXPECT_EQ(pointer(), QStringLiteral("the window's"));
        EXPECT_EQ(onScreen(), QStringLiteral("nothing"));
        return;
    }
    TestSupport::processEvents();
    EXPECT_EQ(seen.join(QLatin1Char('\n')).toStdString(),
              QStringList({
                              QStringLiteral("over its own row: pointer not allowed, picture drag badge, on screen "
                                             "drag badge"),
                              QStringLiteral("off it: pointer hidden, picture drag badge, on screen drag badge"),
                              QStringLiteral("over a row that takes it: pointer drop badge, picture drop badge, "
                                             "on screen drop badge"),
                              QStringLiteral("off that: pointer hidden, picture drag badge, on screen drag badge"),
                          })
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(heldAt, dragHeldAt) << "the drop badge in the drag badge's place";
    EXPECT_EQ(pointer(), QStringLiteral("the window's")) << "shown again as the drag ends";
    EXPECT_EQ(onScreen(), QStringLiteral("nothing"));
}

TEST_F(CallStackTest, TheTransferAndMergeSubmenusListExactlyTheOtherCalls) {
    registerBob();
    const auto calls = heldAndActive();
    const auto& held = calls.first;
    const auto& active = calls.second;
    auto activeMenu = menus->callMenuForCallSession(active);
    const QString heldName = held->identity().remoteDisplayName();
    EXPECT_EQ(titles(entry(activeMenu, VQX3AutomationCallMenuTransferCallIdentifier)),
              QStringList({QStringLiteral("To ") + heldName, QStringLiteral("To a number")}));
    EXPECT_EQ(titles(entry(activeMenu, VQX3AutomationCallMenuMergeCallIdentifier)),
              QStringList({QStringLiteral("with ") + heldName}));
    auto heldMenu = menus->callMenuForCallSession(held);
    EXPECT_EQ(
        titles(entry(heldMenu, VQX3AutomationCallMenuTransferCallIdentifier)),
        QStringList({QStringLiteral("To ") + active->identity().remoteDisplayName(), QStringLiteral("To a number")}));
    auto heldMerge = entry(heldMenu, VQX3AutomationCallMenuMergeCallIdentifier);
    ASSERT_TRUE(heldMerge);
    EXPECT_FALSE(heldMerge->hasChildren()) << "a held call has nothing to merge";
    EXPECT_FALSE(heldMerge->enabled());

    // The menu bar shows the same tree: submenus for the lists, flags as the session says.
    QMenu bar;
    VQX3CallMenuManager::fillMenuWithTree(&bar, activeMenu);
    QMenu* transferMenu = bar.findChild<QMenu*>();
    ASSERT_TRUE(transferMenu);
    EXPECT_EQ(transferMenu->actions().size(), 2);
    auto* park = bar.findChild<QAction*>(VQX3AutomationCallMenuParkCallIdentifier);
    ASSERT_TRUE(park);
    EXPECT_FALSE(park->isEnabled()) << "no park feature for this user";

    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        VQX3CallMenuManager::showTreeNextToWidget(activeMenu, activeRow(active)->midCallMenuButton());
        settle();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == VQX3AutomationVideoWindowCallMenuWindowIdentifier && top->isVisible()) {
                top->grab().save(QDir(folder).filePath(QStringLiteral("call-menu.png")));
            }
        }
        VQX3CallMenuManager::showTreeNextToWidget(nullptr, nullptr);
        auto conferenceTree = menus->conferenceCallMenuForCallSession(active);
        VQX3CallMenuManager::showTreeNextToWidget(conferenceTree, activeRow(active)->midCallMenuButton());
        settle();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == VQX3AutomationVideoWindowCallMenuWindowIdentifier && top->isVisible()) {
                top->grab().save(QDir(folder).filePath(QStringLiteral("conference-menu.png")));
            }
        }
        VQX3CallMenuManager::showTreeNextToWidget(nullptr, nullptr);
    }

    // Choosing the held call asks first; Cancel leaves both calls as they are.
    auto transferToHeld = entry(activeMenu, VQX3AutomationCallMenuTransferToIdentifierFormat.arg(held->callId()));
    ASSERT_TRUE(transferToHeld);
    transferToHeld->onClickHandler()(transferToHeld);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(
        alert->message(),
        QStringLiteral("Do you want to transfer %1 to %2?").arg(active->identity().remoteDisplayName(), heldName));
    alert->pressButton(1);
    settle();
    EXPECT_EQ(active->callState(), KXCallState::Established);
    EXPECT_EQ(held->callState(), KXCallState::Held);

    // Merging with the held call asks the same way; OK merges.
    auto mergeWithHeld = entry(activeMenu, VQX3AutomationCallMenuMergeWithIdentifierFormat.arg(held->callId()));
    ASSERT_TRUE(mergeWithHeld);
    mergeWithHeld->onClickHandler()(mergeWithHeld);
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Do you want to merge the call %1 with %2?")
                                    .arg(heldName, active->identity().remoteDisplayName()));
    alert->pressButton(0);
    EXPECT_TRUE(TestSupport::runUntil([&] { return active->isConference(); }));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}

TEST_F(CallStackTest, AModeratorToggleAsksTheConferenceAndShowsTheStateItReports) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto session = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conference()->isLocalUserModerator();
    }));
    settle();
    auto tree = menus->conferenceCallMenuForCallSession(session);
    EXPECT_EQ(menus->conferenceCallMenuForCallSession(session), tree) << "kept";
    EXPECT_NE(menus->videoWindowCallMenuForCallSession(session), menus->videoWindowCallMenuForCallSession(session))
        << "made anew each time";
    auto lock = entry(tree, VQX3AutomationConferenceMenuIdentifierFormat.arg(QStringLiteral("LockMeeting")));
    ASSERT_TRUE(lock);
    ASSERT_TRUE(lock->enabled());
    ASSERT_FALSE(lock->representedFeatureEnabled());
    lock->onClickHandler()(lock);
    EXPECT_TRUE(TestSupport::runUntil([&] { return lock->representedFeatureEnabled(); }));
    EXPECT_TRUE(session->conference()->isLocked()) << "the conference took it";

    // A refused change shows the conference's own state again.
    bridge->setSettingsFailure(403);
    lock->onClickHandler()(lock);
    EXPECT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    settle();
    EXPECT_TRUE(lock->representedFeatureEnabled());
    EXPECT_TRUE(session->conference()->isLocked());
    bridge->clearSettingsFailure();

    // The call menu of a conference is refreshed as soon as it is rebuilt: a
    // conference cannot be transferred.
    menus->setupCallMenu();
    auto transfer = entry(menus->callMenuForCallSession(session), VQX3AutomationCallMenuTransferCallIdentifier);
    ASSERT_TRUE(transfer);
    EXPECT_FALSE(transfer->enabled());
    EXPECT_TRUE(row(session) && row(session)->isActiveRow());
    session->endCall();
    settle();
    EXPECT_FALSE(menus->hasCachedTreesForCallId(session->callId())) << "its trees go with the call";
}

// A held meeting's plain row counts its participants as they join and leave.
TEST_F(CallStackTest, AHeldMeetingsRowCountsItsParticipantsAsTheyComeAndGo) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto call = moderatedMeetingCall();
    ASSERT_TRUE(call);
    activeRow(call)->pauseButton()->click();
    settle();
    ASSERT_EQ(call->callState(), KXCallState::Held);
    auto* held = row(call);
    ASSERT_TRUE(held && !held->isActiveRow());
    auto* item = dynamic_cast<VQX3CallStackItemView*>(held->view());
    ASSERT_TRUE(item && item->hasParticipantCount());
    EXPECT_TRUE(item->participantCount()->isVisibleTo(item));
    const auto counted = [&] { return QString::number(call->moderation().conferenceActiveParticipantsCount()); };
    const QString before = item->participantCount()->text();
    EXPECT_EQ(before, counted());
    const QString blair = bridge->addParticipant(QStringLiteral("Blair"), QStringLiteral("blair@lorimel.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return item->participantCount()->text() != before; }));
    EXPECT_EQ(item->participantCount()->text(), counted());
    ASSERT_TRUE(bridge->removeParticipant(blair));
    EXPECT_TRUE(TestSupport::runUntil([&] { return item->participantCount()->text() == before; }));
}

// News registered for any call build every plain row again, whichever call it is
// about: the row's controls come back as the call has them, and the list is told
// that it may resize.
TEST_F(CallStackTest, NewsAboutAnyCallBuildsEveryPlainRowAgain) {
    registerBob();
    auto [held, active] = heldAndActive();
    auto* heldRow = row(held);
    ASSERT_TRUE(heldRow && !heldRow->isActiveRow());
    int resizes = 0;
    const ObserverToken counting = NotificationCenter::defaultCenter().addObserver(
        VQX3CallStackViewWillResizeNotification, [&](const Notification&) { ++resizes; });
    for (const QString& news :
         {VQX3NotificationConferenceDidChangeRecordingStatus, VQX3NotificationRemoteCallEstablished,
          VQX3CallDidBeginRemoteAlertingNotification, VQX3CallDidHoldNotification}) {
        SCOPED_TRACE(news.toStdString());
        QPointer<VQX3CallStackItemSubView> before = heldRow->contentSubView();
        ASSERT_TRUE(before && before->pauseCallButton());
        before->pauseCallButton()->setState(false); // stale
        resizes = 0;
        NotificationCenter::defaultCenter().post(news, active->callId());
        auto* after = heldRow->contentSubView();
        ASSERT_TRUE(after);
        EXPECT_NE(after, before.data());
        EXPECT_EQ(after->content(), VQX3CallStackRules::Content::OnHold);
        EXPECT_TRUE(after->pauseCallButton()->state()) << "the held look, from the call";
        EXPECT_GE(resizes, 1);
    }
}

TEST_F(CallStackTest, TheActiveRowsBadgesShowTheirPicturesWhenTheyShow) {
    const auto picture = [](const QString& name) {
        return QPixmap::fromImage(
                   VQX3ToolkitImages::imageNamed(name).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation))
            .toImage();
    };
    const auto shows = [](QLabel* badge, const QImage& wanted) {
        return badge->isVisibleTo(badge->window()) && badge->pixmap().toImage() == wanted;
    };
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    // The row is made while the meeting records.
    ASSERT_TRUE(bridge->setRecordingStatus(int(KXConferenceRecordingStatus::Recording)));
    auto session = moderatedMeetingCall();
    ASSERT_TRUE(session);
    auto* active = activeRow(session);
    const QImage on = picture(QStringLiteral("ConferenceRosterToolbarRecordingStatus.on"));
    const QImage paused = picture(QStringLiteral("ConferenceRosterToolbarRecordingStatus.paused"));
    ASSERT_FALSE(on.isNull() || paused.isNull() || on == paused);
    EXPECT_TRUE(TestSupport::runUntil([&] { return shows(active->recordingIndicator(), on); }))
        << "recording when the row came";
    EXPECT_FALSE(active->lectureModeModeratorIndicator()->isVisibleTo(active->view()));

    struct Step {
        KXConferenceRecordingStatus status;
        const QImage* shown; // none: hidden
    };
    for (const Step& step :
         {Step{KXConferenceRecordingStatus::Paused, &paused}, Step{KXConferenceRecordingStatus::NotRecording, nullptr},
          Step{KXConferenceRecordingStatus::Paused, &paused}, Step{KXConferenceRecordingStatus::Recording, &on}}) {
        ASSERT_TRUE(bridge->setRecordingStatus(int(step.status)));
        EXPECT_TRUE(TestSupport::runUntil([&] {
            QLabel* badge = active->recordingIndicator();
            return step.shown ? shows(badge, *step.shown) && badge->width() == 28
                              : !badge->isVisibleTo(active->view()) && badge->width() == 0;
        })) << "recording status "
            << int(step.status);
    }

    // The lecture badge of a moderator follows the mute state's refresh.
    bridge->setLectureModeActive(true);
    settle();
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeMuteStatusNotification, session->callId());
    EXPECT_TRUE(TestSupport::runUntil([&] {
        QLabel* badge = active->lectureModeModeratorIndicator();
        return badge->isVisibleTo(active->view()) && badge->width() == 24 && !badge->pixmap().isNull();
    })) << "the lecture badge shows, with its picture";
}

// The far end's picture is its contact's, shown once the contact's picture has been
// fetched (after the contact itself was found), without waiting for a contacts reload.
TEST_F(CallStackTest, TheActiveRowShowsTheFarEndsPictureOnceItIsFetched) {
    const QString user = QStringLiteral("alice@demo.lorimel.test");
    ContactsTestSupport::storeBobInList(user);
    auto service = KXContactService::create(user, TestSupport::homeDirectory() + QStringLiteral("/stack.sqlite"));
    auto contacts = std::make_shared<VQX3ContactsManager>(TestSupport::contactsSessionOverDefaultContainer());
    auto loads = std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
    contacts->setDelegate(loads);
    contacts->setContactService(service);
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return loads->loads > 0; }));
    session->contacts = contacts;

    // Dmitri's directory entry has a picture; his call is answered at once, so that the
    // active row is the first to ask for it.
    screen->deliver(ScreenStateEvent::ScreenUnlocked);
    SimulatedIncomingCallDetails details;
    details.canAutoAnswer = true;
    ASSERT_NE(
        server->placeIncomingCall(QStringLiteral("+15550101004"), QStringLiteral("Dmitri Dvorak"), Alice, details), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    auto incoming = manager->sortedCallSessions().first();
    advance(1.0);
    VQX3CallStackActiveItemViewController* active = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] { return (active = activeRow(incoming)) != nullptr; }));
    const QImage picture = QImage::fromData(SimulatedDirectory::pictureForUid(QStringLiteral("dmitri")));
    ASSERT_FALSE(picture.isNull());
    const QImage wanted = QPixmap::fromImage(picture).toImage();
    EXPECT_TRUE(TestSupport::runUntil([&] { return active->avatarImageView()->pixmap().toImage() == wanted; }, 10000));
    EXPECT_EQ(active->remoteAvatarImage(), picture) << "a dragged call shows it too";
    manager->endAllCalls();
    settle();
    session->contacts.reset();
}

// The number over the conference picture follows the people joining and leaving, in the
// platform's dark grey, and is empty rather than 0.
TEST_F(CallStackTest, TheActiveConferenceRowCountsThePeopleAsTheyJoinAndLeave) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto session = moderatedMeetingCall();
    ASSERT_TRUE(session);
    auto* active = activeRow(session);
    QLabel* count = active->participantsCountTextField();
    const auto shows = [&](quint64 people) {
        const QString text = people ? QString::number(people) : QString();
        return session->moderation().conferenceActiveParticipantsCount() == people && count->text() == text;
    };
    const quint64 before = session->moderation().conferenceActiveParticipantsCount();
    ASSERT_GT(before, 0u);
    EXPECT_TRUE(shows(before));
    EXPECT_TRUE(count->isVisibleTo(active->view()));
    EXPECT_EQ(count->palette().color(QPalette::WindowText), QColor(85, 85, 85));

    const QString blake = bridge->addParticipant(QStringLiteral("Blake"), QStringLiteral("blake@lorimel.test"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return shows(before + 1); })) << count->text().toStdString();
    ASSERT_TRUE(bridge->removeParticipant(blake));
    EXPECT_TRUE(TestSupport::runUntil([&] { return shows(before); })) << count->text().toStdString();
}

// The active row's badges, who talks and the bridged line's header are made when they
// first show: a row of the call that asked for all of them when it was loaded (made at
// once, hidden) and one that had them made as they showed stand and draw alike.
TEST_F(CallStackTest, TheActiveRowsPartsMadeWhenTheyShowDrawAsPartsMadeWithTheRow) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    const QString avery = bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto call = moderatedMeetingCall();
    ASSERT_TRUE(call);
    QCursor::setPos(-100, -100); // no button under the pointer
    const auto load = [&](bool atOnce) {
        auto row = std::make_unique<VQX3CallStackActiveItemViewController>(session, callMenus, call->callId());
        QWidget* view = row->view();
        if (atOnce) {
            row->muteModeIndicatorView();
            row->recordingIndicator();
            row->streamedConferenceIndicator();
            row->lectureModeModeratorIndicator();
            row->httpuaIndicatorImageView();
            row->activeSpeakerContentView();
            row->lineAppearanceHeaderTitleTextField();
        }
        view->resize(320, 108);
        view->show();
        return row;
    };
    auto atOnce = load(true);
    auto onDemand = load(false);
    settle();
    const auto same = [&](const char* when) {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus(); // the row in the active window would show it
        }
        EXPECT_EQ(visibleParts(onDemand->view()).join(QLatin1Char('\n')).toStdString(),
                  visibleParts(atOnce->view()).join(QLatin1Char('\n')).toStdString())
            << when;
        EXPECT_EQ(drawingDifference(onDemand->view()->grab().toImage(), atOnce->view()->grab().toImage()), "") << when;
    };
    same("with the rare parts hidden");
    EXPECT_TRUE(onDemand->view()
                    ->findChildren<QLabel*>(VQX3AutomationCallStackActiveItemRecordingIndicatorIdentifier)
                    .isEmpty())
        << "a badge that never showed is not made";

    ASSERT_TRUE(bridge->setRecordingStatus(int(KXConferenceRecordingStatus::Paused)));
    bridge->setStreamingStatus(2);
    bridge->setLectureModeActive(true);
    ASSERT_TRUE(bridge->setTalking(avery, true));
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->moderation().isConferenceStreamed(); }));
    settle();
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeMuteStatusNotification, call->callId());
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeCapabilitiesNotification, call->callId());
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return onDemand->recordingIndicator()->isVisibleTo(onDemand->view()) &&
               onDemand->streamedConferenceIndicator()->isVisibleTo(onDemand->view()) &&
               onDemand->lectureModeModeratorIndicator()->isVisibleTo(onDemand->view()) &&
               onDemand->activeSpeakerContentView()->isVisibleTo(onDemand->view());
    })) << "the badges and who talks show";
    settle();
    same("with the badges and who talks shown");

    ASSERT_TRUE(bridge->setRecordingStatus(int(KXConferenceRecordingStatus::NotRecording)));
    bridge->setLectureModeActive(false);
    ASSERT_TRUE(bridge->setTalking(avery, false));
    settle();
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeMuteStatusNotification, call->callId());
    settle();
    same("with some hidden again");
}

TEST_F(CallStackTest, ParkingTheCallEndsItAndAFailureOffersToTryAgain) {
    server->callFeatures().addDemoFeatures(Alice);
    auto featureManager =
        VQX3CallFeatureManager::create(user->callFeatureService(), VQX3AlertHandler::sharedInstance(),
                                       VQX3AudioHelper::sharedInstance(), TestSupport::defaultContainerCallsSession());
    menus->setCallFeatureManager(featureManager);
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    ASSERT_TRUE(TestSupport::runUntil([&] { return user->callFeatureService()->isAvailable(); }));
    auto& features = server->callFeatures();
    features.setRequestFailure(Alice, SimulatedCallFeatures::Request::Park, 305);
    menus->parkCall();
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("The call could not be parked."));
    features.clearRequestFailure(Alice, SimulatedCallFeatures::Request::Park);
    alert->pressButton(0); // Retry
    EXPECT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(session->callId()); }))
        << "parked: the call ends here";
    EXPECT_TRUE(features.hasParkedCall(QStringLiteral("alice")));
    EXPECT_EQ(features.requestCount(Alice, SimulatedCallFeatures::Request::Park), 2);
}

TEST_F(CallStackTest, TheMainWindowShowsTheCallsInItsCallStackPlace) {
    struct Reset {
        ~Reset() {
            VQX3MainWindowHosts::setViewFactory(VQX3CallStackViewController::ClassName, nullptr);
            VQX3ConfigurationUtils::installClient(nullptr);
            VQX3MainWindowHosts::resetServices();
        }
    } reset;
    VQX3MainWindowHosts::resetServices();
    // The main window's own call stack is the only one here.
    window.reset();
    stack = nullptr;
    VQX3MainWindowHosts::setViewFactory(VQX3CallStackViewController::ClassName, [this](QWidget* parent) {
        return new VQX3CallStackViewController(session, callMenus, parent);
    });
    struct Unconfigured : VQX3ConfigurationUtils::Client {
        VQXLClientState clientState() override { return VQXLClientState::Initial; }
    };
    VQX3ConfigurationUtils::installClient(std::make_shared<Unconfigured>());
    // What the call controls install for the main window: its list's resizing.
    struct CallStackResizing : VQX3MainWindowHosts::NeutralCallControls {
        void updateCallStackViewHeight(QWidget* view, std::function<void()> done) override {
            static_cast<VQX3CallStackViewController*>(view)->updateViewHeightWithCompletionHandler(std::move(done));
        }
    };
    VQX3MainWindowHosts::install(std::make_shared<CallStackResizing>());
    auto controller =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
            VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
    ASSERT_TRUE(controller);
    controller->setCallSessionManager(manager);
    controller->mainWindow()->resize(420, 640);
    controller->mainWindow()->show();
    registerBob();
    const auto calls = heldAndActive();
    auto* hosted = dynamic_cast<VQX3CallStackViewController*>(
        controller->mainWindow()->findChild<QWidget*>(VQX3AutomationCallStackViewIdentifier));
    ASSERT_TRUE(hosted) << "the call stack place holds the call stack";
    EXPECT_EQ(hosted->itemViewControllers().size(), 2);
    EXPECT_TRUE(TestSupport::runUntil([&] { return hosted->height() == 108 + 2 + 44 + 2; }));
    settle();
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        controller->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("main-window-two-calls.png")));
    }
    manager->endAllCalls();
    settle();
    EXPECT_TRUE(TestSupport::runUntil([&] { return hosted->height() == 0; }));
    // The calls came and went in quick resizes, each cutting the last one's animation
    // short: every one of them still lets the main window's list area go again, or the
    // contacts' results stay squeezed into the height they had during the calls.
    auto* client = controller->clientMainViewController();
    ASSERT_TRUE(client && client->dataContainer());
    QWidget* dataContainer = client->dataContainer();
    advance(0.3);
    EXPECT_EQ(dataContainer->maximumHeight(), QWIDGETSIZE_MAX)
        << "the list area is still held at " << dataContainer->maximumHeight();
    controller.reset();
}

TEST_F(CallStackTest, TheConferenceMenusListTheirEntriesInOrderWithTheirKindsAndSeparators) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto session = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conferenceLocalParticipant();
    }));
    settle();
    // One line per entry: title, kind, and "|" when a separator follows it.
    const auto lines = [](const std::shared_ptr<VQX3MenuNode>& root) {
        QStringList out;
        for (const auto& entry : root->children()) {
            out << entry->title() + QLatin1Char(' ') + QString::number(entry->type()) +
                       (entry->drawSeparator() ? QStringLiteral(" |") : QString());
        }
        return out;
    };
    EXPECT_EQ(lines(menus->participantConferenceCallMenuForCallSession(session)),
              QStringList({"Become moderator 0", "Leave meeting 0 |", "Dial-in information 0", "Call Statistics 0"}));
    EXPECT_EQ(lines(menus->conferenceCallMenuForCallSession(session)),
              QStringList({"Moderator Controls 5 |", "Add Someone to Call… 5", "Drop Last Participant 5",
                           "Extend Meeting 5", "Exclusion 5", "Extend Call 5", "Park Call 5 |", "Control Camera 5 |",
                           "Dial-in information 5", "Call Statistics 5"}));
    auto extend = menus->conferenceCallMenuForCallSession(session)->children();
    for (const auto& entry : extend) {
        if (entry->identifier() == VQX3ExtendMeetingFeatureIdentifier) {
            EXPECT_EQ(lines(entry), QStringList({"15 minutes 5", "30 minutes 5", "60 minutes 5"}));
        }
    }
}

TEST_F(CallStackTest, TheCameraQueriesFollowTheConferencesLectureModeAndTheCallsVideo) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto session = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conferenceLocalParticipant();
    }));
    settle();
    EXPECT_EQ(session->media().conferenceParticipantCameraBlockMode(), VQX3CameraBlockMode::Unrestricted);
    EXPECT_FALSE(session->media().videoBlockAllowed()) << "an audio call has no video to block";

    // Lecture mode, the local user not the lecturer: the camera is the lecturer's.
    bridge->setLectureModeActive(true);
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return session->media().conferenceParticipantCameraBlockMode() == VQX3CameraBlockMode::LectureMode; }));
    bridge->setLectureModeActive(false);
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return session->media().conferenceParticipantCameraBlockMode() == VQX3CameraBlockMode::Unrestricted; }));
    session->endCall();
    settle();
}

// A row's drop veil fades in only while its controller takes the drag, and out when the
// drag leaves or drops.
// The bridged line's header opens to 24 points at once, or grows to them when the
// update is animated (a call that starts); an empty title collapses it.
TEST(CallStackRowViewsTest, TheBridgedLineHeaderOpensAtOnceOrGrowsWhenAnimated) {
    VQX3CallStackItemView row(QStringLiteral("Bob"), nullptr);
    row.resize(300, 73);
    row.show();
    QWidget* header = row.lineAppearanceHeaderView();
    row.updateLineAppearanceWithTitle(QStringLiteral("Support Line"));
    EXPECT_EQ(header->height(), 24);
    const auto labels = header->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) { return !label->pixmap().isNull(); }))
        << "the open header shows the line's icon";
    row.updateLineAppearanceWithTitle(QString());
    EXPECT_TRUE(header->isHidden());
    row.updateLineAppearanceWithTitle(QStringLiteral("Support Line"), true);
    EXPECT_TRUE(header->isVisible());
    EXPECT_LT(header->height(), 24) << "it grows";
    TestSupport::processEvents();
    EXPECT_LT(header->y(), 5) << "and comes down from the top as it grows";
    EXPECT_TRUE(TestSupport::runUntil([&] { return header->height() == 24; }));
    TestSupport::processEvents();
    EXPECT_EQ(header->y(), 5);
    EXPECT_EQ(row.lineAppearanceHeaderTitleTextField()->text(), QStringLiteral("Support Line"));
}

// A bridged-line row: the header 5 points in from the sides and the top, the avatar
// 6 from the left and 4 above the bottom whether the header shows or not, the content
// from the avatar to the right edge under the header, the remote indicator 5 under the
// header, and the header's title centred 20 points right of the header's centre.
TEST(CallStackRowViewsTest, TheBridgedLineHeaderMovesOnlyTheContentAndTheIndicator) {
    VQX3CallStackItemView row(QStringLiteral("Bob"), nullptr);
    row.setContentSubView(VQX3CallStackItemSubView::subViewForContent(VQX3CallStackRules::Content::Remote));
    row.showRemoteCallIndicator(true);
    row.resize(300, 73);
    row.show();
    const auto at = [&](QWidget* part) { return QRect(part->mapTo(&row, QPoint()), part->size()); };
    for (const bool shown : {false, true, false}) {
        SCOPED_TRACE(shown ? "header shown" : "header collapsed");
        row.updateLineAppearanceWithTitle(shown ? QStringLiteral("Support Line") : QString());
        TestSupport::processEvents();
        const QRect avatar = at(row.avatarView());
        EXPECT_EQ(avatar, QRect(6, 73 - 4 - 36, 36, 36));
        const QRect content = at(row.contentSubView());
        EXPECT_EQ(content.left(), avatar.right() + 1);
        EXPECT_EQ(content.right(), 299);
        EXPECT_EQ(content.bottom(), 72);
        EXPECT_EQ(content.top(), shown ? 5 + 24 : 0);
        EXPECT_EQ(at(row.remoteCallIndicatorImageView()), QRect(5, shown ? 5 + 24 + 5 : 5, 12, 12));
        if (shown) {
            const QRect header = at(row.lineAppearanceHeaderView());
            EXPECT_EQ(header, QRect(5, 5, 290, 24));
            const QRect title = at(row.lineAppearanceHeaderTitleTextField());
            EXPECT_NEAR(title.center().x() - header.center().x(), 20, 1);
        }
    }
    EXPECT_EQ(row.lineAppearanceHeaderTitleTextField()->font().pixelSize(),
              VQX3FontExtension::scaledPixelSize(
                  VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultFontSize"))));
    // The avatar is round, and the count stands over it (not inside it, which would cut
    // it off), 20 points below its centre, in dark grey.
    EXPECT_TRUE(qobject_cast<VQX3RoundImageView*>(row.avatarView()));
    row.showParticipantCount(true);
    QLabel* count = row.participantCount();
    EXPECT_NE(count->parentWidget(), row.avatarView());
    EXPECT_EQ(at(count).size(), QSize(30, 30));
    EXPECT_EQ(at(count).center() - at(row.avatarView()).center(), QPoint(0, 20));
    EXPECT_EQ(count->palette().color(QPalette::WindowText),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    count->setText(QStringLiteral("12"));
    row.avatarView()->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conference-avatars")));
    TestSupport::processEvents();
    row.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-call-stack-row.png")));
    // What a screen reader hears of the row's parts.
    const std::pair<QWidget*, const char*> names[] = {
        {&row, "Call Stack Item"},
        {row.avatarView(), "Call Stack Ignored"},
        {count, "Call Stack Participant Count"},
        {row.remoteCallIndicatorImageView(), "Call Stack Remote Call Indicator"},
    };
    for (const auto& [part, name] : names) {
        EXPECT_EQ(part->accessibleName(), QString::fromLatin1(name));
    }
    // The content keeps the name of its kind of row; the row's label for it follows.
    EXPECT_TRUE(row.contentSubView()->accessibleName().startsWith(QStringLiteral("Call Stack ")));
    EXPECT_NE(row.contentSubView()->accessibleName(), QStringLiteral("Call Stack Content SubView"));
    EXPECT_EQ(row.contentSubView()->accessibleDescription(), QStringLiteral("Call Stack Content SubView"));
}

// The far end's picture is shown once its contact is found, and again when the contact's
// picture arrives later; a follow that was dropped shows nothing more.
TEST(CallStackRowViewsTest, TheFarEndsPictureIsFollowedWhileTheRowHoldsIt) {
    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedDirectoryPerson person;
    for (const auto& candidate : directory.people()) {
        if (!candidate.mobilePhone.isEmpty() && candidate.lineAddress != alice) {
            person = candidate;
            break;
        }
    }
    ASSERT_FALSE(person.mobilePhone.isEmpty());
    SimulatedPersonalContact personal;
    personal.person = person;
    directory.storePersonalContact(alice, personal);
    auto service = KXContactService::create(alice, TestSupport::homeDirectory() + QStringLiteral("/stack.sqlite"));
    struct Loads : VQX3ContactsManagerDelegate {
        void contactsListDidFinishLoading() override { ++loads; }
        int loads = 0;
    };
    auto contacts = std::make_shared<VQX3ContactsManager>();
    auto loaded = std::make_shared<Loads>();
    contacts->setDelegate(loaded);
    contacts->setContactService(service);
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return loaded->loads > 0; }));

    QList<QImage> shown;
    auto follow = VQX3FollowRemoteAvatar(*contacts, person.mobilePhone, [&](const QImage& image) { shown << image; });
    VQX3ContactPtr contact;
    contacts->resolveContact(person.mobilePhone, 0,
                             [&](const VQX3ContactPtr& found, const std::optional<Error>&) { contact = found; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return contact != nullptr; }));
    TestSupport::processEvents();
    const qsizetype first = shown.size();
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    contact->setAvatarImage(red);
    NotificationCenter::defaultCenter().post(VQX3ContactAvatarDidChangeNotification, QVariant::fromValue(contact));
    ASSERT_EQ(shown.size(), first + 1) << "the later picture is shown";
    EXPECT_EQ(shown.last().pixelColor(4, 4), QColor(Qt::red));
    follow.reset();
    NotificationCenter::defaultCenter().post(VQX3ContactAvatarDidChangeNotification, QVariant::fromValue(contact));
    EXPECT_EQ(shown.size(), first + 1) << "nothing once the row let go";
}

// A content that replaces another fades in over the old one fading out, which takes
// no clicks meanwhile; the first content, and any in a row not on screen, shows at once.
TEST(CallStackRowViewsTest, AReplacedContentCrossFadesIntoTheNewOne) {
    using Content = VQX3CallStackRules::Content;
    VQX3CallStackItemView row(QStringLiteral("Bob"), nullptr);
    row.resize(300, 44);
    QPointer<VQX3CallStackItemSubView> first = VQX3CallStackItemSubView::subViewForContent(Content::Outgoing);
    row.setContentSubView(first);
    QPointer<VQX3CallStackItemSubView> second = VQX3CallStackItemSubView::subViewForContent(Content::OnHold);
    row.setContentSubView(second);
    TestSupport::processEvents();
    EXPECT_FALSE(first) << "a row not on screen swaps at once";
    EXPECT_FALSE(second->graphicsEffect());

    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QPointer<VQX3CallStackItemSubView> third = VQX3CallStackItemSubView::subViewForContent(Content::Outgoing);
    row.setContentSubView(third);
    EXPECT_EQ(row.contentSubView(), third.data());
    // The old content goes at once (its controls are neither clicked nor read while it
    // fades); a picture of it that takes no clicks fades out over the new one.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isVisible());
    const auto fadingPictures = [&] {
        QList<QWidget*> pictures;
        for (QWidget* child : row.findChildren<QWidget*>()) {
            if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible() &&
                child->parentWidget() == third->parentWidget() && child != third.data()) {
                pictures << child;
            }
        }
        return pictures;
    };
    ASSERT_EQ(fadingPictures().size(), 1);
    EXPECT_EQ(fadingPictures().first()->geometry(), third->geometry()) << "over the new content";
    EXPECT_TRUE(third->isVisible());
    TestSupport::processEvents();
    EXPECT_FALSE(second) << "the old content is deleted at once";
    EXPECT_TRUE(TestSupport::runUntil([&] { return fadingPictures().isEmpty(); })) << "its picture goes once faded";
    // A content replaced while one still fades out ends that fade at once.
    auto* fourth = VQX3CallStackItemSubView::subViewForContent(Content::OnHold);
    row.setContentSubView(fourth);
    row.setContentSubView(VQX3CallStackItemSubView::subViewForContent(Content::Outgoing));
    EXPECT_FALSE(third->isVisible());
    EXPECT_FALSE(fourth->isVisible()) << "the one replaced now goes at once too";
    EXPECT_EQ(fadingPictures().size(), 1);
}

// A content built again just as it was (news of another call rebuilds every row) swaps
// at once: it would fade into itself.
TEST(CallStackRowViewsTest, AContentBuiltAgainAsItWasSwapsWithoutAFade) {
    using Content = VQX3CallStackRules::Content;
    VQX3CallStackItemView row(QStringLiteral("Bob"), nullptr);
    row.resize(300, 44);
    row.setContentSubView(VQX3CallStackItemSubView::subViewForContent(Content::Outgoing));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    TestSupport::processEvents();
    const auto pictures = [&] {
        int count = 0;
        for (QWidget* child : row.findChildren<QWidget*>()) {
            count += child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible() &&
                     child->parentWidget() == row.contentSubView()->parentWidget();
        }
        return count;
    };
    row.setContentSubView(VQX3CallStackItemSubView::subViewForContent(Content::Outgoing));
    EXPECT_EQ(pictures(), 0) << "the same look";
    row.setContentSubView(VQX3CallStackItemSubView::subViewForContent(Content::OnHold));
    EXPECT_EQ(pictures(), 1) << "another look fades in";
}

// The row of a call on another device shows the remote indicator, with its picture.
TEST(CallStackRowViewsTest, TheRemoteIndicatorShowsWithItsPictureOnlyForARemoteCall) {
    VQX3CallStackItemView row(QStringLiteral("Bob"), nullptr);
    row.resize(300, 44);
    row.show();
    QLabel* indicator = row.remoteCallIndicatorImageView();
    EXPECT_TRUE(indicator->isHidden());
    row.showRemoteCallIndicator(true);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_FALSE(indicator->pixmap().isNull());
    row.showRemoteCallIndicator(false);
    EXPECT_TRUE(indicator->isHidden());
}

// A row makes the bridged line's header, the participant count and the remote indicator
// when they first show: it then stands, stacks and draws as a row that had them from the
// start, hidden, and before that it draws the same without them. The drop veil, made
// with the row, veils both alike.
TEST(CallStackRowViewsTest, ThePartsARowMakesWhenTheyShowDrawAsPartsMadeWithTheRow) {
    struct Taking : VQX3CallStackDragDelegate {
        bool performCallDropOperation(const VQX3CallStackDraggingInfo&, QWidget*) override { return true; }
        bool callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo&) override { return true; }
    } delegate;
    QCursor::setPos(-100, -100); // no button under the pointer
    const auto build = [&](bool atOnce) {
        auto row = std::make_unique<VQX3CallStackItemView>(QStringLiteral("Avery Quinn"), &delegate);
        if (atOnce) {
            row->overlay();
            row->lineAppearanceHeaderView();
            row->participantCount();
            row->remoteCallIndicatorImageView();
        }
        row->avatarView()->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conference-avatars")));
        row->setContentSubView(VQX3CallStackItemSubView::subViewForContent(VQX3CallStackRules::Content::Remote));
        row->resize(300, 73);
        row->show();
        TestSupport::processEvents();
        return row;
    };
    auto atOnce = build(true);
    auto onDemand = build(false);
    const auto same = [&](const char* when) {
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus(); // the row in the active window would show it
        }
        EXPECT_EQ(visibleParts(onDemand.get()).join(QLatin1Char('\n')).toStdString(),
                  visibleParts(atOnce.get()).join(QLatin1Char('\n')).toStdString())
            << when;
        EXPECT_EQ(drawingDifference(onDemand->grab().toImage(), atOnce->grab().toImage()), "") << when;
    };
    same("with every part hidden");
    for (VQX3CallStackItemView* row : {atOnce.get(), onDemand.get()}) {
        // The indicator first: the header made after it still lies under it.
        row->showRemoteCallIndicator(true);
        row->updateLineAppearanceWithTitle(QStringLiteral("Support Line"));
        row->showParticipantCount(true);
        row->participantCount()->setText(QStringLiteral("3"));
    }
    TestSupport::processEvents();
    same("with every part shown");
    // The veil, over all of them (a drag goes to one row at a time).
    QMimeData call;
    call.setData(VQX3CallStackRules::CallIdPasteboardType, VQX3CallStackRules::encodedCallId(7));
    QList<QImage> veiled;
    for (VQX3CallStackItemView* row : {atOnce.get(), onDemand.get()}) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &call, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(TestSupport::runUntil([&] { return row->overlay()->alphaValue() == 1.0; }));
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        veiled << row->grab().toImage();
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(row, &leave);
        EXPECT_TRUE(TestSupport::runUntil([&] { return row->overlay()->isHidden(); }));
    }
    EXPECT_EQ(drawingDifference(veiled[1], veiled[0]), "") << "veiled";
    for (VQX3CallStackItemView* row : {atOnce.get(), onDemand.get()}) {
        row->updateLineAppearanceWithTitle(QString());
        row->showRemoteCallIndicator(false);
        row->showParticipantCount(false);
    }
    TestSupport::processEvents();
    same("with every part hidden again");
}

TEST(CallStackRowViewsTest, TheDropVeilShowsOnlyWhileTheRowTakesTheDrag) {
    struct Answering : VQX3CallStackDragDelegate {
        bool accepts = false;
        int drops = 0;
        QList<const QMimeData*> asked;
        bool performCallDropOperation(const VQX3CallStackDraggingInfo&, QWidget*) override { return ++drops > 0; }
        bool callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo& info) override {
            asked << info.data;
            return accepts;
        }
    } delegate;
    VQX3CallStackDragAndDropItemView row;
    // Made with the row, found by its name, clear and hidden.
    const auto* veil = row.findChild<VQX3OverlayView*>(VQX3AutomationCallStackDropOverlayIdentifier);
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil, row.overlay());
    EXPECT_EQ(veil->alphaValue(), 0.0);
    EXPECT_TRUE(veil->isHidden());
    row.show();
    row.resize(300, 44);
    row.setDragDelegate(&delegate);
    EXPECT_EQ(row.overlay()->alphaValue(), 0.0);
    EXPECT_EQ(row.overlay()->geometry(), row.rect());
    QMimeData call;
    call.setData(VQX3CallStackRules::CallIdPasteboardType, VQX3CallStackRules::encodedCallId(7));
    // Whether the row takes the drag: it answers the copy. A refusal is no operation.
    const auto enter = [&] {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &call, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    };
    EXPECT_FALSE(enter()) << "refused";
    EXPECT_EQ(row.overlay()->targetAlphaValue(), 0.0);
    delegate.accepts = true;
    EXPECT_TRUE(enter());
    EXPECT_EQ(row.overlay()->targetAlphaValue(), 1.0) << "fades in";
    delegate.asked.clear();
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_EQ(row.overlay()->targetAlphaValue(), 0.0) << "fades out";
    EXPECT_EQ(delegate.asked, QList<const QMimeData*>{&call}) << "asked again as the drag leaves, with what it carried";
    delegate.accepts = false;
    EXPECT_FALSE(enter());
    delegate.accepts = true; // the answer changes while the drag is over the row
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_EQ(row.overlay()->targetAlphaValue(), 0.0) << "a veil never shown stays hidden";
    EXPECT_TRUE(enter());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &call, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&row, &drop);
    EXPECT_EQ(delegate.drops, 1);
    EXPECT_EQ(row.overlay()->targetAlphaValue(), 0.0);
}

namespace {
// A drag this program runs, as the rows find it, with a grey picture and the given data.
struct RunningDrag {
    explicit RunningDrag(const QList<std::pair<QString, QByteArray>>& types) : drag(new QDrag(&source)) {
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : types) {
            data->setData(type, bytes);
        }
        drag->setMimeData(data);
        drag->setPixmap(QPixmap::fromImage(QImage::fromData(pictureData(Qt::gray))));
    }
    static QByteArray pictureData(const QColor& colour) { return TestSupport::pngOfColour(colour, QSize(6, 4)); }
    QString picture() const { return drag->pixmap().toImage().pixelColor(0, 0).name(); }
    bool enter(QWidget* row) {
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(row, &event);
        return event.isAccepted() && event.dropAction() == Qt::CopyAction;
    }
    void leave(QWidget* row) {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(row, &event);
    }
    QWidget source;
    QDrag* drag;
    VQX3RunningDrag running{drag};
};

struct Deciding : VQX3CallStackDragDelegate {
    bool accepts = true;
    bool performCallDropOperation(const VQX3CallStackDraggingInfo&, QWidget*) override { return true; }
    bool callAcceptsDropWithDraggingInfo(const VQX3CallStackDraggingInfo& info) override {
        return accepts && info.startedInThisProgram;
    }
};
} // namespace

// Over a row that takes it, a drag shows its drop picture: a call's, or else a contact's
// staging one; a drag that has neither keeps its picture. As it leaves a row that still
// takes it, it gets its drag picture back: a call's, or else a contact's. Over a row that
// refuses it the picture stays. Wherever it is refused, the drag keeps its own pointer.
TEST(CallStackRowViewsTest, ADragShowsItsDropPictureOnlyWhileOverARowThatTakesIt) {
    Deciding delegate;
    VQX3CallStackDragAndDropItemView row;
    row.setDragDelegate(&delegate);
    const auto picture = &RunningDrag::pictureData;
    const QColor orange(255, 165, 0);
    // A dragged call: its id, its drag picture and its drop picture.
    const QList<std::pair<QString, QByteArray>> call = {
        {VQX3CallStackRules::CallIdPasteboardType, VQX3CallStackRules::encodedCallId(7)},
        {VQX3CallStackRules::CallDragImagePasteboardType, picture(Qt::blue)},
        {VQX3CallStackRules::CallDropImagePasteboardType, picture(orange)}};
    const auto contacts = [&](bool staging) {
        QList<std::pair<QString, QByteArray>> types{{VQX3DraggedContactsPasteboardType, picture(Qt::cyan)}};
        if (staging) {
            types.append({VQX3StagingAreaDropImagePasteboardType, picture(Qt::yellow)});
        }
        return types;
    };
    const auto name = [](const QColor& colour) { return colour.name(); };
    const QString start = name(Qt::gray);
    struct Case {
        const char* drag;
        QList<std::pair<QString, QByteArray>> types;
        bool accepts;
        QString over;
        QString after;
    };
    const QList<Case> cases = {
        {"a call", call, true, name(orange), name(Qt::blue)},
        {"contacts", contacts(true), true, name(Qt::yellow), name(Qt::cyan)},
        {"contacts with no staging picture", contacts(false), true, start, name(Qt::cyan)},
        {"a call refused", call, false, start, start},
    };
    for (const Case& test : cases) {
        RunningDrag dragged(test.types);
        delegate.accepts = test.accepts;
        EXPECT_EQ(dragged.enter(&row), test.accepts) << test.drag;
        EXPECT_EQ(dragged.picture(), test.over) << test.drag << " over the row";
        EXPECT_TRUE(dragged.drag->dragCursor(Qt::IgnoreAction).isNull())
            << test.drag << ": where refused the not-allowed pointer, whatever the picture";
        dragged.leave(&row);
        EXPECT_EQ(dragged.picture(), test.after) << test.drag << " off the row";
    }
}

// Over a row that refuses it, a drag this program runs shows the platform's not-allowed
// pointer in place of its own (hidden) one, and gets its own back as it leaves. The row
// takes the entry with no operation, so as to hear the drag leave, and refuses its every
// move, so that nothing is dropped there. A drag the row takes keeps its pointer, and a
// drag of another kind is left alone.
TEST(CallStackRowViewsTest, ARowThatRefusesADragShowsTheNotAllowedPointerUntilTheDragLeaves) {
    Deciding delegate;
    VQX3CallStackDragAndDropItemView row;
    row.setDragDelegate(&delegate);
    QPixmap hidden(1, 1);
    hidden.fill(Qt::transparent);
    const auto pointer = [&](const RunningDrag& dragged) {
        const QPixmap shown = dragged.drag->dragCursor(Qt::IgnoreAction);
        return shown.isNull() ? "not allowed" : shown.cacheKey() == hidden.cacheKey() ? "hidden" : "other";
    };
    const auto moveTaken = [&](const RunningDrag& dragged) {
        QDragMoveEvent move(QPoint(12, 10), Qt::CopyAction, dragged.drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &move);
        return move.isAccepted();
    };
    struct Case {
        const char* drag;
        QString type;
        bool accepts;
        const char* over;
    };
    for (const Case& test : {Case{"a call refused", VQX3CallStackRules::CallIdPasteboardType, false, "not allowed"},
                             Case{"contacts refused", VQX3DraggedContactsPasteboardType, false, "not allowed"},
                             Case{"a call taken", VQX3CallStackRules::CallIdPasteboardType, true, "hidden"},
                             Case{"text", QStringLiteral("text/plain"), false, "hidden"}}) {
        RunningDrag dragged({{test.type, QByteArray("1")}});
        dragged.drag->setDragCursor(hidden, Qt::IgnoreAction);
        delegate.accepts = test.accepts;
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, dragged.drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &enter);
        // A drag of the row's kinds is heard to its leaving (Qt tells a widget of a drag's
        // moves and leaving only when it took the entry); the copy is its answer to take it.
        EXPECT_EQ(enter.isAccepted(), test.type != QStringLiteral("text/plain")) << test.drag;
        EXPECT_EQ(enter.isAccepted() && enter.dropAction() == Qt::CopyAction, test.accepts) << test.drag;
        EXPECT_EQ(moveTaken(dragged), test.accepts) << test.drag;
        EXPECT_STREQ(pointer(dragged), test.over) << test.drag << " over the row";
        dragged.leave(&row);
        EXPECT_STREQ(pointer(dragged), "hidden") << test.drag << " off the row";
    }

    // Refused as it came, taken as it leaves (the call changed meanwhile): the pointer is
    // the drag's own again off the row.
    RunningDrag dragged({{VQX3CallStackRules::CallIdPasteboardType, QByteArray("1")}});
    dragged.drag->setDragCursor(hidden, Qt::IgnoreAction);
    delegate.accepts = false;
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, dragged.drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&row, &enter);
    ASSERT_STREQ(pointer(dragged), "not allowed");
    delegate.accepts = true;
    dragged.leave(&row);
    EXPECT_STREQ(pointer(dragged), "hidden") << "off the row";
}

// Each content of a plain row makes the controls it shows, in their order, and no other;
// the recording badge, which any content may show, is made when it first shows, under
// the labels made after it.
TEST(CallStackRowViewsTest, EachContentMakesOnlyItsControlsAndTheRecordingBadgeWhenItShows) {
    using C = VQX3CallStackRules::Content;
    // The parts' names without what they all share: the content view's own name, less
    // its "Identifier", before each, and "Identifier" after it.
    const QString suffix = QStringLiteral("Identifier");
    const QString prefix = VQX3AutomationCallStackItemSubViewIdentifier.chopped(suffix.size());
    const auto made = [&](QWidget* content) {
        QStringList names;
        for (QObject* child : content->children()) {
            if (auto* part = qobject_cast<QWidget*>(child)) {
                names << part->objectName().remove(prefix).remove(suffix);
            }
        }
        return names.join(QLatin1Char(' ')).toStdString();
    };
    const struct {
        C content;
        const char* controls;
        const char* withRecording;
    } cases[] = {
        {C::Outgoing, "DisplayNameTextField DropCallButton MuteCallButton MidCallMenuButton",
         "DisplayNameTextField DropCallButton MuteCallButton MidCallMenuButton RecordingStatusIndicator"},
        {C::Incoming, "DisplayNameTextField AnswerCallButton AnswerVideoCallButton DropCallButton AnswerModeIndicator",
         "DisplayNameTextField AnswerCallButton AnswerVideoCallButton DropCallButton RecordingStatusIndicator "
         "AnswerModeIndicator"},
        {C::OnHold, "DisplayNameTextField MidCallMenuButton PauseCallButton TimerTextField",
         "DisplayNameTextField MidCallMenuButton PauseCallButton RecordingStatusIndicator TimerTextField"},
        {C::Remote, "DisplayNameTextField JoinCallButton TipLabel",
         "DisplayNameTextField JoinCallButton TipLabel RecordingStatusIndicator"},
        {C::Ignored, "DisplayNameTextField AnswerCallButton TipLabel AnswerModeIndicator",
         "DisplayNameTextField AnswerCallButton TipLabel RecordingStatusIndicator AnswerModeIndicator"},
        {C::Transferring, "DisplayNameTextField TransferringLabel TransferAnimation",
         "DisplayNameTextField RecordingStatusIndicator TransferringLabel TransferAnimation"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(int(each.content));
        std::unique_ptr<VQX3CallStackItemSubView> content(VQX3CallStackItemSubView::subViewForContent(each.content));
        content->resize(300, 44);
        content->show();
        EXPECT_EQ(made(content.get()), each.controls);
        content->showRecordingStatus(false);
        EXPECT_FALSE(content->recordingStatusIndicator()) << "not made while it does not show";
        content->showRecordingStatus(true);
        EXPECT_EQ(made(content.get()), each.withRecording);
        ASSERT_TRUE(content->recordingStatusIndicator());
        EXPECT_TRUE(content->recordingStatusIndicator()->isVisible());
        EXPECT_FALSE(content->recordingStatusIndicator()->pixmap().isNull());
        EXPECT_TRUE(content->recordingStatusShown());
        content->showRecordingStatus(false);
        EXPECT_FALSE(content->recordingStatusShown());
    }
    // The outgoing content's timer line comes with its first text, last, and shows it.
    std::unique_ptr<VQX3CallStackItemSubView> outgoing(VQX3CallStackItemSubView::subViewForContent(C::Outgoing));
    outgoing->resize(300, 44);
    outgoing->show();
    outgoing->showRecordingStatus(true);
    outgoing->setTimerText(QStringLiteral("Busy"));
    EXPECT_EQ(made(outgoing.get()), "DisplayNameTextField DropCallButton MuteCallButton MidCallMenuButton "
                                    "RecordingStatusIndicator TimerTextField");
    ASSERT_TRUE(outgoing->timerTextField());
    EXPECT_TRUE(outgoing->timerTextField()->isVisible());
    EXPECT_LT(outgoing->timerTextField()->geometry().right(), outgoing->dropCallButton()->geometry().left())
        << "before the end button";
}

TEST(CallStackRowViewsTest, TheNameAndTheTransferLabelTakeTheirThemeFonts) {
    std::unique_ptr<VQX3CallStackItemSubView> transferring(
        VQX3CallStackItemSubView::subViewForContent(VQX3CallStackRules::Content::Transferring));
    EXPECT_EQ(transferring->displayNameTextField()->font(),
              VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                             QStringLiteral("VQX3DefaultFontSize")));
    ASSERT_TRUE(transferring->transferLabel());
    EXPECT_EQ(transferring->transferLabel()->text(), QStringLiteral("TRANSFERRING"));
    EXPECT_EQ(transferring->transferLabel()->font(),
              VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                             QStringLiteral("VQX3CallStackLabelFontSize")));
}

// The call stack grows over the list from the bottom of the client view and shrinks
// again: on every step the screen shows what a whole new drawing of the window shows.
// As it grows, of the row only the strip the stack gains is drawn: the rest is moved up
// as it was. As it shrinks, its pixels are moved down with its top edge: of the window,
// only the strip it gives back and as much at the stack's bottom are drawn.
TEST(CallStackRowViewsTest, TheStackDrawsOnlyTheStripItGainsAndTheScreenShowsAWholeDrawing) {
    struct Paints : QObject {
        QWidget* stack = nullptr;
        QRegion painted; // in the stack's coordinates
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = event->type() == QEvent::Paint ? static_cast<QWidget*>(watched) : nullptr;
            if (widget && (widget == stack || stack->isAncestorOf(widget))) {
                painted += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(stack, QPoint()));
            }
            return false;
        }
    } rowPaints, windowPaints;
    QWidget window;
    window.resize(420, 600);
    auto* view = new VQX3ClientMainViewController(&window);
    view->setGeometry(0, 0, 420, 600);
    auto* list = new QWidget;
    list->setAutoFillBackground(true);
    auto* stack = new VQX3CallStackView;
    stack->addTableView();
    auto* row = new VQX3CallStackItemView(QStringLiteral("Avery Quinn"), nullptr);
    row->setFixedHeight(100);
    stack->tableRows()->insertWidget(0, row);
    view->setDataView(list);
    view->setCallStackView(stack);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TestSupport::processEvents();
    rowPaints.stack = stack;
    row->installEventFilter(&rowPaints);
    for (QWidget* part : row->findChildren<QWidget*>()) {
        part->installEventFilter(&rowPaints);
    }
    windowPaints.stack = &window;
    QCoreApplication::instance()->installEventFilter(&windowPaints);
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    view->lockDataContainerHeight();
    int previous = stack->height();
    for (int height : {6, 17, 29, 46, 80, 110, 64, 20, 0, 46}) {
        rowPaints.painted = windowPaints.painted = QRegion();
        stack->updateViewHeight(height, false, {});
        TestSupport::processEvents();
        if (height > previous && previous > 0) {
            const QRect gained(0, previous, stack->width(), height - previous);
            EXPECT_TRUE((rowPaints.painted - gained).isEmpty())
                << "the row was drawn outside the strip the stack gained, going from " << previous << " to " << height;
        } else if (height < previous) {
            const int bottom = view->callStackContainer()->geometry().bottom() + 1;
            const int top = bottom - height;
            const int given = previous - height;
            const QRegion expected =
                QRegion(0, top - given, window.width(), given) + QRegion(0, bottom - given, window.width(), given);
            std::string outside;
            for (const QRect& rect : windowPaints.painted - expected) {
                outside += QStringLiteral(" %1x%2 at %3,%4")
                               .arg(rect.width())
                               .arg(rect.height())
                               .arg(rect.x())
                               .arg(rect.y())
                               .toStdString();
            }
            EXPECT_EQ(outside, "") << "drawn outside the strip given back, going from " << previous << " to " << height;
        }
        EXPECT_EQ(onScreen(), drawn()) << "at a height of " << height;
        EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList()) << "at a height of " << height;
        previous = height;
    }
    // The frames of an animated growth and shrink, as the animation gives them, with the
    // status bar opening and a frame of the dial bar's slide between them: on every frame
    // the screen shows a whole drawing, and every part stands where a whole layout puts it.
    auto* animation = stack->findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    for (int target : {110, 20}) {
        bool done = false;
        stack->updateViewHeight(target, true, [&] { done = true; });
        ASSERT_EQ(animation->state(), QAbstractAnimation::Running);
        animation->pause();
        for (int at : {0, 20, 45, 80, 100, 130, 175}) {
            animation->setCurrentTime(at);
            if (at == 80) {
                view->setStatusBarHeight(target > 100 ? VQX3ClientMainViewController::StatusBarShownHeight : 0);
            } else if (at == 130) {
                view->dialBarContainer()->setFixedHeight(target > 100 ? 20 : 0);
            }
            TestSupport::processEvents();
            EXPECT_EQ(onScreen(), drawn()) << "going to " << target << ", at " << at << " ms";
            EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList())
                << "going to " << target << ", at " << at << " ms";
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(stack->height(), target);
    }
    view->unlockDataContainerHeight();
    TestSupport::processEvents();
    EXPECT_EQ(onScreen(), drawn());
    EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList());
    auto* plain = new QWidget;
    plain->setAutoFillBackground(true);
    view->setCallStackView(plain);
    EXPECT_FALSE(view->callStackContainer()->testAttribute(Qt::WA_StaticContents))
        << "a view that may draw anywhere is drawn whole";
}

// A table whose last row is removed may still be in use (its end button's click removed
// it): it goes once control is back in the event loop, hidden in the scroll view till then.
// A table added meanwhile takes its place there without the scroll view deleting it at once.
TEST(CallStackRowViewsTest, ARemovedTableGoesOnceControlIsBackAndANewOneMayTakeItsPlaceMeanwhile) {
    VQX3CallStackView stack;
    stack.setFixedWidth(320);
    stack.updateViewHeight(46, false, {});
    stack.show();
    for (bool another : {false, true}) {
        SCOPED_TRACE(another ? "with a table added meanwhile" : "alone");
        stack.addTableView();
        QPointer<QWidget> table = stack.tableView();
        QPointer<QWidget> row = new VQX3CallStackItemView(QStringLiteral("Avery Quinn"), nullptr);
        row->setFixedHeight(44);
        stack.tableRows()->insertWidget(0, row);
        TestSupport::processEvents();
        ASSERT_TRUE(row->isVisible());
        stack.removeTableView();
        EXPECT_FALSE(stack.tableView());
        if (another) {
            stack.addTableView();
        }
        ASSERT_TRUE(table && row) << "deleted while the event that removed it goes on";
        EXPECT_FALSE(row->isVisible());
        EXPECT_EQ(stack.scrollView()->widget(), another ? stack.tableView() : table.data());
        TestSupport::processEvents();
        EXPECT_FALSE(table);
        EXPECT_FALSE(row);
        EXPECT_EQ(stack.scrollView()->widget(), stack.tableView()) << "the scroll view holds only a table that stays";
        stack.removeTableView();
        TestSupport::processEvents();
        EXPECT_FALSE(stack.scrollView()->widget());
    }
}

// While the stack's height animates, its scroll view is laid out once, not on every frame,
// and every frame shows what a stack set to that height at once shows. Past the animation
// the scroll view fills the stack, and rows that do not fit scroll under the wheel.
TEST(CallStackRowViewsTest, AnAnimatedStackShowsWhatItsHeightShowsAndScrollsRowsThatDoNotFit) {
    struct Counts : QObject {
        int resizes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            resizes += event->type() == QEvent::Resize ? 1 : 0;
            return false;
        }
    } viewport;
    const auto stackOf = [](int rows) {
        auto* stack = new VQX3CallStackView;
        stack->addTableView();
        for (int i = 0; i < rows; ++i) {
            auto* row = new VQX3CallStackItemView(QStringLiteral("Avery Quinn %1").arg(i), nullptr);
            row->setFixedHeight(73);
            stack->tableRows()->insertWidget(i, row);
        }
        stack->setFixedWidth(420);
        stack->show();
        return std::unique_ptr<VQX3CallStackView>(stack);
    };
    const auto picture = [](QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); };

    for (int rows : {1, 4}) {
        const auto stack = stackOf(rows);
        const auto twin = stackOf(rows);
        TestSupport::processEvents();
        QScrollArea* scroll = stack->scrollView();
        QScrollBar* bar = scroll->verticalScrollBar();
        scroll->viewport()->installEventFilter(&viewport);
        auto* animation = stack->findChild<QVariantAnimation*>();
        ASSERT_TRUE(animation);
        const int all = int(VQX3CallStackRules::listHeight(QList<double>(rows, 73.0), VQX3CallStackView::RowSpacing));
        for (int target : {all, 20, all}) {
            viewport.resizes = 0;
            int ranges = 0;
            const auto counting = QObject::connect(bar, &QAbstractSlider::rangeChanged, [&] { ++ranges; });
            stack->updateViewHeight(target, true, {});
            animation->pause();
            for (int at : {0, 15, 40, 90, 130, 160, 175}) {
                animation->setCurrentTime(at);
                TestSupport::processEvents();
                twin->updateViewHeight(stack->height(), false, {});
                TestSupport::processEvents();
                EXPECT_EQ(picture(stack.get()), picture(twin.get()))
                    << rows << " rows, going to " << target << ", at " << at << " ms";
                EXPECT_EQ(bar->value(), 0) << "the first rows show";
            }
            QObject::disconnect(counting);
            EXPECT_EQ(stack->height(), target);
            EXPECT_EQ(scroll->geometry(), stack->rect()) << "the scroll view fills the stack again";
            EXPECT_LE(viewport.resizes, 1) << rows << " rows, going to " << target;
            EXPECT_LE(ranges, 1) << rows << " rows, going to " << target;
        }
        // Rows that do not fit in the stack's greatest height scroll; a stack they fit in stays.
        const int overflow = scroll->widget()->height() - scroll->viewport()->height();
        EXPECT_EQ(bar->maximum(), std::max(0, overflow));
        QWheelEvent wheel(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
        TestSupport::processEvents();
        if (rows == 1) {
            EXPECT_EQ(scroll->widget()->y(), 0) << "one row fits and does not scroll";
        } else {
            EXPECT_GT(overflow, 0);
            EXPECT_LT(scroll->widget()->y(), 0) << "the rows under the stack's bottom scroll into it";
            EXPECT_GE(scroll->widget()->y(), -overflow);
            EXPECT_EQ(-scroll->widget()->y(), bar->value());
        }
    }
}
