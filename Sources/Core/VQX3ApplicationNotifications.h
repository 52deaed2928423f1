#pragma once

#include <QString>

// Posted by the application delegate around erasing all of the user's data; the window
// manager closes its windows.
inline const QString VQX3AppDelegateWillWipeAllDataNotification =
    QStringLiteral("VQX3AppDelegateWillWipeAllDataNotification");
inline const QString VQX3AppDelegateDidWipeAllDataNotification =
    QStringLiteral("VQX3AppDelegateDidWipeAllDataNotification");
