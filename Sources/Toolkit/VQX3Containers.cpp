#include "VQX3Containers.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3NSViewExtension.h"

#include <QChildEvent>
#include <algorithm>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWheelEvent>

namespace {
QList<QWidget*> childViews(const QWidget* widget) {
    return widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

// --- Container

VQX3ContainerView::VQX3ContainerView(QWidget* parent) : QWidget(parent) {}

void VQX3ContainerView::setActive(QList<VQX3SizeConstraint>& constraints, bool active) {
    for (VQX3SizeConstraint& constraint : constraints) {
        constraint.setActive(active);
    }
}

void VQX3ContainerView::setFullContainerConstraintsArray(const QList<VQX3SizeConstraint>& constraints) {
    setActive(m_full, false);
    m_full = constraints;
    updateState();
}

void VQX3ContainerView::setEmptyContainerConstraintsArray(const QList<VQX3SizeConstraint>& constraints) {
    setActive(m_empty, false);
    m_empty = constraints;
    updateState();
}

void VQX3ContainerView::addSubview(QWidget* view) {
    if (!view || view == m_content) {
        return;
    }
    VQX3NSViewExtension::removeAllSubviews(this);
    view->setParent(this);
    m_content = view;
    m_contentIdentity = view;
    VQX3NSViewExtension::fitView(view);
    view->show();
    updateState();
}

void VQX3ContainerView::updateState() {
    // Only a container inside a parent holds either set.
    const bool inParent = parentWidget() != nullptr;
    const bool full = m_content && m_content->parentWidget() == this;
    // Off before on: both sets may rule the same dimension.
    if (full) {
        setActive(m_empty, false);
        setActive(m_full, inParent);
    } else {
        setActive(m_full, false);
        setActive(m_empty, inParent);
    }
}

void VQX3ContainerView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->removed() && event->child() == m_contentIdentity) {
        m_content = nullptr;
        m_contentIdentity = nullptr;
        updateState();
    }
}

bool VQX3ContainerView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) {
        updateState();
    }
    return QWidget::event(event);
}

// --- Cover

VQX3CoverView::VQX3CoverView(const std::optional<QImage>& image, const QString& message,
                             const std::optional<QColor>& textColor, const QColor& bgColor, double bgAlpha,
                             QWidget* parent)
    : QWidget(parent), m_bgColor(bgColor) {
    m_backgroundView = new VQX3LineView(this);
    setAlpha(bgAlpha);
    if (image) {
        m_imageView = new QLabel(this);
        m_imageView->setPixmap(QPixmap::fromImage(*image));
        m_imageView->setAlignment(Qt::AlignCenter);
    }
    if (!message.isNull()) {
        const QColor color = textColor.value_or(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
        m_messageTextField = new QLabel(message, this);
        m_messageTextField->setWordWrap(true);
        m_messageTextField->setAlignment(Qt::AlignCenter);
        m_messageTextField->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
        QPalette palette = m_messageTextField->palette();
        palette.setColor(QPalette::WindowText, color);
        m_messageTextField->setPalette(palette);
    }
    layoutContent();
}

QWidget* VQX3CoverView::backgroundView() const { return m_backgroundView; }

void VQX3CoverView::setImage(const QImage& image) {
    if (m_imageView) {
        m_imageView->setPixmap(QPixmap::fromImage(image));
        layoutContent();
    }
}

void VQX3CoverView::setMessage(const QString& message) {
    if (m_messageTextField) {
        m_messageTextField->setText(message);
        layoutContent();
    }
}

void VQX3CoverView::setAlpha(double alpha) {
    QColor color = m_bgColor;
    color.setAlphaF(float(m_bgColor.alphaF() * alpha));
    m_backgroundView->setBackgroundColor(color);
    m_backgroundView->update();
}

QRect VQX3CoverView::messageFrame(const QSize& cover, int messageHeight, int imageHeight) {
    const int width = qMax(0, cover.width() - 20);
    const int centreY = cover.height() / 2 + imageHeight / 2;
    return QRect(10, centreY - messageHeight / 2, width, messageHeight);
}

void VQX3CoverView::layoutContent() {
    m_backgroundView->setGeometry(rect());
    int imageHeight = 0;
    if (m_imageView) {
        const QSize hint = m_imageView->sizeHint();
        imageHeight = hint.height();
        m_imageView->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }
    if (m_messageTextField) {
        const int textWidth = qMax(0, width() - 20);
        const int textHeight = m_messageTextField->heightForWidth(textWidth);
        m_messageTextField->setGeometry(messageFrame(size(), qMax(textHeight, 0), imageHeight));
    }
}

void VQX3CoverView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContent();
}

void VQX3CoverView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void VQX3CoverView::wheelEvent(QWheelEvent* event) { event->accept(); }

// --- Overlay

VQX3OverlayView::VQX3OverlayView(QWidget* parent) : QWidget(parent) { configureLayer(); }

VQX3OverlayView* VQX3OverlayView::addOverlayToView(QWidget* host) {
    if (!host) {
        return nullptr;
    }
    auto* overlay = new VQX3OverlayView(host);
    overlay->setGeometry(host->rect());
    host->installEventFilter(overlay);
    overlay->raise();
    overlay->show();
    return overlay;
}

void VQX3OverlayView::configureLayer() {
    const QColor blue = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue"));
    m_borderColor = blue;
    m_borderWidth = 2.0;
    m_backgroundColor = blue;
    m_backgroundColor.setAlphaF(0.3f);
    updateTransparency();
    update();
}

void VQX3OverlayView::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}
void VQX3OverlayView::setBorderWidth(double width) {
    m_borderWidth = width;
    update();
}
void VQX3OverlayView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void VQX3OverlayView::setAlphaValue(double alpha) {
    if (m_fade) {
        m_fade->stop();
    }
    m_alphaValue = m_targetAlphaValue = std::clamp(alpha, 0.0, 1.0);
    setVisible(m_alphaValue > 0.0);
    update();
}

void VQX3OverlayView::animateAlphaValue(double alpha, double seconds) {
    if (m_fade) {
        m_fade->stop();
    }
    alpha = std::clamp(alpha, 0.0, 1.0);
    m_targetAlphaValue = alpha;
    if (alpha > 0.0) {
        show();
        raise();
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(int(seconds * 1000));
    fade->setStartValue(m_alphaValue);
    fade->setEndValue(alpha);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_alphaValue = value.toDouble();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, [this, alpha] {
        m_alphaValue = alpha;
        setVisible(alpha > 0.0);
        update();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3OverlayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_alphaValue);
    painter.fillRect(rect(), m_backgroundColor);
    if (m_borderWidth > 0) {
        const double inset = m_borderWidth / 2;
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
}

bool VQX3OverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched == parentWidget() && event->type() == QEvent::ChildAdded) {
        // Stay frontmost over children added later.
        QTimer::singleShot(0, this, [this] { raise(); });
    }
    return false;
}

void VQX3OverlayView::updateTransparency() {
    // Without children of its own the overlay never takes the pointer; with them the
    // children answer and presses on the overlay itself go on to the host.
    setAttribute(Qt::WA_TransparentForMouseEvents, childViews(this).isEmpty());
}

void VQX3OverlayView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added() || event->removed()) {
        QTimer::singleShot(0, this, [this] { updateTransparency(); });
    }
}

// --- Expandable

VQX3ExpandableView::VQX3ExpandableView(QWidget* parent) : QWidget(parent) {
    auto* container = new QWidget(this);
    VQX3NSViewExtension::fitView(container);
    auto* content = new QWidget;
    m_containerView = container;
    container->installEventFilter(this);
    m_heightConstraint = VQX3NSLayoutConstraintExtension::constraintForConstantHeight(0, container);
    setContentView(content);
}

void VQX3ExpandableView::setExpanded(bool expanded) {
    if (m_expanded == expanded) {
        return;
    }
    m_expanded = expanded;
    updateExpandingConstraint();
}

void VQX3ExpandableView::setContentView(QWidget* view) {
    if (view == m_contentView) {
        return;
    }
    if (m_contentView) {
        m_contentView->removeEventFilter(this);
    }
    m_contentView = view;
    if (view) {
        view->installEventFilter(this);
    }
    setUp();
}

void VQX3ExpandableView::setContainerView(QWidget* view) {
    if (view == m_containerView) {
        return;
    }
    if (m_containerView) {
        m_containerView->removeEventFilter(this);
    }
    m_containerView = view;
    if (view) {
        view->installEventFilter(this);
    }
    setUp();
}

void VQX3ExpandableView::setHeightConstraint(const VQX3SizeConstraint& constraint) {
    if (constraint == m_heightConstraint) {
        return;
    }
    m_heightConstraint.setActive(false);
    m_heightConstraint = constraint;
    setUp();
}

void VQX3ExpandableView::setUp() {
    if (!m_contentView || !m_containerView || !m_heightConstraint.view()) {
        return;
    }
    for (QWidget* child : childViews(m_containerView)) {
        if (child != m_contentView) {
            child->hide();
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
    m_contentView->setParent(m_containerView);
    VQX3NSViewExtension::fitView(m_contentView);
    m_contentView->show();
    updateExpandingConstraint();
}

double VQX3ExpandableView::expandedDimensionLength() const {
    if (!m_contentView) {
        return 0;
    }
    const QSize hint = m_contentView->sizeHint().expandedTo(m_contentView->minimumSize());
    return m_horizontal ? hint.width() : hint.height();
}

void VQX3ExpandableView::updateExpandingConstraint() {
    if (!m_heightConstraint.view()) {
        return;
    }
    m_heightConstraint.setConstant(m_expanded ? int(expandedDimensionLength()) : 0);
    m_heightConstraint.setActive(true);
}

bool VQX3ExpandableView::eventFilter(QObject* watched, QEvent* event) {
    // The content's size hint changes show as a layout request on its container.
    const bool content = watched == m_contentView && event->type() == QEvent::Resize;
    const bool container = watched == m_containerView && event->type() == QEvent::LayoutRequest;
    if (content || container) {
        updateExpandingConstraint();
    }
    return false;
}

// --- Autocompressing

VQX3AutocompressingView::VQX3AutocompressingView(QWidget* parent)
    : QWidget(parent), m_width(VQX3NSLayoutConstraintExtension::constraintForConstantWidth(0, this)),
      m_height(VQX3NSLayoutConstraintExtension::constraintForConstantHeight(0, this)) {}

void VQX3AutocompressingView::setShouldCompressHorizontally(bool compress) {
    m_compressHorizontally = compress;
    updateCompressingConstraints();
}

void VQX3AutocompressingView::setShouldCompressVertically(bool compress) {
    m_compressVertically = compress;
    updateCompressingConstraints();
}

bool VQX3AutocompressingView::hasChildViews() const {
    for (QWidget* child : childViews(this)) {
        if (!child->isWindow()) {
            return true;
        }
    }
    return false;
}

void VQX3AutocompressingView::updateCompressingConstraints() {
    const bool empty = !hasChildViews();
    m_width.setActive(m_compressHorizontally && empty);
    m_height.setActive(m_compressVertically && empty);
}

void VQX3AutocompressingView::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        m_width.setActive(false);
        m_height.setActive(false);
    } else if (event->removed()) {
        // The leaving child may still be listed: look again once it is gone.
        QTimer::singleShot(0, this, [this] { updateCompressingConstraints(); });
    }
}

// --- Placeholder

VQX3PlaceholderView::VQX3PlaceholderView(const QString& text, QWidget* parent) : QWidget(parent) {
    m_placeholderTextField = new QLabel(this);
    m_placeholderTextField->setAlignment(Qt::AlignCenter);
    m_placeholderTextField->setTextInteractionFlags(Qt::NoTextInteraction);
    VQX3NSViewExtension::centerView(m_placeholderTextField);
    if (!text.isNull()) {
        setText(text);
    }
}

void VQX3PlaceholderView::setText(const QString& text) {
    m_text = text;
    m_placeholderTextField->setText(text);
    m_placeholderTextField->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = m_placeholderTextField->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_placeholderTextField->setPalette(palette);
}
