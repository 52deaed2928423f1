#include "VQX3Zip.h"

#include "Platform/Foundation/ProgramModule.h"

#include <QtGlobal>

#include <mutex>

// Where the build put the archive module (written by the build).
extern const char lorimelZipModulePath[];

namespace {

struct ZipModule {
    std::once_flag once;
    const VQX3ZipFunctions* functions = nullptr;
    QString failure;
};

ZipModule& zipModule() {
    static ZipModule module;
    return module;
}

} // namespace

const VQX3ZipFunctions* VQX3Zip::functions(QString* failure) {
    ZipModule& module = zipModule();
    std::call_once(module.once, [&module] {
        const auto entry = reinterpret_cast<VQX3ZipEntryFunction>(loadProgramModule(
            programModuleCandidates(QStringLiteral("LorimelZip"), QString::fromUtf8(lorimelZipModulePath)),
            VQX3ZipEntryName, nullptr, &module.failure));
        module.functions = entry ? entry() : nullptr;
    });
    if (!module.functions && failure) {
        *failure = QStringLiteral("the archive library cannot be loaded: %1").arg(module.failure);
    }
    return module.functions;
}

const VQX3ZipFunctions& VQX3Zip::loaded() {
    const VQX3ZipFunctions* functions = zipModule().functions;
    Q_ASSERT(functions);
    return *functions;
}
