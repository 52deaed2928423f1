#pragma once

#include <memory>

class VQXLDeviceData;

// The one device data handed to the client library.
class VQX3DeviceData {
public:
    static std::shared_ptr<VQXLDeviceData> sharedInstance();
};
