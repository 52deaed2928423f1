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

template <class Answers>
SharedSlot<std::shared_ptr<Answers>>& installed() {
    static SharedSlot<std::shared_ptr<Answers>> slot;
    return slot;
}

template <class Answers, class Neutral>
Answers& answers() {
    if (const auto& answers = *installed<Answers>()) {
        return *answers;
    }
    static Neutral neutral;
    return neutral;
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

void NeutralLinks::openURL(const QUrl& url) { QDesktopServices::openUrl(url); }

Links& links() { return answers<Links, NeutralLinks>(); }
OwnUser& ownUser() { return answers<OwnUser, NeutralOwnUser>(); }
ContactsAndDevices& contactsAndDevices() { return answers<ContactsAndDevices, NeutralContactsAndDevices>(); }
Messaging& messaging() { return answers<Messaging, NeutralMessaging>(); }
MessageSearch& messageSearch() { return answers<MessageSearch, NeutralMessageSearch>(); }
CallControls& callControls() { return answers<CallControls, NeutralCallControls>(); }
CallHistory& callHistory() { return answers<CallHistory, NeutralCallHistory>(); }
Session& session() { return answers<Session, NeutralSession>(); }
RoomSystems& roomSystems() { return answers<RoomSystems, NeutralRoomSystems>(); }

std::shared_ptr<Links> install(std::shared_ptr<Links> answers) {
    return std::exchange(*installed<Links>(), std::move(answers));
}
std::shared_ptr<OwnUser> install(std::shared_ptr<OwnUser> answers) {
    return std::exchange(*installed<OwnUser>(), std::move(answers));
}
std::shared_ptr<ContactsAndDevices> install(std::shared_ptr<ContactsAndDevices> answers) {
    return std::exchange(*installed<ContactsAndDevices>(), std::move(answers));
}
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers) {
    return std::exchange(*installed<Messaging>(), std::move(answers));
}
std::shared_ptr<MessageSearch> install(std::shared_ptr<MessageSearch> answers) {
    return std::exchange(*installed<MessageSearch>(), std::move(answers));
}
std::shared_ptr<CallControls> install(std::shared_ptr<CallControls> answers) {
    return std::exchange(*installed<CallControls>(), std::move(answers));
}
std::shared_ptr<CallHistory> install(std::shared_ptr<CallHistory> answers) {
    return std::exchange(*installed<CallHistory>(), std::move(answers));
}
std::shared_ptr<Session> install(std::shared_ptr<Session> answers) {
    return std::exchange(*installed<Session>(), std::move(answers));
}
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers) {
    return std::exchange(*installed<RoomSystems>(), std::move(answers));
}

void resetServices() {
    *installed<Links>() = nullptr;
    *installed<OwnUser>() = nullptr;
    *installed<ContactsAndDevices>() = nullptr;
    *installed<Messaging>() = nullptr;
    *installed<MessageSearch>() = nullptr;
    *installed<CallControls>() = nullptr;
    *installed<CallHistory>() = nullptr;
    *installed<Session>() = nullptr;
    *installed<RoomSystems>() = nullptr;
    bars() = {};
    tabScreens() = {};
    dashboardSections() = {};
    detailsScreens() = {};
    otherFactories().clear();
    otherItemFactories().clear();
}

} // namespace VQX3MainWindowHosts
