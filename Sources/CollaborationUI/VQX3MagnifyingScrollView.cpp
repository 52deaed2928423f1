#include "VQX3MagnifyingScrollView.h"

#include "VQX3CollaborationZoomSettings.h"

#include "Sources/Support/VQX3NumericHelpers.h"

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
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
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
    }
    if (changed) {
        emit magnificationChanged(clamped);
    }
}

void VQX3MagnifyingScrollView::setCentersDocumentView(bool centers) {
    m_centers = centers;
    setAlignment(centers ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
}

QRectF VQX3MagnifyingScrollView::documentVisibleRect() const {
    const QPointF origin(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return QRectF(origin / m_magnification, QSizeF(viewport()->size()) / m_magnification);
}

void VQX3MagnifyingScrollView::scrollPoint(const QPointF& contentPoint) {
    horizontalScrollBar()->setValue(static_cast<int>(contentPoint.x() * m_magnification));
    verticalScrollBar()->setValue(static_cast<int>(contentPoint.y() * m_magnification));
}
