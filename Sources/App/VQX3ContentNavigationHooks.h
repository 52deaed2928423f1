#pragma once

#include "Sources/CallHistory/VQX3CallHistoryInstall.h"

// The key under which the main window knows an opened history entry.
namespace VQX3ContentNavigationHooks {

inline QString keyForCallLogItem(const VQX3CallLogItemPtr& item) {
    return VQX3CallHistoryInstall::keyForCallLogItem(item);
}

} // namespace VQX3ContentNavigationHooks
