/*
 * Looks up the window answers in InstalledAnswers on each call, falling back to the neutral
 * classes, so callers need no null check.
 */
#include "VQX3CallWindowServices.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <utility>

namespace VQX3CallWindowServices {

QString NeutralMainWindows::conferenceWindowIdentifierForCallId(qint64) { return VQX3ConferenceWindowIdentifier; }

MainWindows& mainWindows() { return InstalledAnswers::current<MainWindows, NeutralMainWindows>(); }
ConferenceWindows& conferenceWindows() {
    return InstalledAnswers::current<ConferenceWindows, NeutralConferenceWindows>();
}
// Looks only for installed answers, so the neutral fallback that mainWindows would return does not
// count here.
bool hasMainWindows() { return InstalledAnswers::installed<MainWindows>() != nullptr; }

std::shared_ptr<MainWindows> install(std::shared_ptr<MainWindows> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<ConferenceWindows> install(std::shared_ptr<ConferenceWindows> answers) {
    return InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3CallWindowServices
