#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXTypes.h"
#include "Sources/Core/VQX3LoggedOperation.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class KXCapability;
class VQX3CallSession;

// What every operation on a call shares, whichever part of the call session runs it:
// the capability check that logs a refusal, the alert of a failed operation, and the
// completions handed to the SDK that do nothing once the call session is gone. They
// use only the session's public face.
namespace VQX3CallOperations {

// Logs the refusal with the capability's denial reason ("[%@] ... %@ ... { Called
// from: %@ }": class name, reason, the session's description); true when allowed.
bool checkCapability(const VQX3CallSession& session, const std::shared_ptr<KXCapability>& capability,
                     const QString& refusalFormat, bool warn = false);

// The alert most failed operations show: the error handler's text for the error.
void alertError(const Error& error);

// The video modes under which several received channels are set up.
const QList<KXVideoMode>& multiStreamVideoModes();
bool isMultiStreamVideoMode(KXVideoMode mode);

// The logged completion of an SDK operation on the call (see VQX3OperationOutcome).
template <typename Session, typename... Args>
KXCompletionHandler logged(Session& session, VQX3OperationOutcome<VQX3CallSession> outcome, Args... args) {
    return VQX3LoggedOperation::completion(std::weak_ptr<VQX3CallSession>(session.weak_from_this()), std::move(outcome),
                                           std::move(args)...);
}

// A completion that runs the work with the session, and nothing once it is gone.
template <typename Session, class F>
KXCompletionHandler guarded(Session& session, F&& work) {
    std::weak_ptr<VQX3CallSession> weak = session.weak_from_this();
    return [weak, work = std::forward<F>(work)](const std::optional<Error>& error) {
        if (auto self = weak.lock()) {
            work(*self, error);
        }
    };
}

} // namespace VQX3CallOperations
