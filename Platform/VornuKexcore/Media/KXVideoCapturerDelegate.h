#pragma once

#include "Platform/Foundation/Error.h"

// The camera failed while running. Error codes (domain KXVideoCaptureErrorDomain):
// 1 runtime error, 2 device not found, 3 camera not available, 4 format not found,
// 5 unknown, 6 unsupported input, 7 unsupported output.
class KXVideoCapturerDelegate {
public:
    virtual ~KXVideoCapturerDelegate() = default;
    virtual void videoCapturerRuntimeError(const Error& error) = 0;
};
