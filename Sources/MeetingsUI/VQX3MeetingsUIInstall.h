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

// The meetings screens register themselves with the main window: the Meetings and
// Join Meeting tabs, the calendar filter, the dashboard's meetings and meeting-room
// sections with the meetings row of its options, and the answers about portal links.
namespace VQX3MeetingsUIInstall {

void install();

} // namespace VQX3MeetingsUIInstall
