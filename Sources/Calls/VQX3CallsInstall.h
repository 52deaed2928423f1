#pragma once

#include "Sources/Calls/VQX3CallsSession.h"

// The call engine answers the layers below it itself: whether calls would end with a
// sign-out (and ending them), the devices' question about the active call and their
// alerts, the audio helper's and the headset manager's policy, the call context of the
// analytics and the other phones the settings may offer. Its alerts go through the
// installed alert service. The answers ask the signed-in user's session (never
// nullptr) for its managers. Entries of the environments set before are kept.
namespace VQX3CallsInstall {

void install(const std::shared_ptr<VQX3CallsSession>& session);

} // namespace VQX3CallsInstall
