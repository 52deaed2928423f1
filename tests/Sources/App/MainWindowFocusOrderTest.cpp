// The keyboard's road through the composed main window: from the dial bar's field, Tab
// goes through the tabs, the current tab's list and the call stack's controls and comes
// back to the field, every stop shown and named; Shift+Tab goes the same way back.

#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// A focus stop as a screen reader announces it: its role and name.
QString stopOf(QWidget* widget) {
    if (!widget) {
        return QStringLiteral("(nothing)");
    }
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(widget);
    if (!interface) {
        return QStringLiteral("(no interface) ") + QString::fromLatin1(widget->metaObject()->className());
    }
    const QString role = [&] {
        switch (interface->role()) {
        case QAccessible::EditableText:
            return QStringLiteral("text");
        case QAccessible::Button:
        case QAccessible::CheckBox:
            return QStringLiteral("button");
        case QAccessible::ListItem:
            return QStringLiteral("item");
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
            return QStringLiteral("list");
        default:
            return QStringLiteral("role%1").arg(int(interface->role()));
        }
    }();
    return role + QLatin1Char(' ') + interface->text(QAccessible::Name);
}

} // namespace

class MainWindowFocusOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
        main =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(main);
        window = main->mainWindow();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        field = main->dialBarViewController()->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
    }
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    // The stops Tab (or Shift+Tab) reaches from the field until it is back there, at most
    // `limit` of them.
    QStringList stopsFromTheField(bool backwards, int limit = 60) {
        field->setFocus(Qt::TabFocusReason);
        TestSupport::runUntil([&] { return field->hasFocus(); }, 2000);
        QStringList stops;
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            TestSupport::processEvents();
            QWidget* focus = QApplication::focusWidget();
            if (focus == field) {
                return stops;
            }
            EXPECT_TRUE(focus && focus->isVisible() && focus->window() == window)
                << "stop " << i << " (" << stopOf(focus).toStdString() << ") is not shown in the main window";
            if (main->clientMainViewController()->statusBarContainer()->isAncestorOf(focus)) {
                continue;
            }
            stops.append(stopOf(focus));
        }
        ADD_FAILURE() << "Tab did not come back to the field within " << limit
                      << " stops: " << stops.join(QStringLiteral(" | ")).toStdString();
        return stops;
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3FullModeMainWindowController> main;
    QWidget* window = nullptr;
    QLineEdit* field = nullptr;
};

// The stops of the main window from its dial bar's field with each tab, and with a call
// in the call stack: the dial bar's buttons, the tabs, the tab's list (one stop for a
// list: its current row, with the row's buttons where the row has them), the call
// stack's controls, the bottom bar, the title bar and the dashboard strip. The status
// bar's notices come and go with the devices; they are left out of the comparison.
TEST_F(MainWindowFocusOrderTest, TabGoesFromTheDialBarThroughTheTabsTheListAndTheCallStackAndBack) {
    // The add button is there only over the contacts.
    const QStringList dialBar{QStringLiteral("button Open Enhanced Search"), QStringLiteral("button Keypad")};
    const QString addButton = QStringLiteral("button Add contact or group");
    const QStringList tabButtons{QStringLiteral("button Nexboard"),      QStringLiteral("button Favorites list"),
                                 QStringLiteral("button Contacts list"), QStringLiteral("button History list"),
                                 QStringLiteral("button Calendar"),      QStringLiteral("button Conversation list")};
    // The features button is there once the demo's call features are.
    const QStringList bottom{
        QStringLiteral("button New Conversation"), QStringLiteral("button Manage audio and video devices"),
        QStringLiteral("button Open Feature Manager"), QStringLiteral("button Options and Settings")};
    const QStringList strip{QStringLiteral("button My account"), QStringLiteral("button Presence"),
                            QStringLiteral("button Voicemail")};
    auto* tabs = main->tabBarViewController();
    const struct {
        QAbstractButton* tab;
        QStringList list;      // the tab's list, a row's name by its start
        QString dashboardMenu; // the strip's menu, named after the tab
        bool addButton = false;
    } roads[] = {
        {tabs->homeButton(), {}, QString()},
        {tabs->favoritesButton(),
         {QStringLiteral("list Favorites"), QStringLiteral("button Remove from Favorites"),
          QStringLiteral("button Call"), QStringLiteral("button Video"), QStringLiteral("button Message"),
          QStringLiteral("button More")},
         QStringLiteral("button Favorites")},
        {tabs->contactsButton(), {QStringLiteral("list Contacts")}, QStringLiteral("button Contacts"), true},
        // Carol is in alice's list: her row offers to make her a favorite.
        {tabs->historyButton(),
         {QStringLiteral("item Carol Castillo, Missed call, "), QStringLiteral("button Call back"),
          QStringLiteral("button Call back with video"), QStringLiteral("button Send a message"),
          QStringLiteral("button Favorite"), QStringLiteral("button More options...")},
         QStringLiteral("button History")},
        // The demo's meeting under way has a join button; so has any other meeting of the
        // day that runs at the moment the test does.
        {tabs->calendarButton(),
         {QStringLiteral("list Next Meetings"), QStringLiteral("button Join *")},
         QStringLiteral("button My Meetings")},
        {tabs->imButton(), {QStringLiteral("list Messages")}, QStringLiteral("button Messages")},
    };
    const auto matches = [](const QStringList& stops, const QStringList& expected) {
        qsizetype at = 0;
        for (const QString& wanted : expected) {
            if (wanted.endsWith(QLatin1Char('*'))) {
                // One stop or more whose names start so, in a row.
                const QString start = wanted.chopped(1);
                const qsizetype first = at;
                while (at < stops.size() && stops.at(at).startsWith(start)) {
                    ++at;
                }
                if (at == first) {
                    return false;
                }
                continue;
            }
            // A row reads its time too; the table names it by its start.
            if (at >= stops.size() || (stops.at(at) != wanted &&
                                       !(wanted.endsWith(QStringLiteral(", ")) && stops.at(at).startsWith(wanted)))) {
                return false;
            }
            ++at;
        }
        return at == stops.size();
    };
    const auto road = [&](const QStringList& list, const QString& menu, const QStringList& callStack,
                          bool withAddButton) {
        QStringList expected =
            dialBar + (withAddButton ? QStringList{addButton} : QStringList()) + tabButtons + list + callStack + bottom;
        if (!menu.isEmpty()) {
            expected.append(menu);
        }
        return expected + strip;
    };
    for (const auto& expected : roads) {
        SCOPED_TRACE(expected.tab->accessibleName().toStdString());
        expected.tab->click();
        const QStringList wanted = road(expected.list, expected.dashboardMenu, {}, expected.addButton);
        QStringList forward;
        // A list fills as its items arrive.
        TestSupport::runUntil([&] { return matches(forward = stopsFromTheField(false), wanted); }, 5000);
        EXPECT_TRUE(matches(forward, wanted)) << forward.join(QStringLiteral(" | ")).toStdString();
        QStringList backward = stopsFromTheField(true);
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << "Shift+Tab goes the same way back";
    }

    // A call: its controls come after the list.
    tabs->historyButton()->click();
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    ASSERT_TRUE(calls);
    calls->startCallWithNumberAndApplyDialingRulesFlag(SimulatedTelephonyDemo::AnsweringNumber, false);
    // The test line answers about a second after it rings: the connected call's controls.
    const QStringList wanted = road(roads[3].list, roads[3].dashboardMenu,
                                    {QStringLiteral("button Mute call"), QStringLiteral("button Use video on the call"),
                                     QStringLiteral("button Hold call"), QStringLiteral("button End call"),
                                     QStringLiteral("button Keypad"), QStringLiteral("button More options...")},
                                    roads[3].addButton);
    QStringList forward;
    TestSupport::runUntil([&] { return matches(forward = stopsFromTheField(false), wanted); }, 10000);
    EXPECT_TRUE(matches(forward, wanted)) << forward.join(QStringLiteral(" | ")).toStdString();
    QStringList backward = stopsFromTheField(true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
}
