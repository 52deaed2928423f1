#pragma once

class QVideoFrame;

// Takes video frames, on whatever thread produces them.
class KXVideoSink {
public:
    virtual ~KXVideoSink() = default;
    virtual void handleVideoFrame(const QVideoFrame& frame) = 0;
};
