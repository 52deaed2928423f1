/*
 * Decides whether a capability permits a call operation and logs why not, hands errors to the
 * shared alert service, and tells which video modes count as multi-stream.
 */
#include "Sources/Calls/VQX3CallOperations.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Core/VQX3ValueToString.h"

namespace VQX3CallOperations {

bool checkCapability(const VQX3CallSession& session, const std::shared_ptr<KXCapability>& capability,
                     const QString& refusalFormat, bool warn) {
    if (KXCapability::isAllowed(capability)) {
        return true;
    }
    // A refused null capability has no object to ask for a reason, so it is logged as
    // NotSupported.
    const QString reason = VQX3ValueToString::stringWithKXCapabilityDenialReason(
        capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
    if (warn) {
        VQX3Log::warn(refusalFormat, VQX3CallSession::ClassName, reason, session.description());
    } else {
        VQX3Log::error(refusalFormat, VQX3CallSession::ClassName, reason, session.description());
    }
    return false;
}

void alertError(const Error& error) { VQX3AlertService::shared().handleError(error); }

const QList<KXVideoMode>& multiStreamVideoModes() {
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid for callers.
    static const QList<KXVideoMode> modes{KXVideoMode::ReceiveOnly, KXVideoMode::SendReceive};
    return modes;
}

bool isMultiStreamVideoMode(KXVideoMode mode) { return multiStreamVideoModes().contains(mode); }

} // namespace VQX3CallOperations
