#pragma once

#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/UserNotifications/VQX3UserNotificationsSession.h"

#include <memory>

// The conference screens register themselves with the layers below: the conference
// window the window manager opens for a conference call, its participant list, the
// moderation windows and the conference entries of the call menus (dial-in
// information, camera control).
namespace VQX3ConferenceUIInstall {

// Over the session's calls and windows, the collaborations of its calls, its call menus
// and the notices of its notification manager.
void install(const std::shared_ptr<VQX3MainWindowSession>& session,
             const std::shared_ptr<VQX3CollaborationSession>& collaborations,
             const std::shared_ptr<VQX3CallMenusSession>& menus,
             const std::shared_ptr<VQX3UserNotificationsSession>& notices);

} // namespace VQX3ConferenceUIInstall
