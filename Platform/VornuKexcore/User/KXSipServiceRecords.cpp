#include "KXSipServiceRecords.h"

#include "Platform/KXU/VQX3Log.h"

#include <QDnsLookup>

#include <algorithm>
#include <iterator>
#include <memory>

namespace KXSipServiceRecords {

namespace {

struct Service {
    const char* prefix;
    KXSipTransport transport;
};

constexpr Service Services[] = {
    {"_sips._tcp.", KXSipTransport::TLS}, {"_sip._tcp.", KXSipTransport::TCP}, {"_sip._udp.", KXSipTransport::UDP}};

int transportRank(KXSipTransport transport) {
    switch (transport) {
    case KXSipTransport::TLS:
        return 0;
    case KXSipTransport::TCP:
        return 1;
    case KXSipTransport::UDP:
        return 2;
    }
    return 3;
}

} // namespace

QList<KXSipServerAddress> ordered(QList<Record> records) {
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (transportRank(a.transport) != transportRank(b.transport)) {
            return transportRank(a.transport) < transportRank(b.transport);
        }
        if (a.priority != b.priority) {
            return a.priority < b.priority;
        }
        return a.weight > b.weight;
    });
    QList<KXSipServerAddress> servers;
    for (const Record& record : records) {
        QString host = record.target.trimmed();
        if (host.endsWith(QLatin1Char('.'))) {
            host.chop(1);
        }
        if (host.isEmpty() || record.port <= 0 || record.port > 65535) {
            continue;
        }
        const KXSipServerAddress server{host, record.port, record.transport};
        if (!servers.contains(server)) {
            servers.append(server);
        }
    }
    return servers;
}

void lookup(const QString& domain, std::function<void(const QList<KXSipServerAddress>&)> completion) {
    struct Pending {
        int left = int(std::size(Services));
        QList<Record> records;
        std::function<void(const QList<KXSipServerAddress>&)> completion;
    };
    auto pending = std::make_shared<Pending>();
    pending->completion = std::move(completion);
    for (const Service& service : Services) {
        auto* dns = new QDnsLookup(QDnsLookup::SRV, QString::fromLatin1(service.prefix) + domain.trimmed());
        const KXSipTransport transport = service.transport;
        QObject::connect(dns, &QDnsLookup::finished, dns, [dns, pending, transport] {
            if (dns->error() == QDnsLookup::NoError) {
                for (const QDnsServiceRecord& found : dns->serviceRecords()) {
                    pending->records.append(
                        {transport, found.target(), int(found.port()), int(found.priority()), int(found.weight())});
                }
            } else {
                VQX3Log::info("[%@] No service records %@: %@", QStringLiteral("KXSipServiceRecords"), dns->name(),
                              dns->errorString());
            }
            dns->deleteLater();
            if (--pending->left == 0 && pending->completion) {
                pending->completion(ordered(pending->records));
            }
        });
        dns->lookup();
    }
}

} // namespace KXSipServiceRecords
