#pragma once

#include <QtGlobal>

// What a portal link asks of the client: nothing, an audio call, a video call, or the
// device settings. The numbers travel in the link's dictionary as the main window gets it.
enum class VQX3PortalURLAction : quint64 { None = 0, Call = 1, Video = 2, DeviceManagement = 3 };

// The action a dictionary's number names; None for a number that names none.
inline VQX3PortalURLAction VQX3PortalURLActionFromNumber(quint64 number) {
    return number <= quint64(VQX3PortalURLAction::DeviceManagement) ? VQX3PortalURLAction(number)
                                                                    : VQX3PortalURLAction::None;
}
