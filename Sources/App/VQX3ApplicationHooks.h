#pragma once

// The application's lower layers reach the layers above them only through hooks
// that they declare: the controls' tooltip presenter, the call context of the
// analytics reports, the headset vendor's registration, the configuration
// operations' environment and the error list's sign-in services. install() fills
// them with the application's own objects; the delegate calls it before the
// object graph is built. Hooks a test has already set are left as they are.

#include <QtGlobal>

#include <memory>

class QString;
class VQX3QIBMessagingManager;

namespace VQX3ApplicationHooks {

// The signed-in user's messaging manager, or nullptr.
std::shared_ptr<VQX3QIBMessagingManager> signedInMessagingManager();

void install();

} // namespace VQX3ApplicationHooks
