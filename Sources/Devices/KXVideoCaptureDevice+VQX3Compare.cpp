#include "KXVideoCaptureDevice+VQX3Compare.h"

#include "Platform/VornuKexcore/Media/KXVideoCaptureDevice.h"

namespace VQX3Compare {

bool isEqual(const std::shared_ptr<KXVideoCaptureDevice>& camera, const std::shared_ptr<KXVideoCaptureDevice>& other) {
    if (!camera || !other) {
        return false;
    }
    if (camera == other) {
        return true;
    }
    return camera->localizedName() == other->localizedName() && camera->uniqueID() == other->uniqueID();
}

} // namespace VQX3Compare
