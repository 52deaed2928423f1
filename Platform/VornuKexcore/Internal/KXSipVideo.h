#pragma once

#include "Platform/VornuKexcore/Media/KXVideoFrame.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class KXVideoSource;

namespace linphone {
class Core;
} // namespace linphone

// The video side of the SIP user agent. The agent's media engine decodes each call's
// received pictures on its own media thread and hands them to the program's picture
// sink, which passes them on, converted, to the call's video source, so the views
// draw them as they draw any other stream. A call finds its place in the sink by a
// tap: a number the agent is given as the call's video window.
namespace KXSipVideo {

// The camera sent when the machine has none: a moving test pattern.
inline const QString TestPatternCamera = QStringLiteral("Mire: Mire (synthetic moving picture)");
// The size of the sent pictures, by the agent's name for it ("vga", "qvga", ...).
inline const QString DefaultVideoDefinition = QStringLiteral("vga");
constexpr float FramesPerSecond = 15.0f;

// Makes the picture sink the agent's display and, where the machine has no camera,
// the test pattern its camera; pictures are sent at the given size. False when the
// engine refuses the sink (the agent then carries no video).
bool install(const std::shared_ptr<linphone::Core>& core, const QString& videoDefinition);

// A new tap, and the window id that names it to the agent.
quintptr openTap();
void* windowId(quintptr tap);
// The tap's pictures go to the source from now on (none while it is gone).
void setTapSource(quintptr tap, const std::weak_ptr<KXVideoSource>& source);
// A closed tap drops whatever still reaches it.
void closeTap(quintptr tap);
// The pictures that reached the tap so far.
quint64 tapFrames(quintptr tap);

// A picture in YUV 4:2:0 (full-size luma, half-size chroma planes) as a frame of its
// own, in RGB; an invalid frame for an empty or malformed picture.
KXVideoFrame frameFromPlanes(int width, int height, const uchar* const planes[3], const int strides[3]);

} // namespace KXSipVideo
