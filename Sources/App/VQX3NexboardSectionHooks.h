#pragma once

#include <QString>

inline const QString VQX3AutomationNexboardCalendarScopeAutoIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeAutoIdentifier");
inline const QString VQX3AutomationNexboardCalendarScopeFullDayIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeFullDayIdentifier");
inline const QString VQX3AutomationNexboardCalendarScopeRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarScopeRowIdentifier");
inline const QString VQX3AutomationNexboardCalendarsToShowIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarsToShowIdentifier");

// The dashboard's sections from the layers above the main window: the next meetings
// with their calendar filter, the recent conversations and the user's meeting room.
namespace VQX3NexboardSectionHooks {

void install();

} // namespace VQX3NexboardSectionHooks
