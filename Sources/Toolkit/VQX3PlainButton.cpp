#include "VQX3PlainButton.h"

#include "Platform/KXU/VQX3Log.h"
#include "VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "VQX3ContentOpacity.h"
#include "VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

VQX3HoverView::VQX3HoverView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {}

void VQX3HoverView::hoverDidBegin() {
    if (m_hoverBeginAction) {
        VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("handleMouseEntered"));
        m_hoverBeginAction(this);
    }
}

void VQX3HoverView::hoverDidEnd() {
    if (m_hoverEndAction) {
        VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("handleMouseExited"));
        m_hoverEndAction(this);
    }
}

bool VQX3HoverView::event(QEvent* event) {
    // A view that moves to another window ends its hover quietly, so the leave that
    // follows reports nothing either.
    if (event->type() == QEvent::ParentAboutToChange) {
        setHoverState(false);
    }
    const bool handled = VQX3HoverTracking<QWidget>::event(event);
    if (event->type() == QEvent::ParentChange) {
        viewDidMoveToWindow();
    }
    return handled;
}

void VQX3HoverView::viewDidMoveToWindow() { setHoverState(false); }

void VQX3HoverView::setPressAction(Action action) {
    m_pressAction = std::move(action);
    setFocusPolicy(m_pressAction ? Qt::StrongFocus : Qt::NoFocus);
}

void VQX3HoverView::performPress() {
    if (m_pressAction && isEnabled()) {
        m_pressAction(this);
    }
}

void VQX3HoverView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (m_pressAction && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        performPress();
        return;
    }
    VQX3HoverTracking<QWidget>::keyPressEvent(event);
}

VQX3PlainButtonUnderlayingButton::VQX3PlainButtonUnderlayingButton(VQX3PlainButton* owner)
    : QPushButton(owner), m_owner(owner) {
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    // The action runs on a click, whatever kind of button this is: a screen reader's
    // toggle of an on-off kind is a click too, or its action would never run.
    setProperty("vqx3PressedAsClicked", true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_directAction) {
            m_directAction();
        } else {
            m_owner->buttonClicked();
        }
    });
}

void VQX3PlainButtonUnderlayingButton::setImage(const QImage& image) {
    m_image = image;
    update();
}

void VQX3PlainButtonUnderlayingButton::setAttributedTitle(const QString& title, const QFont& font, const QColor& color,
                                                          Qt::Alignment alignment) {
    m_title = title;
    m_titleColor = color;
    m_alignment = alignment;
    setFont(font);
    setText(title);
    update();
}

QSize VQX3PlainButtonUnderlayingButton::titleSize() const {
    if (m_title.isEmpty()) {
        return QSize(0, 0);
    }
    const QFont& current = font();
    if (!m_titleMeasure || m_titleMeasure->title != m_title || m_titleMeasure->font != current) {
        m_titleMeasure = TitleMeasure{m_title, current, QFontMetrics(current).size(Qt::TextSingleLine, m_title)};
    }
    return m_titleMeasure->size;
}

QSize VQX3PlainButtonUnderlayingButton::sizeHint() const {
    const QSize image = m_imagePosition == NoImage ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
    const QSize title = m_imagePosition == ImageOnly ? QSize(0, 0) : titleSize();
    QSize both = title.expandedTo(image);
    if (!image.isEmpty() && !title.isEmpty()) {
        if (m_imagePosition == ImageLeft || m_imagePosition == ImageRight || m_imagePosition == ImageLeading ||
            m_imagePosition == ImageTrailing) {
            both.setWidth(image.width() + 2 + title.width());
        } else if (m_imagePosition == ImageAbove || m_imagePosition == ImageBelow) {
            both.setHeight(image.height() + 2 + title.height());
        }
    }
    return both.expandedTo(QSize(16, 16));
}

void VQX3PlainButtonUnderlayingButton::setImagePosition(unsigned position) {
    m_imagePosition = position;
    updateGeometry();
    update();
}

void VQX3PlainButtonUnderlayingButton::setImageScaling(unsigned scaling) {
    m_imageScaling = scaling;
    update();
}

void VQX3PlainButtonUnderlayingButton::setButtonType(unsigned type) {
    m_buttonType = type;
    setCheckable(type == PushOnPushOff || type == Toggle || type == Switch || type == Radio || type == OnOff);
    update();
}

QImage VQX3PlainButtonUnderlayingButton::shownImage() const {
    const bool alternate =
        (m_buttonType == MomentaryChange && isDown()) || (m_buttonType == Toggle && isCheckable() && isChecked());
    return alternate && !m_alternateImage.isNull() ? m_alternateImage : m_image;
}

VQX3PlainButtonUnderlayingButton::Placement
VQX3PlainButtonUnderlayingButton::placement(const QRectF& bounds, const QSizeF& image, const QSizeF& title,
                                            unsigned position, unsigned scaling) {
    constexpr double Gap = 2;
    Placement placed;
    const bool hasImage = position != NoImage && !image.isEmpty();
    const bool hasTitle = position != ImageOnly && !title.isEmpty();
    if (!hasImage) {
        if (hasTitle) {
            placed.title = bounds;
        }
        return placed;
    }
    // The area the image may take: the bounds, less the title beside, above or below it.
    QRectF area = bounds;
    const bool beside = hasTitle && (position == ImageLeft || position == ImageRight || position == ImageLeading ||
                                     position == ImageTrailing);
    const bool stacked = hasTitle && (position == ImageAbove || position == ImageBelow);
    if (beside) {
        area.setWidth(std::max(0.0, bounds.width() - title.width() - Gap));
    } else if (stacked) {
        area.setHeight(std::max(0.0, bounds.height() - title.height() - Gap));
    }
    const QSizeF size = VQX3ImageScaling::scaledSize(image, area.size(), scaling);
    if (beside) {
        const double total = size.width() + Gap + title.width();
        const double left = bounds.left() + (bounds.width() - total) / 2;
        const bool imageFirst = position == ImageLeft || position == ImageLeading;
        const double imageX = imageFirst ? left : left + title.width() + Gap;
        const double titleX = imageFirst ? left + size.width() + Gap : left;
        placed.image = QRectF(QPointF(imageX, bounds.top() + (bounds.height() - size.height()) / 2), size);
        placed.title = QRectF(titleX, bounds.top(), title.width(), bounds.height());
    } else if (stacked) {
        const double total = size.height() + Gap + title.height();
        const double top = bounds.top() + (bounds.height() - total) / 2;
        const bool imageFirst = position == ImageAbove;
        const double imageY = imageFirst ? top : top + title.height() + Gap;
        const double titleY = imageFirst ? top + size.height() + Gap : top;
        placed.image = QRectF(QPointF(bounds.left() + (bounds.width() - size.width()) / 2, imageY), size);
        placed.title = QRectF(bounds.left(), titleY, bounds.width(), title.height());
    } else {
        // Image only, or the image overlapping the title: both centred in the bounds.
        placed.image = QRectF(QPointF(bounds.left() + (bounds.width() - size.width()) / 2,
                                      bounds.top() + (bounds.height() - size.height()) / 2),
                              size);
        if (hasTitle) {
            placed.title = bounds;
        }
    }
    return placed;
}

void VQX3PlainButtonUnderlayingButton::paintEvent(QPaintEvent*) {
    // The plain button's fade (its content opacity) covers what the inner button draws.
    const double opacity = VQX3ContentOpacity::of(m_owner);
    if (opacity <= 0.0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = shownImage();
    const Placement placed = placement(QRectF(rect()), image.isNull() ? QSizeF() : image.deviceIndependentSize(),
                                       QSizeF(titleSize()), m_imagePosition, m_imageScaling);
    if (!placed.image.isEmpty()) {
        painter.drawImage(placed.image, image);
    }
    if (!placed.title.isEmpty()) {
        painter.setPen(m_titleColor);
        painter.setFont(font());
        // Beside or above an image the title keeps to its own rectangle; over the whole
        // bounds it takes the plain button's alignment.
        const bool whole = placed.title == QRectF(rect());
        painter.drawText(placed.title, int((whole ? m_alignment : Qt::AlignHCenter) | Qt::AlignVCenter), m_title);
    }
    // A button reached by keyboard shows that it has the focus.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }
}

void VQX3PlainButtonUnderlayingButton::mousePressEvent(QMouseEvent* event) {
    VQX3Log::info(QStringLiteral("[%@] mouseDown:VQX3PlainButtonTitle = %@"), ClassName, m_title);
    if (event->button() == Qt::LeftButton) {
        m_owner->pressBegan();
    }
    QPushButton::mousePressEvent(event);
}

void VQX3PlainButtonUnderlayingButton::mouseReleaseEvent(QMouseEvent* event) {
    QPointer<VQX3PlainButton> owner(m_owner);
    QPushButton::mouseReleaseEvent(event);
    if (owner && event->button() == Qt::LeftButton) {
        owner->pressEnded();
    }
}

namespace {
bool isSet(const QColor& color) { return color.isValid(); }
bool isSet(const QImage& image) { return !image.isNull(); }
} // namespace

VQX3PlainButton::VQX3PlainButton(QWidget* parent) : VQX3HoverView(parent) {
    m_normalTitleColor = m_hoverTitleColor = m_disabledTitleColor = QColor(Qt::black);
    m_normalBackgroundColor = m_hoverBackgroundColor = m_disabledBackgroundColor = QColor(Qt::transparent);
    m_backgroundImageView = new VQX3ImageView(this);
    m_backgroundImageView->setImageScaling(VQX3ImageScaling::None);
    m_button = new VQX3PlainButtonUnderlayingButton(this);
    m_button->setButtonType(VQX3PlainButtonUnderlayingButton::MomentaryChange);
    m_button->setImageScaling(VQX3ImageScaling::None);
    // The inner button's on state and press show at once.
    connect(m_button, &QAbstractButton::toggled, this, [this] { updateUnderlayingButton(); });
    setEnabled(true);
    setTitleAlignment(Qt::AlignCenter);
    setImagePosition(VQX3PlainButtonUnderlayingButton::ImageOverlaps);
    m_font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    m_button->setFont(m_font);
}

void VQX3PlainButton::setImagePosition(unsigned position) { m_button->setImagePosition(position); }

void VQX3PlainButton::setImageScaling(unsigned scaling) {
    m_button->setImageScaling(scaling);
    if (m_foregroundImageView) {
        m_foregroundImageView->setImageScaling(scaling);
    }
}

void VQX3PlainButton::setButtonType(unsigned type) {
    m_button->setButtonType(type);
    updateUnderlayingBackgroundImageView();
    updateUnderlayingButton();
}

bool VQX3PlainButton::buttonState() const { return m_button->isCheckable() && m_button->isChecked(); }

VQX3PlainButton::~VQX3PlainButton() = default;

template <typename T>
const T& VQX3PlainButton::pick(const T& disabled, const T& pressed, const T& hovered, const T& normal) const {
    const T* chosen = &normal;
    if (!isEnabled()) {
        chosen = &disabled;
    } else if (m_alternative) {
        chosen = &pressed;
    } else if (hover()) {
        chosen = &hovered;
    }
    return isSet(*chosen) ? *chosen : normal;
}

void VQX3PlainButton::setForegroundImageView(VQX3ImageView* view) {
    m_foregroundImageView = view;
    if (view) {
        view->setImageScaling(m_button->imageScaling());
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
    updateUnderlayingButton();
}

void VQX3PlainButton::setTitle(const QString& title) {
    m_title = title;
    updateAccessibleName();
    updateUnderlayingButton();
}

void VQX3PlainButton::setCustomToolTip(const QString& tooltip) {
    m_tooltip.setText(tooltip);
    updateAccessibleName();
}

void VQX3PlainButton::setAccessibleFallbackName(const QString& name) {
    m_accessibleFallbackName = name;
    updateAccessibleName();
}

void VQX3PlainButton::updateAccessibleName() {
    QString tooltip = customToolTip().isEmpty() ? m_button->toolTip() : customToolTip();
    if (m_title.isEmpty() && tooltip.isEmpty()) {
        tooltip = m_accessibleFallbackName;
    }
    // The inner button is what takes the focus and the press; the composite reads the same.
    VQX3Accessibility::setNameOfControl(m_button, m_title, tooltip);
    VQX3Accessibility::setNameOfControl(this, m_title, tooltip);
}

void VQX3PlainButton::setTitleFont(const QFont& font) {
    m_font = font;
    m_button->setFont(font);
}

void VQX3PlainButton::setTitleAlignment(Qt::Alignment alignment) {
    m_titleAlignment = alignment;
    updateUnderlayingButton();
}

void VQX3PlainButton::setNormalTitleColor(const QColor& color) {
    m_normalTitleColor = color;
    updateUnderlayingButton();
}

void VQX3PlainButton::setHoverTitleColor(const QColor& color) {
    m_hoverTitleColor = color;
    updateUnderlayingButton();
}

void VQX3PlainButton::setDisabledTitleColor(const QColor& color) {
    m_disabledTitleColor = color;
    updateUnderlayingButton();
}

void VQX3PlainButton::setNormalImage(const QImage& image) {
    m_normalImage = image;
    updateUnderlayingButton();
}

void VQX3PlainButton::setHoverImage(const QImage& image) {
    m_hoverImage = image;
    updateUnderlayingButton();
}

void VQX3PlainButton::setAlternativeImage(const QImage& image) {
    m_alternativeImage = image;
    updateUnderlayingButton();
}

void VQX3PlainButton::setNormalBackgroundColor(const QColor& color) {
    m_normalBackgroundColor = color;
    update();
}

void VQX3PlainButton::setHoverBackgroundColor(const QColor& color) {
    m_hoverBackgroundColor = color;
    update();
}

void VQX3PlainButton::setNormalBackgroundImage(const QImage& image) {
    m_normalBackgroundImage = image;
    updateUnderlayingBackgroundImageView();
}

void VQX3PlainButton::setHoverBackgroundImage(const QImage& image) {
    m_hoverBackgroundImage = image;
    updateUnderlayingBackgroundImageView();
}

void VQX3PlainButton::setDisabledBackgroundImage(const QImage& image) {
    m_disabledBackgroundImage = image;
    updateUnderlayingBackgroundImageView();
}

void VQX3PlainButton::setButtonState(bool on) {
    // A state is kept by buttons of an on-off kind; a momentary button becomes one.
    if (!m_button->isCheckable()) {
        m_button->setCheckable(true);
    }
    m_button->setChecked(on);
    updateUnderlayingBackgroundImageView();
    updateUnderlayingButton();
}

void VQX3PlainButton::setEnabled(bool enabled) {
    QWidget::setEnabled(enabled);
    m_button->setEnabled(enabled);
    updateUnderlayingButton();
    updateUnderlayingBackgroundImageView();
}

void VQX3PlainButton::setActionWithTarget(std::function<void()> action) {
    m_button->setDirectAction(std::move(action));
}

void VQX3PlainButton::setToolTipString(const QString& text) {
    m_button->setToolTip(text);
    updateAccessibleName();
}

void VQX3PlainButton::setButtonAccessibilityDescription(const QString& description) {
    m_button->setAccessibleDescription(description);
    setAccessibleDescription(description);
}

void VQX3PlainButton::updateUnderlayingButton() {
    if (m_title.isEmpty()) {
        m_button->setAttributedTitle(QString(), m_font, QColor(), m_titleAlignment);
    } else {
        const QColor color = pick(m_disabledTitleColor, m_alternativeTitleColor, m_hoverTitleColor, m_normalTitleColor);
        m_button->setAttributedTitle(m_title, m_font, color, m_titleAlignment);
    }
    auto imageOr = [this](const QImage& image) { return image.isNull() ? m_normalImage : image; };
    if (!isEnabled()) {
        m_button->setImage(imageOr(m_disabledImage));
        if (m_foregroundImageView) {
            m_foregroundImageView->setImage(imageOr(m_disabledImage));
        }
    } else if (m_alternative) {
        // The inner button keeps its picture while pressed; its alternate one shows it.
        if (m_foregroundImageView) {
            m_foregroundImageView->setImage(imageOr(m_alternativeImage));
        }
    } else {
        const QImage image = hover() ? imageOr(m_hoverImage) : m_normalImage;
        m_button->setImage(image);
        if (m_foregroundImageView) {
            m_foregroundImageView->setImage(image);
        }
    }
    m_button->setAlternateImage(imageOr(m_alternativeImage));
    updateGeometry();
}

void VQX3PlainButton::updateUnderlayingBackgroundImageView() {
    m_backgroundImageView->setImage(
        pick(m_disabledBackgroundImage, m_alternativeBackgroundImage, m_hoverBackgroundImage, m_normalBackgroundImage));
}

QColor VQX3PlainButton::currentBackgroundColor() const {
    return pick(m_disabledBackgroundColor, m_alternativeBackgroundColor, m_hoverBackgroundColor,
                m_normalBackgroundColor);
}

bool VQX3PlainButton::event(QEvent* event) {
    if (VQX3ContentOpacity::isChange(event)) {
        m_backgroundImageView->setOpacity(VQX3ContentOpacity::of(this));
    }
    return VQX3HoverView::event(event);
}

void VQX3PlainButton::setCornerRadius(double radius) {
    m_cornerRadius = std::max(0.0, radius);
    update();
}

void VQX3PlainButton::paintEvent(QPaintEvent*) {
    const double opacity = VQX3ContentOpacity::of(this);
    QPainter painter(this);
    painter.setOpacity(opacity);
    const QColor background = currentBackgroundColor();
    if (m_cornerRadius <= 0) {
        painter.fillRect(rect(), background);
        return;
    }
    if (background.isValid()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
}

void VQX3PlainButton::resizeEvent(QResizeEvent* event) {
    VQX3HoverView::resizeEvent(event);
    m_backgroundImageView->setGeometry(rect());
    m_button->setGeometry(rect());
    if (m_foregroundImageView) {
        m_foregroundImageView->setGeometry(rect());
    }
}

void VQX3PlainButton::refreshLook() {
    update();
    updateUnderlayingButton();
    updateUnderlayingBackgroundImageView();
}

void VQX3PlainButton::hoverDidBegin() {
    VQX3Log::info(QStringLiteral("[%@] mouseEntered:VQX3PlainButton = %@"), ClassName, m_title);
    VQX3HoverView::hoverDidBegin();
    refreshLook();
    m_tooltip.showFor(this);
}

void VQX3PlainButton::hoverDidEnd() {
    VQX3Log::info(QStringLiteral("[%@] mouseExited:VQX3PlainButton = %@"), ClassName, m_title);
    VQX3HoverView::hoverDidEnd();
    refreshLook();
    m_tooltip.cancel();
}

void VQX3PlainButton::buttonClicked() {
    VQX3Log::info(QStringLiteral("[%@] buttonClicked:VQX3PlainButtonTitle = %@"), ClassName, m_title);
    if (m_action) {
        m_action(this);
    }
}

void VQX3PlainButton::pressBegan() {
    m_alternative = true;
    refreshLook();
}

void VQX3PlainButton::pressEnded() {
    m_alternative = false;
    refreshLook();
}

void VQX3PlainButton::viewDidMoveToWindow() {
    VQX3HoverView::viewDidMoveToWindow();
    if (!window() || window() == this) {
        m_tooltip.cancel();
    }
    updateUnderlayingButton();
    updateUnderlayingBackgroundImageView();
}

QSize VQX3PlainButton::sizeHint() const {
    const QSize image = m_button->image().size();
    const QSize title = m_button->titleSize();
    const QSize inner = m_button->sizeHint();
    return QSize(std::max(image.width() + title.width() + 16, inner.width()),
                 std::max({image.height(), title.height(), inner.height()}));
}
