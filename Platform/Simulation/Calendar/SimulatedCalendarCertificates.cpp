#include "SimulatedCalendarCertificates.h"
#include "SimulatedCertificateMakerModule.h"

#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <mutex>

// Where the build put the certificate module (written by the build).
extern const char lorimelSimulatedCertificatesModulePath[];

namespace {

// The module, loaded the first time certificates are made; nullptr when it cannot be.
const SimulatedCertificateMakerEntry* maker() {
    static std::once_flag once;
    static const SimulatedCertificateMakerEntry* entry = nullptr;
    std::call_once(once, [] {
        QString failure;
        const auto function = reinterpret_cast<SimulatedCertificateMakerEntryFunction>(
            loadProgramModule(programModuleCandidates(QStringLiteral("LorimelSimulatedCertificates"),
                                                      QString::fromUtf8(lorimelSimulatedCertificatesModulePath)),
                              SimulatedCertificateMakerEntryName, nullptr, &failure));
        entry = function ? function() : nullptr;
        if (!entry) {
            VQX3Log::error("[SimulatedCalendarCertificates] The calendar server has no certificates: %@", failure);
        }
    });
    return entry;
}

} // namespace

SimulatedCalendarCertificates SimulatedCalendarCertificates::make(const QStringList& hostNames, int validDays) {
    // Without the module, none: the server then takes no TLS connection.
    SimulatedCalendarCertificates made;
    if (const SimulatedCertificateMakerEntry* module = maker()) {
        module->make(hostNames, validDays, &made);
    }
    return made;
}
