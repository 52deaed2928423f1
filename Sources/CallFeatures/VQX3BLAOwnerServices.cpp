/*
 * Looks up and replaces the shared answers about a line's owner; the owner always comes back as a
 * reference, the details screen as a pointer that may be null.
 */
#include "VQX3BLAOwnerServices.h"

#include "Platform/Foundation/InstalledAnswers.h"

#include <utility>

namespace VQX3BLAOwnerServices {

Owner& owner() { return InstalledAnswers::current<Owner, NeutralOwner>(); }

ContactDetails* contactDetails() { return InstalledAnswers::installed<ContactDetails>().get(); }

std::shared_ptr<Owner> install(std::shared_ptr<Owner> answers) { return InstalledAnswers::install(std::move(answers)); }

std::shared_ptr<ContactDetails> install(std::shared_ptr<ContactDetails> answers) {
    return InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3BLAOwnerServices
