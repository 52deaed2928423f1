#include "VQX3MediaCaptureAuthorizationHandler.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"

void VQX3MediaCaptureAuthorizationHandler::requestPermissionForMediaTypeIfNeeded(
    MediaType mediaType, std::function<void(bool granted)> completion) {
    VQX3Log::debug("[%@] Capture of %@ needs no permission on this platform", ClassName,
                   mediaType == Audio ? QStringLiteral("audio") : QStringLiteral("video"));
    if (completion) {
        dispatchMain([completion] { completion(true); });
    }
}
