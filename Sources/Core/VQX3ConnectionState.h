#pragma once

// The signed-in user's registration with the call server, as the connection manager
// holds it and posts it (the number is the object of
// "VQX3ConnectionStateChangeNotification"). None is the start value: no transition yet.
enum class VQX3ConnectionState : int { None = 0, Disconnected = 1, Connecting = 2, Connected = 3, Disconnecting = 4 };
