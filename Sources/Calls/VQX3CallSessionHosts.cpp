/*
 * Connects the call session to the layers above it through four interfaces, each with an accessor
 * and an install overload that forward to InstalledAnswers under the same interface type; no state
 * is kept here.
 */
#include "VQX3CallSessionHosts.h"

#include "Platform/Foundation/InstalledAnswers.h"

namespace VQX3CallSessionHosts {

// Returns a plain reference, which shares no ownership and so does not itself keep the answering
// object alive.
CallFeatures& callFeatures() { return InstalledAnswers::current<CallFeatures, NeutralCallFeatures>(); }
Contacts& contacts() { return InstalledAnswers::current<Contacts, NeutralContacts>(); }
Collaborations& collaborations() { return InstalledAnswers::current<Collaborations, NeutralCollaborations>(); }
RoomSystems& roomSystems() { return InstalledAnswers::current<RoomSystems, NeutralRoomSystems>(); }

// The argument's pointer type picks the overload, and a pointer to an implementation converts to
// its interface here, so it is passed on under the type the accessor asks for.
std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Collaborations> install(std::shared_ptr<Collaborations> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers) {
    return InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3CallSessionHosts
