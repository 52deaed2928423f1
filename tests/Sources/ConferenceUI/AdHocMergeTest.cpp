/*
 * Drives the add-someone path of a call end to end against the test call engine, with Bob
 * registered as a second client. Adding a participant goes from a call session's transfers() to
 * its conference creation handler, which either asks for a number in a window or dials the one it
 * was given. The resulting consultation call has to be accepted by Bob before the merge alert
 * appears. The tests share state through the engine's manager, the singleton alert handler and the
 * window hook that SetUp installs. Much of the outcome arrives asynchronously, so checks poll with
 * runUntil, or call settle() before asserting that nothing happened.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"
#include "fixtures/Collaboration/GivenCollaborationSession.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/ConferenceUI/VQX3AddParticipantWindowDataProvider.h"
#include "Sources/ConferenceUI/VQX3AddYQParticipantWindow.h"
#include "Sources/ConferenceUI/VQX3ConferenceModerationWindows.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListItemView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantTableView.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QListWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

// A second registered client that keeps the last call offered to it.
class MergeFarEnd : public KXCallServiceDelegate {
public:
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override { incoming = call; }
    // Null until the server offers a call, so the tests read null as "nobody was called". The
    // value outlives the call itself and has to be reset before a second null check in the same
    // test.
    std::shared_ptr<KXCall> incoming;
};

// Alice talks to the test line and adds Bob (extension 1002) through the add-someone
// window: a consultation call, then the merge she confirms.
class AdHocMergeTest : public CallEngineTest {
protected:
    // The full address is what the client registers with; the tests type or pass only "1002" and
    // rely on the engine to reach this user.
    inline static const QString Bob = QStringLiteral("1002@lorimel.test");

    void SetUp() override {
        CallEngineTest::SetUp();
        bob = registerFarEnd(Bob, QStringLiteral("Bob Brandt"), bobEvents);
        ASSERT_TRUE(bob);
        // The moderation windows over the test's own call engine.
        moderation =
            std::make_shared<VQX3ConferenceModerationWindows>(TestSupport::givenSessionOverDefaultContainer(manager));
        // Number prompts are created through this shared hook. Handing out the real moderation
        // windows is what lets windowOf find a VQX3AddYQParticipantPrompt behind a call's handler.
        CallWindowAnswers::shared().makeParticipantNumberPrompt = [this] {
            return moderation->makeParticipantNumberPrompt();
        };
    }
    void TearDown() override {
        // The alert handler is a process-wide singleton and two tests look for the title "Complete
        // Merge", so an alert left open here could be mistaken for the next test's own.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (bobEvents->incoming) {
            bobEvents->incoming->end();
        }
        manager->endAllCalls();
        // A failed ASSERT in SetUp skips the test body but TearDown still runs, so bob may be null
        // here.
        if (bob) {
            bob->stop();
        }
        // The calls are ended and Bob is stopped before this, so what those steps set going can
        // finish while the base fixture still exists.
        settle();
        CallEngineTest::TearDown();
    }
    // The add-someone window of the call's own handler, once it has been made.
    static VQX3AddYQParticipantWindow* windowOf(const std::shared_ptr<VQX3CallSession>& call) {
        // Each link may be missing: no handler yet, no window asked for yet, or a prompt of
        // another type, which the cast turns into null. The result is a borrowed pointer; callers
        // must not delete it.
        auto handler = call->transfers().conferenceCreationHandler();
        auto prompt = handler ? std::dynamic_pointer_cast<VQX3AddYQParticipantPrompt>(handler->addYQParticipantWindow())
                              : nullptr;
        return prompt ? prompt->window() : nullptr;
    }
    std::shared_ptr<VQX3Alert> alertTitled(const QString& title) {
        std::shared_ptr<VQX3Alert> found;
        // Alerts open asynchronously, so the list is read again on each poll. If the wait runs out
        // the result is null, which callers must assert on. Should several alerts share the title,
        // the last one in the list wins, as the loop does not stop at a match.
        TestSupport::runUntil([&] {
            for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
                if (alert->title() == title) {
                    found = alert;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // Writes a picture only when the environment variable names a folder. The result of save is
    // ignored, so a missing folder or failed write never changes a test's outcome.
    static void grab(QWidget* widget, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && widget) {
            widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }

    std::shared_ptr<KXUser> bob;
    std::shared_ptr<VQX3ConferenceModerationWindows> moderation;
    // Created with the fixture rather than in SetUp, so TearDown can dereference it even when
    // SetUp stopped early.
    std::shared_ptr<MergeFarEnd> bobEvents = std::make_shared<MergeFarEnd>();
};

TEST_F(AdHocMergeTest, TwoCallsMergedFromTheAddSomeoneWindowMakeAConferenceOfThree) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->transfers().addNewYQParticipantCapabilityAllowed());

    // Closed without a number: nothing is dialled and the entry is offered again.
    first->transfers().addYqParticipantWithContactNumber(QString());
    auto* window = windowOf(first);
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_FALSE(first->transfers().addNewYQParticipantCapabilityAllowed()) << "one window per call";
    // Hiding the window counts as closing it without an answer: the pending flag drops, and that
    // makes the entry available again.
    window->hide();
    EXPECT_FALSE(first->transfers().conferenceCreationHandler()->addYqParticpantPending());
    EXPECT_TRUE(first->transfers().addNewYQParticipantCapabilityAllowed());

    // A dial string is the one number to add, chosen at once.
    first->transfers().addYqParticipantWithContactNumber(QString());
    // This is the pointer fetched before the first closing, so the check also shows that the same
    // window is brought back for the second question.
    ASSERT_TRUE(window->isVisible());
    QLineEdit* input = window->addressComboBoxViewController()->editableComboBoxView()->inputTextField();
    QTest::keyClicks(input, QStringLiteral("1002"));
    // Read straight after typing with no wait: digits switch the source immediately, while the
    // letters typed in the next test switch it only after a pause.
    EXPECT_EQ(window->dataProvider()->displaySource(),
              VQX3AddParticipantWindowDataProvider::DisplaySource::AddByNumber);
    // Row 0 is the header and row 1 the number itself, so one addable number gives a count of 2.
    ASSERT_EQ(window->contactListTableView()->count(), 2);
    EXPECT_EQ(window->contactListTableView()->item(0)->text(), QStringLiteral("Add by Number (1)"));
    EXPECT_TRUE(window->contactListTableView()->item(1)->isSelected());
    EXPECT_TRUE(window->isAddToMeetingButtonEnabled());
    grab(window, QStringLiteral("add-someone-window"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(manager->lastDialoutYQConferenceNumbers(), QStringList({QStringLiteral("1002")}));
    EXPECT_FALSE(first->transfers().addNewYQParticipantCapabilityAllowed()) << "busy until the attempt ends";

    // The consultation session exists as soon as the number is accepted, before Bob has been
    // offered the call. It is fetched now because the alert text and the search for the host both
    // need it.
    auto consultation = first->transfers().conferenceCreationHandler()->consultationSession();
    ASSERT_TRUE(consultation);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));
    bobEvents->incoming->accept();
    auto alert = alertTitled(QStringLiteral("Complete Merge"));
    ASSERT_TRUE(alert);
    // The consultation call fills %1 and the original call %2. Both sides are compared as
    // std::string so that a mismatch prints as readable text.
    EXPECT_EQ(alert->message().toStdString(),
              QStringLiteral("Do you want to merge the call %1 with %2?")
                  .arg(consultation->identity().remoteDisplayName(), first->identity().remoteDisplayName())
                  .toStdString());
    // Button 0 confirms the merge; the conference awaited below depends on it.
    alert->pressButton(0);

    // The call that is not held hosts the conference: Alice, the test line and Bob.
    std::shared_ptr<VQX3CallSession> host;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // Either call may end up as host, so both are examined on each poll, the consultation
        // first. When the wait succeeds, host is the session that satisfied the whole condition,
        // with its conference present and three participants.
        host = consultation->isConference() ? consultation : (first->isConference() ? first : nullptr);
        return host && host->conference() && host->conference()->participants().size() == 3;
    }));
    QWidget roster;
    roster.setObjectName(VQX3ConferenceWindowIdentifier);
    auto* layout = new QVBoxLayout(&roster);
    auto panelSession = TestSupport::givenSessionOverDefaultContainer(manager);
    // Parented to roster, which deletes it on leaving scope; the host found above supplies the
    // conference whose participants become rows.
    auto* panel = new VQX3RosterPanel(panelSession, std::make_shared<TestSupport::GivenCollaborationSession>(),
                                      TestSupport::givenCallMenus(panelSession), host, &roster);
    layout->addWidget(panel);
    roster.resize(340, 420);
    roster.show();
    // The rows must catch up with the participant list: three participants give three rows, with
    // no header row counted here.
    ASSERT_TRUE(TestSupport::runUntil([&] { return panel->controller()->tableView()->numberOfRows() == 3; }));
}

TEST_F(AdHocMergeTest, ANameIsSearchedAfterAPauseAndOnlyAContactWithANumberCanBeChosen) {
    // Built directly instead of through a call's handler, so nothing is dialled and the answer
    // arrives only in the finish block.
    VQX3AddYQParticipantWindow window(TestSupport::givenSessionOverDefaultContainer(manager), mainWindow.get());
    // The optional separates "not answered yet" from an answer whose number is empty. The bool in
    // the pair is the cancelled flag.
    std::optional<std::pair<QString, bool>> answer;
    window.setFinishBlock([&](const QString& number, bool cancelled) { answer = std::make_pair(number, cancelled); });
    window.setWindowFrameWithRect(mainWindow->frameGeometry());
    auto* provider = window.dataProvider();
    QListWidget* table = window.contactListTableView();
    QLineEdit* input = window.addressComboBoxViewController()->editableComboBoxView()->inputTextField();
    using Source = VQX3AddParticipantWindowDataProvider::DisplaySource;

    // A name: the button reacts at once, the search only after the pause.
    QTest::keyClicks(input, QStringLiteral("Ca"));
    EXPECT_EQ(provider->displaySource(), Source::AllContacts) << "no search before the pause";
    // Asks to add while nothing is chosen; the request must be ignored rather than answered with
    // the text "Ca".
    window.addDialOutNumberToConference();
    EXPECT_FALSE(answer.has_value()) << "no number is chosen";
    ASSERT_TRUE(TestSupport::runUntil([&] { return provider->displaySource() == Source::SearchResults; }));
    EXPECT_FALSE(window.isAddToMeetingButtonEnabled());

    // An empty number leaves the contact's phone list empty, which is the case the table has to
    // refuse as a choice.
    const auto contact = [](const QString& name, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(name);
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Work, true, true});
        }
        return VQX3Contact::create(editable);
    };
    // Results are handed to the provider as if the search had finished, so the rows do not depend
    // on any real address book. No error and two contacts give three rows: the header, Carol at 1
    // and Cassidy at 2.
    provider->contactsSearchManagerDidLoadLocalContacts(
        {contact(QStringLiteral("Carol"), QStringLiteral("1003")), contact(QStringLiteral("Cassidy"), QString())},
        std::nullopt);
    ASSERT_EQ(table->count(), 3);
    EXPECT_EQ(table->item(0)->text(), QStringLiteral("Contacts (2)"));
    EXPECT_FALSE(table->item(0)->flags() & Qt::ItemIsSelectable) << "a header";
    EXPECT_FALSE(table->item(2)->flags() & Qt::ItemIsSelectable) << "no number to call";
    // A double-click on a contact only chooses it; Return in the list adds it.
    const QRect carol = table->visualItemRect(table->item(1));
    ASSERT_FALSE(carol.isEmpty());
    // The events a desktop sends for a double-click: press, release, double-click, release.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, carol.center());
    {
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(carol.center()),
                          table->viewport()->mapToGlobal(QPointF(carol.center())), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &twice);
    }
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, Qt::NoModifier, carol.center());
    EXPECT_EQ(window.selectedContactNumber(), QStringLiteral("1003"));
    EXPECT_TRUE(window.isAddToMeetingButtonEnabled());
    EXPECT_FALSE(answer.has_value()) << "a double-click does not add";
    EXPECT_TRUE(window.isVisible());
    grab(&window, QStringLiteral("add-someone-search"));
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_TRUE(answer.has_value());
    // The answer is Carol's number with cancelled false, so the selection was passed on and not
    // the typed "Ca".
    EXPECT_EQ(*answer, std::make_pair(QStringLiteral("1003"), false));
    EXPECT_FALSE(window.isVisible());

    // A failed search with nothing found shows the error under its header.
    provider->contactsSearchManagerDidLoadLocalContacts({}, Error(QStringLiteral("KXErrorDomain"), 4));
    ASSERT_EQ(table->count(), 2);
    EXPECT_EQ(table->item(0)->text(), QStringLiteral("Contacts"));
    EXPECT_FALSE(table->item(1)->text().isEmpty());
}

TEST_F(AdHocMergeTest, OnABridgedLineTheConsultationCallTakesAFreeAppearanceOfThatLineOrIsNotPlaced) {
    const QString owner = QStringLiteral("carol@lorimel.test");
    const QString single = QStringLiteral("dave@lorimel.test");
    server->addAccount(owner, QStringLiteral("carol-secret"), QStringLiteral("Carol Clark"));
    server->addAccount(single, QStringLiteral("dave-secret"), QStringLiteral("Dave Dunn"));
    // The last argument is the number of appearances: two leave one free beside the first call,
    // one leaves none.
    server->shareBridgedLine(Alice, owner, 2);
    server->shareBridgedLine(Alice, single, 1);
    configuration.insert(QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("alice"));
    preferences()->calls().setAutoRevertToDefaultLineAppearance(false);
    // Makes the owner's line active, places a call on it and returns it once started, or null if
    // it could not be placed. If no group matches the owner, the active line stays as it was, so
    // callers also assert isBLACall().
    const auto onLineOf = [&](const QString& lineOwner) -> std::shared_ptr<VQX3CallSession> {
        for (const auto& group : manager->bridgedLineAppearanceGroups()) {
            // Both sides are normalized because the group's address and the account's may be
            // written differently.
            if (VQX3CallSessionManager::normalizedOwnerNumber(group->lineOwnerAddress()) ==
                VQX3CallSessionManager::normalizedOwnerNumber(lineOwner)) {
                manager->setActiveLineAppearanceGroup(group);
            }
        }
        auto call = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
        if (!call || !waitUntilStarted(call)) {
            return nullptr;
        }
        advance(0.5);
        advance(2.0);
        // EXPECT and not ASSERT, since ASSERT returns void and does not compile in a lambda that
        // returns a value. A call in the wrong state is therefore reported but still returned.
        EXPECT_EQ(call->callState(), KXCallState::Established);
        return call;
    };

    // Two appearances: the consultation call goes out on the second, with Carol's number.
    auto first = onLineOf(owner);
    ASSERT_TRUE(first && first->identity().isBLACall());
    EXPECT_EQ(first->identity().lineAppearanceId(), 1);
    first->transfers().addYqParticipantWithContactNumber(QStringLiteral("1002"));
    auto consultation = first->transfers().conferenceCreationHandler()->consultationSession();
    ASSERT_TRUE(consultation);
    // Appearances count from 1: the first call holds 1, so the consultation call must take 2, the
    // last one this line has.
    EXPECT_EQ(consultation->identity().lineAppearanceId(), 2);
    EXPECT_EQ(VQX3CallSessionManager::normalizedOwnerNumber(consultation->identity().lineAppearanceOwnerAddress()),
              VQX3CallSessionManager::normalizedOwnerNumber(owner));
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));
    bobEvents->incoming->accept();
    auto merge = alertTitled(QStringLiteral("Complete Merge"));
    ASSERT_TRUE(merge);
    // The other button from the one that merges in the first test; this test is about the line
    // used, so no conference is awaited and all calls are ended.
    merge->pressButton(1);
    manager->endAllCalls();
    settle();

    // One appearance, taken by the call itself: the user is told and nothing is dialled.
    bobEvents->incoming.reset();
    auto only = onLineOf(single);
    ASSERT_TRUE(only && only->identity().isBLACall());
    // Counted before the attempt, so the comparison further down shows that the refusal left no
    // extra session behind.
    const qsizetype calls = manager->sortedCallSessions().size();
    only->transfers().addYqParticipantWithContactNumber(QStringLiteral("1002"));
    auto refusal = alertTitled(QStringLiteral("Unexpected error"));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->message(), QStringLiteral("No line appearance available for call"));
    EXPECT_FALSE(only->transfers().conferenceCreationHandler()->consultationSession());
    EXPECT_FALSE(only->transfers().conferenceCreationHandler()->addYqParticpantPending());
    EXPECT_EQ(manager->sortedCallSessions().size(), calls);
    // An incoming call would reach Bob with a delay, so a null check made without this wait could
    // pass too early.
    settle();
    EXPECT_FALSE(bobEvents->incoming) << "nobody was called";
}

TEST_F(AdHocMergeTest, TheCallEndingWhileTheWindowAsksClosesItAndDialsNobody) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    first->transfers().addYqParticipantWithContactNumber(QString());
    auto* window = windowOf(first);
    ASSERT_TRUE(window && window->isVisible());
    // Fetched while the call is still up, so the checks after its end look at the very handler
    // that was asking.
    auto handler = first->transfers().conferenceCreationHandler();
    ASSERT_TRUE(handler->addYqParticpantPending());

    first->endCall();
    // The window closes some time after endCall returns, hence the poll; the handler's flag and
    // session are read only after that.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !window->isVisible(); })) << "the window closes with its call";
    EXPECT_FALSE(handler->addYqParticpantPending());
    EXPECT_FALSE(handler->consultationSession());
    settle();
    EXPECT_FALSE(bobEvents->incoming) << "nobody was called";
}

TEST_F(AdHocMergeTest, EachCallAsksInItsOwnWindowWhichOnlyReturnOrEnterAnswers) {
    auto first = placeAnsweredCall();
    auto second = placeAnsweredCall();
    ASSERT_TRUE(first && second);
    first->transfers().addYqParticipantWithContactNumber(QString());
    second->transfers().addYqParticipantWithContactNumber(QString());
    // Both windows are fetched after both questions were asked, so a shared window would show up
    // as equal pointers.
    auto* firstWindow = windowOf(first);
    auto* secondWindow = windowOf(second);
    ASSERT_TRUE(firstWindow && secondWindow);
    EXPECT_NE(firstWindow, secondWindow);
    EXPECT_TRUE(firstWindow->isVisible());
    EXPECT_TRUE(first->transfers().conferenceCreationHandler()->addYqParticpantPending())
        << "the second call's question does not answer the first's";

    // Escape is no answer; the keypad's Enter adds as Return does.
    QTest::keyClick(secondWindow, Qt::Key_Escape);
    EXPECT_TRUE(secondWindow->isVisible());
    QLineEdit* input = secondWindow->addressComboBoxViewController()->editableComboBoxView()->inputTextField();
    QTest::keyClicks(input, QStringLiteral("1002"));
    // Qt reports the keypad's Enter as Key_Enter and the main key as Key_Return, so each needs its
    // own handling and its own test; Return is covered by the first test.
    QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(secondWindow->isVisible());
    EXPECT_TRUE(second->transfers().conferenceCreationHandler()->consultationSession());
    // Answering the second call's question leaves the first call's window open and waiting.
    EXPECT_TRUE(firstWindow->isVisible());

    // The first call's end closes its own window only, and asks nobody.
    first->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !firstWindow->isVisible(); }));
    EXPECT_FALSE(first->transfers().conferenceCreationHandler()->addYqParticpantPending());
    // The second window was hidden by its answer, yet the handler still returns the same pointer,
    // so it was neither replaced nor dropped when the first call ended.
    EXPECT_EQ(windowOf(second), secondWindow) << "kept for the call's next question";
}
