/*
 * Tests searching for room systems, connecting to them and disconnecting, through the list window,
 * its menu and the conference's controls. Two fixtures put the same list window over different
 * managers, one for Tovrel and one for the Drovik link of a conference, both answered by
 * simulations that record the requests they get. A test presses a control, waits with runUntil()
 * for the outcome and then compares the states and the recorded requests. A fake pactl sets the
 * speaker volume, which decides whether a search first asks about a muted speaker. An alert has to
 * be closed before the next is awaited, since openAlert() waits for exactly one.
 */
#include "support/TestSupport.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/RoomSystems/SimulatedDrovikLink.h"
#include "Platform/Simulation/RoomSystems/SimulatedRoomSystems.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDrovik.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/RoomSystems/VQX3RoomSystemControlsViewController.h"
#include "Sources/RoomSystems/VQX3RoomSystemDrovikManager.h"
#include "Sources/RoomSystems/VQX3RoomSystemListWindowController.h"
#include "Sources/RoomSystems/VQX3RoomSystemTovrelManager.h"
#include "Sources/RoomSystems/VQX3TovrelMenuController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {

// Looked up again on each call, so no reference taken before a fixture resets the shared instances
// stays in use.
SimulatedDrovikLink& drovikLink() { return SimulatedDeployment::shared().store<SimulatedDrovikLink>(); }

SimulatedRoomSystems& rooms() { return SimulatedDeployment::shared().store<SimulatedRoomSystems>(); }

// Presses through the accessibility interface, which also proves that the button offers a press
// action. The spy is connected first, so a click that comes at once isn't missed. A failed
// assertion leaves just this helper, and the calling test goes on.
void press(QAbstractButton* control) {
    ASSERT_TRUE(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The count is looked at before waiting: wait() needs a further signal and would time out if
    // the click had already come.
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// The search control pressed as a screen reader presses it.
void press(VQX3ContinuousActionController* control) {
    ASSERT_TRUE(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// A pactl that reports the volume given and logs what it is asked to set.
QString installVolume(const QString& percent) {
    // The percentage is part of the file name, so requests made at volume 0 and at volume 40 end
    // up in different logs.
    const QString log = TestSupport::homeDirectory() + QStringLiteral("/pactl-") + percent + QStringLiteral(".log");
    // The first argument replaces %1 and the log path %2; the percent sign after %1 stays as text,
    // so 40 is reported as 40%. The sink is always reported as not muted, so a muted speaker is
    // played by volume 0. A command the script doesn't know fails instead of giving an empty
    // answer.
    TestSupport::installFakeTool(
        QStringLiteral("pactl"),
        QStringLiteral("#!/bin/sh\ncase \"$*\" in\n"
                       "'get-default-sink') echo 'sink.test';;\n"
                       "'get-sink-mute @DEFAULT_SINK@') echo 'Mute: no';;\n"
                       "'get-sink-volume @DEFAULT_SINK@') echo 'Volume: front-left: 0 /  %1% / 0 dB';;\n"
                       "set-*) echo \"$*\" >> '%2';;\n"
                       "*) exit 1;;\nesac\n")
            .arg(percent, log));
    return log;
}

QStringList volumeRequests(const QString& log) {
    // The script creates the log with its first set command, so a missing file means that nothing
    // has been set yet.
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                          : QStringList();
}

// Waits for exactly one open alert and returns it. If none appears in time the result is null,
// which the callers assert on.
std::shared_ptr<VQX3Alert> openAlert() {
    auto& alerts = VQX3AlertHandler::sharedInstance();
    EXPECT_TRUE(runUntil([&] { return alerts.openAlerts().size() == 1; }));
    return alerts.openAlerts().value(0);
}

// Finds the visible PIN prompt, whether its controller is a child of a top-level window or is that
// window itself. Returns null when none shows up in time.
VQX3InputAlertViewController* pinPrompt() {
    VQX3InputAlertViewController* found = nullptr;
    runUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* controller = top->isVisible() ? top->findChild<VQX3InputAlertViewController*>() : nullptr;
            if (controller || (controller = qobject_cast<VQX3InputAlertViewController*>(top))) {
                // The cast in the condition also accepts a hidden window, so visibility is tested
                // again; a prompt that has been closed but not deleted isn't taken for a new one.
                found = top->isVisible() ? controller : nullptr;
            }
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

// Sets up two room systems that a search lists in this order: row 0, Harbour, connects without a
// PIN, and row 1, Lighthouse, wants 4711.
struct RoomSystemListTest : ::testing::Test {
    void SetUp() override {
        // Comes first, so that the rooms and the list window below belong to instances made for
        // this test.
        resetSharedInstances();
        rooms().addRoomSystem({QStringLiteral("Harbour Room"), QStringLiteral("10.20.0.31"), QString()});
        rooms().addRoomSystem(
            {QStringLiteral("Lighthouse Room"), QStringLiteral("10.20.0.32"), QStringLiteral("4711")});
        list = VQX3RoomSystemListWindowController::tovrelSharingWindowController();
        // Alerts need a visible window as their host, so the list is shown before a test can cause
        // one.
        list->showWindow();
        processEvents();
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion, which may have left alerts open. They are
        // answered here so that they don't reach the next test.
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            alert->pressButton(1);
        }
        list->cleanUp();
        list.reset();
    }
    std::shared_ptr<VQX3RoomSystemTovrelManager> manager() const {
        return std::static_pointer_cast<VQX3RoomSystemTovrelManager>(list->roomSystemManager());
    }
    QStringList rows() const {
        QStringList titles;
        for (const auto& row : list->itemList()) {
            titles << row.title();
        }
        return titles;
    }
    void search() {
        press(list->retrieveActionController());
        // Right after the press the discovery may not have begun, so the list must have a row as
        // well. A search that finds nothing meets this too, through its placeholder row.
        ASSERT_TRUE(runUntil([&] { return !manager()->discoveryInProgress() && !list->itemList().isEmpty(); }));
    }
    std::shared_ptr<VQX3RoomSystemListWindowController> list;
};

TEST(RoomSystemRules, TheStreamResolutionTouchesTheFullHdBox) {
    // The screen is scaled to fit 1920 x 1080 and fractions are cut off. For 1440 x 900 the
    // factors are 1.333 and 1.2; the smaller gives 1728 x 1080. For 1366 x 768 the width decides,
    // and 1079.47 becomes 1079. For 1680 x 1050 the exact width is 1728, but the floating-point
    // product falls just short and is cut to 1727. No screen, or one without width, gives 640 x
    // 480.
    const std::pair<std::optional<QSizeF>, QSize> cases[] = {
        {QSizeF(1440, 900), {1728, 1080}},  {QSizeF(2560, 1440), {1920, 1080}}, {QSizeF(1366, 768), {1920, 1079}},
        {QSizeF(1680, 1050), {1727, 1080}}, {std::nullopt, {640, 480}},         {QSizeF(0, 900), {640, 480}},
    };
    for (const auto& [screen, expected] : cases) {
        EXPECT_EQ(VQX3RoomSystemTovrelManager::resolutionForScreen(screen), expected);
    }
    const auto config = VQX3RoomSystemTovrelManager::defaultConfig(QSizeF(1440, 900));
    EXPECT_EQ(config->streamName(), "tovrel.264");
    EXPECT_EQ(config->rtspPortRange()->min(), 12000);
    EXPECT_EQ(config->rtspPortRange()->max(), 13000);
    // The manager's own cancellation error and code 9 of KXErrorDomain are kept from the user;
    // code 8 of RZTovrelErrorDomain is presented.
    EXPECT_FALSE(VQX3RoomSystemListWindowController::shouldPresentError(
        VQX3RoomSystemSharingManager::operationCancelledByUserError()));
    EXPECT_FALSE(VQX3RoomSystemListWindowController::shouldPresentError(Error(QStringLiteral("KXErrorDomain"), 9)));
    EXPECT_TRUE(
        VQX3RoomSystemListWindowController::shouldPresentError(Error(QStringLiteral("RZTovrelErrorDomain"), 8)));
}

TEST_F(RoomSystemListTest, AMutedSearchAsksRaisesTheVolumeAndPutsItBackThenANothingFoundSearchShowsThePlaceholder) {
    // Installed before the press, because the search reads the volume first. The fake says "Mute:
    // no" with 0%, so a volume of zero alone is enough for the question.
    const QString state = installVolume(QStringLiteral("0"));
    press(list->retrieveActionController());
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->message().startsWith("Your speaker seems to be muted"));
    // Button 0 agrees to raising the volume, and the search goes on from there.
    alert->pressButton(0);
    ASSERT_TRUE(runUntil([&] { return !manager()->discoveryInProgress() && list->itemList().size() == 2; }));
    EXPECT_EQ(rows(), QStringList({"Harbour Room", "Lighthouse Room"}));
    // Raised to full for the search, muted again once it ended.
    ASSERT_TRUE(runUntil([&] { return volumeRequests(state).size() == 3; }));
    // The order is part of the check: up to 100%, unmuted, and muted once the search is over. As
    // the volume was 0 before, it is put back by muting and not by setting a level.
    EXPECT_EQ(volumeRequests(state), QStringList({"set-sink-volume @DEFAULT_SINK@ 100%",
                                                  "set-sink-mute @DEFAULT_SINK@ 0", "set-sink-mute @DEFAULT_SINK@ 1"}));
    // -1 means that no earlier volume is waiting to be put back.
    EXPECT_EQ(manager()->previousVolumeLevel(), -1.0);
    EXPECT_EQ(manager()->serverState(), VQX3RoomSystemTovrelManager::ServerState::Stopped);

    rooms().removeAllRoomSystems();
    // At 40% the search starts without a question. The new fake logs to another file, so the three
    // requests above stay as they are.
    installVolume(QStringLiteral("40"));
    press(list->retrieveActionController());
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    // The list still had two rows from the first search, so a size of one means that the
    // placeholder has taken their place.
    ASSERT_TRUE(runUntil([&] { return !manager()->discoveryInProgress() && list->itemList().size() == 1; }));
    EXPECT_EQ(rows(), QStringList{"No endpoint detected"});
    EXPECT_FALSE(list->itemList().first().enabled());
    // Goes past the table and asks the controller itself, which has to refuse a disabled row too.
    list->connectToRow(0);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnected);
}

TEST_F(RoomSystemListTest, TheMenuMakesTheListWindowOnlyWhenOneOfItsItemsOpensIt) {
    // Stays null until the first callback has run. The second callback hands it out, so the menu
    // can look for an existing list window without causing one to be made.
    std::shared_ptr<VQX3RoomSystemListWindowController> made;
    int makes = 0;
    VQX3TovrelMenuController menu(
        [&] {
            ++makes;
            made = list;
            return list;
        },
        [&] { return made; });
    // Emitted by hand, which updates the menu without popping it up. With no list window yet the
    // menu reads as disconnected: searching is possible and there is no disconnect item.
    emit menu.tovrelActionsMenu()->aboutToShow();
    EXPECT_EQ(makes, 0);
    EXPECT_TRUE(menu.searchForEndpointsMenuItem()->isEnabled());
    EXPECT_FALSE(menu.tovrelActionsMenu()->actions().contains(menu.disconnectTovrelMenuItem()));
    menu.enterManualLocationMenuItem()->trigger();
    EXPECT_EQ(makes, 1);
    EXPECT_TRUE(list->window()->isVisible());
}

// Both menu actions have the container's window manager show the one Tovrel list
// window (there is no other way to it), then set its manual-entry area.
TEST_F(RoomSystemListTest, TheMenuShowsTheListWindowThroughTheWindowManager) {
    struct Windows : VQX3Assembly {
        QString assemblyName() const override { return QStringLiteral("TovrelMenuWindows"); }
        QList<VQX3Definition> definitions() const override {
            return {VQX3Definition::withClass<VQX3WindowManager>(
                QStringLiteral("windowManager"), VQX3Scope::LazySingleton, [](VQX3Resolution&) {
                    return std::make_shared<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
                })};
        }
    };
    VQX3Container::containerWithAssemblies({std::make_shared<Windows>()})->makeDefault();
    // Stands in for the main window's part in showing the list. It counts the calls, so a window
    // shown by another way would be noticed by an unchanged count.
    struct TheListWindow : VQX3MainWindowHosts::RoomSystems {
        void fillTovrelMenu(QMenu*) override {}
        void showTovrelListWindow() override {
            ++shows;
            list->showWindow();
        }
        std::shared_ptr<VQX3RoomSystemListWindowController> list;
        int shows = 0;
    };
    auto windows = std::make_shared<TheListWindow>();
    windows->list = list;
    // Both the container and this host have to be in place before an item is triggered, since the
    // triggered action goes through them.
    VQX3MainWindowHosts::install(windows);
    VQX3TovrelMenuController menu([this] { return list; });
    const struct {
        // Manual entry comes first on purpose: it opens the area, so the search item in the second
        // round has to close it again to pass.
        QAction* item;
        bool manualEntry;
    } actions[] = {{menu.enterManualLocationMenuItem(), true}, {menu.searchForEndpointsMenuItem(), false}};
    for (const auto& action : actions) {
        SCOPED_TRACE(action.item->text().toStdString());
        // Hidden again in each round, so that the visibility checked below comes from this round's
        // action.
        list->window()->hide();
        const int shows = windows->shows;
        action.item->trigger();
        EXPECT_EQ(windows->shows, shows + 1);
        EXPECT_TRUE(list->window()->isVisible());
        EXPECT_EQ(list->manualEndpointInputViewExpanded(), action.manualEntry);
    }
}

TEST_F(RoomSystemListTest, ConnectingAsksForThePinOnceAndTheMenuFollowsTheConnection) {
    installVolume(QStringLiteral("40"));
    search();
    VQX3TovrelMenuController menu([this] { return list; });
    list->connectToRow(1); // Lighthouse wants its PIN
    // The state changes within the call, before the simulation has answered, and the list is
    // locked at the same moment.
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Connecting);
    EXPECT_FALSE(list->roomSystemList()->isEnabled());
    // Called by hand because the menu is never opened here. While connecting it offers neither a
    // new search nor a disconnection.
    menu.menuNeedsUpdate();
    EXPECT_FALSE(menu.searchForEndpointsMenuItem()->isEnabled());
    EXPECT_FALSE(menu.tovrelActionsMenu()->actions().contains(menu.disconnectTovrelMenuItem()));
    auto* prompt = pinPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->titleLabel()->text(), "Enter PIN presented by\nEndpoint Lighthouse Room");
    QTest::keyClicks(prompt->textView(), QStringLiteral("4711"));
    prompt->okButton()->click();
    ASSERT_TRUE(runUntil([&] { return list->connected(); }));
    // The first attempt carries no PIN, shown by nothing after the slash. Its refusal brings up
    // the prompt, and the second attempt carries what was typed.
    EXPECT_EQ(rooms().connectAttempts(), QStringList({"10.20.0.32/", "10.20.0.32/4711"}));
    EXPECT_FALSE(list->window()->isVisible()); // a connection closes the window

    menu.menuNeedsUpdate();
    ASSERT_EQ(menu.tovrelActionsMenu()->actions().value(0), menu.disconnectTovrelMenuItem());
    EXPECT_TRUE(menu.disconnectTovrelMenuItem()->isEnabled());
    EXPECT_FALSE(menu.enterManualLocationMenuItem()->isEnabled());
    menu.disconnectTovrelMenuItem()->trigger();
    // Triggering just starts the disconnection; the end of it arrives later and is waited for.
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnecting);
    ASSERT_TRUE(
        runUntil([&] { return manager()->connectionStatus() == VQX3RoomSystemConnectionStatus::Disconnected; }));
    menu.menuNeedsUpdate();
    EXPECT_FALSE(menu.tovrelActionsMenu()->actions().contains(menu.disconnectTovrelMenuItem()));
    EXPECT_TRUE(rooms().connectedAddress().isEmpty());
}

TEST_F(RoomSystemListTest, AWrongPinFailsAfterOnePromptAndACancelledPromptShowsNothing) {
    installVolume(QStringLiteral("40"));
    search();
    list->connectToRow(1);
    auto* prompt = pinPrompt();
    ASSERT_TRUE(prompt);
    QTest::keyClicks(prompt->textView(), QStringLiteral("0000"));
    prompt->okButton()->click();
    auto alert = openAlert(); // the room system's refusal, no second prompt
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnected);
    EXPECT_FALSE(manager()->currentRoomSystemInfo());
    // One attempt without a PIN and one with 0000. A third would mean that the refusal had led to
    // another try.
    EXPECT_EQ(rooms().connectAttempts().size(), 2);

    list->connectToRow(1);
    prompt = pinPrompt();
    ASSERT_TRUE(prompt);
    prompt->cancelButton()->click();
    ASSERT_TRUE(
        runUntil([&] { return manager()->connectionStatus() == VQX3RoomSystemConnectionStatus::Disconnected; }));
    // Gives an alert that is still on its way the chance to open before its absence is checked.
    processEvents();
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}

TEST_F(RoomSystemListTest, AFailureInjectedAtEachStepIsShown) {
    installVolume(QStringLiteral("40"));
    // Both failures come out of the same press on the search control, so the loop needs no
    // connection.
    const std::pair<SimulatedRoomSystems::Step, int> steps[] = {
        {SimulatedRoomSystems::Step::Start, 2},
        {SimulatedRoomSystems::Step::Discover, 11},
    };
    for (const auto& [step, code] : steps) {
        rooms().failNext(step, code);
        press(list->retrieveActionController());
        auto alert = openAlert();
        ASSERT_TRUE(alert) << code;
        alert->pressButton(0);
        // The closed alert has to leave the list first; otherwise the next openAlert() could
        // return it or see two.
        ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    }
    search();
    rooms().failNext(SimulatedRoomSystems::Step::Connect, 8);
    // Row 0 wants no PIN, so the alert comes from the injected failure with no prompt in between.
    list->connectToRow(0);
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));

    // A typed address is remembered and connects; a refused disconnection keeps it.
    press(list->manualEntryToggle());
    list->addressTextField()->setText(QStringLiteral("10.20.0.31"));
    press(list->connectButton());
    // Read before the connection is up: the address is remembered when connecting is asked for,
    // not when it succeeds.
    EXPECT_EQ(VQX3AccountDefaults::lastUsedRoomSystemIP(), "10.20.0.31");
    ASSERT_TRUE(runUntil([&] { return list->connected(); }));
    rooms().failNext(SimulatedRoomSystems::Step::Disconnect, 5);
    list->showWindow(); // the connection closed it; its alerts need a host
    list->disconnectIncludingRoomSystem(false);
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    // The refusal leaves both the connection and the room system's details in place, so the
    // connection can still be ended afterwards.
    EXPECT_TRUE(list->connected());
    EXPECT_TRUE(manager()->currentRoomSystemInfo());
    // The room system ends it from its side.
    rooms().endConnectionRemotely();
    ASSERT_TRUE(runUntil([&] { return !list->connected(); }));
}

TEST_F(RoomSystemListTest, ARestartAskedForWhileAStartIsPendingTakesThatStartOver) {
    int first = 0;
    int second = 0;
    manager()->restartServerWithCompletion([&](const std::optional<Error>&) { ++first; });
    // Asked for before the event loop has had a turn, so the start from the first call is still
    // pending. It takes over that start, and the first completion is dropped without being called.
    manager()->restartServerWithCompletion([&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        ++second;
    });
    ASSERT_TRUE(runUntil([&] { return second == 1; }));
    // One more turn of the loop, in which a late call of the first completion or a repeated second
    // one would be counted.
    processEvents();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(RoomSystemListTest, ThePointerLightsEnabledRowsAndAClickOnARowConnectsToIt) {
    installVolume(QStringLiteral("40"));
    // With no room system left, the search gives the disabled placeholder row that the first half
    // of the test needs.
    rooms().removeAllRoomSystems();
    search();
    ASSERT_EQ(rows(), QStringList{"No endpoint detected"});
    VQX3ClickableTableView* table = list->roomSystemList();
    ASSERT_TRUE(table->reportsHoverEvents());
    // Reads the state from the model by role. The index is made anew on each call, because a
    // search changes the rows.
    auto state = [&](int row) {
        return VQX3RoomSystemListWindowController::RowState(
            table->model()->index(row, 0).data(VQX3RoomSystemListWindowController::StateRole).toInt());
    };
    auto centre = [&](int row) { return table->visualRect(table->model()->index(row, 0)).center(); };
    using State = VQX3RoomSystemListWindowController::RowState;
    // The placeholder neither lights up nor connects.
    QTest::mouseMove(table->viewport(), centre(0));
    EXPECT_EQ(state(0), State::Dimmed);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(0));
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnected);

    rooms().addRoomSystem({QStringLiteral("Harbour Room"), QStringLiteral("10.20.0.31"), QString()});
    // Unlike in SetUp, Lighthouse gets no PIN here, so the click on its row connects without a
    // prompt.
    rooms().addRoomSystem({QStringLiteral("Lighthouse Room"), QStringLiteral("10.20.0.32"), QString()});
    search();
    ASSERT_EQ(rows(), QStringList({"Harbour Room", "Lighthouse Room"}));
    // The pointer already rests on the centre of row 0 from the placeholder check, so the offset
    // of 4 makes this a real move.
    QTest::mouseMove(table->viewport(), centre(0) + QPoint(4, 0));
    EXPECT_EQ(state(0), State::Hovered);
    QTest::mouseMove(table->viewport(), centre(1));
    EXPECT_EQ(state(0), State::Idle);
    EXPECT_EQ(state(1), State::Hovered);
    // Below the last row: the row left goes back to normal, and a click there does nothing.
    const QPoint below(centre(1).x(), table->visualRect(table->model()->index(1, 0)).bottom() + 20);
    QTest::mouseMove(table->viewport(), below);
    EXPECT_EQ(state(1), State::Idle);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnected);

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Connecting);
    // While connecting every row is grey and the table reports nothing.
    EXPECT_FALSE(table->userInteractionEnabled());
    EXPECT_EQ(state(0), State::Dimmed);
    QTest::mouseMove(table->viewport(), centre(0));
    EXPECT_EQ(state(0), State::Dimmed);
    ASSERT_TRUE(runUntil([&] { return list->connected(); }));
    EXPECT_EQ(rooms().connectedAddress(), "10.20.0.32");
}

TEST_F(RoomSystemListTest, TheListWindowLooksRight) {
    installVolume(QStringLiteral("40"));
    search();
    list->setManualEndpointInputViewExpanded(true);
    processEvents();
    // With the variable set, a picture of the window is saved there for someone to look at;
    // without it the test checks just the title.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        list->window()->grab().save(folder + QStringLiteral("/room-system-list.png"));
    }
    EXPECT_EQ(list->retrieveActionController()->titleLabel()->text(), "Search for Endpoints");
}

TEST_F(RoomSystemListTest, TheSearchControlSpinsWhileASearchRunsAndTakesTheKeyboard) {
    installVolume(QStringLiteral("40"));
    VQX3ContinuousActionController* control = list->retrieveActionController();
    // Finds the control by its object name, as an automation does, and makes sure that it is the
    // one the controller uses.
    ASSERT_EQ(
        list->window()->findChild<VQX3ContinuousActionController*>(VQX3AutomationRoomSystemSearchButtonIdentifier),
        control);
    EXPECT_FALSE(control->spinnerAnimating());
    EXPECT_EQ(control->titleLabel()->text(), "Search for Endpoints");
    EXPECT_EQ(control->accessibleName(), "Search for Endpoints");
    // What the control shows when its spinner comes up (the simulated search is quick).
    struct SpinnerWatch : QObject {
        VQX3ContinuousActionController* control = nullptr;
        QStringList titles;
        bool offeredPress = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show) {
                // An entry is added for each time the spinner is shown, so comparing with a list
                // of one title also proves that it came up once.
                titles << control->titleLabel()->text();
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                offeredPress = !accessible->actionInterface()->actionNames().isEmpty();
            }
            return false;
        }
    } watch;
    watch.control = control;
    control->spinner()->installEventFilter(&watch);
    // Space on the focused control starts the search as a click does.
    list->window()->activateWindow();
    control->setFocus(Qt::TabFocusReason);
    QTest::keyClick(control, Qt::Key_Space);
    ASSERT_TRUE(runUntil([&] { return !manager()->discoveryInProgress() && !list->itemList().isEmpty(); }));
    EXPECT_EQ(watch.titles, QStringList{"Searching for Endpoints..."}) << "the spinner beside the busy title";
    // The flag starts as false and is set when the spinner is shown, so it counts only together
    // with the title check above.
    EXPECT_FALSE(watch.offeredPress) << "no second search while one runs";
    EXPECT_FALSE(control->spinnerAnimating());
    EXPECT_EQ(control->titleLabel()->text(), "Search for Endpoints");
    EXPECT_TRUE(control->userInteractionEnabled());
}

TEST(DrovikRoomSystemRules, TheLinksStatusesMapOneToOneAndOthersReadAsDisconnected) {
    using S = VQX3RoomSystemConnectionStatus;
    using K = KXConnectionStatus;
    const std::pair<K, S> cases[] = {
        {K::Disconnected, S::Disconnected},   {K::Connecting, S::Connecting}, {K::Connected, S::Connected},
        {K::Disconnecting, S::Disconnecting}, {K(4), S::Disconnected},        {K(-1), S::Disconnected}};
    for (const auto& [sdk, ours] : cases) {
        EXPECT_EQ(VQX3RoomSystemDrovikManager::VQX3ConnectionStatusForKXConnectionStatus(sdk), ours) << int(sdk);
    }
    // Without a link there is no manager at all, so a caller has to expect null here.
    EXPECT_EQ(VQX3RoomSystemSharingManager::drovikManagerWithDrovik(nullptr, {}), nullptr);
}

// The conference's room-system link in the same list window.
struct DrovikRoomSystemListTest : ::testing::Test {
    void SetUp() override {
        resetSharedInstances();
        drovikLink().addRoomSystem({QStringLiteral("Harbour Room"), QStringLiteral("10.20.0.31"), QString()});
        drovikLink().addRoomSystem(
            {QStringLiteral("Lighthouse Room"), QStringLiteral("10.20.0.32"), QStringLiteral("4711")});
        link = KXConferenceDrovik::make();
        // The manager is made first and handed to the window, unlike the Tovrel fixture, where the
        // list window is asked for ready-made.
        list = VQX3RoomSystemListWindowController::roomSystemSharingWindowControllerWithManager(
            VQX3RoomSystemSharingManager::drovikManagerWithDrovik(link, {}));
        ASSERT_TRUE(list);
        list->showWindow();
        processEvents();
        // At 40% no test of this fixture meets the question about a muted speaker.
        installVolume(QStringLiteral("40"));
    }
    void TearDown() override {
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            alert->pressButton(1);
        }
        list->cleanUp();
        list.reset();
    }
    std::shared_ptr<VQX3RoomSystemDrovikManager> manager() const {
        return std::static_pointer_cast<VQX3RoomSystemDrovikManager>(list->roomSystemManager());
    }
    QStringList rows() const {
        QStringList titles;
        for (const auto& row : list->itemList()) {
            titles << row.title();
        }
        return titles;
    }
    void search() {
        press(list->retrieveActionController());
        // Waits for both room systems, so the row numbers the tests use are valid afterwards.
        ASSERT_TRUE(runUntil([&] { return !manager()->discoveryInProgress() && list->itemList().size() == 2; }));
    }
    // Waits for the prompt, types the PIN as keystrokes and confirms it. Call it after an attempt
    // that needs a PIN, or it fails once the waiting time is over.
    void enterPin(const QString& pin) {
        auto* prompt = pinPrompt();
        ASSERT_TRUE(prompt);
        QTest::keyClicks(prompt->textView(), pin);
        prompt->okButton()->click();
    }
    std::shared_ptr<KXConferenceDrovik> link;
    std::shared_ptr<VQX3RoomSystemListWindowController> list;
};

TEST_F(DrovikRoomSystemListTest, TheSearchListsEveryRoomSystemAndTheConferenceMovesOverWithOnePinPrompt) {
    search();
    EXPECT_EQ(rows(), QStringList({"Harbour Room", "Lighthouse Room"}));
    EXPECT_TRUE(manager()->availabeRoomSystemInfoList().value(1)->passcodeRequired());

    list->connectToRow(1);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Connecting);
    // Asked again while the link is busy: ignored, the room system being connected stays.
    const auto current = manager()->currentRoomSystemInfo();
    // Put to the manager directly, because the list is locked while connecting; this way the
    // manager's own check is what ignores it.
    manager()->requestConnectToRoomSystemWithInfo(manager()->availabeRoomSystemInfoList().value(0));
    EXPECT_EQ(manager()->currentRoomSystemInfo(), current);
    enterPin(QStringLiteral("4711"));
    ASSERT_TRUE(runUntil([&] { return list->connected(); }));
    // The search already reported that a PIN is required, yet the first request still goes out
    // without one.
    EXPECT_EQ(drovikLink().requests(), QStringList({"10.20.0.32/", "10.20.0.32/4711"}));
    EXPECT_EQ(drovikLink().connectedAddress(), "10.20.0.32");

    // Taking the conference back, the room system leaving the meeting too.
    manager()->requestDisconnectIncludingRoomSystem(true);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnecting);
    // The end is reached when the connection is gone and the room system's details are cleared as
    // well.
    ASSERT_TRUE(runUntil([&] { return !list->connected() && !manager()->currentRoomSystemInfo(); }));
    EXPECT_EQ(drovikLink().requests().last(), "leave+room");
    // A disconnect while disconnected is dropped.
    manager()->requestDisconnectIncludingRoomSystem(false);
    // A disconnection that had been sent would have left a plain "leave" as the last request.
    EXPECT_EQ(drovikLink().requests().last(), "leave+room");
}

TEST_F(DrovikRoomSystemListTest, WrongPinsCancelledPromptsAndInjectedFailuresAreShownOrNot) {
    // A search that fails shows the SDK's text; a second request during a search is ignored.
    drovikLink().failNext(SimulatedDrovikLink::Step::Discover, 1402);
    press(list->retrieveActionController());
    manager()->requestRetrieveRoomSystems();
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    // The user reads a sentence, not the injected code 1402.
    EXPECT_EQ(alert->message(),
              "There was a problem searching for end points. Please try again or enter a manual location.");
    alert->pressButton(0);
    ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    search();

    // A wrong PIN is refused after its one prompt.
    list->connectToRow(1);
    enterPin(QStringLiteral("0000"));
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    EXPECT_EQ(manager()->connectionStatus(), VQX3RoomSystemConnectionStatus::Disconnected);
    // The attempt without a PIN and the one with 0000; no further one follows the refusal.
    EXPECT_EQ(drovikLink().requests().size(), 2);
    ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));

    // A cancelled prompt ends the attempt without an alert.
    list->connectToRow(1);
    auto* prompt = pinPrompt();
    ASSERT_TRUE(prompt);
    prompt->cancelButton()->click();
    // Once the details are cleared the attempt is over, so an alert would have to be open by the
    // check below.
    ASSERT_TRUE(runUntil([&] { return !manager()->currentRoomSystemInfo(); }));
    processEvents();
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    // A refused connection and a refused disconnection are shown; the room system ends it.
    drovikLink().failNext(SimulatedDrovikLink::Step::Connect, 5);
    list->connectToRow(0);
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    ASSERT_TRUE(runUntil([&] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    // An injected failure is used up by one attempt, so the same row connects this time.
    list->connectToRow(0);
    ASSERT_TRUE(runUntil([&] { return list->connected(); }));
    drovikLink().failNext(SimulatedDrovikLink::Step::Disconnect, 5);
    // Connecting has closed the list window, and the alert for the refused disconnection needs it
    // as host.
    list->showWindow();
    list->disconnectIncludingRoomSystem(false);
    alert = openAlert();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    EXPECT_TRUE(list->connected());
    drovikLink().endConnectionRemotely();
    ASSERT_TRUE(runUntil([&] { return !list->connected(); }));
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        list->window()->grab().save(folder + QStringLiteral("/drovik-room-system-list.png"));
    }
}

namespace {
// Answers the controls' stop question with a fixed option.
struct StopAnswer : VQX3RoomSystemControlsViewControllerDelegate {
    // The table in the test below shows the meanings: 0 keeps the connection, 1 leaves the room
    // system in the meeting, and 2 takes it out too. The answer is given within the call, so the
    // test needn't wait for it.
    int option = 0;
    int asked = 0;
    bool answersStopConnection() const override { return true; }
    void roomSystemControlsViewControllerDidRequestStopConnectionWithCompletion(
        VQX3RoomSystemControlsViewController*, std::function<void(int)> completion) override {
        ++asked;
        completion(option);
    }
};
} // namespace

// The conference's controls: one button that searches while nothing is connected and
// stops the connection while a room system is; the stop answer decides whether the
// room system leaves the meeting too, and without a delegate it does.
TEST_F(DrovikRoomSystemListTest, TheControlsSearchConnectAndStopAsTheirOwnerAnswers) {
    struct Case {
        // Empty stands for controls without a delegate, which is a different case from a delegate
        // that answers 0.
        std::optional<int> option;
        QString lastRequest;
        bool stillConnected;
    };
    const QList<Case> cases = {
        {std::nullopt, "leave+room", false}, {0, "10.20.0.31/", true}, {1, "leave", false}, {2, "leave+room", false}};
    list->window()->hide();
    for (const Case& c : cases) {
        auto answer = std::make_shared<StopAnswer>();
        answer->option = c.option.value_or(0);
        // The controls get a weak pointer, so the local variable is what keeps the delegate alive
        // for the round. In the first case the pointer is empty, and the answer object stays
        // unused.
        auto controls = VQX3RoomSystemControlsViewController::controlsWithRoomSystemController(
            list, c.option ? std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate>(answer)
                           : std::weak_ptr<VQX3RoomSystemControlsViewControllerDelegate>());
        ASSERT_TRUE(controls);
        controls->setControlTitle(QStringLiteral("Drovik"));
        controls->setSearchForEndpointsTitle(QStringLiteral("Search"));
        controls->setStopSahringTitle(QStringLiteral("Stop Drovik"));
        controls->setViewExpanded(true);
        controls->view()->show();
        auto* button = controls->roomSystemSahringControlButton();
        EXPECT_EQ(button->accessibleName(), "Search");
        // The controls let the list connect straight away, without a question to the user first.
        EXPECT_FALSE(controls->roomSystemListWindowControllerShouldAskPermissionToConnect(list.get()));

        press(button);
        EXPECT_TRUE(list->window()->isVisible());
        EXPECT_EQ(list->window()->windowTitle(), "Drovik");
        // The search starts once the volume check has answered: the rows of the last
        // round are there before it ends.
        ASSERT_TRUE(runUntil([&] {
            return list->deviceRetrievalCompleted() && !manager()->discoveryInProgress() &&
                   list->itemList().size() == 2;
        }));
        // Row 0 wants no PIN, so the round needs no prompt.
        list->connectToRow(0);
        ASSERT_TRUE(runUntil([&] { return list->connected(); }));
        // Called by hand, so that the button's new title can be read at once.
        controls->updateUI();
        EXPECT_EQ(button->accessibleName(), "Stop Drovik");
        EXPECT_TRUE(button->isEnabled());
        // Saves one picture per run, in the round with option 1, and just when a folder is given.
        if (c.option == 1 && qEnvironmentVariable("LORIMEL_GRAB_DIR") != QString()) {
            controls->view()->resize(300, 140);
            controls->view()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                          QStringLiteral("/room-system-controls.png"));
        }

        press(button);
        // The delegate is asked once per stop, and not at all when none was passed.
        EXPECT_EQ(answer->asked, c.option ? 1 : 0);
        if (!c.stillConnected) {
            ASSERT_TRUE(runUntil([&] { return !list->connected(); }));
        }
        EXPECT_EQ(list->connected(), c.stillConnected);
        EXPECT_EQ(drovikLink().requests().last(), c.lastRequest);
        if (c.stillConnected) {
            // Ends the connection that the answer kept, because the next round expects the button
            // to offer a search again.
            list->disconnectIncludingRoomSystem(true);
            ASSERT_TRUE(runUntil([&] { return !list->connected(); }));
        }
        // The room system work has to be finished before the window is closed, so that the next
        // round starts idle.
        ASSERT_TRUE(runUntil([&] { return !list->activityInProgress(); }));
        controls->closeRoomSystemWindow();
        EXPECT_FALSE(list->window()->isVisible());
    }
    // Controls can't exist without a list window controller, so null gives null.
    EXPECT_EQ(VQX3RoomSystemControlsViewController::controlsWithRoomSystemController(nullptr, {}), nullptr);
}
