#include "VQX3VideoPreviewView.h"

#include "VQX3DeviceSettingsViewController.h"

#include "Platform/VornuKexcore/Media/KXVideoSink.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QVariantAnimation>
#include "Platform/VornuKexcore/Media/KXVideoFrame.h"

#include <mutex>

class VQX3VideoPreviewView::Sink : public KXVideoSink, public std::enable_shared_from_this<Sink> {
public:
    explicit Sink(VQX3VideoPreviewView* view) : m_view(view) {}

    void handleVideoFrame(const KXVideoFrame& frame) override {
        QImage image = frame.toImage();
        if (image.isNull()) {
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            m_frame = std::move(image);
            ++m_count;
        }
        // The view is only touched on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = weak_from_this()] {
                if (auto self = weak.lock(); self && self->m_view) {
                    self->m_view->frameArrived();
                }
            },
            Qt::QueuedConnection);
    }
    QImage frame() const {
        std::lock_guard lock(m_mutex);
        return m_frame;
    }
    quint64 count() const {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_frame = QImage();
    }

private:
    QPointer<VQX3VideoPreviewView> m_view;
    mutable std::mutex m_mutex;
    QImage m_frame;
    quint64 m_count = 0;
};

VQX3VideoPreviewView::VQX3VideoPreviewView(QWidget* parent) : QWidget(parent), m_sink(std::make_shared<Sink>(this)) {}

VQX3VideoPreviewView::~VQX3VideoPreviewView() = default;

std::weak_ptr<KXVideoSink> VQX3VideoPreviewView::sink() const { return m_sink; }

QImage VQX3VideoPreviewView::currentFrame() const { return m_sink->frame(); }

quint64 VQX3VideoPreviewView::framesReceived() const { return m_sink->count(); }

void VQX3VideoPreviewView::clearFrame() {
    m_sink->clear();
    if (m_fade) {
        m_fade->stop();
        delete m_fade;
    }
    m_alpha = 0.0;
    m_reportedSize = QSize();
    update();
}

void VQX3VideoPreviewView::frameArrived() {
    const QSize size = m_sink->frame().size();
    if (!size.isEmpty() && size != m_reportedSize) {
        m_reportedSize = size;
        emit frameSizeChanged(size);
        fadeIn();
    }
    update();
}

void VQX3VideoPreviewView::fadeIn() {
    if (m_alpha >= 1.0 || m_fade) {
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_alpha);
    fade->setEndValue(1.0);
    fade->setDuration(FadeInMilliseconds);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_alpha = value.toDouble();
        update();
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3VideoPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The styled background first, as a plain widget would draw it.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QImage frame = m_sink->frame();
    const auto fitted = VQX3DeviceSettingsViewController::sizePreviewToFit(QSizeF(frame.size()), QSizeF(size()));
    if (frame.isNull() || !fitted) {
        return;
    }
    QRectF target(QPointF(), *fitted);
    target.moveCenter(QRectF(rect()).center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(m_alpha);
    painter.drawImage(target, frame);
}
