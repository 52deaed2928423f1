#pragma once

#include "SharedInstances.h"

#include <memory>
#include <utility>

// What a lower library asks of a higher one, answered by an object the higher library
// installs: one slot for each kind of answers in the process, emptied by the reset of
// the shared instances, and the neutral answers that stand in while none is installed.
// Each kind is its own class, so that two libraries never share a slot by accident.
namespace InstalledAnswers {

template <class Answers>
SharedSlot<std::shared_ptr<Answers>>& slot() {
    static SharedSlot<std::shared_ptr<Answers>> installed;
    return installed;
}

// The installed answers, or none.
template <class Answers>
const std::shared_ptr<Answers>& installed() {
    return *slot<Answers>();
}

// The installed answers, or the neutral ones (made once, on first use).
template <class Answers, class Neutral>
Answers& current() {
    if (const auto& answers = installed<Answers>()) {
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

} // namespace InstalledAnswers
