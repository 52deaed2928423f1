#include "KXCallBackend.h"

#include "KXSimulatedCallBackend.h"

#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

bool KXCallBackend::isSimulatedHost(const QString& host, const QString& simulatedServerName) {
    const QString name = host.trimmed();
    if (name.isEmpty() || name.compare(simulatedServerName, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // The simulated server's domain: its name less the first label ("lorimel.test" of
    // "sip.lorimel.test"); a name without a dot is a domain of its own.
    const int dot = simulatedServerName.indexOf(QLatin1Char('.'));
    const QString domain = dot < 0 ? simulatedServerName : simulatedServerName.mid(dot + 1);
    return name.compare(domain, Qt::CaseInsensitive) == 0 ||
           name.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

std::shared_ptr<KXCallBackend> KXCallBackend::forConfiguration(const KXUserConfiguration& configuration,
                                                               const std::shared_ptr<SimulatedCallServer>& simulated) {
    (void)configuration;
    return std::make_shared<KXSimulatedCallBackend>(simulated);
}
