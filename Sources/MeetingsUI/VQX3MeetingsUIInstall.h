#pragma once

#include <QString>

// The meetings screens register themselves with the main window: the Meetings and
// Join Meeting tabs, the calendar filter, the dashboard's meetings and meeting-room
// sections, and the answers about portal links.
namespace VQX3MeetingsUIInstall {

void install();

} // namespace VQX3MeetingsUIInstall
