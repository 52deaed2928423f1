#include "KXCallBackend.h"

#include "KXSimulatedCallBackend.h"
#include "KXSipCallBackend.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

namespace {

// True when the name or one of its parent domains is a domain the simulated deployment
// provisions.
bool isProvisionedBySimulation(const QString& name) {
    QString domain = name.trimmed().toLower();
    while (!domain.isEmpty()) {
        if (SimulatedProvisioning::shared().domain(domain)) {
            return true;
        }
        const int dot = domain.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            break;
        }
        domain = domain.mid(dot + 1);
    }
    return false;
}

} // namespace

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

bool KXCallBackend::belongsToSimulation(const KXUserConfiguration& configuration, const QString& simulatedServerName) {
    const QString host =
        configuration.registrarAddress.isEmpty() ? configuration.proxyAddress : configuration.registrarAddress;
    // Without a SIP account there is nothing to register anywhere.
    return configuration.addressOfRecord().trimmed().isEmpty() || isSimulatedHost(host, simulatedServerName) ||
           isProvisionedBySimulation(host) || isProvisionedBySimulation(configuration.domain);
}

std::shared_ptr<KXCallBackend> KXCallBackend::forConfiguration(const KXUserConfiguration& configuration,
                                                               const std::shared_ptr<SimulatedCallServer>& simulated) {
    if (simulated && belongsToSimulation(configuration, simulated->serverName())) {
        return std::make_shared<KXSimulatedCallBackend>(simulated);
    }
    VQX3Log::info(
        "[%@] %@ talks to the SIP server %@", QStringLiteral("KXCallBackend"), configuration.addressOfRecord(),
        configuration.registrarAddress.isEmpty() ? configuration.proxyAddress : configuration.registrarAddress);
    return KXSipCallBackend::create(configuration);
}
