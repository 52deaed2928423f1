/*
 * Drives the recording, moderator-PIN, add-participant and toolbar controls of a conference window
 * and checks what they bring about on the bridge, in the session and in the widgets. The fixture
 * builds a window controller over the base roster session and installs two hooks, so that a menu
 * entry ends in this controller's dialogs. From there a press runs through the dialog to the
 * session and the bridge, and the outcome comes back to the widgets later. Tests therefore wait
 * for a state with runUntil or waitForRecording, and call settle before reading widgets that
 * follow it. One further test checks the dial keys' geometry by itself, without a conference.
 */
#include "fixtures/ComponentAssembly/GivenUserNotificationsSession.h"
#include "Platform/Foundation/Clock.h"
#include "RosterFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"
#include "fixtures/Collaboration/GivenCollaborationSession.h"
#include "Sources/ConferenceUI/VQX3ConferenceAddParticipantWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceAddParticipantWindowDialButton.h"
#include "Sources/ConferenceUI/VQX3ConferenceRecordingMenuItemView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterToolbarViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceStartModerationDialogWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceStartRecordingDialogWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include "Sources/Messaging/VQX3InputChatTextView.h"

#include "support/TestSupport.h"

#include <QPointer>
#include <QAccessible>
#include <QApplication>
#include <QAccessibleActionInterface>
#include <QDBusConnection>
#include <QDate>
#include <QLineEdit>
#include <QToolButton>
#include <QMenu>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTextCursor>

namespace {

// Through the control's accessibility action, as a screen reader does.
void pressAsScreenReader(QAbstractButton* control) {
    // The control must not be null: the failure message reads its objectName. A failed assertion
    // here returns from this helper only, so the calling test carries on with its next line.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    // The spy is connected before the action runs, so a click emitted inside doAction is already
    // counted. If none has come by then, the wait gives the event loop up to two seconds to
    // deliver one.
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// Searches depth first, a node before its children, so the first match in menu order wins when an
// identifier occurs twice. A null tree gives null, which also covers a null child met during the
// recursion.
std::shared_ptr<VQX3MenuNode> findMenuNode(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automationId) {
    if (!tree) {
        return nullptr;
    }
    if (tree->automationIdentifier() == automationId) {
        return tree;
    }
    for (const auto& child : tree->children()) {
        if (auto found = findMenuNode(child, automationId)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// The moderation windows of a conference on the simulated bridge, with Alice as its
// moderator and the conference window made for the call.
class ModerationWindowsTest : public RosterTest {
protected:
    // The base SetUp has to run before the menus and the controller are made, since both are built
    // from the manager and session used here. A controller that could not be made ends SetUp at
    // the assertion, and the test body is then not run.
    void SetUp() override {
        // Put in place ahead of the base SetUp, so that whatever is built there already finds this
        // notification centre. TearDown takes it out again as its last step.
        UserNotificationCenter::setDefaultUserNotificationCenter(
            std::make_shared<UserNotificationCenter>(QDBusConnection(QString())));
        RosterTest::SetUp();
        auto userSession = TestSupport::givenSessionOverDefaultContainer(manager);
        callMenus = TestSupport::givenCallMenus(userSession);
        controller = VQX3ConferenceWindowController::initWithConferenceCallSession(
            userSession, std::make_shared<TestSupport::GivenCollaborationSession>(), callMenus,
            std::make_shared<TestSupport::GivenUserNotificationsSession>(), session);
        ASSERT_TRUE(controller);
        controller->showWindow();
        VQX3ConferenceRecordingMenuItemView::registerWithMenuItemViewFactory();
        // The menus open this test's conference window.
        struct Windows final : VQX3CallMenuManager::NeutralConferenceWindows {
            // Holds a reference to the fixture and not to the controller, so the controller is
            // looked up when a menu entry is used. Being local to a member function, the struct
            // may reach the fixture's protected members.
            explicit Windows(ModerationWindowsTest& test) : test(test) {}
            // The call id is ignored because the fixture has a single conference window to answer
            // with; true reports that the dialog was shown.
            bool showStartRecordingDialog(qint64) override {
                test.controller->showStartRecordingDialogWindow();
                return true;
            }
            ModerationWindowsTest& test;
        };
        VQX3CallMenuManager::install(std::make_shared<Windows>(*this));
        // The moderator window is reached through a callback instead of the interface above, but
        // in the same way: the id is ignored and the controller is read at the time of the call.
        CallWindowAnswers::shared().showBecomeModeratorWindowForCallId = [this](qint64) {
            controller->showBecomeModeratorWindow();
        };
    }
    // Open alerts go first, while the session and controller that their buttons may act on still
    // exist. The controller and menus are released by hand after the base teardown, not left to
    // the fixture's destructor, so that they are let go before the notification centre is removed.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        RosterTest::TearDown();
        controller.reset();
        callMenus.reset();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }
    // Shared with the controller, which is given the same object in SetUp, so menuTree asks the
    // menu manager that the window also works with.
    std::shared_ptr<TestSupport::GivenCallMenus> callMenus;
    // Picks the moderator's or the participant's menu by the role held at the moment of the call,
    // then updates its items from the session. A node fetched before a change of role may belong
    // to the other menu, so fetch it again after one, as the PIN test does.
    std::shared_ptr<VQX3MenuNode> menuTree() {
        auto manager = callMenus->callMenuManager();
        auto tree = session->localUserModerator() ? manager->conferenceCallMenuForCallSession(session)
                                                  : manager->participantConferenceCallMenuForCallSession(session);
        VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
        return tree;
    }
    // Gives null when the menu for the present role has no such entry, so callers check the result
    // first. The returned pointer keeps the node alive by itself, whatever becomes of the tree.
    std::shared_ptr<VQX3MenuNode> menuNode(const QString& automationId) {
        return findMenuNode(menuTree(), automationId);
    }
    // Status 0 is no recording, 1 is recording and 2 is paused. The bridge and the session must
    // agree: for 2 the session has to report both active-or-paused and paused, for 1 only the
    // former, for 0 neither. Waiting on the bridge alone could let a test go on before the session
    // has heard of the change.
    bool waitForRecording(int status) {
        return TestSupport::runUntil([&] {
            return bridge->recordingStatus() == status &&
                   session->moderation().isConferenceRecordingActiveOrPaused() == (status != 0) &&
                   session->moderation().isConferenceRecordingPaused() == (status == 2);
        });
    }

    // Both hooks from SetUp read this when a menu entry is used, so it must stay set for as long
    // as a test triggers entries.
    std::shared_ptr<VQX3ConferenceWindowController> controller;
};

// One node and one row serve the whole test, so the checks also show that an existing row follows
// the recording: its height goes from 30 to 55 while recording and to 75 while paused.
TEST_F(ModerationWindowsTest, ARecordingIsNamedStartedPausedResumedAndStoppedFromItsMenuRow) {
    auto node = menuNode(VQX3AutomationConferenceMenuRecordingIdentifier);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->type(), VQX3ConferenceRecordingMenuItemView::MenuNodeType);
    // The view comes back without an owner, so the unique pointer holds it and row only borrows
    // it. The factory knows this node type through the registration in SetUp.
    std::unique_ptr<VQX3MenuItemView> made(VQX3MenuItemViewFactory::viewForMenuNode(node));
    auto* row = qobject_cast<VQX3ConferenceRecordingMenuItemView*>(made.get());
    ASSERT_TRUE(row) << "the factory makes the recording row";
    EXPECT_TRUE(row->pauseTitleTextField()->isHidden()) << "no pause line without a recording";
    EXPECT_EQ(node->heightOfView(), 30);

    // Naming allowed: a click on the title opens the dialog with the call's name and
    // today's date.
    ASSERT_TRUE(qobject_cast<ClickableTextField*>(row->titleTextField()));
    row->resize(240, 30);
    // The click lands in the middle of the title. No menu lays this row out, which is why it was
    // first given a size by hand, with the node's own height of 30.
    QTest::mouseClick(row->titleTextField(), Qt::LeftButton);
    // This pointer is used until the end of the test, through several closings and showings, so
    // the controller has to reuse one dialog and not make a new one for each showing.
    auto* dialog = controller->startRecordingDialogWindow();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->parentWidget(), controller->window()) << "a child window of the conference window";
    EXPECT_EQ(dialog->contentRect().size(), QSize(250, 190));
    EXPECT_TRUE(dialog->hasShadow());
    // Centres of whole-pixel rectangles are rounded, so one pixel of difference across and one
    // down is allowed: 1 + 1 = 2.
    EXPECT_LE((dialog->mapToGlobal(dialog->contentRect().center()) - controller->window()->frameGeometry().center())
                  .manhattanLength(),
              2)
        << "the content, not its shadow, is centred on the conference window";
    {
        // The shadow shows on the clear border: below the content it is darker than beside the window.
        const QImage picture = dialog->grab().toImage();
        // The content rectangle is in widget coordinates and is used to index image pixels, which
        // match at a device pixel ratio of 1. The first sample lies 3 pixels below the content,
        // the second in the outermost corner, where the shadow must have faded out completely.
        const QRect content = dialog->contentRect();
        EXPECT_GT(qAlpha(picture.pixel(content.center().x(), content.bottom() + 3)), 0);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
    // The time is turned to local time before its date is taken, because the two dates can differ:
    // 23:30 UTC is already the next day in a zone one hour ahead.
    EXPECT_EQ(dialog->conferenceNameInputView()->toPlainText(),
              VQX3ConferenceStartRecordingDialogWindow::defaultRecordingName(
                  session->identity().remoteDisplayName(), Clock::current().now().toLocalTime().date()))
        << "the date of the program's clock";
    {
        const QTextCursor cursor = dialog->conferenceNameInputView()->textCursor();
        EXPECT_FALSE(cursor.hasSelection()) << "nothing selected: the first key typed keeps the default name";
        EXPECT_TRUE(cursor.atEnd());
    }
    EXPECT_TRUE(dialog->recordingDescriptionInputView()->toPlainText().isEmpty());
    EXPECT_FALSE(dialog->conferenceNameClearButton()->isHidden()) << "a clear button while its field holds text";
    EXPECT_TRUE(dialog->recordingDescriptionClearButton()->isHidden());
    grab(dialog, QStringLiteral("start-recording-dialog"));

    // A refused start says so and records nothing.
    bridge->setRecordingFailure(101);
    // The failure is set on the bridge before this press, so the request itself goes out and the
    // refusal comes back as an alert.
    pressAsScreenReader(dialog->startRecordingButton());
    EXPECT_TRUE(openAlertWithMessage(QStringLiteral("The conference recording could not be started")));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_EQ(bridge->recordingStatus(), 0);
    bridge->setRecordingFailure(0);

    // A clear button empties its field and goes; shown again the dialog refills the
    // name, and Start records with the typed description.
    pressAsScreenReader(dialog->conferenceNameClearButton());
    EXPECT_TRUE(dialog->conferenceNameInputView()->toPlainText().isEmpty());
    EXPECT_TRUE(dialog->conferenceNameClearButton()->isHidden());
    // Without a recording this action shows the dialog; with one running it stops it, as the end
    // of the test shows. It is called directly here, in place of a second click on the title.
    row->startRecordingAction();
    EXPECT_FALSE(dialog->conferenceNameInputView()->toPlainText().isEmpty());
    QTest::keyClicks(dialog->recordingDescriptionInputView(), QStringLiteral("Quarterly numbers"));
    EXPECT_FALSE(dialog->recordingDescriptionClearButton()->isHidden());
    pressAsScreenReader(dialog->startRecordingButton());
    ASSERT_TRUE(waitForRecording(1));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(bridge->recordingDescription(), QStringLiteral("Quarterly numbers"));
    // waitForRecording vouches for the bridge and the session only, so the row gets time to take
    // up the change before its texts and height are read.
    settle();
    EXPECT_FALSE(row->pauseTitleTextField()->isHidden());
    EXPECT_EQ(row->pauseTitleTextField()->buttonTitle(), QStringLiteral("Pause"));
    EXPECT_EQ(node->heightOfView(), 55);

    pressAsScreenReader(row->pauseTitleTextField());
    ASSERT_TRUE(waitForRecording(2));
    settle();
    EXPECT_EQ(row->pauseTitleTextField()->buttonTitle(), QStringLiteral("Resume"));
    EXPECT_EQ(row->pauseIndicatorTextField()->height(), 20);
    // The 55 of a running recording plus the 20 of the pause indicator's line.
    EXPECT_EQ(node->heightOfView(), 75);
    // The row's own refresh while the pointer is over it keeps it highlighted (a change
    // of the node's flags draws it afresh, un-highlighted).
    row->updateStateWithHighlightedState(true);
    row->setupForConferenceRecording();
    EXPECT_EQ(row->titleTextField()->textColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    row->updateStateWithHighlightedState(false);

    pressAsScreenReader(row->pauseTitleTextField());
    ASSERT_TRUE(waitForRecording(1));

    // The menu bar's form of the entry has the same second line.
    {
        // The menu is filled from a tree built at this moment, and its second line depends on the
        // state: ".pause" while recording, ".resume" while paused. That is why the next step makes
        // a fresh menu and does not reuse this one. The action is found by its object name, the
        // row's identifier with that suffix.
        QMenu bar;
        VQX3CallMenuManager::fillMenuWithTree(&bar, menuTree());
        auto* pause =
            bar.findChild<QAction*>(VQX3AutomationConferenceMenuRecordingIdentifier + QStringLiteral(".pause"));
        ASSERT_TRUE(pause);
        pause->trigger();
        ASSERT_TRUE(waitForRecording(2));
    }
    {
        QMenu bar;
        VQX3CallMenuManager::fillMenuWithTree(&bar, menuTree());
        auto* resume =
            bar.findChild<QAction*>(VQX3AutomationConferenceMenuRecordingIdentifier + QStringLiteral(".resume"));
        ASSERT_TRUE(resume);
        resume->trigger();
        ASSERT_TRUE(waitForRecording(1));
    }

    // With a recording, the title stops it at once.
    row->startRecordingAction();
    ASSERT_TRUE(waitForRecording(0));
    // The same action that showed the dialog earlier must not bring it up while it stops a
    // recording.
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ModerationWindowsTest, BecomingModeratorAsksForThePinOnlyWhenTheConferenceNeedsOne) {
    // Made before anything else, so that it covers the whole exchange in which the two PINs are
    // typed and sent.
    TestSupport::LogCapture log;
    const QString me = localParticipantId();
    // The local user starts as moderator, and the entry for becoming one is wanted, so the role is
    // first taken away on the bridge.
    change(me, [](SimulatedConferenceParticipant& p) { p.moderator = false; });
    ASSERT_FALSE(conference()->isLocalUserModerator());

    // A wrong PIN: the request fails and Retry opens the dialog again, emptied.
    bridge->setModeratorPasscode(QStringLiteral("7777"));
    auto entry = menuNode(VQX3AutomationConferenceMenuBecomeModeratorIdentifier);
    ASSERT_TRUE(entry && entry->enabled());
    // The handler is called with its own node, as a click would do, and leads to the callback set
    // in SetUp, which shows the dialog read next.
    entry->onClickHandler()(entry);
    auto* dialog = controller->becomeModeratorWindow();
    ASSERT_TRUE(dialog && dialog->isVisible());
    QLineEdit* pin = dialog->moderatorPinTextView();
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(dialog->startModeratingButton()->isEnabled()) << "nothing to send yet";
    EXPECT_TRUE(dialog->clearButton()->isHidden());
    // Return is a way to send that does not pass through the disabled button, so the empty field
    // has to be refused for the key separately.
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Return sends no empty PIN";
    QTest::keyClicks(pin, QStringLiteral("1"));
    EXPECT_TRUE(dialog->startModeratingButton()->isEnabled());
    EXPECT_FALSE(dialog->clearButton()->isHidden());
    pressAsScreenReader(dialog->clearButton());
    EXPECT_TRUE(pin->text().isEmpty());
    EXPECT_FALSE(dialog->startModeratingButton()->isEnabled());
    QTest::keyClicks(pin, QStringLiteral("1111"));
    grab(dialog, QStringLiteral("become-moderator-dialog"));
    pressAsScreenReader(dialog->startModeratingButton());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(pin->text().isEmpty()) << "the PIN is gone once sent";
    auto failed = openAlertWithMessage(QStringLiteral("Moderator request failed."));
    ASSERT_TRUE(failed);
    // Button 0 of this alert is Retry. The dialog may come back only after further events, so its
    // showing is waited for.
    failed->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return dialog->isVisible(); })) << "Retry asks again";
    EXPECT_FALSE(conference()->isLocalUserModerator());

    // The right PIN, sent with Return.
    QTest::keyClicks(pin, QStringLiteral("7777"));
    QTest::keyClick(pin, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference()->isLocalUserModerator(); }));

    // Without a PIN the entry asks at once; an injected refusal is reported.
    change(me, [](SimulatedConferenceParticipant& p) { p.moderator = false; });
    bridge->setModeratorPasscode(QString());
    bridge->setModeratorRequestFailure(22);
    // Fetched again because the user has been moderator in the meantime and was then demoted once
    // more. The dialog must stay hidden this time, which shows that the request went out without
    // it.
    entry = menuNode(VQX3AutomationConferenceMenuBecomeModeratorIdentifier);
    entry->onClickHandler()(entry);
    EXPECT_FALSE(dialog->isVisible());
    failed = openAlertWithMessage(QStringLiteral("Moderator request failed."));
    ASSERT_TRUE(failed);
    // The refusal has to be lifted before Retry is pressed, or the repeated request would fail in
    // the same way.
    bridge->setModeratorRequestFailure(0);
    failed->pressButton(0); // Retry without a PIN repeats the request
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference()->isLocalUserModerator(); }));
    // Finding the request's line proves that the capture hears this part of the program; without
    // it, the absence of the PINs below would prove nothing. The text is matched letter by letter,
    // spelling included, so a change to the logged wording must be made here too.
    EXPECT_TRUE(log.contains(QStringLiteral("reqeust to become moderator with passcode")));
    EXPECT_FALSE(log.contains(QStringLiteral("1111")) || log.contains(QStringLiteral("7777"))) << "no PIN is logged";
}

TEST(AddParticipantDialKey, TheDigitAndTheLettersSitAboveTheMiddleByHalfTheirBaselineOffsets) {
    using Key = VQX3ConferenceAddParticipantWindowDialButton;
    // The middle of this area is (35, 22.5). Index 4 is the key "5", since keys count from 0, and
    // the last argument of titleRect moves the digit left: with 10 its centre is (25, 18.5), with
    // 0 it stays at x = 35.
    const QRectF area(0, 0, 70, 45);
    const QPointF middle = area.center();
    const QRectF five = Key::titleRect(4, area, 10);
    EXPECT_EQ(five.center(), middle - QPointF(10, 4)) << "10 left of the middle, raised by 4";
    EXPECT_EQ(Key::titleRect(VQX3DialPadHelper::StarButtonType, area, 0).center(), middle) << "\"*\" 4 lower";
    EXPECT_EQ(Key::titleRect(VQX3DialPadHelper::PoundButtonType, area, 0).center(), middle - QPointF(0, 4));
    // Letters are placed by their left edge, not their centre: 35 + 2 = 37 for the key "5", and 35
    // + 8 = 43 for the zero key. Their vertical centre is 22.5 - 3 = 19.5, one lower than the
    // digit's 18.5.
    const QRectF letters = Key::subtitleRect(4, area);
    EXPECT_EQ(letters.left(), middle.x() + 2);
    EXPECT_EQ(letters.center().y(), middle.y() - 3);
    EXPECT_EQ(Key::subtitleRect(VQX3DialPadHelper::ZeroButtonType, area).left(), middle.x() + 8);
}

// The window, its address box and its input field are fetched once and used through every later
// showing, so they must survive the window being closed and shown again.
TEST_F(ModerationWindowsTest, TheAddParticipantsWindowDialsNumbersAndRoomSystemsIn) {
    controller->showAddParticpantWindow();
    auto* window = controller->addParticipantWindow();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->size(), QSize(450, 475));
    // Its grip makes it taller, up to 1000, never wider; the next showing is 475 high again.
    auto* grip = window->findChild<QSizeGrip*>(VQX3AutomationConferenceAddParticipantResizeGripIdentifier);
    ASSERT_TRUE(grip && grip->isVisible());
    EXPECT_FALSE(grip->accessibleName().isEmpty());
    window->resize(600, 700);
    EXPECT_EQ(window->size(), QSize(450, 700));
    window->resize(450, 1400);
    EXPECT_EQ(window->size(), QSize(450, 1000));
    // The grip has to move with the corner when the height changes, or it would be left inside the
    // taller window.
    EXPECT_EQ(grip->geometry().bottomRight(), window->rect().bottomRight());
    controller->showAddParticpantWindow();
    EXPECT_EQ(window->size(), QSize(450, 475));
    EXPECT_FALSE(window->isAddToMeetingButtonEnabled()) << "an empty field";
    auto* combo = window->addressComboBoxViewController();
    QLineEdit* input = combo->editableComboBoxView()->inputTextField();
    EXPECT_FALSE(input->accessibleName().isEmpty());
    grab(window, QStringLiteral("add-participants-window"));

    // The pad types into the field.
    pressAsScreenReader(window->gridButtons().at(0));
    // Grid positions are not digits: position 0 is the key "1", and the zero key has a position of
    // its own, so the two presses give "10".
    pressAsScreenReader(window->gridButtons().at(VQX3DialPadHelper::ZeroButtonType));
    EXPECT_EQ(combo->text(), QStringLiteral("10"));
    EXPECT_TRUE(window->isAddToMeetingButtonEnabled());
    input->clear();

    // A desk phone by its number and a room system by its IPv4 address.
    for (const QString& address : {QStringLiteral("2000"), QStringLiteral("10.0.0.7")}) {
        // Each address gets a party that answers without delay before it is dialled, so the call
        // has someone to reach and the participant can join.
        SimulatedRemotePartyScript answers;
        answers.displayName = address;
        answers.answerDelay = 0;
        server->addRemoteParty(address, answers);
    }
    struct Case {
        QString typed;
        bool terminal;
    };
    for (const Case& c : {Case{QStringLiteral("2000"), false}, Case{QStringLiteral("10.0.0.7"), true}}) {
        // Typing adds to what the field holds, so this relies on the field being empty at each
        // showing. Text left over from "2000" would turn the second address into a wrong one.
        controller->showAddParticpantWindow();
        QTest::keyClicks(input, c.typed);
        EXPECT_TRUE(window->isAddToMeetingButtonEnabled()) << c.typed.toStdString();
        pressAsScreenReader(window->addToMeetingButton());
        EXPECT_FALSE(window->isVisible()) << c.typed.toStdString();
        // The participant joins some time after the window has closed, so the bridge's list is
        // searched again until an entry with the typed address turns up.
        EXPECT_TRUE(TestSupport::runUntil([&] {
            for (const auto& p : bridge->participants()) {
                if (p.address == c.typed) {
                    return true;
                }
            }
            return false;
        })) << c.typed.toStdString()
            << " dialled in";
    }
    EXPECT_EQ(manager->lastDialoutConferenceNumbers(),
              QStringList({QStringLiteral("10.0.0.7"), QStringLiteral("2000")}));
    EXPECT_TRUE(manager->lastDialoutYQConferenceNumbers().isEmpty()) << "the ad-hoc list is apart";

    // Add with an empty field adds nothing and closes.
    const int before = int(bridge->participants().size());
    controller->showAddParticpantWindow();
    // pressAsScreenReader fails unless a click is emitted, so the button must still take a press
    // with an empty field, although isAddToMeetingButtonEnabled reports false for one.
    pressAsScreenReader(window->addToMeetingButton());
    EXPECT_FALSE(window->isVisible());
    // An unwanted dial-out would reach the bridge only later, so events are given time to run
    // before the participants are counted again.
    settle();
    EXPECT_EQ(bridge->participants().size(), before);
}

TEST_F(ModerationWindowsTest, TheRosterToolbarOpensTheDevicesAndTheMeetingControlsAndPausesTheRecording) {
    auto* toolbar = controller->leftPanelController()->toolbarViewController();
    ASSERT_TRUE(toolbar);
    // The casts give both buttons the common base type that the braced list needs for its
    // elements.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(toolbar->mediaOptionButton()),
                                    static_cast<QAbstractButton*>(toolbar->meetingsControlButton())}) {
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
    }

    // The device popover opens from its button and a second press closes it.
    pressAsScreenReader(toolbar->mediaOptionButton());
    ASSERT_TRUE(toolbar->deviceSettingsWindow());
    EXPECT_TRUE(toolbar->deviceSettingsWindow()->isVisible());
    EXPECT_TRUE(toolbar->mediaOptionButton()->isChecked());
    pressAsScreenReader(toolbar->mediaOptionButton());
    // Opening was checked at once, but closing may finish later, so it is waited for.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !toolbar->deviceSettingsWindow()->isVisible(); }));

    // The meeting controls hold the recording row; the badge shows while it records.
    EXPECT_TRUE(toolbar->recordingStatusIndicator()->isHidden());
    pressAsScreenReader(toolbar->meetingsControlButton());
    settle();
    VQX3MenuWindow* shownMenu = nullptr;
    // The menu is looked for among the application's visible top-level windows, not asked of the
    // toolbar, which proves that it is really on screen. The toolbar's own pointer is compared
    // with it further down.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<VQX3MenuWindow*>(top); menu && menu->isVisible()) {
            shownMenu = menu;
        }
    }
    ASSERT_TRUE(shownMenu) << "the meeting-controls menu is shown";
    EXPECT_TRUE(toolbar->meetingsControlButton()->isChecked()) << "on while its menu is open";
    EXPECT_DOUBLE_EQ(shownMenu->preferredArrowPosition(), 0.0);
    EXPECT_EQ(shownMenu->edgeMask(), 11);
    EXPECT_TRUE(findMenuNode(shownMenu->rootMenuNode(), VQX3AutomationConferenceMenuRecordingIdentifier))
        << "with the recording among the moderator controls";
    EXPECT_EQ(shownMenu, toolbar->conferenceMenuWindow());
    // A second press closes it.
    QPointer<VQX3MenuWindow> first(shownMenu);
    pressAsScreenReader(toolbar->meetingsControlButton());
    settle();
    // The guarded pointer turns null if the window is deleted, so closing may either hide or
    // destroy it without this line reading a dead object. The next check then requires the toolbar
    // to hold that same window still, or null along with it.
    EXPECT_TRUE(!first || !first->isVisible());
    EXPECT_EQ(toolbar->conferenceMenuWindow(), first.data()) << "one menu window for the toolbar's life";
    EXPECT_FALSE(toolbar->meetingsControlButton()->isChecked());
    // Started through the session and not from a menu or dialog, so the badge has to follow a
    // change that the toolbar did not make itself.
    session->moderation().toggleConferenceRecording();
    ASSERT_TRUE(waitForRecording(1));
    settle();
    EXPECT_FALSE(toolbar->recordingStatusIndicator()->isHidden());
    EXPECT_EQ(toolbar->recordingStatusIndicator()->toolTip(), QStringLiteral("Pause")) << "it says what a press does";
    // One badge both pauses and resumes, by the state at the time of the press: here it takes the
    // recording from 1 to 2, and the press at the end takes it back to 1.
    pressAsScreenReader(toolbar->recordingStatusIndicator());
    ASSERT_TRUE(waitForRecording(2));
    settle();
    // A dynamic property is read by its name, and a missing one converts to false, so renaming it
    // in the toolbar makes this check fail.
    EXPECT_TRUE(toolbar->recordingStatusIndicator()->property("paused").toBool());
    EXPECT_EQ(toolbar->recordingStatusIndicator()->toolTip(), QStringLiteral("Resume"));
    grab(controller->window(), QStringLiteral("conference-window-recording"));
    pressAsScreenReader(toolbar->recordingStatusIndicator());
    ASSERT_TRUE(waitForRecording(1));
}
