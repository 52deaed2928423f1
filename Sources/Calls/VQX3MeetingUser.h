#pragma once

#include <QString>

#include <memory>

class VQXLClient;

// The signed-in user as the join of a portal meeting names them: the display name their
// contacts know, else the account of the portal credentials of the client library they
// signed in with. The call engine sits below the contacts, so the user's session answers
// the display name (empty where it knows none: a session without contacts). The call
// engine's and the meetings engine's views of the session are both one.
class VQX3MeetingUser {
public:
    virtual ~VQX3MeetingUser() = default;
    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual QString userDisplayName() { return QString(); }
};
