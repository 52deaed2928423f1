#include "MessagingCallsFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"

#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3Tap2CallContextMenuController.h"
#include "Sources/Messaging/VQX3Tap2CallMainController.h"
#include "Sources/Messaging/VQX3Tap2CallMenuViewController.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {
int contactCounter = 0;

VQX3ContactPtr person(const QString& first, const QString& last, const QStringList& numbers, int preferredIndex = -1) {
    KXContactData data;
    data.contactId = QStringLiteral("tap2call-%1").arg(++contactCounter);
    data.firstName = first;
    data.lastName = last;
    for (int i = 0; i < numbers.size(); ++i) {
        data.phoneNumbers.append({numbers.at(i),
                                  i == 0 ? KXContactPhoneNumberType::Work : KXContactPhoneNumberType::Mobile,
                                  i == preferredIndex, true});
    }
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false);
}

// The tap-to-call controller on top of the signed-in call engine.
class Tap2CallListTest : public MessagingCallsTest {
protected:
    void SetUp() override {
        MessagingCallsTest::SetUp();
        closeToken = NotificationCenter::defaultCenter().addObserver(
            VQX3Tap2CallContextMenuController::DidCloseMenuNotification, [this](const Notification&) { ++closes; });
        tap2Call = VQX3Tap2CallMainController::create(std::make_shared<TestSupport::DefaultContainerSession>());
    }
    void TearDown() override {
        tap2Call.reset();
        MessagingCallsTest::TearDown();
    }
    void open(const std::shared_ptr<ContactGroup>& group, bool video = false) {
        tap2Call->showVideoCallMenu(video, false, group, QRectF(anchor->rect()), anchor);
        settle();
    }
    VQX3Tap2CallMenuViewController* list() const { return tap2Call->tap2CallMenuController(); }
    template <typename T>
    T* control(const QString& name) const {
        return list()->findChild<T*>(name);
    }
    VQX3HoverButton* startButton() const {
        return control<VQX3HoverButton>(VQX3Tap2CallMenuViewController::StartButtonIdentifier);
    }
    static void clickMenuRow(VQX3MenuWindow* window, int row) {
        auto* table = window->tableController()->tableView();
        QTest::mouseClick(table, Qt::LeftButton, {}, table->rectOfRow(row).center());
        settle();
    }

    std::shared_ptr<VQX3Tap2CallMainController> tap2Call;
    ObserverToken closeToken;
    int closes = 0;
};
TEST_F(Tap2CallListTest, AGroupListsEveryMemberAndStartsAPlainCallForOneNumber) {
    auto ann = person(QStringLiteral("Ann"), QStringLiteral("Archer"), {"5100", "5101"}, 0);
    auto ben = person(QStringLiteral("Ben"), QStringLiteral("Baker"), {"5110"});
    auto cid = person(QStringLiteral("Cid"), QStringLiteral("Cole"), {});
    auto group = std::make_shared<ContactGroup>(QStringLiteral("Team"), QList<VQX3ContactPtr>{ann, ben, cid});
    open(group);

    ASSERT_TRUE(list());
    ASSERT_TRUE(tap2Call->tap2CallPopover()->isVisible());
    EXPECT_TRUE(tap2Call->isOpen());
    EXPECT_TRUE(tap2Call->isMenuOpen());
    const auto rows = list()->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(list()->tableHeight(), 114);
    EXPECT_EQ(control<QLabel>(VQX3AutomationTap2CallMenuTitleIdentifier)->text(),
              QStringLiteral("Start a Voice Conference with:"));
    EXPECT_EQ(startButton()->accessibleName(), QStringLiteral("Start a Voice Conference"));
    // The member without a number is listed, but cannot be selected.
    EXPECT_EQ(rows[2]->phoneNumber(), QStringLiteral("No Phone Number"));
    EXPECT_FALSE(rows[2]->isRowEnabled());
    const QString firstMember = QStringLiteral("Ann Archer");
    EXPECT_TRUE(rows[0]->findChild<QLabel*>(VQX3Tap2CallMenuRowView::contactNameIdentifierForName(firstMember)));
    EXPECT_EQ(list()->selectedPhoneNumbers(), (QStringList{"5100", "5110"}));
    EXPECT_TRUE(startButton()->isEnabled());
    QTest::mouseClick(rows[2], Qt::LeftButton);
    EXPECT_EQ(list()->selectedPhoneNumbers(), (QStringList{"5100", "5110"}));
    EXPECT_TRUE(saveGrab(tap2Call->tap2CallPopover(), "tap2call-list.png"));
    // The selection mark brightens while the pointer is over the row.
    auto* mark = rows[0]->findChild<QLabel*>(VQX3AutomationTap2CallMenuRowSelectionMarkIdentifier);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->property("imageName").toString(), QStringLiteral("qib-selected-n"));
    EXPECT_FALSE(mark->pixmap().isNull());
    rows[0]->handleMouseEntered();
    EXPECT_EQ(mark->property("imageName").toString(), QStringLiteral("qib-selected-h"));
    rows[0]->handleMouseExited();
    EXPECT_EQ(mark->property("imageName").toString(), QStringLiteral("qib-selected-n"));

    // Deselecting everyone disables Start.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_TRUE(list()->selectedPhoneNumbers().isEmpty());
    EXPECT_FALSE(startButton()->isEnabled());
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_TRUE(startButton()->isEnabled());

    // Another number through the row's menu changes only that row; nothing is called.
    auto* more = rows[0]->findChild<VQX3HoverButton*>(VQX3Tap2CallMenuRowView::MoreButtonIdentifier);
    ASSERT_TRUE(more && more->isVisible());
    QTest::mouseClick(more, Qt::LeftButton);
    settle();
    auto* menu = list()->contextMenu()->menuWindow();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(list()->contextMenu()->isMenuOpen());
    ASSERT_EQ(menu->rootMenuNode()->children().size(), 2);
    EXPECT_TRUE(saveGrab(menu, "tap2call-row-menu.png"));
    clickMenuRow(menu, 1);
    EXPECT_EQ(rows[0]->phoneNumber(), QStringLiteral("5101"));
    EXPECT_EQ(rows[1]->phoneNumber(), QStringLiteral("5110"));
    EXPECT_TRUE(rows[0]->isSelected());
    EXPECT_FALSE(list()->contextMenu()->isMenuOpen());
    EXPECT_TRUE(calls->sortedCallSessions().isEmpty());
    EXPECT_TRUE(tap2Call->tap2CallPopover()->isVisible());

    // One number: a plain call, then the popover closes on the next turn.
    const int closesBefore = closes;
    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_TRUE(dialled(QStringLiteral("5101")));
    ASSERT_EQ(calls->sortedCallSessions().size(), 1);
    EXPECT_FALSE(calls->sortedCallSessions().first()->transfers().isAdHocConference());
    settle();
    EXPECT_FALSE(tap2Call->tap2CallPopover()->isVisible());
    EXPECT_FALSE(tap2Call->isMenuOpen());
    EXPECT_EQ(closes, closesBefore + 1);
}

TEST_F(Tap2CallListTest, SeveralNumbersStartAnAdHocConference) {
    auto group =
        std::make_shared<ContactGroup>(QStringLiteral("Team"), QList<VQX3ContactPtr>{person("Ann", "Archer", {"5100"}),
                                                                                     person("Ben", "Baker", {"5110"}),
                                                                                     person("Cy", "Cruz", {"5120"})});
    open(group);
    QTest::mouseClick(list()->rows()[1], Qt::LeftButton);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    settle();
    ASSERT_EQ(calls->sortedCallSessions().size(), 1);
    EXPECT_TRUE(calls->sortedCallSessions().first()->transfers().isAdHocConference());
    EXPECT_EQ(calls->conferenceParticipantNumbers(), (QStringList{"5100", "5120"}));
    EXPECT_TRUE(dialled(QStringLiteral("7000")));
    calls->endAllCalls();
    settle();

    // With video: a video conference.
    open(group, true);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(calls->startedConferenceHasVideo());
    EXPECT_EQ(calls->conferenceParticipantNumbers(), (QStringList{"5100", "5110", "5120"}));
}

TEST_F(Tap2CallListTest, LongListsScrollAndDeletedMembersLeave) {
    QList<VQX3ContactPtr> members;
    for (int i = 0; i < 10; ++i) {
        members.append(person(QStringLiteral("P%1").arg(i), QStringLiteral("Q"), {QStringLiteral("60%1").arg(i)}));
    }
    auto big = std::make_shared<ContactGroup>(QStringLiteral("Big"), members);
    open(big, true);
    EXPECT_EQ(list()->tableHeight(), 205);
    auto* scroll = control<QScrollArea>(VQX3AutomationTap2CallMenuScrollViewIdentifier);
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->height(), 205);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(startButton()->accessibleName(), QStringLiteral("Start a Video Conference"));
    // Rows out of view keep their selection and take part in Start.
    EXPECT_EQ(list()->selectedPhoneNumbers().size(), 10);

    auto pair = std::make_shared<ContactGroup>(
        QStringLiteral("Pair"), QList<VQX3ContactPtr>{person("Ann", "A", {"5100"}), person("Ben", "B", {})});
    open(pair);
    EXPECT_EQ(list()->rows().size(), 2);
    tap2Call->removeContactFromList(pair->members().at(0));
    EXPECT_EQ(list()->rows().size(), 1);
    EXPECT_FALSE(startButton()->isEnabled()); // only the member without a number is left
    EXPECT_TRUE(tap2Call->tap2CallPopover()->isVisible());
    tap2Call->removeContactFromList(pair->members().at(1));
    EXPECT_FALSE(tap2Call->tap2CallPopover()->isVisible());
    EXPECT_FALSE(tap2Call->isOpen());
}

TEST_F(Tap2CallListTest, AConversationListsItsRemoteParticipantsWithTheirOwnNumbers) {
    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    const QString erin = QStringLiteral("erin@tap2call.lorimel.test");
    const QString fred = QStringLiteral("fred@tap2call.lorimel.test");
    auto& messaging = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    messaging.setParticipantDetails(erin, {QStringLiteral("Erin"), QStringLiteral("Ellis"), {}, {}, {}});
    messaging.setParticipantDetails(fred, {QStringLiteral("Fred"), QStringLiteral("Ford"), {}, {}, {}});
    auto service = std::make_shared<KXMessagingService>(alice);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    auto conversationOf = [&](const QString& creator, const QStringList& others) {
        QString id;
        EXPECT_EQ(messaging.createConversation(creator, QStringList{alice} + others, {}, 0, &id), 0);
        EXPECT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        auto conversation = manager->conversationWithId(id);
        EXPECT_TRUE(conversation && TestSupport::runUntil([&] { return conversation->downloaded(); }));
        return conversation;
    };

    // Nobody with a number: listed by name, Start disabled from the start.
    auto unreachable = conversationOf(erin, {fred});
    ASSERT_TRUE(unreachable && unreachable->isMultiParty());
    tap2Call->showVideoCallMenu(false, true, unreachable, QRectF(anchor->rect()), anchor);
    settle();
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->rows().size(), 2);
    EXPECT_EQ(list()->rows()[0]->contactName(), QStringLiteral("Erin Ellis"));
    EXPECT_FALSE(list()->rows()[0]->isRowEnabled());
    EXPECT_EQ(list()->rows()[1]->phoneNumber(), QStringLiteral("No Phone Number"));
    EXPECT_FALSE(startButton()->isEnabled());
    // Cancel closes the popover.
    const int closesBefore = closes;
    QTest::mouseClick(control<VQX3HoverButton>(VQX3Tap2CallMenuViewController::CancelButtonIdentifier), Qt::LeftButton);
    settle();
    EXPECT_FALSE(tap2Call->tap2CallPopover()->isVisible());
    EXPECT_EQ(closes, closesBefore + 1);

    // The numbers the server tells of a participant: the primary one is called.
    messaging.setParticipantDetails(fred, {QStringLiteral("Fred"),
                                           QStringLiteral("Ford"),
                                           {},
                                           {{QStringLiteral("5110"), 1, false}, {QStringLiteral("5120"), 3, true}},
                                           {}});
    auto reachable = conversationOf(erin, {fred});
    tap2Call->showVideoCallMenu(false, false, reachable, QRectF(anchor->rect()), anchor);
    settle();
    ASSERT_EQ(list()->rows().size(), 2);
    EXPECT_EQ(list()->rows()[1]->participant()->address(), fred);
    EXPECT_EQ(list()->selectedPhoneNumbers(), QStringList{"5120"});
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_TRUE(saveGrab(tap2Call->tap2CallPopover(), "tap2call-conversation-list.png"));
    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_TRUE(dialled(QStringLiteral("5120")));
    settle();

    // A point-to-point conversation's participant gets the menu of their labelled numbers.
    auto direct = conversationOf(fred, {});
    ASSERT_FALSE(direct->isMultiParty());
    tap2Call->showVideoCallMenu(false, false, direct, QRectF(anchor->rect()), anchor);
    settle();
    EXPECT_TRUE(tap2Call->contextMenu()->isMenuOpen());
    const auto items = tap2Call->contextMenu()->menuWindow()->rootMenuNode()->children();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->title(), QStringLiteral("MOBILE"));
    EXPECT_TRUE(items[1]->representedFeatureEnabled());
    messaging.setParticipantDetails(erin, {});
    messaging.setParticipantDetails(fred, {});
}

TEST_F(Tap2CallListTest, OnePersonGetsTheMenuOfTheirNumbers) {
    auto solo = std::make_shared<ContactGroup>(QStringLiteral("Solo"),
                                               QList<VQX3ContactPtr>{person("Ann", "Archer", {"5100", "5101"}, 0)});
    open(solo);
    EXPECT_FALSE(list()) << "no list for one person";
    auto* menu = tap2Call->contextMenu()->menuWindow();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(tap2Call->isMenuOpen());
    const auto items = menu->rootMenuNode()->children();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0]->representedFeatureEnabled());
    // Each row shows the type and the number.
    const auto numbers = menu->findChildren<QLabel*>(VQX3Tap2CallContextMenuController::NodeAutomationIdentifier);
    ASSERT_EQ(numbers.size(), 2);
    EXPECT_EQ(numbers[1]->text(), QStringLiteral("5101"));
    EXPECT_TRUE(saveGrab(menu, "tap2call-number-menu.png"));

    // Showing again while the window exists refreshes its items in place.
    open(solo);
    EXPECT_EQ(tap2Call->contextMenu()->menuWindow(), menu);

    const int closesBefore = closes;
    clickMenuRow(menu, 1);
    EXPECT_TRUE(dialled(QStringLiteral("5101")));
    EXPECT_FALSE(tap2Call->isMenuOpen());
    EXPECT_EQ(closes, closesBefore + 1);
}
} // namespace
