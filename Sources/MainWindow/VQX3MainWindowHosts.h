#pragma once

#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Sources/Core/VQX3PortalURLData.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

inline const QString VQX3AutomationHostedViewIdentifierFormat = QStringLiteral("VQX3Automation%1Identifier");
// The dial bar is hosted from above; the main window finds these of its controls.
inline const QString VQX3AutomationDialBarSearchFieldIdentifier =
    QStringLiteral("VQX3AutomationDialBarSearchFieldIdentifier");
inline const QString VQX3AutomationDialBarDialPadButtonIdentifier =
    QStringLiteral("VQX3AutomationDialBarDialPadButtonIdentifier");

class QMenu;
class QWidget;
class VQX3PresenceManager;

// What the main window shows and asks of the subsystems above it (call controls,
// call history, contacts, meetings, messaging). Each library installs its views and
// answers at launch; until then each place holds a plain themed screen named after
// the class it stands for, and each answer is a neutral one.
namespace VQX3MainWindowHosts {

// The identifier a hosted view carries when its maker gave it none: the one its class
// would give it ("VQX3MeetingsViewController" -> "VQX3AutomationMeetingsViewIdentifier").
QString hostedViewIdentifier(const QString& className);

// Makes the view of a hosted controller class ("VQX3DialBarViewController", ...).
using ViewFactory = std::function<QWidget*(QWidget* parent)>;
// Makes the view of a hosted controller class for one item the main window names by a
// key (the call-history entry of "VQX3CallLogDetailsViewController").
using ItemViewFactory = std::function<QWidget*(const QString& itemKey, QWidget* parent)>;

// The views the main window hosts, one table per kind, each entry filled by the
// library that owns the view (its install()). The main window asks for them by the
// name of the class they stand for (the name its placeholder and identifier carry).
// The bars around the content: the dial bar over it, the call stack of call rows
// under it and the history's toolbar of a details screen.
struct Bars {
    ViewFactory dialBar;               // "VQX3DialBarViewController"
    ViewFactory callStack;             // "VQX3CallStackViewController"
    ViewFactory callLogDetailsToolbar; // "VQX3CallLogDetailsToolbarViewController"
    auto entries() const { return std::tie(dialBar, callStack, callLogDetailsToolbar); }
};
// The screens of the dashboard's tabs.
struct TabScreens {
    ViewFactory contacts;      // "VQX3ContactsListViewController"
    ViewFactory favorites;     // "VQX3FavoritesContactsListViewController"
    ViewFactory callLogs;      // "VQX3CallLogsListViewController"
    ViewFactory meetings;      // "VQX3MeetingsViewController"
    ViewFactory joinMeeting;   // "VQX3JoinMeetingViewController"
    ViewFactory conversations; // "VQX3ConversationsListViewController"
    auto entries() const { return std::tie(contacts, favorites, callLogs, meetings, joinMeeting, conversations); }
};
// The dashboard's sections and the calendar filter of its meetings.
struct DashboardSections {
    ViewFactory myMeetingRoom;   // "VQX3NexboardMyMeetingRoomSectionDataProvider"
    ViewFactory calendar;        // "VQX3NexboardCalendarSectionDataProvider"
    ViewFactory calendarFilters; // "VQX3MeetingsCalendarFiltersViewController"
    auto entries() const { return std::tie(myMeetingRoom, calendar, calendarFilters); }
};
// The details screens of an item.
struct DetailsScreens {
    ItemViewFactory callLog; // "VQX3CallLogDetailsViewController", by the entry's key
    auto entries() const { return std::tie(callLog); }
};
Bars& bars();
TabScreens& tabScreens();
DashboardSections& dashboardSections();
DetailsScreens& detailsScreens();

// The same entries by class name (a class no table names has an entry of its own).
void setViewFactory(const QString& className, ViewFactory factory);
bool hasViewFactory(const QString& className);
// The installed factory (empty without one), for a layer that adds to another's view.
ViewFactory viewFactory(const QString& className);
// The installed view, or a placeholder whose objectName is the class name.
QWidget* makeView(const QString& className, QWidget* parent);
// The view of one item; without an installed factory, or when the factory knows no
// such item, it is makeView's view.
void setItemViewFactory(const QString& className, ItemViewFactory factory);
QWidget* makeItemView(const QString& className, const QString& itemKey, QWidget* parent);

// What the main window asks of the subsystems above it, one interface per concern, each
// installed by the library that answers it (its install()). Until one is installed, a
// neutral one answers (nothing shown, nothing done); each Neutral class is also the
// base of an installed one that answers only part of its concern. One reset of the
// shared instances (or resetServices()) removes every installed one.

// The links the main window receives: a messaging link opens its conversation; a
// portal link is read, its client information sent to the portal and its meeting
// joined; a callback link opens with the desktop.
class Links {
public:
    virtual ~Links() = default;
    // Opens the conversation of a messaging link; false when the link is none.
    virtual bool openMessagingLink(const QUrl& url) = 0;
    // The portal link read; none when the link is not one.
    virtual std::optional<VQX3PortalURLData> portalLink(const QUrl& url) = 0;
    virtual void sendClientInfo(const VQX3PortalURLData& link) = 0;
    // Joins a portal meeting; answers the id of the call it started, 0 for none.
    virtual qint64 joinMeeting(const VQX3PortalURLData& link) = 0;
    virtual void openURL(const QUrl& url) = 0;
    // The branding a link names, downloaded (at most 3 s); the completion gets it, or
    // nothing when it could not be had. Without a portal: nothing, at once.
    virtual void retrieveLinkBranding(const QUrl&, std::function<void(const QVariant& branding)> completion) {
        completion(QVariant());
    }
    // Joins with the branding already downloaded (or none) for the meeting's call.
    virtual qint64 joinMeetingWithBrandingData(const VQX3PortalURLData& link, const QVariant&) {
        return joinMeeting(link);
    }
};
// The messaging subsystem's handler of messaging links, which the application installs:
// true when the link was a messaging link (and is handled there).
using MessagingLinkOpener = std::function<bool(const QUrl&)>;
void setMessagingLinkOpener(MessagingLinkOpener opener);

class NeutralLinks : public Links {
public:
    // With the installed messaging-link opener; false without one.
    bool openMessagingLink(const QUrl& url) override;
    std::optional<VQX3PortalURLData> portalLink(const QUrl&) override { return std::nullopt; }
    void sendClientInfo(const VQX3PortalURLData&) override {}
    qint64 joinMeeting(const VQX3PortalURLData&) override { return 0; }
    // With the desktop's handler.
    void openURL(const QUrl& url) override;
};

// The signed-in user: their presence manager (none while nobody is signed in), their
// own presence note and overall state, and their first and last name.
class OwnUser {
public:
    virtual ~OwnUser() = default;
    virtual std::shared_ptr<VQX3PresenceManager> presenceManager() = 0;
    virtual QString presenceNote() = 0;
    virtual KXPresenceState presenceState() = 0;
    virtual std::pair<QString, QString> name() = 0;
};
class NeutralOwnUser : public OwnUser {
public:
    std::shared_ptr<VQX3PresenceManager> presenceManager() override { return nullptr; }
    QString presenceNote() override { return QString(); }
    KXPresenceState presenceState() override { return KXPresenceState::Unspecified; }
    std::pair<QString, QString> name() override { return {}; }
};

// The contacts, the messaging settings and the devices as the main window's bars use them.
class ContactsAndDevices {
public:
    virtual ~ContactsAndDevices() = default;
    virtual bool favoriteContactsAllowed() = 0;
    virtual bool anyMessagingProviderEnabled() = 0;
    // The contacts of the drag in progress.
    virtual QVariantList draggedContacts() = 0;
    // The audio/video device popover of the bottom bar's button: closes it when it is
    // shown, otherwise shows it next to the button.
    virtual void toggleDeviceSettings(QWidget* button) = 0;
    // Fills the menu bar's Audio/Video menu with the device choices.
    virtual void fillAudioVideoMenu(QMenu* audioVideoMenu) = 0;
};
class NeutralContactsAndDevices : public ContactsAndDevices {
public:
    bool favoriteContactsAllowed() override { return true; }
    bool anyMessagingProviderEnabled() override { return false; }
    QVariantList draggedContacts() override { return {}; }
    void toggleDeviceSettings(QWidget*) override {}
    void fillAudioVideoMenu(QMenu*) override {}
};

// The signed-in user's messaging: the conversations with unread content, and opening
// and closing the messaging window.
struct UnreadConversations {
    qint64 count = 0;
    bool messagingAvailable = false;
};
class Messaging {
public:
    virtual ~Messaging() = default;
    // None while no messaging is installed.
    virtual std::optional<UnreadConversations> unreadConversations() = 0;
    virtual void closeConversationWindow() = 0;
    // Opens the messaging window on the conversation (a notification's "open").
    virtual void openConversationWindow(const QString& conversationId) = 0;
    // The Messages list (a "VQX3ConversationsListViewController" view) follows the
    // signed-in user's current messaging manager.
    virtual void updateMessagingManager(QWidget* conversationList) = 0;
    // The Messages list shows the search results (on) or the conversations (off).
    virtual void setSearchActive(QWidget* conversationList, bool active) = 0;
};
class NeutralMessaging : public Messaging {
public:
    std::optional<UnreadConversations> unreadConversations() override { return std::nullopt; }
    void closeConversationWindow() override {}
    void openConversationWindow(const QString&) override {}
    void updateMessagingManager(QWidget*) override {}
    void setSearchActive(QWidget*, bool) override {}
};

// The user strip's message-search switch: the search field searches messages when on,
// contacts again when off.
class MessageSearch {
public:
    virtual ~MessageSearch() = default;
    virtual void searchMessages(bool on) = 0;
};
class NeutralMessageSearch : public MessageSearch {
public:
    void searchMessages(bool) override {}
};

// The call controls' menus: the menu bar's Call menu (the active call's menu, refreshed
// each time it opens) and Features menu, a call window's menu (hold, transfer, merge,
// ...) next to the button that asks, and whether any call feature (or a bridged line)
// is there for the features button.
class CallControls {
public:
    virtual ~CallControls() = default;
    virtual void fillCallMenu(QMenu* callMenu) = 0;
    virtual void fillFeaturesMenu(QMenu* featuresMenu) = 0;
    virtual void showVideoWindowCallMenu(qint64 callId, QWidget* anchor) = 0;
    virtual bool anyCallFeatureAvailable() = 0;
    // The call stack the main window hosts (a view made for "VQX3CallStackViewController"):
    // animate it to its height and then run done; open or close the keypad of its active
    // call's row (nothing without such a row).
    virtual void updateCallStackViewHeight(QWidget*, std::function<void()> done) {
        if (done) {
            done();
        }
    }
    virtual void toggleDialPadForCallStackActiveItem(QWidget*) {}
};
class NeutralCallControls : public CallControls {
public:
    void fillCallMenu(QMenu*) override {}
    void fillFeaturesMenu(QMenu*) override {}
    void showVideoWindowCallMenu(qint64, QWidget*) override {}
    bool anyCallFeatureAvailable() override { return false; }
    void updateCallStackViewHeight(QWidget*, std::function<void()> done) override {
        if (done) {
            done();
        }
    }
    void toggleDialPadForCallStackActiveItem(QWidget*) override {}
};

// The call history: its count of missed calls, its action filter (-1 all, 1 missed, 2
// outgoing, 4 incoming) and the removal of every entry, for the user strip's menu; its
// owner filter (bits of the owner types, none without a history) for the dial bar's.
class CallHistory {
public:
    virtual ~CallHistory() = default;
    virtual int missedCallLogs() = 0;
    virtual void setMissedCallLogs(int count) = 0;
    virtual qint64 callLogActionFilter() = 0;
    virtual void setCallLogActionFilter(qint64 filter) = 0;
    virtual bool removeCallLogAllowed() = 0;
    virtual void removeAllCallLogs() = 0;
    virtual std::optional<qint64> callLogOwnerFilter() = 0;
    virtual void setCallLogOwnerFilter(qint64 filter) = 0;
};
class NeutralCallHistory : public CallHistory {
public:
    int missedCallLogs() override { return 0; }
    void setMissedCallLogs(int) override {}
    qint64 callLogActionFilter() override { return -1; }
    void setCallLogActionFilter(qint64) override {}
    bool removeCallLogAllowed() override { return false; }
    void removeAllCallLogs() override {}
    std::optional<qint64> callLogOwnerFilter() override { return std::nullopt; }
    void setCallLogOwnerFilter(qint64) override {}
};

// The application's session: leaving the guest session signs out without signing in
// again, then starts the interactive configuration with the given method (cancellable,
// falling back to the old configuration when cancelled).
class Session {
public:
    virtual ~Session() = default;
    virtual void signOutAndReconfigure(int configurationMethod) = 0;
};
class NeutralSession : public Session {
public:
    void signOutAndReconfigure(int) override {}
};

// The room systems' menu: the menu that ends with the separator before the Tovrel
// item gets that item. The application's one Tovrel list window is shown (and centred
// when it was hidden), brought to the front and made the key window.
class RoomSystems {
public:
    virtual ~RoomSystems() = default;
    virtual void fillTovrelMenu(QMenu* menu) = 0;
    virtual void showTovrelListWindow() = 0;
};
class NeutralRoomSystems : public RoomSystems {
public:
    void fillTovrelMenu(QMenu*) override {}
    void showTovrelListWindow() override {}
};

// The installed answers of each concern, or the neutral ones; install() answers the
// answers it replaces.
Links& links();
OwnUser& ownUser();
ContactsAndDevices& contactsAndDevices();
Messaging& messaging();
MessageSearch& messageSearch();
CallControls& callControls();
CallHistory& callHistory();
Session& session();
RoomSystems& roomSystems();
std::shared_ptr<Links> install(std::shared_ptr<Links> answers);
std::shared_ptr<OwnUser> install(std::shared_ptr<OwnUser> answers);
std::shared_ptr<ContactsAndDevices> install(std::shared_ptr<ContactsAndDevices> answers);
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers);
std::shared_ptr<MessageSearch> install(std::shared_ptr<MessageSearch> answers);
std::shared_ptr<CallControls> install(std::shared_ptr<CallControls> answers);
std::shared_ptr<CallHistory> install(std::shared_ptr<CallHistory> answers);
std::shared_ptr<Session> install(std::shared_ptr<Session> answers);
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers);
// Removes every installed answer and view factory.
void resetServices();

} // namespace VQX3MainWindowHosts
