/*
 * Checks the contact details screen from two sides. One test posts a message on the simulated
 * server and waits until it has travelled through the messaging service and manager into the
 * screen's label. The other replaces the screen's services with a recorder and reads back the
 * calls that a button click makes, in their order. The shared fixture installs the
 * application-wide hosts and waits for a loaded messaging manager before a test builds its screen.
 */
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/ContactsUI/VQX3ContactsUIInstall.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/MainWindow/VQX3ContactDetailsView.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionRowView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "support/TestSupport.h"
#include "NoGraphSession.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QDBusConnection>
#include <QLabel>

#include <gtest/gtest.h>

namespace {
// The address the messaging service is started for, and so the other participant when a test lets
// somebody write.
const QString alice = QStringLiteral("alice@demo.lorimel.test");

// Returns a reference, so what a test posts goes into the deployment's own server and not into a
// copy.
SimulatedMessagingServer& server() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

// The details of a person show the last message of the conversation with them, as the
// screen's own last-conversation controller reports it to its delegate.
class ContactDetailsLastMessageTest : public testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        // Changes a single answer, that a messaging provider is enabled, and takes the others from
        // the neutral base.
        struct Messaging : VQX3MainWindowHosts::NeutralContactsAndDevices {
            bool anyMessagingProviderEnabled() override { return true; }
        };
        VQX3MainWindowHosts::install(std::make_shared<Messaging>());
        VQX3ContactsUIInstall::install(session);
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
        // Loading needs the event loop, so the wait processes events. If it fails, the fatal
        // assertion in SetUp keeps the test body from running with a manager that is not loaded.
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
        session->messaging = manager;
    }
    // Hosts and notification center are installed for the whole process, so they are taken out
    // again before the next test sets up its own.
    void TearDown() override {
        VQX3MainWindowHosts::resetServices();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    // Uses the id as first name as well, and the mail address as the contact's only address. The
    // messaging side is handed over so that the contact can have its addresses validated.
    VQX3ContactPtr person(const QString& id, const QString& mail) const {
        KXContactData data;
        data.contactId = id;
        data.firstName = id;
        KXContactEmailAddressField field;
        field.address = mail;
        data.emailAddresses.append(field);
        return VQX3Contact::create(KXContact::create(data), false, messaging);
    }
    static QString shown(VQX3ContactDetailsViewController& details) {
        return details.detailView()->recentMessageLabel()->text();
    }

    const std::shared_ptr<NoGraphSession> session = std::make_shared<NoGraphSession>();
    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<KXMessagingService> service;
    // Null until SetUp creates it. The lambda below reads it anew at each call, so messaging can
    // be built earlier, as long as no address is validated before SetUp has run.
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    // The contacts' messaging side: the user's messaging manager.
    const std::shared_ptr<const VQX3ContactsMessaging> messaging = std::make_shared<VQX3ContactsMessaging>(
        [this]() -> std::shared_ptr<VQX3MessagingAddressValidation> { return manager->addressValidation(); });
};

TEST_F(ContactDetailsLastMessageTest, TheLastMessageComesThroughTheScreensOwnLastConversationController) {
    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    QString id;
    // Dave opens the conversation with alice in it. The result 0 means success, and the new
    // conversation's id comes back through the last argument.
    ASSERT_EQ(server().createConversation(dave, {alice}, {}, 0, &id), 0);
    ASSERT_EQ(server().postMessage(id, dave, QStringLiteral("See you at ten"), {}, nullptr), 0);
    // The manager must know the conversation before the screen is built; the server having it is
    // not enough, since it arrives through events.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));

    // The screen gets a fresh session on which no manager is set. The fixture's session, which
    // does carry the manager, is the one that was passed to the installation in SetUp.
    VQX3ContactDetailsViewController withDave(person(QStringLiteral("Dave"), dave), {},
                                              std::make_shared<NoGraphSession>());
    EXPECT_TRUE(TestSupport::runUntil([&] { return shown(withDave) == QStringLiteral("See you at ten"); }))
        << shown(withDave).toStdString();
}
} // namespace

namespace {

// The pane's answers with the messaging layer's last-conversation controller, recording
// what the pane hands it.
class RecordingServices : public VQX3ContactDetailsViewController::Services {
public:
    // The interface passes the controller as a pointer to void, so a plain int will do. Only its
    // identity counts, which setMessagingAddress compares.
    std::shared_ptr<int> controller = std::make_shared<int>(0);
    int made = 0;
    QStringList calls;
    std::shared_ptr<void> lastConversationController(const VQX3ContactPtr&,
                                                     std::function<void(const QString&)>) override {
        // Counts how often a controller is asked for. The callback for new message text is
        // ignored, so no text ever comes from here.
        ++made;
        return controller;
    }
    void setMessagingAddress(const std::shared_ptr<void>& kept, const QString& address, unsigned type) override {
        // The first placeholder becomes 1 if the pane hands back the very controller it was given,
        // and 0 for another one.
        calls << QStringLiteral("follow %1 %2 %3").arg(kept == controller).arg(address).arg(type);
    }
    void startMessaging(const QString& address, unsigned type) override {
        calls << QStringLiteral("start %1 %2").arg(address).arg(type);
    }
};

} // namespace

TEST_F(ContactDetailsLastMessageTest, AMessageButtonTellsTheKeptControllerWhatIsMessagedBeforeTheConversationStarts) {
    auto services = std::make_shared<RecordingServices>();
    // Must be in place before the pane is constructed, because the pane asks for its controller
    // when it is made.
    VQX3ContactDetailsViewController::installServices(services);
    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    KXContactData data;
    data.contactId = QStringLiteral("Dave");
    data.firstName = QStringLiteral("Dave");
    // A messaging address instead of the mail address that person() would set, so that the pane
    // has a messaging row with a button to click.
    data.IMAddresses.append({dave, QStringLiteral("work"), true});
    VQX3ContactDetailsViewController details(VQX3Contact::create(KXContact::create(data), false, messaging), {},
                                             std::make_shared<NoGraphSession>());
    details.resize(380, 600);
    details.show();
    EXPECT_EQ(services->made, 1) << "one controller, made with the pane";
    VQX3HoverButton* button = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (auto* row : details.findChildren<VQX3ContactDetailsSectionRowView*>()) {
            // isVisibleTo(row) asks whether the button is shown within its row, whatever the state
            // of the row's own parents.
            if (row->endpoint().endpointType() == VQX3ContactEndpoint::Messaging &&
                row->actionFirstButton()->isVisibleTo(row)) {
                button = row->actionFirstButton();
            }
        }
        return button != nullptr;
    }));
    button->click();
    // Both calls are made during the click, so no waiting is needed. Exactly two entries also
    // rules out a repeated call.
    ASSERT_EQ(services->calls.size(), 2) << services->calls.join(QLatin1Char('|')).toStdString();
    // The 1 shows that the kept controller was used. The type number at the end of both entries is
    // left open.
    EXPECT_TRUE(services->calls.at(0).startsWith(QStringLiteral("follow 1 ") + dave));
    EXPECT_TRUE(services->calls.at(1).startsWith(QStringLiteral("start ") + dave));
    EXPECT_EQ(services->made, 1) << "the kept controller is used again";
    // The services are shared by all panes, so the recorder is removed for the tests that follow.
    VQX3ContactDetailsViewController::installServices(nullptr);
}
