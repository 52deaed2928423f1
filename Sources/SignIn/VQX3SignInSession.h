#pragma once

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Notifications/VQX3NotificationsSession.h"

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call engine's part, whose client library the sign-in works on (its configuration and
// credentials), and the alerts' part the sign-in reports its problems through.
class VQX3SignInSession : public VQX3CallsSession, public VQX3NotificationsSession {};
