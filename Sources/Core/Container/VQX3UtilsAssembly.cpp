/*
 * Supplies the file manager in the object-graph scope, so separate fetches from the container get
 * separate objects.
 */
#include "VQX3UtilsAssembly.h"

#include "Sources/Core/VQX3FileManager.h"

QList<VQX3Definition> VQX3UtilsAssembly::definitions() const { return {fileManager()}; }

VQX3Definition VQX3UtilsAssembly::fileManager() const {
    return VQX3Definition::withClass<VQX3FileManager>(QStringLiteral("fileManager"), VQX3Scope::ObjectGraph);
}
