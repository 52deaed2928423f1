#include "KXCallBackend.h"

#include "KXSimulatedCallBackend.h"
#include "KXSipAgentModule.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

#include <mutex>

// Where the build put the SIP agent module (written by the build).
extern const char lorimelSipAgentModulePath[];

namespace {

const QString ClassName = QStringLiteral("KXCallBackend");

// In place of a SIP user agent that could not be loaded: registration fails as with a
// server that cannot be reached, and no dialog is placed.
class UnavailableSipBackend : public KXCallBackend {
public:
    explicit UnavailableSipBackend(QString host) : m_host(std::move(host)) {}

    QString serverName() const override { return m_host; }
    QString displayNameForAccount(const QString& address) const override {
        return address.section(QLatin1Char('@'), 0, 0);
    }
    void registerEndpoint(const QString&, const QString&, const std::weak_ptr<SimulatedCallEndpoint>&,
                          RegistrationCompletion completion) override {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion({int(KXErrorConnectionFailure), false});
            }
        });
    }
    int unregisterEndpoint(const QString&, const SimulatedCallEndpoint*) override { return 0; }
    qint64 placeCall(const QString&, const std::weak_ptr<SimulatedCallEndpoint>&, const QString&, bool) override {
        return 0;
    }
    int answerDialog(qint64, const SimulatedCallEndpoint*, bool) override { return KXErrorInvalidState; }
    int rejectDialog(qint64, const SimulatedCallEndpoint*, int, int) override { return KXErrorInvalidState; }
    int hangUpDialog(qint64, const SimulatedCallEndpoint*) override { return KXErrorInvalidState; }
    int holdDialog(qint64, const SimulatedCallEndpoint*, bool) override { return KXErrorInvalidState; }
    int sendDigit(qint64, const SimulatedCallEndpoint*, QChar) override { return KXErrorInvalidState; }
    int changeDialogMedia(qint64, const SimulatedCallEndpoint*, bool) override { return KXErrorInvalidState; }
    int transferDialog(qint64, const SimulatedCallEndpoint*, const QString&) override { return KXErrorInvalidState; }
    int transferToDialog(qint64, qint64, const SimulatedCallEndpoint*) override { return KXErrorInvalidState; }
    SimulatedIncomingCallDetails incomingCallDetails(qint64) const override { return {}; }
    QString dialogCallee(qint64) const override { return QString(); }
    QString dialogCalleeDisplayName(qint64) const override { return QString(); }

private:
    QString m_host;
};

QStringList sipAgentCandidates() {
    return programModuleCandidates(QStringLiteral("LorimelSipAgent"), QString::fromUtf8(lorimelSipAgentModulePath));
}

// The module's entry, loaded once; nothing when it cannot be loaded.
KXSipAgentEntry sipAgentEntry() {
    static KXSipAgentEntry entry = [] {
        QString from;
        QString failure;
        const auto found = reinterpret_cast<KXSipAgentEntry>(
            loadProgramModule(sipAgentCandidates(), KXSipAgentEntryName, &from, &failure));
        if (found) {
            VQX3Log::info("[%@] SIP user agent loaded from %@", ClassName, from);
        } else {
            VQX3Log::error("[%@] Could not load the SIP user agent: %@", ClassName, failure);
        }
        return found;
    }();
    return entry;
}

std::shared_ptr<KXCallBackend> moduleSipBackend(const KXUserConfiguration& configuration) {
    std::shared_ptr<KXCallBackend> made;
    if (const KXSipAgentEntry entry = sipAgentEntry()) {
        entry(configuration, &made);
    }
    return made;
}

std::mutex sipFactoryMutex;
KXCallBackend::SipBackendFactory& sipFactory() {
    static KXCallBackend::SipBackendFactory factory;
    return factory;
}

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

void KXCallBackend::sendTextMessage(const QString&, const QString&, std::function<void(int code)> completion) {
    dispatchMain([completion = std::move(completion)] {
        if (completion) {
            completion(KXErrorNotSupported);
        }
    });
}

namespace {
// By user address, lower case; used on the main thread only.
QHash<QString, std::weak_ptr<KXCallBackend>>& presenceBackends() {
    static QHash<QString, std::weak_ptr<KXCallBackend>> backends;
    return backends;
}
} // namespace

void KXCallBackend::setPresenceBackendOfUser(const QString& userAddress, const std::weak_ptr<KXCallBackend>& backend) {
    presenceBackends().insert(userAddress.trimmed().toLower(), backend);
}

std::shared_ptr<KXCallBackend> KXCallBackend::presenceBackendOfUser(const QString& userAddress) {
    return presenceBackends().value(userAddress.trimmed().toLower()).lock();
}

void KXCallBackend::publishPresence(const QByteArray&, std::function<void(int code)> completion) {
    sendTextMessage(QString(), QString(), std::move(completion));
}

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
    SipBackendFactory factory;
    {
        std::lock_guard lock(sipFactoryMutex);
        factory = sipFactory();
    }
    std::shared_ptr<KXCallBackend> made = factory ? factory(configuration) : moduleSipBackend(configuration);
    if (!made) {
        made = std::make_shared<UnavailableSipBackend>(
            (configuration.registrarAddress.isEmpty() ? configuration.proxyAddress : configuration.registrarAddress)
                .trimmed());
    }
    return made;
}

void KXCallBackend::setSipBackendFactory(SipBackendFactory factory) {
    std::lock_guard lock(sipFactoryMutex);
    sipFactory() = std::move(factory);
}
