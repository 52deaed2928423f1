// The rows of a contact's messaging menu: the buttons of the services that reach an
// address, and what a press on one of them records and runs.

#include "Sources/ContactsUI/VQX3ContactContextMenuItemView.h"
#include "Sources/ContactsUI/VQX3ContactContextQIBMenuItemView.h"
#include "Sources/Messaging/VQX3QIBConversationPopUpMenuViewController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <gtest/gtest.h>

#include <QTest>

namespace MessagingMenuItemViewTesting {

using Popup = VQX3QIBConversationPopUpMenuViewController;

std::shared_ptr<VQX3MenuNode> messagingNode(qint64 type, const QVariantList& actions, qlonglong providers,
                                            std::function<void(const std::shared_ptr<VQX3MenuNode>&)> handler) {
    VQX3MenuNode::Values values;
    values.title = type == Popup::NewConversationType ? QStringLiteral("Work") : QString();
    values.description = QStringLiteral("bob@demo.lorimel.test");
    values.type = type;
    values.onClickHandler = std::move(handler);
    auto node = VQX3MenuNode::make(values);
    node->arguments().insert(Popup::MessagingActionsKey, actions);
    node->arguments().insert(Popup::AvailableProvidersKey, providers);
    return node;
}

TEST(MessagingMenuItemViewTest, AnAddressReachedByBothServicesShowsTwoButtonsWhileHighlightedTheCloudOnTheLeft) {
    VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory();
    QVariant chosen;
    int runs = 0;
    std::shared_ptr<VQX3MenuNode> node;
    node = messagingNode(Popup::NewConversationType, {0u, 1u}, 2, [&](const std::shared_ptr<VQX3MenuNode>& clicked) {
        ++runs;
        chosen = clicked->holderView()->property(Popup::SelectedActionTypeProperty);
    });
    std::unique_ptr<VQX3MenuItemView> made(VQX3MenuItemViewFactory::viewForMenuNode(node));
    auto* row = qobject_cast<VQX3ContactContextQIBMenuItemView*>(made.get());
    ASSERT_TRUE(row) << "type 11 makes the messaging row";
    row->resize(260, 30);
    row->show();
    row->updateStateWithHighlightedState(false);
    ASSERT_TRUE(row->primaryConversationButton() && row->secondaryConversationButton());
    EXPECT_FALSE(row->primaryConversationButton()->isVisible()) << "buttons only while highlighted";
    row->updateStateWithHighlightedState(true);
    EXPECT_TRUE(row->primaryConversationButton()->isVisible());
    EXPECT_TRUE(row->secondaryConversationButton()->isVisible());
    QTest::qWait(0);
    EXPECT_LT(row->secondaryConversationButton()->x(), row->primaryConversationButton()->x());
    EXPECT_FALSE(row->selectedActionType().isValid());

    // A button records its service and runs the row's handler at once.
    QTest::mouseClick(row->secondaryConversationButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(chosen.toUInt(), 1u);
    QTest::mouseClick(row->primaryConversationButton(), Qt::LeftButton);
    EXPECT_EQ(chosen.toUInt(), 0u);

    // An existing conversation's row has one button; a row with no service has none.
    auto existing = messagingNode(Popup::ExistingConversationType, {1u}, 1, nullptr);
    std::unique_ptr<VQX3MenuItemView> existingRow(VQX3MenuItemViewFactory::viewForMenuNode(existing));
    auto* single = qobject_cast<VQX3ContactContextQIBMenuItemView*>(existingRow.get());
    ASSERT_TRUE(single);
    single->updateStateWithHighlightedState(true);
    EXPECT_TRUE(single->primaryConversationButton());
    EXPECT_FALSE(single->secondaryConversationButton());
    EXPECT_TRUE(single->titleTextField()->isHidden()) << "no title column without a title";
    auto none = messagingNode(Popup::NewConversationType, {}, 2, nullptr);
    std::unique_ptr<VQX3MenuItemView> noneRow(VQX3MenuItemViewFactory::viewForMenuNode(none));
    auto* bare = qobject_cast<VQX3ContactContextQIBMenuItemView*>(noneRow.get());
    ASSERT_TRUE(bare);
    bare->updateStateWithHighlightedState(true);
    EXPECT_FALSE(bare->primaryConversationButton());
}

} // namespace MessagingMenuItemViewTesting
