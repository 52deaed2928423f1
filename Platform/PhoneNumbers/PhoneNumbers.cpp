#include "PhoneNumbers.h"

#include "PhoneNumberEngine.h"
#include "PhoneNumberText.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <QLocale>
#include <QThreadPool>

#include <mutex>

// Where the build put the numbering-plan module (written by the build).
extern const char lorimelPhoneNumberEngineModulePath[];

namespace {

const QString ClassName = QStringLiteral("PhoneNumbers");
const QString UnknownRegion = QStringLiteral("ZZ");

struct Engine {
    std::once_flag loaded;
    const PhoneNumberEngineEntry* entry = nullptr;
};

Engine& engineState() {
    static Engine state;
    return state;
}

// The module's entry, loaded once by whichever thread asks first (the others wait for
// it); none when the module cannot be loaded, which the log says once.
const PhoneNumberEngineEntry* engine() {
    Engine& state = engineState();
    std::call_once(state.loaded, [&state] {
        QString from;
        QString failure;
        const QStringList candidates = programModuleCandidates(QStringLiteral("LorimelPhoneNumberEngine"),
                                                               QString::fromUtf8(lorimelPhoneNumberEngineModulePath));
        const auto function = reinterpret_cast<PhoneNumberEngineEntryFunction>(
            loadProgramModule(candidates, PhoneNumberEngineEntryName, &from, &failure));
        state.entry = function ? function() : nullptr;
        if (state.entry) {
            VQX3Log::info("[%@] Numbering plans loaded from %@", ClassName, from);
        } else {
            VQX3Log::error("[%@] Could not load the numbering plans, numbers compare by their digits: %@", ClassName,
                           failure);
        }
    });
    return state.entry;
}

} // namespace

namespace PhoneNumbers {

void loadInBackground() {
    QThreadPool::globalInstance()->start([] { engine(); });
}

QString localeRegion() {
    if (const auto* found = engine()) {
        return found->localeRegion();
    }
    return UnknownRegion;
}

QString regionForCallingCode(const QString& callingCode) {
    const auto* found = engine();
    return found ? found->regionForCallingCode(callingCode) : QString();
}

QString userRegion(const QString& provisionedCallingCode) {
    const QString region = regionForCallingCode(provisionedCallingCode);
    return region.isEmpty() ? localeRegion() : region;
}

QString numberPart(const QString& address) { return PhoneNumberText::numberPart(address); }

QString e164(const QString& number, const QString& region) {
    const auto* found = engine();
    return found ? found->e164(number, region) : QString();
}

QString dialableDigits(const QString& number) { return PhoneNumberText::dialableDigits(number); }

Match match(const QString& a, const QString& b, const QString& region) {
    if (const auto* found = engine()) {
        return Match(found->match(a, b, region));
    }
    // Without numbering plans no number is any country's: the digits as dialled decide.
    const QString partA = numberPart(a);
    const QString partB = numberPart(b);
    if (partA.isEmpty() || partB.isEmpty()) {
        return Match::None;
    }
    const QString digitsA = PhoneNumberText::dialledDigits(partA);
    return !digitsA.isEmpty() && digitsA == PhoneNumberText::dialledDigits(partB) ? Match::SameDigits : Match::None;
}

QString formatForDisplay(const QString& number, const QString& region) {
    const auto* found = engine();
    return found ? found->formatForDisplay(number, region) : number;
}

QString applyDialingRules(const QString& number, const DialingRules& rules) {
    const auto* found = engine();
    return found ? found->applyDialingRules(number, rules) : number;
}

} // namespace PhoneNumbers
