#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

// Receives one video stream of a PipeWire node (a screen the desktop portal shares)
// on PipeWire's own thread. Frames are handed over there as they lie in the stream's
// buffer, 32 bits a pixel, blue first; the pointer is valid only during the call.
class PipeWireVideoStream {
public:
    using FrameHandler = std::function<void(const uchar* bits, int width, int height, int bytesPerLine)>;
    // Called once, on PipeWire's thread, when the stream ends by itself (the portal
    // or the compositor stopped it) or fails.
    using EndHandler = std::function<void(const QString& reason)>;
    struct Statistics {
        qint64 frames = 0;
        qint64 dropped = 0;
        double cpuSeconds = 0;
    };

    PipeWireVideoStream();
    ~PipeWireVideoStream();
    PipeWireVideoStream(const PipeWireVideoStream&) = delete;
    PipeWireVideoStream& operator=(const PipeWireVideoStream&) = delete;

    // Connects to the node over the given PipeWire connection (the stream takes the
    // descriptor, also on failure) and starts receiving; false with the reason when
    // PipeWire cannot be reached.
    bool start(int pipeWireFd, quint32 nodeId, double framesPerSecond, FrameHandler frames, EndHandler ended,
               QString* error = nullptr);
    // The part of each picture handed over, in logical pixels of a stream of the given
    // logical size (a scaled desktop's pictures have more pixels); empty for all of it.
    void setCrop(const QRect& crop, const QSize& logicalSize);
    void setPaused(bool paused);
    void stop();
    bool isRunning() const;
    Statistics statistics() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The rectangle of a picture of width × height pixels to hand over for a crop given in
// a stream of logicalSize: scaled to the picture's pixels, within it; all of it for an
// empty crop.
QRect pipeWireCropWithin(const QRect& crop, const QSize& logicalSize, int width, int height);
