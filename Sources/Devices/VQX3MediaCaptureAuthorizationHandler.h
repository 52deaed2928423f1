#pragma once

#include <QString>

#include <functional>

// The right to capture audio or video. The Linux desktop keeps no permission store
// for ordinary programs, so capture counts as authorised unless the system refused a
// device when it was opened; that refusal is remembered (until a later open works)
// and the privacy alert then tells the user where the desktop grants access.
class VQX3MediaCaptureAuthorizationHandler {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MediaCaptureAuthorizationHandler");
    enum class MediaType : int { Audio = 0, Video = 1 };
    using enum MediaType;
    enum class Status : int { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    using enum Status;

    static bool isAudioAuthorized() { return mediaTypeIsAuthorized(Audio); }
    static bool isVideoAuthorized() { return mediaTypeIsAuthorized(Video); }
    static bool mediaTypeIsAuthorized(MediaType mediaType);
    static Status authorizationStatus(MediaType mediaType);

    // Answers later on the main queue; an unknown media type is logged and never answered.
    static void requestPermissionForMediaTypeIfNeeded(MediaType mediaType,
                                                      std::function<void(bool granted)> completion = {});
    // The system refused (true) or granted (false) a device of that type when it was opened.
    static void setDeniedBySystem(MediaType mediaType, bool denied);

    // Through the alert service.
    static void showErrorAlertForMediaType(MediaType mediaType);

    static QString mediaTypeReprString(MediaType mediaType);
    static QString mediaCaptureAuthStatusString(Status status);
};
