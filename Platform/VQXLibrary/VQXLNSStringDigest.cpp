#include "VQXLNSStringDigest.h"

#include <QCryptographicHash>

namespace {

QString digest(const QString& text, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

} // namespace

namespace VQXLNSStringDigest {

QString MD5String(const QString& text) { return digest(text, QCryptographicHash::Md5); }
QString SHA1String(const QString& text) { return digest(text, QCryptographicHash::Sha1); }
QString SHA256String(const QString& text) { return digest(text, QCryptographicHash::Sha256); }

} // namespace VQXLNSStringDigest
