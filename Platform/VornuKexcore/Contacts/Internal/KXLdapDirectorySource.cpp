#include "KXLdapDirectorySource.h"

#include "KXDirectoryPerson.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SystemAuthorities.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryFile>

#include <ldap.h>

#include <algorithm>
#include <vector>

namespace {

// Whether the failure of a connection that was to be TLS lies in its handshake, the
// server reached: StartTLS answers a connect error then; on an "ldaps" connection the
// TLS layer leaves its message, where a server not reached leaves none.
bool ldapTlsFailed(LDAP* ld, int result, bool startTls) {
    if (startTls) {
        return result == LDAP_CONNECT_ERROR;
    }
    char* message = nullptr;
    if (!ld || ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) != LDAP_OPT_SUCCESS || !message) {
        return false;
    }
    const bool said = *message != '\0';
    ldap_memfree(message);
    return said;
}

Error ldapDirectoryError(int result, bool tlsFailed = false) {
    QVariantMap userInfo;
    userInfo.insert(KXProtocolErrorCode, result);
    userInfo.insert(Error::LocalizedDescriptionKey, QString::fromUtf8(ldap_err2string(result)));
    return Error(KXErrorDomain, KXLdapDirectorySource::errorCodeForResult(result, tlsFailed), userInfo);
}

// The server answered StartTLS with an error: a failure whose text names that cause
// and the server's answer (not a connection error, which reads as a certificate's).
Error ldapStartTlsRefusedError(int result) {
    QVariantMap userInfo;
    userInfo.insert(KXProtocolErrorCode, result);
    userInfo.insert(Error::LocalizedDescriptionKey,
                    QStringLiteral("The directory server refused to start TLS (%1); the password was not sent")
                        .arg(QString::fromUtf8(ldap_err2string(result))));
    return Error(KXErrorDomain, KXErrorFailed, userInfo);
}

} // namespace

int KXLdapDirectorySource::errorCodeForResult(int result, bool tlsFailed) {
    if (result == LDAP_INVALID_CREDENTIALS || result == LDAP_INAPPROPRIATE_AUTH || result == LDAP_INSUFFICIENT_ACCESS) {
        return KXErrorAuthenticationFailure;
    }
    if (result == LDAP_SERVER_DOWN || result == LDAP_CONNECT_ERROR) {
        // The server answered but its certificate did not verify, or it was not reached.
        return tlsFailed ? KXErrorDirectoryCertificateError : KXErrorDirectoryLdapConnectFailed;
    }
    if (result == LDAP_TIMEOUT) {
        return KXErrorDirectoryRequestTimeout;
    }
    return KXErrorFailed;
}

namespace {

QString ldapDirectoryFirstValue(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    berval** values = ldap_get_values_len(ld, entry, attribute);
    if (!values) {
        return {};
    }
    QString value;
    if (values[0]) {
        value = QString::fromUtf8(values[0]->bv_val, int(values[0]->bv_len));
    }
    ldap_value_free_len(values);
    return value;
}

bool ldapDirectoryHasValue(LDAP* ld, LDAPMessage* entry, const char* attribute) {
    berval** values = ldap_get_values_len(ld, entry, attribute);
    const bool has = values && values[0];
    ldap_value_free_len(values);
    return has;
}

// The first value among attributes of the same meaning, in the schema's order.
QString ldapDirectoryFirstValue(LDAP* ld, LDAPMessage* entry, const QList<const char*>& attributes) {
    for (const char* attribute : attributes) {
        if (QString value = ldapDirectoryFirstValue(ld, entry, attribute); !value.isEmpty()) {
            return value;
        }
    }
    return {};
}

bool ldapDirectoryHasValue(LDAP* ld, LDAPMessage* entry, const QList<const char*>& attributes) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const char* attribute) { return ldapDirectoryHasValue(ld, entry, attribute); });
}

// The first value among the attributes, as the server keeps it (binary, for pictures).
QByteArray ldapDirectoryFirstBytes(LDAP* ld, LDAPMessage* entry, const QList<const char*>& attributes) {
    for (const char* attribute : attributes) {
        berval** values = ldap_get_values_len(ld, entry, attribute);
        QByteArray value;
        if (values && values[0]) {
            value = QByteArray(values[0]->bv_val, qsizetype(values[0]->bv_len));
        }
        ldap_value_free_len(values);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

// The authorities a directory's certificate is checked against: those LDAPTLS_CACERT
// names where the user set it (OpenLDAP's own setting), else the system's, and the
// configuration's own beside them, written with the system's into `combined` (private
// to the user, removed with it). Empty where there is nothing to name.
QByteArray ldapAuthoritiesFile(const KXDirectoryConfiguration& configuration, QTemporaryFile& combined) {
    const QByteArray named = qgetenv("LDAPTLS_CACERT");
    if (!named.isEmpty()) {
        return named;
    }
    if (configuration.trustedCertificates.isEmpty()) {
        return QFile::encodeName(SystemAuthorities::bundlePath());
    }
    if (!combined.open() || combined.write(SystemAuthorities::bundle() + '\n') < 0 ||
        combined.write(configuration.trustedCertificates) < 0 || !combined.flush()) {
        VQX3Log::error(QStringLiteral("[%@] The directory's trusted certificates could not be written: %@"),
                       QStringLiteral("KXLdapDirectorySource"), combined.errorString());
        return QFile::encodeName(SystemAuthorities::bundlePath());
    }
    return QFile::encodeName(combined.fileName());
}

// Binds and searches; runs off the main thread.
std::optional<Error> ldapDirectorySearch(const KXDirectoryConfiguration& configuration, const QString& filter,
                                         int maxResults, QList<KXContactData>& people) {
    LDAP* ld = nullptr;
    int result = ldap_initialize(&ld, configuration.serverAddress.toUtf8().constData());
    if (result != LDAP_SUCCESS) {
        return ldapDirectoryError(result);
    }
    const auto release = qScopeGuard([&] { ldap_unbind_ext_s(ld, nullptr, nullptr); });
    const int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval timeout{configuration.timeoutSeconds, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout);
    // The password goes only over TLS with the server's certificate verified, unless the
    // configuration asks for plain LDAP on purpose and the server offers no TLS.
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    QTemporaryFile combined;
    const QByteArray authorities = ldapAuthoritiesFile(configuration, combined);
    if (!authorities.isEmpty()) {
        ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, authorities.constData());
    }
    const int serverContext = 0;
    ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &serverContext);
    const bool ldaps = configuration.serverAddress.startsWith(QLatin1String("ldaps://"), Qt::CaseInsensitive);
    if (!ldaps) {
        result = ldap_start_tls_s(ld, nullptr, nullptr);
        if (result < 0) {
            // TLS was offered but failed (a certificate that does not verify): never
            // the password in the clear then.
            VQX3Log::error(QStringLiteral("[%@] TLS with the directory server failed: %@"),
                           QStringLiteral("KXLdapDirectorySource"), QString::fromUtf8(ldap_err2string(result)));
            return ldapDirectoryError(result, ldapTlsFailed(ld, result, true));
        }
        if (result != LDAP_SUCCESS && configuration.requiresTls) {
            // A server without TLS, or someone between us and it answering for it: the
            // attempt ends here, before any bind, and the stored password stays.
            VQX3Log::error(QStringLiteral("[%@] The directory server refused to start TLS (%@): no bind without "
                                          "encryption"),
                           QStringLiteral("KXLdapDirectorySource"), QString::fromUtf8(ldap_err2string(result)));
            return ldapStartTlsRefusedError(result);
        }
        if (result != LDAP_SUCCESS) {
            VQX3Log::warn(QStringLiteral("[%@] The directory server offers no TLS (%@): binding without encryption, "
                                         "as the configuration asks for plain LDAP"),
                          QStringLiteral("KXLdapDirectorySource"), QString::fromUtf8(ldap_err2string(result)));
        }
    }

    QByteArray password = configuration.password.toUtf8();
    berval credentials{ber_len_t(password.size()), password.data()};
    const QByteArray bindDn = configuration.bindDn.toUtf8();
    result = ldap_sasl_bind_s(ld, bindDn.isEmpty() ? nullptr : bindDn.constData(), LDAP_SASL_SIMPLE, &credentials,
                              nullptr, nullptr, nullptr);
    password.fill('\0');
    if (result != LDAP_SUCCESS) {
        return ldapDirectoryError(result, ldaps && ldapTlsFailed(ld, result, false));
    }

    const auto& schema = KXLdapDirectorySource::schemaFor(configuration.serverKind);
    QList<const char*> requested = {"givenName",       "sn",     "cn", "displayName", "mail",
                                    "telephoneNumber", "mobile", "l",  "title"};
    requested << schema.account << schema.department << schema.photo;
    std::vector<char*> attributes;
    for (const char* attribute : requested) {
        attributes.push_back(const_cast<char*>(attribute));
    }
    attributes.push_back(nullptr);
    const int scope = configuration.searchScope == 0   ? LDAP_SCOPE_BASE
                      : configuration.searchScope == 1 ? LDAP_SCOPE_ONELEVEL
                                                       : LDAP_SCOPE_SUBTREE;
    LDAPMessage* answer = nullptr;
    result = ldap_search_ext_s(ld, configuration.searchBase.toUtf8().constData(), scope, filter.toUtf8().constData(),
                               attributes.data(), 0, nullptr, nullptr, &timeout, maxResults, &answer);
    const auto releaseAnswer = qScopeGuard([&] {
        if (answer) {
            ldap_msgfree(answer);
        }
    });
    if (result != LDAP_SUCCESS && result != LDAP_SIZELIMIT_EXCEEDED) {
        return ldapDirectoryError(result, ldaps && ldapTlsFailed(ld, result, false));
    }
    for (LDAPMessage* entry = ldap_first_entry(ld, answer); entry; entry = ldap_next_entry(ld, entry)) {
        QString display = ldapDirectoryFirstValue(ld, entry, "displayName");
        if (display.isEmpty()) {
            display = ldapDirectoryFirstValue(ld, entry, "cn");
        }
        people.append(KXDirectoryPerson::contactData(
            ldapDirectoryFirstValue(ld, entry, schema.account), ldapDirectoryFirstValue(ld, entry, "givenName"),
            ldapDirectoryFirstValue(ld, entry, "sn"), display, ldapDirectoryFirstValue(ld, entry, "mail"),
            ldapDirectoryFirstValue(ld, entry, "telephoneNumber"), ldapDirectoryFirstValue(ld, entry, "mobile"),
            ldapDirectoryFirstValue(ld, entry, schema.department), ldapDirectoryFirstValue(ld, entry, "l"),
            ldapDirectoryFirstValue(ld, entry, "title"), ldapDirectoryHasValue(ld, entry, schema.photo),
            ldapDirectoryFirstBytes(ld, entry, schema.photo)));
    }
    return std::nullopt;
}

} // namespace

KXLdapDirectorySource::KXLdapDirectorySource(KXDirectoryConfiguration configuration)
    : m_configuration(std::move(configuration)) {}

QString KXLdapDirectorySource::escapeFilterValue(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '*':
            escaped += QLatin1String("\\2a");
            break;
        case '(':
            escaped += QLatin1String("\\28");
            break;
        case ')':
            escaped += QLatin1String("\\29");
            break;
        case '\\':
            escaped += QLatin1String("\\5c");
            break;
        case 0:
            escaped += QLatin1String("\\00");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

const KXLdapDirectorySource::Schema& KXLdapDirectorySource::schemaFor(KXDirectoryServerKind kind) {
    static const Schema activeDirectory{
        "(&(objectCategory=person)(objectClass=user))", {"sAMAccountName"}, {"department"}, {"thumbnailPhoto"}};
    static const Schema openLdap{"(objectClass=inetOrgPerson)", {"uid"}, {"ou"}, {"jpegPhoto"}};
    // Every person entry (both kinds above derive from person), read either way.
    static const Schema generic{
        "(objectClass=person)", {"uid", "sAMAccountName"}, {"department", "ou"}, {"jpegPhoto", "thumbnailPhoto"}};
    switch (kind) {
    case KXDirectoryServerKind::ActiveDirectory:
        return activeDirectory;
    case KXDirectoryServerKind::OpenLDAP:
        return openLdap;
    case KXDirectoryServerKind::Generic:
        break;
    }
    return generic;
}

QString KXLdapDirectorySource::filterForQuery(const KXDirectoryQuery& query, KXDirectoryServerKind kind) {
    const auto& schema = schemaFor(kind);
    // One value against attributes of the same meaning: "(a=v)" or "(|(a=v)(b=v))".
    const auto anyOf = [](const QList<const char*>& attributes, const QString& pattern) {
        QString terms;
        for (const char* attribute : attributes) {
            terms += QStringLiteral("(%1=%2)").arg(QLatin1String(attribute), pattern);
        }
        return attributes.size() == 1 ? terms : QStringLiteral("(|%1)").arg(terms);
    };
    const auto nameFilter = [&](const QString& text) {
        const QString v = escapeFilterValue(text.trimmed());
        return QStringLiteral("(|(givenName=%1*)(sn=%1*)(cn=*%1*)(displayName=*%1*)(mail=%1*)%2)")
            .arg(v, anyOf(schema.account, v + QLatin1Char('*')));
    };
    const auto numberFilter = [](const QString& text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit()) {
                digits.append(c);
            }
        }
        if (digits.isEmpty()) {
            return QStringLiteral("(!(objectClass=*))");
        }
        // Phone-number matching rules ignore blanks and hyphens.
        return QStringLiteral("(|(telephoneNumber=*%1*)(mobile=*%1*))").arg(digits);
    };
    QString match;
    switch (query.kind) {
    case KXDirectoryQuery::Kind::Name:
        match = nameFilter(query.text);
        break;
    case KXDirectoryQuery::Kind::Number:
        match = numberFilter(query.text);
        break;
    case KXDirectoryQuery::Kind::Handle:
    case KXDirectoryQuery::Kind::Own: {
        const QString v = escapeFilterValue(query.text.trimmed());
        match = QStringLiteral("(|(mail=%1)%2)").arg(v, anyOf(schema.account, v));
        break;
    }
    case KXDirectoryQuery::Kind::Any: {
        QString digits;
        for (const QChar c : query.text) {
            if (c.isDigit()) {
                digits.append(c);
            }
        }
        match = digits.isEmpty() ? nameFilter(query.text)
                                 : QStringLiteral("(|%1%2)").arg(nameFilter(query.text), numberFilter(query.text));
        break;
    }
    case KXDirectoryQuery::Kind::Fields: {
        QStringList parts;
        if (!query.name.trimmed().isEmpty()) {
            parts << nameFilter(query.name);
        }
        if (!query.location.trimmed().isEmpty()) {
            parts << QStringLiteral("(l=%1*)").arg(escapeFilterValue(query.location.trimmed()));
        }
        if (!query.department.trimmed().isEmpty()) {
            parts << anyOf(schema.department, escapeFilterValue(query.department.trimmed()) + QLatin1Char('*'));
        }
        match =
            parts.isEmpty() ? QStringLiteral("(!(objectClass=*))") : QStringLiteral("(&%1)").arg(parts.join(QString()));
        break;
    }
    }
    return QStringLiteral("(&%1%2)").arg(QLatin1String(schema.entries), match);
}

void KXLdapDirectorySource::search(const KXDirectoryQuery& query, Handler handler) {
    const QString filter = filterForQuery(query, m_configuration.serverKind);
    const int maxResults = query.maxResults;
    dispatchGlobal([configuration = m_configuration, filter, maxResults, handler = std::move(handler)] {
        QList<KXContactData> people;
        const auto error = ldapDirectorySearch(configuration, filter, maxResults, people);
        dispatchMain([handler, people, error] { handler(people, error); });
    });
}
