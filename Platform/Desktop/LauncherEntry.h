#pragma once

#include <QString>

// The count on the application's launcher icon, for docks and panels that listen for
// the LauncherEntry signal on the session bus (KDE Plasma, dash-to-dock, Unity, ...).
// Elsewhere nobody listens and nothing is shown; sending never blocks.
class LauncherEntry {
public:
    inline static const QString Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    inline static const QString Member = QStringLiteral("Update");
    inline static const QString ObjectPath = QStringLiteral("/com/lorimel/LauncherEntry");

    // desktopEntryId: the application's desktop entry, "com.example.app.desktop".
    explicit LauncherEntry(QString desktopEntryId);

    // Shows the count (hidden at zero). Only a change is sent.
    void setCount(int count);
    int count() const { return m_count; }
    QString applicationURI() const { return QStringLiteral("application://") + m_desktopEntryId; }

private:
    QString m_desktopEntryId;
    int m_count = -1;
};
