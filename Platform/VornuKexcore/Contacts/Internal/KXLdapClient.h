#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// OpenLDAP's client library and the dozen shared libraries it brings (SASL, GnuTLS and
// theirs) live in a module, LorimelLdapClient, loaded for the first search of a
// directory on an LDAP server (KXLdapDirectorySource), so that no start of the program
// maps them. The module binds to nothing of the program: a search goes in as plain
// values and its outcome comes back as plain values.
struct KXLdapRequest {
    QByteArray serverAddress;
    QByteArray bindDn;
    // Overwritten with zeros once the bind has used it.
    QByteArray password;
    QByteArray searchBase;
    QByteArray filter;
    // The file of the authorities the server's certificate is checked against; none when empty.
    QByteArray authoritiesFile;
    int searchScope = 2; // 0 base, 1 one level, 2 subtree
    int timeoutSeconds = 10;
    bool requiresTls = true;
    int maxResults = 0;
    QList<QByteArray> attributes;
};

struct KXLdapOutcome {
    // Where the search stopped: nowhere (Done), or the step that failed. StartTlsRefused is
    // a server that answered StartTLS with an error where the configuration requires TLS.
    enum class Stage { Done, Initialize, StartTls, StartTlsRefused, Bind, Search };
    Stage failedAt = Stage::Done;
    // The library's result code of the failed step, or of StartTLS where it went without
    // TLS; its text; whether the failure lies in a TLS handshake with the server reached.
    int result = 0;
    QString resultText;
    bool tlsFailed = false;
    // The server offered no TLS and the configuration asks for plain LDAP: the bind went
    // without encryption, and this is the server's answer to StartTLS.
    bool boundInTheClear = false;
    QString startTlsAnswer;
    // Each entry found: the first value of each of its requested attributes it has.
    QList<QHash<QByteArray, QByteArray>> entries;
};

struct KXLdapClientEntry {
    // Binds and searches, synchronously on the caller's (worker) thread.
    KXLdapOutcome (*search)(KXLdapRequest& request);
};

using KXLdapClientEntryFunction = const KXLdapClientEntry* (*)();
inline constexpr char KXLdapClientEntryName[] = "lorimelLdapClient";
