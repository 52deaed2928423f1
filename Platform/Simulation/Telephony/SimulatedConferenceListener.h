#pragma once

struct SimulatedConferenceEvent;

// A client attached to a conference bridge.
class SimulatedConferenceListener {
public:
    virtual ~SimulatedConferenceListener() = default;
    virtual void conferenceBridgeDidChange(const SimulatedConferenceEvent& event) = 0;
};
