#pragma once

// Fills the notifications' services that the call features and the main window
// answer: picking up and dismissing a pickup group's call, stopping its tone, and
// bringing the main window forward on its contacts.
namespace VQX3UserNotificationsInstall {
void install();
}
