/*
 * Tests what the history offers for a contact or an unknown party: the context menu with numbers
 * and addresses, the message button of a row, its hover look and the menu of conversations. Client
 * and messaging are replaced from outside: ClientMode makes a container with the wanted
 * application mode the default one, and FakeMessaging installs hooks that answer from its own
 * lists and record what was asked. Both undo this in their destructors, so a test keeps them as
 * locals for as long as the views need them. Some answers arrive through the event loop, which is
 * why tests wait with runUntil before they look at the result.
 */
#include "CallLogEntries.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallHistory/VQX3CallLogConversationMenu.h"
#include "Sources/CallHistory/VQX3CallLogMessaging.h"
#include "Sources/CallHistory/VQX3CallLogRowView.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace contact_menus {

using namespace CallLogEntries;

// Carol's number is 5001, while most menu tests use an entry with 5002, so her own number is then
// not the one the call was with. Called without messaging, the contact gets a null pointer for it.
VQX3ContactPtr carolWithMail(std::shared_ptr<const VQX3ContactsMessaging> messaging = {}) {
    KXContactData data;
    data.contactId = QStringLiteral("carol-1");
    data.firstName = QStringLiteral("Carol");
    data.lastName = QStringLiteral("Chen");
    data.phoneNumbers = {{QStringLiteral("5001"), KXContactPhoneNumberType::Work, true, true}};
    data.emailAddresses.append({QStringLiteral("carol@lorimel.test"), KXContactEmailAddressType::Work, true});
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false, std::move(messaging));
}

// The messaging server as the contacts see it: enabled and available while messaging
// is, reaching every address.
struct FakeProviders : VQX3MessagingAddressValidation {
    explicit FakeProviders(const bool& enabled) : enabled(enabled) {}
    bool serviceAvailable() const override { return enabled; }
    // Calls back before it returns, so a caller sees the validation finished at once.
    void validateContacts(const QList<std::shared_ptr<VQX3Contact>>&, std::function<void()> done) override { done(); }
    QList<unsigned> prioritizedAvailableProviderTypes() const override {
        return enabled ? QList<unsigned>{0u} : QList<unsigned>();
    }
    bool serviceAvailableForProviderType(unsigned type) const override { return enabled && type == 0; }
    // Stays {0} even while messaging is switched off; it is the list of available types above that
    // becomes empty then.
    QList<unsigned> enabledProviderTypes() const override { return {0u}; }
    // Accepts the addresses as they are, so a contact's mail address counts as a messaging address
    // without a server.
    QStringList locallyValidatedAddresses(const QStringList& addresses, unsigned) const override { return addresses; }
    // A reference to the flag in FakeMessaging and not a copy. Switching that flag is seen at once
    // by contacts made earlier, but the FakeMessaging has to live as long as these providers are
    // asked.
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
            // The answer is queued and runs from the event loop after this function has returned,
            // so callers have to cope with a late reply. The conversations are read at that time,
            // through a reference to the fake, which must still exist then.
            QMetaObject::invokeMethod(
                qApp, [&fake = fake, handler] { handler(fake.conversations, std::nullopt); }, Qt::QueuedConnection);
        }
        void openConversationWindowForConversationId(const QString& id) const override { fake.opened.append(id); }
        void createConversationForProviderType(unsigned, const QString& address,
                                               const std::shared_ptr<VQX3Contact>&) const override {
            fake.created.append(address);
        }
        // Records the party, address and provider type of each request, with an empty id for a
        // null contact, and keeps a lookup handed in from before. The returned object has no
        // meaning beyond being non-null, so a test can tell that a lookup was started.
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
    // The hooks are installed for the whole process, so one FakeMessaging should exist at a time:
    // a second would replace the hooks of the first, and the destructor of either removes whatever
    // is installed.
    FakeMessaging() { VQX3CallLogMessaging::install(std::make_shared<Answers>(*this)); }
    ~FakeMessaging() { VQX3CallLogMessaging::install(nullptr); }
    // Carol as a contact of this messaging's sign-in.
    VQX3ContactPtr carol() const { return carolWithMail(side); }

    bool enabled = true;
    // One provider object is made with the lambda and returned on each call. It binds to the flag
    // declared just above, so contacts made with this side follow later changes of that flag.
    const std::shared_ptr<const VQX3ContactsMessaging> side = std::make_shared<VQX3ContactsMessaging>(
        [providers = std::make_shared<FakeProviders>(enabled)] { return providers; });
    // Deliberately stored with the older conversation first, so a list that shows the newest first
    // must have been sorted by its reader.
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

// Stands in for the list that owns a row and keeps the row numbers a view reports: a message
// request goes to one list, a request for the conversation list to the other. The call and detail
// requests are ignored, and shared control and other phones are reported as not in use.
struct RowRecorder : VQX3CallLogViewDelegate {
    void showCallLogDetails(quint64) override {}
    void audioCallForCallLogWithIndex(quint64) override {}
    void videoCallForCallLogWithIndex(quint64) override {}
    bool isSharedControlEnabled() const override { return false; }
    bool isSharedControlConnectedToEndpoint() const override { return false; }
    bool isOtherPhoneActivated() const override { return false; }
    void imForCallLogWithIndex(quint64 row) override { messages.append(row); }
    void showConversationListForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) override {
        lists.append(row);
        listContact = contact;
    }
    QList<quint64> messages, lists;
    std::shared_ptr<VQX3Contact> listContact;
};

// The menu's first level as the window shows it: title, description and node type.
struct Row {
    QString title;
    QString description;
    qint64 type;
    bool operator==(const Row&) const = default;
};
// Reads just the direct children of the menu's root; deeper levels are not followed.
QList<Row> rowsOf(VQX3ContactContextMenuController& menu) {
    QList<Row> rows;
    for (const auto& node : menu.contactMenuNode()->children()) {
        rows.append({node->title(), node->menuNodeDescription(), node->type()});
    }
    return rows;
}
// googletest finds this function through the type of its argument and uses it in failure messages,
// so a differing row is printed as text instead of raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.title.toStdString() << "|" << row.description.toStdString() << "|" << row.type;
}

// The full client with its call session manager, or a meeting-only one.
struct ClientMode {
    explicit ClientMode(VQXLApplicationMode mode) {
        auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        // The mode is set before the container with this client becomes the default, so code that
        // looks the client up there already finds the wanted mode.
        client->configurationManager()->setApplicationMode(mode);
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
             std::make_shared<TestSupport::ComponentAssembly<VQX3CallSessionManager>>(
                 QStringLiteral("callSessionManager"),
                 [] {
                     return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                     VQX3AudioHelper::sharedInstance());
                 })})
            ->makeDefault();
    }
    // Without the reset, the next test would find this client and its mode in the default
    // container.
    ~ClientMode() { VQX3Container::resetDefaultContainer(); }
};

TEST(ContactMenus, EachMenuTypeBuildsItsTreeAndAnUnknownPartyGetsItsOwnNumber) {
    ClientMode full(VQXLApplicationMode::Full);
    FakeMessaging messaging;
    // One entry serves all the cases. Its number 5002 is what an unknown party's menu lists, while
    // Carol's menus list her own 5001.
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 4, QStringLiteral("5002"), QDateTime::currentDateTime()));
    const Row callDetails{QStringLiteral("Open Call Details"), QString(), 7};
    const Row removeEntry{QStringLiteral("Remove From Call History"), QString(), 7};
    struct Case {
        unsigned menuType;
        std::shared_ptr<VQX3Contact> contact;
        QList<Row> rows;
    };
    // Types 0 and 1 list the number as a plain row of type 9. The full menu, type 3, makes it a
    // type 10 row and adds the two entry actions; Carol brings a messaging row of type 11. Type 2
    // lists the messaging address alone.
    const QList<Case> cases{
        {0, nullptr, {{QStringLiteral("WORK"), QStringLiteral("5002"), 9}}},
        {1, nullptr, {{QStringLiteral("WORK"), QStringLiteral("5002"), 9}}},
        {3, nullptr, {{QStringLiteral("WORK"), QStringLiteral("5002"), 10}, callDetails, removeEntry}},
        {3,
         messaging.carol(),
         {{QStringLiteral("WORK"), QStringLiteral("5001"), 10},
          {QStringLiteral("WORK"), QStringLiteral("carol@lorimel.test"), 11},
          callDetails,
          removeEntry}},
        {2, messaging.carol(), {{QStringLiteral("WORK"), QStringLiteral("carol@lorimel.test"), 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuType);
        const auto history = TestSupport::defaultContainerHistorySession();
        auto menu = VQX3ContactContextMenuController::create(history, c.contact, item, c.menuType, {}, nullptr,
                                                             history->callLogsManager());
        const QList<Row> rows = rowsOf(*menu);
        // Stops here when the counts differ, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // The number's type is the entry's own, in capitals.
            EXPECT_EQ(rows.at(i).description, c.rows.at(i).description) << i;
            EXPECT_EQ(rows.at(i).type, c.rows.at(i).type) << i;
            // Titles are compared word for word just for the action rows of type 7. For numbers
            // and addresses the WORK in the table is not compared; the title must equal its own
            // upper-case form, so another label would pass too.
            if (c.rows.at(i).type == 7) {
                EXPECT_EQ(rows.at(i).title, c.rows.at(i).title) << i;
            } else {
                EXPECT_EQ(rows.at(i).title, rows.at(i).title.toUpper()) << i;
            }
        }
        const auto nodes = menu->contactMenuNode()->children();
        // Menu type 2 has no number row, so its first node is an address and the checks for a
        // phone do not apply.
        if (c.menuType != 2) {
            const auto phone = nodes.first();
            EXPECT_TRUE(phone->enabled());
            // The preferred number is the one the entry was with.
            EXPECT_EQ(phone->representedFeatureEnabled(), c.contact == nullptr);
            // Type 1 is the menu for video calls and shows the video icon; types 0 and 3 show the
            // voice icon.
            EXPECT_EQ(phone->highlightedIconName(),
                      c.menuType == 1 ? QStringLiteral("main_orange_video_n") : QStringLiteral("main_orange_voice_n"));
        }
        EXPECT_TRUE(nodes.last()->drawSeparator() || nodes.size() == 1);
        if (c.contact && c.menuType >= 2) {
            const auto address =
                *std::find_if(nodes.cbegin(), nodes.cend(), [](const auto& n) { return n->type() == 11; });
            EXPECT_FALSE(address->representedFeatureEnabled()) << "no preferred messaging address with a history entry";
            // The address node carries the provider types it can be used with. The fake reports
            // type 0 as available, so the list holds that one value.
            EXPECT_EQ(address->arguments().value(VQX3ContactContextMenuController::MessagingActionsSetKey).toList(),
                      QVariantList{0u});
        }
    }
    // Without any messaging provider the addresses are left out.
    messaging.enabled = false;
    const auto history = TestSupport::defaultContainerHistorySession();
    auto menu = VQX3ContactContextMenuController::create(history, messaging.carol(), item, 3, {}, nullptr,
                                                         history->callLogsManager());
    EXPECT_EQ(rowsOf(*menu).size(), 3);
}

// Outside the full client the numbers are listed but cannot be called: disabled,
// without an icon, and plain number rows even in the full menu.
TEST(ContactMenus, TheNumbersAreDisabledOutsideTheFullClient) {
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 4, QStringLiteral("5002"), QDateTime::currentDateTime()));
    for (const auto mode :
         {VQXLApplicationMode::Full, VQXLApplicationMode::NamedMeetingOnly, VQXLApplicationMode::Guest}) {
        // Lives for one turn of the loop, so its destructor resets the default container before
        // the next mode is set up.
        ClientMode client(mode);
        const bool full = mode == VQXLApplicationMode::Full;
        for (const unsigned type : {0u, 1u, 3u}) {
            const auto history = TestSupport::defaultContainerHistorySession();
            auto menu = VQX3ContactContextMenuController::create(history, nullptr, item, type, {}, nullptr,
                                                                 history->callLogsManager());
            // value(0) yields a null node for an empty menu, which the ASSERT turns into a test
            // failure instead of an access past the end.
            const auto phone = menu->contactMenuNode()->children().value(0);
            ASSERT_TRUE(phone);
            EXPECT_EQ(phone->enabled(), full) << int(mode) << type;
            EXPECT_EQ(phone->highlightedIconName().isEmpty(), !full) << int(mode) << type;
            EXPECT_EQ(phone->type(), type == 3 && full ? 10 : 9) << int(mode) << type;
        }
    }
}

TEST(ContactMenus, APickedNumberIsDialledAndTheListScrollsAgainOnceTheMenuCloses) {
    ClientMode client(VQXLApplicationMode::Full);
    // Opens both gates, so the call is not refused for a reason outside the menu. The provider is
    // static, so it is cleared at the end of the test to keep the open gates from reaching later
    // tests.
    VQX3CallLogItem::setCallGatesProvider([](bool, bool) { return true; });
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    auto dave = std::make_shared<KXCallLogItem>(
        *entry(20, 3, QStringLiteral("5002"), QDateTime::currentDateTime().addSecs(-600)));
    manager->callLogServiceDidLoad(nullptr, {dave}, 0);
    QWidget window;
    window.resize(480, 300);
    // The list is a child of the window, which deletes it. The manager was declared before the
    // window and therefore outlives both.
    auto* list = new VQX3CallLogsListView(manager, TestSupport::defaultContainerHistorySession(), &window);
    list->resize(480, 300);
    window.show();
    QList<QPair<QString, bool>> dialled;
    // Takes the place of starting a call: the number and the video flag are recorded and nothing
    // is dialled.
    list->setCallStarter([&](const QString& number, bool video, bool) { dialled.append({number, video}); });
    VQX3CallLogItemPtr shown;
    list->setDetailsHandler([&](const VQX3CallLogItemPtr& item) { shown = item; });
    ASSERT_EQ(list->rows().size(), 1);
    int closed = 0;
    QObject* closedMenu = nullptr;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3ContactContextMenuController::DidCloseNotification,
                                                                 [&](const Notification& n) {
                                                                     ++closed;
                                                                     closedMenu = n.object.value<QObject*>();
                                                                 });

    // The video button's right click: the numbers to video call, below or above the row.
    list->showVideoCallMenuForContact(nullptr, 0);
    auto* menu = list->contextMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isMenuOpen());
    // While the menu is open the list must not scroll, or the menu would lose the row it points
    // at. Closing has to switch scrolling on again, which is checked further down.
    EXPECT_FALSE(list->scrollView()->scrollingEnabled());
    ASSERT_TRUE(menu->window());
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->window()->isVisible(); }));
    EXPECT_EQ(menu->window()->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    // The picture is for looking at; the test does not compare it.
    menu->window()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-contact-menu.png")));
    auto* table = menu->window()->tableController();
    ASSERT_EQ(table->numberOfRows(), 1);
    // Tells the table controller directly that row 0 was clicked, without a mouse event. The one
    // action has to do three things: dial the number as a video call, close the menu and post one
    // closing notification.
    table->tableViewDidClickedRow(0);
    ASSERT_EQ(dialled.size(), 1);
    EXPECT_EQ(dialled.first(), qMakePair(QStringLiteral("5002"), true));
    EXPECT_FALSE(menu->isMenuOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(closedMenu, menu) << "the closing names its menu";
    EXPECT_FALSE(menu->window()) << "the window goes with the closing";
    EXPECT_TRUE(list->scrollView()->scrollingEnabled());

    // The full menu: "Open Call Details" opens them.
    list->showMoreInfoForCallLogWithContact(nullptr, 0);
    // The first menu has closed, so contextMenu() is asked again; the old pointer belongs to the
    // video menu.
    auto* full = list->contextMenu();
    ASSERT_TRUE(full && full->window());
    const auto nodes = full->window()->rootMenuNode()->children();
    const auto at = std::find_if(nodes.cbegin(), nodes.cend(),
                                 [](const auto& n) { return n->title() == QStringLiteral("Open Call Details"); });
    ASSERT_NE(at, nodes.cend());
    // The position of the node among the root's children serves as the row number, since the first
    // level shows one row per child. Looking it up by title keeps the test independent of how many
    // numbers come before it.
    full->window()->tableController()->tableViewDidClickedRow(at - nodes.cbegin());
    // The handler receives the same group object that the manager holds for the row, not a copy of
    // it.
    EXPECT_EQ(shown, manager->callLogItemForRow(0));
    VQX3CallLogItem::setCallGatesProvider({});
}

TEST(ContactMenus, TheMessageButtonShowsWithMessagingAndOpensTheNewestConversation) {
    FakeMessaging messaging;
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 3, QStringLiteral("5001"), QDateTime::currentDateTime()));
    // Declared before the row view, which gets a bare pointer to it, so the recorder is destroyed
    // after the view.
    RowRecorder recorder;
    VQX3CallLogRowView row(TestSupport::defaultContainerHistorySession());
    // Index 4 is the position the row believes it has. It comes back unchanged in the recorder,
    // which shows that clicks report the configured index and not one the view works out.
    row.configureForHistoryWithCallLogItem(item, 4, &recorder, messaging.carol());
    row.resize(640, 38);
    row.show();
    EXPECT_FALSE(row.imButton()->isHidden());
    EXPECT_TRUE(row.imButton()->isEnabled());
    EXPECT_EQ(row.imButtonTooltip(), QStringLiteral("carol@lorimel.test"));
    // The two mouse buttons lead to different requests: a left click asks for a message to the
    // contact, a right click for the list of conversations.
    QTest::mouseClick(row.imButton(), Qt::LeftButton);
    EXPECT_EQ(recorder.messages, QList<quint64>{4});
    QTest::mouseClick(row.imButton(), Qt::RightButton);
    EXPECT_EQ(recorder.lists, QList<quint64>{4});
    // Without a messaging address the button is there but off; without a provider it goes.
    row.configureForHistoryWithCallLogItem(item, 4, &recorder, nullptr);
    EXPECT_FALSE(row.imButton()->isEnabled());
    EXPECT_EQ(row.imButtonTooltip(), QStringLiteral("Contact does not have a messaging address"));
    messaging.enabled = false;
    // The flag changes without a notification, so the row has to be told to look again before the
    // button can disappear.
    row.updateImButton();
    EXPECT_TRUE(row.imButton()->isHidden());

    // Messaging finds the last conversation with the party: for the party's default
    // address unless one was picked; a party without an address asks nothing.
    messaging.enabled = true;
    EXPECT_TRUE(VQX3CallLogMessaging::openLastConversation(messaging.carol())) << "the lookup to keep";
    // An address and a provider type passed in must reach the hook as they are, even though 2 is a
    // type the fake provider does not offer and the address is not Carol's own.
    auto lookup =
        VQX3CallLogMessaging::openLastConversation(messaging.carol(), QStringLiteral("carol.chen@lorimel.test"), 2);
    // A contact made from empty data has no address. The result is null, and the hook is not
    // reached, so two recorded requests remain after three calls.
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
    // Kind 1 is a missed call, which is why the name starts in red. The colour has to return after
    // hovering, so the row must work it out again from its entry.
    auto item = std::make_shared<VQX3CallLogItem>(entry(1, 1, QStringLiteral("5001"), QDateTime::currentDateTime()));
    RowRecorder recorder;
    VQX3CallLogRowView row(TestSupport::defaultContainerHistorySession());
    row.configureForHistoryWithCallLogItem(item, 0, &recorder, carolWithMail());
    row.resize(640, 38);
    row.show();
    // Colours are looked up by the same key paths the checks name, so a change to the palette
    // itself does not break the test.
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
    // Hovering is off by now, so the gray background comes from the selection.
    row.setSelected(true);
    EXPECT_EQ(row.palette().color(QPalette::Window), colour("VQX3LightGray"));
}

TEST(ContactMenus, TheConversationMenuListsTheNewestFirstAndStartsANewOneLast) {
    FakeMessaging messaging;
    VQX3CallLogConversationMenu menu(messaging.carol(), 2);
    VQX3CallLogConversationMenu* ready = nullptr;
    quint64 index = 0;
    // The callback comes after the conversations have arrived, and the fake delivers them through
    // the event loop. ready therefore stays null until runUntil processes events; the index is the
    // 2 given to the constructor.
    menu.configure([&](VQX3CallLogConversationMenu* m, quint64 i) {
        ready = m;
        index = i;
    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return ready != nullptr; }));
    EXPECT_EQ(index, 2u);
    // Two conversations and the entry for a new one. Launch is second in the fake's list but a
    // minute old, against two days for Budget, so it has to move to the front.
    ASSERT_EQ(menu.entryButtons().size(), 3);
    EXPECT_TRUE(menu.entryButtons().at(0)->buttonTitle().startsWith(QStringLiteral("Launch")));
    EXPECT_EQ(menu.entryButtons().at(2)->buttonTitle(), QStringLiteral("New conversation"));
    // The menu is placed relative to a widget on the screen, so an anchor is shown first.
    QWidget anchor;
    anchor.resize(200, 40);
    anchor.show();
    menu.showRelativeToRect(anchor.rect(), &anchor);
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu.menuWindow()->isVisible(); }));
    menu.menuWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-conversation-menu.png")));
    QTest::mouseClick(menu.entryButtons().at(0), Qt::LeftButton);
    EXPECT_EQ(messaging.opened, QStringList{QStringLiteral("newer")});
    EXPECT_FALSE(menu.isMenuOpen());
    // Calls the choice directly, as the click before has already closed the menu. Here 2 is the
    // position after the two conversations, the entry that starts a new one, and it is created
    // with Carol's mail address.
    menu.choose(2);
    EXPECT_EQ(messaging.created, QStringList{QStringLiteral("carol@lorimel.test")});
}

} // namespace contact_menus
