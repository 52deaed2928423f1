#pragma once

#include <tuple>

#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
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
// call history, contacts, meetings, messaging). The composition root installs the
// factories and answers at launch; until then each place holds a plain themed
// screen named after the class it stands for, and each answer has a neutral default.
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

// Answers and operations of the subsystems above the main window.
struct Services {
    std::function<bool()> favoriteContactsAllowed;     // contacts manager; default true
    std::function<bool()> anyMessagingProviderEnabled; // library configuration; default false
    std::function<int()> missedCallLogs;               // call-history manager; default 0
    std::function<void(int)> setMissedCallLogs;        // call-history manager
    // Parses a messaging link; an empty map or "action" 0 when it is none.
    std::function<QVariantMap(const QUrl&)> messagingURLData;
    // Parses a portal link ("action", "sessionID", "ACBrandingURL", "portalURL",
    // "meetingID", "bridgeNumber", "subject", "callbackURL"); "action" 0 when none.
    std::function<QVariantMap(const QUrl&)> portalURLData;
    // The signed-in user's messaging: the number of conversations with unread
    // content and whether messaging is available (default 0, false); closing the
    // messaging window.
    std::function<std::pair<qint64, bool>()> unreadConversations;
    std::function<void()> closeConversationWindow;
    // Opens or creates the conversation of a messaging link.
    std::function<void(const QVariantMap& data)> openConversationWithMessagingData;
    // Sends the client information to the portal of a link.
    std::function<void(const QVariantMap& data)> sendClientInfo;
    // Joins a portal meeting; answers the id of the call it started, 0 for none.
    std::function<qint64(const QVariantMap& data)> joinMeetingWithPortalData;
    // The signed-in user's own presence: its note and overall state.
    std::function<QString()> ownPresenceNote;
    std::function<KXPresenceState()> ownPresenceState;
    // The signed-in user's presence manager (none while nobody is signed in), the
    // user's first and last name, and the sign-out of the settings window.
    std::function<std::shared_ptr<VQX3PresenceManager>()> ownPresenceManager;
    std::function<std::pair<QString, QString>()> ownName;
    std::function<void()> signOut;
    // The contacts of the drag in progress (the contacts manager's dragged contacts).
    std::function<QVariantList()> draggedContacts;
    // Whether any call feature (or a bridged line) is there for the features button.
    std::function<bool()> anyCallFeatureAvailable;
    // Leaves the guest session: signs out without signing in again, then starts the
    // interactive configuration with the given method (cancellable, falling back to
    // the old configuration when cancelled).
    std::function<void(int configurationMethod)> signOutAndReconfigure;
    // The audio/video device popover of the bottom bar's button: closes it when it is
    // shown, otherwise shows it next to the button.
    std::function<void(QWidget* button)> toggleDeviceSettings;
    // Fills the menu bar's Audio/Video menu with the device choices.
    std::function<void(QMenu* audioVideoMenu)> fillAudioVideoMenu;
    // Opens a URL with the desktop (callback links).
    std::function<void(const QUrl& url)> openURL;
    // The menu bar's Call menu gets the active call's menu, refreshed each time it opens.
    std::function<void(QMenu* callMenu)> fillCallMenu;
    // The call history's action filter (-1 all, 1 missed, 2 outgoing, 4 incoming) and
    // its removal of every entry, for the user strip's history menu; default -1, none.
    std::function<qint64()> callLogActionFilter;
    std::function<void(qint64 filter)> setCallLogActionFilter;
    std::function<bool()> removeCallLogAllowed;
    std::function<void()> removeAllCallLogs;
    // The menu bar's Features menu gets the call-feature items.
    std::function<void(QMenu* featuresMenu)> fillFeaturesMenu;
    // The menu that ends with the separator before the Tovrel item gets that item.
    std::function<void(QMenu* menu)> fillTovrelMenu;
    // A call window's menu (hold, transfer, merge, ...) next to the button that asks.
    std::function<void(qint64 callId, QWidget* anchor)> showVideoWindowCallMenu;
    // The user strip's message-search switch: the search field searches messages (on)
    // or contacts again (off).
    std::function<void(bool on)> searchMessages;
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(favoriteContactsAllowed, anyMessagingProviderEnabled, missedCallLogs, setMissedCallLogs,
                        messagingURLData, portalURLData, unreadConversations, closeConversationWindow,
                        openConversationWithMessagingData, sendClientInfo, joinMeetingWithPortalData, ownPresenceNote,
                        ownPresenceState, ownPresenceManager, ownName, signOut, draggedContacts,
                        anyCallFeatureAvailable, signOutAndReconfigure, toggleDeviceSettings, fillAudioVideoMenu,
                        openURL, fillCallMenu, callLogActionFilter, setCallLogActionFilter, removeCallLogAllowed,
                        removeAllCallLogs, fillFeaturesMenu, fillTovrelMenu, showVideoWindowCallMenu, searchMessages);
    }
};
Services& services();
void resetServices();

} // namespace VQX3MainWindowHosts
