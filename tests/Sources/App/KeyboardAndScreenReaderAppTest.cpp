// The launched full client used with the keyboard alone and read as a screen reader
// reads it, window by window: the main window with and without calls, the call's
// menu, the merge question, the conference window, the settings and the messages
// windows. Every window goes round with Tab over the controls that can be seen, each
// once; Return presses an alert's default button and Escape and Ctrl+W close the
// windows that can be closed; every control is read in words.

#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackActiveItemViewController.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "DemoClientLaunch.h"
#include "KeyboardChecks.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

std::string joined(const QStringList& lines) { return lines.join(QStringLiteral("\n  ")).toStdString(); }

// The faults a check finds, each on a line of its own; none expected.
#define EXPECT_NO_FAULTS(check)                                                                                        \
    do {                                                                                                               \
        const QStringList faults = (check);                                                                            \
        EXPECT_TRUE(faults.isEmpty()) << #check << ":\n  " << joined(faults);                                          \
    } while (false)

bool activate(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

template <class Window>
Window* shownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

// The first control Tab reaches from the window itself.
QWidget* firstStop(QWidget* window) {
    window->setFocus(Qt::OtherFocusReason);
    if (QWidget* focus = QApplication::focusWidget(); focus && focus != window) {
        focus->clearFocus();
    }
    QTest::keyClick(window, Qt::Key_Tab);
    TestSupport::processEvents();
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == window ? focus : nullptr;
}

std::shared_ptr<VQX3MenuNode> entry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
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

} // namespace

class KeyboardAndScreenReaderAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
        main =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(main);
        window = main->mainWindow();
        ASSERT_TRUE(activate(window));
        field = main->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
        ASSERT_TRUE(field);
        sessions = app->callSessionManager();
        ASSERT_TRUE(sessions);
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (sessions) {
            for (const auto& call : sessions->sortedCallSessions()) {
                call->endCall();
            }
            TestSupport::runUntil([&] { return sessions->sortedCallSessions().isEmpty(); }, 5000);
        }
        DemoClientLaunch::endSignedInRun(app);
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3FullModeMainWindowController> main;
    std::shared_ptr<VQX3CallSessionManager> sessions;
    QWidget* window = nullptr;
    QLineEdit* field = nullptr;
};

// The main window, then a call, a second call placed from the search field with Return,
// the call's menu, the merge question answered with the keyboard and the conference
// window it opens.
TEST_F(KeyboardAndScreenReaderAppTest, TheMainWindowTheCallsTheirMenuTheMergeQuestionAndTheConference) {
    // Tab from the window itself finds its way to the search field.
    QWidget* first = firstStop(window);
    ASSERT_TRUE(first) << "Tab from the main window reaches none of its controls";
    const KeyboardChecks::Round round = KeyboardChecks::tabRound(first);
    EXPECT_TRUE(round.cameBack && (first == field || round.stops.contains(field)))
        << "Tab reaches 'Search or dial': " << joined(round.faults);
    EXPECT_NO_FAULTS(KeyboardChecks::keyboardFaults(field));
    EXPECT_NO_FAULTS(KeyboardChecks::namingFaults(window));

    // The "+" menu and the history's menu read as menus of named items.
    auto* addButton =
        main->dialBarViewController()->findChild<VQX3PlainButton*>(VQX3AutomationDialBarAddButtonIdentifier);
    ASSERT_TRUE(addButton);
    QAbstractButton* add = addButton->underlyingButton();
    add->click();
    QMenu* plus = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            plus = main->dialBarViewController()->findChild<QMenu*>(VQX3AutomationDialBarAddMenuIdentifier);
            return plus && plus->isVisible();
        },
        5000));
    EXPECT_EQ(KeyboardChecks::menuEntries(plus),
              (QStringList{QStringLiteral("New Contact"), QStringLiteral("New Group")}));
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    EXPECT_GE(application->indexOfChild(QAccessible::queryAccessibleInterface(plus)), 0)
        << "a reader going down from the application finds the open menu";
    plus->close();
    main->tabBarViewController()->historyButton()->click();
    VQX3CallLogsListView* history = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (auto* list : window->findChildren<VQX3CallLogsListView*>()) {
                if (list->isVisible() && list->viewForRow(0)) {
                    history = list;
                }
            }
            return history != nullptr;
        },
        10000));
    history->showMoreInfoForCallLogWithContact(nullptr, 0);
    ASSERT_TRUE(history->contextMenu() && history->contextMenu()->menuWindow());
    const QStringList historyEntries = KeyboardChecks::menuEntries(history->contextMenu()->menuWindow());
    EXPECT_FALSE(historyEntries.isEmpty() || historyEntries.contains(QString()) ||
                 historyEntries.contains(QStringLiteral("(not an item)")))
        << "the history's menu reads: " << joined(historyEntries);
    history->contextMenu()->closeMenu();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !shownWindow<VQX3Popover>(); }, 5000));
    ASSERT_TRUE(activate(window));

    // A call, then a second one dialled from the search field with Return: the second
    // call is placed and no dial pad opens.
    auto firstCall = sessions->startCallWithNumber(SimulatedTelephonyDemo::AnsweringNumber, std::nullopt, nullptr);
    ASSERT_TRUE(firstCall);
    ASSERT_TRUE(TestSupport::runUntil([&] { return firstCall->callState() == KXCallState::Established; }, 10000));
    field->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(field, SimulatedTelephonyDemo::AnsweringNumber);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            const auto calls = sessions->sortedCallSessions();
            return calls.size() == 2 && std::all_of(calls.begin(), calls.end(), [&](const auto& call) {
                       return call == firstCall || call->callState() == KXCallState::Established;
                   });
        },
        15000))
        << "Return in the search field places the second call";
    auto* pad = main->dialPad().dialPadWindowController();
    EXPECT_FALSE(pad && pad->isVisible()) << "Return in the search field opens no dial pad";
    std::shared_ptr<VQX3CallSession> secondCall;
    for (const auto& call : sessions->sortedCallSessions()) {
        if (call != firstCall) {
            secondCall = call;
        }
    }
    ASSERT_TRUE(secondCall);
    // The first call waits on hold while the second is talked on.
    if (!firstCall->callIsHeld()) {
        sessions->holdCallWithId(firstCall->callId());
    }
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return firstCall->callIsHeld() && secondCall->callState() == KXCallState::Established; }, 10000));
    // The held call's row and the active one's controls, by keyboard and in words.
    TestSupport::processEvents();
    EXPECT_NO_FAULTS(KeyboardChecks::keyboardFaults(field));
    EXPECT_NO_FAULTS(KeyboardChecks::namingFaults(window));

    // The active call's "More options..." reads as a menu of named items.
    QAbstractButton* more = nullptr;
    for (auto* button :
         window->findChildren<QAbstractButton*>(VQX3AutomationCallStackActiveItemMidCallMenuButtonIdentifier)) {
        if (KeyboardChecks::seen(button)) {
            more = button;
        }
    }
    ASSERT_TRUE(more);
    more->click();
    VQX3MenuWindow* menu = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] { return (menu = shownWindow<VQX3MenuWindow>()) != nullptr; }, 5000));
    const QStringList entries = KeyboardChecks::menuEntries(menu);
    for (const QString& expected :
         {QStringLiteral("Transfer"), QStringLiteral("Merge"), QStringLiteral("Start Sharing"), QStringLiteral("Park"),
          QStringLiteral("Statistics")}) {
        EXPECT_TRUE(
            std::any_of(entries.begin(), entries.end(), [&](const QString& entry) { return entry.contains(expected); }))
            << expected.toStdString() << " in the call's menu: " << joined(entries);
    }
    EXPECT_FALSE(entries.contains(QString()) || entries.contains(QStringLiteral("(not an item)"))) << joined(entries);
    // The keyboard stays with the main window; Escape closes the menu.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !shownWindow<VQX3MenuWindow>(); }, 5000));

    // The merge question: its OK has the focus, Tab goes to Cancel and back, and Return
    // presses OK, which merges the calls into a conference.
    ASSERT_TRUE(activate(window));
    auto merge = entry(app->userSession()->callMenuManager()->callMenuForCallSession(secondCall),
                       VQX3AutomationCallMenuMergeWithIdentifierFormat.arg(firstCall->callId()));
    ASSERT_TRUE(merge && merge->onClickHandler());
    merge->onClickHandler()(merge);
    VQX3AlertView* alert = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (auto* view : window->findChildren<VQX3AlertView*>()) {
                if (view->isVisible()) {
                    alert = view;
                }
            }
            return alert != nullptr;
        },
        5000));
    ASSERT_EQ(alert->buttons().size(), 2);
    QWidget* ok = alert->buttons().at(0)->underlyingButton();
    QWidget* cancel = alert->buttons().at(1)->underlyingButton();
    EXPECT_EQ(QApplication::focusWidget(), ok)
        << "the alert's OK has the focus: " << KeyboardChecks::describe(QApplication::focusWidget()).toStdString();
    ok->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ok, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cancel) << "Tab goes from OK to Cancel";
    QTest::keyClick(cancel, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), ok) << "Shift+Tab goes back to OK";
    EXPECT_NO_FAULTS(KeyboardChecks::namingFaults(alert));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(pad && pad->isVisible()) << "Return on the alert opens no dial pad";
    pad = main->dialPad().dialPadWindowController();
    EXPECT_FALSE(pad && pad->isVisible()) << "Return on the alert opens no dial pad";
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty()) << "Return answers the alert";

    // The conference the merge made, in its own window.
    VQX3ConferenceWindow* conference = nullptr;
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return (conference = shownWindow<VQX3ConferenceWindow>()) != nullptr; }, 15000))
        << "OK merged the calls into a conference";
    ASSERT_TRUE(activate(conference));
    // Its roster and video fill in as the conference tells who is in.
    TestSupport::runUntil([&] { return KeyboardChecks::namingFaults(conference).isEmpty(); }, 5000);
    QWidget* start = firstStop(conference);
    ASSERT_TRUE(start) << "Tab from the conference window reaches none of its controls";
    // A control that shows while Tab goes round (the own video's badge, on a loaded
    // machine) is walked again once it is there: a fault that stays still fails.
    TestSupport::runUntil([&] { return KeyboardChecks::keyboardFaults(start).isEmpty(); }, 5000);
    EXPECT_NO_FAULTS(KeyboardChecks::keyboardFaults(start));
    EXPECT_NO_FAULTS(KeyboardChecks::namingFaults(conference));
}

// The settings and the messages windows: gone round with Tab, read in words, and closed
// with Escape and with Ctrl+W.
TEST_F(KeyboardAndScreenReaderAppTest, TheSettingsAndTheMessagesWindowsCloseWithEscapeAndCtrlW) {
    const auto settingsWindow = [&]() -> QWidget* {
        app->windowManager()->showConfigurationWindow();
        auto* controller = app->windowManager()->configurationWindowController();
        QWidget* shown = controller ? controller->window() : nullptr;
        return shown && TestSupport::runUntil([&] { return shown->isVisible(); }, 10000) ? shown : nullptr;
    };
    auto messaging = app->connectionManager()->messagingManager();
    ASSERT_TRUE(messaging);
    ASSERT_TRUE(TestSupport::runUntil([&] { return messaging->state() == VQX3MessagingManagerState::Loaded; }, 10000));
    const auto messagesWindow = [&]() -> QWidget* {
        messaging->startMessagingForProviderType(0, {QStringLiteral("bob@demo.lorimel.test")}, {}, QString(), false,
                                                 QString(), QUrl(), true);
        QWidget* shown = nullptr;
        TestSupport::runUntil(
            [&] {
                auto controller = std::dynamic_pointer_cast<VQX3QIBWindowController>(
                    app->windowManager()->conversationsWindowController());
                shown = controller && controller->messagingConversation() ? controller->window() : nullptr;
                return shown && shown->isVisible();
            },
            10000);
        return shown;
    };
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {{"settings", settingsWindow}, {"messages", messagesWindow}};
    for (const auto& each : windows) {
        SCOPED_TRACE(each.name);
        QPointer<QWidget> shown = each.open();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(activate(shown));
        TestSupport::processEvents();
        QWidget* start = firstStop(shown);
        ASSERT_TRUE(start) << "Tab reaches none of its controls";
        EXPECT_NO_FAULTS(KeyboardChecks::keyboardFaults(start));
        EXPECT_NO_FAULTS(KeyboardChecks::namingFaults(shown));
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
            SCOPED_TRACE(keys.toString().toStdString());
            if (!shown || !shown->isVisible()) {
                shown = each.open();
                ASSERT_TRUE(shown && activate(shown));
            }
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : shown.data();
            QTest::keySequence(target, keys);
            EXPECT_TRUE(TestSupport::runUntil([&] { return !shown || !shown->isVisible(); }, 5000))
                << "the window closes";
        }
    }
}
