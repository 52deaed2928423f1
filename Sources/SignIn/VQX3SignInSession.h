#pragma once

#include "Sources/Calls/VQX3CallsSession.h"

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call engine's part, whose client library the sign-in works on (its configuration and
// credentials).
class VQX3SignInSession : public VQX3CallsSession {};
