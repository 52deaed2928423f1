#pragma once

// The alerts answer the layers below them: the alert service the engines show their
// alerts through becomes the alert handler (VQX3AlertHandler). A service set before
// is kept.
namespace VQX3NotificationsInstall {

void install();

} // namespace VQX3NotificationsInstall
