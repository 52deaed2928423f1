#pragma once

#include "Platform/VornuKexcore/Media/KXVideoFrame.h"

#include <memory>

class KXVideoSink;
class QVideoFrame;
class QVideoSink;

// Between Qt Multimedia's pictures (a camera's, a played file's) and the program's own
// frames. Internal to the media code that runs Qt Multimedia.
namespace KXQtVideoFrames {

// The picture as a frame of the program. Pictures laid out as an image are copied as
// they are: converting them through Qt would make a graphics context on the thread
// that delivers them.
KXVideoFrame frameOf(const QVideoFrame& frame);

// A Qt video sink whose every picture reaches the program's sink, converted, while the
// program's sink lives; owned by the caller.
std::unique_ptr<QVideoSink> forwardingTo(std::weak_ptr<KXVideoSink> sink);

} // namespace KXQtVideoFrames
