#pragma once

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <memory>

// The small questions the call session's parts ask of the SDK's call and conference.
namespace VQX3CallCapabilityQueries {

// Whether the object exists and its capability (read by the getter) is allowed.
template <class Object, class Getter>
bool sessionCapabilityAllowed(const std::shared_ptr<Object>& object, Getter getter) {
    return object && KXCapability::isAllowed(((*object).*getter)());
}

// Whether the call's conference exists and its state (read by the getter) holds.
template <class Getter>
bool currentConferenceState(const std::shared_ptr<KXCall>& call, Getter getter) {
    auto conference = call ? call->conference() : nullptr;
    return conference && ((*conference).*getter)();
}

} // namespace VQX3CallCapabilityQueries
