#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "Sources/MainWindow/VQX3ContactDetailsView.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Messaging/VQX3LastConversationController.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QLabel>

#include <gtest/gtest.h>

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");

SimulatedMessagingServer& server() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

// The details of a person show the last message of the conversation with them, as the
// screen's own last-conversation controller reports it to its delegate.
class ContactDetailsLastMessageTest : public testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        struct Messaging : VQX3MainWindowHosts::NeutralContactsAndDevices {
            bool anyMessagingProviderEnabled() override { return true; }
        };
        VQX3MainWindowHosts::install(std::make_shared<Messaging>());
        VQX3ContactsUIInstall::install();
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service);
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
        VQX3LastConversationController::setMessagingManagerSource([this] { return manager; });
        VQX3ContactUtils::setMessagingManagerSource(
            [this]() -> std::shared_ptr<VQX3MessagingAddressValidation> { return manager->addressValidation(); });
    }
    void TearDown() override {
        VQX3MainWindowHosts::resetServices();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    static VQX3ContactPtr person(const QString& id, const QString& mail) {
        KXContactData data;
        data.contactId = id;
        data.firstName = id;
        KXContactEmailAddressField field;
        field.address = mail;
        data.emailAddresses.append(field);
        return VQX3Contact::create(KXContact::create(data), false);
    }
    static QString shown(VQX3ContactDetailsViewController& details) {
        return details.detailView()->recentMessageLabel()->text();
    }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

TEST_F(ContactDetailsLastMessageTest, TheLastMessageComesThroughTheScreensOwnLastConversationController) {
    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    QString id;
    ASSERT_EQ(server().createConversation(dave, {alice}, {}, 0, &id), 0);
    ASSERT_EQ(server().postMessage(id, dave, QStringLiteral("See you at ten"), {}, nullptr), 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));

    VQX3ContactDetailsViewController withDave(person(QStringLiteral("Dave"), dave), {});
    EXPECT_TRUE(TestSupport::runUntil([&] { return shown(withDave) == QStringLiteral("See you at ten"); }))
        << shown(withDave).toStdString();
}
} // namespace
