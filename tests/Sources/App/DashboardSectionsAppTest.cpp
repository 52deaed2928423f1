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
#include "Sources/MainWindow/VQX3NexboardSections.h"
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

class DashboardSectionsAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(controller);
        controller->mainWindow()->resize(520, 760);
        controller->switchToNexboard();
        TestSupport::processEvents();
    }
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    VQX3NexboardViewController* dashboard() const {
        return controller->mainWindow()->findChild<VQX3NexboardViewController*>();
    }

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
            if (auto* inner = view ? view->findChild<Section*>() : nullptr) {
                return inner;
            }
        }
        return nullptr;
    }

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
    ASSERT_TRUE(TestSupport::runUntil([&] { return section<VQX3NexboardCalendarSectionDataProvider>(); }, 5000));
    ASSERT_TRUE(TestSupport::runUntil([&] { return section<VQX3NexboardMessagingSectionView>(); }, 5000));
    auto* meetings = section<VQX3NexboardCalendarSectionDataProvider>();
    auto* messages = section<VQX3NexboardMessagingSectionView>();
    EXPECT_TRUE(TestSupport::runUntil([&] { return meetings->isVisible() && messages->isVisible(); }, 5000));
    EXPECT_GT(meetings->height(), 0);
    EXPECT_GT(messages->height(), 0);
    TestSupport::processEvents();
    controller->mainWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-dashboard-sections.png")));
}

TEST_F(DashboardSectionsAppTest, TheMeetingsOptionsRowCarriesTheScopeAndTheCalendarFilterOpensFromTheStrip) {
    qint64 chosenScope = -1;
    int detailsShown = 0;
    auto row = std::unique_ptr<QWidget>(VQX3NexboardSections::makeOptionsRow(
        std::make_shared<VQX3NexboardSectionModel>(VQX3NexboardSectionModel::MeetingsSection, true,
                                                   VQX3NexboardSectionModel::CalendarScopeFullDay),
        [&](qint64 scope) { chosenScope = scope; }, [&] { ++detailsShown; }, nullptr));
    auto* fullDay = row->findChild<QPushButton*>(VQX3AutomationNexboardCalendarScopeFullDayIdentifier);
    auto* automatic = row->findChild<QPushButton*>(VQX3AutomationNexboardCalendarScopeAutoIdentifier);
    ASSERT_TRUE(fullDay && automatic);
    EXPECT_TRUE(fullDay->isChecked());
    EXPECT_EQ(automatic->accessibleName(), QStringLiteral("Auto"));
    QTest::mouseClick(automatic, Qt::LeftButton);
    EXPECT_EQ(chosenScope, VQX3NexboardSectionModel::CalendarScopeAuto);
    EXPECT_TRUE(automatic->isChecked() && !fullDay->isChecked());
    press(row->findChild<QPushButton*>(VQX3AutomationNexboardCalendarsToShowIdentifier));
    EXPECT_TRUE(TestSupport::runUntil([&] { return detailsShown == 1; }));

    auto* strip = controller->userDashboardViewController();
    ASSERT_TRUE(strip);
    strip->showMeetingsCalendarFilter();
    ASSERT_TRUE(strip->calendarFilterPopup());
    EXPECT_TRUE(TestSupport::runUntil([&] { return strip->calendarFilterPopup()->isVisible(); }));
    EXPECT_TRUE(strip->calendarFilterPopup()->findChild<VQX3MeetingsCalendarFiltersViewController*>());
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
    EXPECT_TRUE(popup->callFeaturesButton()->isVisibleTo(popup));
    popup->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-user-popup.png")));
    ASSERT_TRUE(app->connectionManager()->user());
    press(popup->signOutButton());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !popup->isVisible(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !app->connectionManager()->user(); }, 10000));
}

} // namespace dashboard_sections
