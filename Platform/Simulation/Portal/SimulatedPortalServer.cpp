/*
 * Sets up a server with one demo portal of three accounts, their rooms and their meetings, then
 * answers lookups on it. Portals sit in a hash under the lower-case host, so portal(), and
 * verify() through it, ignore the case of the host. Planned failures, recorded requests and
 * availability belong to the whole server, not to one portal.
 */
#include "SimulatedPortalServer.h"

SimulatedPortalServer::SimulatedPortalServer() {
    SimulatedPortal demo;
    demo.host = DemoPortalHost;
    struct Person {
        const char* name;
        const char* room;
        const char* number;
        const char* pin;
    };
    const Person people[] = {{"alice", "Alice's Meeting Room", "7100", "4321"},
                             {"bob", "Bob's Meeting Room", "7200", "5432"},
                             {"carol", "Carol's Meeting Room", "7300", "6543"}};
    for (const Person& person : people) {
        const QString account = QLatin1String(person.name) + QStringLiteral("@demo.lorimel.test");
        demo.accounts.insert(account, QLatin1String(person.name) + QStringLiteral("-demo"));
        const QString number = QLatin1String(person.number);
        // Room and meeting share a number: alice gets room-7100 here and meeting 7100 below, which
        // asks for no one-time PIN.
        demo.rooms.insert(account, {{QStringLiteral("room-") + number, QLatin1String(person.room), number,
                                     QLatin1String(person.pin), true}});
        demo.meetings.insert(number, {number, QString(), false});
    }
    // Alice also has a team room, and the demo's planning meeting is on the portal.
    demo.rooms[QStringLiteral("alice@demo.lorimel.test")].append(
        {QStringLiteral("room-7101"), QStringLiteral("Alice's Team Room"), QStringLiteral("7101"),
         QStringLiteral("8765"), false});
    demo.meetings.insert(QStringLiteral("7101"), {QStringLiteral("7101"), QString(), false});
    demo.meetings.insert(QStringLiteral("7000"), {QStringLiteral("7000"), QString(), false});
    addPortal(demo);
}

// Null for an unknown host. The pointer leads into m_portals, so don't keep it across addPortal()
// or removeAllPortals().
SimulatedPortal* SimulatedPortalServer::portal(const QString& host) {
    auto it = m_portals.find(host.toLower());
    return it == m_portals.end() ? nullptr : &it.value();
}

void SimulatedPortalServer::setAvailable(bool available) {
    if (m_available == available) {
        return;
    }
    m_available = available;
    // Walks a copy, so a listener may add or remove listeners while it is being called.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        listener(available);
    }
}

int SimulatedPortalServer::addAvailabilityListener(std::function<void(bool)> listener) {
    const int id = m_nextListener++;
    m_listeners.insert(id, std::move(listener));
    return id;
}

std::optional<int> SimulatedPortalServer::takeFailure(const QString& operation) {
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return std::nullopt;
    }
    // Read before the erase, which invalidates the iterator.
    const int code = it.value();
    m_failures.erase(it);
    return code;
}

int SimulatedPortalServer::count(const QString& operation) const {
    int n = 0;
    for (const auto& request : m_requests) {
        n += request.operation == operation ? 1 : 0;
    }
    return n;
}

bool SimulatedPortalServer::verify(const QString& host, const QString& account, const QString& password) {
    const SimulatedPortal* found = portal(host);
    // value() gives an empty string for an unknown account, which would match an empty password;
    // contains() rules that out.
    return found && !account.isEmpty() && found->accounts.contains(account) &&
           found->accounts.value(account) == password;
}
