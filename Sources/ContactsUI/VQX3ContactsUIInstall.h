#pragma once

#include "Sources/CallHistory/VQX3CallHistorySession.h"

// The contact lists register themselves with the main window: the Contacts and
// Favorites tabs with the main window's controller as the lists' delegate (contact
// details, savable results), the unified search in the dial bar's field, the details
// pane's last call, last message and messaging rows, and the contact menus' rows.
namespace VQX3ContactsUIInstall {

void install(const std::shared_ptr<VQX3CallHistorySession>& session);

} // namespace VQX3ContactsUIInstall
