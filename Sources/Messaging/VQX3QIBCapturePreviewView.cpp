#include "VQX3QIBCapturePreviewView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

VQX3QIBCapturePreviewView::VQX3QIBCapturePreviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationQIBRecordingPreviewIdentifier);
    m_sink = new QVideoSink(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        m_frame = frame.isValid() ? frame.toImage() : QImage();
        update();
    });
}

void VQX3QIBCapturePreviewView::setStillImage(const QImage& image) {
    m_still = image;
    update();
}

void VQX3QIBCapturePreviewView::clear() {
    m_still = QImage();
    m_frame = QImage();
    update();
}

QRectF VQX3QIBCapturePreviewView::fittedRect(const QSizeF& picture, const QSizeF& area) {
    if (picture.isEmpty() || area.isEmpty()) {
        return QRectF();
    }
    const QSizeF fitted = picture.scaled(area, Qt::KeepAspectRatio);
    return QRectF(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

void VQX3QIBCapturePreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    const QImage image = currentImage();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(fittedRect(image.size(), size()), image);
    }
}
