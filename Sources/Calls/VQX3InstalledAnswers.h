#pragma once

#include "Platform/Foundation/SharedInstances.h"

#include <memory>
#include <utility>

// The one slot of each kind of answers a higher library installs into the call engine,
// emptied by the reset of the shared instances, and the neutral answers that stand in
// while none is installed.
namespace VQX3InstalledAnswers {

template <class Answers>
SharedSlot<std::shared_ptr<Answers>>& slot() {
    static SharedSlot<std::shared_ptr<Answers>> installed;
    return installed;
}

template <class Answers, class Neutral>
Answers& current() {
    if (const auto& answers = *slot<Answers>()) {
        return *answers;
    }
    static Neutral neutral;
    return neutral;
}

// Installs answers (an empty pointer goes back to the neutral ones) and gives back
// those they replace.
template <class Answers>
std::shared_ptr<Answers> install(std::shared_ptr<Answers> answers) {
    return std::exchange(*slot<Answers>(), std::move(answers));
}

} // namespace VQX3InstalledAnswers
