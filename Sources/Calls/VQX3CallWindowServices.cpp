#include "VQX3CallWindowServices.h"

#include "VQX3InstalledAnswers.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <utility>

namespace VQX3CallWindowServices {

QString NeutralMainWindows::conferenceWindowIdentifierForCallId(qint64) { return VQX3ConferenceWindowIdentifier; }

MainWindows& mainWindows() { return VQX3InstalledAnswers::current<MainWindows, NeutralMainWindows>(); }
ConferenceWindows& conferenceWindows() {
    return VQX3InstalledAnswers::current<ConferenceWindows, NeutralConferenceWindows>();
}
bool hasMainWindows() { return *VQX3InstalledAnswers::slot<MainWindows>() != nullptr; }

std::shared_ptr<MainWindows> install(std::shared_ptr<MainWindows> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<ConferenceWindows> install(std::shared_ptr<ConferenceWindows> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3CallWindowServices
