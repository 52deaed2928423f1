#include "VQX3DeviceData.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

#include <QDir>

std::shared_ptr<VQXLDeviceData> VQX3DeviceData::sharedInstance() {
    static SharedSlot<std::shared_ptr<VQXLDeviceData>> slot;
    return slot.made([] {
        auto data = std::make_shared<VQXLDeviceData>();
        // The version file sits beside the bundle's information file and is looked for
        // there alone: a name looked for in the whole resource tree has the tree listed
        // first, and the device data is made before the first window.
        const QString resources = Bundle::mainBundle().resourcePath();
        const QString versionPath =
            resources.isEmpty() ? QString() : QDir(resources).filePath(QStringLiteral("version.plist"));
        // The application name names the log files and the problem reports on this
        // desktop; the user agent stays what the servers know.
        data->setAppVersion(std::make_shared<VQXLAppVersion>(
            QStringLiteral("Vornu Lorimel"), QStringLiteral("Vornu Brindlemarch for Mac"), versionPath));
        data->setDeviceModel(QStringLiteral("qdv.3.0"));
        data->setDeviceModel4(QStringLiteral("qdv"));
        return data;
    });
}
