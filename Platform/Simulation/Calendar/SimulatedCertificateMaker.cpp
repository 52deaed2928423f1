// The module LorimelSimulatedCertificates: the calendar server's certificates made with
// OpenSSL (SimulatedCertificateMakerModule.h).

#include "SimulatedCertificateMakerModule.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QRandomGenerator>

namespace {

EVP_PKEY* SimulatedCalendarCertificatesKey() { return EVP_EC_gen("P-256"); }

// Builds the extension from OpenSSL's text syntax, where a leading "critical," marks it critical.
// The issuer matters for values derived from its certificate, such as the authority key
// identifier; a self-signed certificate passes itself. A value OpenSSL can't parse adds nothing
// and reports nothing.
void SimulatedCalendarCertificatesExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension) {
        // X509_add_ext stores a copy, so the extension is still freed here.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

// Returns an unsigned certificate that the caller must extend, sign and free. Both times are
// offsets in seconds from now, negative for the past. A null issuer makes the certificate name
// itself as issuer.
X509* SimulatedCalendarCertificatesMake(EVP_PKEY* key, const char* commonName, X509* issuer, long notBeforeSeconds,
                                        long notAfterSeconds) {
    X509* certificate = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), long(QRandomGenerator::global()->bounded(1, 1 << 30)));
    X509_gmtime_adj(X509_getm_notBefore(certificate), notBeforeSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate), notAfterSeconds);
    X509_set_pubkey(certificate, key);
    // This points at the name inside the certificate, so the entries added below change it in
    // place.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Lorimel Simulation"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

QByteArray SimulatedCalendarCertificatesPem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO, so it is copied before BIO_free releases it.
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

QByteArray SimulatedCalendarCertificatesKeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher or passphrase is given, so the key is written unencrypted.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

// Each call makes a new authority and a server certificate signed by it. The authority's key is
// freed at the end, so a client has to trust the authority from the same call.
void make(const QStringList& hostNames, int validDays, SimulatedCalendarCertificates* made) {
    constexpr long day = 24 * 60 * 60;
    EVP_PKEY* authorityKey = SimulatedCalendarCertificatesKey();
    X509* authority =
        SimulatedCalendarCertificatesMake(authorityKey, "Lorimel Simulated Calendar CA", nullptr, -day, 365 * day);
    SimulatedCalendarCertificatesExtension(authority, authority, NID_basic_constraints, "critical,CA:TRUE");
    SimulatedCalendarCertificatesExtension(authority, authority, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must be set before the server's "keyid" extension, which copies this identifier from the
    // authority.
    SimulatedCalendarCertificatesExtension(authority, authority, NID_subject_key_identifier, "hash");
    // The signature covers the extensions, so signing comes after the last of them.
    X509_sign(authority, authorityKey, EVP_sha256());

    EVP_PKEY* serverKey = SimulatedCalendarCertificatesKey();
    // A negative validDays gives an already expired certificate, valid from 30 days ago until
    // yesterday. With 10 it runs from yesterday to 10 days ahead; the day in the past tolerates
    // small clock differences.
    const long notBefore = validDays < 0 ? -30 * day : -day;
    const long notAfter = validDays < 0 ? -day : validDays * day;
    X509* server = SimulatedCalendarCertificatesMake(serverKey, "localhost", authority, notBefore, notAfter);
    QByteArray names = "DNS:localhost,IP:127.0.0.1";
    for (const QString& host : hostNames) {
        names += ",DNS:" + host.toLatin1();
    }
    SimulatedCalendarCertificatesExtension(server, authority, NID_subject_alt_name, names.constData());
    SimulatedCalendarCertificatesExtension(server, authority, NID_basic_constraints, "critical,CA:FALSE");
    SimulatedCalendarCertificatesExtension(server, authority, NID_ext_key_usage, "serverAuth");
    SimulatedCalendarCertificatesExtension(server, authority, NID_authority_key_identifier, "keyid");
    X509_sign(server, authorityKey, EVP_sha256());

    made->authority = QSslCertificate(SimulatedCalendarCertificatesPem(authority));
    made->certificate = QSslCertificate(SimulatedCalendarCertificatesPem(server));
    made->privateKey = QSslKey(SimulatedCalendarCertificatesKeyPem(serverKey), QSsl::Ec);
    X509_free(server);
    X509_free(authority);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(authorityKey);
}

} // namespace

// C linkage and default visibility keep the symbol findable by its plain name. The entry is
// static, so the returned pointer stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const SimulatedCertificateMakerEntry* lorimelSimulatedCertificates() {
    static const SimulatedCertificateMakerEntry entry{&make};
    return &entry;
}
