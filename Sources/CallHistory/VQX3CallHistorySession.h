#pragma once

#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Meetings/VQX3MeetingsSession.h"

class VQX3CallLogsManager;

// The signed-in user's session as the call history and the libraries above it see it:
// the main window's part, the meetings engine's part and the user's call log. The
// managers both parts name are declared once more here, so that each is one member.
class VQX3CallHistorySession : public VQX3MainWindowSession, public VQX3MeetingsSession {
public:
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() override = 0;
    std::shared_ptr<VQX3ConnectionManager> connectionManager() override = 0;
    std::shared_ptr<VQXLClient> client() override = 0;
    virtual std::shared_ptr<VQX3CallLogsManager> callLogsManager() = 0;
    // Both parts post to the alerts' error centre.
    VQX3ErrorPosting& errorPosts() override { return errorCenter(); }
};
