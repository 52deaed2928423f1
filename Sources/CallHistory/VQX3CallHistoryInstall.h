#pragma once

#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/CallHistory/VQX3CallLogItem.h"

#include <QString>

// The dashboard's History section.
inline const QString VQX3AutomationNexboardHistorySectionIdentifier =
    QStringLiteral("VQX3AutomationNexboardHistorySectionIdentifier");

// The call history registers itself with the main window: the History tab and the
// dashboard's History section, a history entry's details over the history list (from
// the list, its contact menus and the history tab) with its toolbar, a contact's
// details from a bridged line's row, the user strip's history menu, and the call log
// the connection manager hands over.
namespace VQX3CallHistoryInstall {

void install(const std::shared_ptr<VQX3CallHistorySession>& session);
// The key under which the main window knows an opened history entry.
QString keyForCallLogItem(const VQX3CallLogItemPtr& item);
// Opens the entry's details on the main window's own details screen; false without a
// main window with its dashboard.
bool openCallLogDetailsInMainWindow(const VQX3CallLogItemPtr& item);

} // namespace VQX3CallHistoryInstall
