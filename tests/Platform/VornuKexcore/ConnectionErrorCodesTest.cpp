// A server that cannot be reached is a connection failure; only a certificate that did
// not verify is an untrusted server.

#include "Platform/VornuKexcore/Contacts/Internal/KXLdapDirectorySource.h"
#include "Platform/VornuKexcore/Internal/KXNetworkErrors.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <gtest/gtest.h>

#include <ldap.h>

// Each row pairs a Qt error with the code it must map to. Timeout and cancellation keep codes of
// their own, and ContentNotFoundError, where a server did answer, falls through to KXErrorFailed
// rather than to a connection failure.
TEST(ConnectionErrorCodesTest, NetworkFailuresAreConnectionFailuresAndOnlyAFailedHandshakeIsUntrusted) {
    const struct {
        QNetworkReply::NetworkError error;
        int code;
    } cases[] = {
        {QNetworkReply::NoError, KXErrorNone},
        {QNetworkReply::ConnectionRefusedError, KXErrorConnectionFailure},
        {QNetworkReply::HostNotFoundError, KXErrorConnectionFailure},
        {QNetworkReply::RemoteHostClosedError, KXErrorConnectionFailure},
        {QNetworkReply::TemporaryNetworkFailureError, KXErrorConnectionFailure},
        {QNetworkReply::ProxyConnectionRefusedError, KXErrorConnectionFailure},
        {QNetworkReply::TimeoutError, KXErrorTimeout},
        {QNetworkReply::OperationCanceledError, KXErrorCancelled},
        {QNetworkReply::SslHandshakeFailedError, KXErrorServerUntrusted},
        {QNetworkReply::ContentNotFoundError, KXErrorFailed},
    };
    for (const auto& c : cases) {
        // The rows share this one check, so the raw error number is printed to tell which row
        // failed.
        EXPECT_EQ(KXErrorCodeForNetworkError(c.error), c.code) << int(c.error);
    }
    // Pins the numeric values. The table above compares by name and would still pass if the
    // constants were renumbered.
    EXPECT_EQ(KXErrorConnectionFailure, 100);
    EXPECT_EQ(KXErrorServerUntrusted, 101);
}

// The result alone does not decide the code: LDAP_CONNECT_ERROR gives a connect failure with
// tlsFailed false and a certificate error with it true, and LDAP_SERVER_DOWN behaves the same way.
TEST(ConnectionErrorCodesTest, ADirectoryNotReachedIsAConnectFailureAndACertificateThatFailsIsACertificateError) {
    const struct {
        int result;
        bool tlsFailed;
        int code;
    } cases[] = {
        {LDAP_SERVER_DOWN, false, KXErrorDirectoryLdapConnectFailed},
        {LDAP_CONNECT_ERROR, false, KXErrorDirectoryLdapConnectFailed},
        {LDAP_TIMEOUT, false, KXErrorDirectoryRequestTimeout},
        {LDAP_CONNECT_ERROR, true, KXErrorDirectoryCertificateError},
        {LDAP_SERVER_DOWN, true, KXErrorDirectoryCertificateError},
        {LDAP_INVALID_CREDENTIALS, false, KXErrorAuthenticationFailure},
        {LDAP_NO_SUCH_OBJECT, false, KXErrorFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KXLdapDirectorySource::errorCodeForResult(c.result, c.tlsFailed), c.code)
            << c.result << " " << c.tlsFailed;
    }
}
