#pragma once

#include <QtGlobal>

// How a call presents itself to the user: normally; without the call-waiting tone and
// without a call-stack row while desk-phone shared control is on but the desk phone is
// not connected; without a ring when the SDK asks for none; or, without a call-stack
// row, as someone else's remote call on a bridged line.
enum class VQX3CallAlertMode : quint64 { Normal = 0, SharedControlNotConnected = 1, NoRing = 2, RemoteBridgedLine = 3 };
