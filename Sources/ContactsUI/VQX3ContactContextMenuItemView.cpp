#include "VQX3ContactContextMenuItemView.h"
#include "VQX3ContactContextQIBMenuItemView.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QPainter>

using VQX3ColorExtension::colorForKeyPath;

namespace {

// The chosen-entry mark where the bundle has no picture for it: a small filled disc.
QImage defaultThumbnail() {
    const QImage image = VQX3ToolkitImages::imageNamed(VQX3ContactContextMenuItemView::DefaultThumbnailName);
    if (!image.isNull()) {
        return image;
    }
    QImage disc(20, 20, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    painter.drawEllipse(QRectF(7, 7, 6, 6));
    return disc;
}

VQX3TextLabel* menuTextField(QWidget* parent, bool bold) {
    auto* field = new VQX3TextLabel(QString(), parent);
    QFont font = field->font();
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    font.setBold(bold);
    field->setFont(font);
    field->setAttribute(Qt::WA_TransparentForMouseEvents);
    return field;
}

} // namespace

VQX3ContactContextMenuItemView::VQX3ContactContextMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3MenuItemView(node->customTooltipMessageBlock(), node->customTooltipConditionBlock()),
      m_menuItem(std::move(node)) {
    build();
}

void VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory() {
    VQX3MenuItemViewFactory::registerViewMaker(MenuNodeType, [](const std::shared_ptr<VQX3MenuNode>& node) {
        return new VQX3ContactContextMenuItemView(node);
    });
    // The messaging rows of a contact's messaging menu: new conversations by address and
    // existing conversations, each with the buttons of its services.
    VQX3MenuItemViewFactory::registerViewMaker(
        NewConversationMenuNodeType,
        [](const std::shared_ptr<VQX3MenuNode>& node) { return new VQX3ContactContextQIBMenuItemView(node); });
    VQX3MenuItemViewFactory::registerViewMaker(ExistingConversationMenuNodeType,
                                               [](const std::shared_ptr<VQX3MenuNode>& node) {
                                                   return new VQX3ContactContextExistingMessagingMenuItemView(node);
                                               });
}

void VQX3ContactContextMenuItemView::build() {
    setObjectName(VQX3AutomationContactContextMenuItemViewIdentifier);
    setupThumbnailImageView();
    setupTitleTextField();
    setupDescriptionTextField();
    setupIcon();
    if (m_menuItem->drawSeparator()) {
        drawSeparatorLine();
    }
    setupConstraints();
    m_normalTextColor = colorForKeyPath(QStringLiteral("VQX3White"));
    m_disabledTextColor = m_normalTextColor;
    m_disabledTextColor.setAlphaF(0.5);
    m_highlightedTextColor = colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    m_titleTextField->setText(m_menuItem->title().toUpper());
    if (!m_menuItem->automationIdentifier().isEmpty()) {
        m_descriptionTextField->setObjectName(m_menuItem->automationIdentifier());
    }
    m_descriptionTextField->setText(m_menuItem->menuNodeDescription());
    // A reader hears what the row says: the title, then the description.
    const QString spoken = QStringList{m_menuItem->title(), m_menuItem->menuNodeDescription()}.join(QLatin1Char(' '));
    VQX3Accessibility::setNameOfControl(this, spoken.trimmed());
    updateStateWithHighlightedState(false);
}

void VQX3ContactContextMenuItemView::setupThumbnailImageView() {
    m_thumbnailImage = m_menuItem->thumbnailImage().isNull() ? defaultThumbnail() : m_menuItem->thumbnailImage();
    m_thumbnailImageView = new VQX3ImageView(this);
    m_thumbnailImageView->setObjectName(VQX3AutomationContactContextMenuItemViewThumbnailImageViewIdentifier);
    m_thumbnailImageView->setImage(m_thumbnailImage);
    m_thumbnailImageView->setFixedSize(20, 20);
}

void VQX3ContactContextMenuItemView::setupTitleTextField() {
    m_titleTextField = menuTextField(this, true);
    m_titleTextField->setObjectName(VQX3AutomationContactContextMenuItemViewTitleTextFieldIdentifier);
}

void VQX3ContactContextMenuItemView::setupDescriptionTextField() {
    m_descriptionTextField = menuTextField(this, false);
    m_descriptionTextField->setObjectName(VQX3AutomationContactContextMenuItemViewDescriptionTextFieldIdentifier);
}

void VQX3ContactContextMenuItemView::setupIcon() {
    m_highlightedIconImageView = new VQX3ImageView(this);
    m_highlightedIconImageView->setObjectName(
        VQX3AutomationContactContextMenuItemViewHighlightedIconImageViewIdentifier);
    m_highlightedIconImageView->setFixedSize(20, 20);
    const QString name = m_menuItem->highlightedIconName();
    if (!name.isEmpty()) {
        m_highlightedIconImageView->setImage(VQX3ToolkitImages::imageNamed(name));
    }
    // Hidden, its place kept: the columns of all rows stay in line.
    QSizePolicy policy = m_highlightedIconImageView->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_highlightedIconImageView->setSizePolicy(policy);
}

void VQX3ContactContextMenuItemView::drawSeparatorLine() {
    m_separator = new QWidget(this);
    m_separator->setObjectName(VQX3AutomationContactContextMenuItemViewSeparatorIdentifier);
    m_separator->setAutoFillBackground(true);
    QPalette palette = m_separator->palette();
    palette.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_separator->setPalette(palette);
    m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VQX3ContactContextMenuItemView::setupConstraints() {
    // Thumbnail, a 60-point title, description, icon: 5 points apart and at both ends.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(5);
    m_titleTextField->setFixedWidth(60);
    row->addWidget(m_thumbnailImageView, 0, Qt::AlignVCenter);
    row->addWidget(m_titleTextField, 0, Qt::AlignVCenter);
    row->addWidget(m_descriptionTextField, 1, Qt::AlignVCenter);
    row->addWidget(m_highlightedIconImageView, 0, Qt::AlignVCenter);
}

void VQX3ContactContextMenuItemView::resizeEvent(QResizeEvent* event) {
    VQX3MenuItemView::resizeEvent(event);
    if (m_separator) {
        m_separator->setGeometry(0, height() - 1, width(), 1);
        m_separator->raise();
    }
}

void VQX3ContactContextMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    // The thumbnail marks the chosen entry: opaque while its feature is on, else clear.
    m_thumbnailImageView->setImage(m_thumbnailImage);
    m_thumbnailImageView->setOpacity(m_menuItem->representedFeatureEnabled() ? 1.0 : 0.0);
    const bool enabled = m_menuItem->enabled();
    const QColor text = !enabled ? m_disabledTextColor : highlighted ? m_highlightedTextColor : m_normalTextColor;
    m_titleTextField->setTextColor(text);
    m_descriptionTextField->setTextColor(text);
    m_highlightedIconImageView->setVisible(enabled && highlighted && !m_highlightedIconImageView->image().isNull());
}
