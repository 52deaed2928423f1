#include "KXConferenceBridgeListener.h"

#include "Platform/VornuKexcore/Conference/KXConference.h"

void KXConferenceBridgeListener::conferenceBridgeDidChange(const SimulatedConferenceEvent& event) {
    if (auto conference = m_conference.lock()) {
        conference->bridgeDidChange(event);
    }
}
