#pragma once

#include <QString>

#include <functional>

// Asks for the right to capture audio or video. The desktop grants capture to every
// program of the user, so the answer is always "granted"; it still comes later, on
// the main queue, as callers expect of a permission prompt.
class VQX3MediaCaptureAuthorizationHandler {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MediaCaptureAuthorizationHandler");
    enum MediaType { Audio = 0, Video = 1 };

    // Whether capture is granted now; the desktop grants both to every program.
    static bool isAudioAuthorized() { return true; }
    static bool isVideoAuthorized() { return true; }

    static void requestPermissionForMediaTypeIfNeeded(MediaType mediaType,
                                                      std::function<void(bool granted)> completion = {});
};
