// The user's own popup over a real presence service: the states it offers, a chosen
// state published, the note published when its editing ends, the menus that follow the
// presence service and the registration, and sign-out.

#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3PresenceTableCellView.h"
#include "Sources/MainWindow/VQX3UserPopupOptionView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3UserPopupWindow.h"
#include "Sources/MainWindow/VQX3UserPopupWindowController.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/MainWindow/VQX3UserPopupView.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <QAccessible>
#include <QAccessibleActionInterface>

#include <gtest/gtest.h>

namespace {

using S = KXPresenceState;
const QString User = QStringLiteral("alice@demo.lorimel.test");

// The presence server kept by the shared deployment. The popup's service talks to the same one, so
// a limit or an availability set through this reference reaches the popup under test.
SimulatedPresenceServer& server() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }

// Holds one popup with the service and manager below it. A test first sets what it needs on the
// server, then calls makePopup(), because nothing is built in SetUp(). Until then view() has no
// popup to ask and must not be called.
class UserPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers false to every configuration key, so no test depends on configured values.
        VQX3PresenceManager::setConfigurationValueProvider([](const QString&) { return QVariant(false); });
        // Signing out is only counted.
        class Environment final : public VQX3SettingsHosts::NeutralApplication {
        public:
            // Keeps a reference to the fixture's counter, not a copy, so this object must not be
            // used after the fixture is gone. TearDown() therefore takes it out of
            // VQX3SettingsHosts again.
            explicit Environment(int& signOuts) : m_signOuts(signOuts) {}
            // Calls the completion before returning, so whatever waits for the logout runs within
            // the same click and a test can check the result without polling.
            void logoutWithCompletionHandler(VQX3SettingsHosts::Completion done) override {
                ++m_signOuts;
                done();
            }

        private:
            int& m_signOuts;
        };
        VQX3SettingsHosts::install(std::make_shared<Environment>(signOuts));
    }
    void TearDown() override {
        // The popup goes first: the lambda it was given reads the manager member through the
        // fixture, so the manager has to outlast it.
        popup.reset();
        // The manager is null when a test stopped before makePopup() created one.
        if (manager) {
            manager->cleanup();
        }
        manager.reset();
        service.reset();
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Application>());
    }
    // The presence service started (or not), then the popup over it.
    void makePopup(bool startService = true) {
        // Called a second time in one test, this replaces the service and the manager, so the
        // earlier popup must already be gone and the earlier manager cleaned up.
        service = KXPresenceService::create(User);
        manager = VQX3PresenceManager::create(service);
        if (startService) {
            service->start();
            // Availability arrives through the event loop, so it is polled. A failing ASSERT here
            // leaves only this helper, which is why callers wrap makePopup() in
            // ASSERT_NO_FATAL_FAILURE.
            ASSERT_TRUE(TestSupport::runUntil([&] { return manager->isPresenceAvailable(); }));
        }
        // The delegate is an empty weak pointer, which is what leaves the popup without a
        // call-features row. The lambda reads the member at each call instead of holding a manager
        // of its own.
        popup = std::make_unique<VQX3UserPopupWindowController>(
            TestSupport::defaultContainerMainWindowSession(), std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate>(),
            [this] { return manager; }, nullptr);
    }
    VQX3UserPopupViewController* view() const { return popup->userPopupViewController(); }
    // The menu's texts in display order, read afresh on each call, so added and removed items show
    // up.
    QStringList titles() const {
        QStringList texts;
        for (QAction* item : view()->presenceMenu()->actions()) {
            texts << item->text();
        }
        return texts;
    }
    // Posts the self-presence notification directly and leaves the server alone, so a test can
    // show states such as OnACall without a call. A manual state of Unspecified means automatic
    // mode, with the overall state as its result: (Unspecified, Away) is "automatic, currently
    // away". The tests check the popup right after this returns, so they rely on the notification
    // being handled during the post.
    void reportSelf(S manual, S overall, const QString& note = QString()) {
        auto presence = std::make_shared<KXPresence>();
        presence->setManualState(manual);
        presence->setOverallState(overall);
        presence->setNote(note);
        NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidReceiveSelfPresenceNotification,
                                                 QVariant::fromValue(KXPresencePtr(presence)));
    }
    // Looks at what the manager holds, not at what the popup shows. There may be no presence yet,
    // hence the null check; publishing takes time, so tests poll this with runUntil.
    bool hasPublished(S state) const {
        return manager->currentPresence() && manager->currentPresence()->manualState() == state;
    }

    // Declared from the bottom layer up. Members are destroyed in reverse order, so the popup
    // would go before the manager and the manager before the service even without TearDown().
    std::shared_ptr<KXPresenceService> service;
    std::shared_ptr<VQX3PresenceManager> manager;
    std::unique_ptr<VQX3UserPopupWindowController> popup;
    int signOuts = 0;
};

} // namespace

TEST_F(UserPopupTest, ItOffersTheAutomaticAndManualStatesAndPublishesTheNoteWhenItsEditingEnds) {
    ASSERT_NO_FATAL_FAILURE(makePopup());
    view()->setUserFirstName(QStringLiteral("Alice"), QStringLiteral("Adams"));
    view()->setUserNumber(QStringLiteral("1001"));
    // The order matters beyond this check: tests pick menu items by position, where 0 is the
    // automatic state, 1 Available, 2 Busy, 3 Away, 4 DoNotDisturb, 5 OutOfOffice and 6 Offline.
    EXPECT_EQ(view()->presenceStates(),
              (QList<S>{S::Unspecified, S::Available, S::Busy, S::Away, S::DoNotDisturb, S::OutOfOffice, S::Offline}));
    EXPECT_TRUE(view()->presenceButton()->isEnabled());
    EXPECT_FALSE(view()->callFeaturesButton()) << "no call-features row without that service";

    // A screen reader opens the states with the button's press action.
    popup->showAt(QPoint(20, 20));
    // Each option slot shows one row; the empty call-features slot takes no room.
    auto* presenceSlot = view()->contentView()->presenceContainerView();
    auto* featuresSlot = view()->contentView()->callFeaturesContainerView();
    ASSERT_TRUE(presenceSlot->contentView());
    EXPECT_TRUE(presenceSlot->contentView()->isAncestorOf(view()->presenceButton()));
    EXPECT_GT(presenceSlot->height(), 0);
    EXPECT_FALSE(featuresSlot->contentView());
    EXPECT_EQ(featuresSlot->height(), 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view()->presenceButton());
    ASSERT_TRUE(accessible && accessible->actionInterface());
    // Goes through the accessibility interface instead of click(), so it fails if the button
    // offers no press action or the action does not open the menu.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(TestSupport::runUntil([&] { return view()->presenceMenu()->isVisible(); }));
    view()->presenceMenu()->hide();

    // Choosing Busy publishes it with the note typed so far; the popup stays open and
    // the location the user had stays.
    view()->noteField()->setText(QStringLiteral("Lab"));
    // Item 2 is Busy. Setting the text above ends no editing, so the note reaches the service only
    // as part of this state change.
    view()->presenceMenu()->actions().at(2)->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return hasPublished(S::Busy); }));
    EXPECT_EQ(manager->currentPresence()->note(), QStringLiteral("Lab"));
    EXPECT_EQ(manager->currentPresence()->locationMode(), 0);
    EXPECT_EQ(view()->presenceButton()->text(), QStringLiteral("Busy"));

    // The header: the name on its two lines, the number whole in its tooltip.
    EXPECT_EQ(view()->nameUpperPartTextField()->text(), QStringLiteral("Alice"));
    EXPECT_EQ(view()->nameLowerPartTextField()->text(), QStringLiteral("Adams"));
    EXPECT_EQ(view()->contentView()->numberTooltip(), QStringLiteral("1001"));
    view()->setUserNumber(QString());
    EXPECT_TRUE(view()->numberTextField()->text().isEmpty());
    EXPECT_EQ(view()->contentView()->numberTooltip(), QStringLiteral("1001")) << "an empty number keeps the tooltip";
    EXPECT_EQ(view()->width(), 270);
    TestSupport::processEvents();
    // Compares a corner pixel with the one at (51, 59), halfway down the 118 pixel high header. It
    // proves only that the two differ, not which picture is drawn where.
    const QImage header = view()->grab(QRect(0, 0, 270, 118)).toImage();
    EXPECT_NE(header.pixelColor(5, 5), header.pixelColor(14 + 37, 59)) << "the round picture on the faded one";
    // Saves a picture for looking at only when the variable names a folder; the test's result does
    // not depend on it.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        view()->grab().save(QDir(folder).filePath(QStringLiteral("user-popup.png")));
    }

    // Escape while typing: the window ends the editing first, so the note goes out.
    view()->noteField()->setFocus();
    // The field still holds "Lab" with the cursor at its end, and plain setFocus() selects
    // nothing, so the typed text is appended and gives "Lab until four".
    QTest::keyClicks(view()->noteField(), QStringLiteral(" until four"));
    QTest::keyClick(view()->noteField(), Qt::Key_Escape);
    EXPECT_FALSE(popup->userPopupWindow()->isVisible());
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return manager->currentPresence()->note() == QStringLiteral("Lab until four"); }));
    // Publishing a note on its own must leave the chosen state as it was.
    EXPECT_EQ(manager->currentPresence()->manualState(), S::Busy);

    // The picture closes the popup; sign-out closes it and signs out.
    popup->showAt(QPoint(20, 20));
    view()->contentView()->avatarButton()->click();
    EXPECT_FALSE(popup->userPopupWindow()->isVisible());
    popup->showAt(QPoint(20, 20));
    view()->signOutButton()->click();
    // No polling is needed, since the installed Environment counts and completes within the click.
    EXPECT_EQ(signOuts, 1);
    EXPECT_FALSE(popup->userPopupWindow()->isVisible());
}

TEST_F(UserPopupTest, TheAutomaticItemTellsTheStateItProducedAndOnACallSelectsNothing) {
    ASSERT_NO_FATAL_FAILURE(makePopup());
    QMenu* menu = view()->presenceMenu();
    // The automatic item's title before any report, kept to check that the "(Auto)" form is later
    // taken back.
    const QString automatic = VQX3Presence::presenceTitleForState(S::Unspecified);
    reportSelf(S::Unspecified, S::Away);
    EXPECT_EQ(menu->actions().first()->text(),
              VQX3Presence::presenceTitleForState(S::Away) + QStringLiteral(" (Auto)"));
    // Compares the action itself and not its text, so the existing item has to be retitled and
    // selected, not replaced by another one.
    EXPECT_EQ(view()->presenceView()->selectedItem(), menu->actions().first());
    EXPECT_EQ(view()->presenceButton()->text(), menu->actions().first()->text());

    reportSelf(S::DoNotDisturb, S::DoNotDisturb);
    EXPECT_EQ(menu->actions().first()->text(), automatic) << "a manual state: the plain automatic title";
    ASSERT_TRUE(view()->presenceView()->selectedItem());
    // Each item carries its state as an integer in its data, which identifies it whatever its
    // title says.
    EXPECT_EQ(view()->presenceView()->selectedItem()->data().toInt(), int(S::DoNotDisturb));

    reportSelf(S::OnACall, S::OnACall);
    EXPECT_FALSE(view()->presenceView()->selectedItem()) << "on a call has no item of its own";
    // Seven is the automatic item plus six manual states. An extra call item appears only when
    // automatic mode is not allowed, as the next test shows.
    EXPECT_EQ(menu->actions().size(), 7) << "and none is added";

    // No presence: the unavailable note, the menu as it was.
    NotificationCenter::defaultCenter().post(VQX3PresenceManager::DidReceiveSelfPresenceNotification,
                                             QVariant::fromValue(KXPresencePtr()));
    EXPECT_EQ(view()->noteField()->text(), QStringLiteral("Presence service unavailable"));
    EXPECT_FALSE(view()->noteField()->isEnabled());
    EXPECT_EQ(menu->actions().size(), 7);
}

TEST_F(UserPopupTest, WithoutTheAutomaticModeACallAddsItsOwnItemUntilItEnds) {
    // Has to come before makePopup(), so that the service already starts under this rule and the
    // first menu is built without the automatic item.
    server().setAutomaticModeAllowed(User, false);
    ASSERT_NO_FATAL_FAILURE(makePopup());
    QStringList expected;
    for (S state : {S::Available, S::Busy, S::Away, S::DoNotDisturb, S::OutOfOffice, S::Offline}) {
        expected << VQX3Presence::presenceTitleForState(state);
    }
    EXPECT_EQ(titles(), expected) << "the manual states only";

    reportSelf(S::Busy, S::OnACall);
    // The call item goes in front, so every manual state moves down by one position while the call
    // lasts.
    EXPECT_EQ(titles(), QStringList{VQX3Presence::presenceTitleForState(S::OnACall)} + expected);
    EXPECT_EQ(view()->presenceButton()->text(), VQX3Presence::presenceTitleForState(S::Busy))
        << "the selection follows the manual state's title";
    // The same report again must not add a second call item: six manual states and one call item
    // make seven.
    reportSelf(S::Busy, S::OnACall);
    EXPECT_EQ(titles().size(), 7) << "added once";
    // Only the overall state changes here, from OnACall to Busy, so it is the overall state that
    // decides whether the call item is there.
    reportSelf(S::Busy, S::Busy);
    EXPECT_EQ(titles(), expected) << "and gone when the call ends";
    EXPECT_EQ(view()->presenceButton()->text(), VQX3Presence::presenceTitleForState(S::Busy));
}

TEST_F(UserPopupTest, TheRowFollowsThePresenceServiceAndTheRegistration) {
    // The popup is built over a service that has not started, so the row must appear later through
    // notifications and not in the constructor.
    ASSERT_NO_FATAL_FAILURE(makePopup(false));
    EXPECT_FALSE(view()->presenceView()) << "no presence row before the service";
    // The popup window is not shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the view would be shown along with its parent.
    EXPECT_FALSE(view()->contentView()->noteBackgroundImageView()->isVisibleTo(view()));

    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return view()->presenceView() != nullptr; }));
    EXPECT_EQ(view()->presenceView()->menu(), view()->presenceMenu());
    EXPECT_TRUE(view()->presenceButton()->isEnabled());
    EXPECT_TRUE(view()->contentView()->noteBackgroundImageView()->isVisibleTo(view()));
    EXPECT_TRUE(view()->noteField()->isEnabled());

    // The service goes: a disabled one-item menu and the unavailable note.
    server().setAvailable(User, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view()->presenceButton()->isEnabled(); }));
    // The row has three separate menus, for states, no presence service and no registration, and
    // swaps between them. Comparing pointers shows which one is in use.
    EXPECT_EQ(view()->presenceView()->menu(), view()->unavailablePresenceMenu());
    EXPECT_EQ(view()->noteField()->text(), QStringLiteral("Presence service unavailable"));

    // The registration fails: "Not signed in", in the menu and in an enabled field,
    // whose text is never published as a note.
    NotificationCenter::defaultCenter().post(VQX3UserDidFailToRegisterNotification);
    EXPECT_EQ(view()->presenceView()->menu(), view()->unavailableSipMenu());
    EXPECT_EQ(view()->presenceButton()->text(), QStringLiteral("Not signed in"));
    EXPECT_FALSE(view()->presenceButton()->isEnabled());
    EXPECT_EQ(view()->noteField()->text(), QStringLiteral("Not signed in"));
    EXPECT_TRUE(view()->noteField()->isEnabled());
    // Hands the placeholder text straight to the handler for a changed note, as if the user had
    // ended editing in the enabled field.
    view()->presenceNoteDidChange(view()->noteField()->text());
    // No presence at all and a presence with an empty note both count as nothing published.
    EXPECT_EQ(manager->currentPresence() ? manager->currentPresence()->note() : QString(), QString());

    // Registered again: the full menu, enabled.
    NotificationCenter::defaultCenter().post(VQX3UserDidRegisterNotification);
    // The server is still set to unavailable at this point, so the registration notification alone
    // brings the full menu back.
    EXPECT_EQ(view()->presenceView()->menu(), view()->presenceMenu());
    EXPECT_TRUE(view()->presenceButton()->isEnabled());

    // Sign-out: back to the signed-out look; the next availability builds a new row.
    popup->cleanup();
    // cleanup() takes the row away but keeps the controller, which goes on listening: the
    // availability change below builds a row again without a new popup.
    EXPECT_FALSE(view()->presenceView());
    EXPECT_EQ(view()->noteField()->text(), QStringLiteral("Not signed in"));
    EXPECT_TRUE(view()->numberTextField()->text().isEmpty());
    EXPECT_TRUE(view()->nameUpperPartTextField()->text().isEmpty());
    server().setAvailable(User, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return view()->presenceView() != nullptr; }));
    EXPECT_TRUE(view()->presenceButton()->isEnabled());
}

TEST_F(UserPopupTest, TheNoteKeepsToTheLengthTheServiceTakes) {
    // With a limit of 5 the typed "abcdefgh" stops at "abcde". A limit of 0 means unlimited, so
    // all eight characters stay.
    for (const auto& [limit, typed, kept] :
         {std::tuple{5, "abcdefgh", "abcde"}, std::tuple{0, "abcdefgh", "abcdefgh"} /* no limit named */}) {
        SCOPED_TRACE(limit);
        // Set before makePopup(), so the service of this round starts with the limit.
        server().setNoteMaxTextLength(User, limit);
        ASSERT_NO_FATAL_FAILURE(makePopup());
        view()->presenceMenu()->actions().at(1)->trigger();
        // Waits for a published state first, so a current presence exists to carry the note
        // checked below.
        ASSERT_TRUE(TestSupport::runUntil([&] { return hasPublished(S::Available); }));
        popup->showAt(QPoint(20, 20), true);
        ASSERT_TRUE(TestSupport::runUntil([&] { return view()->noteField()->hasFocus(); }));
        view()->noteField()->clear();
        // Types key by key, as a user does, into a field emptied beforehand, so only these
        // characters count towards the limit.
        QTest::keyClicks(view()->noteField(), QString::fromLatin1(typed));
        EXPECT_EQ(view()->noteField()->text(), QString::fromLatin1(kept));
        popup->userPopupWindow()->hide();
        const QString expected = QString::fromLatin1(kept);
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return manager->currentPresence() && manager->currentPresence()->note() == expected;
        })) << "hiding ends the editing, which publishes";
        // The same order as in TearDown(), so the next round can build anew. After the last round
        // TearDown() calls cleanup() on this manager again, which therefore has to accept a second
        // call.
        popup.reset();
        manager->cleanup();
    }
}

TEST_F(UserPopupTest, TheStatesAreChoiceCellsThatMarkTheCurrentOneAndChooseOnAClickOrReturn) {
    ASSERT_NO_FATAL_FAILURE(makePopup());
    QMenu* menu = view()->presenceMenu();
    // Gives null instead of failing when the row is out of range, the action is not a
    // QWidgetAction or its widget is of another type: value() returns null past the end and both
    // casts pass null on.
    const auto cellOf = [&](int row) {
        auto* item = qobject_cast<QWidgetAction*>(menu->actions().value(row));
        return item ? dynamic_cast<VQX3PresenceTableCellView*>(item->defaultWidget()) : nullptr;
    };
    // Lists every marked row, so a mark left behind on an old choice is noticed too. isHidden() is
    // used because the menu may be closed, when isVisible() would be false for each cell.
    const auto marked = [&] {
        QList<int> rows;
        for (int row = 0; row < menu->actions().size(); ++row) {
            if (cellOf(row) && !cellOf(row)->activePresenceImage()->isHidden()) {
                rows << row;
            }
        }
        return rows;
    };
    ASSERT_TRUE(cellOf(2));
    EXPECT_EQ(cellOf(2)->presenceTitleTextField()->text(), VQX3Presence::presenceTitleForState(S::Busy));
    EXPECT_FALSE(cellOf(2)->presenceIconImage()->pixmap().isNull());
    EXPECT_EQ(cellOf(2)->presenceTitleTextField()->palette().color(QPalette::WindowText),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));

    reportSelf(S::Away, S::Away);
    EXPECT_EQ(marked(), QList<int>{3}) << "only the current choice carries the mark";
    reportSelf(S::Unspecified, S::Busy);
    // The mark follows the manual state: Unspecified marks row 0, although the overall state is
    // Busy, which has row 2.
    EXPECT_EQ(marked(), QList<int>{0});
    EXPECT_EQ(cellOf(0)->presenceTitleTextField()->text(),
              VQX3Presence::presenceTitleForState(S::Busy) + QStringLiteral(" (Auto)"))
        << "the retitled automatic item shows in its cell";

    // The pointer over a cell lights it; leaving it gives the row colour back.
    popup->showAt(QPoint(20, 20));
    view()->presenceButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->isVisible() && cellOf(5)->isVisible(); }));
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        menu->grab().save(QDir(folder).filePath(QStringLiteral("user-popup-presence-menu.png")));
    }
    // The enter and leave events are built and sent to the cell directly, so the result does not
    // depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(cellOf(5), &enter);
    EXPECT_EQ(cellOf(5)->highlightedColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cellOf(5), &leave);
    EXPECT_EQ(cellOf(5)->highlightedColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ContactListRowBackgroundColor")));

    // A click on a cell closes the menu and publishes its state.
    QTest::mouseClick(cellOf(4), Qt::LeftButton);
    // The menu has to be closed by the time the click returns; only the publishing is waited for.
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] { return hasPublished(S::DoNotDisturb); }));
    EXPECT_EQ(view()->presenceButton()->text(), VQX3Presence::presenceTitleForState(S::DoNotDisturb));
    EXPECT_EQ(marked(), QList<int>{4});

    // From the keyboard: Down to a state, Return chooses it.
    view()->presenceButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->isVisible(); }));
    // Makes Available the active item directly, so the Return key sent to the menu has a definite
    // item to choose.
    menu->setActiveAction(menu->actions().at(1));
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return hasPublished(S::Available); }));
    EXPECT_FALSE(menu->isVisible());
}
