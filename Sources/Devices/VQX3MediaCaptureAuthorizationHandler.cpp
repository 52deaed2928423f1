/*
 * Keeps one refusal flag for audio and one for video, and derives every authorisation answer from
 * them. Code that opens devices reports through setDeniedBySystem; the status, the yes/no check
 * and the permission request all read the same flags, so a report changes the next answer from
 * each of them. Both flags start false, which reads as authorised. The alert is separate: it reads
 * no flag, so its caller decides when to show it.
 */
#include "VQX3MediaCaptureAuthorizationHandler.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3AlertService.h"

#include <atomic>

namespace {

// Each flag is atomic by itself, so one thread may report a refusal while another reads. Nothing
// ties the two together: a reader may see a new audio value beside an old video one.
struct CaptureAuthorizationState {
    std::atomic<bool> deniedAudio = false;
    std::atomic<bool> deniedVideo = false;
};

CaptureAuthorizationState& captureAuthorizationState() {
    // The flags are cleared one at a time because a struct holding atomics cannot be assigned as a
    // whole.
    static SharedSlot<CaptureAuthorizationState> slot([](CaptureAuthorizationState& state) {
        state.deniedAudio = false;
        state.deniedVideo = false;
    });
    return *slot;
}

bool captureAuthorizationValidType(VQX3MediaCaptureAuthorizationHandler::MediaType mediaType) {
    return mediaType == VQX3MediaCaptureAuthorizationHandler::Audio ||
           mediaType == VQX3MediaCaptureAuthorizationHandler::Video;
}

} // namespace

QString VQX3MediaCaptureAuthorizationHandler::mediaTypeReprString(MediaType mediaType) {
    switch (mediaType) {
    case Audio:
        return QStringLiteral("VQX3MediaTypeAudio");
    case Video:
        return QStringLiteral("VQX3MediaTypeVideo");
    default:
        return QStringLiteral("VQX3MediaTypeUnknown");
    }
}

QString VQX3MediaCaptureAuthorizationHandler::mediaCaptureAuthStatusString(Status status) {
    switch (status) {
    case NotDetermined:
        return QStringLiteral("Not Determined");
    case Restricted:
        return QStringLiteral("Restricted");
    case Denied:
        return QStringLiteral("Denied");
    case Authorized:
        return QStringLiteral("Authorized");
    default:
        return QString();
    }
}

// Only Denied or Authorized comes out of here. The type is not checked: every value other than
// Audio reads the video flag, so a caller with an unchecked type tests it first.
VQX3MediaCaptureAuthorizationHandler::Status
VQX3MediaCaptureAuthorizationHandler::authorizationStatus(MediaType mediaType) {
    auto& state = captureAuthorizationState();
    const bool denied = mediaType == Audio ? state.deniedAudio.load() : state.deniedVideo.load();
    return denied ? Denied : Authorized;
}

bool VQX3MediaCaptureAuthorizationHandler::mediaTypeIsAuthorized(MediaType mediaType) {
    // The type test must come first: with an unknown type such as 7, the status alone would be the
    // video answer.
    return captureAuthorizationValidType(mediaType) && authorizationStatus(mediaType) == Authorized;
}

void VQX3MediaCaptureAuthorizationHandler::setDeniedBySystem(MediaType mediaType, bool denied) {
    auto& state = captureAuthorizationState();
    if (mediaType == Audio) {
        state.deniedAudio = denied;
    } else if (mediaType == Video) {
        state.deniedVideo = denied;
    }
}

void VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
    MediaType mediaType, std::function<void(bool granted)> completion) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("requestPermissionForMediaTypeIfNeeded"));
    if (!captureAuthorizationValidType(mediaType)) {
        VQX3Log::error("[%@] Invalid media type %@ to ask permissions for", ClassName, mediaTypeReprString(mediaType));
        return;
    }
    const Status status = authorizationStatus(mediaType);
    VQX3Log::info("[%@] %@ auth status is: %@", ClassName, mediaTypeReprString(mediaType),
                  mediaCaptureAuthStatusString(status));
    // The answer is fixed before it is queued, so a refusal reported between here and the callback
    // does not change it. An empty completion is skipped, since calling an empty std::function
    // throws.
    if (completion) {
        dispatchMain([completion, granted = status == Authorized] { completion(granted); });
    }
}

void VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(MediaType mediaType) {
    QString title;
    QString message;
    if (mediaType == Audio) {
        title = VQX3LocalizedString("VQX3PrivacyError.microphoneBlocked.title", "Lorimel Calling is Disabled");
        message = VQX3LocalizedString(
            "VQX3PrivacyError.microphoneBlocked.message",
            "You must allow Vornu Lorimel to access the microphone in your desktop's privacy settings (for example "
            "Settings > Privacy > Microphone), in order to make or receive calls.");
    } else if (mediaType == Video) {
        title = VQX3LocalizedString("VQX3PrivacyError.cameraBlocked.title", "Lorimel Video Calling");
        message = VQX3LocalizedString(
            "VQX3PrivacyError.cameraBlocked.message",
            "You must allow Vornu Lorimel to access the camera in your desktop's privacy settings (for example "
            "Settings > Privacy > Camera), in order for others to see your video.");
    } else {
        VQX3Log::error("[%@] Invalid media type %@ to show error alert for", ClassName, mediaTypeReprString(mediaType));
        return;
    }
    VQX3AlertService::shared().showAlertWithTitle(title, message);
}
