#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

class QNetworkReply;

// How an HTTPS request trusts its server: the system's roots and, besides them, the
// extra certificates a deployment configures (its own authority).
//
// A request keeps Qt's default TLS configuration's authorities untouched: OpenSSL then
// looks a system root up in the system's certificate folder only when a handshake
// needs one. Setting or adding any list of authorities, even an empty one, turns that
// lookup off for the configuration, so a server with a public certificate would be
// refused, and listing the system's roots instead keeps every one of them in memory.
// The extra certificates are checked apart: when the handshake reports errors, the
// server's chain is verified again against the extra certificates alone, and the
// errors are ignored only when that verification succeeds.
namespace TlsTrust {

// The faults OpenSSL finds verifying the chain (the server's certificate first, then
// what else it sent) for the host name or IP address against the anchors alone, for a
// TLS server, at the current time, in the order found and named as the TLS layer
// names them; none when it verifies. An empty chain, host or anchor list never does.
QList<QSslError> chainErrors(const QList<QSslCertificate>& chain, const QString& host,
                             const QList<QSslCertificate>& anchors);

// For an sslErrors handler of the reply (connected directly, so that it runs before
// the handshake goes on), the errors that stand once the extra certificates are trusted
// too. When the reply's peer chain is anchored in them for the reply's host, none: the
// reply then ignores exactly these errors. When the chain reaches one of them but has
// a fault of its own (expired, for another host), that fault, as the TLS layer would
// have reported it had it trusted them. Otherwise the errors as they are.
QList<QSslError> standingErrors(QNetworkReply* reply, const QList<QSslError>& errors,
                                const QList<QSslCertificate>& extraCertificates);

// Connects such a handler to the reply; with no extra certificates, nothing.
void trustExtraCertificates(QNetworkReply* reply, const QList<QSslCertificate>& extraCertificates);

} // namespace TlsTrust
