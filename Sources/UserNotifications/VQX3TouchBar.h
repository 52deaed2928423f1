#pragma once

#include <memory>

// A bar of call controls with a priority; the larger priority wins. This desktop has
// no such bar, so only its choice is kept: the bar objects are what the call
// controls would show.
class VQX3TouchBar {
public:
    static constexpr unsigned DefaultPriority = 500;
    static constexpr unsigned IncomingCallPriority = 1000;

    unsigned priority() const { return m_priority; }
    void setPriority(unsigned priority) { m_priority = priority; }

private:
    unsigned m_priority = DefaultPriority;
};

using VQX3TouchBarPtr = std::shared_ptr<VQX3TouchBar>;
