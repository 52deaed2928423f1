#pragma once

#include "KXParticipant.h"

// Somebody who left the conference.
class KXDroppedParticipant : public KXParticipant {
public:
    using KXParticipant::KXParticipant;
};
