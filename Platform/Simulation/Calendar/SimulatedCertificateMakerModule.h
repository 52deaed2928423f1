#pragma once

#include "SimulatedCalendarCertificates.h"

// The demo's calendar server makes its certificates with OpenSSL's libcrypto: some four
// thousand symbols that the loader would bind at every start, before the first window,
// which starts no calendar server. They are made in a module, LorimelSimulatedCertificates,
// loaded the first time a server's certificates are made.
struct SimulatedCertificateMakerEntry {
    // SimulatedCalendarCertificates::make, into made.
    void (*make)(const QStringList& hostNames, int validDays, SimulatedCalendarCertificates* made);
};

// The module's one exported function.
using SimulatedCertificateMakerEntryFunction = const SimulatedCertificateMakerEntry* (*)();
inline constexpr char SimulatedCertificateMakerEntryName[] = "lorimelSimulatedCertificates";
