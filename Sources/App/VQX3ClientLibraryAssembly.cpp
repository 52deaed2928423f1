/*
 * Contributes one definition, "client", a lazy singleton whose factory builds a VQXLClient over
 * the shared VQX3DeviceData and needs nothing from the resolution.
 */
#include "VQX3ClientLibraryAssembly.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Core/VQX3DeviceData.h"

QList<VQX3Definition> VQX3ClientLibraryAssembly::definitions() const { return {client()}; }

VQX3Definition VQX3ClientLibraryAssembly::client() const {
    return VQX3Definition::withClass<VQXLClient>(
        QStringLiteral("client"), VQX3Scope::LazySingleton,
        [](VQX3Resolution&) { return std::make_shared<VQXLClient>(VQX3DeviceData::sharedInstance()); });
}
