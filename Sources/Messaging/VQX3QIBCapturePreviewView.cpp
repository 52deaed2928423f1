/*
 * Paints a still photo or the latest video frame, centred on a dark background. Frames enter
 * through the sink, which passes them to the view's thread, where they are stored and trigger a
 * repaint. Frames keep being stored behind a still, so removing it shows the newest one.
 */
#include "VQX3QIBCapturePreviewView.h"

#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>
#include <QPointer>

// Takes the pictures on whatever thread delivers them and shows them on the view's.
class VQX3QIBCapturePreviewView::Sink : public KXVideoSink {
public:
    explicit Sink(VQX3QIBCapturePreviewView* view) : m_view(view) {}

    void handleVideoFrame(const KXVideoFrame& frame) override {
        const QPointer<VQX3QIBCapturePreviewView> view = m_view;
        // Calls directly when already on the view's thread and queues otherwise. The lambda checks
        // its own QPointer copy because the view may be deleted while the call waits.
        QMetaObject::invokeMethod(
            view,
            [view, image = frame.image()] {
                if (view) {
                    view->showFrame(image);
                }
            },
            Qt::AutoConnection);
    }

private:
    const QPointer<VQX3QIBCapturePreviewView> m_view;
};

VQX3QIBCapturePreviewView::VQX3QIBCapturePreviewView(QWidget* parent)
    : QWidget(parent), m_sink(std::make_shared<Sink>(this)) {
    setObjectName(VQX3AutomationQIBRecordingPreviewIdentifier);
}

std::shared_ptr<KXVideoSink> VQX3QIBCapturePreviewView::videoSink() const { return m_sink; }

void VQX3QIBCapturePreviewView::showFrame(const QImage& frame) {
    m_frame = frame;
    update();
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
    // Scales up as well as down: a 1920x1080 picture in a 400x400 area becomes 400x225, placed at
    // (0, 87.5).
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
