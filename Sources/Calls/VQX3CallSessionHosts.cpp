#include "VQX3CallSessionHosts.h"

#include "VQX3InstalledAnswers.h"

namespace VQX3CallSessionHosts {

CallFeatures& callFeatures() { return VQX3InstalledAnswers::current<CallFeatures, NeutralCallFeatures>(); }
Contacts& contacts() { return VQX3InstalledAnswers::current<Contacts, NeutralContacts>(); }
Collaborations& collaborations() { return VQX3InstalledAnswers::current<Collaborations, NeutralCollaborations>(); }
RoomSystems& roomSystems() { return VQX3InstalledAnswers::current<RoomSystems, NeutralRoomSystems>(); }

std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Collaborations> install(std::shared_ptr<Collaborations> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers) {
    return VQX3InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3CallSessionHosts
