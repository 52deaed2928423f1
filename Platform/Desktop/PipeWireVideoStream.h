#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

struct PipeWireStreamEntry;

// Receives one video stream of a PipeWire node (a screen the desktop portal shares)
// on PipeWire's own thread. Frames are handed over there as they lie in the stream's
// buffer, 32 bits a pixel, blue first; the pointer is valid only during the call.
// PipeWire itself lives in a module (PipeWireStreamModule.h): start works once
// whenLoaded has answered.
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

    // Loads PipeWire's module on a worker of the thread pool (once); then (when given)
    // runs on the main thread once the load has ended, found or not, also when it had
    // ended before. Called on the main thread.
    static void whenLoaded(std::function<void()> then = nullptr);
    // Whether a load has ended (found or not).
    static bool loadEnded();
    // Where the next load looks for the module, in order, in place of the program's own
    // places (beside the program, its modules folder, the build's copy), which an empty
    // list restores; forgets the load that has ended (a loaded module stays mapped). For
    // runs that must find another module or none; not while a load is under way.
    static void searchIn(const QStringList& paths);

    // Connects to the node over the given PipeWire connection (the stream takes the
    // descriptor, also on failure) and starts receiving; false with the reason when
    // PipeWire cannot be reached (also when its module has not loaded).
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
    const PipeWireStreamEntry* m_entry = nullptr; // the module's, while a stream runs
    void* m_stream = nullptr;
};

// The rectangle of a picture of width × height pixels to hand over for a crop given in
// a stream of logicalSize: scaled to the picture's pixels, within it; all of it for an
// empty crop.
inline QRect pipeWireCropWithin(const QRect& crop, const QSize& logicalSize, int width, int height) {
    const QRect picture(0, 0, width, height);
    if (crop.isEmpty()) {
        return picture;
    }
    QRect scaled = crop;
    if (logicalSize.width() > 0 && logicalSize.height() > 0 && logicalSize != picture.size()) {
        const double sx = double(width) / logicalSize.width();
        const double sy = double(height) / logicalSize.height();
        scaled =
            QRect(qRound(crop.x() * sx), qRound(crop.y() * sy), qRound(crop.width() * sx), qRound(crop.height() * sy));
    }
    return scaled.intersected(picture);
}
