#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

// Fetches a settings file: from the simulated deployment when it serves the host, else
// over the network with Qt Network. HTTPS is verified against the system's
// certificates plus those of the explicit CA setting; plain http only when the
// address says so, and then without credentials (a fetch that has some fails).
class VQXLConfigurationRetriever : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQXLConfigurationRetriever");

    enum Outcome { OutcomeSucceeded = 0, OutcomeAuthenticationRequired = 1, OutcomeFailed = 2 };
    struct Result {
        Outcome outcome = OutcomeFailed;
        QByteArray data;
        Error error;
        QString host;
    };
    using Completion = std::function<void(const Result&)>;

    explicit VQXLConfigurationRetriever(QObject* parent = nullptr);
    ~VQXLConfigurationRetriever() override;

    // A typed address made usable: "https://" added when it has no scheme; empty when
    // it is not an http(s) address.
    static QUrl normalizedAddress(const QString& address);

    // Certificates trusted in addition to the system's (a private CA).
    static void setAdditionalCaCertificates(const QList<QSslCertificate>& certificates);
    static QList<QSslCertificate> additionalCaCertificates();
    // What a request for settings or discovery trusts besides the system's store: the
    // additional certificates and, when SSL_CERT_FILE names a file, the authorities in it.
    static QList<QSslCertificate> trustedExtraCertificates();

    // The completion runs later on the main thread. publishPending lets the simulated
    // deployment hand out a waiting update.
    void fetch(const QUrl& url, const QString& account, const QString& password, Completion completion,
               bool publishPending = false);
    void cancel();

private:
    QNetworkAccessManager* network();
    QPointer<QNetworkAccessManager> m_network;
    int m_generation = 0;
};
