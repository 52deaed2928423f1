#pragma once

// The application's lower layers reach the layers above them only through hooks
// that they declare: the controls' tooltip presenter, the call context of the
// analytics reports, the headset vendor's registration, the configuration
// operations' environment and the error list's sign-in services. install() fills
// them with the application's own objects; the delegate calls it before the
// object graph is built. Hooks a test has already set are left as they are.

#include <QtGlobal>

#include <memory>

class VQX3UserSession;

namespace VQX3ApplicationHooks {

// The answers reach the signed-in user's managers through the session (never nullptr),
// which they keep.
void install(const std::shared_ptr<VQX3UserSession>& session);

} // namespace VQX3ApplicationHooks
