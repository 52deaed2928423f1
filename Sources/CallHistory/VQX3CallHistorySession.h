#pragma once

#include "Sources/MainWindow/VQX3MainWindowSession.h"

class VQX3CallLogsManager;

// The signed-in user's session as the call history and the libraries above it see it:
// the main window's part and the user's call log.
class VQX3CallHistorySession : public VQX3MainWindowSession {
public:
    virtual std::shared_ptr<VQX3CallLogsManager> callLogsManager() = 0;
};
