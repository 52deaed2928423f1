#pragma once

#include "PipeWireVideoStream.h"

#include <QRect>
#include <QSize>
#include <QString>

// PipeWire's client library is needed only while a screen of a Wayland desktop is shared,
// yet as a library of the program it was mapped and bound at every start. It lives in a
// module, LorimelPipeWire, that the screen capture loads on a worker when it first asks
// the desktop's portal for a screen (the person is choosing one meanwhile). The module
// binds to nothing of the program but Qt Core.
struct PipeWireStreamEntry {
    // Connects to the node over the connection (taking the descriptor, also on failure)
    // and starts receiving on PipeWire's thread; the stream's handle, or nullptr with the
    // reason in error.
    void* (*start)(int pipeWireFd, quint32 nodeId, double framesPerSecond, PipeWireVideoStream::FrameHandler frames,
                   PipeWireVideoStream::EndHandler ended, QString* error);
    void (*setCrop)(void* stream, const QRect& crop, const QSize& logicalSize);
    void (*setPaused)(void* stream, bool paused);
    PipeWireVideoStream::Statistics (*statistics)(void* stream);
    // Ends the stream, joins PipeWire's thread and frees the handle.
    void (*stop)(void* stream);
};

// The module's one exported function.
using PipeWireStreamEntryFunction = const PipeWireStreamEntry* (*)();
inline constexpr char PipeWireStreamEntryName[] = "lorimelPipeWireStream";
