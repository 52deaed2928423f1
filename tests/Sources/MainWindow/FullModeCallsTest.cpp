/*
 * Drives the full main window controller against the simulated call server and checks its staging
 * area, its dial pad and its question about telephone links. The fixture builds a controller for
 * the test, gives it the call engine's manager and takes it down before the base fixture. Input
 * enters as clicks, keys or controller calls. Results are read back from the widgets, the
 * manager's sessions, the recorder's notification names and the digits the server received.
 * Opening and closing the staging area is animated, so a test waits for the end before it reads
 * visibility or height. Alerts and view factories are shared by the process, so the fixture clears
 * them afterwards.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "support/LaunchTestSupport.h"
#include "support/TestSupport.h"

#include "Platform/Desktop/XdgMime.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include "Platform/VQXLibrary/VQXLClient.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "UnconfiguredClient.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The full client's main window over the simulated call server: its staging area
// opened and closed through the bottom bar, and its dial pad.
class FullModeCallsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        VQX3MainWindowHosts::resetServices();
        // The dial bar lives above the main window; a bar with just its keypad button
        // stands in for it.
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"), [](QWidget* parent) {
            // This local is the dial bar and has nothing to do with the member of the same name,
            // which is the bottom bar. The parent passed in owns the widget, and the widget owns
            // its two children.
            auto* bar = new QWidget(parent);
            auto* keypad = new QPushButton(QStringLiteral("Dial Pad"), bar);
            keypad->setObjectName(VQX3AutomationDialBarDialPadButtonIdentifier);
            auto* search = new QLineEdit(bar);
            search->setObjectName(VQX3AutomationDialBarSearchFieldIdentifier);
            // The bar has no layout, so the field is moved down by hand. Left at the origin it
            // would lie on top of the keypad button.
            search->move(0, 40);
            return bar;
        });
        UnconfiguredClient::install();
        // The cast gives null when the window made is not the full form, so the assertion below
        // covers both a missing controller and one of the wrong kind.
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
                VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
        ASSERT_TRUE(controller);
        // The window and the test share one manager, which is why calls started from the window
        // can be counted in the manager's sessions.
        controller->setCallSessionManager(manager);
        bar = controller->bottomBarViewController();
        ASSERT_TRUE(bar);
        // A fixed starting size gives the height comparisons a known base. The staging test
        // returns to this same size after each round.
        controller->mainWindow()->resize(420, 640);
        controller->mainWindow()->show();
        TestSupport::processEvents();
    }
    // GoogleTest runs this even when an assertion in SetUp failed, hence the check for a null
    // manager. Calls are ended and the events settled while the controller still exists, and the
    // controller goes before the base fixture takes down what it uses.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        controller.reset();
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"), nullptr);
        CallEngineTest::TearDown();
    }
    // Runs the event loop for up to 3000 ms and gives false if the area is still moving then. It
    // returns true at once when nothing is moving, so it proves that an animation has ended, not
    // that one took place.
    bool waitForAnimation() {
        return QTest::qWaitFor([this] { return !controller->stagingArea().isStagingAreaAnimating(); }, 3000);
    }
    // Measures the bottom bar's container, not the staging view inside it. The view's own height
    // is read separately through stagingAreaViewHeight().
    int containerHeight() const { return bar->stagingArea()->height(); }
    // Saves a picture of the window when the environment variable names a folder, and otherwise
    // does nothing. The folder must exist already. A failed save is ignored, so pictures can't
    // make a test fail.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::shared_ptr<VQX3FullModeMainWindowController> controller;
    // Borrowed from the controller: it must not be used after controller.reset().
    VQX3MainWindowBottomBarViewController* bar = nullptr;
};

} // namespace

// Each round sets a state, opens the area, toggles it again and ends with it closed.
// AddToSelectedGroup, for example, opens to 140 with the start button disabled, is still 140 high
// after the second toggle, and needs hideStagingArea() to close. Default opens to the same 140 but
// goes away on the second toggle.
TEST_F(FullModeCallsTest, OpensToTheHeightOfTheBarStateAndOnlyTheDefaultStateClosesOnAToggle) {
    struct Case {
        VQX3StagingAreaState state;
        int height;
        bool staysOpen;
    };
    using State = VQX3StagingAreaState;
    for (const Case& c : {Case{State::Default, 140, false}, Case{State::NewContactGroup, 172, true},
                          Case{State::AddToSelectedGroup, 140, true}}) {
        // The rounds share their assertions, so a failure message needs the state's number to tell
        // which round it came from.
        SCOPED_TRACE(int(c.state));
        // The state has to be set before the toggle, because the height the area opens to depends
        // on it.
        bar->setState(c.state);
        controller->stagingArea().toggleConferenceStagingArea();
        ASSERT_TRUE(controller->stagingArea().isStagingAreaAnimating());
        // While the area is still opening it does not count as visible. This turns true when the
        // animation ends, so testing it too early would read as closed.
        EXPECT_FALSE(controller->stagingArea().isConferenceStagingAreaVisible());
        ASSERT_TRUE(waitForAnimation());
        EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
        EXPECT_EQ(containerHeight(), c.height);
        // The start button can be used with the area open in the Default state alone. In the two
        // group states it is disabled until the area has closed.
        EXPECT_EQ(bar->startConversationButton()->isEnabled(), c.state == State::Default);
        EXPECT_TRUE(controller->stagingArea().stagingAreaViewController()->isVisible());
        EXPECT_EQ(controller->stagingArea().stagingAreaViewController()->groupNameField()->isVisible(),
                  c.state == State::NewContactGroup);
        if (c.state == State::Default) {
            grab(controller->mainWindow(), QStringLiteral("staging-area-open"));
            // The first argument marks the request as a drag. The same call without it would close
            // the area here, since the state is Default.
            controller->stagingArea().toggleConferenceStagingArea(true, {}, QUrl());
            ASSERT_TRUE(waitForAnimation());
            EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible()) << "a drag keeps it open";
        }
        // Both values are read before the toggle, since closing changes the window's size and the
        // view's height is needed afterwards to work out by how much.
        const QRect before = controller->mainWindow()->geometry();
        const int viewHeight = controller->stagingArea().stagingAreaViewHeight();
        controller->stagingArea().toggleConferenceStagingArea();
        ASSERT_TRUE(waitForAnimation());
        EXPECT_EQ(controller->stagingArea().isConferenceStagingAreaVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(containerHeight(), c.height);
            controller->stagingArea().hideStagingArea();
            ASSERT_TRUE(waitForAnimation());
            EXPECT_FALSE(controller->stagingArea().isConferenceStagingAreaVisible());
        } else {
            const QRect after = controller->mainWindow()->geometry();
            EXPECT_EQ(after.top(), before.top());
            // Closing takes the view's height and one more pixel off the window, from the bottom,
            // as the top edge stays put. With a view 100 high the window must end 101 lower in
            // height.
            EXPECT_EQ(after.height(), before.height() - (viewHeight + 1));
        }
        // Both ways of closing meet here. Whatever state the round began in, closing must return
        // the bar to Default and release the button, which is also what the next round starts
        // from.
        EXPECT_EQ(bar->state(), VQX3StagingAreaState::Default);
        EXPECT_FALSE(bar->startConversationButton()->state());
        EXPECT_TRUE(bar->startConversationButton()->isEnabled());
        EXPECT_FALSE(bar->stagingArea()->isVisible());
        // The rounds change the window's height, so it is put back before the next one measures
        // it.
        controller->mainWindow()->resize(420, 640);
    }
}

// The requests follow one another without the event loop running, so the later ones arrive while
// the first opening is still under way. What decides their fate is the last argument of
// showConferenceStagingAreaWithDrag(): true clears the area and is carried out even then.
TEST_F(FullModeCallsTest, TogglesDuringTheOpeningAreDroppedUnlessTheyClear) {
    // A person can be staged as a map with a name and a number, as well as by a plain number
    // string. For this one numbers() gives 5010, without the name.
    const QVariant bob = QVariantMap{{QStringLiteral("name"), QStringLiteral("Bob")},
                                     {QStringLiteral("number"), QStringLiteral("5010")}};
    controller->stagingArea().toggleConferenceStagingArea();
    controller->stagingArea().toggleConferenceStagingArea();        // dropped: the area must still open
    controller->showConferenceStagingAreaWithDrag(false, {}, true); // clearing: honoured
    ASSERT_TRUE(waitForAnimation());
    TestSupport::processEvents();
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
    // An opening locks the main view's height while it runs. One that is replaced half way must
    // still release its lock; a count left at 1 would show that it had not.
    EXPECT_EQ(controller->clientMainViewController()->heightLockCounter(), 0u) << "every opening unpinned";
    // 5020 is staged to give the next request somebody to clear. The list must end as 5010 alone,
    // not as 5020 and 5010.
    controller->stagingArea().stagingAreaViewController()->addParticipantsToStagingArea({QStringLiteral("5020")});

    // No wait follows the hide, so the clearing request comes before the closing has finished and
    // has to win over it.
    controller->stagingArea().hideStagingArea();
    controller->showConferenceStagingAreaWithDrag(true, {bob}, true); // clearing: honoured
    ASSERT_TRUE(waitForAnimation());
    TestSupport::processEvents();
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
    EXPECT_EQ(controller->stagingArea().stagingAreaViewController()->numbers(), QStringList{QStringLiteral("5010")})
        << "only the clearing request's people";
}

// Follows a link through handleURL() in both situations. With the area closed the link starts the
// opening and its number is held back until the end. With the area open the number is appended
// straight away.
TEST_F(FullModeCallsTest, ACallLinkStagesItsNumberOnceTheAreaHasOpened) {
    controller->handleURL(QUrl(QStringLiteral("tel:5551234")), QDateTime());
    // The view exists as soon as the opening has begun, which is why its list can be checked as
    // empty before the animation is over.
    ASSERT_TRUE(controller->stagingArea().stagingAreaViewController());
    EXPECT_TRUE(controller->stagingArea().stagingAreaViewController()->participants().isEmpty())
        << "not before the animation";
    ASSERT_TRUE(waitForAnimation());
    EXPECT_EQ(controller->stagingArea().stagingAreaViewController()->numbers(), QStringList{QStringLiteral("5551234")});

    // While open, a link joins the staged people at once; a bad one changes nothing.
    controller->stagingArea().stagingAreaViewController()->addParticipantToStagingArea(QStringLiteral("5777"), nullptr);
    // What follows the semicolon is a parameter and not part of the number, so this link stages
    // 5005. There is no wait before the check, because the area is already open, and the number
    // goes to the end of the list.
    controller->handleURL(QUrl(QStringLiteral("callto:5005;phone-context=example.test")), QDateTime());
    const QStringList staged{QStringLiteral("5551234"), QStringLiteral("5777"), QStringLiteral("5005")};
    EXPECT_EQ(controller->stagingArea().stagingAreaViewController()->numbers(), staged);
    // This link has a scheme but no number. It must raise one alert and leave both the staged
    // numbers and the open area as they are.
    controller->handleURL(QUrl(QStringLiteral("tel:")), QDateTime());
    // Exactly one alert also shows that the two good links before it raised none.
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().first()->message(),
              QStringLiteral("Could not add number to staging area, because URL is invalid."));
    EXPECT_EQ(controller->stagingArea().stagingAreaViewController()->numbers(), staged);
    EXPECT_TRUE(controller->stagingArea().isConferenceStagingAreaVisible());
}

// Goes through the audio button with one staged number, then starts a conference from three. In
// both halves the manager must hold a single session, and the area must close by itself and fall
// back to the Default state.
TEST_F(FullModeCallsTest, TheAudioCallButtonPlacesACallForOneNumberAndAConferenceForSeveral) {
    controller->stagingArea().toggleConferenceStagingArea(false, {AnswersNumber}, QUrl());
    ASSERT_TRUE(waitForAnimation());
    // The button is looked up by its object name, so this also fails when the identifier is no
    // longer set on it.
    auto* audio = controller->stagingArea().stagingAreaViewController()->findChild<QAbstractButton*>(
        VQX3AutomationStagingAreaAudioButtonIdentifier);
    ASSERT_TRUE(audio);
    EXPECT_FALSE(audio->accessibleName().isEmpty());
    QTest::mouseClick(audio, Qt::LeftButton);
    settle();
    auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    // The remote address may hold more than the bare number, so the check looks for the number
    // within it.
    EXPECT_TRUE(calls.first()->identity().remoteAddress().contains(AnswersNumber))
        << calls.first()->identity().remoteAddress().toStdString();
    // The start of the call sets off the closing animation, so the visibility below means
    // something only after this wait.
    ASSERT_TRUE(waitForAnimation());
    EXPECT_FALSE(controller->stagingArea().isConferenceStagingAreaVisible()) << "the area closes after the call starts";
    // The first call has to be gone before the second half, or the session count there would be 2
    // and say nothing about the conference.
    manager->endAllCalls();
    settle();

    // The conference needs both steps beforehand: a room on the server at 7000, and the
    // configuration naming 7000 as the address to call for a new conference.
    server->addConference(QStringLiteral("7000"), QStringLiteral("Staged"));
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    const QStringList three{AnswersNumber, QStringLiteral("5006"), QStringLiteral("5007")};
    controller->stagingArea().toggleConferenceStagingArea(false, {three[0], three[1], three[2]}, QUrl());
    ASSERT_TRUE(waitForAnimation());
    // The numbers are read back from the view rather than taken from the list above, so what goes
    // into the conference is what was really staged, in its order.
    controller->stagingArea().startAudioConferenceWithNumbers(
        controller->stagingArea().stagingAreaViewController()->numbers());
    // Nothing is settled before this: the session and its participant numbers must be in place as
    // soon as the start returns.
    calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1) << "one conference, not three calls";
    EXPECT_TRUE(calls.first()->transfers().isAdHocConference());
    EXPECT_EQ(manager->conferenceParticipantNumbers(), three);
    settle();
    ASSERT_TRUE(waitForAnimation());
    EXPECT_FALSE(controller->stagingArea().isConferenceStagingAreaVisible());
    EXPECT_EQ(bar->state(), VQX3StagingAreaState::Default);
}

// Follows one text through the pad: 5 comes with the opening, # and 1 from clicked keys, * from
// the keyboard. The pad's text and the digits the server received must both end as 5#1*.
TEST_F(FullModeCallsTest, DialPadKeysSendTheirTonesIntoTheActiveCall) {
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    // The server keeps received digits by dialog, so the dialog of this call is noted now and
    // asked for its tones later.
    const qint64 dialog = server->lastDialogTo(AnswersNumber);

    controller->toggleMainWindowDialPadWithString(QStringLiteral("5"));
    auto* pad = controller->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad);
    EXPECT_TRUE(controller->dialPad().isDialPadOpened());
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5"));
    // The suffix is not the character on the key: 11 gives # and 0 gives 1, as the expected text
    // below shows.
    for (const QString& key : {VQX3AutomationDialPadKeyIdentifier + QStringLiteral("11"),
                               VQX3AutomationDialPadKeyIdentifier + QStringLiteral("0")}) {
        auto* button = pad->findChild<QPushButton*>(key);
        ASSERT_TRUE(button) << key.toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::keyClicks(pad, QStringLiteral("x*")); // a letter is neither entered nor sent
    // Tones reach the server through the event loop, so they have to settle before its digits are
    // compared.
    settle();
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5#1*"));
    EXPECT_EQ(server->receivedDigits(dialog), QStringLiteral("5#1*"));
    grab(pad, QStringLiteral("dial-pad"));

    // The same call that opened the pad closes it when it is open, and then its string is neither
    // entered nor sent: the server's digits below hold no 7.
    controller->toggleMainWindowDialPadWithString(QStringLiteral("7"));
    EXPECT_FALSE(controller->dialPad().isDialPadOpened()) << "a key while open closes the pad";
    EXPECT_FALSE(pad->isVisible());
    // The reopened pad must be empty, so the earlier 5#1* is gone as well. The transfer pad
    // differs here and keeps its number between openings.
    controller->toggleMainWindowDialPadWithString(QStringLiteral("q"));
    EXPECT_TRUE(controller->dialPad().isDialPadOpened());
    EXPECT_TRUE(pad->dialPadText().isEmpty()) << "a letter opens the pad without entering it";
    // A tone sent by mistake would arrive late, so the events are settled before checking that
    // nothing was added.
    settle();
    EXPECT_EQ(server->receivedDigits(dialog), QStringLiteral("5#1*")) << "nothing sent for the letter or the close";
}

TEST_F(FullModeCallsTest, ReturnOnTheDialPadCallsItsNumberAndClosesIt) {
    auto* keypad =
        controller->dialBarViewController()->findChild<QAbstractButton*>(VQX3AutomationDialBarDialPadButtonIdentifier);
    ASSERT_TRUE(keypad);
    QTest::mouseClick(keypad, Qt::LeftButton); // the dial bar's keypad button opens the pad
    EXPECT_TRUE(controller->dialPad().isDialPadOpened());
    auto* pad = controller->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad);
    // With no number entered, Return must not start a call. The pad is then used on without being
    // opened again.
    QTest::keyClick(pad, Qt::Key_Return); // nothing to call yet
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    QTest::keyClicks(pad, AnswersNumber);
    QTest::keyClick(pad, Qt::Key_Return);
    EXPECT_FALSE(controller->dialPad().isDialPadOpened());
    const auto calls = manager->sortedCallSessions();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first()->identity().remoteAddress().contains(AnswersNumber));
    settle();
}

// Covers the life of the transfer pad: bound to a call, shown twice to close it, reopened with its
// number kept, cleared, and used for one real transfer. A conference is then tried in the same way
// and must refuse.
TEST_F(FullModeCallsTest, TheTransferPadMovesItsCallToTheTypedNumberButNeverAConference) {
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    const qint64 dialog = server->lastDialogTo(AnswersNumber);
    // The pad is bound to the call by its id. Showing the pad for a transfer also turns the
    // window's content to the Contacts list, which is checked below.
    controller->dialPad().showTransferDialPad(call->callId());
    auto* pad = controller->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::TransferMode);
    EXPECT_EQ(pad->boundCallId(), call->callId());
    EXPECT_EQ(controller->currentContentViewController(), controller->contactsListViewController());
    EXPECT_FALSE(pad->callButton()->isVisible());
    // Both this pointer and the pad's are used again after the pad has closed and reopened, so the
    // pad has to be hidden and reused, not built anew.
    auto* transfer = pad->findChild<QPushButton*>(VQX3AutomationDialPadTransferButtonIdentifier);
    ASSERT_TRUE(transfer && transfer->isVisible());
    EXPECT_FALSE(transfer->accessibleName().isEmpty());
    QTest::keyClicks(pad, QStringLiteral("5006"));
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5006"));
    grab(pad, QStringLiteral("transfer-dial-pad"));

    // The pad shown again closes it.
    controller->dialPad().showTransferDialPad(call->callId());
    EXPECT_FALSE(pad->isVisible());
    EXPECT_EQ(pad->boundCallId(), 0) << "a closed pad keeps no call";
    controller->dialPad().showTransferDialPad(call->callId());
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5006")) << "the number stays for the next opening";
    // The kept 5006 has to go first, or the keys typed next would be added behind it and make a
    // different number.
    pad->clearButton()->click();
    EXPECT_TRUE(pad->dialPadText().isEmpty());
    QTest::keyClicks(pad, AnswersNumber);
    // Return does nothing in a transfer; the Transfer button transfers.
    QTest::keyClick(pad, Qt::Key_Return);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(recorder->names.count(VQX3CallDidBeginTransfer), 0);
    QTest::mouseClick(transfer, Qt::LeftButton);
    // A completed transfer ends the call on this side. That depends on the server's answer, so it
    // is waited for rather than checked at once.
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->callState() == KXCallState::Ended; }));
    EXPECT_EQ(recorder->names.count(VQX3CallDidBeginTransfer), 1);
    // In a normal pad typed keys become tones in the call. Here the digits must stay in the pad
    // until the transfer uses them.
    EXPECT_TRUE(server->receivedDigits(dialog).isEmpty()) << "the transfer number is no tone";
    settle();

    server->addConference(QStringLiteral("7000"), QStringLiteral("Staged"));
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    auto conference = manager->startConferenceWithNumbers({AnswersNumber, QStringLiteral("5006")});
    ASSERT_TRUE(conference);
    // The refusal below is about conferences, so it would prove nothing if the session had not yet
    // become one.
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference->isConference(); }));
    // Empties the recorder, since the successful transfer above left its notification there and
    // the check below wants none.
    recorder->take();
    controller->dialPad().showTransferDialPad(conference->callId());
    QTest::keyClicks(pad, AnswersNumber);
    QTest::mouseClick(transfer, Qt::LeftButton);
    settle();
    EXPECT_FALSE(recorder->names.contains(VQX3CallDidBeginTransfer));
    EXPECT_NE(conference->callState(), KXCallState::Ended) << "the conference stays as it was";
}

// The same keys are pressed without a call and then during one. Without a call F3 goes to the
// search field and a digit is ignored. During a call a digit opens the pad and F3 is ignored.
TEST_F(FullModeCallsTest, KeysReachingTheMainWindowOpenThePadDuringACallAndTheSearchFieldOtherwise) {
    QWidget* window = controller->mainWindow();
    auto* search =
        controller->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(search);
    // The keys below are meant for the window itself, so the focus is moved to it and away from
    // any child that could take them first.
    window->activateWindow();
    window->setFocus();
    QTest::keyClick(window, Qt::Key_5);
    EXPECT_FALSE(controller->dialPad().isDialPadOpened()) << "no call: a digit does nothing";
    QTest::keyClick(window, Qt::Key_F3);
    EXPECT_TRUE(search->hasFocus() || QApplication::focusWidget() == search);

    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    const qint64 dialog = server->lastDialogTo(AnswersNumber);
    window->setFocus();
    // One key does three things here: it opens the pad, is entered as its first character and goes
    // to the server as a tone.
    QTest::keyClick(window, Qt::Key_5);
    ASSERT_TRUE(controller->dialPad().isDialPadOpened());
    EXPECT_EQ(controller->dialPad().dialPadWindowController()->dialPadText(), QStringLiteral("5"));
    settle();
    EXPECT_EQ(server->receivedDigits(dialog), QStringLiteral("5"));
    QTest::keyClick(window, Qt::Key_7);
    EXPECT_FALSE(controller->dialPad().isDialPadOpened()) << "a key while the pad is open closes it";
    // During the call F3 and Return do nothing else: the search field keeps its place.
    window->setFocus();
    for (const Qt::Key key : {Qt::Key_F3, Qt::Key_Return}) {
        QTest::keyClick(window, key);
        // Asks the window which child holds its focus, which can be told even while the window is
        // not the active one.
        EXPECT_NE(window->window()->focusWidget(), search) << key;
        EXPECT_FALSE(controller->dialPad().isDialPadOpened()) << key;
    }

    // Keys are left alone while the conference passcode popover is shown.
    CallWindowAnswers::shared().isPasscodePopoverVisible = [] { return true; };
    // The call is still active and the pad closed, so this key would open the pad if the popover
    // were not reported as shown. The answer is shared by the process and is therefore taken back
    // right after the key.
    QTest::keyClick(window, Qt::Key_5);
    CallWindowAnswers::shared().isPasscodePopoverVisible = nullptr;
    EXPECT_FALSE(controller->dialPad().isDialPadOpened());
}

// Adds somebody twice through the during-call pad: first with call id 0 and a number that answers,
// then bound to the call with a number that doesn't. The first must grow the conference without an
// alert, the second must raise one.
TEST_F(FullModeCallsTest, AddFromTheTransferPadDialsTheNumberIntoTheCallsConference) {
    auto call = placeAnsweredCall();
    // A plain call already has a conference object with participants, so an add can be seen as a
    // rise over the count taken here.
    ASSERT_TRUE(call && call->conference());
    const auto before = call->conference()->participants().size();
    // The during-call pad of Add Someone; no bound call: the active call.
    controller->dialPad().showTransferDialPad(0, VQX3DialPadWindowController::DuringCallMode);
    auto* pad = controller->dialPad().dialPadWindowController();
    auto* add = pad->findChild<QPushButton*>(VQX3AutomationDialPadAddButtonIdentifier);
    ASSERT_TRUE(add && add->isVisible());
    EXPECT_FALSE(add->accessibleName().isEmpty());
    QTest::keyClicks(pad, AnswersNumber);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->conference()->participants().size() > before; }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    // Bound to the call: a number nobody answers is reported over the window.
    EXPECT_FALSE(pad->isVisible()) << "an add closes the pad";
    controller->dialPad().showTransferDialPad(call->callId(), VQX3DialPadWindowController::DuringCallMode);
    ASSERT_TRUE(pad->isVisible());
    QTest::keyClicks(pad, QStringLiteral("5999"));
    QTest::mouseClick(add, Qt::LeftButton);
    // The failure becomes known only once the attempt to reach 5999 is over, so the alert is
    // waited for.
    ASSERT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().first()->message(),
              QStringLiteral("Can't add participant to the Meeting"));
}

// Plays three runs of the program in one test, each begun by resetTelephoneServicesQuestion(): OK
// registers, Cancel gives the links up, and the last must ask nothing. The desktop's answers come
// from a separate tool, so the steps that depend on it are waited for.
TEST_F(FullModeCallsTest, TheTelephoneLinkQuestionRegistersOnOkAndOnCancelGivesUpTheLinksForGood) {
    LaunchTestSupport::useGenericDesktop(); // the test's own xdg-mime database
    auto& alerts = VQX3AlertHandler::sharedInstance();
    auto handler = VQX3ProtocolHandler::sharedInstance();
    // Turns a query that answers through a callback into one that returns, by running events until
    // the answer is there. An empty string is returned if none came. EXPECT is used because ASSERT
    // can't return from a lambda that gives a value.
    auto defaultHandler = [](const QString& scheme) {
        std::optional<QString> found;
        XdgMime::defaultSchemeHandler(scheme, [&found](const QString& id) { found = id; });
        EXPECT_TRUE(TestSupport::runUntil([&] { return found.has_value(); }, 2 * XdgMime::ToolTimeoutMs));
        return found.value_or(QString());
    };
    // Gives the first open alert, or null when none opened in time, as value(0) on an empty list
    // yields an empty pointer. The callers assert on it.
    auto question = [&]() -> std::shared_ptr<VQX3Alert> {
        TestSupport::runUntil([&] { return !alerts.openAlerts().isEmpty(); }, 2 * XdgMime::ToolTimeoutMs);
        return alerts.openAlerts().value(0);
    };
    auto config = preferences();
    ASSERT_TRUE(config);
    // The question is asked only while this preference is on, so it must be set and saved before
    // the controller is told to register.
    config->application().setDefaultApplicationForTelephoneServices(true);
    ASSERT_TRUE(config->save());

    // OK: every declared scheme is ours; the question is not asked twice in a run.
    VQX3FullModeMainWindowController::resetTelephoneServicesQuestion();
    controller->registerAsDefaultApplicationForTelephoneServices();
    auto alert = question();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(),
              QStringLiteral("Vornu Lorimel is not set as default application for telephone services."));
    EXPECT_EQ(alert->message(),
              QStringLiteral("Do you want to use Vornu Lorimel as the default application for telephone services?"));
    TestSupport::processEvents();
    grab(alert->windowToDisplayAlert(), QStringLiteral("telephone-links-question"));
    // Button 0 is OK and button 1 is Cancel. The alerts are closed afterwards so that the next
    // question() can't pick up this one again.
    alert->pressButton(0);
    alerts.closeAllAlerts();
    // Every scheme is named ours in the user's list (an application that lists a scheme
    // is its handler as soon as it is installed, before it is named).
    const QString ours = handler->desktopEntryId();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            const QString list =
                LaunchTestSupport::readFile(TestSupport::homeDirectory() + QStringLiteral("/.config/mimeapps.list"));
            // The file is read anew at each poll and must name our entry first for each scheme.
            // For tel the text looked for is x-scheme-handler/tel= followed directly by the
            // entry's id.
            for (const QString& scheme : handler->supportedURLSchemes()) {
                if (!list.contains(QStringLiteral("x-scheme-handler/%1=%2").arg(scheme, ours))) {
                    return false;
                }
            }
            return true;
        },
        6 * XdgMime::ToolTimeoutMs));
    EXPECT_EQ(defaultHandler(QStringLiteral("tel")), ours);
    EXPECT_EQ(defaultHandler(QStringLiteral("callto")), handler->desktopEntryId());
    // There is no reset before this call, so it counts as the same run and must stay silent.
    controller->registerAsDefaultApplicationForTelephoneServices();
    settle();
    EXPECT_TRUE(alerts.openAlerts().isEmpty()) << "once per run";

    // Another program took "tel": at the next run the question comes again; Cancel
    // hands the other link schemes to that program, keeps only the application's own
    // scheme and stores the answer.
    LaunchTestSupport::installApplication(QStringLiteral("other-phone.desktop"),
                                          {QStringLiteral("tel"), QStringLiteral("callto"), QStringLiteral("vornu")});
    std::optional<bool> done;
    // The question depends on who holds tel at the time, so this change has to be finished before
    // the next run is played.
    XdgMime::setDefaultSchemeHandler(QStringLiteral("tel"), QStringLiteral("other-phone.desktop"),
                                     [&](int status) { done = status == 0; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done.has_value(); }, 2 * XdgMime::ToolTimeoutMs));
    VQX3FullModeMainWindowController::resetTelephoneServicesQuestion();
    controller->registerAsDefaultApplicationForTelephoneServices();
    alert = question();
    ASSERT_TRUE(alert);
    alert->pressButton(1);
    alerts.closeAllAlerts();
    // The handing over happens scheme by scheme outside this process, so callto is asked for
    // repeatedly until it names the other program.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return defaultHandler(QStringLiteral("callto")) == QStringLiteral("other-phone.desktop"); },
        3 * XdgMime::ToolTimeoutMs));
    EXPECT_EQ(defaultHandler(QStringLiteral("vornu")), handler->desktopEntryId()) << "its own scheme stays";
    EXPECT_FALSE(preferences()->application().isDefaultApplicationForTelephoneServices());
    // With the reset done and tel held by another program, the stored answer is the one thing left
    // that keeps the question away.
    VQX3FullModeMainWindowController::resetTelephoneServicesQuestion();
    controller->registerAsDefaultApplicationForTelephoneServices();
    settle();
    EXPECT_TRUE(alerts.openAlerts().isEmpty()) << "never asked again once declined";
}

// Presses OK while the registration cannot succeed. The user must get an error alert, and the
// preference must stay on so that the question returns at the next run.
TEST_F(FullModeCallsTest, AFailedRegistrationForTheTelephoneLinksIsReportedAndAskedAgainNextTime) {
    LaunchTestSupport::useGenericDesktop();
    // The applications folder cannot be made: a file stands where it would go.
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString broken = TestSupport::homeDirectory() + QStringLiteral("/broken-share");
    QDir().mkpath(broken);
    // A folder can't be created where a plain file of the same name already exists, so anything
    // that has to write below applications fails.
    QFile blocker(broken + QStringLiteral("/applications"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", broken.toUtf8());
    // Puts the variable back in its destructor, so this happens even when one of the assertions
    // below leaves the test early.
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_DATA_HOME", value); }
    } restore{dataHome};

    auto config = preferences();
    ASSERT_TRUE(config);
    config->application().setDefaultApplicationForTelephoneServices(true);
    ASSERT_TRUE(config->save());
    auto& alerts = VQX3AlertHandler::sharedInstance();
    VQX3FullModeMainWindowController::resetTelephoneServicesQuestion();
    controller->registerAsDefaultApplicationForTelephoneServices();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !alerts.openAlerts().isEmpty(); }, 2 * XdgMime::ToolTimeoutMs));
    alerts.openAlerts().first()->pressButton(0);
    // Without this the wait below would find the question still open and take it for the failure
    // alert.
    alerts.closeAllAlerts();
    std::shared_ptr<VQX3Alert> failure;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The pointer is kept outside the lambda, because the alert found by the last poll is
            // what the checks below read.
            failure = alerts.openAlerts().value(0);
            return failure != nullptr;
        },
        3 * XdgMime::ToolTimeoutMs));
    EXPECT_EQ(failure->title(), QStringLiteral("Unexpected error"));
    EXPECT_EQ(failure->message(),
              QStringLiteral("Failed to set Vornu Lorimel as the default application for telephone services."));
    EXPECT_TRUE(preferences()->application().isDefaultApplicationForTelephoneServices())
        << "asked again at the next start";
}
