#pragma once

#include "KXCallLogItem.h"

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KXCall;
class KXCallLogServiceDelegate;
class KXCapability;
class QThreadPool;
class ScheduledTimer;

// The signed-in user's call history. Every call that ends is logged here; the history
// is kept in a SQLite database (Qt SQL) in the user's data folder, per user address,
// so that it survives a restart. The database is read and written on a thread of its
// own; the delegate hears of every change later, on the main thread.
class KXCallLogService : public std::enable_shared_from_this<KXCallLogService> {
public:
    // "CallLogs.sqlite" in the application's data folder.
    static QString defaultPath();

    KXCallLogService(QString userAddress, QString path = defaultPath());
    ~KXCallLogService();
    KXCallLogService(const KXCallLogService&) = delete;
    KXCallLogService& operator=(const KXCallLogService&) = delete;

    std::shared_ptr<KXCallLogServiceDelegate> delegate() const { return m_delegate.lock(); }
    // Setting a delegate (again) loads the history for it.
    void setDelegate(std::weak_ptr<KXCallLogServiceDelegate> delegate);

    std::shared_ptr<KXCapability> removeCallLogsCapability() const;
    std::shared_ptr<KXCapability> networkCallLogsCapability() const;

    void removeCallLogsWithArray(const QList<KXCallLogItemPtr>& items, KXCompletionHandler completionHandler);
    void removeAllCallLogsWithCompletionHandler(KXCompletionHandler completionHandler);

    // --- Fed by the call service -----------------------------------------------------
    // A call of this user ended: it is logged and the delegate hears of the addition.
    // The call is on disk when this returns (a small file of its own beside the store,
    // "CallLogs.ended-*.json", which goes once the store or the journal holds it), so
    // that a program killed right after a call's End keeps the call; a later start
    // takes such files in.
    void logEndedCall(const KXCall& call, const QDateTime& endTime);
    // Logs an entry as given (its record id is assigned here). The delegate hears of it
    // once it is written, or at once with record id 0 when it cannot be; the id is
    // set when it is written later. An entry that cannot be written
    // (a read-only or vanished folder, a full disk) is kept and written again every
    // RetryInterval seconds, and the first failure and the recovery are posted
    // (KXSQLiteFile's notifications).
    void addCallLog(const KXCallLogItem& item);
    static constexpr double RetryInterval = 30.0;

private:
    struct Store;
    void load();
    void tell(std::function<void(KXCallLogServiceDelegate&, const std::shared_ptr<KXCallLogService>&)> callback);
    void remove(const QList<qint64>& ids, bool all, KXCompletionHandler completionHandler);
    // Writes the entry (when given) after the ones kept before it.
    void writePending(std::shared_ptr<KXCallLogItem> added, const KXCallLogItem& item, QString keptFile = {});
    // Writes the entry to a file of its own at once, on the calling thread; answers the
    // file, or nothing when it cannot be written.
    QString keepEndedCall(const KXCallLogItem& item);
    void pendingWritesDidChange(qsizetype left);

    QString m_userAddress;
    std::weak_ptr<KXCallLogServiceDelegate> m_delegate;
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<Store> m_store;
    std::shared_ptr<ScheduledTimer> m_retryTimer;
    bool m_writeFailing = false;
    int m_keptCount = 0;
};
