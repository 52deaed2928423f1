// The signed-in demo user's dashboard: the sections of the layers above the main window
// (next meetings, recent conversations) are shown in it, the meetings row of the options
// sets the section's scope, the calendar filter opens from the strip, and the user popup
// opens from the strip's presence button and signs the user out.

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3NexboardSectionContainerView.h"
#include "Sources/MainWindow/VQX3NexboardSectionFooterButton.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"
#include "Sources/MainWindow/VQX3NexboardSettingsCalendarSectionView.h"
#include "Sources/MainWindow/VQX3NexboardSettingsWindowController.h"
#include "Sources/MainWindow/VQX3NexboardSettingsStore.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/MeetingsUI/VQX3MeetingsCalendarFiltersViewController.h"
#include "Sources/MeetingsUI/VQX3NexboardCalendarSectionDataProvider.h"
#include "Sources/Messaging/VQX3NexboardMessagingSectionView.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/App/VQX3NexboardSectionHooks.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dashboard_sections {

// Checks the dashboard inside a fully launched app with a signed-in demo user. Each test starts
// from a fresh launch that is switched to the Nexboard, and the launch is ended again afterwards.
// The helpers find the dashboard and its sections anew on each call, because saving an option can
// rebuild the sections and make older pointers useless. The tests cover showing the sections,
// changing and saving the meetings scope, opening the calendar filter, and signing out from the
// user popup. Since much of this happens through events, many results are polled for rather than
// read at once.
class DashboardSectionsAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside the launch helper would otherwise only leave that helper; the
        // wrapper makes it end the set-up too, before the controller is used.
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
        // The cast yields null when the app runs with another kind of main window, and the
        // assertion then stops the set-up.
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(controller);
        controller->mainWindow()->resize(520, 760);
        controller->switchToNexboard();
        TestSupport::processEvents();
    }
    // GoogleTest calls this even when the set-up failed fatally, so the run is ended in that case
    // too.
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    VQX3NexboardViewController* dashboard() const {
        return controller->mainWindow()->findChild<VQX3NexboardViewController*>();
    }

    // Finds the first section of a given type, either as a listed view itself or nested inside
    // one, such as a section wrapped in a container. It returns null when there is no dashboard or
    // no match, so it can be polled while the sections are still being built.
    template <class Section>
    Section* section() const {
        auto* board = dashboard();
        if (!board) {
            return nullptr;
        }
        for (QWidget* view : board->sectionViews()) {
            if (auto* found = dynamic_cast<Section*>(view)) {
                return found;
            }
            // A null entry in the list is skipped instead of being searched.
            if (auto* inner = view ? view->findChild<Section*>() : nullptr) {
                return inner;
            }
        }
        return nullptr;
    }

    // Presses a control through its accessibility interface, as assistive software would, without
    // needing a mouse position. The assertion returns only from this helper, so a control without
    // actions marks the test as failed but the caller continues.
    static void press(QWidget* control) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
};

TEST_F(DashboardSectionsAppTest, TheDashboardShowsTheMeetingsAndMessagingSectionsOfTheDemoUser) {
    ASSERT_TRUE(dashboard());
    // Each section is waited for on its own, so a failure tells which one never appeared.
    ASSERT_TRUE(TestSupport::runUntil([&] { return section<VQX3NexboardCalendarSectionDataProvider>(); }, 5000));
    ASSERT_TRUE(TestSupport::runUntil([&] { return section<VQX3NexboardMessagingSectionView>(); }, 5000));
    auto* meetings = section<VQX3NexboardCalendarSectionDataProvider>();
    auto* messages = section<VQX3NexboardMessagingSectionView>();
    EXPECT_TRUE(TestSupport::runUntil([&] { return meetings->isVisible() && messages->isVisible(); }, 5000));
    // A widget can count as visible and still be collapsed to nothing, so the heights are checked
    // as well.
    EXPECT_GT(meetings->height(), 0);
    EXPECT_GT(messages->height(), 0);
    TestSupport::processEvents();
    controller->mainWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-dashboard-sections.png")));
}

TEST_F(DashboardSectionsAppTest, TheMeetingsOptionsRowCarriesTheScopeAndTheCalendarFilterOpensFromTheStrip) {
    // The strip's Nexboard button opens the options; their meetings row sets the scope.
    auto* options = controller->userDashboardViewController();
    ASSERT_TRUE(options);
    options->showNexboardSettingsPopup();
    auto* popover = options->nexboardSettingsWindowController();
    ASSERT_TRUE(popover && popover->settingsViewController());
    EXPECT_TRUE(TestSupport::runUntil([&] { return popover->isVisible(); }));
    auto* row = popover->settingsViewController()->findChild<VQX3NexboardSettingsCalendarSectionView*>();
    ASSERT_TRUE(row);
    // The segments are found by their identifiers, and the visible label is checked separately
    // through the accessible name.
    auto* fullDay = row->findChild<QPushButton*>(VQX3AutomationNexboardMenuCalendarScopeFullDaySegmentIdentifier);
    auto* automatic = row->findChild<QPushButton*>(VQX3AutomationNexboardMenuCalendarScopeAutoSegmentIdentifier);
    ASSERT_TRUE(fullDay && automatic);
    // The scope must start as automatic, or the click on the full day would prove no change.
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_EQ(fullDay->accessibleName(), QStringLiteral("Full Day"));
    QTest::mouseClick(fullDay, Qt::LeftButton);
    EXPECT_TRUE(fullDay->isChecked() && !automatic->isChecked());
    // The saved model is read back from the store, so the choice has to be written there and not
    // just drawn in the row.
    auto stored =
        VQX3NexboardSettingsStore::settingsModelOfSignedInUser(*TestSupport::defaultContainerMainWindowSession());
    ASSERT_TRUE(stored && !stored->sectionModels().isEmpty());
    EXPECT_EQ(stored->sectionModels().first()->calendarScope(), VQX3NexboardSectionModel::CalendarScopeFullDay);
    auto* meetings = section<VQX3NexboardCalendarSectionDataProvider>();
    // The section is looked up again on every poll, because the rebuild may replace the widget. A
    // null result simply means that the rebuild is not finished.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        meetings = section<VQX3NexboardCalendarSectionDataProvider>();
        return meetings && meetings->calendarScope() == VQX3NexboardSectionModel::CalendarScopeFullDay;
    })) << "the dashboard is rebuilt with the saved scope";
    // A hidden section greys its choices out.
    const auto calendarRow = [&] {
        return popover->settingsViewController()->findChild<VQX3NexboardSettingsCalendarSectionView*>();
    };
    QTest::mouseClick(row->visibilityToggleButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !calendarRow()->calendarScopeSegmentedControl()->isEnabled(); }));
    QTest::mouseClick(calendarRow()->visibilityToggleButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return calendarRow()->calendarScopeSegmentedControl()->isEnabled(); }));
    // The pointer is renewed after the two toggles, before its button is pressed.
    row = calendarRow();
    // Its calendars button turns the popover to the calendar filter.
    press(row->calendarDetailsButton());
    // The filter controller may not exist until the popover has turned to it, so its existence is
    // tested before its visibility.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return popover->calendarsFilterViewController() && popover->calendarsFilterViewController()->isVisible();
    }));
    popover->close();

    auto* strip = controller->userDashboardViewController();
    ASSERT_TRUE(strip);
    strip->showMeetingsCalendarFilter();
    ASSERT_TRUE(strip->calendarFilterPopup());
    EXPECT_TRUE(TestSupport::runUntil([&] { return strip->calendarFilterPopup()->isVisible(); }));
    EXPECT_TRUE(strip->calendarFilterPopup()->findChild<VQX3MeetingsCalendarFiltersViewController*>());
    // After hiding, the popup must be visible as soon as the second call returns, so there is no
    // polling here, unlike the first time.
    strip->calendarFilterPopup()->hide();
    strip->showMeetingsCalendarFilter();
    EXPECT_TRUE(strip->calendarFilterPopup()->isVisible()) << "shown again";
    strip->calendarFilterPopup()->hide();
}

TEST_F(DashboardSectionsAppTest, TheUserPopupOpensFromThePresenceButtonAndSignsOut) {
    auto* strip = controller->userDashboardViewController();
    ASSERT_TRUE(strip && strip->presenceButton());
    QTest::mouseClick(strip->presenceButton(), Qt::LeftButton);
    auto* popup = strip->userPopup();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(TestSupport::runUntil([&] { return popup->isVisible(); }));
    auto* number = popup->findChild<QLabel*>(VQX3AutomationDashboardEndpointNumberIdentifier);
    ASSERT_TRUE(number);
    EXPECT_FALSE(number->text().isEmpty());
    // Visibility is asked relative to the popup, so the answer concerns the button's own state and
    // not whether the popup is on screen.
    EXPECT_TRUE(popup->callFeaturesButton()->isVisibleTo(popup));
    popup->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-user-popup.png")));
    // A user must be present now, or the final wait for none would succeed without any sign-out.
    ASSERT_TRUE(app->connectionManager()->user());
    press(popup->signOutButton());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !popup->isVisible(); }));
    // The popup closing is not the end of signing out: the connection drops its user separately,
    // and this wait is given a larger limit than the others.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !app->connectionManager()->user(); }, 10000));
}

TEST_F(DashboardSectionsAppTest, SectionHeadersOpenTheirTabsAndTheMeetingsFooterSwitchesTheScope) {
    ASSERT_TRUE(TestSupport::runUntil([&] { return section<VQX3NexboardCalendarSectionDataProvider>(); }, 5000));
    auto* meetings = section<VQX3NexboardCalendarSectionDataProvider>();
    // The section must sit directly in its container, which holds the header and the footer; with
    // any other parent the cast gives null.
    auto* container = qobject_cast<VQX3NexboardSectionContainerView*>(meetings->parentWidget());
    ASSERT_TRUE(container);
    auto* header = container->headerView();
    EXPECT_EQ(header->sectionTitleButton()->buttonTitle(), QStringLiteral("Next Meetings"));
    EXPECT_FALSE(header->sectionTitleButton()->normalImage().isNull()) << "its picture ships with the program";
    // The picture check covers all sections of the dashboard, and the button's title is printed on
    // failure to tell which one lacks it.
    for (QWidget* view : dashboard()->sectionViews()) {
        auto* each = qobject_cast<VQX3NexboardSectionContainerView*>(view);
        ASSERT_TRUE(each);
        EXPECT_FALSE(each->headerView()->sectionTitleButton()->normalImage().isNull())
            << each->headerView()->sectionTitleButton()->buttonTitle().toStdString();
    }

    // The footer follows the section's count and switches the scope, which is saved.
    auto* footer = container->footer();
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->footerCount(), meetings->footerCount());
    EXPECT_EQ(footer->isVisibleTo(container), meetings->isFooterVisible());
    // Kept before the toggle because the count changes sign with the scope: a count of 3 in the
    // automatic scope must become -3 for the full day, and the footer has to show the same value.
    const qint64 before = meetings->footerCount();
    container->toggleCalendarScope();
    EXPECT_EQ(meetings->calendarScope(), VQX3NexboardSectionModel::CalendarScopeFullDay);
    EXPECT_EQ(footer->footerCount(), meetings->footerCount());
    EXPECT_EQ(meetings->footerCount(), -before);
    const auto stored =
        VQX3NexboardSettingsStore::settingsModelOfSignedInUser(*TestSupport::defaultContainerMainWindowSession());
    ASSERT_TRUE(stored && !stored->sectionModels().isEmpty());
    EXPECT_EQ(stored->sectionModels().first()->calendarScope(), VQX3NexboardSectionModel::CalendarScopeFullDay);
    // The second toggle returns the section to the automatic scope, showing that the switch works
    // in both directions.
    container->toggleCalendarScope();
    EXPECT_EQ(meetings->calendarScope(), VQX3NexboardSectionModel::CalendarScopeAuto);

    // The header's title opens the My Meetings tab, whose tab button opens the calendar
    // filter and closes it again.
    auto* strip = controller->userDashboardViewController();
    ASSERT_TRUE(strip);
    press(header->sectionTitleButton());
    // The active tab button is fetched only after the calendar tab has become active, since before
    // that it could belong to another tab.
    ASSERT_TRUE(TestSupport::runUntil([&] { return strip->activeTab() == VQX3DashboardTab::Calendar; }, 5000));
    auto* tabButton = strip->activeTabButton();
    ASSERT_TRUE(tabButton);
    EXPECT_EQ(tabButton->accessibleName(), QStringLiteral("My Meetings"));
    QTest::mouseClick(tabButton, Qt::LeftButton);
    ASSERT_TRUE(strip->calendarFilterPopup());
    EXPECT_TRUE(TestSupport::runUntil([&] { return strip->calendarFilterPopup()->isVisible(); }));
    // The button's state has to follow the popup: on while the filter is open and off once it has
    // closed.
    EXPECT_TRUE(tabButton->state());
    EXPECT_TRUE(strip->calendarFilterPopup()->findChild<VQX3MeetingsCalendarFiltersViewController*>());
    // A toggled popover below the tab button that closes as the keyboard goes elsewhere;
    // a second click on the button closes it.
    auto* popover = qobject_cast<VQX3ToggledPopover*>(strip->calendarFilterPopup());
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->closesWhenResignsKey());
    EXPECT_TRUE(popover->closesWhenOtherWindowsAcceptKey());
    EXPECT_TRUE(popover->showAndHideAnimated());
    EXPECT_EQ(popover->edgeMask(), 5);
    EXPECT_EQ(popover->arrowWidth(), 0);
    EXPECT_EQ(popover->popoverBackgroundColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    // The popover is anchored to the very button that was clicked, which the position check below
    // relies on.
    EXPECT_EQ(popover->shownRelativeToView(), tabButton);
    // The button's lower edge is converted to screen coordinates and one pixel of overlap is
    // allowed. With a button 30 high whose top is at 100, the edge is at 130 and the popover may
    // start at 129 or lower down.
    EXPECT_GE(popover->geometry().top(), tabButton->mapToGlobal(QPoint(0, tabButton->height())).y() - 1);
    QTest::mouseClick(tabButton, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !strip->calendarFilterPopup()->isVisible(); }));
    EXPECT_FALSE(tabButton->state()) << "closing the filter switches the button off";
    QTest::mouseClick(tabButton, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return strip->calendarFilterPopup()->isVisible(); }));
    // This time the popup is hidden directly, not by its button. The button must still switch off,
    // and at once, because its state is read without waiting.
    strip->calendarFilterPopup()->hide();
    EXPECT_FALSE(tabButton->state()) << "closing the filter switches the button off";
}

} // namespace dashboard_sections
