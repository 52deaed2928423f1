#pragma once

#include <memory>

class VQX3MainWindowSession;

// The bridged-line rows of the call features show a line owner's contact, presence and
// display name and start a conversation with them through the signed-in user's
// contacts and messaging, which the session (non-null) gives.
namespace VQX3LineOwnerServices {

void install(const std::shared_ptr<VQX3MainWindowSession>& session);

} // namespace VQX3LineOwnerServices
