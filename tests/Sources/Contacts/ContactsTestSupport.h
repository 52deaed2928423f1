#pragma once

// What the contacts tests share: a delegate counting list loads, containers that give a
// client library or a configuration factory, and the user's list with bob in it.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"

#include <memory>

namespace ContactsTestSupport {

class LoadCountingDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// A container whose client library is the one given.
class ClientAssembly : public VQX3Assembly {
public:
    explicit ClientAssembly(std::shared_ptr<VQXLClient> client) : m_client(std::move(client)) {}
    QString assemblyName() const override { return QStringLiteral("ContactsTestClientAssembly"); }
    QList<VQX3Definition> definitions() const override {
        const auto client = m_client;
        return {VQX3Definition::withClass<VQXLClient>(QStringLiteral("client"), VQX3Scope::LazySingleton,
                                                      [client](VQX3Resolution&) { return client; })};
    }

private:
    std::shared_ptr<VQXLClient> m_client;
};

// A container with the application's configuration factory.
class ConfigAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("ContactsTestConfigAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {
            VQX3Definition::withClass<VQX3ConfigFactory>(QStringLiteral("configFactory"), VQX3Scope::LazySingleton)};
    }
};

// Puts the directory's bob into the user's enterprise list.
inline void storeBobInList(const QString& user) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedPersonalContact bob;
    bob.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
    directory.storePersonalContact(user, bob);
}

// The first enterprise contact of the manager's list.
inline VQX3ContactPtr firstEnterpriseContact(const VQX3ContactsManager& manager) {
    for (const auto& contact : manager.contacts()) {
        if (contact->isEnterpriseContact()) {
            return contact;
        }
    }
    return nullptr;
}

} // namespace ContactsTestSupport
