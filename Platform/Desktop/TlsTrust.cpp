#include "TlsTrust.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QSslConfiguration>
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

} // namespace

bool TlsTrust::chainIsAnchored(const QList<QSslCertificate>& chain, const QString& host,
                               const QList<QSslCertificate>& anchors) {
    if (chain.isEmpty() || host.isEmpty() || anchors.isEmpty()) {
        return false;
    }
    std::unique_ptr<X509_STORE, X509StoreFree> store(X509_STORE_new());
    std::unique_ptr<STACK_OF(X509), X509StackFree> intermediates(sk_X509_new_null());
    std::unique_ptr<X509_STORE_CTX, X509StoreContextFree> context(X509_STORE_CTX_new());
    const auto leaf = x509(chain.first());
    if (!store || !intermediates || !context || !leaf) {
        return false;
    }
    int added = 0;
    for (const QSslCertificate& anchor : anchors) {
        if (const auto certificate = x509(anchor); certificate && X509_STORE_add_cert(store.get(), certificate.get())) {
            ++added;
        }
    }
    if (added == 0) {
        return false;
    }
    for (qsizetype i = 1; i < chain.size(); ++i) {
        auto certificate = x509(chain.at(i));
        if (!certificate || !sk_X509_push(intermediates.get(), certificate.get())) {
            return false;
        }
        certificate.release(); // the stack owns it now
    }
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1) {
        return false;
    }
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    // An extra certificate is an anchor even when it is not self-signed (an intermediate
    // authority a deployment trusts on its own).
    X509_VERIFY_PARAM_set_flags(parameters, X509_V_FLAG_PARTIAL_CHAIN);
    if (X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER) != 1 || !setExpectedHost(parameters, host)) {
        return false;
    }
    return X509_verify_cert(context.get()) == 1;
}

bool TlsTrust::ignoreErrorsWhenAnchored(QNetworkReply* reply, const QList<QSslError>& errors,
                                        const QList<QSslCertificate>& extraCertificates) {
    if (!reply || errors.isEmpty() || extraCertificates.isEmpty()) {
        return false;
    }
    // After a redirect the reply's address is the server being talked to now.
    const QList<QSslCertificate> chain = reply->sslConfiguration().peerCertificateChain();
    if (!chainIsAnchored(chain, reply->url().host(), extraCertificates)) {
        return false;
    }
    reply->ignoreSslErrors(errors);
    return true;
}

void TlsTrust::trustExtraCertificates(QNetworkReply* reply, const QList<QSslCertificate>& extraCertificates) {
    if (!reply || extraCertificates.isEmpty()) {
        return;
    }
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [reply, extraCertificates](const QList<QSslError>& errors) {
            ignoreErrorsWhenAnchored(reply, errors, extraCertificates);
        },
        Qt::DirectConnection);
}
