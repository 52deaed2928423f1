#pragma once

// The call features' views as the layers around them reach them: the edit-label sheet
// for the other phones and the contact groups below, and the bridged-line rows' view
// of a line owner's contact, presence and messaging above.
namespace VQX3CallFeatureViewHooks {

void install();

} // namespace VQX3CallFeatureViewHooks
