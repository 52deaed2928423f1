#include "VQX3HoverButton.h"

#include "VQX3ContentOpacity.h"

#include "Platform/KXU/VQX3Log.h"
#include "VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "VQX3ElidedLabel.h"
#include "VQX3MenuFlowController.h"
#include "VQX3NSViewExtension.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {
const int ImageTitleGap = 4;
const int ContentPadding = 8;
} // namespace

VQX3HoverButton::VQX3HoverButton(QWidget* parent) : VQX3HoverTracking<QAbstractButton>(parent) { setUp(); }

VQX3HoverButton::VQX3HoverButton(std::shared_ptr<VQX3ButtonCell> buttonCell, QWidget* parent)
    : VQX3HoverTracking<QAbstractButton>(parent), m_buttonCell(std::move(buttonCell)) {
    setUp();
}

VQX3HoverButton::~VQX3HoverButton() { VQX3Accessibility::forgetAccessibleInterface(this); }

void VQX3HoverButton::setUp() {
    VQX3Accessibility::installButtonActions();
    m_alternateDisabledMode = true;
    m_normalImage = m_image;
    m_normalTitleColor = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black"));
    m_hoverTitleColor = m_normalTitleColor;
    setButtonType(MomentaryChange);
    m_rightActionEnabled = true;
    m_setUp = true;
}

// Most buttons are never disabled in the alternate mode: the overlays that draw that look
// are made when they first show (or are asked for), hidden, with what the renders so far
// gave them. They are raised whenever they show, so they stack as overlays made at once.
void VQX3HoverButton::makeOverlays() {
    if (m_disabledIconImageView) {
        return;
    }
    m_disabledIconImageView = new VQX3ImageView(this);
    m_disabledIconImageView->hide();
    m_disabledTextFieldLabel = new VQX3TextLabel(QString(), this);
    m_disabledTextFieldLabel->setAlignment(m_overlayLook.alignment);
    m_disabledTextFieldLabel->hide();
    if (m_overlayLook.opacity) {
        m_disabledIconImageView->setOpacity(*m_overlayLook.opacity);
    }
    if (!m_overlayLook.image.isNull()) {
        m_disabledIconImageView->setImage(m_overlayLook.image);
    }
    if (m_overlayLook.font) {
        m_disabledTextFieldLabel->setFont(*m_overlayLook.font);
        m_disabledTextFieldLabel->setText(m_overlayLook.title);
        m_disabledTextFieldLabel->setUnderlined(m_overlayLook.underlined);
        m_disabledTextFieldLabel->setTextColor(m_overlayLook.color);
    }
}

void VQX3HoverButton::setButtonType(unsigned type) {
    m_currentButtonType = type;
    setCheckable(type == Toggle || type == Switch);
}

void VQX3HoverButton::setAlternateDisabledMode(bool mode) {
    m_alternateDisabledMode = mode;
    updateAlternateDisabledLayout();
    updateTitleAndImage();
}

QColor VQX3HoverButton::disabledTitleColor() {
    if (!m_disabledTitleColor.isValid()) {
        m_disabledTitleColor = m_normalTitleColor;
    }
    return m_disabledTitleColor;
}

void VQX3HoverButton::setDisabledTitleColor(const QColor& color) {
    m_disabledTitleColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setHoverImage(const QImage& image) {
    m_hoverImage = image;
    updateTitleAndImage();
}

void VQX3HoverButton::setNormalImage(const QImage& image) {
    m_normalImage = image;
    setImage(image);
    updateTitleAndImage();
}

void VQX3HoverButton::setDisabledImage(const QImage& image) {
    m_disabledImage = image;
    updateTitleAndImage();
}

void VQX3HoverButton::setDisabledHoverImage(const QImage& image) {
    m_disabledHoverImage = image;
    updateTitleAndImage();
}

void VQX3HoverButton::setButtonTitle(const QString& title) {
    m_buttonTitle = title;
    updateAccessibleName();
    updateTitleAndImage();
}

void VQX3HoverButton::setCustomToolTip(const QString& tooltip) {
    m_tooltip.setText(tooltip);
    updateAccessibleName();
}

void VQX3HoverButton::updateAccessibleName() {
    VQX3Accessibility::setNameOfControl(this, m_buttonTitle, customToolTip().isEmpty() ? toolTip() : customToolTip());
}

bool VQX3HoverButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTipChange) {
        updateAccessibleName();
    }
    const bool handled = VQX3HoverTracking<QAbstractButton>::event(event);
    // Disabled or enabled by any road (its window, a container, QWidget::setEnabled),
    // the button shows the look of its new state.
    if (event->type() == QEvent::EnabledChange && m_setUp) {
        updateAlternateDisabledLayout();
        updateTitleAndImage();
    }
    return handled;
}

void VQX3HoverButton::setNormalTitleColor(const QColor& color) {
    m_normalTitleColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setHoverTitleColor(const QColor& color) {
    m_hoverTitleColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setNormalBackgroundColor(const QColor& color) {
    m_normalBackgroundColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setHoverBackgroundColor(const QColor& color) {
    m_hoverBackgroundColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setDisabledBackgroundColor(const QColor& color) {
    m_disabledBackgroundColor = color;
    updateTitleAndImage();
}

void VQX3HoverButton::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // The shown title takes the new alignment once it has a paragraph style.
    if (m_hasParagraphStyle) {
        m_overlayLook.alignment = alignment;
        if (m_disabledTextFieldLabel) {
            m_disabledTextFieldLabel->setAlignment(alignment);
        }
    }
    updateTitleAndImage();
}

void VQX3HoverButton::setHidden(bool hidden) {
    QAbstractButton::setHidden(hidden);
    updateTitleAndImage();
}

void VQX3HoverButton::setEnabled(bool enabled) {
    QAbstractButton::setEnabled(enabled);
    updateAlternateDisabledLayout();
    updateTitleAndImage();
}

void VQX3HoverButton::setMaxTooltipWidth(double width) {
    if (m_tooltip.presenter()) {
        m_tooltip.presenter()->setTooltipMaxWidth(width);
    }
}

void VQX3HoverButton::setImage(const QImage& image) {
    m_image = image;
    update();
}

void VQX3HoverButton::setAlternateImage(const QImage& image) {
    m_alternateImage = image;
    update();
}

void VQX3HoverButton::setLayerBackgroundColor(const QColor& color) {
    m_layerBackgroundColor = color;
    update();
}

void VQX3HoverButton::setOverlayImage(const QImage& image) {
    m_overlayLook.image = image;
    if (m_disabledIconImageView) {
        m_disabledIconImageView->setImage(image);
    }
}

void VQX3HoverButton::updateTitleAndImage() {
    const bool enabled = isEnabled();
    m_overlayLook.opacity = enabled ? 0.0 : 1.0;
    if (m_disabledIconImageView) {
        m_disabledIconImageView->setOpacity(*m_overlayLook.opacity);
    }
    if (m_currentButtonType != Switch) {
        if (enabled) {
            setImage(hover() && !m_hoverImage.isNull() ? m_hoverImage : m_normalImage);
        } else {
            const QImage chosen = hover() && !m_disabledHoverImage.isNull() ? m_disabledHoverImage : m_disabledImage;
            if (!chosen.isNull()) {
                setImage(QImage());
                setOverlayImage(chosen);
            } else {
                setImage(m_normalImage);
            }
        }
    }
    if (!m_buttonTitle.isNull()) {
        m_hasParagraphStyle = true;
        const QColor stateColor = hover() && m_hoverTitleColor.isValid() ? m_hoverTitleColor : m_normalTitleColor;
        QColor disabledColor = disabledTitleColor();
        if (!disabledColor.isValid()) {
            disabledColor = stateColor;
        }
        QString disabledTitle = m_buttonTitle;
        if (m_buttonCell) {
            m_buttonCell->titleToDraw(false, &disabledTitle, &disabledColor);
        }
        m_shownTitleColor = enabled ? stateColor : disabledColor;
        m_shownUnderline = m_titleUnderlined;
        m_shownBaselineOffset = m_titleBaselineOffset;
        if (m_lineBreakMode) {
            m_shownLineBreakMode = m_lineBreakMode;
        }
        m_overlayLook.font = font();
        m_overlayLook.title = disabledTitle;
        m_overlayLook.underlined = m_titleUnderlined;
        m_overlayLook.color = disabledColor;
        if (m_disabledTextFieldLabel) {
            m_disabledTextFieldLabel->setFont(font());
            m_disabledTextFieldLabel->setText(disabledTitle);
            m_disabledTextFieldLabel->setUnderlined(m_titleUnderlined);
            m_disabledTextFieldLabel->setTextColor(disabledColor);
        }
        setText(m_buttonTitle);
    }
    const QColor stateBackground =
        hover() && m_hoverBackgroundColor.isValid() ? m_hoverBackgroundColor : m_normalBackgroundColor;
    const QColor disabledBackground = m_disabledBackgroundColor.isValid() ? m_disabledBackgroundColor : stateBackground;
    setLayerBackgroundColor(enabled ? stateBackground : disabledBackground);
    updateGeometry();
    update();
}

void VQX3HoverButton::updateAlternateDisabledLayout() {
    if (isEnabled() || !m_alternateDisabledMode) {
        if (m_disabledIconImageView) {
            m_disabledIconImageView->hide();
            m_disabledTextFieldLabel->hide();
        }
        return;
    }
    const bool showsImage = !m_disabledImage.isNull() || !m_disabledHoverImage.isNull();
    if (!showsImage && m_buttonTitle.isNull() && !m_disabledIconImageView) {
        return; // nothing to show, and nothing shown to place
    }
    makeOverlays();
    if (showsImage) {
        m_disabledIconImageView->show();
        m_disabledIconImageView->raise();
    }
    if (!m_buttonTitle.isNull()) {
        m_disabledTextFieldLabel->show();
        m_disabledTextFieldLabel->raise();
    }
    placeOverlays();
}

void VQX3HoverButton::placeOverlays() {
    m_disabledIconImageView->setGeometry(rect());
    // Centred, as large as fits at the ratio of the width to half the height.
    const auto fit = VQX3NSViewExtension::aspectFit(QSizeF(width(), height() * 0.5), QSizeF(size()));
    m_disabledTextFieldLabel->setGeometry(fit ? fit->frame.toRect() : rect());
}

void VQX3HoverButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The overlays show only while the button is disabled, and are placed as they show:
    // a button resized on every frame of an animation leaves hidden ones where they are.
    if (m_disabledIconImageView && (!m_disabledIconImageView->isHidden() || !m_disabledTextFieldLabel->isHidden())) {
        placeOverlays();
    }
}

void VQX3HoverButton::hoverDidBegin() {
    updateTitleAndImage();
    m_tooltip.showFor(this);
}

void VQX3HoverButton::hoverDidEnd() {
    updateTitleAndImage();
    m_tooltip.cancel();
}

// The callbacks hear of the pointer itself coming and going; a refresh of the hover
// (the button moved under a still pointer) changes only the look.
void VQX3HoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    handleMouseEntered();
    if (m_mouseEnteredCallback) {
        m_mouseEnteredCallback();
    }
}

// Every exit ends the hover work, also after the hover was set off by code.
void VQX3HoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    handleMouseExited();
    if (m_mouseExitedCallback) {
        m_mouseExitedCallback();
    }
}

void VQX3HoverButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("rightMouseDown:"));
        if (m_rightAction && m_rightActionEnabled) {
            m_rightAction(this);
            event->accept();
            return;
        }
    }
    QAbstractButton::mousePressEvent(event);
}

void VQX3HoverButton::hideEvent(QHideEvent* event) {
    VQX3HoverTracking<QAbstractButton>::hideEvent(event);
    m_tooltip.cancel();
}

QSize VQX3HoverButton::titleSize() const {
    if (m_buttonTitle.isEmpty()) {
        return QSize();
    }
    const QFont& current = font();
    if (!m_titleMeasure || m_titleMeasure->title != m_buttonTitle || m_titleMeasure->font != current ||
        m_titleMeasure->lines != m_maximumNumberOfLines) {
        const QFontMetrics metrics(current);
        QSize size(metrics.horizontalAdvance(m_buttonTitle), metrics.height());
        if (m_maximumNumberOfLines > 1) {
            // The widest of its lines, as many of them as may show.
            const QStringList lines = m_buttonTitle.split(QLatin1Char('\n'));
            int widest = 0;
            for (const QString& line : lines) {
                widest = std::max(widest, metrics.horizontalAdvance(line));
            }
            const int shown = std::min(int(lines.size()), m_maximumNumberOfLines);
            size = QSize(widest, metrics.lineSpacing() * (shown - 1) + metrics.height());
        }
        m_titleMeasure = TitleMeasure{m_buttonTitle, current, size, m_maximumNumberOfLines};
    }
    return m_titleMeasure->size;
}

void VQX3HoverButton::setMaximumNumberOfLines(int lines) {
    m_maximumNumberOfLines = std::max(1, lines);
    updateGeometry();
    update();
}

QStringList VQX3HoverButton::shownTitleLines() const { return m_shownTitleLines; }

QString VQX3HoverButton::elidedTitle(const QString& text, const QFont& font, Qt::TextElideMode mode, int width) const {
    if (!m_elidedTitle || m_elidedTitle->text != text || m_elidedTitle->font != font || m_elidedTitle->mode != mode ||
        m_elidedTitle->width != width) {
        // As the painter measures: in the font as it stands for this widget.
        m_elidedTitle = ElidedTitle{text, font, mode, width, QFontMetrics(font, this).elidedText(text, mode, width)};
    }
    return m_elidedTitle->elided;
}

QSize VQX3HoverButton::contentSize() const {
    const QImage& image = isChecked() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
    const QSize title = titleSize();
    if (m_buttonCell) {
        const QSize own = m_buttonCell->contentSize(image.isNull() ? QSize() : image.size(), title);
        if (own.isValid()) {
            return own;
        }
    }
    QSize size(0, 0);
    if (!image.isNull()) {
        size = image.size();
    }
    if (!m_buttonTitle.isEmpty()) {
        size.rwidth() += (size.width() > 0 ? ImageTitleGap : 0) + title.width();
        size.setHeight(std::max(size.height(), title.height()));
    }
    return size;
}

QSize VQX3HoverButton::sizeHint() const {
    const QSize content = contentSize();
    return QSize(content.width() + ContentPadding + int(2 * m_horizontalTitleMargin),
                 content.height() + ContentPadding / 2 + int(2 * m_verticalTitleMargin));
}

namespace {
constexpr char ContentOpacityProperty[] = "VQX3ContentOpacity";

// The opacities set, read on every paint of a fading control: a look-up by name through
// the widget's properties compares the name with each of the class's own first. The
// property is still set, so that the widget hears of the change.
QHash<const QWidget*, double>& contentOpacities() {
    static QHash<const QWidget*, double> opacities;
    return opacities;
}
} // namespace

double VQX3ContentOpacity::of(const QWidget* widget) { return contentOpacities().value(widget, 1.0); }

void VQX3ContentOpacity::set(QWidget* widget, double opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == of(widget)) {
        return;
    }
    auto& opacities = contentOpacities();
    if (!opacities.contains(widget)) {
        QObject::connect(widget, &QObject::destroyed, [widget] { contentOpacities().remove(widget); });
    }
    opacities.insert(widget, opacity);
    widget->setProperty(ContentOpacityProperty, opacity);
    widget->update();
}

bool VQX3ContentOpacity::isChange(const QEvent* event) {
    return event->type() == QEvent::DynamicPropertyChange &&
           static_cast<const QDynamicPropertyChangeEvent*>(event)->propertyName() == ContentOpacityProperty;
}

namespace {

// The layer's colour behind the image and title, with its corners rounded when asked.
void paintLayerBackground(QPainter& painter, const QRect& area, const QColor& colour, double cornerRadius) {
    if (!colour.isValid()) {
        return;
    }
    if (cornerRadius > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(area), cornerRadius, cornerRadius);
    } else {
        painter.fillRect(area, colour);
    }
}

// A button reached by keyboard shows that it has the focus.
void paintFocusRing(QPainter& painter, const QWidget& button, double cornerRadius) {
    painter.setPen(QPen(button.palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    const double radius = std::min(cornerRadius, std::min(button.width(), button.height()) / 2.0);
    painter.drawRoundedRect(QRectF(button.rect()).adjusted(1, 1, -1, -1), radius, radius);
}

} // namespace

void VQX3HoverButton::paintEvent(QPaintEvent*) {
    const double opacity = VQX3ContentOpacity::of(this);
    if (opacity <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    paintLayerBackground(painter, rect(), m_layerBackgroundColor, m_layerCornerRadius);
    if (m_layerBorderWidth > 0 && m_layerBorderColor.isValid()) {
        const double half = m_layerBorderWidth / 2;
        painter.setPen(QPen(m_layerBorderColor, m_layerBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), m_layerCornerRadius,
                                m_layerCornerRadius);
    }
    if (!isEnabled()) {
        painter.setOpacity(opacity * 0.5); // the platform's dimmed look; the overlays draw at full strength
    }
    QRect area = rect();
    if (m_currentButtonType == Switch) {
        QStyleOptionButton option;
        option.initFrom(this);
        option.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
        const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
        option.rect = QRect(QPoint(2, (height() - box.height()) / 2), box.size());
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        area.setLeft(option.rect.right() + ImageTitleGap);
    }
    const QImage& image = isChecked() && !m_alternateImage.isNull() ? m_alternateImage : m_image;
    const QSize content = contentSize();
    int x = area.left();
    if (m_alignment & Qt::AlignHCenter || m_buttonTitle.isEmpty()) {
        x = area.left() + (area.width() - content.width()) / 2;
    } else if (m_alignment & Qt::AlignRight) {
        x = area.right() - content.width();
    }
    QRectF imageRect;
    if (!image.isNull() && m_currentButtonType != Switch) {
        QSizeF size = image.size();
        if (size.width() > width() || size.height() > height()) {
            size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
        }
        imageRect = QRectF(QPointF(std::max(0, x), (height() - size.height()) / 2), size);
        x += int(size.width()) + ImageTitleGap;
    }
    QRectF titleRect(x, -m_shownBaselineOffset, area.right() - x + 1, height());
    Qt::Alignment titleAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (m_buttonCell) {
        m_buttonCell->placeImageAndTitle(QRectF(rect()), QFontMetricsF(font()).height(), &imageRect, &titleRect,
                                         &titleAlignment);
    }
    if (!imageRect.isEmpty()) {
        painter.drawImage(imageRect, image);
    }
    if (!m_buttonTitle.isEmpty()) {
        QFont titleFont = font();
        titleFont.setUnderline(m_shownUnderline);
        painter.setFont(titleFont);
        painter.setPen(m_shownTitleColor);
        QString text = m_buttonTitle;
        if (m_buttonCell) {
            QColor ownColor;
            m_buttonCell->titleToDraw(isEnabled(), &text, &ownColor);
            if (ownColor.isValid() && !isEnabled()) {
                // A cell that keeps a disabled title in its own colours draws it undimmed.
                painter.setPen(ownColor);
                painter.setOpacity(opacity);
            }
        }
        if (m_shownLineBreakMode && m_maximumNumberOfLines > 1) {
            m_shownTitleLines = VQX3LineLimitedLabel::linesForText(text, titleFont, QFontMetrics(titleFont, this),
                                                                   int(titleRect.width()), m_maximumNumberOfLines,
                                                                   *m_shownLineBreakMode);
            text = m_shownTitleLines.join(QLatin1Char('\n'));
        } else if (m_shownLineBreakMode) {
            text = elidedTitle(text, titleFont, *m_shownLineBreakMode, int(titleRect.width()));
        }
        painter.drawText(titleRect, int(titleAlignment), text);
    }
    if (hasFocus()) {
        painter.setOpacity(opacity);
        paintFocusRing(painter, *this, m_layerCornerRadius);
    }
}

// MARK: - Toggle button

VQX3ToggleButton::VQX3ToggleButton(QWidget* parent) : VQX3ToggleButton(nullptr, parent) {}

VQX3ToggleButton::VQX3ToggleButton(std::shared_ptr<VQX3ButtonCell> buttonCell, QWidget* parent)
    : VQX3HoverButton(std::move(buttonCell), parent) {
    setButtonType(Toggle);
    m_alternateNormalImage = alternateImage();
    connect(this, &QAbstractButton::toggled, this, [this] { updateTitleAndImage(); });
}

void VQX3ToggleButton::setState(bool on) {
    setChecked(on);
    updateTitleAndImage();
}

void VQX3ToggleButton::setAlternateNormalImage(const QImage& image) {
    m_alternateNormalImage = image;
    setAlternateImage(image);
    updateTitleAndImage();
}

void VQX3ToggleButton::setAlternateHoverImage(const QImage& image) {
    m_alternateHoverImage = image;
    updateTitleAndImage();
}

void VQX3ToggleButton::setAlternateDisabledImage(const QImage& image) {
    m_alternateDisabledImage = image;
    updateTitleAndImage();
}

void VQX3ToggleButton::setAlternateDisabledHoverImage(const QImage& image) {
    m_alternateDisabledHoverImage = image;
    updateTitleAndImage();
}

void VQX3ToggleButton::updateTitleAndImage() {
    VQX3HoverButton::updateTitleAndImage();
    if (isChecked()) {
        if (isEnabled()) {
            if (hover() && !m_alternateHoverImage.isNull()) {
                setAlternateImage(m_alternateHoverImage);
            } else if (!m_alternateNormalImage.isNull()) {
                setAlternateImage(m_alternateNormalImage);
            }
        } else {
            const QImage chosen = hover() && !m_alternateDisabledHoverImage.isNull() ? m_alternateDisabledHoverImage
                                                                                     : m_alternateDisabledImage;
            if (!chosen.isNull()) {
                setAlternateImage(QImage());
                setOverlayImage(chosen);
            } else {
                setAlternateImage(m_alternateNormalImage);
            }
        }
        if (hover() && m_alternateHoverBackgroundColor.isValid()) {
            setLayerBackgroundColor(m_alternateHoverBackgroundColor);
        } else if (m_alternateBackgroundColor.isValid()) {
            setLayerBackgroundColor(m_alternateBackgroundColor);
        }
    } else if (hover() && hoverBackgroundColor().isValid()) {
        setLayerBackgroundColor(hoverBackgroundColor());
    } else if (normalBackgroundColor().isValid()) {
        setLayerBackgroundColor(normalBackgroundColor());
    }
}

// MARK: - Button with a menu

namespace {
class MenuDelegate : public VQX3MenuFlowControlerDelegate {
public:
    explicit MenuDelegate(VQX3HoverWithMenuButton* button) : m_button(button) {}
    void menuDidClose() override {
        if (m_button) {
            m_button->menuDidClose();
        }
    }

private:
    QPointer<VQX3HoverWithMenuButton> m_button;
};
} // namespace

VQX3HoverWithMenuButton::VQX3HoverWithMenuButton(QWidget* parent)
    : VQX3ToggleButton(parent), m_menuDelegate(std::make_shared<MenuDelegate>(this)) {}

void VQX3HoverWithMenuButton::menuDidClose() {
    setEnabled(true);
    setState(false);
}

// MARK: - Drop-down, rounded and avatar buttons

QMenu* VQX3DropDownButton::menu() const { return m_menu; }

void VQX3DropDownButton::setMenu(QMenu* menu) { m_menu = menu; }

void VQX3DropDownButton::mousePressEvent(QMouseEvent* event) {
    VQX3HoverButton::mousePressEvent(event);
    if (m_menu && event->button() == Qt::LeftButton) {
        m_menu->popup(mapToGlobal(QPoint(0, 0)));
    }
}

VQX3RoundedButton::VQX3RoundedButton(QWidget* parent)
    : VQX3HoverButton(std::make_shared<VQX3RoundedButtonCell>(), parent) {
    m_borderColor = m_normalBorderColor;
    setLayerCornerRadius(9);
}

void VQX3RoundedButton::setNormalBorderColor(const QColor& color) {
    m_normalBorderColor = color;
    if (!hover()) {
        m_borderColor = color;
        update();
    }
}

void VQX3RoundedButton::setHoverBorderColor(const QColor& color) {
    m_hoverBorderColor = color;
    if (hover()) {
        m_borderColor = color;
        update();
    }
}

// The border follows the pointer's own enter and exit.
void VQX3RoundedButton::enterEvent(QEnterEvent* event) {
    m_borderColor = m_hoverBorderColor;
    VQX3HoverButton::enterEvent(event);
}

void VQX3RoundedButton::leaveEvent(QEvent* event) {
    m_borderColor = m_normalBorderColor;
    VQX3HoverButton::leaveEvent(event);
}

void VQX3RoundedButton::changeEvent(QEvent* event) {
    VQX3HoverButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_borderColor = m_normalBorderColor;
    }
}

void VQX3RoundedButton::paintEvent(QPaintEvent* event) {
    VQX3HoverButton::paintEvent(event);
    const double opacity = VQX3ContentOpacity::of(this);
    if (m_borderColor.isValid() && opacity > 0.0) {
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_borderColor, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
}

void VQX3UserAvatarButton::setNormalImage(const QImage& image) {
    VQX3HoverButton::setNormalImage(image);
    setImage(QImage());
}

void VQX3UserAvatarButton::updateTitleAndImage() {
    const QSizeF imageSize = normalImage().size();
    if (isEnabled() && hover() && !normalImage().isNull()) {
        m_imageFrame = QRectF(0, (height() - imageSize.height()) / 2, imageSize.width(), imageSize.width());
    } else {
        m_imageFrame = QRectF(rect());
    }
    update();
}

void VQX3UserAvatarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!normalImage().isNull()) {
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        painter.setClipPath(circle);
        painter.drawImage(m_imageFrame.isEmpty() ? QRectF(rect()) : m_imageFrame, normalImage());
        painter.setClipping(false);
    }
    if (hasFocus()) {
        paintFocusRing(painter, *this, std::min(width(), height()) / 2.0);
    }
}
