#pragma once

// The state of the link to a room system, as both room-system transports report it
// and the call engine reads it before ending a conference.
enum class VQX3RoomSystemConnectionStatus : int { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };
