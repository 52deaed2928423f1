// The module LorimelTlsChain: a server's chain verified by OpenSSL against given anchors
// alone (TlsChainModule.h).

#include "TlsChainModule.h"

#include <QHostAddress>
#include <QUrl>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct X509StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct X509StoreContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct X509StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

std::unique_ptr<X509, X509Free> x509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    if (der.isEmpty()) {
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &bytes, der.size()));
}

QSslCertificate qSslCertificate(X509* certificate) {
    unsigned char* der = nullptr;
    const int size = certificate ? i2d_X509(certificate, &der) : 0;
    if (size <= 0) {
        return QSslCertificate();
    }
    QSslCertificate result(QByteArray(reinterpret_cast<const char*>(der), size), QSsl::Der);
    OPENSSL_free(der);
    return result;
}

// OpenSSL's verification faults under the names the TLS layer gives them.
QSslError::SslError sslError(int error) {
    switch (error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        return QSslError::UnableToGetIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        return QSslError::UnableToDecryptCertificateSignature;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        return QSslError::UnableToDecodeIssuerPublicKey;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        return QSslError::CertificateSignatureFailed;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return QSslError::CertificateNotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return QSslError::CertificateExpired;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        return QSslError::InvalidNotBeforeField;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return QSslError::InvalidNotAfterField;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        return QSslError::SelfSignedCertificate;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return QSslError::SelfSignedCertificateInChain;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        return QSslError::UnableToGetLocalIssuerCertificate;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return QSslError::UnableToVerifyFirstCertificate;
    case X509_V_ERR_CERT_REVOKED:
        return QSslError::CertificateRevoked;
    case X509_V_ERR_INVALID_CA:
        return QSslError::InvalidCaCertificate;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        return QSslError::PathLengthExceeded;
    case X509_V_ERR_INVALID_PURPOSE:
        return QSslError::InvalidPurpose;
    case X509_V_ERR_CERT_UNTRUSTED:
        return QSslError::CertificateUntrusted;
    case X509_V_ERR_CERT_REJECTED:
        return QSslError::CertificateRejected;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return QSslError::HostNameMismatch;
    default:
        return QSslError::UnspecifiedError;
    }
}

// The name or address the server's certificate must be for.
bool setExpectedHost(X509_VERIFY_PARAM* parameters, const QString& host) {
    if (QHostAddress(host).isNull()) {
        const QByteArray name = QUrl::toAce(host);
        if (name.isEmpty()) {
            return false;
        }
        X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        return X509_VERIFY_PARAM_set1_host(parameters, name.constData(), size_t(name.size())) == 1;
    }
    return X509_VERIFY_PARAM_set1_ip_asc(parameters, host.toLatin1().constData()) == 1;
}

QList<QSslError> chainErrors(const QList<QSslCertificate>& chain, const QString& host,
                             const QList<QSslCertificate>& anchors) {
    const QList<QSslError> unverified{QSslError(QSslError::UnspecifiedError)};
    if (chain.isEmpty() || host.isEmpty() || anchors.isEmpty()) {
        return unverified;
    }
    std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), X509StackFree> intermediates(sk_X509_new_null());
    std::unique_ptr<X509_STORE_CTX, X509StoreContextFree> context(X509_STORE_CTX_new());
    const auto leaf = x509(chain.first());
    if (!store || !intermediates || !context || !leaf) {
        return unverified;
    }
    int added = 0;
    for (const QSslCertificate& anchor : anchors) {
        if (const auto certificate = x509(anchor); certificate && X509_STORE_add_cert(store.get(), certificate.get())) {
            ++added;
        }
    }
    if (added == 0) {
        return unverified;
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        auto certificate = x509(chain.at(i));
        if (!certificate || !sk_X509_push(intermediates.get(), certificate.get())) {
            return unverified;
        }
        certificate.release(); // the stack owns it now
    }
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) {
        return unverified;
    }
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    // An extra certificate is an anchor even when it is not self-signed (an intermediate
    // authority a deployment trusts on its own).
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    if (X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER) != 1 || !setExpectedHost(parameters, host)) {
        return unverified;
    }
    // Every fault is collected, as the TLS layer does, rather than the first one only.
    QList<QSslError> errors;
    X509_STORE_CTX_set_app_data(context.get(), &errors);
    X509_STORE_CTX_set_verify_cb(context.get(), [](int ok, X509_STORE_CTX* current) {
        if (!ok) {
            auto* found = static_cast<QList<QSslError>*>(X509_STORE_CTX_get_app_data(current));
            found->append(QSslError(sslError(X509_STORE_CTX_get_error(current)),
                                    qSslCertificate(X509_STORE_CTX_get_current_cert(current))));
        }
        return 1;
    });
    if (X509_verify_cert(context.get()) != 1 && errors.isEmpty()) {
        return unverified;
    }
    return errors;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const TlsChainEntry* lorimelTlsChain() {
    static const TlsChainEntry entry{&chainErrors};
    return &entry;
}
