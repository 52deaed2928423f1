/*
 * Runs the whole signed-in program as the demo user carol and drives her own presence through the
 * widgets she would use. A state or note goes from the user popup to the presence manager, and the
 * tests wait on the manager's current presence before they read the views. The fixture holds the
 * application that the launch helper fills in, so both tests start from a fresh sign-in and end it
 * in the tear-down. The second test covers the other way into the popup, from the status strip.
 */
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarView.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class OwnPresenceAppTest : public ::testing::Test {
protected:
    // GoogleTest calls this even when a fatal assertion has ended the test body early, so the
    // signed-in run is ended in that case too.
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    std::shared_ptr<VQX3AppDelegate> app;
};

// Matches on the state number stored in the action's data, so the lookup does not depend on the
// label's wording. Gives null when the button has no menu or no item carries the state, which
// callers assert on before they trigger it.
QAction* presenceItem(VQX3UserPopupViewController* popup, KXPresenceState state) {
    QMenu* menu = popup->presenceButton()->menu();
    for (QAction* item : menu ? menu->actions() : QList<QAction*>()) {
        if (item->data().toInt() == int(state)) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

// What the user chooses in the user popup comes back from the server through the presence
// manager, and the header, its presence dot, the status strip and the popup all show it.
TEST_F(OwnPresenceAppTest, APresenceSetInTheUserPopupShowsInTheHeaderWithItsNote) {
    // A fatal assertion inside a helper only leaves the helper. This macro also stops the test,
    // which would otherwise go on with an application that did not launch.
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto controller = app->windowManager()->mainWindowController();
    VQX3UserDashboardViewController* header = controller->userDashboardViewController();
    ASSERT_TRUE(header);
    const auto manager = VQX3MainWindowHosts::ownUser().presenceManager();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));

    header->showUserPopupWindow(false);
    VQX3UserPopupViewController* popup = header->userPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    QAction* busy = presenceItem(popup, KXPresenceState::Busy);
    ASSERT_TRUE(busy) << "the popup offers Busy";
    busy->trigger();
    // Triggering the item only starts the change, and the current presence may still be null,
    // hence the check in the condition. The expectations that follow do not wait, so the views
    // must already be up to date when the manager reports Busy.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            const auto presence = manager->currentPresence();
            return presence && presence->overallState() == KXPresenceState::Busy;
        },
        5000));
    // Without a note the detail text is the state alone; once there is one, it follows after an en
    // dash.
    EXPECT_EQ(header->detailText(), QStringLiteral("Busy"));
    EXPECT_EQ(header->presenceBadgeImageName(), QStringLiteral("presence-busy"));
    EXPECT_EQ(popup->presenceButton()->text(), QStringLiteral("Busy"));
    auto* strip = controller->mainWindowStatusBarViewController();
    ASSERT_TRUE(strip && strip->statusBarView());
    EXPECT_EQ(strip->statusBarView()->statusImage()->image(),
              VQX3Presence::imageForPresenceState(KXPresenceState::Busy));

    // The note typed in the popup is published when it closes, and follows the state.
    popup->noteField()->setFocus();
    ASSERT_TRUE(TestSupport::runUntil([&] { return popup->noteField()->hasFocus(); }));
    // Typing replaces the selection, so a note already in the field cannot mix with the new one
    // and spoil the exact comparison below.
    popup->noteField()->selectAll();
    QTest::keyClicks(popup->noteField(), QStringLiteral("In the lab until four"));
    popup->window()->hide();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return manager->currentPresence()->note() == QStringLiteral("In the lab until four"); }, 5000));
    EXPECT_EQ(header->detailText(), QStringLiteral("Busy \u2013 In the lab until four"));

    // And back: the header follows every report, not only the first.
    header->showUserPopupWindow(false);
    // The popup controller from the first opening is used again, but its menu item is looked up
    // afresh.
    QAction* away = presenceItem(popup, KXPresenceState::Away);
    ASSERT_TRUE(away);
    away->trigger();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return manager->currentPresence()->overallState() == KXPresenceState::Away; }, 5000));
    // Only the state was changed this time, so the note published with Busy has to survive the
    // switch to Away.
    EXPECT_EQ(header->detailText(), QStringLiteral("Away \u2013 In the lab until four"));
    EXPECT_EQ(header->presenceBadgeImageName(), QStringLiteral("presence-away"));
    popup->window()->hide();
}

// The status strip's Change button is there to change the note: the user popup opens
// with the keyboard in its note field.
TEST_F(OwnPresenceAppTest, TheStatusStripsChangeButtonOpensTheUserPopupAtItsNote) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto controller = app->windowManager()->mainWindowController();
    auto* strip = controller->mainWindowStatusBarViewController();
    ASSERT_TRUE(strip && strip->statusBarView());
    auto* change = strip->statusBarView()->findChild<QAbstractButton*>(VQX3AutomationStatusBarChangeButtonIdentifier);
    ASSERT_TRUE(change);
    change->click();
    VQX3UserPopupViewController* popup = controller->userDashboardViewController()->userPopup();
    ASSERT_TRUE(popup);
    // Showing the popup and moving the focus may each take a turn of the event loop, so both are
    // awaited together. On failure the message names the widget that has the focus instead. A
    // non-fatal check lets the popup still be hidden afterwards.
    EXPECT_TRUE(TestSupport::runUntil([&] { return popup->isVisible() && popup->noteField()->hasFocus(); }))
        << "focus on "
        << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
    popup->window()->hide();
}
