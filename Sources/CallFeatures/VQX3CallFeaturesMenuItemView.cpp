#include "VQX3CallFeaturesMenuItemView.h"

#include "VQX3CallFeaturesMenuController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

using VQX3ColorExtension::colorForKeyPath;

namespace {

QFont menuFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    return font;
}

// The style's on-state mark of a menu entry, 12 by 12.
QImage checkmarkImage(const QWidget* widget) {
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOption option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, 12, 12);
    option.state = QStyle::State_On | QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter, widget);
    return image;
}

} // namespace

VQX3CallFeaturesMenuItemView::VQX3CallFeaturesMenuItemView(const QString& title, const QImage& iconImage,
                                                           const QImage& alternateIconImage, int itemType,
                                                           std::weak_ptr<VQX3CallFeaturesMenuItemViewDelegate> delegate,
                                                           bool enabled, QWidget* parent)
    : QWidget(parent), m_itemType(itemType), m_title(title), m_iconImage(iconImage),
      m_alternateIconImage(alternateIconImage), m_delegate(std::move(delegate)) {
    setObjectName(VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(itemType));
    setAccessibleName(title);
    setMouseTracking(true);
    m_hoverBgView = new QWidget(this);
    m_hoverBgView->setObjectName(VQX3AutomationCallFeaturesMenuItemViewHoverBgViewIdentifier);
    m_hoverBgView->setAutoFillBackground(true);
    m_hoverBgView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hoverBgView->hide();
    m_titleTextField = new VQX3TextLabel(title, this);
    m_titleTextField->setObjectName(VQX3AutomationCallFeaturesMenuItemViewTitleTextFieldIdentifier);
    m_titleTextField->setFont(menuFont(font()));
    m_destinationTextField = new VQX3TextLabel(QString(), this);
    m_destinationTextField->setObjectName(VQX3AutomationCallFeaturesMenuItemViewDestinationTextFieldIdentifier);
    m_destinationTextField->setFont(menuFont(font()));
    m_checkmarkImageView = new VQX3ImageView(this);
    m_checkmarkImageView->setObjectName(VQX3AutomationCallFeaturesMenuItemViewCheckmarkImageViewIdentifier);
    m_checkmarkImageView->setImage(checkmarkImage(this));
    m_checkmarkImageView->hide();
    m_iconImageView = new VQX3ImageView(this);
    m_iconImageView->setObjectName(VQX3AutomationCallFeaturesMenuItemViewIconImageViewIdentifier);
    m_iconImageView->setImage(m_iconImage);
    setupLayout();
    markEnabled(enabled);
    setHovered(false);
}

int VQX3CallFeaturesMenuItemView::widthForText(const QString& text, bool hasIcon) {
    // The menu font at size 13.
    QFont font = QApplication::font("QMenu");
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    return QFontMetrics(font).horizontalAdvance(text) + (hasIcon ? 27 + 24 : 22);
}

void VQX3CallFeaturesMenuItemView::setupLayout() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    // The check mark keeps its place while the feature is off.
    QSizePolicy keep = m_checkmarkImageView->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_checkmarkImageView->setSizePolicy(keep);
    m_checkmarkImageView->setFixedSize(12, 12);
    row->addWidget(m_checkmarkImageView, 0, Qt::AlignVCenter);
    m_iconImageView->setFixedSize(24, 24);
    m_iconImageView->setVisible(!m_iconImage.isNull());
    row->addWidget(m_iconImageView, 0, Qt::AlignVCenter);
    m_textColumn = new QVBoxLayout;
    m_textColumn->setContentsMargins(0, 0, 0, 0);
    m_textColumn->setSpacing(0);
    m_textColumn->addWidget(m_titleTextField);
    m_textColumn->addWidget(m_destinationTextField);
    row->addLayout(m_textColumn, 1);

    // As wide as the longer of the title and the description.
    QString longer = m_title;
    if (const auto delegate = m_delegate.lock()) {
        const QString description = delegate->descriptionForItemType(m_itemType);
        if (description.size() >= m_title.size()) {
            longer = description;
        }
    }
    setMinimumWidth(widthForText(longer, !m_iconImage.isNull()));
    resize(minimumWidth(), height());
}

void VQX3CallFeaturesMenuItemView::markEnabled(bool enabled) {
    m_checkmarkImageView->setVisible(enabled);
    updateDescription();
}

void VQX3CallFeaturesMenuItemView::updateDescription() {
    const auto delegate = m_delegate.lock();
    const bool visible = delegate && delegate->isDescriptionVisibleForItemType(m_itemType);
    if (visible) {
        const QString description = delegate->descriptionForItemType(m_itemType);
        VQX3Log::debug("[%@] setting '%@' as the item description for item type '%@'.", ClassName, description,
                       VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(m_itemType));
        m_destinationTextField->setText(description);
        m_destinationTextField->setMinimumHeight(16);
        m_destinationTextField->setMaximumHeight(QWIDGETSIZE_MAX);
        m_destinationTextField->show();
        m_textColumn->setAlignment(m_titleTextField, Qt::AlignTop);
        setFixedHeight(34);
    } else {
        m_destinationTextField->setText(QString());
        m_destinationTextField->setMinimumHeight(0);
        m_destinationTextField->setMaximumHeight(0);
        m_destinationTextField->hide();
        m_textColumn->setAlignment(m_titleTextField, Qt::AlignVCenter);
        setFixedHeight(24);
    }
}

void VQX3CallFeaturesMenuItemView::setTitle(const QString& title) {
    m_title = title;
    m_titleTextField->setText(title);
    setAccessibleName(title);
}

void VQX3CallFeaturesMenuItemView::setIconImage(const QImage& image) {
    m_iconImage = image;
    m_iconImageView->setVisible(!m_iconImage.isNull());
    setHovered(m_hovered);
}

void VQX3CallFeaturesMenuItemView::setAlternateIconImage(const QImage& image) {
    m_alternateIconImage = image;
    setHovered(m_hovered);
}

void VQX3CallFeaturesMenuItemView::setHovered(bool hovered) {
    m_hovered = hovered;
    m_iconImageView->setImage(hovered ? m_alternateIconImage : m_iconImage);
    m_titleTextField->setTextColor(
        colorForKeyPath(hovered ? QStringLiteral("VQX3White") : QStringLiteral("VQX3BlueGray")));
    m_destinationTextField->setTextColor(
        colorForKeyPath(hovered ? QStringLiteral("VQX3White") : QStringLiteral("VQX3MidGray")));
    QPalette palette = m_hoverBgView->palette();
    palette.setColor(QPalette::Window, this->palette().color(QPalette::Active, QPalette::Highlight));
    m_hoverBgView->setPalette(palette);
    m_hoverBgView->setVisible(hovered);
}

void VQX3CallFeaturesMenuItemView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void VQX3CallFeaturesMenuItemView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

void VQX3CallFeaturesMenuItemView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    QPointer<QAction> action = m_action;
    // The menu closes before the action runs.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            menu->hide();
            break;
        }
    }
    if (action) {
        action->trigger();
    }
    setHovered(false);
}

void VQX3CallFeaturesMenuItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_hoverBgView->setGeometry(rect());
    m_hoverBgView->lower();
}
