/*
 * Takes one menu row from its registration to the closing of its window. The row type is
 * registered with the menu item factory, the factory makes the row from a node, and clicks on the
 * row's buttons end in the node's click handler, which reads the row's videoSelected property to
 * tell video from audio. Registration must come before the factory is asked for the row.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
// The phone row of a contact's full menu with its audio and video call buttons.

#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/ContactsUI/VQX3ContactContextAudioOrVideoMenuItemView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "support/TestSupport.h"

#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(AudioOrVideoMenuRowTest, TheButtonsShowWhileHighlightedAndTheVideoOneChoosesVideoAndClosesTheMenu) {
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    VQX3ContactContextAudioOrVideoMenuItemView::registerWithMenuItemViewFactory(session->sharedVideoFeatureManager());
    QStringList calls;
    // The row is deleted together with its window, and a QPointer then turns null instead of
    // dangling.
    QPointer<VQX3ContactContextAudioOrVideoMenuItemView> row;
    VQX3MenuNode::Values values;
    values.title = QStringLiteral("Work");
    values.description = QStringLiteral("5000");
    values.type = VQX3ContactContextAudioOrVideoMenuItemView::AudioOrVideoMenuNodeType;
    // As the contact menu reads it: the node's row tells through its property.
    values.onClickHandler = [&](const std::shared_ptr<VQX3MenuNode>& clicked) {
        const bool video = clicked->holderView() && clicked->holderView()->property("videoSelected").toBool();
        calls << (video ? QStringLiteral("video") : QStringLiteral("audio"));
    };
    auto node = VQX3MenuNode::make(values);

    auto* menuWindow = new QWidget;
    // Closing now also deletes the window, which clears the QPointer below. The last check waits
    // for exactly that.
    menuWindow->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> window(menuWindow);
    auto* made = VQX3MenuItemViewFactory::viewForMenuNode(node);
    row = dynamic_cast<VQX3ContactContextAudioOrVideoMenuItemView*>(made);
    ASSERT_TRUE(row) << "the menus make this row for its node type";
    auto* layout = new QVBoxLayout(menuWindow);
    // The layout makes the window the row's parent, so the window owns and deletes it.
    layout->addWidget(made);
    menuWindow->show();

    EXPECT_FALSE(row->isVideoSelected());
    // isVisible() is false for every child of a hidden window, so this says something only because
    // the window was shown first.
    EXPECT_FALSE(row->audioCallButton()->isVisible()) << "a plain row shows no call buttons";
    EXPECT_FALSE(row->videoCallButton()->isVisible());
    row->updateStateWithHighlightedState(true);
    EXPECT_TRUE(row->audioCallButton()->isVisible());
    EXPECT_TRUE(row->videoCallButton()->isVisible());
    // Compared with the manager's own answer, so the check holds with or without video being
    // available.
    EXPECT_EQ(row->videoCallButton()->isEnabled(), session->videoFeatureManager().isVideoAvailable());
    EXPECT_FALSE(row->audioCallButton()->accessibleName().isEmpty());

    // Audio: a call, and the menu stays.
    row->audioCallButton()->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("audio")});
    EXPECT_TRUE(window && window->isVisible());
    // Video: a video call, and the menu closes.
    row->videoCallButtonClicked();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("audio"), QStringLiteral("video")}));
    ASSERT_TRUE(TestSupport::runUntil([&] { return window.isNull(); })) << "the menu window closed";
}
