#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

// A server's chain is checked against a deployment's extra certificates with OpenSSL's
// libcrypto: some four thousand symbols that the loader would bind at every start, before
// the first window, which checks no chain. It lives in a module, LorimelTlsChain, that
// TlsTrust loads the first time it checks a chain; by then the handshake has brought
// OpenSSL in through Qt's TLS backend, so the load maps little more than the module.
struct TlsChainEntry {
    // TlsTrust::chainErrors, as it says.
    QList<QSslError> (*chainErrors)(const QList<QSslCertificate>& chain, const QString& host,
                                    const QList<QSslCertificate>& anchors);
};

// The module's one exported function.
using TlsChainEntryFunction = const TlsChainEntry* (*)();
inline constexpr char TlsChainEntryName[] = "lorimelTlsChain";
