#pragma once

// What the contacts tests share: a delegate counting list loads, the user's list with
// bob in it, and a manager over a loaded contact service.

#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3NotificationsInstall.h"
#include "fixtures/ComponentAssembly/DefaultContainerContactsSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace ContactsTestSupport {

// A manager reading the configuration of the test's default container.
inline std::shared_ptr<VQX3ContactsManager> managerOverDefaultContainer() {
    return TestSupport::contactsManagerOverDefaultContainer();
}

class LoadCountingDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// A party of the search manager that writes down what it hears.
class RecordingSearchParty : public VQX3ContactsSearchManagerDelegate {
public:
    QStringList heard;
    QList<VQX3ContactPtr> local;
    QList<VQX3ContactPtr> enterprise;
    std::optional<Error> localError;
    std::optional<Error> enterpriseError;
    void contactsSearchManagerDidStartLocalSearch() override { heard << QStringLiteral("startLocal"); }
    void contactsSearchManagerDidStartEnterpriseSearch() override { heard << QStringLiteral("startEnterprise"); }
    void contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                   const std::optional<Error>& error) override {
        heard << (error ? QStringLiteral("localFailed") : QStringLiteral("local"));
        local = contacts;
        localError = error;
    }
    void contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                        const std::optional<Error>& error) override {
        heard << (error ? QStringLiteral("enterpriseFailed") : QStringLiteral("enterprise"));
        enterprise = contacts;
        enterpriseError = error;
    }
    void contactsSearchManagerDidCancelSearch() override { heard << QStringLiteral("cancel"); }
    bool heardBoth(qsizetype from) const {
        const auto tail = heard.mid(from);
        return tail.contains(QStringLiteral("local")) && tail.contains(QStringLiteral("enterprise"));
    }
    // The ENTERPRISE part answered, with results or a failure.
    bool enterpriseAnswered() const {
        return heard.contains(QStringLiteral("enterprise")) || heard.contains(QStringLiteral("enterpriseFailed"));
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

// A manager over the user's contact service (bob in the list, the address book in the
// named file of the test's home), loaded by loadFor() over the default container's
// session or the one given (which the test keeps: the manager holds it weakly).
class LoadedManagerTest : public testing::Test {
protected:
    void
    loadFor(const QString& user, const QString& addressBookFile,
            const std::shared_ptr<VQX3ContactsSession>& session = TestSupport::contactsSessionOverDefaultContainer()) {
        // The manager's alerts show through the alert handler, as in the program.
        VQX3NotificationsInstall::install();
        storeBobInList(user);
        service = KXContactService::create(user, TestSupport::homeDirectory() + QLatin1Char('/') + addressBookFile);
        manager = std::make_shared<VQX3ContactsManager>(session);
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }

    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<LoadCountingDelegate> delegate = std::make_shared<LoadCountingDelegate>();
};

// The same with a shown main window for the manager's alerts, closed after each test.
class LoadedManagerWithWindowTest : public LoadedManagerTest {
protected:
    void loadWithWindowFor(const QString& user, const QString& addressBookFile) {
        loadFor(user, addressBookFile);
        window.setObjectName(VQX3MainWindowIdentifier);
        window.resize(480, 320);
        window.show();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        TestSupport::processEvents();
    }

    VQX3BaseWindow window;
};

} // namespace ContactsTestSupport
