#pragma once

#include "KXCallLogItem.h"

#include <memory>

class KXCallLogService;

// What the call-log service tells its delegate, later, on the main thread.
class KXCallLogServiceDelegate {
public:
    virtual ~KXCallLogServiceDelegate() = default;
    // status 0 is success.
    virtual void callLogServiceDidLoad(const std::shared_ptr<KXCallLogService>&, const QList<KXCallLogItemPtr>&,
                                       int /*status*/) {}
    virtual void callLogServiceDidAddCallLogs(const std::shared_ptr<KXCallLogService>&,
                                              const QList<KXCallLogItemPtr>&) {}
    virtual void callLogServiceDidUpdateCallLogs(const std::shared_ptr<KXCallLogService>&,
                                                 const QList<KXCallLogItemPtr>&) {}
    virtual void callLogServiceDidRemoveCallLogs(const std::shared_ptr<KXCallLogService>&,
                                                 const QList<KXCallLogItemPtr>&) {}
    virtual void callLogServiceDidChangeCapabilities(const std::shared_ptr<KXCallLogService>&) {}
};
