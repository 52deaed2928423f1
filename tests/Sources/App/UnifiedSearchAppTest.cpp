// The launched program's search field over the contacts list, and a contact found
// there edited through its details form.

#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/ContactsUI/VQX3ContactsListViewController.h"
#include "Sources/ContactsUI/VQX3UnifiedSearchView.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsToolbarViewController.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds the launched program between a test's body and its cleanup. The test passes app to
// launchSignedIn, and TearDown then works on whatever that launch left in it.
class UnifiedSearchAppTest : public ::testing::Test {
protected:
    // The demo run ends before the windows shut down, and the queued events run last, while app
    // still holds the delegate they may refer to.
    void TearDown() override {
        SimulatedDeployment::shared().endDemoRun();
        // GoogleTest calls TearDown after a failed ASSERT in the body too, so app can still be
        // null when the launch did not succeed.
        if (app) {
            app->windowManager()->shutdown();
        }
        TestSupport::processEvents();
    }
    // Returns the first row whose contact has exactly this display name, or -1. Rows without a
    // contact are passed over but still counted: with such a row at 0 and Carol's below it, the
    // result is 1.
    static int rowOf(const VQX3ContactsTableViewBaseDataProvider& provider, const QString& name) {
        for (std::size_t i = 0; i < provider.rows().size(); ++i) {
            if (provider.rows()[i].contact && provider.rows()[i].contact->displayName() == name) {
                return int(i);
            }
        }
        return -1;
    }
    std::shared_ptr<VQX3AppDelegate> app;
};

} // namespace

TEST_F(UnifiedSearchAppTest, TypingANameAndReturnShowThePersonWhoseDetailsFormSavesANewNumber) {
    // A failed ASSERT inside a helper returns from that helper alone. The wrapper turns it into an
    // end of the test, so app is not used after a failed launch.
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    auto* field = main->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(field);
    field->setFocus();
    // The letters are the start of "Carol" in lower case, so the contact is found only if the
    // search ignores letter case.
    QTest::keyClicks(field, QStringLiteral("car"));
    // Return on a name calls nobody: the search of the name goes on.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("car"));
    const QString carol = QStringLiteral("Carol Castillo");
    VQX3ContactsListViewController* list = nullptr;
    // The controller is asked for again on every poll, since the list becomes the window's content
    // some time after the keys. The last pointer stays in list for the steps below.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            list = qobject_cast<VQX3ContactsListViewController*>(main->contactsListViewController());
            return list && main->currentContentViewController() == list && rowOf(*list->dataProvider(), carol) >= 0;
        },
        10000))
        << "the search shows Carol in the Contacts list";
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    // Pictures are written when the variable names a folder. The result of save is not checked, so
    // a failed write does not fail the test.
    if (!folder.isEmpty()) {
        main->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("unified-search-results.png")));
    }

    // The row is looked up anew, because an index from the wait above would be wrong if the
    // results had moved since.
    list->dataProvider()->openDetailsForContactAtRow(rowOf(*list->dataProvider(), carol));
    auto* pane = main->contactDetailsViewController();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->contact());
    // The id is kept as a value: the details pane goes away on saving, and the saved contact is
    // found again by this id.
    const QString contactId = pane->contact()->contactId();
    auto* window = main->mainWindow();
    // The details can open as a form straight away or as a read view. Edit is pressed for the read
    // view alone.
    if (!pane->isForm()) {
        auto* edit = window->findChild<QPushButton*>(VQX3AutomationContactDetailsToolbarEditButtonIdentifier);
        ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled()) << "Carol is in the list and may be edited";
        edit->click();
        // Switching to the form may put another controller in place, so the old pointer is not
        // used past the click.
        pane = main->contactDetailsViewController();
        ASSERT_TRUE(pane && pane->isForm());
    }
    auto* add = pane->findChild<QAbstractButton*>(VQX3AutomationContactDetailsAddCallButtonIdentifier);
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    // Counted after the click, so the added row is the last one. If the contact had one number,
    // the count is now 2 and the new field's identifier ends in 1.
    const int rows = int(pane->endpointsViewController()->callEndpoints().size());
    auto* row = pane->findChild<QLineEdit*>(VQX3AutomationContactDetailsCallRowIdentifier + QString::number(rows - 1));
    ASSERT_TRUE(row);
    QTest::keyClicks(row, QStringLiteral("+15550177777"));
    // Searched from the main window rather than the pane, as Edit was: these buttons belong to the
    // details toolbar.
    auto* done = window->findChild<QPushButton*>(VQX3AutomationContactDetailsToolbarDoneButtonIdentifier);
    ASSERT_TRUE(done && done->isVisible() && done->isEnabled());
    done->click();
    // The pane closing shows that the form was accepted. The stored contact is awaited separately
    // below, because it may change later.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !main->contactDetailsViewController(); }, 10000));
    auto contacts = main->contactsManager();
    ASSERT_TRUE(contacts);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The contacts are read afresh on each poll and matched by id, so the check still
            // works if saving puts a new object in the old one's place.
            for (const auto& contact : contacts->contacts()) {
                if (contact->contactId() == contactId) {
                    for (const auto& endpoint : contact->callEndpoints()) {
                        // Comparing the last ten digits lets the check pass whether normalizing
                        // keeps the "+1" of the typed number, reduces it to "1" or drops it.
                        if (VQX3ContactAddresses::normalizePhoneNumber(endpoint.address())
                                .endsWith(QStringLiteral("5550177777"))) {
                            return true;
                        }
                    }
                }
            }
            return false;
        },
        10000))
        << "the new number is saved";
}

// The search field of the launched program: a typed number shows the call buttons in
// the field's row, and the video button, pressed as a screen reader would, places the
// call; an opened enhanced search grows the bar by its rows.
TEST_F(UnifiedSearchAppTest, TheFieldsOwnButtonsCallTheTypedNumberAndTheEnhancedRowsOpenBelowIt) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
    ASSERT_TRUE(main);
    QWidget* bar = main->dialBarViewController();
    auto* field = bar->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    auto* view = bar->findChild<VQX3UnifiedSearchView*>();
    ASSERT_TRUE(field && view) << "the search's own view is in the dial bar";
    // Measured before anything is typed. Both later height checks, grown and back again, compare
    // with this value.
    const int closedHeight = bar->height();
    field->setFocus();
    QTest::keyClicks(field, SimulatedTelephonyDemo::AnsweringNumber);
    ASSERT_TRUE(view->callVideoButton()->isVisible());
    // The button has to show as soon as the keys are handled, but it may become enabled a little
    // later, so that part is waited for.
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->callVideoButton()->isEnabled(); }, 5000));
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        main->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("unified-search-number.png")));
    }
    // The audio button is pressed through its accessibility interface, with no mouse or key event,
    // so its name and press action are tested as assistive software meets them.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view->callAudioButton());
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Audio Call"));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    ASSERT_TRUE(calls);
    // doAction gives no result, so a session appearing in the manager is the sign that the press
    // placed a call.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !calls->sortedCallSessions().isEmpty(); }, 10000));
    // Placing the call has to empty the field, or the letters typed next would be appended to the
    // number.
    EXPECT_TRUE(field->text().isEmpty());
    calls->sortedCallSessions().first()->endCall();

    QTest::keyClicks(field, QStringLiteral("ca"));
    ASSERT_TRUE(view->enhancedSearchButton()->isVisible());
    // The rows closed by the call's end of the search take their 0.2 s first.
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->enhancedSearchButton()->isEnabled(); }, 2000));
    view->enhancedSearchButton()->click();
    // Any growth counts, so the test does not depend on how tall the rows are or how far they have
    // slid open.
    ASSERT_TRUE(TestSupport::runUntil([&] { return bar->height() > closedHeight; }, 5000))
        << "the rows open below the field";
    if (!folder.isEmpty()) {
        main->mainWindow()->grab().save(QDir(folder).filePath(QStringLiteral("unified-search-enhanced-app.png")));
    }
    // Escape must bring back exactly the height measured at the start. It is polled because the
    // rows take time to close.
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bar->height() == closedHeight; }, 5000));
}
