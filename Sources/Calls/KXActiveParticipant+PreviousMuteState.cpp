#include "KXActiveParticipant+PreviousMuteState.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"

#include <map>

namespace {

struct Flags {
    bool mutedByServer = false;
    bool videoMutedByServer = false;
};

// Keyed by the object's control block, so a new object at a dead one's address is a
// new key; entries of dead objects are dropped whenever a flag is written.
using Table = std::map<std::weak_ptr<KXActiveParticipant>, Flags, std::owner_less<std::weak_ptr<KXActiveParticipant>>>;

Table& table() {
    static Table flags;
    return flags;
}

Flags read(const std::shared_ptr<KXActiveParticipant>& participant) {
    if (!participant) {
        return {};
    }
    const auto it = table().find(participant);
    return it == table().end() ? Flags() : it->second;
}

Flags& writable(const std::shared_ptr<KXActiveParticipant>& participant) {
    auto& flags = table();
    for (auto it = flags.begin(); it != flags.end();) {
        it = it->first.expired() ? flags.erase(it) : std::next(it);
    }
    return flags[participant];
}

} // namespace

namespace PreviousMuteState {

bool wasMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant) {
    return read(participant).mutedByServer;
}

void setWasMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant, bool muted) {
    if (participant) {
        writable(participant).mutedByServer = muted;
    }
}

bool wasVideoMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant) {
    return read(participant).videoMutedByServer;
}

void setWasVideoMutedByServer(const std::shared_ptr<KXActiveParticipant>& participant, bool muted) {
    if (participant) {
        writable(participant).videoMutedByServer = muted;
    }
}

} // namespace PreviousMuteState
