#include "SimulatedDeployment.h"

#include "Calendar/SimulatedCalendarDemo.h"
#include "Calendar/SimulatedCalendarServer.h"
#include "Provisioning/SimulatedProvisioning.h"
#include "Telephony/SimulatedCallServer.h"
#include "Telephony/SimulatedTelephonyDemo.h"

#include <QCoreApplication>

SimulatedDeployment& SimulatedDeployment::shared() {
    static SimulatedDeployment deployment;
    return deployment;
}

SimulatedProvisioning& SimulatedDeployment::provisioning() const { return SimulatedProvisioning::shared(); }

std::shared_ptr<SimulatedCallServer> SimulatedDeployment::callServer() const {
    return SimulatedCallServer::sharedInstance();
}

std::shared_ptr<SimulatedConferenceBridge> SimulatedDeployment::conference(const QString& number) const {
    return callServer()->conference(number);
}

SimulatedCalendarServer* SimulatedDeployment::calendarServer() {
    if (!m_calendarServer && QCoreApplication::instance()) {
        m_calendarServer = SimulatedCalendarDemo::start(provisioning(), QCoreApplication::instance());
        if (m_calendarServer) {
            QObject::connect(m_calendarServer, &QObject::destroyed, [this] { m_calendarServer = nullptr; });
        }
    }
    return m_calendarServer;
}

void SimulatedDeployment::registerSipAccounts() {
    auto server = callServer();
    for (const SimulatedSipAccount& account : provisioning().sipAccounts()) {
        const QString address = account.userName + QLatin1Char('@') + account.domain;
        if (!server->hasAccount(address)) {
            server->addAccount(address, account.password, account.displayName);
        }
    }
}

void SimulatedDeployment::addDemoParties() { SimulatedTelephonyDemo::setUp(*callServer()); }

void SimulatedDeployment::registerDemoRun() {
    m_demoRun = true;
    registerSipAccounts();
    addDemoParties();
}

QString SimulatedDeployment::demoEmailAddress() { return QStringLiteral("alice@") + SimulatedProvisioning::DemoDomain; }

QString SimulatedDeployment::demoWebAddress() {
    return QStringLiteral("https://provisioning.") + SimulatedProvisioning::DemoDomain +
           QStringLiteral("/lorimel/settings");
}
