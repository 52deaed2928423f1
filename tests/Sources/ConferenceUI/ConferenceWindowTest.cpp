/*
 * Runs the conference window end to end against a simulated conference bridge and checks what the
 * user sees and hears of it. The base fixture installs factories that make a window for a call,
 * and join() dials the bridge and returns the window's controller; a derived fixture adds a
 * collaboration manager and the hook that hands a collaboration to the window. The tests change
 * the far side through the bridge or the collaboration server, let the event loop and the test
 * clock run, then compare the widgets with the session. Factories, hosts and notification hooks
 * are process-wide, so they are set before a join. The two plain tests need no window and check
 * row measuring and badge tables.
 */
#include "fixtures/ComponentAssembly/GivenUserNotificationsSession.h"
#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"
#include "fixtures/Collaboration/CollaborationFixture.h"
#include "fixtures/Collaboration/GivenCollaborationSession.h"

#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "support/TestSupport.h"

#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsViewController.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatTabBarButton.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatToolbarView.h"
#include "Sources/ConferenceUI/VQX3ConferenceMeetingEndReminder.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatCellView.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterVideoCallingFlyout.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowChatViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/RoomSystems/VQX3RoomSystemControlsViewController.h"
#include "Sources/RoomSystems/VQX3RoomSystemSharingManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3TileLayoutView.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/CollaborationUI/VQX3CollaborationView.h"
#include "Sources/CollaborationUI/VQX3InitialCollaborationView.h"
#include "Sources/CollaborationUI/VQX3MagnifyingScrollView.h"
#include "Sources/CollaborationUI/VQX3ReceiveContentSharingViewController.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/CollaborationUI/VQX3RemoteControlClipboardWindow.h"
#include "Sources/CollaborationUI/VQX3WhiteboardViewController.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterToolbarViewController.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowChatView.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatMessagesModel.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>
#include <QDBusConnection>
#include <QDir>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Used twice, once to register the simulated conference in SetUp() and once as the number join()
// dials. The two must stay equal, or the call would not reach the conference.
const QString Bridge = QStringLiteral("7300");
// The stand-in participant list that the tests put in the roster slot.
const QString TestParticipantListName = QStringLiteral("TestParticipantList");

// Through the control's accessibility action, as a screen reader does; a button's
// press clicks it on the next turns of the loop.
void press(QAbstractButton* control) {
    // Qt builds the accessible interface on demand and owns it, so the helper neither keeps it
    // beyond the call nor deletes it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    // An ASSERT leaves only this helper, not the calling test. The test goes on with the control
    // unpressed, so its next expectation fails as well; the object name in the message tells which
    // control was meant.
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    // The spy has to exist before the action runs. A click emitted at once inside doAction() would
    // otherwise go unrecorded and the helper would report a press that never came.
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The count is read first because wait() looks only for a further emission. After a click that
    // already happened, waiting alone would spend the full 2000 ms and then fail.
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// The toggle of an on/off control, the one action a screen reader offers for it: it must
// do what a click does, not only flip the state.
void toggle(QAbstractButton* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    // Tells a control that offers no toggle from one whose toggle does not click. Without this
    // check both would end in the same failed wait below.
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()))
        << control->objectName().toStdString();
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    // The clicked signal is what counts here. A toggle that only changed the checked state would
    // emit toggled but leave the slots bound to clicked unrun, and the expectation below would
    // fail.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// A conference on the simulated bridge, joined through the window manager, which
// makes its window through the conference layer.
class ConferenceWindowTest : public CallEngineTest {
protected:
    // The order matters: the base creates the configuration, the server and the manager used
    // below, the factories go in before any call starts, and the bridge with its two participants
    // exists before join() dials it.
    void SetUp() override {
        CallEngineTest::SetUp();
        // Set before any join, because the tests expect a joined conference to get its video
        // component.
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->setupMediaInterfaces(); // the simulated camera
        }
        // Each test gets a new notification centre, so the tests that count delivered
        // notifications start from none of an earlier test's.
        UserNotificationCenter::setDefaultUserNotificationCenter(
            std::make_shared<UserNotificationCenter>(QDBusConnection(QString())));
        // The factory captures nothing of the fixture. The list is given the slot's parent, so Qt
        // deletes it with the panel and no test has to.
        VQX3ConferenceWindowLeftPanelViewController::setParticipantListFactory(
            [](const std::shared_ptr<VQX3CallSession>&, QWidget* parent) -> QWidget* {
                auto* list = new QListWidget(parent);
                list->setObjectName(TestParticipantListName);
                return list;
            });
        // The user session is built over the manager and the call menus over the user session, so
        // these two lines cannot change places.
        userSession = TestSupport::givenSessionOverDefaultContainer(manager);
        callMenus = TestSupport::givenCallMenus(userSession);
        // The lambda reads userSession, collaborationSession and callMenus when a window is made,
        // not now. They must therefore be filled before the first join and live as long as windows
        // can be made.
        VQX3WindowManager::setConferenceWindowFactory([this](const std::shared_ptr<VQX3CallSession>& session)
                                                          -> std::shared_ptr<VQX3ConferenceWindowControlling> {
            return VQX3ConferenceWindowController::initWithConferenceCallSession(
                userSession, collaborationSession, callMenus,
                std::make_shared<TestSupport::GivenUserNotificationsSession>(), session);
        });
        // Created after the window factory is installed and then given the manager. From there a
        // call on the bridge leads to a window without the test making one itself; join() only
        // waits for it.
        windows = std::make_unique<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        windows->setCallSessionManager(manager);
        bridge = server->addConference(Bridge, QStringLiteral("Design Review"));
        // The bridge hands back the participant's id. Tests use it to post messages as that
        // person, to change or remove them, and to look up their chat tab.
        avery = bridge->addParticipant(QStringLiteral("Avery Stone"), QStringLiteral("avery@lorimel.test"));
        blake = bridge->addParticipant(QStringLiteral("Blake Moor"), QStringLiteral("blake@lorimel.test"));
    }
    // Calls end first, while windows and sessions still exist to hear of it, and settle() lets
    // that news arrive. Then the window manager goes, before the sessions its windows were built
    // from, and the base fixture last.
    void TearDown() override {
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        windows.reset();
        userSession.reset();
        callMenus.reset();
        CallEngineTest::TearDown();
        // The centre is dropped after the base teardown, so whatever is torn down before it can
        // still find a default centre.
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }
    // Starts the call, waits until it is fully up and returns the window's controller. It uses
    // EXPECT and returns null on failure, because an ASSERT cannot be used in a function that
    // returns a value; callers therefore begin with ASSERT_TRUE on the result.
    std::shared_ptr<VQX3ConferenceWindowController> join() {
        session = manager->startCallWithNumber(Bridge, std::nullopt, nullptr);
        EXPECT_TRUE(session);
        if (!session) {
            return nullptr;
        }
        EXPECT_TRUE(waitUntilStarted(session));
        // Established alone is not enough. localId() goes through the conference to the local
        // participant, and the controller lookup below needs the window listed under the call id,
        // so all four conditions are awaited together.
        EXPECT_TRUE(TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->conference() &&
                   session->conference()->localParticipant() &&
                   windows->conferenceWindowCallIds().contains(session->callId());
        }));
        settle();
        // The window manager deals in the abstract controlling interface. The cast gives null if
        // the window belongs to another controller class, and the caller's assertion then stops
        // the test.
        return std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
            windows->conferenceWindowControllerForCallId(session->callId()));
    }
    // Saves a look at the window when LORIMEL_GRAB_DIR names a folder.
    static void grab(QWidget* window, const QString& name) {
        const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        // Unset variable or null window: nothing happens, so ordinary runs write no files. The
        // result of save() is ignored, which keeps a folder that cannot be written from failing a
        // test.
        if (!dir.isEmpty() && window) {
            window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
    }
    // Valid only after a successful join(), which waited for the conference and its local
    // participant; neither pointer is checked here.
    QString localId() const { return session->conference()->localParticipant()->participantId(); }

    std::shared_ptr<TestSupport::GivenSession> userSession;
    std::shared_ptr<TestSupport::GivenCallMenus> callMenus;
    // Made together with the fixture, so the window factory always has one to pass on. Its
    // collaborations member is left alone in the plain conference tests and filled by the derived
    // fixture.
    std::shared_ptr<TestSupport::GivenCollaborationSession> collaborationSession =
        std::make_shared<TestSupport::GivenCollaborationSession>();
    // Held by unique_ptr so that TearDown() can destroy the manager at a chosen moment, between
    // ending the calls and releasing the sessions.
    std::unique_ptr<VQX3WindowManager> windows;
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    // Null until join() stores the call it started. Tests use it to read the state behind the
    // window, such as the mute or the hidden roster.
    std::shared_ptr<VQX3CallSession> session;
    QString avery;
    QString blake;
};

// The same conference with its collaboration on the simulated server; the window takes
// it as the program's hook does.
class ConferenceCollaborationTest : public ConferenceWindowTest {
protected:
    // The base setup has to come first, because the bridge, the manager, the user and the window
    // manager used here are created there.
    void SetUp() override {
        ConferenceWindowTest::SetUp();
        // These tests hand the meeting its collaboration themselves.
        bridge->setOffersCollaboration(false);
        // Built over the same call manager as the windows, so a collaboration and its conference
        // window can be matched by call id.
        collaborations = std::make_shared<VQX3CollaborationManager>(
            std::make_shared<TestSupport::GivenCallsSession>(manager), VQX3AlertHandler::sharedInstance());
        // The window factory already holds this session object by pointer. Filling its member now
        // is enough for each window made later to see the collaboration manager.
        collaborationSession->collaborations = collaborations;
        collaborations->setCollaborationService(user->collaborationService());
        // The hook finds the window by call id, gives it the collaboration and returns it as the
        // collaboration's UI delegate. It looks the window up anew at each call, so it holds no
        // controller alive.
        VQX3CollaborationWindows::shared().conferenceWindowTakesCollaboration =
            [this](qint64 callId, const std::shared_ptr<VQX3Collaboration>& collaboration)
            -> std::shared_ptr<VQX3CollaborationUiDelegate> {
            auto window = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
                windows->conferenceWindowControllerForCallId(callId));
            // A call without a conference window leaves the pointer null, and the hook then
            // returns null, meaning that no window takes this collaboration.
            if (window) {
                window->setCollaboration(collaboration);
            }
            return window;
        };
    }
    // The menu is closed first, since it is a window of its own that reaches into the
    // collaboration. Calls are ended here and not left to the base, because the collaborations
    // must outlive them but go before the window manager.
    void TearDown() override {
        if (QWidget* menu = VQX3PresenterSharing::openSharingMenu()) {
            menu->close();
        }
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        // Both references have to go. The session object given to the windows shares ownership, so
        // resetting only the fixture's pointer would keep the manager alive into the base
        // teardown.
        collaborationSession->collaborations.reset();
        collaborations.reset();
        ConferenceWindowTest::TearDown();
    }
    // The simulated server that plays the other side: tests use it to open a collaboration and to
    // act as a peer who shares, sends frames or stops. It belongs to the shared deployment, not to
    // the fixture.
    static SimulatedCollaborationServer& far() {
        return SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    }
    // Needs a joined session for the call id. The participant is named before the collaboration
    // opens, so later events can come from her. On a timeout the EXPECT fails and null is
    // returned, which is why callers assert the result.
    std::shared_ptr<VQX3Collaboration> openCollaboration() {
        const qint64 callId = session->callId();
        far().setParticipants(callId, {QStringLiteral("Avery Stone")});
        far().openCollaboration(callId);
        EXPECT_TRUE(TestSupport::runUntil([&] { return collaborations->collaborationWithCallId(callId) != nullptr; }));
        settle();
        return collaborations->collaborationWithCallId(callId);
    }
    // The controls belong to the toolbar inside the left panel, so the pointer is good only while
    // the controller's window lives.
    VQX3ToggleButton* shareButton(VQX3ConferenceWindowController& controller) const {
        return controller.leftPanelController()->toolbarViewController()->collaborationOptionsButton();
    }

    // Shared with the session object the windows were given; TearDown() releases both references
    // before the window manager goes.
    std::shared_ptr<VQX3CollaborationManager> collaborations;
};

} // namespace

// Follows one window from join to end: first its size before and after the video component
// arrives, then the title as the clock moves, then the two ways of closing it. The last two waits
// show that both managers have let go of the call.
TEST_F(ConferenceWindowTest, JoiningOpensTheWindowWithItsTitleAndClosingItEndsTheCall) {
    auto controller = join();
    ASSERT_TRUE(controller);
    VQX3ConferenceWindow* window = controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("VQX3ConferenceWindowIdentifier"));
    EXPECT_EQ(window->conferenceCallId(), session->callId());
    EXPECT_EQ(window->height(), 610);
    EXPECT_EQ(window->leftPanel()->width(), 300);
    // Joined without video, the conference asks for video to receive; once it comes the
    // right panel opens at 744 beside the roster side.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    EXPECT_EQ(window->size(), QSize(300 + 744, 610));
    EXPECT_EQ(window->rightPanel()->width(), 744);

    // The title follows the call's duration: "m:ss  Name".
    advance(2.0);
    settle();
    const QString name = session->identity().remoteDisplayName();
    // Guards the check below: with an empty name, endsWith() would accept a title that merely ends
    // in two spaces.
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("  ") + name)) << window->windowTitle().toStdString();
    // The pattern fixes the form, not the value: any number of minute digits, exactly two for the
    // seconds, then two spaces, as in "0:02  Name". The exact second is left open, since joining
    // also takes time.
    EXPECT_TRUE(window->windowTitle().contains(QRegularExpression(QStringLiteral("^\\d+:\\d\\d  "))));
    EXPECT_EQ(VQX3ConferenceWindowController::titleForCounter(QStringLiteral("1:05"), QStringLiteral("Room")),
              QStringLiteral("1:05  Room"));

    // The user cannot close it; its controller can, and that ends the call.
    window->close();
    // The close event is refused, so the window is still there and the call goes on.
    EXPECT_TRUE(window->isVisible());
    // The id is copied before closing, because the waits below ask for a call that is about to
    // vanish.
    const qint64 callId = session->callId();
    controller->close();
    EXPECT_FALSE(window->isVisible());
    // Ending a call finishes on later turns of the loop, so the managers are polled instead of
    // being checked straight after close().
    EXPECT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(callId); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return windows->conferenceWindowCallIds().isEmpty(); }));
}

// Covers the left panel's two collapsible parts. The roster is checked both in the session, which
// holds the hidden flag, and in the panel's width; the chat is toggled in two ways and then
// resized by synthetic mouse drags against both limits.
TEST_F(ConferenceWindowTest, TheRosterToggleCollapsesTheLeftPanelAndTheChatToggles) {
    auto controller = join();
    ASSERT_TRUE(controller);
    VQX3ConferenceWindow* window = controller->window();
    auto* panel = controller->leftPanelController();
    ASSERT_TRUE(panel->isChatEnabled()) << "the meeting has a chat";
    EXPECT_TRUE(panel->isChatVisible());
    // The list comes from the factory set in SetUp(), so finding it by name proves that the panel
    // asked the factory and put the result into this window.
    EXPECT_TRUE(window->findChild<QListWidget*>(TestParticipantListName));
    grab(window, QStringLiteral("conference-window-roster-chat"));

    // Hide the roster: the left panel collapses to 0; show it: 300 again.
    VQX3ToggleButton* toggle = window->toggleRosterButton();
    EXPECT_FALSE(toggle->accessibleName().isEmpty());
    // The local variable toggle hides the helper of the same name in this test, so the button is
    // clicked directly.
    toggle->click();
    settle();
    EXPECT_TRUE(session->participants().conferenceRosterHidden());
    EXPECT_EQ(window->leftPanel()->width(), 0);
    toggle->click();
    settle();
    EXPECT_FALSE(session->participants().conferenceRosterHidden());
    EXPECT_EQ(window->leftPanel()->width(), 300);

    // The chat toggles closed and open again, by its button and by a double click.
    QPushButton* chatToggle = panel->chatToolbarView()->toggleButton();
    EXPECT_FALSE(chatToggle->accessibleName().isEmpty());
    press(chatToggle);
    EXPECT_FALSE(panel->isChatVisible());
    EXPECT_FALSE(panel->chatViewController()->chatView()->isVisible());
    QTest::mouseDClick(panel->chatToolbarView(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(panel->isChatVisible());
    EXPECT_TRUE(panel->chatViewController()->chatView()->isVisible());
    settle();
    // A double click reopens the chat at the standard open height, which also gives the drags
    // below a known start.
    EXPECT_EQ(panel->chatHeight(), VQX3ConferenceWindowLeftPanelViewController::OpenChatHeight);

    // Dragging the chat's edge: never below the chat's minimum (its input bar and 36),
    // never above what leaves the participant list 157; the chat stays open.
    // The handle is the toolkit's drag handle over the chat's top edge.
    QWidget* edge = panel->dragableView();
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->height(), 6);
    // The handle straddles the border: its middle, 3 points down from its top, lies on the chat
    // toolbar's upper edge. The toolbar's origin is mapped into the handle's parent so that both
    // values share one coordinate system.
    EXPECT_EQ(edge->y() + edge->height() / 2, panel->chatToolbarView()->mapTo(edge->parentWidget(), QPoint()).y());
    // Plays press, move and release on the handle itself. The events are sent, not posted, so each
    // is handled before the next is built; settle() then lets the new layout take effect.
    const auto drag = [&](int dy) {
        const QPoint from = edge->rect().center();
        QMouseEvent down(QEvent::MouseButtonPress, from, edge->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(edge, &down);
        const QPoint to = from + QPoint(0, dy);
        // As Qt reports it, a move names no button as its cause but lists the left one as held. A
        // release is the other way round: caused by the left button, with none held any more.
        QMouseEvent move(QEvent::MouseMove, to, edge->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(edge, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, edge->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(edge, &up);
        settle();
    };
    auto* chatView = panel->chatViewController()->chatView();
    // The height shared by chat and list, taken before the drags. It does not change while the
    // border moves, so the upper limit is this sum less the list's minimum: 500 in all and 157 for
    // the list would leave the chat at most 343.
    const int total = panel->chatHeight() + panel->participantListView()->parentWidget()->height();
    // Positive means downwards, which shrinks the chat. 2000 lies far beyond either limit, so only
    // the clamping decides where the edge stops.
    drag(2000);
    EXPECT_EQ(panel->chatHeight(), chatView->bottomBarView()->height() + 36);
    EXPECT_TRUE(panel->isChatVisible());
    drag(-2000);
    EXPECT_EQ(panel->chatHeight(),
              total - VQX3ConferenceWindowLeftPanelViewController::ParticipantListMinimumHeightWithChat);
    EXPECT_TRUE(panel->isChatVisible());
}

// Follows one private conversation through its life: a public message that counts as read, a
// private one that does not, a reply, and the partner's departure. The view's message count always
// refers to the conversation shown, so it is 1 both before and after the tab is opened.
TEST_F(ConferenceWindowTest, PrivateMessagesGiveAnUnreadDotAndADepartedPartnerGreysTheInput) {
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* panel = controller->leftPanelController();
    auto* chat = panel->chatViewController();
    ASSERT_TRUE(chat);
    auto* view = chat->chatView();

    // A public message while the public conversation is shown: shown, not counted.
    ASSERT_TRUE(bridge->postChatMessage(avery, QString(), QStringLiteral("Morning all")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->messageCount() == 1; }));
    EXPECT_EQ(chat->unreadMessageCounter(), 0u);

    // A private message from Blake: a tab with its dot, the badge counts it.
    ASSERT_TRUE(bridge->postChatMessage(blake, localId(), QStringLiteral("Can you share the deck?")));
    VQX3ConferenceChatTabBarButton* tab = nullptr;
    // The assignment inside the condition is intended: the wait ends when the lookup first returns
    // a tab, and the variable then holds it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return (tab = view->chatTabBarButtonForParticipantId(blake)); }));
    EXPECT_TRUE(tab->hasUnreadMessage());
    EXPECT_FALSE(tab->isChecked());
    // The counter, the badge text and the tab's dot are three views of the same unread message.
    // All are checked here, and again after the tab is opened, because each is updated separately
    // on screen.
    EXPECT_EQ(chat->unreadMessageCounter(), 1u);
    EXPECT_EQ(panel->chatToolbarView()->badgeCounterLabel()->text(), QStringLiteral("1"));
    EXPECT_FALSE(panel->chatToolbarView()->isBadgeHidden());
    EXPECT_EQ(view->messageCount(), 1) << "the public conversation stays shown";

    // Opening the tab reads it.
    press(tab);
    EXPECT_FALSE(tab->hasUnreadMessage());
    EXPECT_TRUE(tab->isChecked());
    EXPECT_EQ(chat->unreadMessageCounter(), 0u);
    EXPECT_TRUE(panel->chatToolbarView()->isBadgeHidden());
    EXPECT_EQ(view->messageCount(), 1);
    EXPECT_TRUE(view->messagesModel()
                    ->index(0)
                    .data(Qt::DisplayRole)
                    .toString()
                    .contains(QStringLiteral("Can you share the deck?")));
    EXPECT_TRUE(view->inputTextView()->placeholderText().contains(QStringLiteral("Enter private message to")));

    // Return sends the typed text to Blake; blank text is not sent.
    view->inputTextView()->setFocus();
    view->inputTextView()->setPlainText(QStringLiteral("   "));
    QTest::keyClick(view->inputTextView(), Qt::Key_Return);
    settle();
    // Two messages have been posted so far, Avery's public one and Blake's private one. The count
    // staying at 2 shows that the three spaces never reached the bridge.
    EXPECT_EQ(bridge->chatMessages().size(), 2);
    view->inputTextView()->setPlainText(QStringLiteral("Sharing now"));
    // From the first character the clear button shows and the input ends 40 from the edge.
    EXPECT_TRUE(view->clearButton()->isVisibleTo(view));
    EXPECT_EQ(view->textInputScrollViewTrailing(), 40);
    // QRect::right() names the last column inside the rectangle, hence the extra 1. In a bar 300
    // wide the input's right() would be 259, and 300 - 259 - 1 = 40.
    EXPECT_EQ(view->bottomBarView()->width() - view->inputTextView()->geometry().right() - 1, 40);
    QTest::keyClick(view->inputTextView(), Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->messageCount() == 2; }));
    // The recipient comes from the open tab; nothing in the typed text names Blake.
    EXPECT_EQ(bridge->chatMessages().last().recipientId, blake);
    EXPECT_TRUE(view->inputTextView()->toPlainText().isEmpty()) << "sent, so emptied";
    EXPECT_FALSE(view->clearButton()->isVisibleTo(view));
    // Once the field is empty the clear button no longer needs its room, so the input grows back
    // to the normal margin.
    EXPECT_EQ(view->textInputScrollViewTrailing(), view->normalChatViewInputTextViewRightMargin());
    // Each message its own row, the user's on the right: "Me" and the time over it.
    const QModelIndex mine = view->messagesModel()->index(1);
    EXPECT_EQ(mine.data(VQX3QIBMessagesDataProvider::KindRole).toInt(), int(VQX3MessageRowKind::OutgoingMessage));
    // Only the start is compared, since the time after "Me" depends on when the test runs.
    EXPECT_TRUE(mine.data(VQX3QIBMessagesDataProvider::UserAndTimeRole).toString().startsWith(QStringLiteral("Me ")));
    EXPECT_EQ(view->messagesModel()->index(0).data(VQX3QIBMessagesDataProvider::SenderRole).toString(),
              QStringLiteral("Blake Moor"));

    // Blake leaves: within the 5 s poll the input is greyed and names him.
    view->inputTextView()->setPlainText(QStringLiteral("half-typed"));
    bridge->removeParticipant(blake);
    // The removal is delivered first and the clock moved after it, so that the poll falling due
    // already finds Blake gone.
    settle();
    advance(5.0);
    settle();
    EXPECT_TRUE(view->inputTextView()->isReadOnly());
    // The half-typed text is thrown away, as it has no recipient left and the placeholder can be
    // seen only in an empty field.
    EXPECT_TRUE(view->inputTextView()->toPlainText().isEmpty());
    EXPECT_EQ(view->inputTextView()->placeholderText(), QStringLiteral("Blake Moor has left the conference..."));
    // The tab stays in place so the conversation can still be read; only its partner is marked as
    // gone.
    EXPECT_FALSE(tab->participantAvailable());
    grab(controller->window(), QStringLiteral("conference-window-private-chat"));
}

// Calls static functions only, so no conference is joined. The values sit on the limits: 99 and
// 100 for the badge, 34 and 35 characters for the notice, and a character that takes two units
// across the cut.
TEST_F(ConferenceWindowTest, ChatNotificationsAndBadgeTexts) {
    EXPECT_EQ(VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(0), QString());
    EXPECT_EQ(VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(1), QStringLiteral("1"));
    EXPECT_EQ(VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(99), QStringLiteral("99"));
    // The first count that is shortened. Everything from here on reads the same, as the 250 below
    // confirms.
    EXPECT_EQ(VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(100), QStringLiteral("99+"));
    EXPECT_EQ(VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(250), QStringLiteral("99+"));

    auto sender = std::make_shared<KXParticipant>(QStringLiteral("p1"), QStringLiteral("Avery"), QString(), false);
    // Builds a message from the one sender with no recipient object. Public or private is told to
    // the tested function by its second argument, not by the message.
    const auto message = [&](const QString& text) {
        return std::make_shared<KXChatMessage>(text, sender, nullptr, QDateTime::currentDateTime());
    };
    using Chat = VQX3ConferenceWindowChatViewController;
    const QString exactly34(34, QLatin1Char('a'));
    EXPECT_EQ(Chat::notificationTextForMessages({message(exactly34)}, true),
              QStringLiteral("Public Chat: ") + exactly34);
    // 35 characters, one over the limit: the first 34 stay and three dots follow, outside the
    // limit. With false the prefix is the sender's name in place of "Public Chat".
    EXPECT_EQ(Chat::notificationTextForMessages({message(exactly34 + QStringLiteral("b"))}, false),
              QStringLiteral("Avery: ") + exactly34 + QStringLiteral("..."));
    // From two messages on, neither text nor sender is named, even though the public flag is set.
    EXPECT_EQ(Chat::notificationTextForMessages({message(QStringLiteral("x")), message(QStringLiteral("y"))}, true),
              QStringLiteral("You have 2 new messages"));
    // A cut never splits a character: an emoji across the limit stays whole or goes.
    const QString emojiAtEdge = QString(33, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x98\x80") + "tail";
    // The emoji takes two UTF-16 units, at positions 33 and 34. A cut after 34 units would keep
    // only its first half, so the text ends one unit earlier, with 33 letters.
    EXPECT_EQ(Chat::notificationTextForMessages({message(emojiAtEdge)}, true),
              QStringLiteral("Public Chat: ") + QString(33, QLatin1Char('a')) + QStringLiteral("..."));
    EXPECT_EQ(Chat::truncatedInput(QString(1100, QLatin1Char('z'))).size(), 1024);
}

// Takes the video out to its own window and back, by its button and by closing that window. After
// each step the right panel's controller, the component's mode and the window that really holds
// its view must agree.
TEST_F(ConferenceWindowTest, TheVideoComponentDetachesAndComesBackToItsSlot) {
    auto controller = join();
    ASSERT_TRUE(controller);
    session->media().escalateCallToVideo();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    settle();
    auto* video = controller->videoComponentViewController();
    VQX3ConferenceWindow* window = controller->window();
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Main);
    EXPECT_EQ(window->width(), 300 + 744) << "the first component opens the right panel at 744";
    EXPECT_GT(window->rightPanel()->width(), 0);
    // The bridge shows the participants who send video on the call's channels: a tile each.
    for (const QString& id : {avery, blake}) {
        // Switching the flag off first makes the next line a real change, whatever the participant
        // had before, so the bridge has something to report.
        bridge->updateParticipant(id, [](SimulatedConferenceParticipant& p) { p.sendsVideo = false; });
        bridge->updateParticipant(id, [](SimulatedConferenceParticipant& p) { p.sendsVideo = true; });
    }
    EXPECT_TRUE(TestSupport::runUntil([&] { return !video->tileLayoutView()->allViews().isEmpty(); }));
    grab(window, QStringLiteral("conference-window-video"));

    // Detach: the component leaves for its own window, the right panel collapses.
    press(video->detachButton());
    EXPECT_TRUE(video->isDetached());
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Detached);
    // The view's top-level window is compared, which proves that the widget itself was moved and
    // not just a flag set.
    EXPECT_EQ(video->view()->window(), video->detachedWindow());
    EXPECT_FALSE(controller->rightPanelController());
    EXPECT_EQ(window->rightPanel()->width(), 0);
    EXPECT_EQ(video->detachButton()->accessibleName(), QStringLiteral("Collapse to conference window"));
    {
        // With nothing in the right panel the window's own resize still re-places the
        // muted note under the mute button (shown anew).
        auto* panel = controller->leftPanelController();
        // The note is shown only while the user is muted, so the test mutes first if joining has
        // not done it already.
        if (!session->media().isAudioMuted()) {
            press(panel->toolbarViewController()->muteAudioButton());
            ASSERT_TRUE(TestSupport::runUntil([&] { return session->media().isAudioMuted(); }));
        }
        // The preference outlives a single window. It is cleared here so that an earlier "Don't
        // show again" cannot keep the note away.
        VQX3DeviceDefaults::setNexboardVideoCallingFlyoutDisabled(false);
        panel->showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode::MutedOnJoin);
        ASSERT_TRUE(panel->isFlyoutVisible());
        // The guarded pointer makes the later comparison sound. If the old note was deleted it
        // reads null, so even a new note placed at the same address counts as different.
        QPointer<QWidget> before(panel->videoCallingFlyout());
        window->resize(window->width() + 40, window->height());
        settle();
        EXPECT_TRUE(panel->isFlyoutVisible());
        EXPECT_NE(panel->videoCallingFlyout(), before.data()) << "refreshed by the window's resize";
        // The user's close of the conference window is told to its controller, which
        // owns no component there and lets the window decide (it stays).
        TestSupport::LogCapture log;
        window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ConferenceWindowController] Called method: windowShouldClose:")));
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ConferenceWindowController] windowShouldClose: called on not "
                                                "supported window VQX3ConferenceWindowIdentifier")));
        // The conference window's close request must not be mistaken for the detached window's,
        // whose closing does bring the video back, as shown further down.
        EXPECT_TRUE(video->isDetached()) << "closing the conference window attaches nothing";
    }

    // Attach: back in the right panel.
    press(video->detachButton());
    EXPECT_FALSE(video->isDetached());
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_EQ(video->view()->window(), window);
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Main);

    // Closing the detached window by hand brings it back too.
    press(video->detachButton());
    // An ASSERT, because the next line uses the detached window.
    ASSERT_TRUE(video->isDetached());
    video->detachedWindow()->close();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !video->isDetached(); }));
    EXPECT_EQ(controller->rightPanelController(), video);

    // Hiding the roster forbids detaching.
    window->toggleRosterButton()->click();
    settle();
    // Without the roster the video is all the window shows, so both the rule and the button that
    // follows it have to say no.
    EXPECT_FALSE(video->canDetach());
    EXPECT_FALSE(video->detachButton()->isEnabled());
}

// Reads the indicator before and after the conditions change. Each time the clock moves 5 seconds,
// because the picture is refreshed from periodic readings and not at once.
TEST_F(ConferenceWindowTest, TheNetworkIndicatorFollowsTheSimulatedQuality) {
    auto controller = join();
    ASSERT_TRUE(controller);
    session->media().escalateCallToVideo();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* indicator = controller->videoComponentViewController()->networkIndicator();
    advance(5.0);
    settle();
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Network conditions are optimal"));
    server->setNetworkConditions(16, 0);
    advance(5.0);
    settle();
    EXPECT_EQ(indicator->toolTip(), QStringLiteral("Severe network issues."));
    // The state is otherwise told by a picture and a tooltip, so the accessible name has to change
    // along with the tooltip.
    EXPECT_EQ(indicator->accessibleName(), indicator->toolTip());
    EXPECT_FALSE(indicator->pixmap().isNull());
}

// All times hang on the test clock. The end is set before joining, so the reminder is scheduled
// from the start; then the end moves, and the clock is taken past the old reminder time and after
// that past the new one.
TEST_F(ConferenceWindowTest, TheMeetingEndReminderComesFiveMinutesBeforeTheEndAndFollowsItsMoves) {
    const QDateTime end = clock->now().addSecs(10 * 60);
    bridge->setMeetingEndTime(end);
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* reminder = controller->meetingEndReminder();
    ASSERT_TRUE(reminder->isScheduled());
    // 300 seconds before the end: with the end ten minutes away, the reminder falls five minutes
    // from now.
    EXPECT_EQ(reminder->deliveryDate(), end.addSecs(-300));

    // The server moves the end by 15 minutes: the reminder moves with it.
    bridge->setMeetingEndTime(end.addSecs(15 * 60));
    // The moved end is 900 seconds later and the reminder again 300 before it, so it lies 600
    // seconds after the original end.
    ASSERT_TRUE(TestSupport::runUntil([&] { return reminder->deliveryDate() == end.addSecs(15 * 60 - 300); }));
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // Picks the reminders by the type stored in their user info, since the centre may hold other
    // notifications of this conference too.
    const auto reminders = [&] {
        QList<UserNotificationPtr> found;
        for (const auto& n : center->deliveredNotifications()) {
            if (n->userInfo.value(VQX3UserNotificationTypeKey) ==
                VQX3ConferenceEndMeetingDateChangedNotificationIdentifier) {
                found << n;
            }
        }
        return found;
    };
    // 301 seconds, one past the old delivery time of 300. A reminder that had been added anew
    // instead of moved would show up here.
    advance(5 * 60 + 1);
    settle();
    EXPECT_TRUE(reminders().isEmpty()) << "the old time passed without a reminder";
    // 301 + 900 = 1201 seconds, just past the new time of 600 + 900 - 300 = 1200.
    advance(15 * 60);
    settle();
    // Exactly one: the move must neither lose the reminder nor leave a second one behind.
    ASSERT_EQ(reminders().size(), 1);
    const auto delivered = reminders().first();
    EXPECT_EQ(delivered->informativeText, QStringLiteral("Meeting ends in 5 minutes"));
    EXPECT_TRUE(delivered->hasActionButton);
    EXPECT_EQ(delivered->actionButtonTitle, QStringLiteral("Extend"));
    // The call id travels with the notification, which lets a press on its button be matched to
    // the right meeting.
    EXPECT_EQ(delivered->userInfo.value(VQX3UserNotificationCallIdKey).toLongLong(), session->callId());

    // A meeting joined two minutes before its end is told the time really left.
    EXPECT_EQ(VQX3ConferenceMeetingEndReminder::informativeTextForSecondsLeft(120),
              QStringLiteral("Meeting ends in 2 minutes"));
    // No time left still reads as one minute; the text never says zero.
    EXPECT_EQ(VQX3ConferenceMeetingEndReminder::informativeTextForSecondsLeft(0),
              QStringLiteral("Meeting ends in 1 minutes"));
}

// At the window's own size the roster toolbar holds its seven controls side by side:
// none cut off, none over another, with or without the recording badge and the share
// button.
TEST_F(ConferenceWindowTest, TheToolbarControlsFitTheRosterSideWithoutOverlapping) {
    // Checks the layout three times with one lambda: without the recording badge, with it, and
    // without the share button. Each pass looks only at the buttons then visible, so a gap left by
    // a hidden one does not count.
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* toolbar = controller->leftPanelController()->toolbarViewController();
    QWidget* strip = toolbar->view();
    EXPECT_EQ(strip->width(), 300);
    // Listed from left to right. checkLayout() compares each visible button with the one before it
    // in this list, so the order here has to match the order on screen.
    const QList<QAbstractButton*> buttons{
        toolbar->leaveButton(),           toolbar->mediaOptionButton(),        toolbar->collaborationOptionsButton(),
        toolbar->meetingsControlButton(), toolbar->recordingStatusIndicator(), toolbar->disableVideoButton(),
        toolbar->muteAudioButton()};
    const auto checkLayout = [&](const char* what) {
        // A layout change normally waits for the event loop. Activating the layout applies it now,
        // so the geometries below are the current ones.
        strip->layout()->activate();
        QList<QAbstractButton*> shown;
        for (QAbstractButton* button : buttons) {
            if (button->isVisibleTo(strip)) {
                shown << button;
                EXPECT_TRUE(strip->rect().contains(button->geometry()))
                    << what << ": " << button->objectName().toStdString() << " is cut off";
                EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
                // Centred a point above the strip's centre.
                EXPECT_DOUBLE_EQ(QRectF(button->geometry()).center().y(), strip->height() / 2.0 - 1)
                    << button->objectName().toStdString();
            }
        }
        // Starts at the second visible button and looks back at its neighbour. With one button or
        // none the loop does not run.
        for (qsizetype i = 1; i < shown.size(); ++i) {
            EXPECT_LE(shown.at(i - 1)->geometry().right(), shown.at(i)->geometry().left())
                << what << ": " << shown.at(i - 1)->objectName().toStdString() << " runs into "
                << shown.at(i)->objectName().toStdString();
        }
    };
    checkLayout("not recording");
    // The accessibility labels stay with the buttons named by their words, in words too.
    EXPECT_EQ(toolbar->muteAudioButton()->accessibleDescription(), QStringLiteral("Mute"));
    EXPECT_EQ(toolbar->leaveButton()->accessibleDescription(), QStringLiteral("Leave"));
    // The badge appears only after the bridge's news has reached the toolbar, hence the wait
    // before the layout is checked again.
    ASSERT_TRUE(bridge->setRecordingStatus(1));
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->recordingStatusIndicator()->isVisibleTo(strip); }));
    checkLayout("recording");
    EXPECT_FALSE(toolbar->recordingStatusIndicator()->image().isNull()) << "the badge shows its picture";
    grab(controller->window(), QStringLiteral("conference-toolbar-recording"));
    // Where the deployment only receives sharing the controls follow the device button.
    toolbar->setCollaborationOptionsButtonVisibility(false);
    checkLayout("no share button");
    // right() + 1 is the first column after the device button, and the padding follows. The share
    // button and its own padding must leave no gap: a right() of 79 puts the next button at 80
    // plus the padding.
    EXPECT_EQ(toolbar->meetingsControlButton()->x(), toolbar->mediaOptionButton()->geometry().right() + 1 +
                                                         VQX3ConferenceRosterToolbarViewController::ButtonsPadding);
}

// Two linked matters in one test: the mute button's texts, which have to follow the session, and
// the note under it, which depends on the mute and on two separate stored preferences.
TEST_F(ConferenceWindowTest, TheToolbarFollowsTheMuteAndTheMutedNoteRemembersItsChoice) {
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* panel = controller->leftPanelController();
    auto* toolbar = panel->toolbarViewController();
    VQX3ToggleButton* mute = toolbar->muteAudioButton();
    EXPECT_EQ(mute->accessibleName(), mute->toolTip()) << "named by what a press does";
    ASSERT_TRUE(mute->isEnabled());
    // The preference may have muted the microphone on joining: start unmuted.
    if (session->media().isAudioMuted()) {
        // A muted start is a valid outcome of joining, so the texts of that state are checked
        // before it is left.
        EXPECT_EQ(mute->toolTip(), QStringLiteral("Unmute call"));
        press(mute);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !session->media().isAudioMuted(); }));
    }
    // The session changes first and the button follows on a later turn of the loop, so the button
    // needs a wait of its own after the session's.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !mute->isChecked(); }));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mute call"));
    toggle(mute);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->media().isAudioMuted(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return mute->isChecked(); }));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Unmute call"));
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("Unmute call")) << "named by what a press does now";
    EXPECT_EQ(toolbar->leaveButton()->toolTip(), QStringLiteral("End call"));

    // The note under the mute button, while muted; ticking "Don't show again" in a
    // join note keeps later join notes away, not the moderator's.
    VQX3DeviceDefaults::setNexboardVideoCallingFlyoutDisabled(false);
    // The moderator's note has its own preference. Both are cleared here, so that what follows
    // depends only on the box ticked in this test.
    VQX3DeviceDefaults::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(false);
    panel->showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode::MutedOnJoin);
    ASSERT_TRUE(panel->isFlyoutVisible());
    auto* flyout = panel->videoCallingFlyout();
    EXPECT_TRUE(flyout->changeBehaviourButton()->isVisibleTo(flyout)) << "mode 0 offers the settings";
    grab(controller->window(), QStringLiteral("conference-window-muted-note"));
    // Ticking the box does two things at once: it closes the note and stores the preference.
    flyout->showAgainCheckBox()->click();
    EXPECT_FALSE(panel->isFlyoutVisible());
    EXPECT_TRUE(VQX3DeviceDefaults::isNexboardVideoCallingFlyoutDisabled());
    // Another kind of join note, yet kept away too: the two join modes share one preference.
    panel->showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode::MutedOnJoinProvisioned);
    EXPECT_FALSE(panel->isFlyoutVisible());
    // This mode reads the other preference, which is still clear, so the note appears although the
    // join notes are off. It offers no settings button, as the moderator's act is not a setting of
    // the user.
    panel->showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode::UnmutedByModerator);
    ASSERT_TRUE(panel->isFlyoutVisible());
    EXPECT_FALSE(panel->videoCallingFlyout()->changeBehaviourButton()->isVisibleTo(panel->videoCallingFlyout()));

    // Unmuted: the note goes.
    press(mute);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !session->media().isAudioMuted(); }));
    // Nobody closes the note here; the change of the mute alone has to take it away.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !panel->isFlyoutVisible(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !mute->isChecked(); }));
    EXPECT_EQ(mute->toolTip(), QStringLiteral("Mute call"));
    EXPECT_EQ(mute->accessibleName(), QStringLiteral("Mute call"));
    // Puts the stored preference back, so the join notes are not held back in the tests that run
    // after this one.
    VQX3DeviceDefaults::setNexboardVideoCallingFlyoutDisabled(false);
}

// Walks the two badges through moderator, lecture and free, then turns to the device button, which
// follows the speaker's level and a running recording. The holds are set on the bridge, so the
// whole path from conference data to picture is covered.
TEST_F(ConferenceWindowTest, TheToolbarsBadgesSayWhatHoldsTheMicrophoneAndCameraAndTheDevicesFollowTheSpeaker) {
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* toolbar = controller->leftPanelController()->toolbarViewController();
    QLabel* audio = toolbar->audioAdditionalInfoIndicator();
    QLabel* video = toolbar->videoAdditionalInfoIndicator();
    ASSERT_TRUE(audio && video);
    EXPECT_EQ(audio->objectName(), VQX3AutomationConferenceRosterAudioAdditionalInformationIdentifier);
    EXPECT_FALSE(audio->isVisible());
    EXPECT_FALSE(video->isVisible());
    // Pictures cannot be compared reliably, so the name kept in a property beside the pixmap is
    // read instead.
    auto imageOf = [](QLabel* badge) { return badge->property("imageName").toString(); };

    // The moderator mutes and blocks the user: each button carries the moderator's badge
    // at its top right corner, reaching past it.
    const QString me = localId();
    bridge->updateParticipant(me, [](SimulatedConferenceParticipant& p) {
        p.audioMutedByServer = true;
        p.videoBlockedByServer = true;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return audio->isVisible() && video->isVisible(); }));
    EXPECT_EQ(imageOf(audio), QStringLiteral("RosterToolbarModeratorIndicator"));
    EXPECT_EQ(imageOf(video), QStringLiteral("RosterToolbarModeratorIndicator"));
    EXPECT_EQ(audio->accessibleName(), QStringLiteral("The moderator muted your microphone"));
    EXPECT_FALSE(audio->pixmap().isNull());
    const QRect mute = toolbar->muteAudioButton()->geometry();
    // The badge is 14 by 14 and reaches 5 past the button's right edge and 6 above its top. For a
    // button covering columns 250 to 281 it starts at 281 + 1 + 5 - 14 = 273 and ends at 286.
    EXPECT_EQ(audio->geometry(), QRect(mute.right() + 1 + 5 - 14, mute.top() - 6, 14, 14));
    // A mute by the server looks like the user's own on the button; only the badge tells who did
    // it.
    EXPECT_TRUE(toolbar->muteAudioButton()->isChecked());
    EXPECT_EQ(toolbar->muteAudioButton()->toolTip(), QStringLiteral("Unmute call"));
    grab(controller->window(), QStringLiteral("conference-window-toolbar-badges"));

    // A lecture the user does not give holds both, with the lecture's badge.
    bridge->setLectureModeActive(true);
    // The moderator's two flags are still set at this point, so the wait also proves that the
    // lecture's badge wins when both holds apply.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return imageOf(audio) == QStringLiteral("RosterToolbarLectureModeIndicator"); }));
    EXPECT_TRUE(
        TestSupport::runUntil([&] { return imageOf(video) == QStringLiteral("RosterToolbarLectureModeIndicator"); }));
    EXPECT_EQ(toolbar->muteAudioButton()->toolTip(), QStringLiteral("Lecture mode is active"));
    // Both holds are lifted before the next check. With only the lecture over, the moderator's
    // badges would come back.
    bridge->setLectureModeActive(false);
    bridge->updateParticipant(me, [](SimulatedConferenceParticipant& p) {
        p.audioMutedByServer = false;
        p.videoBlockedByServer = false;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return !audio->isVisible() && !video->isVisible(); }));

    // The devices button pictures a muted speaker at level 0, and rests while a voice
    // message is being recorded.
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    ASSERT_TRUE(devices && devices->selectedSpeakerDevice());
    VQX3ToggleButton* media = toolbar->mediaOptionButton();
    // Remembered so that the speaker can be set back; the devices component belongs to the default
    // container, not to this test.
    const double level = devices->volumes().getSpeakerLevel();
    devices->volumes().setSpeakerVolume(0.0, devices->selectedSpeakerDevice()->guid());
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return media->property("imageName").toString() ==
               QStringLiteral("ConferenceRosterToolbarMediaOptionsButtonMutedSpeaker");
    }));
    // A level that was 0 at the start would leave the muted picture in place, so 0.5 is used then.
    devices->volumes().setSpeakerVolume(level > 0 ? level : 0.5, devices->selectedSpeakerDevice()->guid());
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return media->property("imageName").toString() == QStringLiteral("ConferenceRosterToolbarMediaOptionsButton");
    }));
    EXPECT_TRUE(media->isEnabled());
    VQX3AudioHelper::sharedInstance().setQibActiveRecording(true);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !media->isEnabled(); }));
    // The flag sits in a shared instance and would otherwise keep device buttons disabled in later
    // tests.
    VQX3AudioHelper::sharedInstance().setQibActiveRecording(false);
    EXPECT_TRUE(TestSupport::runUntil([&] { return media->isEnabled(); }));
}

// The bridge is lost twice for good and comes back once, and the open alerts are counted by their
// text each time. The key events are built by hand and given straight to the controller, so no
// focus is needed.
TEST_F(ConferenceWindowTest, ALostBridgeWarnsOnceUntilItComesBackAndTypedDigitsGoToTheDialPad) {
    auto controller = join();
    ASSERT_TRUE(controller);
    const QString warning = VQX3ConferenceWindowController::serviceInterruptionWarningMessage();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Sorry there was a service interruption")));
    // Counts only alerts with the warning's own text, so an unrelated alert that happens to be
    // open does not disturb the result.
    auto warnings = [&] {
        int count = 0;
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            count += alert->message() == warning ? 1 : 0;
        }
        return count;
    };
    // A loss for another reason says nothing; one the bridge could not recover warns,
    // once however often it comes.
    bridge->setServiceAvailable(false, KXErrorConnectionFailure);
    settle();
    // settle() has already given the alert its chance to appear, so a count of 0 means that this
    // reason is ignored and not merely late.
    EXPECT_EQ(warnings(), 0);
    // The service is already down here and only the reason is new. The warning must depend on the
    // reason, not on a change from up to down.
    bridge->setServiceAvailable(false, KXErrorConferenceConnectionFailedToRecover);
    ASSERT_TRUE(TestSupport::runUntil([&] { return warnings() == 1; }));
    bridge->setServiceAvailable(false, KXErrorConferenceConnectionFailedToRecover);
    settle();
    EXPECT_EQ(warnings(), 1);
    bridge->setServiceAvailable(true);
    // The warning goes by itself when the bridge returns; no button is pressed.
    EXPECT_TRUE(TestSupport::runUntil([&] { return warnings() == 0; }));

    // A digit typed into the window goes to the dial pad while the call takes tones; a
    // control key does not.
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(controller->dialPadStringForKeyEvent(five), QStringLiteral("5"));
    // The Tab key does carry a text, the character "\t". The filter therefore has to look at what
    // kind of character it is, not only whether there is one.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(controller->dialPadStringForKeyEvent(tab).isEmpty());
}

// Checks the chat rows' measuring without a window: first the text's width for a table width, then
// the row's height, then that the model hands out the same font and text that were measured.
TEST(ConferenceChatRowsTest, TheTextWidthFollowsTheTableUntilThreeHundredPoints) {
    using M = VQX3ConferenceChatMessagesModel;
    // The table's width, whether the message is the user's own, and the text width expected from
    // the two.
    struct Case {
        int table;
        bool own;
        int width;
    };
    // Own rows give up 117 points: 300 - 117 = 183 and 393 - 117 = 276. The others give up 133:
    // 300 - 133 = 167. At 395 the text is already the full 300, although 395 - 133 is only 262, so
    // the limit depends on the table's width and not on the difference reaching 300.
    for (const Case& c : {Case{300, true, 183}, Case{300, false, 167}, Case{393, true, 276}, Case{395, false, 300},
                          Case{600, true, 300}}) {
        EXPECT_EQ(M::textWidthForTable(c.table, c.own), c.width) << c.table << (c.own ? " own" : " other");
    }
    // A row is its text and 51 high; an empty text still has its line.
    const KXChatMessage empty(QString(), nullptr, nullptr, QDateTime());
    EXPECT_GE(M::heightForMessage(empty, 300), M::RowPadding);
    const KXChatMessage longText(QString(400, QLatin1Char('w')), nullptr, nullptr, QDateTime());
    // The margin of 30 makes sure that whole lines were added and not just a point of rounding.
    EXPECT_GT(M::heightForMessage(longText, 300), M::heightForMessage(empty, 300) + 30) << "a long text wraps";
    // The text is the theme's message font, drawn and measured alike (the messaging
    // window's rows keep their own).
    const QFont theme = VQX3FontExtension::fontWithName(
        VQX3FontExtension::fontNameForKeyPath(QStringLiteral("VQX3HelveticaNeue")).toString(),
        float(int(VQX3FontExtension::fontSizeForKeyPath(QStringLiteral("VQX3DefaultFontSize")))));
    EXPECT_EQ(M::bodyFont().family(), theme.family());
    EXPECT_EQ(M::bodyFont().pixelSize(), theme.pixelSize());
    // Shows that the two fonts really differ; otherwise the comparisons with the theme's font
    // would also pass for a model using the wrong one.
    EXPECT_NE(M::bodyFont().family(), VQX3MessageTextMeasurer::messageFont().family());
    const QString words = QStringLiteral("A few words that wrap over more than one line in a narrow table, twice over");
    const KXChatMessage text(words, nullptr, nullptr, QDateTime());
    // Works the height out again from its parts. The sender is null, so the message counts as
    // someone else's and false is passed. The height offered is unbounded, and the result is
    // rounded up so that the last line is not cut off.
    EXPECT_EQ(M::heightForMessage(text, 200),
              int(std::ceil(VQX3MessageTextMeasurer::heightForMessageSize(
                  QSizeF(M::textWidthForTable(200, false), std::numeric_limits<int>::max()), words, theme))) +
                  M::RowPadding);
    M model;
    model.setMessages({std::make_shared<KXChatMessage>(words, nullptr, nullptr, QDateTime())});
    // The view paints with the font from this role, so it has to be the one the height was
    // measured with, or texts would be cut off or leave gaps.
    EXPECT_EQ(model.index(0).data(VQX3QIBMessagesDataProvider::BodyFontRole).value<QFont>().family(), theme.family());
    // The painted text is the message body's attributed text, without links here.
    model.setMessages(
        {std::make_shared<KXChatMessage>(QStringLiteral("see https://example.org"), nullptr, nullptr, QDateTime())});
    const auto body = model.index(0).data(VQX3QIBMessagesDataProvider::BodyTextRole).value<VQX3AttributedString>();
    EXPECT_EQ(body.string(), QStringLiteral("see https://example.org"));
    EXPECT_EQ(body.attributesAtIndex(0).font().family(), theme.family());
    // "see " takes positions 0 to 3, so position 6 lies inside the address, where a link attribute
    // would be found if there were one.
    EXPECT_FALSE(body.attributesAtIndex(6).isAnchor());
}

// A table over the toolbar's static functions. Besides the names it checks that the pictures can
// be loaded, since a misspelt name would otherwise only show as an empty badge.
TEST(RosterToolbarBadgeTest, EachHoldHasItsPicture) {
    using Toolbar = VQX3ConferenceRosterToolbarViewController;
    const struct {
        // The hold's mode as a plain number, with the picture name expected for the microphone and
        // for the camera; an empty name means no badge. In modes 3 to 5 only the microphone has
        // one.
        int mode;
        const char* audio;
        const char* video;
    } rows[] = {
        {0, "", ""},
        {1, "RosterToolbarModeratorIndicator", "RosterToolbarModeratorIndicator"},
        {2, "RosterToolbarLectureModeIndicator", "RosterToolbarLectureModeIndicator"},
        {3, "call-notification-shared-control-normal", ""},
        {4, "ic_conference_presentationonly-call", ""},
        {5, "tc-mode-badge-outline", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Toolbar::audioBadgeImageName(row.mode), QLatin1String(row.audio)) << row.mode;
        EXPECT_EQ(Toolbar::videoBadgeImageName(row.mode), QLatin1String(row.video)) << row.mode;
        // Looks at the first character, so rows with an empty name are skipped: without a badge
        // there is neither picture nor description to check.
        if (*row.audio) {
            EXPECT_FALSE(VQX3ToolkitImages::imageNamed(QLatin1String(row.audio)).isNull()) << row.audio;
            EXPECT_FALSE(Toolbar::audioBadgeDescription(row.mode).isEmpty()) << row.mode;
        }
    }
    // The device button has a picture for rest and one for hover, told apart by the suffix, and
    // each has to exist on its own.
    for (const char* name : {"ConferenceRosterToolbarMediaOptionsButtonMutedSpeaker.normal",
                             "ConferenceRosterToolbarMediaOptionsButtonMutedSpeaker.hover"}) {
        EXPECT_FALSE(VQX3ToolkitImages::imageNamed(QLatin1String(name)).isNull()) << name;
    }
}

// Plays through who sits where with two components and two places, the right panel and the roster
// slot. The rule behind it all: a component that returns goes back to the place it left, and a
// lone video belongs in the right panel.
TEST_F(ConferenceWindowTest, ContentMovesTheVideoToTheRosterSlotAndDetachedComponentsReturnToTheirSlots) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    window->resize(300 + 800, 610);
    settle();

    // Content arrives while the video is in the right panel: the video moves to the
    // roster slot and the content opens the right panel as wide as the video had it.
    auto* sharedScreen = new QLabel(QStringLiteral("Shared screen"));
    // Lives on the test's stack, while the controller keeps only its address.
    // endContentComponent() must therefore run before the test ends.
    VQX3DetachableViewController content(sharedScreen);
    controller->startContentComponent(&content);
    EXPECT_EQ(controller->rightPanelController(), &content);
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Roster);
    EXPECT_EQ(controller->rightPanelPreferredWidth(), 800.0);
    EXPECT_GE(panel->contentContainerView()->height(), 200) << "the roster slot holds the video";
    // Swapping needs both places filled, which is so only from this moment.
    EXPECT_TRUE(controller->canSwapComponents());
    grab(window, QStringLiteral("conference-window-content"));

    // Swap, and back.
    press(video->swapButton());
    // After a swap both places are checked, because a component shown twice or in neither place
    // would pass a single check.
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_EQ(panel->contentComponentViewController(), &content);
    controller->swapComponents();
    EXPECT_EQ(controller->rightPanelController(), &content);

    // The video detached from the roster slot and attached again returns there.
    press(video->detachButton());
    ASSERT_TRUE(video->isDetached());
    // Nothing moves up into the slot while the video is away; it stays empty until the video
    // returns.
    EXPECT_FALSE(panel->contentComponentViewController());
    EXPECT_FALSE(video->canDetach());
    // Only the video and a received sharing are told at once; other content keeps its
    // value until detaching is next weighed.
    EXPECT_TRUE(content.canDetach());
    // Attached by a direct call this time, not by the button, with the same result expected.
    video->attach();
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(controller->rightPanelController(), &content);

    // The content detached from the right panel: the video takes the right panel and
    // gives it back when the content returns.
    content.detach();
    ASSERT_TRUE(content.isDetached());
    // The content left the main place, so the video does not stay in the small slot beside an
    // empty panel.
    EXPECT_EQ(controller->rightPanelController(), video);
    content.attach();
    EXPECT_EQ(controller->rightPanelController(), &content);
    EXPECT_EQ(panel->contentComponentViewController(), video);

    // Swapped, then the content leaves from the roster slot and comes back: to the slot.
    controller->swapComponents();
    // An ASSERT, since the steps below only mean something if the content really leaves from the
    // roster slot.
    ASSERT_EQ(panel->contentComponentViewController(), &content);
    content.detach();
    ASSERT_TRUE(content.isDetached());
    content.attach();
    EXPECT_EQ(panel->contentComponentViewController(), &content);
    EXPECT_EQ(controller->rightPanelController(), video);

    // The content ends: the video is alone in the right panel again.
    controller->swapComponents();
    // The content was swapped back into the right panel just before. It ends there, and the video
    // has to move over from the slot.
    controller->endContentComponent();
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_FALSE(panel->contentComponentViewController());
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Main);
    EXPECT_FALSE(controller->canSwapComponents());
    // Deleted by hand, and only after the content has ended and its view is no longer in use by
    // the window.
    delete sharedScreen;
}

// Follows one width through a chain of events. The window is resized between the steps, so each
// new value, 700, 820 and 900, shows which of the earlier widths was remembered.
TEST_F(ConferenceWindowTest, TheSwapRuleAndTheRightPanelsWidthFollowWhereComponentsWere) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    window->resize(300 + 700, 610);
    settle();
    // The add-participant window covers the right panel while it shows a component.
    EXPECT_EQ(controller->addParticipantWindowFrame(),
              QRect(window->geometry().x() + 300, window->geometry().y(), 700, window->height()));

    // The first content opens the right panel at the video's width; the user swaps the
    // video back into it and widens the window.
    auto* firstView = new QLabel(QStringLiteral("First"));
    // A controller on the stack around a view made with new: the window borrows both, and the test
    // deletes the view at the end.
    VQX3DetachableViewController first(firstView);
    controller->startContentComponent(&first);
    // The content takes over the video's 700 points, so the window itself keeps its size.
    EXPECT_EQ(window->rightPanel()->width(), 700);
    controller->swapComponents();
    ASSERT_EQ(controller->rightPanelController(), video);
    EXPECT_EQ(window->rightPanel()->width(), 700) << "the swapped-in one opens at the other's width";
    // The user now widens the window while the video is in the right panel. 820 becomes the width
    // to be handed on.
    window->resize(300 + 820, 610);
    settle();

    // The content ends from the roster slot; new content still opens in the right panel:
    // swapping only became possible with it, so the swap rule does not move it.
    controller->endContentComponent();
    EXPECT_FALSE(panel->contentComponentViewController());
    auto* secondView = new QLabel(QStringLiteral("Second"));
    VQX3DetachableViewController second(secondView);
    // The earlier swap had put the video in the main place. If that choice carried over, this
    // content would open in the roster slot instead.
    controller->startContentComponent(&second);
    EXPECT_EQ(controller->rightPanelController(), &second);
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(window->width(), 300 + 820) << "at the width the video had";

    // A swap reopens the right panel at the width it had, narrowing the window again.
    controller->swapComponents();
    // The video is in the right panel at this point, at 1200 - 300 = 900 points.
    window->resize(300 + 900, 610);
    settle();
    controller->swapComponents();
    EXPECT_EQ(window->rightPanel()->width(), 900);
    controller->endContentComponent();
    // With content and video both gone the right panel is empty, and the frame below has nothing
    // but the window itself to cover.
    controller->removeVideoComponent();
    EXPECT_EQ(controller->addParticipantWindowFrame(), window->frameGeometry()) << "the whole window without one";
    // The views go after both components have ended, so the window no longer holds either of them.
    delete firstView;
    delete secondView;
}

// A chain of states that hang together: full screen, the detached window and the muted note. Each
// step starts from what the one before has left, so the order cannot be changed.
TEST_F(ConferenceWindowTest, FullScreenPassesBetweenTheWindowsAndTheMutedNoteComesBackWithTheVideo) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    settle();
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    // The note is tied to the mute, so the session is muted directly if the join has not done so.
    if (!session->media().isAudioMuted()) {
        session->media().toggleAudioMuted();
        settle();
    }
    panel->showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode::MutedOnJoin);
    ASSERT_TRUE(panel->isFlyoutVisible());

    // Detached from a full-screen window: the conference window leaves full screen, the
    // video opens in a normal window and the note waits for the video to come back.
    controller->toggleFullScreen();
    ASSERT_TRUE(window->isFullScreen());
    press(video->detachButton());
    ASSERT_TRUE(video->isDetached());
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_FALSE(video->detachedWindow()->isFullScreen());
    EXPECT_FALSE(panel->isFlyoutVisible());
    // The note is closed but not forgotten: this flag is what brings it back when the video is
    // attached again.
    EXPECT_TRUE(controller->shouldRestorePopoverOnAttach());

    // Moving the detached window counts as moving the conference window.
    EXPECT_FALSE(controller->windowDidMove());
    // The test moves the detached window, yet it is the conference controller that has to report
    // the move.
    video->detachedWindow()->move(video->detachedWindow()->pos() + QPoint(10, 10));
    settle();
    EXPECT_TRUE(controller->windowDidMove());
    // Full screen left without a component in the right panel: no width to open it at.
    EXPECT_EQ(controller->rightPanelPreferredWidth(), 0.0);

    // The detached window goes full screen and is closed: the video comes back, the
    // note with it, and the conference window takes the full screen a second later.
    video->detachedWindow()->showFullScreen();
    settle();
    // Closed while still in full screen; that state is what the conference window has to take
    // over.
    video->detachedWindow()->close();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !video->isDetached(); }));
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_GT(window->rightPanel()->width(), 0) << "the video comes back in sight";
    EXPECT_TRUE(panel->isFlyoutVisible());
    EXPECT_FALSE(controller->shouldRestorePopoverOnAttach());
    // Not yet: the video is back, but the window waits out the delay first. Checking before the
    // clock moves proves that there is one.
    EXPECT_FALSE(window->isFullScreen());
    // The constant is used instead of a number of seconds, so the test follows if the delay
    // changes.
    advance(VQX3ConferenceWindowController::FullScreenHandoffDelay);
    settle();
    EXPECT_TRUE(window->isFullScreen());
    // Leaves full screen before the teardown closes the window.
    window->showNormal();
}

// Sends the lock notification by hand with good and bad contents, then checks the window's flags
// and size limits. The second half replaces the lookup that finds the alert glued to a window.
TEST_F(ConferenceWindowTest, AGluedHeadsetAlertLocksTheWindowWithoutGivingItACloseButton) {
    auto controller = join();
    ASSERT_TRUE(controller);
    VQX3ConferenceWindow* window = controller->window();
    // Takes both values as QVariant, so that a test can also pass one of the wrong type.
    const auto post = [&](QVariant target, QVariant locked) {
        NotificationCenter::defaultCenter().post(
            VQX3WindowChangedLockedByAlertStatus, QVariant(),
            {{VQX3WindowChangedLockedByAlertWindowKey, target}, {VQX3WindowChangedLockedByAlertStatusKey, locked}});
    };
    QWidget other;
    post(QVariant::fromValue<QWidget*>(&other), true);
    // The right window but a text instead of a truth value. QVariant could convert it, so the
    // window has to check the type, not just ask for a bool.
    post(QVariant::fromValue<QWidget*>(window), QStringLiteral("yes"));
    EXPECT_FALSE(window->isLockedByAlert()) << "another window, or a value of the wrong kind";
    post(QVariant::fromValue<QWidget*>(window), true);
    EXPECT_TRUE(window->isLockedByAlert());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Equal smallest and largest sizes are how a fixed size looks in Qt.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "not resizable";
    // Changing window flags hides a widget in Qt, so the window must have been shown again after
    // its flags changed.
    EXPECT_TRUE(window->isVisible());
    post(QVariant::fromValue<QWidget*>(window), false);
    EXPECT_FALSE(window->isLockedByAlert());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Unlocking restores the earlier flags and not a default set, which would bring a close button
    // along.
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint) << "it never could be closed";
    EXPECT_NE(window->minimumSize(), window->maximumSize());

    // Activating the window hands the keyboard to the alert glued to it.
    QWidget alert(nullptr, Qt::Window);
    alert.show();
    // The lambda refers to local variables of this test, so it must be replaced before they go out
    // of scope.
    VQX3BaseWindow::setGluedWindowLookup(
        [&](const QWidget* glued) -> QWidget* { return glued == window ? &alert : nullptr; });
    window->activateWindow();
    // Deliberately an EXPECT: the test has to go on to the next statement even on failure, because
    // the lookup must not keep pointing at local variables.
    EXPECT_TRUE(TestSupport::runUntil([&] { return alert.isActiveWindow(); }));
    // From here the lookup asks the alert handler again, and no longer this test's variables.
    VQX3BaseWindow::setGluedWindowLookup(
        [](const QWidget* glued) { return VQX3AlertHandler::sharedInstance().windowGluedToWindowByHIDAlert(glued); });
}

// Opens the participant menu three times: once to choose the informative row, once to choose
// Avery, once to see that she is no longer offered. The end checks when full screen is allowed.
TEST_F(ConferenceWindowTest, APrivateChatChosenFromTheMenuKeepsOneTabPerPartnerAndFullScreenNeedsAComponent) {
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* chat = controller->leftPanelController()->chatViewController();
    auto* view = chat->chatView();

    // Writing to Avery from the participant menu: one tab, however often chosen.
    const auto menuTitles = [&] {
        // Reads the rows from the open menu afresh at each call, because its contents change with
        // the tabs.
        QStringList titles;
        for (auto* cell : view->participantMenuCells()) {
            titles << cell->text();
        }
        return titles;
    };
    view->participantsButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->participantsPopover()->isVisible(); }));
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("Start private chat with"), QStringLiteral("Avery Stone"),
                                         QStringLiteral("Blake Moor")}))
        << "everyone but the local user, after the row that tells";
    EXPECT_FALSE(view->participantMenuCells().first()->isEnabled()) << "the informative row cannot be chosen";
    EXPECT_GE(view->participantsPopover()->subViewController()->width(), 240);
    grab(view->participantsPopover(), QStringLiteral("conference-chat-participant-menu"));
    // The rows are the combo menu's table, 24 high each; the pointer's click on a row is
    // the table's: on the informative row it only closes the menu.
    ASSERT_EQ(view->participantsPopover()->subViewController(), view->comboBoxMenu());
    VQX3ClickableTableView* table = view->comboBoxMenu()->tableView();
    // One informative row and the two other participants.
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->rowHeight(2), 24);
    // Each cell is a widget placed on its row. The test checks this, since a click may arrive
    // either at the table or at the cell.
    EXPECT_EQ(table->indexWidget(table->model()->index(1, 0)), view->participantMenuCells().at(1));
    // A screen reader finds the rows' cells as the table's children.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->childCount(), 3);
    // The participant's cell itself has to be the child, not a bare table item, or a screen reader
    // could not press it.
    EXPECT_EQ(rows->child(1)->object(), view->participantMenuCells().at(1));
    // The cell is a child of the viewport, so its geometry can be used there without mapping. The
    // click goes to the table, as the cell itself is disabled.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, view->participantMenuCells().first()->geometry().center());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->participantsPopover()->isVisible(); }));
    // Only the public tab: closing the menu by the informative row has started no chat.
    EXPECT_EQ(view->chatTabsButtonsArray().size(), 1);
    view->participantsButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->participantsPopover()->isVisible(); }));
    // This time the click goes to the cell itself, at its centre, which is the second way into the
    // same choice.
    QTest::mouseClick(view->participantMenuCells().at(1), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->participantsPopover()->isVisible(); }));
    ASSERT_TRUE(view->chatTabBarButtonForParticipantId(avery));
    EXPECT_EQ(chat->activeChatParticipant()->participantId(), avery);
    ASSERT_TRUE(bridge->postChatMessage(avery, localId(), QStringLiteral("Hi")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->messageCount() == 1; }));
    // Avery's message lands in the tab already opened from the menu. A second tab for her would
    // make three.
    EXPECT_EQ(view->chatTabsButtonsArray().size(), 2) << "the public tab and Avery's";
    view->participantsButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->participantsPopover()->isVisible(); }));
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("Start private chat with"), QStringLiteral("Blake Moor")}))
        << "a partner with a tab in sight is not offered again";
    view->participantsPopover()->close();
    EXPECT_EQ(chat->unreadMessageCounter(), 0u) << "shown, so read";

    // Full screen only while the right panel shows a component.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    controller->toggleFullScreen();
    EXPECT_TRUE(controller->window()->isFullScreen());
    controller->toggleFullScreen();
    EXPECT_FALSE(controller->window()->isFullScreen());
    controller->removeVideoComponent();
    // The video was the only component, so with it the reason for full screen is gone, and the
    // call below has to do nothing.
    EXPECT_FALSE(controller->canEnterFullScreen());
    controller->toggleFullScreen();
    EXPECT_FALSE(controller->window()->isFullScreen());
}

// Gives three people a private chat in a panel with room for two, and then picks the hidden one
// from the menu. Casey is added before the join, so that all three are known from the start.
TEST_F(ConferenceWindowTest, APrivateTabThatDoesNotFitIsHiddenAndItsChatIsInTheMenuWithItsDot) {
    const QString casey = bridge->addParticipant(QStringLiteral("Casey Lund"), QStringLiteral("casey@lorimel.test"));
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* view = controller->leftPanelController()->chatViewController()->chatView();
    // Waits until the conference knows Casey, since her message has to be matched to a participant
    // for the tab and its name.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return session->conference()->activeParticipants()->indexOf(casey) >= 0; }));
    // Each tab is awaited before the next message goes out, which fixes their order. Casey's
    // therefore comes third and is the one without room.
    for (const QString& from : {avery, blake, casey}) {
        ASSERT_TRUE(bridge->postChatMessage(from, localId(), QStringLiteral("psst")));
        ASSERT_TRUE(TestSupport::runUntil([&] { return view->chatTabBarButtonForParticipantId(from) != nullptr; }));
    }
    settle();
    // In the 300-point panel the public tab and two private tabs fit, the third does not.
    auto* third = view->chatTabBarButtonForParticipantId(casey);
    EXPECT_TRUE(view->chatTabBarButtonForParticipantId(avery)->isVisible());
    EXPECT_TRUE(view->chatTabBarButtonForParticipantId(blake)->isVisible());
    EXPECT_FALSE(third->isVisible()) << "never half a tab";

    view->participantsButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->participantsPopover()->isVisible(); }));
    auto cells = view->participantMenuCells();
    // Asserted because the two lines after it read the cells by position.
    ASSERT_GE(cells.size(), 2);
    EXPECT_EQ(cells.at(0)->text(), QStringLiteral("Casey Lund")) << "the chat out of sight comes first";
    EXPECT_FALSE(cells.at(0)->unreadMessagesIndicator()->isHidden()) << "with its unread dot";
    // Everyone already has a chat, so the informative row changes its wording and stands below the
    // chats instead of above them.
    EXPECT_EQ(cells.at(1)->text(), QStringLiteral("There is no one else to private chat with"));
    EXPECT_FALSE(cells.at(1)->topSeparator()->isHidden());

    // Choosing it moves its tab next to the public one, where it is seen and chosen.
    press(cells.at(0));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->participantsPopover()->isVisible(); }));
    // Place 0 belongs to the public tab. The same button object is moved, not a new one made, so
    // the conversation and its state stay with it.
    EXPECT_EQ(view->chatTabsButtonsArray().at(1), third);
    EXPECT_TRUE(third->isVisible());
    EXPECT_TRUE(third->isChecked());
    EXPECT_FALSE(view->chatTabsButtonsArray().last()->isVisible()) << "the last tab gives way";
}

// Needs a window that is not active, so a second top-level widget takes the focus. The first part
// leads from an unseen message through its notice to a reply; the second repeats the situation
// with the user's presence set to do not disturb.
TEST_F(ConferenceWindowTest, MessagesOutOfSightAreCountedAndNotifiedAndTheNotificationLeadsBack) {
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* chat = controller->leftPanelController()->chatViewController();
    auto* view = chat->chatView();
    auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // Filters the delivered notifications by their type, so that notices of another kind do not
    // enter the counts below.
    const auto chatNotices = [&] {
        QList<UserNotificationPtr> found;
        for (const auto& n : center->deliveredNotifications()) {
            if (n->userInfo.value(VQX3UserNotificationTypeKey).toInt() == 8) {
                found << n;
            }
        }
        return found;
    };

    // Reading Blake's private chat in a window the user left for another, a public
    // message from Avery is counted, dotted and notified.
    ASSERT_TRUE(bridge->postChatMessage(blake, localId(), QStringLiteral("psst")));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    // Activation is granted by the platform some time later. Only once the window has lost it does
    // a message count as out of sight.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->window()->isActiveWindow(); }));
    VQX3ConferenceChatTabBarButton* blakeTab = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] { return (blakeTab = view->chatTabBarButtonForParticipantId(blake)); }));
    press(blakeTab);
    ASSERT_TRUE(bridge->postChatMessage(avery, QString(), QStringLiteral("Lunch is here")));
    ASSERT_TRUE(TestSupport::runUntil([&] { return chat->publicChatUnreadMessageCounter() == 1; }));
    EXPECT_TRUE(view->chatTabBarButtonForParticipantId(QString())->hasUnreadMessage());
    // Asserted, because last() on an empty list is not allowed.
    ASSERT_FALSE(chatNotices().isEmpty());
    // The last one is taken, as Blake's message before it may have given a notice of its own.
    const auto notice = chatNotices().last();
    EXPECT_EQ(notice->informativeText, QStringLiteral("Public Chat: Lunch is here"));
    EXPECT_TRUE(notice->hasReplyButton);
    // The response key in the user info tells the handler where a click or a reply belongs; here
    // it names the public chat.
    EXPECT_EQ(notice->userInfo.value(VQX3ConferenceChatNotificationResponseKey).toString(),
              VQX3ConferenceChatNotificationResponsePublicChat);

    // Own messages never give a notice.
    const auto before = chatNotices().size();
    ASSERT_TRUE(bridge->postChatMessage(localId(), QString(), QStringLiteral("On my way")));
    settle();
    EXPECT_EQ(chatNotices().size(), before);

    // A click on the notice shows the public conversation; a reply is sent there.
    notice->response = QStringLiteral("Coming");
    // Posts what the notification centre would send after a reply. The text typed by the user was
    // put into the notice before, since the handler reads it from there.
    NotificationCenter::defaultCenter().post(VQX3UserNotificationDidActivateReplyButtonNotification,
                                             QVariant::fromValue(notice), notice->userInfo);
    // No active partner stands for the public conversation.
    EXPECT_FALSE(chat->activeChatParticipant());
    EXPECT_TRUE(view->chatTabBarButtonForParticipantId(QString())->isChecked());
    EXPECT_EQ(chat->publicChatUnreadMessageCounter(), 0u);
    // Sending runs through the service and ends on the bridge some turns later, so the far end is
    // watched and not the view.
    ASSERT_TRUE(TestSupport::runUntil([&] { return bridge->chatMessages().last().text == QStringLiteral("Coming"); }));
    EXPECT_TRUE(bridge->chatMessages().last().recipientId.isEmpty());

    // Nothing is notified while the user's own presence is do not disturb.
    class DoNotDisturb : public VQX3MainWindowHosts::NeutralOwnUser {
    public:
        // Differs from the neutral host in one answer only, the presence manager; the rest stays
        // as the base class has it.
        explicit DoNotDisturb(std::shared_ptr<VQX3PresenceManager> manager) : m_manager(std::move(manager)) {}
        std::shared_ptr<VQX3PresenceManager> presenceManager() override { return m_manager; }
        std::shared_ptr<VQX3PresenceManager> m_manager;
    };
    auto presence = VQX3PresenceManager::create(user);
    auto own = std::make_shared<KXPresence>();
    own->setOverallState(KXPresenceState::DoNotDisturb);
    // Hands the presence over as the service would report it, which saves a round trip through a
    // server.
    presence->presenceServiceDidReceiveSelfPresence(presence->presenceService(), own);
    // The host is process-wide. The one installed before is kept, so that it can be put back at
    // the end of the test.
    auto previous = VQX3MainWindowHosts::install(std::make_shared<DoNotDisturb>(presence));
    // Acting on the notice may have brought the conference window to the front, so the other
    // widget is activated once more.
    elsewhere.activateWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->window()->isActiveWindow(); }));
    const auto quiet = chatNotices().size();
    ASSERT_TRUE(bridge->postChatMessage(avery, QString(), QStringLiteral("Anyone?")));
    // Waits for the message itself to arrive. Without that, an unchanged number of notices would
    // prove nothing, since the message might still be on its way.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return !chat->currentConversation().isEmpty() &&
               chat->currentConversation().last()->message() == QStringLiteral("Anyone?");
    }));
    settle();
    EXPECT_EQ(chatNotices().size(), quiet);
    VQX3MainWindowHosts::install(previous);
}

// The logo's size is checked on its own first, then the splash: a download without the logo, one
// with it, and the end of its time on screen.
TEST_F(ConferenceWindowTest, TheBrandingSplashCoversTheVideoOncePerWindow) {
    using C = VQX3ConferenceWindowController;
    // Along the dominant side at most 40% of the view, never beyond the picture's size.
    EXPECT_EQ(C::brandingLogoSize({1000, 500}, {800, 100}), QSize(400, 50));
    // 40% of the width would be 400, but the picture has only 100, so it is not enlarged.
    EXPECT_EQ(C::brandingLogoSize({1000, 500}, {100, 20}), QSize(100, 20)) << "a small logo keeps its size";
    // Here the height dominates: 40% of 500 is 200, and the width follows as 200 * 100 / 400 = 50.
    EXPECT_EQ(C::brandingLogoSize({1000, 500}, {100, 400}), QSize(50, 200));
    // A view without width gives no size at all, instead of a division that goes wrong or a logo
    // of nothing.
    EXPECT_EQ(C::brandingLogoSize({0, 500}, {100, 400}), QSize());

    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    // Branding without the logo shows nothing and leaves the splash for later.
    QImage logo(200, 100, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before use.
    logo.fill(Qt::white);
    session->meeting().setBrandingData({{QStringLiteral("other.png"), logo}});
    NotificationCenter::defaultCenter().post(VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification,
                                             QVariant::fromValue(session->callId()));
    // The same notification comes again below. Had this one used up the single showing, the real
    // logo would stay away.
    EXPECT_FALSE(controller->brandingSplash());
    session->meeting().setBrandingData({{QStringLiteral("ic_branding_customlogo.png"), logo}});
    NotificationCenter::defaultCenter().post(VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification,
                                             QVariant::fromValue(session->callId()));
    ASSERT_TRUE(controller->brandingSplash());
    // The splash deletes itself at the end. The guarded pointer then turns null, which the last
    // wait of the test looks for.
    QPointer<QWidget> splash = controller->brandingSplash();
    EXPECT_EQ(splash->parentWidget(), controller->videoComponentViewController()->brandingView());
    EXPECT_FALSE(controller->canDisplayBrandingData()) << "once per window";
    // The limit of 6000 ms is twice the 3 seconds the splash needs, which leaves room for a slow
    // machine.
    EXPECT_TRUE(TestSupport::runUntil([&] { return splash.isNull(); }, 6000)) << "gone after 2 s and a 1 s fade";
}

// Switches one channel's status between normal and reduced and reports each change. The notices
// are told apart by object and not by text, since the old and the new one read the same.
TEST_F(ConferenceWindowTest, ReducedVideoQualityIsNoticedOnceEachTimeItBegins) {
    auto controller = join();
    ASSERT_TRUE(controller);
    session->media().escalateCallToVideo();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    settle();
    auto channels = session->call()->videoChannels();
    // Asserted before first() is used; without a channel there would be nothing to reduce.
    ASSERT_FALSE(channels.isEmpty());
    auto notices = [] {
        QList<UserNotificationPtr> found;
        for (const auto& n : UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications()) {
            if (n->informativeText == QStringLiteral("Video quality reduced due to High CPU usage")) {
                found << n;
            }
        }
        return found;
    };
    // A changed status on the channel tells nobody. This notification, carrying the call's id, is
    // what makes the window look at the channels again.
    auto update = [&] {
        NotificationCenter::defaultCenter().post(VQX3CallDidUpdateVideoChannelsNotification, session->callId());
        settle();
    };
    // A pass with nothing reduced, to show that the update alone gives no notice.
    update();
    EXPECT_TRUE(notices().isEmpty());
    channels.first()->setOverloadVideoStatus(KXOverloadVideoStatus::ResolutionReduced);
    update();
    ASSERT_EQ(notices().size(), 1);
    // Holding the pointer keeps the first notice alive, so a later one cannot get the same address
    // and be taken for it.
    const auto first = notices().first();
    update();
    update();
    EXPECT_EQ(notices(), QList<UserNotificationPtr>{first}) << "one notice while the reduction lasts";
    channels.first()->setOverloadVideoStatus(KXOverloadVideoStatus::Normal);
    update();
    channels.first()->setOverloadVideoStatus(KXOverloadVideoStatus::ResolutionReduced);
    update();
    // Still one and not two: the notice of the earlier reduction is gone from the centre by the
    // time the new one is there.
    ASSERT_EQ(notices().size(), 1);
    EXPECT_NE(notices().first(), first) << "a new reduction, a new notice";
}

// The longest path in the collaboration tests: share button, menu, whiteboard, swap, application
// picker, loss and return of the right to share, and the end. Each part needs the one before it,
// since the picker for example opens over the whiteboard.
TEST_F(ConferenceCollaborationTest, TheShareButtonOpensTheSharingMenuAtItAndItsWhiteboardShowsInTheContentArea) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    window->resize(300 + 800, 610);
    settle();
    auto* share = shareButton(*controller);
    EXPECT_FALSE(share->isEnabled()) << "no collaboration yet";

    auto collaboration = openCollaboration();
    ASSERT_TRUE(collaboration);
    EXPECT_EQ(controller->collaboration(), collaboration);
    // The controller has several base classes, so its address differs by base. Casting to the
    // delegate interface first makes both sides the same kind of pointer.
    EXPECT_EQ(collaboration->uiDelegate().get(), static_cast<VQX3CollaborationUiDelegate*>(controller.get()));
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isEnabled(); })) << "a moderator may share";
    EXPECT_EQ(share->accessibleName(), QStringLiteral("Start sharing"));
    EXPECT_EQ(share->toolTip(), QStringLiteral("Start sharing"));

    // The button opens the menu in a popover under itself, the arrow at the button's
    // centre along the popover's 266 points, and closes it again.
    press(share);
    QWidget* menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    auto* popover = qobject_cast<VQX3Popover*>(menu);
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    // The position is a fraction of the popover's width. A button at 100 and 32 wide has its
    // centre at 116, which gives 116 / 266, about 0.436.
    EXPECT_DOUBLE_EQ(popover->preferredArrowPosition(), (share->x() + share->width() * 0.5) / 266.0);
    EXPECT_TRUE(popover->closesWhenResignsKey());
    EXPECT_TRUE(popover->findChild<VQX3SharingTypeSelectionViewController*>());
    const QPoint below = share->mapToGlobal(QPoint(share->width() / 2, share->height()));
    // The menu may start at the button's lower edge or up to 16 points under it, which leaves room
    // for the arrow.
    EXPECT_GE(menu->geometry().top(), below.y());
    EXPECT_LE(menu->geometry().top(), below.y() + 16);
    EXPECT_TRUE(share->isChecked());
    // The collaboration keeps a list of window ids left out of a shared picture; the popover's
    // native id must be on it while it is open.
    EXPECT_TRUE(collaboration->contentSharing()->unshareableWindowsIDs().contains(quint32(menu->winId())))
        << "the menu is never captured";
    press(share);
    ASSERT_TRUE(TestSupport::runUntil([&] { return VQX3PresenterSharing::openSharingMenu() == nullptr; }));
    EXPECT_FALSE(share->isChecked());

    // The menu's whiteboard opens in the content area; the video moves to the roster slot.
    press(share);
    menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu);
    auto* boardEntry =
        menu->findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier);
    ASSERT_TRUE(boardEntry);
    press(boardEntry);
    // Opening the board goes through the server and back, so the component is there only some time
    // after the press.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->whiteboardViewController() != nullptr; }));
    auto* whiteboard = controller->whiteboardViewController();
    EXPECT_EQ(controller->rightPanelController(), whiteboard);
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Roster);
    EXPECT_TRUE(whiteboard->view()->isVisible());
    // The content area kept its width: 800, as the window was given before the video moved out.
    EXPECT_EQ(whiteboard->view()->width(), 800);
    EXPECT_FALSE(whiteboard->isCompact());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !share->isChecked(); })) << "the menu closed with the choice";
    // Its surfaces come through the collaboration's board, which keeps its own SDK delegate.
    EXPECT_EQ(collaboration->collaborationWhiteboard()->whiteboardDelegate().get(),
              static_cast<VQX3CollaborationWhiteboarDelegate*>(whiteboard));
    EXPECT_TRUE(collaboration->isWhiteboardActive());
    // Like every collaboration component it follows its call's collaboration (service
    // banner, slides), and once detached its window keeps a usable size.
    EXPECT_EQ(whiteboard->collaboration(), collaboration);
    EXPECT_EQ(whiteboard->detachedWindow()->minimumSize(), QSize(480, 370));
    // The window's rules reach the component's own toolbar: it may swap and detach.
    EXPECT_TRUE(whiteboard->toolbarViewController()->toolbarView()->swapButton()->isEnabled());
    EXPECT_TRUE(whiteboard->toolbarViewController()->toolbarView()->detachButton()->isEnabled());
    settle();
    grab(window, QStringLiteral("conference-window-whiteboard"));

    // In the roster slot the whiteboard is compact; back in the content area it is not.
    controller->swapComponents();
    // The swap has to reach the whiteboard, which then changes its own layout; the flag is checked
    // in both directions.
    EXPECT_EQ(panel->contentComponentViewController(), whiteboard);
    EXPECT_TRUE(whiteboard->isCompact());
    controller->swapComponents();
    EXPECT_FALSE(whiteboard->isCompact());

    // The menu's application entry opens the picker inside the content area over the
    // whiteboard, which turns compact while it is there. The menu's popover closes, but the
    // menu stays, the picker's delegate, until CANCEL or a press beside the panel leaves
    // the picker; then both go.
    ASSERT_TRUE(controller->canShowSharingApplicationSelectionView());
    // The same opening twice with two ways of leaving: by CANCEL in the first round, by a press
    // beside the panel in the second. The second round also proves that the first left nothing
    // behind.
    for (int way = 0; way < 2; ++way) {
        press(share);
        QWidget* shown = VQX3PresenterSharing::openSharingMenu();
        ASSERT_TRUE(shown);
        // A guarded pointer, because the chooser outlives its popover but not the picker, and its
        // deletion is awaited at the end of the round.
        QPointer<VQX3SharingTypeSelectionViewController> chooser =
            shown->findChild<VQX3SharingTypeSelectionViewController*>();
        ASSERT_TRUE(chooser);
        // The bridge offers no window sharing here, so the entry is greyed out; its action
        // itself tests no capability.
        auto* entry = chooser->findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuAppWindowItemIdentifier);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->isEnabled());
        // Called directly, since the greyed entry cannot be pressed.
        chooser->showApplicationSharingSelectionView();
        // The popover has to be gone before the chooser is looked at, or its survival would prove
        // nothing.
        ASSERT_TRUE(TestSupport::runUntil([&] { return VQX3PresenterSharing::openSharingMenu() == nullptr; }));
        settle();
        ASSERT_TRUE(chooser) << "the menu stays while its picker is open";
        QWidget* area = controller->sharingApplicationSelectionView();
        ASSERT_TRUE(area);
        EXPECT_EQ(area->parentWidget(), whiteboard->view());
        // The area covers the whole whiteboard, so no press can reach the board underneath while
        // the picker is open.
        EXPECT_EQ(area->geometry(), whiteboard->view()->rect());
        EXPECT_TRUE(whiteboard->isCompact());
        auto* picker = area->findChild<VQX3SelectSharingApplicationWindowViewController*>();
        ASSERT_TRUE(picker);
        EXPECT_TRUE(picker->isVisibleTo(window));
        EXPECT_EQ(picker->geometry().center(), area->rect().center());
        // The picker reports to the chooser, which is why the chooser has to stay alive longer
        // than its popover.
        EXPECT_EQ(picker->delegate(), chooser.data());
        if (way == 0) {
            grab(window, QStringLiteral("conference-window-application-picker"));
            press(picker->findChild<QAbstractButton*>(VQX3AutomationCollaborationSharingCancelButtonIdentifier));
        } else {
            // A point near the corner of the area. The picker sits in the middle, so this press
            // misses it.
            QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, 5));
        }
        ASSERT_TRUE(TestSupport::runUntil([&] { return controller->sharingApplicationSelectionView() == nullptr; }));
        EXPECT_FALSE(whiteboard->isCompact()) << way;
        EXPECT_TRUE(TestSupport::runUntil([&] { return !chooser; })) << "the menu goes with its picker";
    }

    // A participant without a role may not share.
    const QString me = localId();
    bridge->updateParticipant(me, [](SimulatedConferenceParticipant& p) { p.moderator = false; });
    // Losing the role takes effect on the open window without a new join, and so does getting it
    // back just below.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !share->isEnabled(); }));
    bridge->updateParticipant(me, [](SimulatedConferenceParticipant& p) { p.moderator = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isEnabled(); }));

    // The whiteboard ends: it goes, and the video is alone in the content area again.
    collaboration->collaborationWhiteboard()->stopWhiteboardSharingWithCompletionHandler();
    // Stopping is answered by the server, so the component goes some time after the call.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->whiteboardViewController() == nullptr; }));
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_FALSE(panel->contentComponentViewController());
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Main);
}

// The user's own sharing needs no content area, so the window gives it up. The 800 points set at
// the start are the value to be found again at the end.
TEST_F(ConferenceCollaborationTest, WhileTheUserPresentsTheWindowShrinksToTheRosterAndComesBackAfter) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    window->resize(300 + 800, 610);
    settle();
    EXPECT_EQ(controller->preferredDetachedWindowSize(), QSizeF(800, 610))
        << "a component detached later opens as large as the content area";
    auto collaboration = openCollaboration();
    ASSERT_TRUE(collaboration);

    // Another call's collaboration changes nothing.
    auto other = VQX3Collaboration::initWithCollaboration(std::make_shared<TestSupport::GivenCallsSession>(manager), {},
                                                          nullptr, VQX3AlertHandler::sharedInstance());
    // A collaboration that is not the one given to this window. The call has to be recognised as
    // foreign and leave the video where it is.
    controller->startContentSharingForCollaboration(other);
    EXPECT_EQ(controller->rightPanelController(), video);

    controller->startContentSharingForCollaboration(collaboration);
    // No component in the right panel although a video exists: the video has moved to the roster
    // slot and the panel has closed.
    EXPECT_FALSE(controller->rightPanelController());
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Roster);
    // 300 is the roster side alone; the 800 of the content area are gone.
    EXPECT_EQ(window->width(), 300);
    EXPECT_FALSE(controller->canEnterFullScreen());

    controller->removeContentSharingForCollaboration(collaboration);
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_FALSE(panel->contentComponentViewController());
    EXPECT_EQ(video->videoComponentMode(), VQX3VideoComponentViewController::Mode::Main);
    EXPECT_EQ(window->rightPanel()->width(), 800) << "back at the width it had";
}

// Differs from the other collaboration tests in one setting, and the collaboration is opened as
// usual. That way the missing button can only come from the setting.
TEST_F(ConferenceCollaborationTest, WhereTheDeploymentOnlyReceivesSharingNobodyGetsTheShareButton) {
    // Set after the fixture is ready but before the join, so the window is built with it.
    configuration.insert(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"), true);
    auto controller = join();
    ASSERT_TRUE(controller);
    auto collaboration = openCollaboration();
    // Started and available: the usual reasons for a disabled button are ruled out before it is
    // checked.
    ASSERT_TRUE(collaboration && collaboration->isStarted() && collaboration->isServiceAvailable());
    auto* share = shareButton(*controller);
    EXPECT_TRUE(share->isHidden());
    // Weighs the state once more now that the collaboration is there, since an update must not
    // enable the hidden button either.
    controller->updateCollaborationOptionsButtonState();
    EXPECT_FALSE(share->isEnabled()) << "not even for a moderator";
}

// Three events from the far side: a first slide, a second one and the end. They show that the
// component is made once, kept between slides and removed when the sharing ends.
TEST_F(ConferenceCollaborationTest, ASharedLibraryTakesTheContentAreaUntilItEnds) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    ASSERT_TRUE(openCollaboration());
    const qint64 callId = session->callId();
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::LibrarySlideShared,
                             .participant = QStringLiteral("Avery Stone"),
                             .slideNumbers = {1}});
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveLibrarySharingViewController() != nullptr; }));
    auto* library = controller->receiveLibrarySharingViewController();
    EXPECT_EQ(controller->rightPanelController(), library);
    // The next slide keeps the component.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::LibrarySlideShared,
                             .participant = QStringLiteral("Avery Stone"),
                             .slideNumbers = {2}});
    settle();
    // The same object, not just some component: making a new one for each slide would flicker and
    // lose what the user has set in it.
    EXPECT_EQ(controller->receiveLibrarySharingViewController(), library);
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::LibrarySharingEnded});
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveLibrarySharingViewController() == nullptr; }));
    EXPECT_EQ(controller->rightPanelController(), video);
}

// Checks a received sharing down to the pixels, then the pause that goes with looking at slides.
// The window's own flag and the collaboration's state are both watched, as the second follows the
// first with a delay.
TEST_F(ConferenceCollaborationTest, APeersSharingFillsTheContentAreaAndSlidesPauseReceivingIt) {
    auto controller = join();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->videoComponentViewController() != nullptr; }));
    auto* video = controller->videoComponentViewController();
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    window->resize(300 + 800, 610);
    settle();
    auto collaboration = openCollaboration();
    ASSERT_TRUE(collaboration);
    const qint64 callId = session->callId();

    // Avery shares: the received sharing takes the content area, the video the roster slot.
    far().peerStartsSharing(callId, QStringLiteral("Avery Stone"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveSharingViewController() != nullptr; }));
    auto* received = controller->receiveSharingViewController();
    EXPECT_EQ(controller->rightPanelController(), received);
    EXPECT_EQ(panel->contentComponentViewController(), video);
    EXPECT_EQ(received->view()->width(), 800);
    // Her picture: left half red, right half blue.
    QImage frame(QSize(640, 360), QImage::Format_RGB32);
    // Blue all over first; the loop then paints the left half red, 320 of the 640 columns.
    frame.fill(Qt::blue);
    for (int y = 0; y < frame.height(); ++y) {
        // In the RGB32 format each pixel is one 32-bit value, so a line can be treated as an array
        // of QRgb.
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        std::fill(line, line + frame.width() / 2, qRgb(255, 0, 0));
    }
    far().peerSendsFrame(callId, frame);
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return received->collaborationView()->initializationCollaborationView() == nullptr;
    })) << "the first frame takes the place of the presenter's cover";
    settle();
    // The whole window is grabbed and not the content view alone, so the test sees what really
    // ends up on screen, with anything lying over it.
    const QImage shot = window->grab().toImage();
    grab(window, QStringLiteral("conference-window-shared-content"));
    auto* content = received->collaborationView()->contentScrollView();
    // The content view's place in window coordinates, matching the picture just taken.
    const QRect area(content->mapTo(window, QPoint()), content->size());
    // 100 points to either side of the middle stay clear of the border between the colours, where
    // scaling may mix them.
    EXPECT_EQ(QColor(shot.pixel(area.center().x() - 100, area.center().y())), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(area.center().x() + 100, area.center().y())), QColor(Qt::blue));

    // The slide strip pauses receiving, the live content resumes it.
    received->setContentMode(VQX3CollaborationContentMode::Slide);
    EXPECT_FALSE(controller->isReceivingSharingEnabled());
    // The flag changes at once, while the collaboration has to be told and confirms later.
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaboration->isReceivingSharingPaused(); }));
    received->setContentMode(VQX3CollaborationContentMode::Live);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !collaboration->isReceivingSharingPaused(); }));
    EXPECT_TRUE(controller->isReceivingSharingEnabled());

    // Ended while slides paused it: receiving resumes, so the next sharing starts live,
    // and the video has the content area again.
    received->setContentMode(VQX3CollaborationContentMode::Slide);
    // Makes sure the pause has really arrived. Ending the sharing earlier would not test the case
    // meant here.
    ASSERT_TRUE(TestSupport::runUntil([&] { return collaboration->isReceivingSharingPaused(); }));
    far().peerEndsSharing(callId);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveSharingViewController() == nullptr; }));
    // The component is already gone at this point, so the window has to undo the pause and not the
    // view that asked for it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !collaboration->isReceivingSharingPaused(); }));
    EXPECT_TRUE(controller->isReceivingSharingEnabled());
    EXPECT_EQ(controller->rightPanelController(), video);
    EXPECT_FALSE(panel->contentComponentViewController());
}

// The conference's room-system controls stay out of the roster side: the device button
// opens the device popover with them inside, open while the conference allows pairing;
// the panel asks how to stop and maps the answer.
TEST_F(ConferenceWindowTest, TheDevicePopoverCarriesTheRoomSystemControlsAndThePanelAsksHowToStop) {
    // Replaces the process-wide answer for room systems before the join, because the session asks
    // for it when it needs its sharing manager. The end of the test takes it out again.
    VQX3CallSessionHosts::install(
        CallSessionAnswers::roomSystems([](const std::shared_ptr<KXConferenceDrovik>& drovik) {
            // One manager is made for each conference part handed in, and the session's structure
            // owns it.
            auto made = VQX3RoomSystemSharingManager::drovikManagerWithDrovik(drovik, {});
            // The two callbacks hold the manager weakly, so that they do not keep it alive; only
            // the manager member does.
            std::weak_ptr<VQX3RoomSystemSharingManager> weak = made;
            return VQX3CallSession::RoomSystemSharing{
                .manager = made,
                .connectionStatus =
                    [weak] {
                        return weak.lock() ? weak.lock()->connectionStatus()
                                           : VQX3RoomSystemConnectionStatus::Disconnected;
                    },
                .requestDisconnectIncludingRoomSystem =
                    [weak](bool including) {
                        // The lock holds the manager for the length of the call, and a request
                        // that comes after its end is dropped.
                        if (auto strong = weak.lock()) {
                            strong->requestDisconnectIncludingRoomSystem(including);
                        }
                    }};
        }));
    auto controller = join();
    ASSERT_TRUE(controller);
    auto* panel = controller->leftPanelController();
    VQX3ConferenceWindow* window = controller->window();
    // Nothing of the pairing in the roster side: the participants have its whole width
    // and everything under the toolbar.
    for (QWidget* shown : window->findChildren<QWidget*>()) {
        // Looks through all children of the window, as the controls could hang in any part of it.
        // Children that exist but are hidden are allowed.
        EXPECT_FALSE(shown->objectName() == VQX3AutomationRoomSystemControlsIdentifier && shown->isVisibleTo(window));
    }
    QWidget* participants = panel->participantListView();
    EXPECT_EQ(participants->width(), panel->view()->width());
    // The list starts right at the toolbar's lower edge, so nothing has been put between the two.
    EXPECT_EQ(participants->mapTo(panel->view(), QPoint(0, 0)).y(),
              VQX3ConferenceRosterToolbarViewController::ToolbarHeight);
    EXPECT_FALSE(panel->deviceSettingsWindow()) << "made on the first press";

    auto* toolbar = panel->toolbarViewController();
    toggle(toolbar->mediaOptionButton());
    VQX3DeviceSettingsWindow* popover = panel->deviceSettingsWindow();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(toolbar->mediaOptionButton()->isChecked());
    EXPECT_EQ(popover->shownRelativeToView(), toolbar->mediaOptionButton());
    // The popover is shared between uses, so it has to be told which call its video switch acts
    // on.
    EXPECT_EQ(popover->deviceSettingsViewController()->videoSwitchCallSession(), session);
    auto* controls = panel->roomSystemControlsViewController();
    ASSERT_TRUE(controls);
    // The controls must work on the manager made by the callback above and not on one of their
    // own, or the two would disagree about the connection.
    EXPECT_EQ(session->sharing().roomSystemSharingManager()->manager,
              controls->roomSystemController()->roomSystemManager());
    EXPECT_EQ(popover->deviceSettingsViewController()->additionalControlView(), controls->view());
    EXPECT_TRUE(controls->view()->isVisibleTo(popover));
    // Whether the section is open follows the conference's permission and not the user, who has
    // touched nothing here.
    EXPECT_TRUE(controls->viewExpanded()) << "the running conference allows pairing";
    EXPECT_EQ(controls->titleLabel()->text(), "Drovik");
    EXPECT_EQ(controls->roomSystemSahringControlButton()->accessibleName(), "Search");
    // No BFCP sharing runs, so connecting needs no confirmation.
    EXPECT_FALSE(panel->roomSystemControlsShouldAskPermissionToConnect());
    grab(popover, QStringLiteral("conference-device-popover-room-system"));
    press(toolbar->mediaOptionButton());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !popover->isVisible(); }));
    // The button's checked state has to follow the popover, or the next press would be taken for
    // closing.
    EXPECT_FALSE(toolbar->mediaOptionButton()->isChecked());

    // Pairs of the alert's button and the number the caller gets: the first button answers 2, the
    // second 1 and CANCEL 0. The order runs backwards, so the index cannot simply be passed on.
    for (const auto& [button, option] : QList<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 0}}) {
        // An optional, because 0 is a valid answer. A callback that never ran leaves it empty and
        // fails the comparison.
        std::optional<int> answer;
        panel->roomSystemControlsDidRequestStopConnectionWithCompletion([&](int chosen) { answer = chosen; });
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        // Exactly one alert, which also shows that the previous round's is gone.
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->message(), "Stop Drovik");
        QStringList titles;
        for (const auto& model : alerts.first()->buttonModels()) {
            titles << model.title;
        }
        EXPECT_EQ(titles,
                  QStringList({"Disconnect Endpoint from the meeting", "Keep Endpoint in the meeting", "CANCEL"}));
        alerts.first()->pressButton(button);
        EXPECT_EQ(answer, std::optional<int>(option)) << button;
        // The alert may close on a later turn of the loop; the next round would otherwise count
        // two.
        ASSERT_TRUE(TestSupport::runUntil([] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    }
    // Takes out the answer installed at the start, so that later tests do not get this one's room
    // systems.
    CallSessionAnswers::reset<VQX3CallSessionHosts::RoomSystems>();
}
