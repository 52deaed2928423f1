#pragma once

#include <QString>

// Posted by the call-logs manager whenever its count of missed calls changes; the main
// window's History tab shows it as a badge.
inline const QString VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification =
    QStringLiteral("VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification");
