/*
 * Checks the menu row drawn for a call-forwarding node: tick, title, submenu arrow, description
 * and separator in their on, off, highlighted and disabled looks. The helpers build a node, pass
 * it through VQX3MenuItemViewFactory and show the resulting row at a fixed size, so a test reads
 * colours and geometry from a laid-out widget. The factory has to know the row first, which SetUp
 * sees to. No call server or sign-in is involved.
 */
#include "Sources/CallFeatures/VQX3CallForwardMenuItemView.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"

#include <QApplication>

#include <gtest/gtest.h>

using VQX3ColorExtension::colorForKeyPath;

namespace {

// The row takes its node's identifier, whatever it is.
const QString ForwardItemIdentifier = QStringLiteral("CallForwardItemUnderTest");

// The defaults give the fullest row: forwarding on, enabled, with a description and one child.
// Each test switches off just the part it is about.
std::shared_ptr<VQX3MenuNode> forwardingNode(bool featureOn, bool enabled = true, bool withChildren = true,
                                             const QString& description = QStringLiteral("To 5555")) {
    VQX3MenuNode::Values values;
    values.title = QStringLiteral("Call Forward");
    values.description = description;
    values.automationIdentifier = ForwardItemIdentifier;
    // The type is what leads the factory to the forwarding row.
    values.type = VQX3CallForwardMenuItemView::MenuNodeType;
    values.enabled = enabled;
    values.representedFeatureEnabled = featureOn;
    auto node = VQX3MenuNode::make(values);
    if (withChildren) {
        // The child is there to give the node a submenu, and with it the row's arrow.
        node->setChildren({VQX3MenuNode::make(QStringLiteral("Change destination"))});
    }
    return node;
}

// Null when the factory returns some other kind of view, which is how a test notices a missing
// registration. The caller owns the row, which has no parent.
std::unique_ptr<VQX3CallForwardMenuItemView> forwardRowFor(const std::shared_ptr<VQX3MenuNode>& node) {
    std::unique_ptr<VQX3CallForwardMenuItemView> row(
        qobject_cast<VQX3CallForwardMenuItemView*>(VQX3MenuItemViewFactory::viewForMenuNode(node)));
    if (row) {
        row->resize(220, 40);
        row->show();
        // Lets the pending show and layout events run, so that the positions read afterwards are
        // final.
        QApplication::processEvents();
    }
    return row;
}

void grabForwardRow(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        QImage image(widget->size(), QImage::Format_ARGB32);
        image.fill(colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
        // DrawChildren leaves out the row's own background, so the image is filled with a dark
        // colour first and the white text stays readable.
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

class CallForwardMenuItemViewTest : public ::testing::Test {
protected:
    void SetUp() override { VQX3CallForwardMenuItemView::registerWithMenuItemViewFactory(); }
};

TEST_F(CallForwardMenuItemViewTest, TheRowShowsTickTitleArrowAndDescriptionInTheNodesState) {
    const QColor white = colorForKeyPath(QStringLiteral("VQX3White"));
    const QColor orange = colorForKeyPath(QStringLiteral("VQX3MidOrange"));

    auto on = forwardRowFor(forwardingNode(true));
    ASSERT_TRUE(on) << "forwarding nodes get their own row";
    EXPECT_EQ(on->objectName(), ForwardItemIdentifier);
    // The tick is switched by its opacity, 1.0 or 0.0, and not by hiding it, so the title does not
    // move.
    EXPECT_EQ(on->capabilityEnabledIconImageView()->opacity(), 1.0);
    EXPECT_EQ(on->titleTextField()->text(), QStringLiteral("Call Forward"));
    EXPECT_EQ(on->descriptionTextField()->text(), QStringLiteral("To 5555"));
    EXPECT_EQ(on->titleTextField()->accessibleDescription(), QStringLiteral("To 5555"));
    EXPECT_EQ(on->titleTextField()->textColor(), white);
    EXPECT_EQ(on->descriptionTextField()->textColor(), white);
    EXPECT_EQ(on->submenuIndicatorImageView()->image(), on->normalSubmenuIndicator());
    // The second line starts under the title, indented past the tick.
    EXPECT_GE(on->descriptionTextField()->y(), on->titleTextField()->geometry().bottom());
    EXPECT_EQ(on->descriptionTextField()->x(), 30);
    EXPECT_EQ(on->titleTextField()->y(), 0);
    grabForwardRow(on.get(), QStringLiteral("call-forward-menu-item"));

    // Highlighting is set by a direct call, so no pointer has to move over the row.
    on->updateStateWithHighlightedState(true);
    EXPECT_EQ(on->titleTextField()->textColor(), orange);
    EXPECT_EQ(on->descriptionTextField()->textColor(), orange);
    EXPECT_EQ(on->submenuIndicatorImageView()->image(), on->highlightedSubmenuIndicator());
    grabForwardRow(on.get(), QStringLiteral("call-forward-menu-item-highlighted"));

    // Off and without children: the tick and the arrow keep their places empty.
    auto off = forwardRowFor(forwardingNode(false, true, false, QString()));
    EXPECT_EQ(off->capabilityEnabledIconImageView()->opacity(), 0.0);
    // Compared with the row that is on, at the same width: equal position and width of the title
    // show that neither the clear tick nor the hidden arrow gave up its room.
    EXPECT_EQ(off->titleTextField()->x(), on->titleTextField()->x());
    EXPECT_EQ(off->titleTextField()->width(), on->titleTextField()->width());
    EXPECT_FALSE(off->submenuIndicatorImageView()->isVisibleTo(off.get()));
    EXPECT_EQ(off->descriptionTextField()->text(), QString());
}

TEST_F(CallForwardMenuItemViewTest, ADisabledNodeStaysDimmedAndShowsNoArrow) {
    // The feature is on and the node has a child, so the dimmed text and the missing arrow can
    // only come from the node being disabled.
    auto disabled = forwardRowFor(forwardingNode(true, false));
    QColor halfWhite = colorForKeyPath(QStringLiteral("VQX3White"));
    halfWhite.setAlphaF(0.5f);
    // Goes through both states because highlighting must not bring back the orange or the arrow.
    for (const bool highlighted : {false, true}) {
        disabled->updateStateWithHighlightedState(highlighted);
        EXPECT_EQ(disabled->titleTextField()->textColor(), halfWhite);
        EXPECT_EQ(disabled->descriptionTextField()->textColor(), halfWhite);
        EXPECT_TRUE(disabled->submenuIndicatorImageView()->image().isNull()) << "disabled from the start";
    }
}

TEST_F(CallForwardMenuItemViewTest, ASeparatorClosesTheRowAcrossItsWidth) {
    auto node = forwardingNode(true);
    // Set before the row is made, so the row finds the flag when it is built.
    node->setDrawSeparator(true);
    auto row = forwardRowFor(node);
    auto* separator = row->findChild<QWidget*>(VQX3AutomationMenuItemViewSeparatorIdentifier);
    ASSERT_TRUE(separator);
    // One pixel high along the bottom edge: in a row of 220 by 40 that is y 39 and width 220.
    EXPECT_EQ(separator->geometry(), QRect(0, row->height() - 1, row->width(), 1));
    EXPECT_EQ(separator->palette().color(QPalette::Window), colorForKeyPath(QStringLiteral("VQX3LightGray")));
    grabForwardRow(row.get(), QStringLiteral("call-forward-menu-item-separator"));
    // Without the flag there is no separator widget at all, not even a hidden one.
    EXPECT_FALSE(
        forwardRowFor(forwardingNode(true))->findChild<QWidget*>(VQX3AutomationMenuItemViewSeparatorIdentifier));
}
