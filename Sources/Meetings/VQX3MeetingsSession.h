#pragma once

#include "Sources/Calls/VQX3MeetingUser.h"

#include <memory>

class VQX3CallSessionManager;
class VQX3ConnectionManager;
class VQX3EWSProvider;
class VQX3OutlookAddOnProvider;
class VQXLClient;
class VQX3ErrorPosting;

// The signed-in user's session as the meetings engine sees it: the meetings manager,
// the call sessions a meeting is joined in, the connection that keeps the user's
// portal manager and the client library whose configuration says how meetings are
// read and joined, and the user's mail add-in that the user's mailbox service runs. A
// manager is made at its first use and is nullptr only where the
// application's object graph has none (a test's). It stands beside the call engine's
// view (not on it): the libraries above that see both get them through one object.
class VQX3MeetingsSession : public VQX3MeetingUser {
public:
    virtual ~VQX3MeetingsSession() = default;
    virtual std::shared_ptr<VQX3EWSProvider> meetingsManager() = 0;
    virtual std::shared_ptr<VQX3CallSessionManager> callSessionManager() = 0;
    virtual std::shared_ptr<VQX3ConnectionManager> connectionManager() = 0;
    std::shared_ptr<VQXLClient> client() override = 0;
    virtual std::shared_ptr<VQX3OutlookAddOnProvider> outlookAddOnProvider() = 0;
    // Where the portal and the mailbox post their problems (the process's error centre).
    virtual VQX3ErrorPosting& errorPosts() = 0;
};
