#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Simulation/Calendar/SimulatedCalendarCertificates.h"

#include "support/TestSupport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A certificate for localhost that signs itself, with its key.
std::pair<QSslCertificate, QSslKey> selfSignedLocalhost() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 7);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    if (X509_EXTENSION* names =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        X509_add_ext(certificate, names, -1);
        X509_EXTENSION_free(names);
    }
    X509_sign(certificate, key, EVP_sha256());
    unsigned char* der = nullptr;
    const int derSize = i2d_X509(certificate, &der);
    const QSslCertificate result(QByteArray(reinterpret_cast<const char*>(der), derSize), QSsl::Der);
    OPENSSL_free(der);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* pem = nullptr;
    const long pemSize = BIO_get_mem_data(bio, &pem);
    const QSslKey privateKey(QByteArray(pem, int(pemSize)), QSsl::Ec);
    BIO_free(bio);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return {result, privateKey};
}

// Answers every request on the address with "ok", presenting the certificate.
class LoopbackServer {
public:
    LoopbackServer(const QSslCertificate& certificate, const QSslKey& key) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate);
        tls.setPrivateKey(key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificate is asked for
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (socket->readAll().contains("\r\n\r\n")) {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                        socket->disconnectFromHost();
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    bool listen(const QHostAddress& address) { return m_server.listen(address); }
    quint16 port() const { return m_server.serverPort(); }

private:
    QSslServer m_server;
};

// What a request with the default TLS configuration and these extra certificates gets.
std::optional<QNetworkReply::NetworkError> fetch(QNetworkAccessManager& network, const QUrl& url,
                                                 const QList<QSslCertificate>& extra, QByteArray* body) {
    QNetworkRequest request(url);
    request.setTransferTimeout(10000);
    QNetworkReply* reply = network.get(request);
    TlsTrust::trustExtraCertificates(reply, extra);
    if (!TestSupport::runUntil([reply] { return reply->isFinished(); }, 15000)) {
        return std::nullopt;
    }
    *body = reply->readAll();
    const auto error = reply->error();
    delete reply;
    return error;
}

} // namespace

TEST(TlsTrustTest, AServerIsTrustedThroughAnExtraCertificateOnlyWhenItsChainVerifiesForTheHost) {
    const auto anchored = SimulatedCalendarCertificates::make();
    const auto expired = SimulatedCalendarCertificates::make({}, -1);
    const auto unrelated = SimulatedCalendarCertificates::make();
    const auto [selfSigned, selfSignedKey] = selfSignedLocalhost();
    struct Row {
        const char* name;
        QSslCertificate certificate;
        QSslKey key;
        QList<QSslCertificate> extra;
        const char* address; // the server listens there, the request goes there
        bool trusted;
    };
    const Row rows[] = {
        {"anchored in an extra authority",
         anchored.certificate,
         anchored.privateKey,
         {anchored.authority},
         "localhost",
         true},
        {"anchored, by IP address", anchored.certificate, anchored.privateKey, {anchored.authority}, "127.0.0.1", true},
        {"a certificate trusted as it is", selfSigned, selfSignedKey, {selfSigned}, "localhost", true},
        {"anchored, but for another host",
         anchored.certificate,
         anchored.privateKey,
         {anchored.authority},
         "127.0.0.2",
         false},
        {"expired under a trusted authority",
         expired.certificate,
         expired.privateKey,
         {expired.authority},
         "localhost",
         false},
        {"an unrelated extra certificate", selfSigned, selfSignedKey, {unrelated.authority}, "localhost", false},
        {"no extra certificates", selfSigned, selfSignedKey, {}, "localhost", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LoopbackServer server(row.certificate, row.key);
        const QString address = QString::fromLatin1(row.address);
        ASSERT_TRUE(server.listen(address == QLatin1String("localhost") ? QHostAddress(QHostAddress::LocalHost)
                                                                        : QHostAddress(address)));
        QNetworkAccessManager network;
        QByteArray body;
        const auto error =
            fetch(network, QUrl(QStringLiteral("https://%1:%2/").arg(address).arg(server.port())), row.extra, &body);
        ASSERT_TRUE(error.has_value()) << "the request ends";
        if (row.trusted) {
            EXPECT_EQ(*error, QNetworkReply::NoError);
            EXPECT_EQ(body, "ok");
        } else {
            EXPECT_EQ(*error, QNetworkReply::SslHandshakeFailedError);
            EXPECT_TRUE(body.isEmpty());
        }
    }
}

TEST(TlsTrustTest, AChainIsCheckedAgainstTheAnchorsAloneForTheHostAndATlsServer) {
    const auto pair = SimulatedCalendarCertificates::make({QStringLiteral("mail.corp.test")});
    const auto expired = SimulatedCalendarCertificates::make({}, -1);
    const auto other = SimulatedCalendarCertificates::make();
    struct Row {
        const char* name;
        QList<QSslCertificate> chain;
        QString host;
        QList<QSslCertificate> anchors;
        QSslError::SslError firstFault; // NoError: anchored
    };
    const Row rows[] = {
        {"its authority", {pair.certificate}, "mail.corp.test", {pair.authority}, QSslError::NoError},
        {"the authority sent along, anchored",
         {pair.certificate, pair.authority},
         "localhost",
         {pair.authority},
         QSslError::NoError},
        {"the authority sent along, not anchored",
         {pair.certificate, pair.authority},
         "localhost",
         {other.authority},
         QSslError::SelfSignedCertificateInChain},
        {"another authority",
         {pair.certificate},
         "localhost",
         {other.authority},
         QSslError::UnableToGetLocalIssuerCertificate},
        {"a name it is not for", {pair.certificate}, "corp.test", {pair.authority}, QSslError::HostNameMismatch},
        {"expired", {expired.certificate}, "localhost", {expired.authority}, QSslError::CertificateExpired},
        {"no chain", {}, "localhost", {pair.authority}, QSslError::UnspecifiedError},
        {"no host", {pair.certificate}, "", {pair.authority}, QSslError::UnspecifiedError},
        {"no anchors", {pair.certificate}, "localhost", {}, QSslError::UnspecifiedError},
        {"an empty anchor", {pair.certificate}, "localhost", {QSslCertificate()}, QSslError::UnspecifiedError},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<QSslError> faults = TlsTrust::chainErrors(row.chain, row.host, row.anchors);
        EXPECT_EQ(faults.isEmpty() ? QSslError::NoError : faults.first().error(), row.firstFault)
            << (faults.isEmpty() ? std::string() : faults.first().errorString().toStdString());
    }
}
