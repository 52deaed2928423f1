#include "VQX3ScrollViews.h"

#include "Platform/KXU/VQX3Log.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWheelEvent>

VQX3CenteredClipView::VQX3CenteredClipView(const QColor& backgroundColor, QWidget* parent)
    : QWidget(parent), m_backgroundColor(backgroundColor) {}

void VQX3CenteredClipView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void VQX3CenteredClipView::setCentersDocumentView(bool centers) {
    m_centersDocumentView = centers;
    placeDocument();
}

void VQX3CenteredClipView::setMagnification(double magnification) {
    m_magnification = magnification > 0 ? magnification : 1.0;
    placeDocument();
}

void VQX3CenteredClipView::setDocumentView(QWidget* document) {
    m_documentView = document;
    if (document) {
        document->setParent(this);
        document->show();
    }
    placeDocument();
}

QRectF VQX3CenteredClipView::constrainBoundsRect(const QRectF& proposed, const QRectF& document,
                                                 const QRectF& visibleFrame, double magnification, bool centers) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("constrainBoundsRect:"));
    if (!centers) {
        return proposed;
    }
    const double m = magnification > 0 ? magnification : 1.0;
    const double x = visibleFrame.width() / m > document.width() ? document.center().x() - visibleFrame.center().x() / m
                                                                 : proposed.x();
    const double y = visibleFrame.height() / m > document.height()
                         ? document.center().y() - visibleFrame.center().y() / m
                         : proposed.y();
    return QRectF(x, y, document.width(), document.height());
}

void VQX3CenteredClipView::placeDocument() {
    if (!m_documentView) {
        return;
    }
    const QSizeF documentSize = m_documentView->size();
    const QRectF bounds = constrainBoundsRect(QRectF(QPointF(0, 0), QSizeF(size()) / m_magnification),
                                              QRectF(QPointF(0, 0), documentSize), QRectF(rect()), m_magnification,
                                              m_centersDocumentView);
    // A bounds origin of (-x, -y) shows the document x, y points in from the top left.
    m_documentView->move(QPointF(-bounds.x() * m_magnification, -bounds.y() * m_magnification).toPoint());
}

void VQX3CenteredClipView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgroundColor);
}

void VQX3CenteredClipView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeDocument();
}

VQX3ScrollView::VQX3ScrollView(QWidget* parent) : QScrollArea(parent) {}

QPoint VQX3ScrollView::contentOffset() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void VQX3ScrollView::wheelEvent(QWheelEvent* event) {
    if (!m_scrollingEnabled) {
        event->ignore();
        return;
    }
    const QPoint before = contentOffset();
    QScrollArea::wheelEvent(event);
    // Unmoved (at the end of the content): the enclosing view scrolls instead.
    if (contentOffset() == before) {
        event->ignore();
    } else {
        event->accept();
    }
}

QSize VQX3IntrinsicallySizeableScrollView::sizeHint() const {
    if (!widget()) {
        return QSize(0, 0);
    }
    const int frame = 2 * frameWidth();
    return QSize(widget()->sizeHint().width() + frame, widget()->sizeHint().height() + frame);
}
