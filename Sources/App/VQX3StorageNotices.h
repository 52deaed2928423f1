#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class VQX3AlertHandler;

// Tells the user, once each, what happened to the program's stored data: a damaged
// settings file that was set aside, a damaged history or address book that was
// replaced, writes that are kept until they can be made. The stores report these
// through the default notification centre; the user hears of them in an alert, which
// stays until the user has dismissed it: one the program closes (its window closed
// before another was there to take it) comes back on the next window that is shown.
class VQX3StorageNotices {
public:
    inline static const QString ClassName = QStringLiteral("VQX3StorageNotices");

    // Starts listening, and tells of a settings file that was damaged at this start; the
    // alerts show on the given presenter.
    explicit VQX3StorageNotices(VQX3AlertHandler& alerts);
    ~VQX3StorageNotices();
    VQX3StorageNotices(const VQX3StorageNotices&) = delete;
    VQX3StorageNotices& operator=(const VQX3StorageNotices&) = delete;

    // The texts of the alerts, for the log and the tests.
    static QString damagedSettingsMessage(const QString& damagedCopyPath, qsizetype recoveredKeyCount);
    static QString unreadableSettingsMessage(const QString& path, const QString& reason);
    static QString damagedSignInMessage(const QString& damagedCopyPath);
    static QString replacedStoreMessage(const QString& path, const QString& damagedCopyPath);
    static QString failedWriteMessage(const QString& path);
    static QString diskFullMessage();

private:
    void tellDamagedSettings();
    void tell(const QString& title, const QString& message);
    void show(const QString& title, const QString& message);
    void showUnread();

    struct Unread {
        QString title;
        QString message;
    };
    std::vector<ObserverToken> m_observers;
    QList<Unread> m_unread;
    QList<Unread> m_showing; // shown, not yet dismissed
    VQX3AlertHandler& m_alerts;
    std::unique_ptr<QObject> m_windowWatch;
    std::shared_ptr<VQX3StorageNotices*> m_alive = std::make_shared<VQX3StorageNotices*>(this);
};
