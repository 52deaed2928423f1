#pragma once

#include "Platform/Headset/SpokesRuntime.h"

#include <cstdint>

// The headset runtime's record of one call, built for one call command and deleted
// as soon as the command returns.
class VQX3PlantronicsCall final : public ICall {
public:
    std::int32_t getID() override { return m_callId; }
    void setID(std::int32_t id) override { m_callId = id; }
    std::int32_t getConferenceID() override { return m_conferenceId; }
    void setConferenceID(std::int32_t id) override { m_conferenceId = id; }
    bool getInConference() override { return m_inConference; }
    void setInConference(bool inConference) override { m_inConference = inConference; }

private:
    std::int32_t m_callId = 0;
    std::int32_t m_conferenceId = 0;
    bool m_inConference = false;
};
