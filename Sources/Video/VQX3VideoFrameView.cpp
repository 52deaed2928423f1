#include "VQX3VideoFrameView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Video/VQX3VideoGeometry.h"
#include "Sources/Video/VQX3VideoRenderingView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

// The highlight border: drawn over the video, letting the pointer through.
class HighlightFrame : public QWidget {
public:
    explicit HighlightFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPen pen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        pen.setWidthF(2.0);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

VQX3VideoFrameView::VQX3VideoFrameView(QWidget* parent) : QWidget(parent), m_ratio(VQX3VideoGeometry::DefaultRatio) {
    setObjectName(VQX3AutomationVideoFrameViewIdentifier);
    setMinimumHeight(10);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The container fills the tile; the black shows around the video inside it.
    auto* container = new QWidget(this);
    container->setObjectName(VQX3AutomationVideoFrameViewContainerIdentifier);
    container->setAttribute(Qt::WA_NoSystemBackground);
    m_containerView = container;
    m_frame = new HighlightFrame(this);
    m_frame->setObjectName(VQX3AutomationVideoFrameViewHighlightIdentifier);
    m_markerView = new QLabel(this);
    m_markerView->setObjectName(VQX3AutomationVideoFrameViewHighlightingMarkerIdentifier);
    m_markerView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleBanner = new QWidget(this);
    m_titleBanner->setObjectName(VQX3AutomationVideoFrameViewTitleBannerIdentifier);
    m_titleBanner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleBanner->setAutoFillBackground(true);
    QPalette banner = m_titleBanner->palette();
    QColor navy = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.88);
    banner.setColor(QPalette::Window, navy);
    m_titleBanner->setPalette(banner);
    auto* bannerLayout = new QHBoxLayout(m_titleBanner);
    bannerLayout->setContentsMargins(6, 0, 6, 0);
    m_titleLabel = new QLabel(m_titleBanner);
    m_titleLabel->setObjectName(VQX3AutomationVideoFrameViewTitleLabelIdentifier);
    m_titleLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette label = m_titleLabel->palette();
    label.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_titleLabel->setPalette(label);
    bannerLayout->addWidget(m_titleLabel);
    updateUI();
}

void VQX3VideoFrameView::setContentView(VQX3VideoRenderingView* view) {
    if (m_contentView == view) {
        return;
    }
    disconnect(m_ratioConnection);
    if (m_contentView && (m_contentView->parentWidget() == this || m_contentView->parentWidget() == m_containerView)) {
        m_contentView->hide();
    }
    m_contentView = view;
    if (view) {
        m_ratioConnection = connect(view, &VQX3VideoRenderingView::widthToHeightRatioChanged, this,
                                    [this](double, double) { updateContentLayout(); });
    }
    updateContentLayout();
    m_frame->raise();
    m_markerView->raise();
    m_titleBanner->raise();
}

void VQX3VideoFrameView::setContainerView(QWidget* view) {
    m_containerView = view;
    updateContentLayout();
    m_frame->raise();
    m_markerView->raise();
    m_titleBanner->raise();
}

void VQX3VideoFrameView::setWidthToHeightRatio(double ratio) {
    m_ratio = ratio;
    updateContentLayout();
}

void VQX3VideoFrameView::setTitle(const QString& title) {
    m_title = title;
    m_titleLabel->setText(title.isNull() ? QString(QLatin1String("")) : title);
    setAccessibleName(m_titleLabel->text());
}

void VQX3VideoFrameView::setHighlightingMarker(const QImage& marker) {
    m_marker = marker;
    m_markerView->setPixmap(QPixmap::fromImage(marker));
    m_markerView->adjustSize();
    updateContentLayout();
}

void VQX3VideoFrameView::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    updateUI();
}

void VQX3VideoFrameView::setShowsTitle(bool shows) {
    m_showsTitle = shows;
    updateUI();
}

void VQX3VideoFrameView::updateUI() {
    m_frame->setVisible(m_highlighted);
    m_markerView->setVisible(m_highlighted);
    m_titleBanner->setVisible(m_showsTitle);
}

void VQX3VideoFrameView::updateContentLayout() {
    m_frame->setGeometry(rect());
    m_markerView->move(width() - m_markerView->width() - 6, 6);
    m_titleBanner->setGeometry(0, height() - BannerHeight, width(), BannerHeight);
    if (m_containerView && m_containerView->parentWidget() == this) {
        m_containerView->setGeometry(rect());
    }
    if (!m_contentView) {
        return;
    }
    if (!m_containerView) {
        // Nowhere to show it; the tile still owns it.
        m_contentView->setParent(this);
        m_contentView->hide();
        return;
    }
    if (m_contentView->parentWidget() != m_containerView) {
        m_contentView->setParent(m_containerView);
    }
    const QRectF placed = VQX3VideoGeometry::videoRectInContainer(QSizeF(m_containerView->size()), m_ratio,
                                                                  m_contentView->widthToHeightRatio());
    m_contentView->setGeometry(placed.toRect());
    m_contentView->show();
}

void VQX3VideoFrameView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3Black")));
}

void VQX3VideoFrameView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateContentLayout();
}
