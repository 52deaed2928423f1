#include "VQX3UtilsAssembly.h"

#include "Sources/Core/Container/VQX3Container.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"

QList<VQX3Definition> VQX3UtilsAssembly::definitions() const {
    return {fileManager(), configFactory(), defaultConfig(), currentConfig()};
}

VQX3Definition VQX3UtilsAssembly::fileManager() const {
    return VQX3Definition::withClass<VQX3FileManager>(QStringLiteral("fileManager"), VQX3Scope::ObjectGraph);
}

VQX3Definition VQX3UtilsAssembly::configFactory() const {
    return VQX3Definition::withClass<VQX3ConfigFactory>(
        QStringLiteral("configFactory"), VQX3Scope::LazySingleton, [this](VQX3Resolution& resolution) {
            // The library updates are read from this graph's client, asked at each update.
            return std::make_shared<VQX3ConfigFactory>(
                resolution.component<VQX3FileManager>(QStringLiteral("fileManager")), [graph = container()] {
                    const auto owner = graph.lock();
                    return owner ? owner->component<VQXLClient>() : nullptr;
                });
        });
}

VQX3Definition VQX3UtilsAssembly::defaultConfig() const {
    return VQX3Definition::withFactory<VQX3Config, VQX3ConfigFactory>(
        QStringLiteral("defaultConfig"), QStringLiteral("configFactory"),
        [](VQX3ConfigFactory& factory) { return factory.defaultConfig(); });
}

VQX3Definition VQX3UtilsAssembly::currentConfig() const {
    return VQX3Definition::withFactory<VQX3Config, VQX3ConfigFactory>(
        QStringLiteral("currentConfig"), QStringLiteral("configFactory"),
        [](VQX3ConfigFactory& factory) { return factory.currentConfig(); });
}
