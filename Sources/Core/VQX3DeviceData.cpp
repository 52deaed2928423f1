#include "VQX3DeviceData.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

namespace {

std::shared_ptr<VQXLDeviceData>& deviceSlot() {
    static std::shared_ptr<VQXLDeviceData> slot;
    return slot;
}

} // namespace

std::shared_ptr<VQXLDeviceData> VQX3DeviceData::sharedInstance() {
    auto& slot = deviceSlot();
    if (!slot) {
        slot = std::make_shared<VQXLDeviceData>();
        slot->setAppVersion(std::make_shared<VQXLAppVersion>(
            QStringLiteral("Vornu Lorimel for Mac"), QStringLiteral("Vornu Brindlemarch for Mac"),
            Bundle::mainBundle().pathForResource(QStringLiteral("version"), QStringLiteral("plist"))));
        slot->setDeviceModel(QStringLiteral("qdv.3.0"));
        slot->setDeviceModel4(QStringLiteral("qdv"));
        registerSharedInstanceReset([] { deviceSlot().reset(); });
    }
    return slot;
}
