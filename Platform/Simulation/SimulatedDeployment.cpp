#include "SimulatedDeployment.h"

#include "RoomSystems/SimulatedDrovikLink.h"
#include "SimulatedDemoHistory.h"

#include "CallLog/SimulatedCallLogServer.h"
#include "Messaging/SimulatedMessagingServer.h"

#include "RoomSystems/SimulatedRoomSystems.h"

#include "Directory/SimulatedDirectory.h"

#include "Presence/SimulatedPresenceServer.h"

#include "Calendar/SimulatedCalendarDemo.h"
#include "Calendar/SimulatedCalendarServer.h"
#include "Provisioning/SimulatedProvisioning.h"
#include "Telephony/SimulatedCallFeatures.h"
#include "Telephony/SimulatedCallServer.h"
#include "Storage/SimulatedStateFile.h"
#include "Telephony/SimulatedTelephonyDemo.h"

#include "Platform/Foundation/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

SimulatedDeployment& SimulatedDeployment::shared() {
    static SimulatedDeployment deployment;
    return deployment;
}

SimulatedProvisioning& SimulatedDeployment::provisioning() const { return SimulatedProvisioning::shared(); }

std::shared_ptr<SimulatedCallServer> SimulatedDeployment::callServer() const {
    // The deployment owns its call server: made on first use, and a new, empty one after
    // every reset of the shared instances.
    static GuardedSharedSlot<std::shared_ptr<SimulatedCallServer>> slot;
    const auto lock = slot.lock();
    return slot.made([] { return std::make_shared<SimulatedCallServer>(); });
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
        // The numbers the directory lists for the user ring the user's line.
        for (const auto& person :
             store<SimulatedDirectory>().search(account.email, SimulatedDirectoryMatch::Handle, 1)) {
            server->addAccountNumber(address, person.workPhone);
            server->addAccountNumber(address, person.mobilePhone);
        }
        // The mailbox answers at the provisioned voicemail number (the user's own, else
        // the domain's).
        const QString key = QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber");
        const SimulatedUser* user = provisioning().user(account.email);
        const SimulatedDomain* domain = provisioning().domain(account.domain);
        const QString number = user && user->settings.contains(key) ? user->settings.value(key).toString()
                               : domain                             ? domain->settings.value(key).toString()
                                                                    : QString();
        if (!number.isEmpty() && server->voicemailNumber(address).isEmpty()) {
            server->setVoicemailNumber(address, number);
        }
    }
}

void SimulatedDeployment::addDemoParties() {
    // Bob is the colleague who calls back.
    QString bob;
    for (const SimulatedSipAccount& account : provisioning().sipAccounts()) {
        if (account.email.compare(QStringLiteral("bob@") + SimulatedProvisioning::DemoDomain, Qt::CaseInsensitive) ==
            0) {
            bob = account.userName + QLatin1Char('@') + account.domain;
        }
    }
    SimulatedTelephonyDemo::setUp(*callServer(), bob, QStringLiteral("Bob Brennan"));
    // Bob also calls whoever asks him for a call in a message (one listener, however
    // often the demo parties are set up).
    if (!bob.isEmpty()) {
        auto& messaging = store<SimulatedMessagingServer>();
        messaging.removeListener(m_callWhenAskedListener);
        m_callWhenAskedListener = SimulatedTelephonyDemo::callWhenAskedInMessage(
            messaging, callServer(), QStringLiteral("bob@") + SimulatedProvisioning::DemoDomain, bob,
            QStringLiteral("Bob Brennan"));
    }
    // A colleague who is not signed in here answers elsewhere after a few rings.
    for (const SimulatedSipAccount& account : provisioning().sipAccounts()) {
        SimulatedRemotePartyScript elsewhere;
        elsewhere.displayName = account.displayName;
        elsewhere.alertDelay = 0.3;
        elsewhere.answerDelay = 3.0;
        callServer()->setAbsentAnswer(account.userName + QLatin1Char('@') + account.domain, elsewhere);
    }
    // The demo user's line has the call features to try.
    for (const SimulatedSipAccount& account : provisioning().sipAccounts()) {
        if (account.email.compare(demoEmailAddress(), Qt::CaseInsensitive) == 0) {
            const QString user = account.userName + QLatin1Char('@') + account.domain;
            callServer()->callFeatures().addDemoFeatures(user);
            // Two meeting rooms near the desktop for the Tovrel menu.
            if (store<SimulatedRoomSystems>().roomSystems().isEmpty()) {
                store<SimulatedRoomSystems>().addDemoRoomSystems();
            }
            // The same rooms answer a conference's room-system link.
            if (store<SimulatedDrovikLink>().roomSystems().isEmpty()) {
                for (const auto& room : store<SimulatedRoomSystems>().roomSystems()) {
                    store<SimulatedDrovikLink>().addRoomSystem(room);
                }
            }
            store<SimulatedPresenceServer>().startDemoActivity(
                user, {{QStringLiteral("bob@") + account.domain, QStringLiteral("Bob Brennan")},
                       {QStringLiteral("carol@") + account.domain, QStringLiteral("Carol Castillo")},
                       {QStringLiteral("dmitri@") + account.domain, QStringLiteral("Dmitri Dvorak")}});
            // The colleagues answer the user's messages.
            store<SimulatedMessagingServer>().setAutoReply(QStringLiteral("carol@") + account.domain, true);
            // The calls and conversations of the user's earlier days.
            SimulatedDemoHistory::addCalls(store<SimulatedCallLogServer>(), user, Clock::current().now());
            SimulatedDemoHistory::addConversations(store<SimulatedMessagingServer>(), user, account.domain);
            // Those colleagues are in the user's contact list, Bob among the favourites; once,
            // so that what the user then changes stays as it is.
            auto& directory = store<SimulatedDirectory>();
            if (!directory.hasPersonalContactList(user)) {
                for (const char* uid : {"bob", "carol", "dmitri"}) {
                    SimulatedPersonalContact colleague;
                    colleague.person = directory.search(QLatin1String(uid), SimulatedDirectoryMatch::Handle).value(0);
                    colleague.favorite = colleague.person.uid == QLatin1String("bob");
                    if (colleague.favorite) {
                        colleague.rank = 10000;
                    }
                    if (!colleague.person.uid.isEmpty()) {
                        directory.storePersonalContact(user, colleague);
                    }
                }
            }
        }
    }
}

void SimulatedDeployment::keepUserDataIn(const QString& folder) {
    const QDir dir(folder);
    store<SimulatedDirectory>().keepPersonalContactsIn(dir.filePath(QStringLiteral("Contacts.json")));
    store<SimulatedMessagingServer>().keepConversationsIn(dir.filePath(QStringLiteral("Messaging.json")));
    store<SimulatedPresenceServer>().keepPublishedIn(dir.filePath(QStringLiteral("Presence.json")));
}

QString SimulatedDeployment::defaultUserDataFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("DemoDeployment"));
}

void SimulatedDeployment::registerDemoRun() {
    // The demo data of a first start is seeded with each file written once.
    const SimulatedStateFile::Batch batch;
    m_demoRun = true;
    keepUserDataIn(defaultUserDataFolder());
    registerSipAccounts();
    addDemoParties();
}

QString SimulatedDeployment::demoEmailAddress() { return QStringLiteral("alice@") + SimulatedProvisioning::DemoDomain; }

QString SimulatedDeployment::demoWebAddress() {
    return QStringLiteral("https://provisioning.") + SimulatedProvisioning::DemoDomain +
           QStringLiteral("/lorimel/settings");
}
