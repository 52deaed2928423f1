/*
 * Drives the window manager's PIN prompts against a simulated conference bridge: the passcode
 * popover of a guarded meeting, the alert and popover that collect a one-time PIN, and the alert
 * shown when a meeting has not started. In the passcode tests a dialled call makes the bridge ask
 * for a passcode, the request arrives through the CallWindowAnswers hooks set by the fixture, and
 * the popover sends what is entered back to the meeting. Those answers arrive later, so the tests
 * poll for them with runUntil, while the one-time PIN handlers are checked straight after the
 * click. The call has to end while the window manager still exists, because the hooks reach
 * through it.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/MainWindow/VQX3ConferenceOneTimePinViewController.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3ConferencePasscodeViewController.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The window manager's passcode prompts over the main window, for a bridge of the
// simulated call server that asks for a passcode.
class ConferencePasscodeTest : public CallEngineTest {
protected:
    void SetUp() override {
        // The base fixture comes first: the call manager, the simulated server and the main window
        // used below are its members.
        CallEngineTest::SetUp();
        windows = std::make_unique<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        windows->setCallSessionManager(manager);
        auto& services = CallWindowAnswers::shared();
        // The hook counts a request before passing it on. A test that calls conferencePrompts()
        // directly bypasses the hook and leaves the count alone, which is how the two routes are
        // told apart.
        services.showPasscodeWindowForCallSession = [this](const std::shared_ptr<VQX3CallSession>& session) {
            ++passcodeRequests;
            windows->conferencePrompts().showPasscodeWindowForCallSession(session);
        };
        // The hook dereferences windows at the time of the call, so it may run only between SetUp
        // and the reset in TearDown.
        services.isPasscodePopoverVisible = [this] { return windows->conferencePrompts().isPasscodePopoverVisible(); };
        // A test that wants the passcode prompt sets a passcode on this bridge before dialling
        // 7200. The one-time PIN tests never dial it.
        bridge = server->addConference(QStringLiteral("7200"), QStringLiteral("All Hands"));
        bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
    }
    void TearDown() override {
        // The session is null in tests that place no call, and after the table test has reset it
        // at the end of its last pass.
        if (session) {
            session->endCall();
        }
        // Lets the end of the call play out while the prompts still exist.
        settle();
        // The alert handler is shared by the whole process, so an alert left open here would be
        // the first one the next test finds.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        // Goes before the base teardown, because the passcode overlay is a child widget of the
        // base fixture's main window.
        windows.reset();
        CallEngineTest::TearDown();
    }
    // Waits for an alert and returns the first open one. If none appears in time, value(0) yields
    // a null pointer instead of reading past the end of the list.
    std::shared_ptr<VQX3Alert> openAlert() {
        TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); });
        return VQX3AlertHandler::sharedInstance().openAlerts().value(0);
    }
    template <class T>
    static T* child(QWidget* popover, const QString& name) {
        return popover ? popover->findChild<T*>(name) : nullptr;
    }
    // Saves a picture of the window only when LORIMEL_GRAB_DIR is set. The result of save is
    // ignored, so a failed write does not fail a test.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::unique_ptr<VQX3WindowManager> windows;
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    // A member and not a local, so that TearDown can still end the call when a failed ASSERT
    // leaves the test body early.
    std::shared_ptr<VQX3CallSession> session;
    int passcodeRequests = 0;
};

const QString& Field = VQX3AutomationConferencePasscodeFieldIdentifier;

} // namespace

// Follows one call through the whole prompt: the first request, a repeated one, the wrong PIN
// 1111, then 2468 typed partly through another control and sent with Return.
TEST_F(ConferencePasscodeTest, TheMeetingsPasscodeIsTypedHiddenAndAWrongOneKeepsThePopoverOpen) {
    EXPECT_FALSE(windows->conferencePrompts().isPasscodePopoverVisible()) << "never made yet";
    // Set before dialling, so that the bridge already demands it when the call arrives.
    bridge->setPasscode(QStringLiteral("2468"));
    session = manager->startCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr);
    ASSERT_TRUE(session && waitUntilStarted(session));
    ASSERT_TRUE(TestSupport::runUntil([&] { return windows->conferencePrompts().isPasscodePopoverVisible(); }));
    auto* popover = windows->conferencePrompts().conferencePasscodeViewController();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(popover->passcodeWindow());
    EXPECT_EQ(popover->passcodeWindow()->parentWidget(), mainWindow.get()) << "an overlay over the main window";
    EXPECT_EQ(popover->passcodeWindow()->geometry(), mainWindow->rect()) << "covering all of it";
    auto* field = popover->passwordTextField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->objectName(), Field);
    // Password echo changes only what is drawn. text() still returns the typed digits, which the
    // checks below rely on.
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(field->accessibleName().isEmpty());
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("Enter PIN:"));

    // Asked again while it is up: the same popover, not a second one; shown again, it
    // keeps its overlay.
    manager->conferenceDidRequirePasscode(session->conference(), false);
    // Still 1: the repeated request did not come through the show hook, which would have made it
    // 2.
    EXPECT_EQ(passcodeRequests, 1);
    // A QPointer turns null when its widget is deleted, so an overlay that was destroyed and
    // rebuilt fails the comparison even if the new one lands at the same address.
    const QPointer<QWidget> overlay = popover->passcodeWindow();
    windows->conferencePrompts().showPasscodeWindowForCallSession(session);
    TestSupport::processEvents();
    EXPECT_EQ(popover->passcodeWindow(), overlay.data());
    // findChildren also returns hidden widgets, so an old overlay that was merely hidden would
    // raise this count.
    EXPECT_EQ(mainWindow->findChildren<QWidget*>(VQX3AutomationConferencePasscodeOverlayIdentifier).size(), 1);

    QTest::keyClicks(field, QStringLiteral("1111"));
    QTest::mouseClick(popover->enterButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return popover->showsInvalidPasscode(); }));
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("The PIN is invalid, please try again:"));
    EXPECT_TRUE(windows->conferencePrompts().isPasscodePopoverVisible());
    // The field is not emptied by a rejection, which is why the test clears it before entering the
    // right PIN.
    EXPECT_EQ(field->text(), QStringLiteral("1111")) << "the wrong passcode stays as typed";
    grab(mainWindow.get(), QStringLiteral("conference-passcode-popover"));

    // Digits typed while another control of the window has the focus go into the PIN
    // and light the pad's key; Return released sends it.
    field->clear();
    // A second line edit in the same main window. The key events are sent straight to it, so its
    // staying empty shows that the digits were diverted to the PIN and not copied.
    QLineEdit elsewhere(mainWindow.get());
    elsewhere.show();
    elsewhere.setFocus();
    for (const QString& digit : {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")}) {
        QTest::keyClick(&elsewhere, digit.at(0).toLatin1());
    }
    EXPECT_TRUE(elsewhere.text().isEmpty()) << "the digits were taken by the prompt";
    // Press and release are sent apart because the highlight lasts only while the key is down.
    // This 8 completes the 2, 4 and 6 typed through the other control.
    QTest::keyPress(field, Qt::Key_8);
    // The pad's list is zero-based and starts at 1, so the key for 8 is at index 7.
    EXPECT_TRUE(popover->gridButtons().at(7)->isHighlighted()) << "the key of a typed digit lights";
    QTest::keyRelease(field, Qt::Key_8);
    EXPECT_FALSE(popover->gridButtons().at(7)->isHighlighted());
    EXPECT_EQ(field->text(), QStringLiteral("2468"));

    // Another window's keys stay its own: no PIN lands in a chat, nor a chat in the PIN.
    QWidget chatWindow;
    // The composer's window has no parent and is therefore a top-level window of its own, outside
    // the main window whose keys the prompt takes.
    QLineEdit composer(&chatWindow);
    chatWindow.show();
    QTest::keyClicks(&composer, QStringLiteral("99"));
    EXPECT_EQ(composer.text(), QStringLiteral("99"));
    EXPECT_EQ(field->text(), QStringLiteral("2468"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !windows->conferencePrompts().isPasscodePopoverVisible(); }));
    // The conference is tested before its participant is read, since the poll can run before
    // either exists.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return session->callState() == KXCallState::Established && session->conference() &&
               session->conference()->localParticipant();
    })) << "in the meeting";
}

// The handler gets the PIN with false, or an empty string with true for a cancel. The optional
// separates a handler that was never called from one called with an empty PIN.
TEST_F(ConferencePasscodeTest, TheOneTimePinPromptHandsThePinOrTheCancelToItsCaller) {
    std::optional<std::pair<QString, bool>> answer;
    auto handler = [&](const QString& pin, bool cancelled) { answer = std::make_pair(pin, cancelled); };

    // The second button cancels at once, without the popover.
    windows->conferencePrompts().showOneTimePinWindowWithCompletionHandler(handler);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), QString());
    EXPECT_EQ(alert->message(), QStringLiteral("Your room is configured to use a one-time pin. Please enter a pin for "
                                               "participants to use to join the meeting"));
    // Button 0 is ENTER PIN and button 1 cancels.
    alert->pressButton(1);
    // openAlert takes the first open alert, so this one must be gone before the next request is
    // made.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::make_pair(QString(), true));
    // The popover's controller is made only after ENTER PIN, so a cancel on the alert leaves it
    // null.
    EXPECT_FALSE(windows->conferencePrompts().conferenceOneTimePinViewController());

    // ENTER PIN: the popover takes digits only and returns the PIN once.
    answer.reset();
    windows->conferencePrompts().showOneTimePinWindowWithCompletionHandler(handler);
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    auto* popover = windows->conferencePrompts().conferenceOneTimePinViewController();
    ASSERT_TRUE(popover && popover->isPasscodePopoverVisible());
    auto* field = popover->passwordTextField();
    // Unlike the meeting's passcode, this PIN is readable while it is typed, and the popover's
    // separate secure field stays hidden.
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(popover->secureTextField()->isHidden());
    EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("Enter PIN:"));
    // Capturing starts before the first key, so the check for a masked PIN covers the typing as
    // well as the sending.
    TestSupport::LogCapture log;
    // The letters are dropped one by one as they are typed: 12ab34 leaves 1234.
    QTest::keyClicks(field, QStringLiteral("12ab34"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    grab(mainWindow.get(), QStringLiteral("one-time-pin-popover"));
    QTest::mouseClick(popover->enterButton(), Qt::LeftButton);
    // No polling here: the handler has to run within the click itself.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::make_pair(QStringLiteral("1234"), false));
    EXPECT_FALSE(popover->isPasscodePopoverVisible());
    // The mask has five stars for a four-digit PIN, so it does not show the real length here.
    EXPECT_TRUE(log.contains(QStringLiteral("Entering passCode: *****")));
    EXPECT_FALSE(log.contains(QStringLiteral("1234"))) << "the PIN is masked in the log";

    // Shown again (the same popover), and left with Exit.
    answer.reset();
    windows->conferencePrompts().showOneTimePinWindowWithCompletionHandler(handler);
    openAlert()->pressButton(0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // The controller is reused, so the 1234 of the previous showing has to be cleared from its
    // field.
    EXPECT_EQ(windows->conferencePrompts().conferenceOneTimePinViewController(), popover);
    EXPECT_TRUE(popover->passwordTextField()->text().isEmpty());
    QTest::mouseClick(popover->exitButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    // Exit gives the caller the same answer as the alert's second button.
    EXPECT_EQ(*answer, std::make_pair(QString(), true));
}

// The handler receives the index of the pressed button, and the optional shows that it was called
// at all.
TEST_F(ConferencePasscodeTest, TheMeetingNotStartedAlertOffersARedial) {
    std::optional<qint64> pressed;
    windows->conferencePrompts().showOneTimePinConferenceDenialWithButtonHandler(
        [&](qint64 button) { pressed = button; });
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("The meeting has not started yet. Please try again later once the "
                                               "moderator starts the meeting with a one-time pin."));
    alert->pressButton(0);
    ASSERT_TRUE(pressed.has_value());
    EXPECT_EQ(*pressed, 0);
}

// What the prompt does with each answer of the meeting to a passcode.
TEST_F(ConferencePasscodeTest, ThePromptActsOnEveryAnswerOfTheMeeting) {
    // One row per answer. Rows with wrongTries above 0 never send the right PIN, so entryFailure
    // matters only in the other two. Where promptStays is false, the popover has to close.
    struct Case {
        const char* name;
        int wrongTries;   // wrong passcodes sent first
        int entryFailure; // the bridge's answer to the right one
        bool promptStays;
        bool callEnds;
        bool waitsInLobby;
        QString alert;
    };
    // One wrong PIN keeps the prompt open and three end the call. Pending approval closes the
    // prompt but keeps the call, and a rejection raises an alert before the call ends.
    const Case cases[] = {
        {"18 try again", 1, 0, true, false, false, QString()},
        {"19 third wrong one", 3, 0, false, true, false, QString()},
        {"20 pending approval", 0, 20, false, false, true, QString()},
        {"305 rejected", 0, 305, false, true, false, QStringLiteral("Sorry, your request to join was not granted.")},
    };
    // The rows share one fixture, so each pass has to undo its own state at the end. A failed
    // ASSERT leaves the whole test and skips the remaining rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge->setPasscode(QStringLiteral("2468"));
        // Set on every pass, including with 0, so that a row does not inherit the previous row's
        // answer.
        bridge->setPasscodeEntryFailure(c.entryFailure);
        session = manager->startCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr);
        ASSERT_TRUE(session && waitUntilStarted(session));
        ASSERT_TRUE(TestSupport::runUntil([&] { return windows->conferencePrompts().isPasscodePopoverVisible(); }));
        auto* popover = windows->conferencePrompts().conferencePasscodeViewController();
        auto* field = popover->passwordTextField();
        // The first row ends with the invalid title and 1111 in the field, so the second row shows
        // that neither is carried into a new showing.
        EXPECT_FALSE(popover->showsInvalidPasscode()) << "each showing starts with the normal look";
        EXPECT_TRUE(field->text().isEmpty());
        auto* enter = popover->enterButton();
        for (int attempt = 0; attempt < c.wrongTries; ++attempt) {
            // setText replaces the content. Typed keys would be added to the wrong PIN that stays
            // in the field, giving 11111111 on the second try.
            field->setText(QStringLiteral("1111"));
            QTest::mouseClick(enter, Qt::LeftButton);
            // Lets the meeting answer this attempt before the next one is sent, so that three
            // clicks count as three wrong PINs.
            settle();
        }
        if (c.wrongTries == 0) {
            // The right PIN, entered on the pad: "*" and "#" enter nothing.
            for (int type : {1, 3, 10, 5, 11, 7}) {
                // Positions 1, 3, 5 and 7 enter 2, 4, 6 and 8. Positions 10 and 11 are pressed in
                // between and must leave the text unchanged.
                QTest::mouseClick(popover->gridButtons().at(type), Qt::LeftButton);
            }
            EXPECT_EQ(field->text(), QStringLiteral("2468"));
            if (c.entryFailure == 305) {
                grab(mainWindow.get(), QStringLiteral("conference-passcode-prompt"));
            }
            QTest::mouseClick(enter, Qt::LeftButton);
        }
        if (c.promptStays) {
            ASSERT_TRUE(TestSupport::runUntil([&] { return popover->showsInvalidPasscode(); }));
            EXPECT_TRUE(popover->isPasscodePopoverVisible());
            EXPECT_EQ(popover->titleLabel()->text(), QStringLiteral("The PIN is invalid, please try again:"));
            grab(mainWindow.get(), QStringLiteral("conference-passcode-invalid"));
        } else if (!c.alert.isEmpty()) {
            std::shared_ptr<VQX3Alert> alert;
            ASSERT_TRUE(TestSupport::runUntil([&] {
                // The poll keeps the alert it finds, so the checks and the button press below act
                // on that same object.
                alert = VQX3AlertHandler::sharedInstance().openAlerts().value(0);
                return alert != nullptr;
            }));
            EXPECT_EQ(alert->message(), c.alert);
            // The open alert holds the call. Only the button press that follows lets it end, which
            // is checked further down.
            EXPECT_NE(session->callState(), KXCallState::Ended) << "until the user answers";
            alert->pressButton(0);
        }
        if (!c.promptStays) {
            EXPECT_TRUE(
                TestSupport::runUntil([&] { return !windows->conferencePrompts().isPasscodePopoverVisible(); }));
        }
        if (c.callEnds) {
            EXPECT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Ended; }));
        }
        if (c.waitsInLobby) {
            // Exactly one caller may be waiting, which holds only if no earlier pass left one in
            // the lobby.
            EXPECT_TRUE(TestSupport::runUntil([&] { return bridge->pendingParticipants().size() == 1; }))
                << "the caller waits for the moderator";
            EXPECT_NE(session->callState(), KXCallState::Ended);
        }
        // Runs for every row, so endCall must accept a session that has already ended, as in the
        // rows with callEnds.
        session->endCall();
        settle();
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        // The bridge lives on through all passes, so a caller still in its lobby would be carried
        // into the next one.
        for (const auto& waiting : bridge->pendingParticipants()) {
            bridge->cancelPendingParticipant(waiting.participantId);
        }
        // TearDown ends the call of any session it still finds, and this one is already finished.
        session.reset();
    }
}

// Two requests are opened together, then a third after them. Each caller must end up with exactly
// one answer: cancelled, 2222 and 3333.
TEST_F(ConferencePasscodeTest, EveryOneTimePinRequestShowsItsAlertAndEachCallerHearsOnce) {
    QStringList first, second, third;
    // Each handler appends to its caller's list, so a second call would show as an extra entry. It
    // holds the list by reference, so the list must outlive the handler.
    const auto recorder = [](QStringList& answers) {
        return [&answers](const QString& pin, bool cancelled) {
            answers << (cancelled ? QStringLiteral("cancelled") : pin);
        };
    };
    auto& prompts = windows->conferencePrompts();
    prompts.showOneTimePinWindowWithCompletionHandler(recorder(first));
    prompts.showOneTimePinWindowWithCompletionHandler(recorder(second));
    // A copy taken before any button is pressed, so indexes 0 and 1 keep meaning the first and
    // second request while the handler's own list changes.
    const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(alerts.size(), 2) << "each request shows its own alert at once";
    // An ASSERT inside this lambda returns from the lambda only. The test goes on, and the check
    // of the caller's list then fails as well.
    const auto typePin = [&](const QString& pin) {
        auto* popover = prompts.conferenceOneTimePinViewController();
        ASSERT_TRUE(popover && popover->isPasscodePopoverVisible());
        QTest::keyClicks(popover->passwordTextField(), pin);
        QTest::mouseClick(popover->enterButton(), Qt::LeftButton);
    };

    // ENTER PIN on both before a PIN is typed: the popover serves the second, and the
    // first, which it no longer serves, hears cancelled rather than nothing.
    alerts.at(0)->pressButton(0);
    auto* popover = prompts.conferenceOneTimePinViewController();
    ASSERT_TRUE(popover && popover->isPasscodePopoverVisible());
    // The popover is already open for the first request. This press hands it to the second, and
    // the first hears cancelled at that moment, before a PIN is typed.
    alerts.at(1)->pressButton(0);
    EXPECT_EQ(prompts.conferenceOneTimePinViewController(), popover) << "one popover, reused";
    EXPECT_EQ(first, QStringList{QStringLiteral("cancelled")});
    // Taking over the popover must not complete the new request; only Enter does.
    EXPECT_TRUE(second.isEmpty());
    typePin(QStringLiteral("2222"));
    EXPECT_EQ(second, QStringList{QStringLiteral("2222")});

    // A later request gets the PIN typed for it; the earlier callers hear nothing more.
    prompts.showOneTimePinWindowWithCompletionHandler(recorder(third));
    // Nothing closes the alerts beforehand, so this relies on the two pressed ones having left the
    // open list. Otherwise openAlert would return one of them.
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    typePin(QStringLiteral("3333"));
    EXPECT_EQ(third, QStringList{QStringLiteral("3333")});
    EXPECT_EQ(first, QStringList{QStringLiteral("cancelled")});
    EXPECT_EQ(second, QStringList{QStringLiteral("2222")});
}
