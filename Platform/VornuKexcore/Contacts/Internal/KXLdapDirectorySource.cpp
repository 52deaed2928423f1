/*
 * Answers directory queries from an LDAP server. A search builds its filter on the calling thread,
 * does the blocking work through dispatchGlobal with its own copy of the configuration, and hands
 * people and error back through dispatchMain. The LDAP library is reached through a module loaded
 * on first use, with plain values going in and coming out. The schema picked by server kind drives
 * both the filter and the reading of the entries found, so a change to it affects both.
 */
#include "KXLdapDirectorySource.h"

#include "KXDirectoryPerson.h"
#include "KXLdapClient.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/Foundation/SystemAuthorities.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

// The result codes only: the library itself is the module's (KXLdapClient.h).
#include <ldap.h>

#include <algorithm>

// Where the build put the LDAP client module (written by the build).
extern const char lorimelLdapClientModulePath[];

namespace {

// Keeps the raw LDAP result beside the mapped code, so a caller can still tell apart results that
// share one: 49 (invalid credentials) and 50 (insufficient access) both become an authentication
// failure.
Error ldapDirectoryError(int result, const QString& text, bool tlsFailed = false) {
    QVariantMap userInfo;
    userInfo.insert(KXProtocolErrorCode, result);
    userInfo.insert(Error::LocalizedDescriptionKey, text);
    return Error(KXErrorDomain, KXLdapDirectorySource::errorCodeForResult(result, tlsFailed), userInfo);
}

// The server answered StartTLS with an error: a failure whose text names that cause
// and the server's answer (not a connection error, which reads as a certificate's).
Error ldapStartTlsRefusedError(int result, const QString& text) {
    QVariantMap userInfo;
    userInfo.insert(KXProtocolErrorCode, result);
    userInfo.insert(
        Error::LocalizedDescriptionKey,
        QStringLiteral("The directory server refused to start TLS (%1); the password was not sent").arg(text));
    return Error(KXErrorDomain, KXErrorFailed, userInfo);
}

} // namespace

// Folds many LDAP results into a few SDK codes. The tlsFailed flag counts only for the two
// connection results: LDAP_SERVER_DOWN with it set is a certificate error, without it a failed
// connection. A result not listed here, such as a search base that doesn't exist, becomes
// KXErrorFailed.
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

using LdapEntry = QHash<QByteArray, QByteArray>;

// The first value among attributes of the same meaning, in the schema's order.
QByteArray ldapDirectoryFirstBytes(const LdapEntry& entry, const QList<const char*>& attributes) {
    for (const char* attribute : attributes) {
        // An attribute that is present but empty is passed over, so under the generic schema an
        // empty uid still lets sAMAccountName answer.
        if (const QByteArray value = entry.value(attribute); !value.isEmpty()) {
            return value;
        }
    }
    return {};
}

QString ldapDirectoryFirstValue(const LdapEntry& entry, const QList<const char*>& attributes) {
    return QString::fromUtf8(ldapDirectoryFirstBytes(entry, attributes));
}

QString ldapDirectoryFirstValue(const LdapEntry& entry, const char* attribute) {
    return QString::fromUtf8(entry.value(attribute));
}

// Tests presence and not content: an empty value counts here, while ldapDirectoryFirstBytes skips
// it.
bool ldapDirectoryHasValue(const LdapEntry& entry, const QList<const char*>& attributes) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const char* attribute) { return entry.contains(attribute); });
}

// The module's entry, loaded for the first search; nothing when it cannot be loaded.
const KXLdapClientEntry* ldapClient() {
    // The static's initialiser runs once, even when several worker threads arrive together. A
    // failed load is remembered as well, so later searches get null without another attempt.
    static const KXLdapClientEntry* const client = [] {
        const QStringList candidates = programModuleCandidates(QStringLiteral("LorimelLdapClient"),
                                                               QString::fromUtf8(lorimelLdapClientModulePath));
        QString from;
        QString failure;
        const auto function = reinterpret_cast<KXLdapClientEntryFunction>(
            loadProgramModule(candidates, KXLdapClientEntryName, &from, &failure));
        if (const KXLdapClientEntry* found = function ? function() : nullptr) {
            VQX3Log::info(QStringLiteral("[%@] LDAP client loaded from %@"), QStringLiteral("KXLdapDirectorySource"),
                          from);
            return found;
        }
        VQX3Log::error(QStringLiteral("[%@] Could not load the LDAP client: %@"),
                       QStringLiteral("KXLdapDirectorySource"), failure);
        return static_cast<const KXLdapClientEntry*>(nullptr);
    }();
    return client;
}

// The authorities a directory's certificate is checked against: those LDAPTLS_CACERT
// names where the user set it (OpenLDAP's own setting), else the system's, and the
// configuration's own beside them, written with the system's into `combined` (private
// to the user, removed with it). Empty where there is nothing to name.
QByteArray ldapAuthoritiesFile(const KXDirectoryConfiguration& configuration, QTemporaryFile& combined) {
    // The variable wins over both other sources: when it is set, the configuration's own
    // certificates are not added.
    const QByteArray named = qgetenv("LDAPTLS_CACERT");
    if (!named.isEmpty()) {
        return named;
    }
    if (configuration.trustedCertificates.isEmpty()) {
        return QFile::encodeName(SystemAuthorities::bundlePath());
    }
    // The newline keeps the first configured certificate from running on from the bundle's last
    // line. The flush matters because the LDAP library reads the file by name and would miss
    // anything still buffered. If a step fails, the system's authorities are used alone.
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
    const KXLdapClientEntry* client = ldapClient();
    if (!client) {
        return ldapDirectoryError(LDAP_OTHER, QStringLiteral("The LDAP client is missing"));
    }
    const auto& schema = KXLdapDirectorySource::schemaFor(configuration.serverKind);
    KXLdapRequest request;
    request.serverAddress = configuration.serverAddress.toUtf8();
    request.bindDn = configuration.bindDn.toUtf8();
    request.password = configuration.password.toUtf8();
    request.searchBase = configuration.searchBase.toUtf8();
    request.filter = filter.toUtf8();
    // Must outlive the call to client->search, since the request carries only the file's name and
    // the destructor deletes the file.
    QTemporaryFile combined;
    request.authoritiesFile = ldapAuthoritiesFile(configuration, combined);
    request.searchScope = configuration.searchScope;
    request.timeoutSeconds = configuration.timeoutSeconds;
    request.requiresTls = configuration.requiresTls;
    request.maxResults = maxResults;
    // The module returns only attributes asked for here, so whatever is read from an entry below
    // must be in this list. The generic schema adds two names each for account, department and
    // photo, making 15 in all; the other kinds make 12.
    QList<const char*> requested = {"givenName",       "sn",     "cn", "displayName", "mail",
                                    "telephoneNumber", "mobile", "l",  "title"};
    requested << schema.account << schema.department << schema.photo;
    for (const char* attribute : requested) {
        request.attributes.append(QByteArray(attribute));
    }
    // Blocks this thread until the search ends. The request isn't const because the module
    // overwrites its password once the bind has used it.
    const KXLdapOutcome outcome = client->search(request);

    using Stage = KXLdapOutcome::Stage;
    const QString className = QStringLiteral("KXLdapDirectorySource");
    // This branch only logs; the general failure check further down returns the error, with
    // tlsFailed deciding its code. The refused case returns at once because it needs its own error
    // text.
    if (outcome.failedAt == Stage::StartTls) {
        // TLS was offered but failed (a certificate that does not verify): never the
        // password in the clear then.
        VQX3Log::error(QStringLiteral("[%@] TLS with the directory server failed: %@"), className, outcome.resultText);
    } else if (outcome.failedAt == Stage::StartTlsRefused) {
        // A server without TLS, or someone between us and it answering for it: the
        // attempt ended before any bind, and the stored password stays.
        VQX3Log::error(QStringLiteral("[%@] The directory server refused to start TLS (%@): no bind without "
                                      "encryption"),
                       className, outcome.resultText);
        return ldapStartTlsRefusedError(outcome.result, outcome.resultText);
    } else if (outcome.boundInTheClear) {
        VQX3Log::warn(QStringLiteral("[%@] The directory server offers no TLS (%@): binding without encryption, "
                                     "as the configuration asks for plain LDAP"),
                      className, outcome.startTlsAnswer);
    }
    // A bind in the clear may itself fail, or the search after it, so the warning above doesn't
    // settle the outcome and this check still applies.
    if (outcome.failedAt != Stage::Done) {
        return ldapDirectoryError(outcome.result, outcome.resultText, outcome.tlsFailed);
    }
    // Reached only on success: every failure returns before people is touched.
    for (const LdapEntry& entry : outcome.entries) {
        // The standard person class requires a cn while displayName is optional, hence the second
        // choice.
        QString display = ldapDirectoryFirstValue(entry, "displayName");
        if (display.isEmpty()) {
            display = ldapDirectoryFirstValue(entry, "cn");
        }
        // The first ten arguments are all strings, so a swapped pair would still compile; keep
        // them in the order of contactData's parameters.
        people.append(KXDirectoryPerson::contactData(
            ldapDirectoryFirstValue(entry, schema.account), ldapDirectoryFirstValue(entry, "givenName"),
            ldapDirectoryFirstValue(entry, "sn"), display, ldapDirectoryFirstValue(entry, "mail"),
            ldapDirectoryFirstValue(entry, "telephoneNumber"), ldapDirectoryFirstValue(entry, "mobile"),
            ldapDirectoryFirstValue(entry, schema.department), ldapDirectoryFirstValue(entry, "l"),
            ldapDirectoryFirstValue(entry, "title"), ldapDirectoryHasValue(entry, schema.photo),
            ldapDirectoryFirstBytes(entry, schema.photo)));
    }
    return std::nullopt;
}

} // namespace

KXLdapDirectorySource::KXLdapDirectorySource(KXDirectoryConfiguration configuration)
    : m_configuration(std::move(configuration)) {}

// Text from a query must pass through here before it enters a filter, or its special characters
// would change the filter's structure. Each becomes a backslash and its two-digit hex code:
// "a*(b)" turns into "a\2a\28b\29". Wildcards that the filters need are added after the escaping,
// otherwise they would be matched as plain asterisks.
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
        // A raw NUL would cut the filter short once it is passed on as a C string.
        case 0:
            escaped += QLatin1String("\\00");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Each schema holds the test for person entries, then the attribute names for account, department
// and photo. Where a list has two names, reading takes the first with a value, while a filter
// accepts either. The reference is to a static, so it stays valid after the call.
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

// Joins the schema's person test and the match for the query's kind, so both must hold. The number
// "555-12" on OpenLDAP gives
// "(&(objectClass=inetOrgPerson)(|(telephoneNumber=*55512*)(mobile=*55512*)))".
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
    // First name, surname, mail and account match from their start, full and display names
    // anywhere: "ann" finds "Joanna Roe" by her cn, though not by her givenName. Both values go
    // into one arg call, so a "%2" typed by the user isn't taken for a placeholder, as it would be
    // with chained calls.
    const auto nameFilter = [&](const QString& text) {
        const QString v = escapeFilterValue(text.trimmed());
        return QStringLiteral("(|(givenName=%1*)(sn=%1*)(cn=*%1*)(displayName=*%1*)(mail=%1*)%2)")
            .arg(v, anyOf(schema.account, v + QLatin1Char('*')));
    };
    // Keeps digits alone, which also makes escaping unnecessary.
    const auto numberFilter = [](const QString& text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit()) {
                digits.append(c);
            }
        }
        // Every LDAP entry has an objectClass, so the negated test matches nothing: text without
        // digits finds nobody, where an empty pattern would find everybody with a phone number.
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
        // No wildcard here, so the whole value must match: "jdoe" on OpenLDAP gives
        // "(|(mail=jdoe)(uid=jdoe))".
        const QString v = escapeFilterValue(query.text.trimmed());
        match = QStringLiteral("(|(mail=%1)%2)").arg(v, anyOf(schema.account, v));
        break;
    }
    case KXDirectoryQuery::Kind::Any: {
        // Text with a digit in it is tried both as a name and as a number, so "Room 12" also finds
        // phone numbers containing 12. Without digits the number half could match nothing and is
        // left out.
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
        // Filled fields must all match and blank ones are ignored: location "Oslo" with department
        // "Sales" on OpenLDAP gives "(&(l=Oslo*)(ou=Sales*))". With no field filled the match is
        // one that finds nobody, which keeps an empty form from listing the directory.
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
    // The task owns copies of all it uses and doesn't capture this, so the source may be destroyed
    // while a search runs and the handler is still called. The handler is invoked without a test
    // and so must not be empty.
    dispatchGlobal([configuration = m_configuration, filter, maxResults, handler = std::move(handler)] {
        QList<KXContactData> people;
        const auto error = ldapDirectorySearch(configuration, filter, maxResults, people);
        dispatchMain([handler, people, error] { handler(people, error); });
    });
}
