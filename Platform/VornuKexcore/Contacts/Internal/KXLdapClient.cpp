#include "KXLdapClient.h"

#include <QScopeGuard>

#include <ldap.h>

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

KXLdapOutcome ldapFailure(KXLdapOutcome outcome, KXLdapOutcome::Stage stage, int result, bool tlsFailed = false) {
    outcome.failedAt = stage;
    outcome.result = result;
    outcome.resultText = QString::fromUtf8(ldap_err2string(result));
    outcome.tlsFailed = tlsFailed;
    return outcome;
}

KXLdapOutcome ldapSearch(KXLdapRequest& request) {
    using Stage = KXLdapOutcome::Stage;
    KXLdapOutcome outcome;
    LDAP* ld = nullptr;
    int result = ldap_initialize(&ld, request.serverAddress.constData());
    if (result != LDAP_SUCCESS) {
        return ldapFailure(outcome, Stage::Initialize, result);
    }
    const auto release = qScopeGuard([&] { ldap_unbind_ext_s(ld, nullptr, nullptr); });
    const int version = LDAP_VERSION3;
    ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval timeout{request.timeoutSeconds, 0};
    ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout);
    // The password goes only over TLS with the server's certificate verified, unless the
    // configuration asks for plain LDAP on purpose and the server offers no TLS.
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (!request.authoritiesFile.isEmpty()) {
        ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, request.authoritiesFile.constData());
    }
    const int serverContext = 0;
    ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &serverContext);
    const bool ldaps = request.serverAddress.toLower().startsWith("ldaps://");
    if (!ldaps) {
        result = ldap_start_tls_s(ld, nullptr, nullptr);
        if (result < 0) {
            // TLS was offered but failed (a certificate that does not verify): never
            // the password in the clear then.
            return ldapFailure(outcome, Stage::StartTls, result, ldapTlsFailed(ld, result, true));
        }
        if (result != LDAP_SUCCESS && request.requiresTls) {
            // A server without TLS, or someone between us and it answering for it: the
            // attempt ends here, before any bind, and the stored password stays.
            return ldapFailure(outcome, Stage::StartTlsRefused, result);
        }
        if (result != LDAP_SUCCESS) {
            outcome.boundInTheClear = true;
            outcome.startTlsAnswer = QString::fromUtf8(ldap_err2string(result));
        }
    }

    berval credentials{ber_len_t(request.password.size()), request.password.data()};
    result = ldap_sasl_bind_s(ld, request.bindDn.isEmpty() ? nullptr : request.bindDn.constData(), LDAP_SASL_SIMPLE,
                              &credentials, nullptr, nullptr, nullptr);
    request.password.fill('\0');
    if (result != LDAP_SUCCESS) {
        return ldapFailure(outcome, Stage::Bind, result, ldaps && ldapTlsFailed(ld, result, false));
    }

    std::vector<char*> attributes;
    for (QByteArray& attribute : request.attributes) {
        attributes.push_back(attribute.data());
    }
    attributes.push_back(nullptr);
    const int scope = request.searchScope == 0   ? LDAP_SCOPE_BASE
                      : request.searchScope == 1 ? LDAP_SCOPE_ONELEVEL
                                                 : LDAP_SCOPE_SUBTREE;
    LDAPMessage* answer = nullptr;
    result = ldap_search_ext_s(ld, request.searchBase.constData(), scope, request.filter.constData(), attributes.data(),
                               0, nullptr, nullptr, &timeout, request.maxResults, &answer);
    const auto releaseAnswer = qScopeGuard([&] {
        if (answer) {
            ldap_msgfree(answer);
        }
    });
    if (result != LDAP_SUCCESS && result != LDAP_SIZELIMIT_EXCEEDED) {
        return ldapFailure(outcome, Stage::Search, result, ldaps && ldapTlsFailed(ld, result, false));
    }
    for (LDAPMessage* entry = ldap_first_entry(ld, answer); entry; entry = ldap_next_entry(ld, entry)) {
        QHash<QByteArray, QByteArray> values;
        for (const QByteArray& attribute : request.attributes) {
            berval** found = ldap_get_values_len(ld, entry, attribute.constData());
            if (found && found[0]) {
                values.insert(attribute, QByteArray(found[0]->bv_val, qsizetype(found[0]->bv_len)));
            }
            ldap_value_free_len(found);
        }
        outcome.entries.append(std::move(values));
    }
    return outcome;
}

} // namespace

extern "C" Q_DECL_EXPORT const KXLdapClientEntry* lorimelLdapClient() {
    static const KXLdapClientEntry entry{&ldapSearch};
    return &entry;
}
