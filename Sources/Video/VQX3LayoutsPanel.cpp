#include "VQX3LayoutsPanel.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>

namespace VQX3LayoutsPanel {

void applyPanelLook(QWidget* panel, bool bordered) {
    QColor navy = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.85);
    const QColor border = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#%1 { background-color: %2; border-radius: 5px; border: %3px solid %4; }")
                             .arg(panel->objectName(), navy.name(QColor::HexArgb),
                                  bordered ? QStringLiteral("1") : QStringLiteral("0"), border.name()));
}

VQX3ToggleButton* checkToggle(QWidget* parent, const QString& identifier, const QString& title) {
    auto* toggle = new VQX3ToggleButton(parent);
    toggle->setObjectName(identifier);
    const QImage mark = VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_selected_normal"));
    QImage empty(mark.isNull() ? QSize(14, 14) : mark.size(), QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    toggle->setNormalImage(empty);
    toggle->setHoverImage(empty);
    toggle->setAlternateNormalImage(mark);
    toggle->setAlternateHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_selected_hover")));
    toggle->setButtonTitle(title);
    toggle->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"), QStringLiteral("VQX3DefaultFontSize")));
    toggle->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    toggle->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    toggle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    toggle->setFixedHeight(22);
    toggle->setMinimumWidth(QFontMetrics(toggle->font()).horizontalAdvance(title) + empty.width() + 16);
    toggle->setFocusPolicy(Qt::TabFocus);
    return toggle;
}

} // namespace VQX3LayoutsPanel
