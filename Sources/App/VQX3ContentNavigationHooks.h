#pragma once

#include "Sources/CallHistory/VQX3CallHistoryInstall.h"

// The history's screens come with the call history's own install.
namespace VQX3ContentNavigationHooks {

inline void install() { VQX3CallHistoryInstall::install(); }
inline QString keyForCallLogItem(const VQX3CallLogItemPtr& item) {
    return VQX3CallHistoryInstall::keyForCallLogItem(item);
}

} // namespace VQX3ContentNavigationHooks
