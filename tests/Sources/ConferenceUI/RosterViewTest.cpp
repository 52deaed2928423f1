/*
 * Drives the conference roster panel with mouse, key, drag and drop events and checks what its
 * rows, header, menus and alerts then show. The main fixture puts the panel in a visible window
 * over a conference; tests change that conference through helpers such as join, change and bridge,
 * wait with runUntil or settle, and read the rows afresh. Rows are found by the name they display,
 * so the helpers depend on what the table holds at that moment. A second fixture covers a
 * two-party call that shares content. Two more tests check the moderator's touch strip and the
 * collaboration toolbar's stop button against the same kind of conference.
 */
#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"
#include "fixtures/Collaboration/GivenCollaborationSession.h"
#include "RosterFixture.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarView.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceModeratorTouchBarController.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListHeaderView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListItemView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListRowView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListViewController.h"
#include "Sources/ConferenceUI/VQX3ParticipantActionButton.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListView.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

// Everything here is built anew for each test. The window owns the panel as its Qt parent, so the
// bare panel pointer may be used only between SetUp and TearDown.
class RosterViewTest : public RosterTest {
protected:
    void SetUp() override {
        // The base goes first because manager and session, which the panel is built from below,
        // belong to it.
        RosterTest::SetUp();
        window = std::make_unique<QWidget>();
        window->setObjectName(VQX3ConferenceWindowIdentifier);
        auto* layout = new QVBoxLayout(window.get());
        // With no margins the panel gets the whole 340 by 420 of the window.
        layout->setContentsMargins(0, 0, 0, 0);
        userSession = TestSupport::givenSessionOverDefaultContainer(manager);
        panel = new VQX3RosterPanel(userSession, std::make_shared<TestSupport::GivenCollaborationSession>(),
                                    TestSupport::givenCallMenus(userSession), session, window.get());
        layout->addWidget(panel);
        window->resize(340, 420);
        // Showing the window makes the layout give the panel its real size and lets rows take
        // clicks and focus; settle then lets that work finish before a test reads the first row.
        window->show();
        settle();
    }
    // Goes in the reverse order of SetUp. Resetting the window deletes the panel while the user
    // session and the call it was built with are still there, and the base fixture is taken down
    // last.
    void TearDown() override {
        window.reset();
        userSession.reset();
        RosterTest::TearDown();
    }
    // Asks the panel each time instead of keeping the controller, so header() and table(), which
    // go through here, follow whatever controller the panel holds now.
    std::shared_ptr<VQX3ConferenceRosterParticipantListViewController> roster() const { return panel->controller(); }
    VQX3ConferenceRosterParticipantListHeaderView* header() const { return roster()->listView()->headerView(); }
    VQX3ConferenceRosterParticipantTableView* table() const { return roster()->tableView(); }
    // Gives the names from the top row down. A row without a cell adds a null string rather than
    // being skipped, so the list is as long as the table and a missing cell shows up in a
    // comparison.
    QStringList rowNames() const {
        QStringList names;
        for (int row = 0; row < table()->numberOfRows(); ++row) {
            auto* cell = table()->viewAtRow(row);
            names << (cell ? cell->participantName() : QString());
        }
        return names;
    }
    // Returns the topmost match, or null when no row has the name. The whole displayed text must
    // match, so the local user is found only with the "(Me)" ending. Look the cell up again after
    // a change to the list rather than holding on to the pointer.
    VQX3ConferenceRosterParticipantListItemView* cellNamed(const QString& name) const {
        for (int row = 0; row < table()->numberOfRows(); ++row) {
            if (auto* cell = table()->viewAtRow(row); cell && cell->participantName() == name) {
                return cell;
            }
        }
        return nullptr;
    }
    // Matches as cellNamed does, but gives the position, with -1 for no match. The number holds
    // only until participants come or go.
    int rowNamed(const QString& name) const {
        for (int row = 0; row < table()->numberOfRows(); ++row) {
            if (auto* cell = table()->viewAtRow(row); cell && cell->participantName() == name) {
                return row;
            }
        }
        return -1;
    }
    // Clicks the row view, not the cell inside it, at a point in the row's own coordinates. Pass
    // Qt::ControlModifier to add to a selection.
    void clickRow(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const int row = rowNamed(name);
        // A fatal assertion leaves only this helper: the failure is recorded, no click is sent,
        // and the calling test carries on.
        ASSERT_GE(row, 0) << qPrintable(name);
        QTest::mouseClick(table()->rowViewAtRow(row), Qt::LeftButton, modifiers, QPoint(60, 19));
    }
    // Saves a PNG of the window for looking at by eye. Without the environment variable it does
    // nothing, so no test result depends on it.
    void grab(const QString& name) {
        QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (folder.isEmpty()) {
            return;
        }
        QImage picture = window->grab().toImage();
        // Open popovers are windows of their own: draw them in where they stand.
        QPainter painter(&picture);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Only visible menu windows other than the test window are drawn, which keeps
            // unrelated top-level widgets out of the picture.
            if (top != window.get() && top->isVisible() && qobject_cast<VQX3MenuWindow*>(top)) {
                // Both positions are on the screen, so their difference is the place inside the
                // picture: a menu at (500, 300) over a window at (400, 200) is painted at (100,
                // 100). What falls outside the window's area is cut off.
                painter.drawPixmap(top->geometry().topLeft() - window->geometry().topLeft(), top->grab());
            }
        }
        // The painter has to let go of the image before it is saved.
        painter.end();
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<QWidget> window;
    // Kept here so that the session lives at least as long as the panel that was built with it.
    std::shared_ptr<TestSupport::GivenSession> userSession;
    VQX3RosterPanel* panel = nullptr;
};

// Later joiners stand above earlier ones and the local user comes last, so Avery followed by Blake
// gives Blake, Avery, Alice. The count includes the local user.
TEST_F(RosterViewTest, TheRosterFollowsJoinsLeavesAndTalkers) {
    EXPECT_EQ(rowNames(), QStringList({"Alice Archer (Me)"}));
    EXPECT_EQ(header()->participantCountTextField()->text(), QStringLiteral("(1)"));
    const QString avery = join("Avery");
    const QString blake = join("Blake");
    EXPECT_EQ(rowNames(), QStringList({"Blake", "Avery", "Alice Archer (Me)"}));
    EXPECT_EQ(header()->participantCountTextField()->text(), QStringLiteral("(3)"));
    EXPECT_TRUE(header()->selectedFilterNameTextField()->text().isEmpty());

    bridge->setTalkers({avery});
    advance(1.0);
    // The cell is looked up on every pass, because the row may have been rebuilt between two of
    // them.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        auto* cell = cellNamed("Avery");
        return cell && cell->roleImageName() == QStringLiteral("ParticipantRowRoleSpeaker.normal");
    }));
    EXPECT_TRUE(cellNamed("Blake")->roleImageName().isEmpty()) << "no role and not talking: no icon";

    bridge->removeParticipant(blake);
    // The leave reaches the table some time after the bridge call, so the row count is awaited
    // before names and header are compared.
    ASSERT_TRUE(TestSupport::runUntil([&] { return table()->numberOfRows() == 2; }));
    EXPECT_EQ(rowNames(), QStringList({"Avery", "Alice Archer (Me)"}));
    EXPECT_EQ(header()->participantCountTextField()->text(), QStringLiteral("(2)"));

    // Under another filter the counter counts the rows and the filter is named.
    roster()->participantsFilter()->setFilterType(1);
    // Blake, removed a moment ago, is the only row left by this filter, so the count drops from
    // (2) to (1) although two people are still in the conference.
    EXPECT_EQ(rowNames(), QStringList({"Blake"}));
    EXPECT_EQ(header()->participantCountTextField()->text(), QStringLiteral("(1)"));
    EXPECT_EQ(header()->selectedFilterNameTextField()->text(), QStringLiteral("Dropped participants"));
    // A dropped participant is covered like a connecting one but does not load; the isLoading
    // check below is what tells the two apart.
    EXPECT_TRUE(cellNamed("Blake")->isCovered());
    EXPECT_FALSE(cellNamed("Blake")->isLoading());
}

// Avery is muted by the server and Blake has a raised hand and the moderator role, so one table
// shows both a restriction and two competing role icons. The local user starts out as a moderator,
// and loses that role near the end.
TEST_F(RosterViewTest, RowsShowRestrictionsRolesAndTheirButtonsAct) {
    const QString avery = join("Avery", [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    join("Blake", [](SimulatedConferenceParticipant& p) {
        p.handRaised = true;
        p.moderator = true;
    });
    auto* averyCell = cellNamed("Avery");
    ASSERT_TRUE(averyCell);
    EXPECT_EQ(averyCell->audioButton()->buttonState(), VQX3ParticipantActionButtonState::RestrictedLiftable)
        << "muted by the server, and the moderator may lift it";
    EXPECT_TRUE(averyCell->audioButton()->clickable());
    EXPECT_EQ(averyCell->videoButton()->buttonState(), VQX3ParticipantActionButtonState::NotRestricted);
    // The last width is the more button's and the two before it are the audio and video columns.
    // Avery's video is not restricted, yet its column stays open beside the audio one: 28 + 28 +
    // 28 + 0.
    EXPECT_EQ(averyCell->slotWidths(), QList<int>({28, 28, 28, 0}))
        << "one restriction keeps both media columns; the more button only under the pointer";
    // Blake is a moderator as well, but to a moderator looking on, the raised hand takes the place
    // of the role icon.
    EXPECT_EQ(cellNamed("Blake")->roleImageName(), QStringLiteral("ParticipantRowRoleRaisedHand.normal"));
    // With nothing restricted and no pointer over the row, both media columns close and only the
    // first slot stays open.
    EXPECT_EQ(cellNamed("Blake")->slotWidths(), QList<int>({28, 0, 0, 0}));

    // The audio button unmutes through the SDK; the row follows the server.
    press(averyCell->audioButton());
    // The press only asks for the change. The test waits for the participant's own state to change
    // and then settles so that the row can catch up.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !participant(avery)->isAudioMutedByServer(); }));
    settle();
    ASSERT_TRUE(cellNamed("Avery"));
    EXPECT_EQ(cellNamed("Avery")->audioButton()->buttonState(), VQX3ParticipantActionButtonState::NotRestricted);

    // Hovering shows every control; the video button blocks the camera.
    cellNamed("Avery")->setHovered(true);
    // The first slot closes as the more button opens, so a hovered row takes 3 x 28 = 84, the same
    // as the restricted row did above.
    EXPECT_EQ(cellNamed("Avery")->slotWidths(), QList<int>({0, 28, 28, 28}));
    // Nothing is restricted any more, so the video column is open here only because the row is
    // hovered.
    press(cellNamed("Avery")->videoButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return participant(avery)->isVideoBlockedByServer(); }));

    // A user who is no moderator does not see another's raised hand, nor the lobby controls.
    change(localParticipantId(), [](SimulatedConferenceParticipant& p) { p.moderator = false; });
    // The refresh is asked for directly, so the checks below can follow without a wait.
    roster()->refreshList();
    // Blake's hand is still up. The same participant now gets the moderator icon because the icon
    // also depends on who is looking.
    EXPECT_EQ(cellNamed("Blake")->roleImageName(), QStringLiteral("ParticipantRowRoleModerator.normal"));
    EXPECT_TRUE(header()->admissionMenuButton()->isHidden());
    // Avery was unmuted earlier, so it is the lost role that stops the click here, not a
    // restriction.
    EXPECT_FALSE(cellNamed("Avery")->audioButton()->clickable());
}

// Follows a participant who is still being dialled: the row is covered and animated, refuses
// selection, and goes away when the dialling is cancelled. Avery is there as an ordinary row to
// compare with.
TEST_F(RosterViewTest, AConnectingParticipantIsCoveredCannotBeSelectedAndCanBeCancelled) {
    join("Avery");
    const QString dialled = joinConnecting("Dialled");
    auto* cell = cellNamed("Dialled");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isCovered());
    EXPECT_TRUE(cell->isLoading());
    EXPECT_EQ(cell->loadingIndicatorImageIndex(), 0);
    advance(0.5);
    EXPECT_EQ(cellNamed("Dialled")->loadingIndicatorImageIndex(), 1);
    // Half a second gave frame 1; another 1.5 seconds are three more steps, 2, 3 and back to 0.
    advance(1.5);
    EXPECT_EQ(cellNamed("Dialled")->loadingIndicatorImageIndex(), 0) << "four frames, one each half second";

    clickRow("Dialled");
    EXPECT_TRUE(roster()->selectedParticipants().isEmpty());
    // The same click on an ordinary row does select, which shows that the empty selection above
    // comes from the connecting state and not from a click that missed.
    clickRow("Avery");
    ASSERT_EQ(roster()->selectedParticipants().size(), 1);
    EXPECT_EQ(roster()->selectedParticipants().at(0)->displayName(), QStringLiteral("Avery"));

    press(cellNamed("Dialled")->cancelDialout());
    // The participant lookup gives null once the participant is gone from the conference; the row
    // is checked only after that.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !participant(dialled); }));
    settle();
    EXPECT_FALSE(cellNamed("Dialled"));
    EXPECT_EQ(roster()->selectedParticipants().size(), 1) << "the selection follows the participant";
    // Taking out a row can shift the others, so Avery's row number is looked up again instead of
    // being reused.
    EXPECT_TRUE(table()->rowViewAtRow(rowNamed("Avery"))->isSelected());

    // Answering turns the covered row into an ordinary one.
    const QString late = joinConnecting("Late");
    // Until this call the late participant is in the same state as the dialled one above, so the
    // cover should go with the connection alone.
    bridge->setConnected(late);
    settle();
    ASSERT_TRUE(cellNamed("Late"));
    EXPECT_FALSE(cellNamed("Late")->isCovered());
}

// There are two menu controllers, one for a single participant and one for the selection. Which of
// them opens depends on how many participants are selected.
TEST_F(RosterViewTest, TheContextMenuOpensForTheRowClickedUnlessSeveralAreSelected) {
    join("Avery");
    join("Blake");
    join("Casey");
    clickRow("Avery");
    // Avery is the one selected and Blake the one clicked. With a single selection the menu goes
    // by the row under the pointer.
    QTest::mouseClick(cellNamed("Blake"), Qt::RightButton, Qt::NoModifier, QPoint(60, 19));
    auto single = roster()->singleParticipantContextMenuController();
    ASSERT_TRUE(single->isMenuOpen());
    EXPECT_EQ(single->participant()->displayName(), QStringLiteral("Blake"));
    // Has to be closed here, since the check that the single menu stays shut further down would
    // otherwise see this one.
    single->closeMenu();

    // The control click adds Casey to the one participant already selected, which makes the two
    // that the next line expects.
    clickRow("Casey", Qt::ControlModifier);
    ASSERT_EQ(roster()->selectedParticipants().size(), 2);
    // The more button sits in Casey's row, but with two selected it opens the menu for both.
    press(cellNamed("Casey")->moreButton());
    EXPECT_FALSE(single->isMenuOpen());
    auto multiple = roster()->selectedParticipantsContextMenuController();
    ASSERT_TRUE(multiple->isMenuOpen());
    EXPECT_EQ(multiple->selectedParticipants().size(), 2);
    multiple->closeMenu();

    // The keyboard reaches the rows and opens the focused row's menu.
    table()->rowViewAtRow(rowNamed("Avery"))->setFocus();
    // The joins leave the rows in the order Casey, Blake, Avery, Alice, so one step down from
    // Avery lands on the local user.
    QTest::keyClick(table()->rowViewAtRow(rowNamed("Avery")), Qt::Key_Down);
    QWidget* focused = QApplication::focusWidget();
    // There may be no focus widget at all, for instance when the window is not active, so null is
    // ruled out before the comparison.
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused, table()->rowViewAtRow(rowNamed("Alice Archer (Me)")));
}

// Puts one participant in each state worth seeing (raised hand, muted, presenter, connecting,
// waiting in the lobby) and opens a menu over them, so that a single picture shows them together.
TEST_F(RosterViewTest, TheRosterIsGrabbedWithTheLobbyARaisedHandAndAnOpenMenu) {
    join("Avery Brooks", [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
    join("Blake Chen", [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    join("Casey Diaz", [](SimulatedConferenceParticipant& p) { p.presenter = true; });
    joinConnecting("Dana Evans");
    waitInLobby("Guest Visitor");
    // The guest is not a row in the table. The moderation count is what tells that the lobby knows
    // of the visitor, and the refresh after it brings the header up to date.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().conferencePendingParticipantsCount() == 1; }));
    roster()->refreshList();
    EXPECT_FALSE(header()->admissionMenuButton()->isHidden());
    EXPECT_EQ(header()->admissionCountTextField()->text(), QStringLiteral("(1)"));

    auto* cell = cellNamed("Avery Brooks");
    ASSERT_TRUE(cell);
    QTest::mouseClick(cell, Qt::RightButton, Qt::NoModifier, QPoint(80, 19));
    auto single = roster()->singleParticipantContextMenuController();
    ASSERT_TRUE(single->isMenuOpen());
    // An open menu need not have its window on the screen yet, and grab draws only visible menu
    // windows, so the window itself is awaited.
    ASSERT_TRUE(TestSupport::runUntil([&] { return single->window() && single->window()->isVisible(); }));
    settle();
    grab(QStringLiteral("roster-lobby-hand-menu"));
    EXPECT_EQ(single->window()->rootMenuNode()->children().value(0)->title(), QStringLiteral("Avery Brooks"));
}

namespace {

// A two-party call whose content sharing runs over the call itself.
class TwoPartyRosterTest : public CallEngineTest {
protected:
    // The collaboration answers were installed through a static call and would outlive the test,
    // so they are put back first. Then the calls are ended and settled while the base fixture's
    // engine is still up.
    void TearDown() override {
        CallSessionAnswers::reset<VQX3CallSessionHosts::Collaborations>();
        // Lets the teardown finish when there is no manager.
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        CallEngineTest::TearDown();
    }
};

} // namespace

// The panel shows a different kind of roster for a two-party call: the local user comes first, not
// last, there are no media buttons, and nobody can be selected.
TEST_F(TwoPartyRosterTest, ASharedTwoPartyCallListsItsTwoPartiesAndNoneCanBeSelected) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    // Only this call's id gets the first and third fields set. The id is captured by value because
    // the function is kept and called after this statement.
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations([callId](qint64 id) {
        return VQX3CallSession::CollaborationState{id == callId, true, id == callId};
    }));
    // Makes sure that the installed answer reaches the call before the panel is built on it.
    ASSERT_TRUE(session->sharing().isP2PCallBFCPSharingActive());
    // Lives on the stack, so the window and its panel are gone when the test body ends, before
    // TearDown ends the call.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto panelSession = TestSupport::givenSessionOverDefaultContainer(manager);
    auto* panel = new VQX3RosterPanel(panelSession, std::make_shared<TestSupport::GivenCollaborationSession>(),
                                      TestSupport::givenCallMenus(panelSession), session, &window);
    layout->addWidget(panel);
    window.resize(340, 300);
    window.show();
    settle();

    auto roster = panel->controller();
    // Type 1 is the two-party roster; the row count and order checked next hold for that type.
    ASSERT_EQ(roster->type(), 1);
    auto* table = roster->tableView();
    ASSERT_EQ(table->numberOfRows(), 2);
    auto* local = table->viewAtRow(0);
    auto* remote = table->viewAtRow(1);
    ASSERT_TRUE(local && remote);
    EXPECT_FALSE(local->participantName().contains(QStringLiteral("(Me)"))) << "the bare name in a two-party roster";
    // The remote name may arrive after the rows do, so it is awaited. The text streamed at the end
    // shows which name was there if it never matches.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return remote->participantName() == session->identity().remoteDisplayName();
    })) << remote->participantName().toStdString();
    for (auto* cell : {local, remote}) {
        EXPECT_TRUE(cell->audioButton()->isHidden() && cell->videoButton()->isHidden() && !cell->isCovered());
    }
    // Selects through the table itself, without a mouse, so the empty result shows that even a
    // selection made in code yields no participants.
    table->selectRowIndexes({0, 1}, false);
    EXPECT_TRUE(roster->selectedParticipants().isEmpty());
    EXPECT_EQ(roster->listView()->headerView()->participantCountTextField()->text(), QStringLiteral("(2)"));

    // Still two parties: the status change keeps the two rows.
    NotificationCenter::defaultCenter().post(VQX3CallDidChangeConferenceStatus, QVariant::fromValue(callId));
    // Comparing the pointers shows that the panel kept its controller rather than building a new
    // one with equal rows.
    EXPECT_EQ(panel->controller(), roster);
}

// The strip is tried first without a call, then attached to one by its id. Its one record button
// starts, stops or resumes depending on the recording's state, and its title has to name the
// action that the next click will take.
TEST_F(RosterViewTest, TheModeratorTouchStripRecordsAndSilencesThroughTheCall) {
    VQX3ConferenceModeratorTouchBarController strip(manager);
    EXPECT_FALSE(strip.touchBar()) << "no touch strip on this desktop";
    // The result can be empty, so it is tested before the next statement dereferences a second
    // one.
    ASSERT_TRUE(strip.touchBarMakeItemForIdentifier(VQX3ConferenceModeratorTouchBarController::GroupItemIdentifier));
    const auto group =
        *strip.touchBarMakeItemForIdentifier(VQX3ConferenceModeratorTouchBarController::GroupItemIdentifier);
    EXPECT_EQ(group.customizationLabel, QStringLiteral("Conference moderator"));
    ASSERT_EQ(group.items.size(), 2);
    EXPECT_EQ(group.items.at(0).customizationLabel, QStringLiteral("Record conference"));
    EXPECT_EQ(group.items.at(1).customizationLabel, QStringLiteral("Silence all"));
    // The record item is not handed out under its own identifier; it is reached only as the first
    // of the two items in the group.
    EXPECT_FALSE(strip.touchBarMakeItemForIdentifier(VQX3ConferenceModeratorTouchBarController::RecordItemIdentifier));

    EXPECT_FALSE(strip.recordButton().enabled) << "no call yet";
    strip.setCallId(session->callId());
    EXPECT_TRUE(strip.recordButton().enabled);
    EXPECT_TRUE(strip.silenceAllButton().enabled);
    EXPECT_EQ(strip.recordButton().title, QStringLiteral("Start recording"));
    strip.recordClicked();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().isConferenceRecordingActive(); }));
    // The strip follows the recording by itself.
    EXPECT_TRUE(TestSupport::runUntil([&] { return strip.recordButton().title == QStringLiteral("Stop recording"); }));

    // A paused recording resumes rather than stops, and the button says so.
    bridge->setRecordingStatus(int(KXConferenceRecordingStatus::Paused));
    // The pause was set on the bridge and not through the strip, so the title awaited below also
    // shows that the strip follows changes it did not ask for.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().isConferenceRecordingPaused(); }));
    EXPECT_TRUE(
        TestSupport::runUntil([&] { return strip.recordButton().title == QStringLiteral("Resume recording"); }));
    // The same click on a running recording would stop it. From the paused state it has to lead
    // back to active.
    strip.recordClicked();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().isConferenceRecordingActive(); }));

    // Silencing needs another participant whose state can be checked, so one joins first.
    const QString talker = join(QStringLiteral("Quinn Park"));
    strip.silenceAllClicked();
    EXPECT_TRUE(TestSupport::runUntil([&] { return participant(talker)->isAudioMutedByServer(); }));
}

// Uses the base fixture directly, since the toolbar needs the local participant but no roster
// panel. The role goes from moderator to none to presenter, and the button has to follow each
// step.
TEST_F(RosterTest, TheCollaborationToolbarsStopButtonFadesInAndOutWithTheLocalUsersRole) {
    VQX3CollaborationToolbarViewController toolbar(participant(localParticipantId()), QStringLiteral("Blake"), false,
                                                   nullptr);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(toolbar.toolbarView());
    window.resize(700, 40);
    window.show();
    settle();
    auto* view = toolbar.toolbarView();
    auto* stop = view->stopSharingButton();
    // Alice moderates: the button is there, whole.
    EXPECT_TRUE(stop->isVisible());
    EXPECT_EQ(stop->width(), VQX3CollaborationToolbarView::StopSharingButtonWidth);
    // No role any more: it fades out and leaves no gap.
    change(localParticipantId(), [](SimulatedConferenceParticipant& p) { p.moderator = false; });
    // The button stays visible while it fades and is hidden only at the end, so its visibility
    // marks the end of the fade.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !stop->isVisible(); }));
    // Made presenter: it fades in and its room opens to 36 points.
    change(localParticipantId(), [](SimulatedConferenceParticipant& p) { p.presenter = true; });
    // Checked straight after the change with no wait: the button must be visible at once while its
    // opacity is still below 1, which shows that the fade has begun and not been skipped.
    EXPECT_TRUE(stop->isVisible());
    EXPECT_LT(view->stopSharingButtonOpacity(), 1.0);
    // Opacity and width must both have arrived in the same pass; either one alone could be met
    // with the animation still unfinished.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return view->stopSharingButtonOpacity() == 1.0 &&
               stop->width() == VQX3CollaborationToolbarView::StopSharingButtonWidth;
    }));
    EXPECT_TRUE(stop->isEnabled());
}

// Starting to drag a row does two things: it writes a picture to the mime data and it makes that
// participant the call's selected one. The row selection in the table is a separate matter,
// checked at the end.
TEST_F(RosterViewTest, AParticipantRowDragsItsPictureAndSelectsThatParticipantForTheVideo) {
    join(QStringLiteral("Avery Stone"));
    join(QStringLiteral("Blake Moor"));
    // Blake joins last, so once that row is there both row numbers can be taken. Nobody joins or
    // leaves later, so they stay right to the end.
    ASSERT_TRUE(TestSupport::runUntil([&] { return rowNamed(QStringLiteral("Blake Moor")) >= 0; }));
    const int avery = rowNamed(QStringLiteral("Avery Stone"));
    const int blake = rowNamed(QStringLiteral("Blake Moor"));
    ASSERT_TRUE(session->meeting().isVerdakConference());

    // One row drags the participant's round picture beside the name in the contacts'
    // drag badge, and the call takes that participant as the one the video pins where
    // it is dropped.
    QMimeData data;
    ASSERT_TRUE(roster()->tableViewWriteRowsWithIndexes({avery}, &data));
    // The bytes must be a complete encoded image, since fromData works out the format from the
    // data and gives a null image when it can't.
    const QImage picture = QImage::fromData(data.data(VQX3ConferenceRosterParticipantListView::ParticipantDragType));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.height(), 34);
    // A picture 28 wide alone would fail; the badge must be wider than 48, which leaves more than
    // 20 for the name and the gaps.
    EXPECT_GT(picture.width(), 28 + 20) << "the name is beside the picture";
    ASSERT_EQ(session->participants().selectedConferenceParticipants().size(), 1);
    EXPECT_EQ(session->participants().selectedConferenceParticipants().at(0)->displayName(),
              QStringLiteral("Avery Stone"));

    // Two rows at once drag nothing.
    QMimeData two;
    EXPECT_FALSE(roster()->tableViewWriteRowsWithIndexes({avery, blake}, &two));
    // Refusing is not enough: the mime data must also be left untouched, or a drag could still
    // carry something.
    EXPECT_TRUE(two.formats().isEmpty());

    // The end of the drag leaves no row selected.
    clickRow(QStringLiteral("Blake Moor"));
    ASSERT_EQ(table()->selectedRowIndexes(), QList<int>{blake});
    // Called directly, as the drag's end would call it. It must clear both the table's selected
    // rows and the roster's own list of participants.
    roster()->tableViewDraggingSessionEnded();
    EXPECT_TRUE(table()->selectedRowIndexes().isEmpty());
    EXPECT_TRUE(roster()->selectedParticipants().isEmpty());
}

// Plays a whole drag of three contacts against the list view: refused as a group, accepted, taken
// away, then dropped. Nemo has no number and stands between the other two, so the test also shows
// that a contact that can't be dialled does not stop the ones after it.
TEST_F(RosterViewTest, ContactsDroppedOnTheRosterDialThoseWithANumberAndSaySoOnceForTheOthers) {
    // The signed-in user's contacts, whose lists the dragged contacts come from.
    auto contacts = std::make_shared<VQX3ContactsManager>();
    // The panel was already built in SetUp, so the contacts are put into the session it was given
    // then.
    userSession->contacts = contacts;

    auto contactWithNumber = [](const QString& name, const QString& number) {
        KXContactData data;
        data.contactId = QStringLiteral("drop-") + name;
        data.firstName = name;
        // An empty number leaves the contact with no phone entry at all, rather than with a blank
        // one.
        if (!number.isEmpty()) {
            data.phoneNumbers.append({number, KXContactPhoneNumberType::Work, true});
        }
        return VQX3Contact::create(KXContact::create(data), false);
    };
    // Both numbers need somebody to answer them. With a delay of 0 they pick up at once, so the
    // dialled contacts can become participants.
    for (const QString& number : {QStringLiteral("2101"), QStringLiteral("2102")}) {
        SimulatedRemotePartyScript answers;
        answers.displayName = number;
        answers.answerDelay = 0;
        server->addRemoteParty(number, answers);
    }
    // The contacts travel through the manager, not through the mime data, which below carries only
    // a marker and an image.
    contacts->setDraggedContacts({contactWithNumber(QStringLiteral("Dana"), QStringLiteral("2101")),
                                  contactWithNumber(QStringLiteral("Nemo"), QString()),
                                  contactWithNumber(QStringLiteral("Eli"), QStringLiteral("2102"))});

    // What the contact lists and the call history write when contacts are dragged.
    QMimeData drag;
    // The payload is just the word "contacts"; the presence of this type is what announces a drag
    // of contacts.
    drag.setData(VQX3DraggedContactsPasteboardType, QByteArrayLiteral("contacts"));
    QImage dropImage(55, 55, QImage::Format_ARGB32);
    dropImage.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dropImage.save(&buffer, "PNG");
    // The image goes in as PNG bytes, which the buffer has written into the array by now.
    drag.setData(VQX3StagingAreaDropImagePasteboardType, png);
    auto* view = roster()->listView();
    const QPoint middle(view->width() / 2, view->height() / 2);
    // sendEvent returns after the view has handled the event, so the accepted flag read here is
    // the view's answer. Each call starts a new drag with the same mime data.
    auto enter = [&] {
        QDragEnterEvent event(middle, Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
        return event.isAccepted();
    };

    // A whole group is refused and shows nothing.
    contacts->setDraggingState(VQX3ContactsDraggingState::ContactGroup);
    // The mime data is the same as in the accepted drag below; only the manager's dragging state
    // differs, so that state alone decides.
    EXPECT_FALSE(enter());
    EXPECT_FALSE(view->isOverlayShown());
    contacts->setDraggingState(VQX3ContactsDraggingState::Contacts);

    // Contacts light the roster up, with the drop image under the pointer, until they leave.
    ASSERT_TRUE(enter());
    EXPECT_TRUE(view->isOverlayShown());
    EXPECT_FALSE(view->stagingDropImage().isNull());
    grab(QStringLiteral("roster-contact-drop"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(view, &leave);
    EXPECT_FALSE(view->isOverlayShown());

    // Dropped: the two with a number are dialled in, one alert tells of the third.
    ASSERT_TRUE(enter());
    // The leave ended the earlier drag, so the view was entered again before this drop, in the
    // order a real drag would follow.
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(view->isOverlayShown());
    auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
    // The drop handles three contacts, yet a single alert has to cover the failure.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.at(0)->message(),
              QStringLiteral("Could not add some contacts, because they don't contain any number."));
    advance(1.0);
    EXPECT_TRUE(TestSupport::runUntil([&] {
        int dialled = 0;
        for (const auto& p : bridge->participants()) {
            // Each comparison adds 0 or 1, so the sum is 2 once both numbers are in the
            // conference. Other participants, the local user included, add nothing.
            dialled += p.address == QStringLiteral("2101") || p.address == QStringLiteral("2102");
        }
        return dialled == 2;
    }));
    // The alert handler is shared by the whole process, so an alert left open would be counted by
    // a later test.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}
