#include "VQX3MagnifyingScrollView.h"

#include "VQX3CollaborationZoomSettings.h"

#include "Sources/Support/VQX3NumericHelpers.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include <QEvent>

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

void VQX3MagnifiedDocumentView::setMagnification(double magnification) {
    m_magnification = magnification;
    const QSizeF size = contentSize() * magnification;
    setFixedSize(std::max(1, static_cast<int>(std::ceil(size.width()))),
                 std::max(1, static_cast<int>(std::ceil(size.height()))));
    update();
}

void VQX3MagnifiedDocumentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(m_magnification, m_magnification);
    paintContent(painter);
}

VQX3MagnifyingScrollView::VQX3MagnifyingScrollView(QWidget* parent) : QScrollArea(parent) {
    m_clipView = new VQX3CenteredClipView(QColor(Qt::transparent));
    setViewport(m_clipView);
    setWidgetResizable(false);
    // The clip view's centring places a small document, not the area's alignment.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

VQX3MagnifiedDocumentView* VQX3MagnifyingScrollView::documentView() const {
    return qobject_cast<VQX3MagnifiedDocumentView*>(widget());
}

void VQX3MagnifyingScrollView::setDocumentView(VQX3MagnifiedDocumentView* document) {
    if (widget() == document) {
        return;
    }
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->setParent(this);
    }
    if (document) {
        document->setMagnification(m_magnification);
        setWidget(document);
        document->show();
    }
    placeDocument();
}

double VQX3MagnifyingScrollView::fitFactor(const QSizeF& view, const QSizeF& content) {
    if (content.width() <= 0 || content.height() <= 0) {
        return 1.0;
    }
    return VQX3AspectFitScale(content.width(), content.height(), view.width(), view.height());
}

void VQX3MagnifyingScrollView::setMagnification(double magnification) {
    const auto* document = documentView();
    const QSizeF content = document ? document->contentSize() : QSizeF();
    setMagnification(magnification, QPointF(content.width() / 2, content.height() / 2));
}

void VQX3MagnifyingScrollView::setMagnification(double magnification, const QPointF& centeredAtContentPoint) {
    const double clamped = std::clamp(magnification, VQX3CollaborationZoomSettings::MinimumMagnification,
                                      VQX3CollaborationZoomSettings::MaximumMagnification);
    const bool changed = clamped != m_magnification;
    m_magnification = clamped;
    if (auto* document = documentView()) {
        document->setMagnification(clamped);
        const QPointF centre = centeredAtContentPoint * clamped;
        horizontalScrollBar()->setValue(static_cast<int>(centre.x() - viewport()->width() / 2.0));
        verticalScrollBar()->setValue(static_cast<int>(centre.y() - viewport()->height() / 2.0));
        m_clipView->setMagnification(clamped);
        placeDocument();
    }
    if (changed) {
        emit magnificationChanged(clamped);
    }
}

bool VQX3MagnifyingScrollView::centersDocumentView() const { return m_clipView->centersDocumentView(); }

void VQX3MagnifyingScrollView::setCentersDocumentView(bool centers) {
    m_clipView->setCentersDocumentView(centers);
    placeDocument();
}

void VQX3MagnifyingScrollView::placeDocument() {
    QWidget* document = widget();
    if (!document) {
        return;
    }
    // In content coordinates: the visible part proposed by the scroll position, the
    // document, and the visible area at this magnification.
    const double m = m_magnification;
    const QRectF proposed(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()) / m,
                          QSizeF(viewport()->size()) / m);
    const QRectF content(QPointF(0, 0), QSizeF(document->size()) / m);
    const QRectF bounds = VQX3CenteredClipView::constrainBoundsRect(proposed, content, QRectF(viewport()->rect()), m,
                                                                    m_clipView->centersDocumentView());
    document->move(QPointF(-bounds.x() * m, -bounds.y() * m).toPoint());
}

void VQX3MagnifyingScrollView::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    placeDocument();
}

void VQX3MagnifyingScrollView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    placeDocument();
}

bool VQX3MagnifyingScrollView::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        placeDocument();
    }
    return handled;
}

bool VQX3MagnifyingScrollView::eventFilter(QObject* watched, QEvent* event) {
    const bool handled = QScrollArea::eventFilter(watched, event);
    if (watched == widget() && event->type() == QEvent::Resize) {
        placeDocument();
    }
    return handled;
}

bool VQX3MagnifyingScrollView::viewportEvent(QEvent* event) {
    // The clip view paints its own background.
    if (event->type() == QEvent::Paint) {
        return false;
    }
    return QScrollArea::viewportEvent(event);
}

QRectF VQX3MagnifyingScrollView::documentVisibleRect() const {
    const QPointF origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(origin / m_magnification, QSizeF(viewport()->size()) / m_magnification);
}

void VQX3MagnifyingScrollView::scrollPoint(const QPointF& contentPoint) {
    horizontalScrollBar()->setValue(static_cast<int>(contentPoint.x() * m_magnification));
    verticalScrollBar()->setValue(static_cast<int>(contentPoint.y() * m_magnification));
}
