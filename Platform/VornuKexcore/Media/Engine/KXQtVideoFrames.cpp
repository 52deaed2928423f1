#include "KXQtVideoFrames.h"

#include "Platform/VornuKexcore/Media/KXVideoSink.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace KXQtVideoFrames {

KXVideoFrame frameOf(const QVideoFrame& frame) {
    if (!frame.isValid()) {
        return KXVideoFrame();
    }
    const QImage::Format layout = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
    if (layout != QImage::Format_Invalid) {
        QVideoFrame mapped(frame);
        if (mapped.map(QVideoFrame::ReadOnly)) {
            QImage image =
                QImage(mapped.bits(0), mapped.width(), mapped.height(), mapped.bytesPerLine(0), layout).copy();
            mapped.unmap();
            return KXVideoFrame(std::move(image));
        }
    }
    return KXVideoFrame(frame.toImage());
}

std::unique_ptr<QVideoSink> forwardingTo(std::weak_ptr<KXVideoSink> sink) {
    auto qtSink = std::make_unique<QVideoSink>();
    QObject::connect(qtSink.get(), &QVideoSink::videoFrameChanged, qtSink.get(),
                     [sink = std::move(sink)](const QVideoFrame& picture) {
                         if (auto strong = sink.lock()) {
                             strong->handleVideoFrame(frameOf(picture));
                         }
                     });
    return qtSink;
}

} // namespace KXQtVideoFrames
