#pragma once

// The Contacts and Favorites tabs in the main window: their views, and the main
// window's controller as the lists' delegate (contact details, savable results).
namespace VQX3ContactListHooks {

void install();

} // namespace VQX3ContactListHooks
