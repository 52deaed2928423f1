#include "VQXLClient.h"

#include "VQXLClientDelegate.h"
#include "VQXLClientIdentityManager.h"
#include "VQXLConfigurationManager.h"
#include "VQXLConfigurationProcessManager.h"
#include "VQXLConfigurationRetriever.h"
#include "VQXLConfigurationUpdateManager.h"
#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLCredentialServiceNames.h"
#include "VQXLDeviceData.h"
#include "VQXLErrorDomains.h"
#include "VQXLSignInFlow.h"
#include "VQXLUserAgentInfoGenerator.h"
#include "VQXLUserData.h"
#include "VQXLXSDConfigurationData.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QStandardPaths>

namespace {

QString stateFolder(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + name;
}

} // namespace

VQXLClient::VQXLClient(std::shared_ptr<VQXLDeviceData> deviceData)
    : m_deviceData(std::move(deviceData)), m_mediator(VQXLCredentialMediator::create()),
      m_configurationManager(std::make_shared<VQXLConfigurationManager>(m_mediator)),
      m_processManager(std::make_shared<VQXLConfigurationProcessManager>()),
      m_identityManager(std::make_shared<VQXLClientIdentityManager>()),
      m_flow(std::make_unique<VQXLSignInFlow>(*this)) {
    m_configurationManager->setUserAgentInfoGenerator(
        std::make_shared<VQXLUserAgentInfoGenerator>(m_deviceData ? m_deviceData->appVersion() : nullptr));
    m_updateManager = std::make_shared<VQXLConfigurationUpdateManager>(*this);
    std::weak_ptr<int> alive = m_alive;
    m_processManager->setRunner([this, alive](int method, const QVariantMap& arguments) {
        if (!alive.expired()) {
            startInteractiveReconfigurationWithConfigurationMethod(method, arguments);
        }
    });
    m_configurationManager->setChangeHandler([this, alive](int source) {
        if (alive.expired()) {
            return;
        }
        const auto data = m_configurationManager->configurationData();
        notifyDelegate(
            [data, source](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidChangeConfiguration(c, data, source); });
    });
}

VQXLClient::~VQXLClient() = default;

QString VQXLClient::logDirectoryPath() { return stateFolder(QStringLiteral("Logs")); }

QString VQXLClient::crashDirectoryPath() { return stateFolder(QStringLiteral("Crashes")); }

QString VQXLClient::reportDirectoryPath() { return stateFolder(QStringLiteral("Reports")); }

int VQXLClient::applicationMode() const { return m_configurationManager->applicationMode(); }

bool VQXLClient::userSIPEnabled() const {
    return m_configurationManager->configurationData()
        ->valueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"))
        .toBool();
}

QList<QSslCertificate> VQXLClient::certificates() const {
    return VQXLConfigurationRetriever::additionalCaCertificates();
}

void VQXLClient::notifyDelegate(std::function<void(VQXLClientDelegate&, VQXLClient&)> call) {
    std::weak_ptr<int> alive = m_alive;
    dispatchMain([this, alive, call] {
        if (alive.expired()) {
            return;
        }
        if (const auto delegate = m_delegate.lock()) {
            call(*delegate, *this);
        }
    });
}

void VQXLClient::startInitializationWithUserData(const std::shared_ptr<VQXLUserData>& userData) {
    if (m_state != VQXLClientState::Initial) {
        VQX3Log::warn("[%@] Cannot start initialization in state %d.", ClassName, static_cast<int>(m_state));
        return;
    }
    m_userData = userData;
    m_state = VQXLClientState::Configuring;
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartInitialization(c); });
    std::weak_ptr<int> alive = m_alive;
    m_mediator->load([this, alive] {
        if (alive.expired()) {
            return;
        }
        const bool stored = m_configurationManager->hasStoredConfiguration();
        if (stored && !m_configurationManager->load()) {
            m_state = VQXLClientState::Initial;
            const Error error(VQXLClientConfigurationErrorDomain, VQXLClientConfigurationErrorInvalidConfiguration,
                              QStringLiteral("The stored configuration cannot be read."));
            notifyDelegate([error](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStopInitialization(c, error); });
            return;
        }
        m_configurationManager->restorePasswordsFromCaches();
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishInitialization(c); });
        if (stored) {
            m_flow->startLogin();
        } else {
            m_flow->startConfiguration(m_processManager->configurationMethod(), m_processManager->startingArguments());
        }
    });
}

void VQXLClient::startInteractiveReconfigurationWithConfigurationMethod(int method, const QVariantMap& arguments) {
    if (m_state == VQXLClientState::SignedIn) {
        VQX3Log::warn("[%@] Cannot start a configuration while signed in.", ClassName);
        return;
    }
    m_flow->startConfiguration(method, arguments);
}

void VQXLClient::initializeAsZRWithArguments(const QVariantMap& arguments) {
    startInteractiveReconfigurationWithConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress,
                                                           arguments);
}

void VQXLClient::startCloudGimloConfigurationWithEmailAddress(const QString& emailAddress, const QUrl& portalURL) {
    if (m_state == VQXLClientState::SignedIn) {
        VQX3Log::warn("[%@] Cannot start a configuration while signed in.", ClassName);
        return;
    }
    m_flow->startGimloConfiguration(emailAddress, portalURL);
}

void VQXLClient::setConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    if (!data) {
        return;
    }
    m_configurationManager->setConfigurationData(data);
    if (!m_configurationManager->settingsUrl().isEmpty()) {
        const QVariantMap arguments{{QStringLiteral("settingsFileUrl"), m_configurationManager->settingsUrl()}};
        notifyDelegate([arguments](VQXLClientDelegate& d, VQXLClient& c) {
            d.clientDidRequestPermissionToSaveConfiguration(c, arguments, [](bool) {});
        });
    }
}

void VQXLClient::removeRazuRuNamedData() {
    m_configurationManager->clearGimloConfigurationData();
    m_mediator->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal)->clear();
}

void VQXLClient::finishLogin() {
    m_state = VQXLClientState::SignedIn;
    const auto data = m_configurationManager->configurationData();
    if (!m_sdkClient && m_sdkClientFactory) {
        m_sdkClient = m_sdkClientFactory();
        if (m_sdkClient) {
            notifyDelegate(
                [sdk = m_sdkClient](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCreateKXClient(c, sdk); });
        }
    }
    std::shared_ptr<KXUser> user = m_userFactory ? m_userFactory(*data) : nullptr;
    notifyDelegate([user](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishLogin(c, user); });
    const QString account = m_mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip)->account();
    if (const auto days = SimulatedProvisioning::shared().certificateExpiryForAccount(account)) {
        m_identityManager->reportExpiryInDays(*days);
    }
}

void VQXLClient::shutdownSDKClient() {
    if (auto sdk = std::exchange(m_sdkClient, nullptr)) {
        notifyDelegate([sdk](VQXLClientDelegate& d, VQXLClient& c) { d.clientWillShutdownKXClient(c, sdk); });
    }
}

void VQXLClient::logout() { logoutWithCompletionHandler({}); }

void VQXLClient::logoutWithCompletionHandler(LogoutCompletion completion) {
    logoutInternal(std::move(completion), false);
}

void VQXLClient::logoutInternal(LogoutCompletion completion, bool quiet) {
    std::weak_ptr<int> alive = m_alive;
    auto finish = [this, alive, completion] {
        if (!alive.expired() && completion) {
            completion(*this);
        }
    };
    if (m_state != VQXLClientState::SignedIn && m_state != VQXLClientState::Configuring) {
        dispatchMain(finish);
        return;
    }
    m_flow->abandon();
    m_updateManager->stopTimer();
    m_updateManager->cancelPendingOperations();
    m_state = VQXLClientState::Initial;
    m_lastLogoutDate = Clock::current().now();
    if (!quiet) {
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartLogout(c); });
    }
    shutdownSDKClient();
    if (!quiet) {
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishLogout(c); });
    }
    dispatchMain(finish);
}

void VQXLClient::relogin() {
    logoutWithCompletionHandler([](VQXLClient& client) { client.startInitializationWithUserData(client.m_userData); });
}

void VQXLClient::wipeConfigurationWithCompletionHandler(std::function<void()> completion) {
    m_flow->abandon();
    m_updateManager->stopTimer();
    m_state = VQXLClientState::Initial;
    shutdownSDKClient();
    m_configurationManager->wipe();
    m_identityManager->wipe();
    std::weak_ptr<int> alive = m_alive;
    m_mediator->removeAll([alive, completion] {
        if (!alive.expired() && completion) {
            completion();
        }
    });
}

void VQXLClient::shutdown() {
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartShutdown(c); });
    logoutInternal({}, true);
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishShutdown(c); });
}
