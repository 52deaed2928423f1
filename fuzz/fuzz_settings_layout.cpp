// Settings layouts: an XML file read with libxml2's text reader and bound to the
// library's configuration items and the local preferences. The first byte picks the
// application mode; the rest is the layout. A layout is refused with a reason or
// gives an item tree that binds into a model.
#include "FuzzSupport.h"

#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QDir>
#include <QFile>

namespace {

std::shared_ptr<VQXLClient> client;
QString layoutPath;
std::unique_ptr<VQX3XMLSettingsProvider::Environment> environment;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("sip.example.org"));
    data->clearUpdatedFlags();
    client->configurationManager()->setConfigurationData(data);
    layoutPath = QDir(FuzzSupport::homeDirectory()).filePath(QStringLiteral("layout.xml"));
    // The fuzzed layout over the client above, nothing read from the desktop.
    class Sources final : public VQX3XMLSettingsProvider::Environment {
    public:
        std::shared_ptr<VQXLClient> client() override { return ::client; }
        std::shared_ptr<VQX3Config> savedConfig() override { return VQX3ConfigFactory().savedConfig(); }
        bool launchOnLogin() override { return false; }
        bool analyticsManualOptOut() override { return false; }
        QList<QSslCertificate> certificates() override { return {}; }
        int presenceACLPolicy() override { return 2; }
        QString layoutPath(VQXLApplicationMode) override { return ::layoutPath; }
    };
    environment = std::make_unique<Sources>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const VQXLApplicationMode mode = VQXLApplicationModeFromInt(data[0] % 3);
    QFile file(layoutPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FuzzSupport::fail("the layout file can be written", layoutPath);
    }
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
    file.close();
    QString error;
    const auto root = VQX3XMLSettingsProvider::readConfigurationFromFile(layoutPath, &error);
    if (!root && error.isEmpty()) {
        FuzzSupport::fail("a refused layout says why", QString::fromUtf8(FuzzSupport::bytes(data + 1, size - 1)));
    }
    if (root) {
        const auto model = VQX3XMLSettingsProvider::generateSettingsModelForMode(*environment, mode);
        if (!model) {
            FuzzSupport::fail("a layout that reads binds into a model", QString::number(static_cast<int>(mode)));
        }
    }
    return 0;
}
