#pragma once

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3NotificationsSession.h"

// The signed-in user's session as the call features see it: the call engine's part (the
// connection that keeps their manager, the calls an extension moves) and the alert
// presenter their failures and retries are shown through.
class VQX3CallFeaturesSession : public VQX3CallsSession, public VQX3NotificationsSession {
public:
    // The engine's posts go to the error centre the alerts' part answers.
    VQX3ErrorPosting& errorPosts() override { return errorCenter(); }
};
