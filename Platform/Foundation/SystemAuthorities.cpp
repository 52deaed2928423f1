/*
 * Looks for the machine's certificate bundle along a fixed order of paths and reads it whole.
 * Nothing is kept between calls, so a changed environment or file shows at the next one.
 */
#include "SystemAuthorities.h"

#include <QFile>
#include <QFileInfo>

namespace SystemAuthorities {

QString bundlePath() {
    const QString named = qEnvironmentVariable("SSL_CERT_FILE");
    if (!named.isEmpty() && QFileInfo(named).isFile()) {
        return named;
    }
    // Debian and Ubuntu, Fedora and RHEL, openSUSE, Alpine and the BSD-derived layouts.
    for (const char* path : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                             "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"}) {
        const QString candidate = QString::fromLatin1(path);
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

QByteArray bundle() {
    const QString path = bundlePath();
    if (path.isEmpty()) {
        return QByteArray();
    }
    QFile file(path);
    // A bundle that is present but cannot be opened gives the same empty result as none.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace SystemAuthorities
