#include "VQX3BLAOwnerServices.h"

#include "Platform/Foundation/SharedInstances.h"

#include <utility>

namespace VQX3BLAOwnerServices {

namespace {
template <class Answers>
std::shared_ptr<Answers>& installed() {
    static SharedSlot<std::shared_ptr<Answers>> slot;
    return *slot;
}
} // namespace

Owner& owner() {
    if (const auto& answers = installed<Owner>()) {
        return *answers;
    }
    static NeutralOwner neutral;
    return neutral;
}

ContactDetails* contactDetails() { return installed<ContactDetails>().get(); }

std::shared_ptr<Owner> install(std::shared_ptr<Owner> answers) {
    return std::exchange(installed<Owner>(), std::move(answers));
}

std::shared_ptr<ContactDetails> install(std::shared_ptr<ContactDetails> answers) {
    return std::exchange(installed<ContactDetails>(), std::move(answers));
}

} // namespace VQX3BLAOwnerServices
