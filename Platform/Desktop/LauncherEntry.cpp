#include "LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

LauncherEntry::LauncherEntry(QString desktopEntryId) : m_desktopEntryId(std::move(desktopEntryId)) {}

void LauncherEntry::setCount(int count) {
    count = std::max(count, 0);
    if (count == m_count) {
        return;
    }
    m_count = count;
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(ObjectPath, Interface, Member);
    const QVariantMap properties{{QStringLiteral("count"), qint64(count)},
                                 {QStringLiteral("count-visible"), count > 0}};
    signal << applicationURI() << properties;
    bus.send(signal);
}
