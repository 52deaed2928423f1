#pragma once

// The bridged-line rows of the call features show a line owner's contact, presence and
// display name and start a conversation with them through the contacts and messaging.
namespace VQX3LineOwnerServices {

void install();

} // namespace VQX3LineOwnerServices
