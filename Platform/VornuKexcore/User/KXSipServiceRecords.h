#pragma once

#include "KXUserConfiguration.h"

#include <QList>
#include <QString>

#include <functional>

// Finding a domain's SIP servers from its DNS service records: "_sips._tcp" (TLS),
// "_sip._tcp" (TCP) and "_sip._udp" (UDP), preferred in that order.
namespace KXSipServiceRecords {

struct Record {
    KXSipTransport transport = KXSipTransport::TLS;
    QString target;
    int port = 0;
    int priority = 0;
    int weight = 0;
};

// The servers to try, in order: by transport (TLS, TCP, UDP), then by priority (lowest
// first), then by weight (heaviest first); a target of "." (the service is not offered)
// and repeated servers are left out.
QList<KXSipServerAddress> ordered(QList<Record> records);

// Looks the three services of the domain up, without blocking; the completion gets the
// ordered servers (none when the domain has no records or the lookups fail), later, on
// the main thread.
void lookup(const QString& domain, std::function<void(const QList<KXSipServerAddress>&)> completion);

} // namespace KXSipServiceRecords
