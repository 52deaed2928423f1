#pragma once

#include "PhoneNumbers.h"

// libphonenumber and the libraries it brings (protobuf, abseil), with the numbering
// plans of every country they set up as they load, live in a module,
// LorimelPhoneNumberEngine, that the program loads off the main thread once its first
// window is up (PhoneNumbers::loadInBackground), or at the first call that needs a
// numbering plan. The module binds to nothing of the program but Qt Core: values go in
// and come back as Qt values. The functions are those of PhoneNumbers.h.
struct PhoneNumberEngineEntry {
    QString (*localeRegion)();
    QString (*regionForCallingCode)(const QString& callingCode);
    QString (*e164)(const QString& number, const QString& region);
    int (*match)(const QString& a, const QString& b, const QString& region);
    QString (*formatForDisplay)(const QString& number, const QString& region);
    QString (*applyDialingRules)(const QString& number, const PhoneNumbers::DialingRules& rules);
};

using PhoneNumberEngineEntryFunction = const PhoneNumberEngineEntry* (*)();
inline constexpr const char* PhoneNumberEngineEntryName = "lorimelPhoneNumberEngine";
