#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QString>

#include <vector>

// Tells the user, once each, what happened to the program's stored data: a damaged
// settings file that was set aside, a damaged history or address book that was
// replaced, writes that are kept until they can be made. The stores report these
// through the default notification centre; the user hears of them in an alert.
class VQX3StorageNotices {
public:
    inline static const QString ClassName = QStringLiteral("VQX3StorageNotices");

    // Starts listening, and tells of a settings file that was damaged at this start.
    VQX3StorageNotices();
    ~VQX3StorageNotices();
    VQX3StorageNotices(const VQX3StorageNotices&) = delete;
    VQX3StorageNotices& operator=(const VQX3StorageNotices&) = delete;

    // The texts of the alerts, for the log and the tests.
    static QString damagedSettingsMessage(const QString& damagedCopyPath, qsizetype recoveredKeyCount);
    static QString replacedStoreMessage(const QString& path, const QString& damagedCopyPath);
    static QString failedWriteMessage(const QString& path);
    static QString diskFullMessage();

private:
    void tellDamagedSettings();
    void tell(const QString& title, const QString& message);

    std::vector<ObserverToken> m_observers;
};
