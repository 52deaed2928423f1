#include "VQX3MainWindowHosts.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/KXU/VQX3Log.h"

#include "Sources/Toolkit/VQX3EmptyStateView.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>

#include <utility>

namespace VQX3MainWindowHosts {

namespace {
QHash<QString, ViewFactory>& otherFactories() {
    static SharedSlot<QHash<QString, ViewFactory>> table;
    return *table;
}

QHash<QString, ItemViewFactory>& otherItemFactories() {
    static SharedSlot<QHash<QString, ItemViewFactory>> table;
    return *table;
}

// The entry of a class name in the tables of its kind; a class no table names keeps
// its entry in a table of its own.
ViewFactory* tableEntry(const QString& className) {
    static const QHash<QString, std::function<ViewFactory*()>> entries{
        {QStringLiteral("VQX3DialBarViewController"), [] { return &bars().dialBar; }},
        {QStringLiteral("VQX3CallStackViewController"), [] { return &bars().callStack; }},
        {QStringLiteral("VQX3CallLogDetailsToolbarViewController"), [] { return &bars().callLogDetailsToolbar; }},
        {QStringLiteral("VQX3ContactsListViewController"), [] { return &tabScreens().contacts; }},
        {QStringLiteral("VQX3FavoritesContactsListViewController"), [] { return &tabScreens().favorites; }},
        {QStringLiteral("VQX3CallLogsListViewController"), [] { return &tabScreens().callLogs; }},
        {QStringLiteral("VQX3MeetingsViewController"), [] { return &tabScreens().meetings; }},
        {QStringLiteral("VQX3JoinMeetingViewController"), [] { return &tabScreens().joinMeeting; }},
        {QStringLiteral("VQX3ConversationsListViewController"), [] { return &tabScreens().conversations; }},
        {QStringLiteral("VQX3NexboardMyMeetingRoomSectionDataProvider"),
         [] { return &dashboardSections().myMeetingRoom; }},
        {QStringLiteral("VQX3NexboardCalendarSectionDataProvider"), [] { return &dashboardSections().calendar; }},
        {QStringLiteral("VQX3MeetingsCalendarFiltersViewController"),
         [] { return &dashboardSections().calendarFilters; }},
    };
    const auto it = entries.constFind(className);
    if (it != entries.cend()) {
        return (*it)();
    }
    return &otherFactories()[className];
}

const ViewFactory* findEntry(const QString& className) {
    const ViewFactory* entry = tableEntry(className);
    return entry && *entry ? entry : nullptr;
}

Services defaults() {
    Services s;
    s.favoriteContactsAllowed = [] { return true; };
    s.anyMessagingProviderEnabled = [] { return false; };
    s.missedCallLogs = [] { return 0; };
    s.setMissedCallLogs = [](int) {};
    s.messagingURLData = [](const QUrl&) { return QVariantMap(); };
    s.portalURLData = [](const QUrl&) { return QVariantMap(); };
    s.openConversationWithMessagingData = [](const QVariantMap&) {};
    s.sendClientInfo = [](const QVariantMap&) {};
    s.joinMeetingWithPortalData = [](const QVariantMap&) { return qint64(0); };
    s.ownPresenceNote = [] { return QString(); };
    s.ownPresenceState = [] { return KXPresenceState::Unspecified; };
    s.anyCallFeatureAvailable = [] { return false; };
    s.draggedContacts = [] { return QVariantList(); };
    s.signOutAndReconfigure = [](int) {};
    s.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    s.callLogActionFilter = [] { return qint64(-1); };
    s.setCallLogActionFilter = [](qint64) {};
    s.removeCallLogAllowed = [] { return false; };
    s.removeAllCallLogs = [] {};
    return s;
}
} // namespace

Bars& bars() {
    static SharedSlot<Bars> table;
    return *table;
}

TabScreens& tabScreens() {
    static SharedSlot<TabScreens> table;
    return *table;
}

DashboardSections& dashboardSections() {
    static SharedSlot<DashboardSections> table;
    return *table;
}

DetailsScreens& detailsScreens() {
    static SharedSlot<DetailsScreens> table;
    return *table;
}

void setViewFactory(const QString& className, ViewFactory factory) { *tableEntry(className) = std::move(factory); }

bool hasViewFactory(const QString& className) { return findEntry(className) != nullptr; }

ViewFactory viewFactory(const QString& className) {
    const ViewFactory* entry = findEntry(className);
    return entry ? *entry : ViewFactory();
}

QWidget* makeView(const QString& className, QWidget* parent) {
    const ViewFactory* entry = findEntry(className);
    QWidget* view = entry ? (*entry)(parent) : nullptr;
    if (!view) {
        // Said, so that a screen left without its subsystem is found on the road.
        VQX3Log::warn("[%@] No screen of %@: an empty one stands in", QStringLiteral("VQX3MainWindowHosts"), className);
        view = new VQX3EmptyStateView(QString(), QString(), parent);
    }
    if (view->objectName().isEmpty()) {
        view->setObjectName(hostedViewIdentifier(className));
    }
    return view;
}

QString hostedViewIdentifier(const QString& className) {
    QString element = className.startsWith(QLatin1String("VQX3")) ? className.mid(4) : className;
    for (const auto& [suffix, replacement] : {std::pair{QLatin1String("ViewController"), QLatin1String("View")},
                                              std::pair{QLatin1String("WindowController"), QLatin1String("Window")},
                                              std::pair{QLatin1String("Controller"), QLatin1String("")}}) {
        if (element.endsWith(suffix) && element.size() > suffix.size()) {
            element = element.left(element.size() - suffix.size()) + replacement;
            break;
        }
    }
    return VQX3AutomationHostedViewIdentifierFormat.arg(element);
}

namespace {
ItemViewFactory& itemEntry(const QString& className) {
    if (className == QLatin1String("VQX3CallLogDetailsViewController")) {
        return detailsScreens().callLog;
    }
    return otherItemFactories()[className];
}
} // namespace

void setItemViewFactory(const QString& className, ItemViewFactory factory) {
    itemEntry(className) = std::move(factory);
}

QWidget* makeItemView(const QString& className, const QString& itemKey, QWidget* parent) {
    const ItemViewFactory& factory = itemEntry(className);
    QWidget* view = factory ? factory(itemKey, parent) : nullptr;
    if (!view) {
        return makeView(className, parent);
    }
    if (view->objectName().isEmpty()) {
        view->setObjectName(hostedViewIdentifier(className));
    }
    return view;
}

Services& services() {
    static SharedSlot<Services> s(defaults);
    return *s;
}

void resetServices() {
    services() = defaults();
    bars() = {};
    tabScreens() = {};
    dashboardSections() = {};
    detailsScreens() = {};
    otherFactories().clear();
    otherItemFactories().clear();
}

} // namespace VQX3MainWindowHosts
