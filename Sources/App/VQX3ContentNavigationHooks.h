#pragma once

#include "Sources/CallHistory/VQX3CallLogItem.h"

#include <QString>

// The dashboard's History section.
inline const QString VQX3AutomationNexboardHistorySectionIdentifier =
    QStringLiteral("VQX3AutomationNexboardHistorySectionIdentifier");

// How screens of the layers below and above the main window open the main window's own
// content: a history entry's details over the history list (from the list, its contact
// menus and the history tab), and a contact's details from a bridged line's row.
namespace VQX3ContentNavigationHooks {

void install();
// The key under which the main window knows an opened history entry.
QString keyForCallLogItem(const VQX3CallLogItemPtr& item);

} // namespace VQX3ContentNavigationHooks
