#pragma once

#include "VQXLAutoDiscoveryProfile.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Finds the settings of an e-mail address's domain: the simulated deployment answers
// for its own domains; any other domain is asked for its discovery document
// "https://<domain>/.well-known/lorimel-discovery.json" (README.md).
class VQXLDnsServiceDiscoverer : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQXLDnsServiceDiscoverer");
    using Completion = std::function<void(const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                          std::optional<Error> error)>;

    explicit VQXLDnsServiceDiscoverer(QObject* parent = nullptr);

    // The completion runs later on the main thread.
    void discover(const QString& emailAddress, Completion completion);
    void cancel() { ++m_generation; }

    // The profiles of a discovery document; empty when it holds none.
    static QList<std::shared_ptr<VQXLAutoDiscoveryProfile>> profilesFromDocument(const QByteArray& document);

private:
    QPointer<QNetworkAccessManager> m_network;
    int m_generation = 0;
};
