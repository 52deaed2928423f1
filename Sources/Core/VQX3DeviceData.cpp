#include "VQX3DeviceData.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

std::shared_ptr<VQXLDeviceData> VQX3DeviceData::sharedInstance() {
    static SharedSlot<std::shared_ptr<VQXLDeviceData>> slot;
    return slot.made([] {
        auto data = std::make_shared<VQXLDeviceData>();
        // The application name names the log files and the problem reports on this
        // desktop; the user agent stays what the servers know.
        data->setAppVersion(std::make_shared<VQXLAppVersion>(
            QStringLiteral("Vornu Lorimel"), QStringLiteral("Vornu Brindlemarch for Mac"),
            Bundle::mainBundle().pathForResource(QStringLiteral("version"), QStringLiteral("plist"))));
        data->setDeviceModel(QStringLiteral("qdv.3.0"));
        data->setDeviceModel4(QStringLiteral("qdv"));
        return data;
    });
}
