#include "DemoDeployment.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ClientDelegate.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <memory>

namespace {

const QString ClassName = QStringLiteral("DemoDeployment");
// The demo user whose answers stand in for the sign-in window.
const QString DemoEmail = QStringLiteral("alice@demo.lorimel.test");

std::vector<ObserverToken>& observers() {
    static std::vector<ObserverToken> tokens;
    return tokens;
}

const SimulatedSipAccount* demoSipAccount(const QList<SimulatedSipAccount>& accounts) {
    for (const SimulatedSipAccount& account : accounts) {
        if (account.email == DemoEmail) {
            return &account;
        }
    }
    return nullptr;
}

// The demo user's answer to one sign-in step.
void answerStep(int type, const QVariantMap& options, const VQX3WindowManager::LoginStepCompletion& completion) {
    if (!completion) {
        return;
    }
    VQX3Log::info("[%@] Answering sign-in step %d as %@", ClassName, type, DemoEmail);
    const auto accounts = SimulatedProvisioning::shared().sipAccounts();
    switch (type) {
    case VQX3ClientDelegate::StepEmailAddress:
        completion(0, {{QStringLiteral("address"), DemoEmail}});
        break;
    case VQX3ClientDelegate::StepWebAddress:
        completion(0, {{QStringLiteral("address"),
                        QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings")}});
        break;
    case VQX3ClientDelegate::StepCredentials: {
        const QString challenge = options.value(QStringLiteral("challenge")).toString();
        const SimulatedSipAccount* sip = demoSipAccount(accounts);
        if (challenge.contains(SimulatedProvisioning::SipService) && sip) {
            completion(0, {{QStringLiteral("user"), sip->userName}, {QStringLiteral("password"), sip->password}});
        } else {
            completion(
                0, {{QStringLiteral("user"), DemoEmail}, {QStringLiteral("password"), QStringLiteral("alice-demo")}});
        }
        break;
    }
    default:
        // Profile, application mode (the full client), success confirmation.
        completion(0, {});
        break;
    }
}

std::shared_ptr<KXUser> makeDemoUser(const VQXLXSDConfigurationData& data) {
    const QString userName = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString();
    const QString domain = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString();
    for (const SimulatedSipAccount& account : SimulatedProvisioning::shared().sipAccounts()) {
        if (account.userName == userName && account.domain == domain) {
            KXUserConfiguration configuration;
            configuration.userName = account.userName;
            configuration.domain = account.domain;
            configuration.registrarAddress = account.serverAddress;
            configuration.password = account.password;
            return KXUser::create(configuration, SimulatedCallServer::sharedInstance());
        }
    }
    VQX3Log::warn("[%@] No demo SIP account for '%@@%@'", ClassName, userName, domain);
    return nullptr;
}

} // namespace

namespace DemoDeployment {

void prepare(VQX3AppDelegate&) {
    auto server = SimulatedCallServer::sharedInstance();
    for (const SimulatedSipAccount& account : SimulatedProvisioning::shared().sipAccounts()) {
        const QString address = account.userName + QLatin1Char('@') + account.domain;
        if (!server->hasAccount(address)) {
            server->addAccount(address, account.password);
        }
    }
    SimulatedTelephonyDemo::setUp(*server);
    observers().push_back(
        NotificationCenter::defaultCenter().addObserver(VQXLClientDidLoginNotification, [](const Notification&) {
            VQX3Log::info("[%@] signed in as %@", ClassName, DemoEmail);
        }));
    observers().push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [](const Notification& notification) {
            if (static_cast<VQX3ConnectionState>(notification.object.toInt()) == VQX3ConnectionState::Connected) {
                VQX3Log::info("[%@] registered with the demo call server", ClassName);
            }
        }));
}

void attach(VQX3AppDelegate& delegate) {
    if (auto client = delegate.client()) {
        client->setSDKUserFactory(makeDemoUser);
    }
    if (auto windows = delegate.windowManager()) {
        windows->setLoginStepPresenter(answerStep);
    }
}

void tearDown() { observers().clear(); }

} // namespace DemoDeployment
