#include "VQX3FeaturePictures.h"

#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Support/VQX3ToolkitImages.h"

namespace VQX3FeaturePictures {

QImage imageNamed(const QString& name) {
    for (KXPresenceState state : {KXPresenceState::Available, KXPresenceState::OnACall, KXPresenceState::Offline}) {
        if (name == VQX3Presence::imageNameForPresenceState(state)) {
            return VQX3Presence::imageForPresenceState(state);
        }
    }
    return VQX3ToolkitImages::imageNamed(name);
}

} // namespace VQX3FeaturePictures
