#include "VQX3Tap2CallContextMenuItemView.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
QLabel* plainLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A text of the row cut at the tail with "…" where its room is too small: a long type
// name or address never runs under the call icon or past the menu's edge.
VQX3ElidedLabel* tailTruncatedLabel(QWidget* parent, const QString& text) {
    auto* label = new VQX3ElidedLabel(parent);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row gives the label its room; the label does not ask for its whole text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The preferred-number mark where the picture is missing: a small filled disc.
QPixmap preferredMark() {
    const QImage image = VQX3ToolkitImages::imageNamed(QStringLiteral("default-endpoint"));
    if (!image.isNull()) {
        return QPixmap::fromImage(image.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    painter.drawEllipse(QRectF(7, 7, 6, 6));
    return pixmap;
}
} // namespace

void VQX3Tap2CallContextMenuItemView::registerWithMenuFactory() {
    VQX3MenuItemViewFactory::registerViewMaker(
        13, [](const std::shared_ptr<VQX3MenuNode>& node) { return new VQX3Tap2CallContextMenuItemView(node); });
}

VQX3Tap2CallContextMenuItemView::VQX3Tap2CallContextMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3MenuItemView(node->customTooltipMessageBlock(), node->customTooltipConditionBlock()),
      m_menuItem(std::move(node)) {
    setObjectName(VQX3AutomationTap2CallContextMenuItemViewIdentifier);
    setAccessibleName(m_menuItem->title() + QLatin1Char(' ') + m_menuItem->menuNodeDescription());
    m_itemChecked = m_menuItem->representedFeatureEnabled();
    m_normalTextColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    m_disabledTextColor = m_normalTextColor;
    m_disabledTextColor.setAlphaF(0.5);
    m_highlightedTextColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));

    m_selectedItemImageView = plainLabel(this, QString());
    m_selectedItemImageView->setObjectName(VQX3AutomationTap2CallContextMenuItemViewSelectedItemImageViewIdentifier);
    m_selectedItemImageView->setFixedSize(20, 20);
    // Empty, not hidden, for the other numbers: the columns stay in line.
    if (m_itemChecked) {
        m_selectedItemImageView->setPixmap(preferredMark());
    }
    m_titleTextField = tailTruncatedLabel(this, m_menuItem->title());
    m_titleTextField->setObjectName(VQX3AutomationTap2CallContextMenuItemViewTitleTextFieldIdentifier);
    QFont bold = m_titleTextField->font();
    bold.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    bold.setBold(true);
    m_titleTextField->setFont(bold);
    m_titleTextField->setFixedWidth(60);
    m_descriptionTextField = tailTruncatedLabel(this, m_menuItem->menuNodeDescription());
    m_descriptionTextField->setObjectName(m_menuItem->automationIdentifier());
    QFont regular = m_descriptionTextField->font();
    regular.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    m_descriptionTextField->setFont(regular);
    m_selectionImageView = plainLabel(this, QString());
    m_selectionImageView->setObjectName(VQX3AutomationTap2CallContextMenuItemViewSelectionImageViewIdentifier);
    m_selectionImageView->setFixedSize(20, 20);
    const QImage callIcon = m_menuItem->selectionImage();
    if (!callIcon.isNull()) {
        m_selectionImageView->setPixmap(
            QPixmap::fromImage(callIcon.scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);
    row->addWidget(m_selectedItemImageView, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_titleTextField, 0, Qt::AlignVCenter);
    row->addSpacing(5);
    row->addWidget(m_descriptionTextField, 1, Qt::AlignVCenter);
    row->addWidget(m_selectionImageView, 0, Qt::AlignVCenter);

    if (m_menuItem->drawSeparator()) {
        m_separator = new QWidget(this);
        m_separator->setObjectName(VQX3AutomationTap2CallContextMenuItemViewSeparatorIdentifier);
        m_separator->setAutoFillBackground(true);
        QPalette palette = m_separator->palette();
        palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
        m_separator->setPalette(palette);
        m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    updateStateWithHighlightedState(false);
}

void VQX3Tap2CallContextMenuItemView::resizeEvent(QResizeEvent* event) {
    VQX3MenuItemView::resizeEvent(event);
    if (m_separator) {
        m_separator->setGeometry(0, height() - 1, width(), 1);
        m_separator->raise();
    }
}

void VQX3Tap2CallContextMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    const bool enabled = m_menuItem->enabled();
    QColor text = !enabled ? m_disabledTextColor : highlighted ? m_highlightedTextColor : m_normalTextColor;
    for (QLabel* label : {m_titleTextField, m_descriptionTextField}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    // The call icon shows only while an enabled row is highlighted; its space stays.
    QSizePolicy policy = m_selectionImageView->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_selectionImageView->setSizePolicy(policy);
    m_selectionImageView->setVisible(enabled && highlighted);
}
