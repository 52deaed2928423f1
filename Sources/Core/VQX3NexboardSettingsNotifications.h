#pragma once

#include <QString>

// Posted when video calling is turned on or off, from the settings window or the
// dashboard's settings; the meeting screens offer their call buttons by it.
inline const QString VQX3NexboardSettingsDidChangeVideoCallingNotification =
    QStringLiteral("VQX3NexboardSettingsDidChangeVideoCalling");
