#pragma once

#include <memory>

class VQX3CallHistorySession;

// The meetings screens register themselves with the main window: the Meetings and
// Join Meeting tabs, the calendar filter, the dashboard's meetings and meeting-room
// sections, and the answers about portal links. What they make is handed the signed-in
// user's session (non-null), which makes the portal manager at each sign-in.
namespace VQX3MeetingsUIInstall {

void install(const std::shared_ptr<VQX3CallHistorySession>& session);

} // namespace VQX3MeetingsUIInstall
