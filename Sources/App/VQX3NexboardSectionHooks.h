#pragma once

// The dashboard's sections from the layers above the main window: the next meetings
// with their calendar filter, the recent conversations and the user's meeting room.
namespace VQX3NexboardSectionHooks {

void install();

} // namespace VQX3NexboardSectionHooks
