#pragma once

#include <QString>

// Digests of a text's UTF-8 bytes as lower-case hexadecimal text.
namespace VQXLNSStringDigest {

QString MD5String(const QString& text);
QString SHA1String(const QString& text);
QString SHA256String(const QString& text);

} // namespace VQXLNSStringDigest
