#pragma once

#include "KXVideoFrame.h"

// Takes video frames, on whatever thread produces them.
class KXVideoSink {
public:
    virtual ~KXVideoSink() = default;
    virtual void handleVideoFrame(const KXVideoFrame& frame) = 0;
};
