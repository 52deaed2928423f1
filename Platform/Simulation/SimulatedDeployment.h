#pragma once

#include "Platform/Foundation/SharedInstances.h"

#include <QString>

#include <memory>

class SimulatedCalendarServer;
class SimulatedCallServer;
class SimulatedConferenceBridge;
class SimulatedProvisioning;

// The whole simulated deployment of this process, behind one control API: the
// domains and users with their provisioning, the call server (registrar, routing,
// remote parties) and its conference bridges. Tests and the demo run drive it here;
// the client-library and SDK stand-ins reach their parts through it.
class SimulatedDeployment {
public:
    static SimulatedDeployment& shared();

    SimulatedProvisioning& provisioning() const;
    std::shared_ptr<SimulatedCallServer> callServer() const;
    // The conference bridge at a number of the call server, or empty.
    std::shared_ptr<SimulatedConferenceBridge> conference(const QString& number) const;

    // The deployment's further stores (directory, presence, messaging, call log, ...):
    // one of each type, made on first use and made afresh whenever the shared instances
    // are reset, so that no test sees another's data.
    template <class Store>
    Store& store() const {
        static SharedSlot<Store> slot;
        return *slot;
    }

    // The demo domain's calendar server, started on first use (on the main thread, once
    // the application exists); null when it cannot listen.
    SimulatedCalendarServer* calendarServer();

    // Keeps what the users add and change on the deployment (their contact lists with
    // the favorites, their conversations and messages, the presence they choose) in
    // files of the folder from now on, as the servers keep their databases, and takes
    // up what an earlier run kept there. Each store takes its file again after a reset
    // of the shared instances only when this is called again.
    void keepUserDataIn(const QString& folder);
    // The data folder's part kept for the deployment: "DemoDeployment" in the
    // application's data folder.
    static QString defaultUserDataFolder();

    // Registers every provisioned SIP account (with its user's display name) with the
    // call server; accounts it already has stay as they are.
    void registerSipAccounts();
    // The demo's far ends: a line that answers, a busy line and a meeting.
    void addDemoParties();

    // --- The demo run ------------------------------------------------------------
    // Marks this process as a demo run: the client library signs the demo user in
    // against the demo deployment without asking for the sign-in steps. The deployment
    // keeps its users' data in the default folder, and the demo's earlier days are
    // added to it once.
    void registerDemoRun();
    bool isDemoRun() const { return m_demoRun; }
    void endDemoRun() { m_demoRun = false; }
    static QString demoEmailAddress();
    static QString demoWebAddress();

private:
    SimulatedDeployment() = default;
    bool m_demoRun = false;
    SimulatedCalendarServer* m_calendarServer = nullptr;
    int m_callWhenAskedListener = 0;
};
