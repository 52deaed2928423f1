#pragma once

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Notifications/VQX3NotificationsSession.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <memory>

class VQX3ContactsManager;

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call engine's part, whose client library the sign-in works on (its configuration and
// credentials), the alerts' part the sign-in reports its problems through, and the
// user's contacts (a meeting-only sign-out forgets the user's own details).
class VQX3SignInSession : public VQX3CallsSession, public VQX3NotificationsSession {
public:
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
    // The engine's posts go to the error centre the alerts' part answers.
    VQX3ErrorPosting& errorPosts() override { return errorCenter(); }
};
