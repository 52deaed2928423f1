/*
 * Keeps a process-wide map from old addresses to portal addresses. Storing and looking up both run
 * the old address through normalized and hold g_mutex, so differently written forms of one address
 * reach the same entry.
 */
#include "VQXLVerdakDesktopServerURLConverter.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

namespace {

QMutex g_mutex;

// Old address → portal address; guarded by g_mutex.
QHash<QString, QString>& portals() {
    static SharedSlot<QHash<QString, QString>> map(g_mutex);
    return *map;
}

// Scheme and host compare without regard to case; a trailing "/" does not matter.
QString normalized(const QString& address) {
    QUrl url(address.trimmed());
    // A bare host name parses as a path with no host, so it is only trimmed and its case still
    // counts.
    if (!url.isValid() || url.host().isEmpty()) {
        return address.trimmed();
    }
    url.setScheme(url.scheme().toLower());
    url.setHost(url.host().toLower());
    if (url.path() == QLatin1String("/")) {
        url.setPath(QString());
    }
    return url.toString(QUrl::StripTrailingSlash);
}

} // namespace

void VQXLVerdakDesktopServerURLConverter::storeVerdakURL(const QString& verdakURL, const QString& portalURL) {
    if (verdakURL.trimmed().isEmpty() || portalURL.trimmed().isEmpty()) {
        return;
    }
    QMutexLocker lock(&g_mutex);
    // A second store for the same old address replaces the first portal.
    portals().insert(normalized(verdakURL), portalURL.trimmed());
}

QString VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR(const QString& verdakURL) {
    if (verdakURL.trimmed().isEmpty()) {
        return QString();
    }
    QMutexLocker lock(&g_mutex);
    return portals().value(normalized(verdakURL));
}
