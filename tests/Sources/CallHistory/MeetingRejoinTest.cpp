/*
 * Checks how a meeting from the call history is joined again, both from the history list and from
 * the dashboard's section. The fixture tests start from a call log entry, click through the alert
 * or the callback popover, and read the dial request that a recording joiner receives in place of
 * a real join. An entry recorded as presentation-only stops at a question: NO goes on with audio
 * and video, YES goes on to the popover for a callback number. The alert handler, the default
 * dialer and the call log item's providers are shared by the whole process, so they are set and
 * cleared around each test.
 */
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "CallLogEntries.h"

#include "Sources/CallHistory/VQX3CallLogMeetingJoin.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace meeting_rejoin {

using namespace CallLogEntries;

// The main window with the history list, one past portal meeting recorded as
// presentation-only and one recorded with audio and video.
class MeetingRejoinTest : public ::testing::Test {
protected:
    // The saved callback numbers are emptied because a new popover starts with the last one. Left
    // over from an earlier run, it would already stand in the field when a test types its own
    // number.
    void SetUp() override {
        VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
        VQX3CallLogItem::setSipUsernameProvider([] { return QStringLiteral("4100"); });
        VQX3AccountDefaults::setPresentationOnlyModeCallbacks(QStringList());
        window = std::make_unique<VQX3BaseWindow>();
        window->setObjectName(QStringLiteral("VQX3MainWindowIdentifier"));
        window->resize(480, 480);
        manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
        // The meetings count back from an hour ago: Design with 0 minutes lies 60 minutes back,
        // Weekly with 10 minutes (600 seconds) lies 70 minutes back.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
        const auto meeting = [&](qint64 id, const QString& room, bool presentationOnly, int minutes) {
            // Copies what entry() returns into an item of its own, so that the meeting fields can
            // be filled in before it is handed on as a KXCallLogItemPtr.
            auto item = std::make_shared<KXCallLogItem>(
                *entry(id, 4, room + QStringLiteral("@portal"), start.addSecs(-60 * minutes), {}, 1800));
            // Gives id 1 the conference "1111" and id 2 "2222", so a request shows which of the
            // two entries it came from.
            item->conferenceId = QString::number(id * 1111);
            item->virtualRoomName = room;
            item->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
            item->localUserName = QStringLiteral("Alice");
            item->isPresentationOnlyMode = presentationOnly;
            return KXCallLogItemPtr(item);
        };
        // The entries go straight into the manager's load callback with no service behind them, so
        // the rows need neither a database nor a wait.
        manager->callLogServiceDidLoad(
            nullptr, {meeting(1, QStringLiteral("Design"), true, 0), meeting(2, QStringLiteral("Weekly"), false, 10)},
            0);
        list = new VQX3CallLogsListView(manager, TestSupport::defaultContainerHistorySession(), window.get());
        list->resize(480, 480);
        window->show();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can count on
        // both rows being there. TearDown still runs.
        ASSERT_EQ(manager->callLogsCount(), 2u);
    }
    // The dialer's joiner has to be dropped here, since a test's lambda may hold references to
    // locals that are gone by now. Alerts are closed while the main window still exists.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        VQX3VerdakDialer::defaultDialer()->setJoiner({});
        window.reset();
        VQX3CallLogItem::setCallGatesProvider({});
        VQX3CallLogItem::setSipUsernameProvider({});
    }

    // Looks the entry up by its room name, so the tests don't depend on the order in which the
    // manager sorts its rows. The result is null when no row has that name.
    VQX3CallLogItemPtr entryNamed(const QString& room) const {
        for (quint64 row = 0; row < manager->callLogsCount(); ++row) {
            if (manager->callLogItemForRow(row)->virtualRoomName() == room) {
                return manager->callLogItemForRow(row);
            }
        }
        return nullptr;
    }
    // The one open alert.
    VQX3AlertHandler::AlertPtr openAlert() const {
        // Null stands for none as well as for two or more, so a test that asserts on the result
        // also proves that no second alert was opened.
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        return alerts.size() == 1 ? alerts.first() : nullptr;
    }
    // Finds the button by the object name built from its title. The ASSERT leaves only this
    // helper, not the calling test, so a missing button also shows up in the checks that follow
    // the call.
    void press(const VQX3AlertHandler::AlertPtr& alert, const QString& title) {
        auto* button =
            alert->panel()->findChild<QPushButton*>(cocoaFormat(VQX3AutomationAlertViewIdentifierFormat, title));
        ASSERT_TRUE(button) << title.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<VQX3BaseWindow> window;
    std::shared_ptr<VQX3CallLogsManager> manager;
    // Not deleted here: the list is created with the window as its last argument, and it must not
    // be used once TearDown has reset the window.
    VQX3CallLogsListView* list = nullptr;
};

TEST_F(MeetingRejoinTest, APresentationOnlyMeetingAsksFirstAndNoRejoinsWithAudioAndVideo) {
    QList<VQX3VerdakDialRequest> joined;
    // Records the request instead of joining. The lambda refers to a local of the test, so the
    // list must not start another join after the test body ends.
    list->setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    list->callWithCallLogItem(entryNamed(QStringLiteral("Design")), true);
    EXPECT_TRUE(joined.isEmpty());
    const auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Previously you connected to this meeting with presentation only mode "
                                               "enabled. Would you like to turn it on now?"));
    EXPECT_TRUE(alert->title().isEmpty());
    // The picture is only for looking at. Nothing is compared with it and the result of save is
    // not checked.
    window->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-presentation-only-question.png")));
    press(alert, QStringLiteral("NO"));
    ASSERT_EQ(joined.size(), 1);
    EXPECT_FALSE(joined.first().presentationOnlyMode);
    // The video wish passed as true to callWithCallLogItem outlasts the question: after NO the
    // request carries the type the list picks for true.
    EXPECT_EQ(joined.first().videoType, list->videoTypePreferringVideoUsage(true));
    EXPECT_EQ(joined.first().conferenceID, QStringLiteral("1111"));

    // A meeting joined with audio and video last time is rejoined at once.
    list->callWithCallLogItem(entryNamed(QStringLiteral("Weekly")), false);
    // Two means exactly one more request than after NO. The empty alert list below also shows that
    // the click on NO closed the first question.
    ASSERT_EQ(joined.size(), 2);
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}

TEST_F(MeetingRejoinTest, YesAsksForTheCallbackNumberAndJoinsPresentationOnlyWithIt) {
    QList<VQX3VerdakDialRequest> joined;
    list->setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    list->callWithCallLogItem(entryNamed(QStringLiteral("Design")), false);
    const auto alert = openAlert();
    ASSERT_TRUE(alert);
    press(alert, QStringLiteral("YES"));
    // The controller is there as soon as YES is clicked, but its popover may become visible later,
    // hence the wait before typing.
    auto* popover = list->meetingJoin()->automaticCallbackViewController();
    ASSERT_TRUE(popover);
    // YES alone must not join yet; the request is made only when the popover's call button is
    // pressed.
    EXPECT_TRUE(joined.isEmpty());
    ASSERT_TRUE(TestSupport::runUntil([&] { return popover->popover()->isVisible(); }));
    EXPECT_EQ(popover->descriptionLabel()->text(),
              QStringLiteral("Use last saved or enter custom callback number for presentation only mode:"));
    QTest::keyClicks(popover->numberField(), QStringLiteral("+1 555 0100"));
    popover->popover()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-callback-popover.png")));
    QTest::mouseClick(popover->callButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_TRUE(joined.first().presentationOnlyMode);
    // The number arrives as typed, with its plus sign and spaces.
    EXPECT_EQ(joined.first().callbackNumber, QStringLiteral("+1 555 0100"));
    // The number is the first of the last used ones, and the next popover starts with it.
    EXPECT_EQ(VQX3AccountDefaults::presentationOnlyModeCallbacks().value_or(QStringList()).value(0),
              QStringLiteral("+1 555 0100"));
    // A second controller that never belonged to the list: its text can only come from the saved
    // numbers, not from the popover used above.
    VQX3PresentationOnlyModeCallbackNumberViewController next(QStringLiteral("again"));
    EXPECT_EQ(next.numberField()->text(), QStringLiteral("+1 555 0100"));
    EXPECT_EQ(next.clearButton()->width(), 22) << "the clear button shows with a number";
    QTest::mouseClick(next.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(next.numberField()->text().isEmpty());
    // With the field empty, a maximum width of 0 takes away the 22 pixels the button had with a
    // number.
    EXPECT_EQ(next.clearButton()->maximumWidth(), 0);

    // An empty number is handed on, as typed, and not remembered; Return calls as the
    // button does.
    struct Delegate : VQX3PresentationOnlyModeCallbackViewControllerDelegate {
        QStringList numbers;
        void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number,
                                                                         const QVariant&) override {
            numbers.append(number);
        }
    };
    // The test keeps its own pointer to the delegate, so it can read the recorded numbers
    // afterwards.
    auto delegate = std::make_shared<Delegate>();
    next.setPresentationOnlyModeDelegate(delegate);
    QTest::keyClick(next.numberField(), Qt::Key_Return);
    ASSERT_EQ(delegate->numbers.size(), 1);
    EXPECT_TRUE(delegate->numbers.first().isEmpty());
    // The saved list still holds just the one number: the empty call neither went in front of it
    // nor replaced it.
    EXPECT_EQ(VQX3AccountDefaults::presentationOnlyModeCallbacks().value_or(QStringList()),
              QStringList{QStringLiteral("+1 555 0100")});
}

TEST_F(MeetingRejoinTest, TheDashboardsCallbackPopoverOpensOverTheDashboardsWindowWhicheverIsActive) {
    // Declared before the section, so the dashboard and its anchor view outlive the provider that
    // points to them.
    QWidget dashboard;
    auto* sectionView = new QWidget(&dashboard);
    dashboard.resize(420, 320);
    dashboard.show();
    // Makes the main window the active one last. A popover placed by the active window would then
    // open over the wrong window, which the check on shownRelativeToView would catch.
    window->activateWindow();
    VQX3NexboardCallLogsSectionDataProvider section(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                    {});
    section.setAnchorView(sectionView);
    QList<VQX3VerdakDialRequest> joined;
    section.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    section.callFromCallLogItem(entryNamed(QStringLiteral("Design")), VQX3VideoType::NoVideo);
    const auto alert = openAlert();
    ASSERT_TRUE(alert);
    press(alert, QStringLiteral("YES"));
    auto* popover = section.meetingJoin()->automaticCallbackViewController();
    ASSERT_TRUE(popover);
    // The anchor is the child view, yet the popover is shown relative to the top-level widget that
    // contains it.
    EXPECT_EQ(popover->popover()->shownRelativeToView(), &dashboard);
    EXPECT_TRUE(joined.isEmpty());
    QTest::keyClicks(popover->numberField(), QStringLiteral("+1 555 0101"));
    QTest::mouseClick(popover->callButton(), Qt::LeftButton);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_TRUE(joined.first().presentationOnlyMode);
    EXPECT_EQ(joined.first().callbackNumber, QStringLiteral("+1 555 0101"));
}

TEST(CallbackPopoverPlacementTest, ThePopoverHangsFromTheMiddleOfTheWindowsFrame) {
    // From the bottom left the anchor's origin is (w/2 - popover/4, h/2) at the frame's
    // size; from the top left of a view as tall as the frame it starts h/2 above it. A
    // frame that stands elsewhere in the view (a closed menu's place) moves it along.
    struct Case {
        QRect frame;
        int popover;
        QRect expected;
    };
    // First case: x is 300 + 800/2 - 260/4 = 635 and y is 200 - 600/2 = -100. Second case: x is
    // 130 - 65 = 65 and y is -50. The size stays that of the frame.
    const Case cases[] = {
        {QRect(300, 200, 800, 600), 260, QRect(300 + 400 - 65, 200 - 300, 800, 600)},
        {QRect(0, 0, 260, 100), 260, QRect(130 - 65, -50, 260, 100)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3PresentationOnlyModeCallbackNumberViewController::anchorRectForRect(c.frame, c.popover),
                  c.expected);
    }
}

TEST_F(MeetingRejoinTest, AJoinErrorShowsTheRoomNotFoundTextOrTheErrorsOwnAlert) {
    struct Case {
        int code;
        bool roomNotFound;
    };
    for (const Case& c : {Case{KXErrorVirtualRoomNotFound, true}, Case{KXErrorFailed, false}}) {
        QList<VQX3VerdakDialRequest> dialled;
        // The code is copied into the lambda, while the list of requests is held by reference and
        // belongs to this round alone; the next round installs a new joiner.
        VQX3VerdakDialer::defaultDialer()->setJoiner(
            [&dialled, code = c.code](const VQX3VerdakDialRequest& request, VQX3VerdakDialer::Completion completion) {
                dialled.append(request);
                // Completes inside the joiner call, so the alert is expected at once, without
                // running the event loop.
                completion(KXMakeError(code));
            });
        // The list's own joiner: the shared dialer.
        list->callWithCallLogItem(entryNamed(QStringLiteral("Weekly")), true);
        ASSERT_EQ(dialled.size(), 1) << c.code;
        EXPECT_EQ(dialled.first().videoType, list->videoTypePreferringVideoUsage(true));
        const auto alert = openAlert();
        ASSERT_TRUE(alert) << c.code;
        if (c.roomNotFound) {
            EXPECT_EQ(alert->title(), VQX3CallLogMeetingJoin::virtualRoomNotFoundText());
            // The two spaces after "valid." belong to the expected text.
            EXPECT_TRUE(alert->title().contains(QStringLiteral("valid.  Check")));
        } else {
            // Only rules out the room text; the wording of the error's own alert is left open.
            EXPECT_NE(alert->title(), VQX3CallLogMeetingJoin::virtualRoomNotFoundText());
        }
        // Needed between rounds: with the first alert still open, openAlert would find two in the
        // second round and return null.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
    }
}

TEST_F(MeetingRejoinTest, TheDashboardAsksTheSameQuestionAndTheDialerNeverCallsWithoutAnAddress) {
    QList<VQX3VerdakDialRequest> joined;
    VQX3NexboardCallLogsSectionDataProvider provider(manager, TestSupport::defaultContainerHistorySession(), {2, true},
                                                     {});
    provider.setMeetingJoiner([&](const VQX3VerdakDialRequest& request) { joined.append(request); });
    // No anchor view is set here, as only NO is pressed and no popover has to be placed.
    provider.callFromCallLogItem(entryNamed(QStringLiteral("Design")), VQX3VideoType::VideoEnabled);
    const auto alert = openAlert();
    ASSERT_TRUE(alert);
    press(alert, QStringLiteral("NO"));
    ASSERT_EQ(joined.size(), 1);
    EXPECT_FALSE(joined.first().presentationOnlyMode);
    // The dashboard's caller names the video type itself, and the request keeps it through the
    // question.
    EXPECT_EQ(joined.first().videoType, VQX3VideoType::VideoEnabled);

    // Without an address (and without a call engine) the join fails and nothing is called.
    std::optional<Error> failure;
    bool answered = false;
    VQX3VerdakDialer::defaultDialer()->joinWithRequest(std::make_shared<TestSupport::DefaultContainerMeetingsSession>(),
                                                       VQX3VerdakDialRequest{}, [&](const std::optional<Error>& e) {
                                                           answered = true;
                                                           failure = e;
                                                       });
    // The failure must not be reported from inside joinWithRequest. It arrives only once the event
    // loop runs, so a caller can finish its own work first.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), KXErrorInvalidParameter);
}

} // namespace meeting_rejoin
