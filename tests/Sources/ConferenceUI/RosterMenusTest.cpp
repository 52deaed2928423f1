#include "RosterFixture.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3ParticipantListFilter.h"
#include "Sources/ConferenceUI/VQX3ParticipantsAdmissionMenuController.h"
#include "Sources/ConferenceUI/VQX3ParticipantsFilterItemView.h"
#include "Sources/ConferenceUI/VQX3ParticipantsFilterMenuController.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/ConferenceUI/VQX3ParticipantsSortingMenuController.h"
#include "Sources/ConferenceUI/VQX3SelectedParticipantsContextMenuController.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "support/TestSupport.h"

#include <QWidget>

namespace {

// One line per entry: its title, then "+" enabled or "-" disabled, "v" when ticked,
// "|" when a separator follows, ">" when it opens a submenu.
QStringList linesOf(const std::shared_ptr<VQX3MenuNode>& root) {
    QStringList lines;
    for (const auto& node : root->children()) {
        QString line = node->title() + QLatin1Char(' ') + (node->enabled() ? QLatin1Char('+') : QLatin1Char('-'));
        if (node->representedFeatureEnabled()) {
            line += QLatin1Char('v');
        }
        if (node->drawSeparator()) {
            line += QLatin1Char('|');
        }
        if (node->hasChildren()) {
            line += QLatin1Char('>');
        }
        lines << line;
    }
    return lines;
}

std::shared_ptr<VQX3MenuNode> entry(const std::shared_ptr<VQX3MenuNode>& root, const QString& title) {
    for (const auto& node : root->children()) {
        if (node->title() == title) {
            return node;
        }
    }
    return nullptr;
}

void click(const std::shared_ptr<VQX3MenuNode>& node) {
    ASSERT_TRUE(node);
    ASSERT_TRUE(node->onClickHandler());
    node->onClickHandler()(node);
}

class Moderation : public VQX3ParticipantsFilterMenuControllerDelegate {
public:
    bool localUserIsModerator() const override { return moderator; }
    bool moderator = true;
};

class NoDelegate : public VQX3ParticipantListFilterDelegate {
public:
    void filterDataDidChange() override {}
};

} // namespace

class RosterMenusTest : public RosterTest {
protected:
    void SetUp() override {
        RosterTest::SetUp();
        conferenceWindow = std::make_unique<QWidget>();
        conferenceWindow->setObjectName(VQX3ConferenceWindowIdentifier);
        conferenceWindow->resize(400, 300);
        conferenceWindow->show();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        conferenceWindow.reset();
        RosterTest::TearDown();
    }
    // The one open alert's message, after the alert had time to find its host.
    std::shared_ptr<VQX3Alert> openAlert() {
        settle();
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        return alerts.isEmpty() ? nullptr : alerts.last();
    }
    void demoteLocalUser() {
        change(localParticipantId(), [](SimulatedConferenceParticipant& p) { p.moderator = false; });
        ASSERT_FALSE(conference()->isLocalUserModerator());
    }

    std::unique_ptr<QWidget> conferenceWindow;
};

TEST_F(RosterMenusTest, TheFilterMenuCountsEachFilterAndChecksTheCurrentOne) {
    join("Avery");
    join("Blake", [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
    auto delegate = std::make_shared<NoDelegate>();
    auto filter = std::make_shared<VQX3ParticipantListFilter>(conference(), delegate);
    auto moderation = std::make_shared<Moderation>();
    VQX3ParticipantsFilterMenuController menu(filter, moderation);

    EXPECT_EQ(linesOf(menu.filterMenuNode()),
              QStringList({"All Participants -v", "Dropped participants +", "Recent talkers +", "In Collaboration +",
                           "Not in collaboration +", "Not in Video +", "Raised hands +"}));
    QStringList counts;
    for (const auto& node : menu.filterMenuNode()->children()) {
        counts << node->menuNodeDescription();
    }
    EXPECT_EQ(counts,
              QStringList({"3 people", "0 people", "0 people", "0 people", "3 people", "0 people", "1 person"}));

    click(entry(menu.filterMenuNode(), "Raised hands"));
    EXPECT_EQ(filter->filterType(), 6);
    EXPECT_EQ(linesOf(menu.filterMenuNode()).last(), QStringLiteral("Raised hands -v"));
    EXPECT_EQ(linesOf(menu.filterMenuNode()).first(), QStringLiteral("All Participants +"));

    // Each entry is drawn with its checkmark, its title and the grey count beside it.
    const auto raised = menu.filterMenuNode()->children().last();
    std::unique_ptr<VQX3MenuItemView> drawn(VQX3MenuItemViewFactory::viewForMenuNode(raised));
    auto* item = qobject_cast<VQX3ParticipantsFilterItemView*>(drawn.get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->descriptionTextField()->text(), QStringLiteral("1 person"));
    EXPECT_DOUBLE_EQ(item->capabilityEnabledIconImageView()->opacity(), 1.0) << "the current filter is checked";
    EXPECT_EQ(item->descriptionTextField()->textColor(), item->normalDescriptionTextColor());

    // A user who is no moderator is offered six filters and leaves the raised hands.
    moderation->moderator = false;
    EXPECT_EQ(menu.filterMenuNode()->children().size(), 6);
    menu.refreshIfNeeded();
    EXPECT_EQ(filter->filterType(), 0);
}

TEST_F(RosterMenusTest, TheSortingMenuOffersFourOrdersWithArrivalCheckedAtFirst) {
    auto delegate = std::make_shared<NoDelegate>();
    auto filter = std::make_shared<VQX3ParticipantListFilter>(conference(), delegate);
    VQX3ParticipantsSortingMenuController menu(filter);
    EXPECT_EQ(linesOf(menu.sortingMenuNode()), QStringList({"Alphabetically +", "Reverse alphabetically +",
                                                            "Order of arrival -v", "Reverse order of arrival +"}));
    click(entry(menu.sortingMenuNode(), "Reverse alphabetically"));
    EXPECT_EQ(filter->sortCriterion(), 1);
    EXPECT_FALSE(filter->sortAscending());
    EXPECT_EQ(linesOf(menu.sortingMenuNode()).at(1), QStringLiteral("Reverse alphabetically -v"));
    EXPECT_EQ(VQX3ParticipantsFilterMenuController::filterDescriptionForCounter(1), QStringLiteral("1 person"));
    EXPECT_EQ(VQX3ParticipantsFilterMenuController::filterDescriptionForCounter(5), QStringLiteral("5 people"));
}

TEST_F(RosterMenusTest, TheAdmissionMenuListsTheLobbyAndAdmitsOnlyWhomItShowed) {
    waitInLobby("Guest");
    waitInLobby("Visitor");
    VQX3ParticipantsAdmissionMenuController menu(session);
    auto tree = menu.admissionMenuNode();
    EXPECT_EQ(linesOf(tree),
              QStringList({"Requesting Admission +|", "Guest +>", "Visitor +>", "Admit All +", "Refuse All +"}));
    EXPECT_EQ(linesOf(entry(tree, "Guest")), QStringList({"Admit to Meeting +", "Refuse Admittance +"}));

    // Someone who arrives after the menu was built is not let in unseen.
    waitInLobby("Latecomer");
    click(entry(tree, "Admit All"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference()->pendingParticipants().size() == 1; }));
    EXPECT_EQ(conference()->pendingParticipants().value(0)->displayName(), QStringLiteral("Latecomer"));
    EXPECT_TRUE(participantNamed("Guest") && participantNamed("Visitor"));

    click(entry(entry(menu.admissionMenuNode(), "Latecomer"), "Refuse Admittance"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference()->pendingParticipants().isEmpty(); }));
    EXPECT_FALSE(participantNamed("Latecomer"));

    // Without the right to admit, the lobby is still listed but nothing can be answered.
    waitInLobby("Another");
    demoteLocalUser();
    EXPECT_EQ(linesOf(menu.admissionMenuNode()),
              QStringList({"Requesting Admission +|", "Another +>", "Admit All -", "Refuse All -"}));
    EXPECT_EQ(linesOf(entry(menu.admissionMenuNode(), "Another")),
              QStringList({"Admit to Meeting -", "Refuse Admittance -"}));
}

TEST_F(RosterMenusTest, TheParticipantMenuFollowsEveryParticipantState) {
    const QString plain = join("Plain");
    join("Muted", [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    join("Chair", [](SimulatedConferenceParticipant& p) { p.moderator = true; });
    join("Speaker", [](SimulatedConferenceParticipant& p) {
        p.presenter = true;
        p.videoBlockedByServer = true;
        p.handRaised = true;
        p.cameraControllable = true;
    });
    join("Teacher", [](SimulatedConferenceParticipant& p) { p.lecturer = true; });
    joinConnecting("Dialled");
    auto menu = std::make_shared<VQX3SingleParticipantContextMenuController>(VQX3AlertHandler::sharedInstance());

    struct Case {
        QString name;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"Plain",
         {"Plain +|", "Mute +", "Moderator +", "Presenter +", "Lecturer +", "Block Video +|", "Lower Hand -|",
          "Control Camera... -|", "Drop from call +|"}},
        {"Muted",
         {"Muted +|", "Unmute +", "Moderator +", "Presenter +", "Lecturer +", "Block Video +|", "Lower Hand -|",
          "Control Camera... -|", "Drop from call +|"}},
        {"Chair",
         {"Chair +|", "Mute +", "Moderator -v", "Presenter +", "Lecturer +", "Block Video +|", "Lower Hand -|",
          "Control Camera... -|", "Drop from call +|"}},
        {"Speaker",
         {"Speaker +|", "Mute +", "Moderator +", "Presenter +v", "Lecturer +", "Unblock Video +|", "Lower Hand +|",
          "Control Camera... +|", "Drop from call +|"}},
        {"Teacher",
         {"Teacher +|", "Mute +", "Moderator +", "Presenter +", "Lecturer +v", "Block Video +|", "Lower Hand -|",
          "Control Camera... -|", "Drop from call +|"}},
        {"Alice Archer",
         {"Alice Archer +|", "Mute +", "Moderator -v", "Presenter +", "Lecturer +", "Block Video +|", "Raise Hand +|",
          "Control Camera... -|", "Drop from call -|"}},
        {"Dialled", {"Dialled +|", "Admit to Meeting +", "Refuse Admittance +"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.name));
        auto participant = participantNamed(c.name);
        ASSERT_TRUE(participant);
        menu->menuWindowForParticipant(participant, session);
        EXPECT_EQ(linesOf(menu->participantContextMenuNode()), c.lines);
    }

    // A user who is no moderator: no lowering of others' hands, no camera control, and
    // nothing to click for another participant, so the menu does not open.
    demoteLocalUser();
    auto plainParticipant = participant(plain);
    EXPECT_EQ(linesOf(menu->singleParticipantMenuNodeForParticipant(plainParticipant, session)),
              QStringList({"Plain +|", "Mute -", "Moderator -", "Presenter -", "Lecturer -", "Block Video -|"}));
    EXPECT_FALSE(menu->containsEnabledMenuItemForParticipant(plainParticipant, session));
    EXPECT_FALSE(menu->containsEnabledMenuItemForParticipant(participantNamed("Dialled"), session))
        << "admission is refused as well";
}

TEST_F(RosterMenusTest, APresentationOnlyCallOffersTheCallbackTheHandAndTheDropToEveryone) {
    join("Plain", [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
    joinConnecting("Dialled");
    QString description;
    std::function<void(const QString&)> callBack;
    VQX3SingleParticipantContextMenuController::setCallbackPopoverShower(
        [&](const QString& text, const QRect&, QWidget*, std::function<void(const QString&)> call) {
            description = text;
            callBack = std::move(call);
            return std::make_shared<QObject>();
        });
    session->meeting().setPresentationOnlyMode(true);
    auto menu = std::make_shared<VQX3SingleParticipantContextMenuController>(VQX3AlertHandler::sharedInstance());
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {
        {"Plain", {"Plain +|", "Automatic Callback +", "Lower Hand +|", "Drop from call +|"}},
        {"Alice Archer", {"Alice Archer +|", "Automatic Callback +", "Raise Hand +|", "Drop from call -|"}},
        // Connecting or not, the same tree.
        {"Dialled", {"Dialled +|", "Automatic Callback +", "Lower Hand -|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto participant = participantNamed(QString::fromLatin1(c.name));
        ASSERT_TRUE(participant);
        menu->menuWindowForParticipant(participant, session);
        EXPECT_EQ(linesOf(menu->participantContextMenuNode()), c.lines);
        EXPECT_TRUE(menu->containsEnabledMenuItemForParticipant(participant, session));
    }

    // The callback asks for a number and dials it into the meeting.
    menu->menuWindowForParticipant(participantNamed("Plain"), session);
    click(entry(menu->participantContextMenuNode(), "Automatic Callback"));
    EXPECT_EQ(description, QStringLiteral("Callback number:"));
    ASSERT_TRUE(callBack);
    EXPECT_TRUE(menu->automaticCallbackViewController());
    SimulatedRemotePartyScript answers;
    answers.answerDelay = 0;
    server->addRemoteParty(QStringLiteral("5550100"), answers);
    callBack(QStringLiteral("5550100"));
    EXPECT_TRUE(TestSupport::runUntil([&] {
        for (const auto& p : bridge->participants()) {
            if (p.address == QStringLiteral("5550100")) {
                return true;
            }
        }
        return false;
    })) << "the callback number is dialled into the meeting";
    VQX3SingleParticipantContextMenuController::setCallbackPopoverShower(nullptr);
}

TEST_F(RosterMenusTest, AConfirmationActsOnTheParticipantItAskedAbout) {
    join("Avery");
    join("Blake");
    auto menu = std::make_shared<VQX3SingleParticipantContextMenuController>(VQX3AlertHandler::sharedInstance());
    menu->menuWindowForParticipant(participantNamed("Avery"), session);
    click(entry(menu->participantContextMenuNode(), "Moderator"));
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Promote Avery to Moderator?"));

    // Meanwhile the menu of another participant is opened and its presenter entry used.
    menu->menuWindowForParticipant(participantNamed("Blake"), session);
    EXPECT_EQ(menu->participant(), participantNamed("Blake"));
    alert->close(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return participantNamed("Avery")->isModerator(); }));
    settle();
    EXPECT_FALSE(participantNamed("Blake")->isModerator());
    EXPECT_FALSE(participantNamed("Avery")->isPresenter());

    // CANCEL changes nothing; a lecturer change needs no confirmation.
    click(entry(menu->participantContextMenuNode(), "Presenter"));
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Promote Blake to Presenter?"));
    alert->close(1);
    click(entry(menu->participantContextMenuNode(), "Lecturer"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return participantNamed("Blake")->isLecturer(); }));
    EXPECT_FALSE(participantNamed("Blake")->isPresenter());
}

TEST(SelectedParticipantsPresenterEntry, OffersTheChangeThatIsPossibleAndTicksOnlyAllPresenters) {
    using Menu = VQX3SelectedParticipantsContextMenuController;
    struct Case {
        const char* selection;
        bool moderation, allPresenters, canPromote, canDemote;
        bool enabled, ticked, demotes;
    };
    const Case cases[] = {
        {"someone to promote", true, false, true, false, true, false, false},
        {"someone to promote and a presenter to demote", true, false, true, true, true, false, false},
        {"presenters only", true, true, false, true, true, true, true},
        {"a presenter to demote beside one who cannot be promoted", true, false, false, true, true, false, true},
        {"nobody can change", true, false, false, false, false, false, true},
        {"no moderation", false, false, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection);
        const auto entry = Menu::presenterEntry(c.moderation, c.allPresenters, c.canPromote, c.canDemote);
        EXPECT_EQ(entry.enabled, c.enabled);
        EXPECT_EQ(entry.ticked, c.ticked);
        EXPECT_EQ(entry.demotes, c.demotes);
    }
}

TEST_F(RosterMenusTest, TheSelectionMenuEnablesWhatAnyParticipantAllowsAndActsOnThoseOnly) {
    join("Avery");
    join("Blake", [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    joinConnecting("Dialled");
    auto menu = std::make_shared<VQX3SelectedParticipantsContextMenuController>(conference(),
                                                                                VQX3AlertHandler::sharedInstance());
    const VQX3SelectedParticipantsContextMenuController::Participants mixed = {participantNamed("Avery"),
                                                                               participantNamed("Blake")};
    EXPECT_EQ(
        linesOf(menu->selectedParticipantsMenuNodeForParticipants(mixed)),
        QStringList({"2 participants +|", "Presenters +|", "Mute +", "Unmute +|", "Block video +", "Unblock video -|",
                     "Disable Audio & Video +", "Enable Audio & Video +|", "Drop from call +|"}));

    click(entry(menu->selectedParticipantsMenuNodeForParticipants(mixed), "Mute"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return participantNamed("Avery")->isAudioMutedByServer(); }));
    EXPECT_TRUE(participantNamed("Blake")->isAudioMutedByServer());
    click(entry(menu->selectedParticipantsMenuNodeForParticipants(mixed), "Disable Audio & Video"));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return participantNamed("Avery")->isVideoBlockedByServer() &&
               participantNamed("Blake")->isVideoBlockedByServer();
    }));

    // Presenters: ticked only when every one is a presenter.
    click(entry(menu->selectedParticipantsMenuNodeForParticipants(mixed), "Presenters"));
    auto alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Promote 2 participants to Presenter?"));
    alert->close(0);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return participantNamed("Avery")->isPresenter() && participantNamed("Blake")->isPresenter(); }));
    EXPECT_EQ(linesOf(menu->selectedParticipantsMenuNodeForParticipants(mixed)).at(1),
              QStringLiteral("Presenters +v|"));

    // A failure reported by the server is summed up once every answer is in.
    bridge->setModerationFailure(1);
    menu->demoteFromPresenter(mixed);
    ASSERT_TRUE(TestSupport::runUntil([&] { return openAlert() != nullptr; }));
    EXPECT_EQ(openAlert()->message(), QStringLiteral("Some participants could not be demoted"));
    openAlert()->close(0);
    bridge->clearModerationFailure();

    // The drop confirmation counts those it reaches: not the local user, not someone connecting.
    const VQX3SelectedParticipantsContextMenuController::Participants withLocal = {
        participantNamed("Avery"), conference()->localParticipant(), participantNamed("Dialled")};
    click(entry(menu->selectedParticipantsMenuNodeForParticipants(withLocal), "Drop from call"));
    alert = openAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), QStringLiteral("Do you want to drop 1 participants from Meeting?"));
    alert->close(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !participantNamed("Avery"); }));
    EXPECT_TRUE(participantNamed("Dialled"));
    EXPECT_TRUE(conference()->localParticipant());

    // The local user alone: the entry is there and disabled; without moderation nothing opens.
    EXPECT_EQ(linesOf(menu->selectedParticipantsMenuNodeForParticipants({conference()->localParticipant()})).last(),
              QStringLiteral("Drop from call -|"));
    demoteLocalUser();
    EXPECT_FALSE(menu->containsEnabledMenuItemForParticipants({participantNamed("Blake")}));
}

TEST_F(RosterMenusTest, TheSelectionMenuLogsAnAnswerOnlyWhileItIsThere) {
    join("Avery");
    auto menu = std::make_shared<VQX3SelectedParticipantsContextMenuController>(conference(),
                                                                                VQX3AlertHandler::sharedInstance());
    const VQX3SelectedParticipantsContextMenuController::Participants avery = {participantNamed("Avery")};
    TestSupport::LogCapture log;
    click(entry(menu->selectedParticipantsMenuNodeForParticipants(avery), "Mute"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("participant muted successfully")); }));

    // The menu goes before the answer comes: the request is made, its answer not logged.
    auto unmute = entry(menu->selectedParticipantsMenuNodeForParticipants(avery), "Unmute");
    click(unmute);
    menu.reset();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !participantNamed("Avery")->isAudioMutedByServer(); }));
    settle();
    EXPECT_FALSE(log.contains(QStringLiteral("participant unmuted successfully")));
}
