#include "CallLogEntries.h"

#include "Sources/CallHistory/VQX3CallLogConversationMenu.h"
#include "Sources/CallHistory/VQX3CallLogMessaging.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace contact_menus {

using namespace CallLogEntries;

using Action = VQX3ContactContextMenuController::Action;

VQX3ContactPtr carolWithMail() {
    KXContactData data;
    data.contactId = QStringLiteral("carol-1");
    data.firstName = QStringLiteral("Carol");
    data.lastName = QStringLiteral("Chen");
    data.phoneNumbers = {{QStringLiteral("5001"), KXContactPhoneNumberType::Work, true, true}};
    data.emailAddresses.append({QStringLiteral("carol@lorimel.test"), KXContactEmailAddressType::Work, true});
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false);
}

// The messaging server as the contacts see it: enabled and available while messaging
// is, reaching every address.
struct FakeProviders : VQX3MessagingAddressValidation {
    explicit FakeProviders(const bool& enabled) : enabled(enabled) {}
    bool serviceAvailable() const override { return enabled; }
    void validateContacts(const QList<std::shared_ptr<VQX3Contact>>&, std::function<void()> done) override { done(); }
    QList<unsigned> prioritizedAvailableProviderTypes() const override {
        return enabled ? QList<unsigned>{0u} : QList<unsigned>();
    }
    bool serviceAvailableForProviderType(unsigned type) const override { return enabled && type == 0; }
    QList<unsigned> enabledProviderTypes() const override { return {0u}; }
    QStringList locallyValidatedAddresses(const QStringList& addresses, unsigned) const override { return addresses; }
    const bool& enabled;
};

// Messaging as the history sees it through its hooks: two conversations with Carol.
struct FakeMessaging {
    struct Answers : VQX3CallLogMessaging::Hooks {
        explicit Answers(FakeMessaging& fake) : fake(fake) {}
        bool isAnyMessagingProviderEnabled() const override { return fake.enabled; }
        bool isMessagingAvailable() const override { return fake.enabled; }
        void getAllConversationForContact(const std::shared_ptr<VQX3Contact>&,
                                          VQX3CallLogMessaging::ConversationsHandler handler) const override {
            QMetaObject::invokeMethod(
                qApp, [&fake = fake, handler] { handler(fake.conversations, std::nullopt); }, Qt::QueuedConnection);
        }
        void openConversationWindowForConversationId(const QString& id) const override { fake.opened.append(id); }
        void createConversationForProviderType(unsigned, const QString& address,
                                               const std::shared_ptr<VQX3Contact>&) const override {
            fake.created.append(address);
        }
        std::shared_ptr<void> openLastConversation(const std::shared_ptr<VQX3Contact>& contact, const QString& address,
                                                   unsigned providerType,
                                                   const std::shared_ptr<void>& earlier) const override {
            if (earlier) {
                fake.reused.append(earlier);
            }
            fake.lastConversations.append({contact ? contact->contactId() : QString(), address, providerType});
            return std::make_shared<int>(0);
        }
        FakeMessaging& fake;
    };
    FakeMessaging() {
        VQX3ContactUtils::setMessagingManagerSource(
            [providers = std::make_shared<FakeProviders>(enabled)] { return providers; });
        VQX3CallLogMessaging::install(std::make_shared<Answers>(*this));
    }
    ~FakeMessaging() {
        VQX3CallLogMessaging::install(nullptr);
        VQX3ContactUtils::setMessagingManagerSource({});
    }

    bool enabled = true;
    QList<VQX3CallLogConversation> conversations{
        {QStringLiteral("older"), QDateTime::currentDateTime().addDays(-2), QStringLiteral("Budget")},
        {QStringLiteral("newer"), QDateTime::currentDateTime().addSecs(-60), QStringLiteral("Launch")}};
    QStringList opened;
    QStringList created;
    struct LastConversation {
        QString contactId;
        QString address;
        unsigned providerType;
    };
    QList<LastConversation> lastConversations;
    QList<std::shared_ptr<void>> reused;
};

struct RowRecorder : VQX3CallLogViewDelegate {
    void showCallLogDetails(quint64) override {}
    void audioCallForCallLogWithIndex(quint64) override {}
    void videoCallForCallLogWithIndex(quint64) override {}
    void imForCallLogWithIndex(quint64 row) override { messages.append(row); }
    void showConversationListForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override {
        lists.append(row);
        listContact = contact;
    }
    QList<quint64> messages, lists;
    std::shared_ptr<VQX3Contact> listContact;
};

TEST(ContactMenus, EachMenuTypeOffersItsChoicesAndAnUnknownPartyItsOwnNumber) {
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 4, QStringLiteral("5002"), QDateTime::currentDateTime()));
    struct Case {
        int menuType;
        std::shared_ptr<VQX3Contact> contact;
        QList<Action> actions;
        QString firstAddress;
    };
    const auto carol = carolWithMail();
    const QList<Case> cases{
        {0, nullptr, {Action::AudioCall}, QStringLiteral("5002")},
        {1, nullptr, {Action::VideoCall}, QStringLiteral("5002")},
        {3,
         nullptr,
         {Action::AudioCall, Action::VideoCall, Action::Details, Action::RemoveFromHistory},
         QStringLiteral("5002")},
        {3,
         carol,
         {Action::AudioCall, Action::VideoCall, Action::Message, Action::Details, Action::RemoveFromHistory},
         QStringLiteral("5001")},
    };
    for (const auto& c : cases) {
        const auto entries = VQX3ContactContextMenuController::entriesForContact(c.contact, item, c.menuType);
        QList<Action> actions;
        for (const auto& e : entries) {
            actions.append(e.action);
        }
        EXPECT_EQ(actions, c.actions) << c.menuType << bool(c.contact);
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.first().address, c.firstAddress);
    }
}

// Outside the full client the numbers are listed but cannot be called.
TEST(ContactMenus, TheNumbersAreDisabledOutsideTheFullClient) {
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 4, QStringLiteral("5002"), QDateTime::currentDateTime()));
    for (const auto mode :
         {VQXLApplicationMode::Full, VQXLApplicationMode::NamedMeetingOnly, VQXLApplicationMode::Guest}) {
        auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        client->configurationManager()->setApplicationMode(mode);
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
             std::make_shared<TestSupport::ComponentAssembly<VQX3CallSessionManager>>(
                 QStringLiteral("callSessionManager"))})
            ->makeDefault();
        for (const int type : {0, 1, 3}) {
            const auto entries = VQX3ContactContextMenuController::entriesForContact(nullptr, item, type);
            ASSERT_FALSE(entries.isEmpty());
            EXPECT_EQ(entries.first().action, type == 1 ? Action::VideoCall : Action::AudioCall);
            EXPECT_EQ(entries.first().enabled, mode == VQXLApplicationMode::Full) << int(mode) << type;
        }
        VQX3ContactContextMenuController menu(nullptr, item, 0, {});
        ASSERT_FALSE(menu.entryButtons().isEmpty());
        EXPECT_EQ(menu.entryButtons().first()->isEnabled(), mode == VQXLApplicationMode::Full);
    }
    VQX3Container::resetDefaultContainer();
}

TEST(ContactMenus, APickedNumberIsDialledAndTheListScrollsAgainOnceTheMenuCloses) {
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    auto manager = std::make_shared<VQX3CallLogsManager>();
    auto dave = std::make_shared<KXCallLogItem>(
        *entry(20, 3, QStringLiteral("5002"), QDateTime::currentDateTime().addSecs(-600)));
    manager->callLogServiceDidLoad(nullptr, {dave}, 0);
    QWidget window;
    window.resize(480, 300);
    auto* list = new VQX3CallLogsListView(manager, &window);
    list->resize(480, 300);
    window.show();
    QList<QPair<QString, bool>> dialled;
    list->setCallStarter([&](const QString& number, bool video, bool) { dialled.append({number, video}); });
    VQX3CallLogItemPtr shown;
    list->setDetailsHandler([&](const VQX3CallLogItemPtr& item) { shown = item; });
    ASSERT_EQ(list->rows().size(), 1);

    // The video button's right click: the numbers to video call.
    list->showVideoCallMenuForContact(nullptr, 0);
    auto* menu = list->contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isMenuOpen());
    EXPECT_FALSE(list->scrollView()->scrollingEnabled());
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->menuWindow()->isVisible(); }));
    menu->menuWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-contact-menu.png")));
    ASSERT_EQ(menu->entryButtons().size(), 1);
    QTest::mouseClick(menu->entryButtons().first(), Qt::LeftButton);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled.first(), qMakePair(QStringLiteral("5002"), true));
    EXPECT_FALSE(menu->isMenuOpen());
    EXPECT_TRUE(list->scrollView()->scrollingEnabled());

    // The full menu; opening it closes nothing else open, and "Show details" opens them.
    list->showMoreInfoForCallLogWithContact(nullptr, 0);
    auto* full = list->contextMenu();
    ASSERT_TRUE(full);
    const auto entries = full->entries();
    const auto details =
        std::find_if(entries.cbegin(), entries.cend(), [](const auto& e) { return e.action == Action::Details; });
    ASSERT_NE(details, entries.cend());
    full->choose(details - entries.cbegin());
    EXPECT_EQ(shown, manager->callLogItemForRow(0));
    VQX3CallLogItem::setCallGatesProvider({});
}

TEST(ContactMenus, TheMessageButtonShowsWithMessagingAndOpensTheNewestConversation) {
    FakeMessaging messaging;
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 3, QStringLiteral("5001"), QDateTime::currentDateTime()));
    RowRecorder recorder;
    VQX3CallLogRowView row;
    row.configureForHistoryWithCallLogItem(item, 4, &recorder, carolWithMail());
    row.resize(640, 38);
    row.show();
    EXPECT_FALSE(row.imButton()->isHidden());
    EXPECT_TRUE(row.imButton()->isEnabled());
    EXPECT_EQ(row.imButtonTooltip(), QStringLiteral("carol@lorimel.test"));
    QTest::mouseClick(row.imButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.messages, QList<quint64>{4});
    QTest::mouseClick(row.imButton(), Qt::RightButton);
    EXPECT_EQ(recorder.lists, QList<quint64>{4});
    // Without a messaging address the button is there but off; without a provider it goes.
    row.configureForHistoryWithCallLogItem(item, 4, &recorder, nullptr);
    EXPECT_FALSE(row.imButton()->isEnabled());
    EXPECT_EQ(row.imButtonTooltip(), QStringLiteral("Contact does not have a messaging address"));
    messaging.enabled = false;
    row.updateImButton();
    EXPECT_TRUE(row.imButton()->isHidden());

    // Messaging finds the last conversation with the party: for the party's default
    // address unless one was picked; a party without an address asks nothing.
    messaging.enabled = true;
    EXPECT_TRUE(VQX3CallLogMessaging::openLastConversation(carolWithMail())) << "the lookup to keep";
    auto lookup =
        VQX3CallLogMessaging::openLastConversation(carolWithMail(), QStringLiteral("carol.chen@lorimel.test"), 2);
    lookup = VQX3CallLogMessaging::openLastConversation(VQX3Contact::create(KXContact::create(KXContactData{}), false));
    EXPECT_FALSE(lookup);
    ASSERT_EQ(messaging.lastConversations.size(), 2);
    EXPECT_EQ(messaging.lastConversations.at(0).contactId, QStringLiteral("carol-1"));
    EXPECT_EQ(messaging.lastConversations.at(0).address, QStringLiteral("carol@lorimel.test"));
    EXPECT_EQ(messaging.lastConversations.at(0).providerType, 0u);
    EXPECT_EQ(messaging.lastConversations.at(1).address, QStringLiteral("carol.chen@lorimel.test"));
    EXPECT_EQ(messaging.lastConversations.at(1).providerType, 2u);
}

TEST(ContactMenus, AHoveredRowTurnsOrangeWithWhiteTextsAndHidesItsDuration) {
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 1, QStringLiteral("5001"), QDateTime::currentDateTime()));
    RowRecorder recorder;
    VQX3CallLogRowView row;
    row.configureForHistoryWithCallLogItem(item, 0, &recorder, carolWithMail());
    row.resize(640, 38);
    row.show();
    const auto colour = [](const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); };
    EXPECT_FALSE(row.avatarImageView()->image().isNull());
    EXPECT_FALSE(row.presenceImageView()->isHidden()) << "a contact of the list shows its presence";
    EXPECT_EQ(row.nameLabelView()->palette().color(QPalette::WindowText), colour("VQX3PresenceRed"));
    row.setHovered(true);
    EXPECT_EQ(row.palette().color(QPalette::Window), colour("VQX3MidOrange"));
    EXPECT_EQ(row.nameLabelView()->palette().color(QPalette::WindowText), colour("VQX3White"));
    EXPECT_TRUE(row.durationLabel()->isHidden());
    // The strip's buttons are pictures, named in words for a screen reader.
    for (VQX3HoverButton* button : {row.audioButton(), row.moreInfoButton()}) {
        EXPECT_FALSE(button->normalImage().isNull()) << button->objectName().toStdString();
        EXPECT_FALSE(button->hoverImage().isNull()) << button->objectName().toStdString();
        EXPECT_TRUE(button->buttonTitle().isEmpty()) << button->objectName().toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
    }
    row.grab().save(QDir::temp().filePath(QStringLiteral("lorimel-history-row-hover.png")));
    row.setHovered(false);
    EXPECT_EQ(row.palette().color(QPalette::Window), colour("VQX3White"));
    EXPECT_EQ(row.nameLabelView()->palette().color(QPalette::WindowText), colour("VQX3PresenceRed"));
    EXPECT_FALSE(row.durationLabel()->isHidden());
    row.setSelected(true);
    EXPECT_EQ(row.palette().color(QPalette::Window), colour("VQX3LightGray"));
}

TEST(ContactMenus, TheConversationMenuListsTheNewestFirstAndStartsANewOneLast) {
    FakeMessaging messaging;
    VQX3CallLogConversationMenu menu(carolWithMail(), 2);
    VQX3CallLogConversationMenu* ready = nullptr;
    quint64 index = 0;
    menu.configure([&](VQX3CallLogConversationMenu* m, quint64 i) {
        ready = m;
        index = i;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return ready != nullptr; }));
    EXPECT_EQ(index, 2u);
    ASSERT_EQ(menu.entryButtons().size(), 3);
    EXPECT_TRUE(menu.entryButtons().at(0)->buttonTitle().startsWith(QStringLiteral("Launch")));
    EXPECT_EQ(menu.entryButtons().at(2)->buttonTitle(), QStringLiteral("New conversation"));
    QWidget anchor;
    anchor.resize(200, 40);
    anchor.show();
    menu.showRelativeToRect(anchor.rect(), &anchor);
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu.menuWindow()->isVisible(); }));
    menu.menuWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-conversation-menu.png")));
    QTest::mouseClick(menu.entryButtons().at(0), Qt::LeftButton);
    EXPECT_EQ(messaging.opened, QStringList{QStringLiteral("newer")});
    EXPECT_FALSE(menu.isMenuOpen());
    menu.choose(2);
    EXPECT_EQ(messaging.created, QStringList{QStringLiteral("carol@lorimel.test")});
}

} // namespace contact_menus
