#include "VQX3VerdakDialer.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

std::shared_ptr<VQX3VerdakDialer> VQX3VerdakDialer::defaultDialer() {
    static const auto dialer = std::make_shared<VQX3VerdakDialer>();
    return dialer;
}

QString VQX3VerdakDialer::stringWithVideoType(int videoType) {
    switch (videoType) {
    case 0:
        return QStringLiteral("NoVideo");
    case 1:
        return QStringLiteral("VideoDisabled");
    case 2:
        return QStringLiteral("VideoEnabled");
    default:
        return QString::number(videoType);
    }
}

void VQX3VerdakDialer::joinWithRequest(const VQX3VerdakDialRequest& request, Completion completion) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("joinWithRequest:completionHandler:"));
    VQX3Log::debug("[%@] joining with request video type: %@", ClassName, stringWithVideoType(request.videoType));
    if (m_joiner) {
        m_joiner(request, std::move(completion));
        return;
    }
    joinViaSIP(request, std::move(completion));
}

void VQX3VerdakDialer::joinViaSIP(const VQX3VerdakDialRequest& request, Completion completion) {
    const auto finish = [completion](std::optional<Error> error) {
        if (error) {
            VQX3Log::error("[%@] Error while joining verdak conference: %@. { Called from: %@ }", ClassName,
                           error->localizedDescription(), QStringLiteral("joinViaSIPAWithInfo:completionHandler:"));
        }
        dispatchMain([completion, error] {
            if (completion) {
                completion(error);
            }
        });
    };
    // Only the portal's own user agent joins presentation-only.
    if (request.presentationOnlyMode) {
        finish(KXMakeError(KXErrorNotSupported));
        return;
    }
    const QString address = request.dialString.isEmpty() ? request.conferenceID : request.dialString;
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    if (address.isEmpty() || !calls) {
        // Never a call without an address.
        finish(KXMakeError(KXErrorInvalidParameter));
        return;
    }
    const auto session = request.videoType == 0
                             ? calls->startCallWithNumber(address, std::nullopt, nullptr)
                             : calls->startVideoCallWithNumber(address, std::nullopt, nullptr, request.videoType);
    finish(session ? std::nullopt : std::optional<Error>(KXMakeError(KXErrorFailed)));
}
