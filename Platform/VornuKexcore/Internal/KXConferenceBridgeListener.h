#pragma once

#include "Platform/Simulation/Telephony/SimulatedConferenceListener.h"

#include <memory>

class KXConference;

// Hands a bridge's events to the conference attached to it. Internal to the SDK
// stand-in.
class KXConferenceBridgeListener : public SimulatedConferenceListener {
public:
    explicit KXConferenceBridgeListener(std::weak_ptr<KXConference> conference) : m_conference(std::move(conference)) {}
    void conferenceBridgeDidChange(const SimulatedConferenceEvent& event) override;

private:
    std::weak_ptr<KXConference> m_conference;
};
