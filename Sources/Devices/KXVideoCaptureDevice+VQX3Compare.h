#pragma once

#include <memory>

class KXVideoCaptureDevice;

// The application's equality of cameras: the same object, or another camera with the
// same name and the same unique identifier. The device model looks cameras up and
// compares its lists with it.
namespace VQX3Compare {

bool isEqual(const std::shared_ptr<KXVideoCaptureDevice>& camera, const std::shared_ptr<KXVideoCaptureDevice>& other);

} // namespace VQX3Compare
