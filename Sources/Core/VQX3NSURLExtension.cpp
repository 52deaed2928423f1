/*
 * Answers two questions about URLs from their text alone, without touching the file system or the
 * network.
 */
#include "VQX3NSURLExtension.h"

#include "Sources/Support/VQX3NSString.h"

#include <QUrl>

namespace VQX3NSURLExtension {

bool representsHighResolutionFileURL(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    QString path = url.path();
    // A trailing slash would leave an empty last component; "/a/b@2x/" is judged as "b@2x". The
    // size check keeps the root "/" whole.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QString lastComponent = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return lastComponent.contains(QLatin1String("@2x"));
}

bool hostIsEqualToHostOfURL(const QUrl& url, const QUrl& other) {
    const QString host = url.host();
    if (host.isEmpty()) {
        return false;
    }
    return VQX3NSString::isCaseInsensitiveEqualToString(host, other.host());
}

} // namespace VQX3NSURLExtension
