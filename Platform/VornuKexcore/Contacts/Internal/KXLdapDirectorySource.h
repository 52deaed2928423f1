#pragma once

#include "KXDirectorySource.h"

#include "Platform/VornuKexcore/Contacts/KXDirectoryConfiguration.h"

// The enterprise directory on an LDAP server (OpenLDAP's client library). Each search
// binds and searches on a thread of the global pool, with the configured time-out,
// and posts its answer back to the main thread.
class KXLdapDirectorySource : public KXDirectorySource {
public:
    explicit KXLdapDirectorySource(KXDirectoryConfiguration configuration);
    void search(const KXDirectoryQuery& query, Handler handler) override;

    // The value escaped for a search filter (RFC 4515): "*", "(", ")", "\" and NUL as
    // "\2a", "\28", "\29", "\5c" and "\00".
    static QString escapeFilterValue(const QString& value);
    // What a kind of server keeps where: the filter of the person entries searched and
    // the attributes (in the order read) of the account name, department and picture.
    struct Schema {
        const char* entries;
        QList<const char*> account;
        QList<const char*> department;
        QList<const char*> photo;
    };
    static const Schema& schemaFor(KXDirectoryServerKind kind);
    // The filter for a query on that kind of server; user text is always escaped.
    static QString filterForQuery(const KXDirectoryQuery& query,
                                  KXDirectoryServerKind kind = KXDirectoryServerKind::Generic);

    // The SDK code of a failed LDAP operation: a refused password, a server certificate
    // that did not verify (a connection lost in its TLS handshake), a server not reached,
    // a time-out, or a plain failure.
    static int errorCodeForResult(int ldapResult, bool tlsFailed = false);

private:
    KXDirectoryConfiguration m_configuration;
};
