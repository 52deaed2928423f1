#pragma once

#include <memory>

class KXActiveParticipant;

// The server mutes of an SDK participant as the participant state manager last saw
// them. The flags live and die with the participant object: a participant that the
// SDK replaces starts with both false, even under the same id.
namespace PreviousMuteState {
bool wasMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant);
void setWasMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant, bool muted);
bool wasVideoMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant);
void setWasVideoMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant, bool muted);
} // namespace PreviousMuteState
