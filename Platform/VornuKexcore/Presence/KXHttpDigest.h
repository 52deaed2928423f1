#pragma once

#include <QByteArray>
#include <QString>

// The answer to an HTTP server's digest challenge (RFC 7616 with MD5, qop "auth" or none).
namespace KXHttpDigest {

// The Authorization header's value for the request (method and request path as sent);
// empty when the challenge ("WWW-Authenticate") asks for no digest this can answer, so that
// a password is never sent as it is. clientNonce: made up when empty.
QByteArray authorization(const QByteArray& challenge, const QString& user, const QString& password,
                         const QByteArray& method, const QByteArray& uri, const QByteArray& clientNonce = QByteArray());

} // namespace KXHttpDigest
