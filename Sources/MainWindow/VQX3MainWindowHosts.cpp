#include "VQX3MainWindowHosts.h"

#include "Platform/Foundation/InstalledAnswers.h"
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

namespace {
MessagingLinkOpener& messagingLinkOpener() {
    static MessagingLinkOpener opener;
    return opener;
}
} // namespace

void setMessagingLinkOpener(MessagingLinkOpener opener) { messagingLinkOpener() = std::move(opener); }

bool NeutralLinks::openMessagingLink(const QUrl& url) {
    const MessagingLinkOpener& opener = messagingLinkOpener();
    return opener && opener(url);
}

void NeutralLinks::openURL(const QUrl& url) { QDesktopServices::openUrl(url); }

Links& links() { return InstalledAnswers::current<Links, NeutralLinks>(); }
OwnUser& ownUser() { return InstalledAnswers::current<OwnUser, NeutralOwnUser>(); }
ContactsAndDevices& contactsAndDevices() {
    return InstalledAnswers::current<ContactsAndDevices, NeutralContactsAndDevices>();
}
Messaging& messaging() { return InstalledAnswers::current<Messaging, NeutralMessaging>(); }
MessageSearch& messageSearch() { return InstalledAnswers::current<MessageSearch, NeutralMessageSearch>(); }
CallControls& callControls() { return InstalledAnswers::current<CallControls, NeutralCallControls>(); }
CallHistory& callHistory() { return InstalledAnswers::current<CallHistory, NeutralCallHistory>(); }
Session& session() { return InstalledAnswers::current<Session, NeutralSession>(); }
RoomSystems& roomSystems() { return InstalledAnswers::current<RoomSystems, NeutralRoomSystems>(); }

std::shared_ptr<Links> install(std::shared_ptr<Links> answers) {
    return InstalledAnswers::install<Links>(std::move(answers));
}
std::shared_ptr<OwnUser> install(std::shared_ptr<OwnUser> answers) {
    return InstalledAnswers::install<OwnUser>(std::move(answers));
}
std::shared_ptr<ContactsAndDevices> install(std::shared_ptr<ContactsAndDevices> answers) {
    return InstalledAnswers::install<ContactsAndDevices>(std::move(answers));
}
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers) {
    return InstalledAnswers::install<Messaging>(std::move(answers));
}
std::shared_ptr<MessageSearch> install(std::shared_ptr<MessageSearch> answers) {
    return InstalledAnswers::install<MessageSearch>(std::move(answers));
}
std::shared_ptr<CallControls> install(std::shared_ptr<CallControls> answers) {
    return InstalledAnswers::install<CallControls>(std::move(answers));
}
std::shared_ptr<CallHistory> install(std::shared_ptr<CallHistory> answers) {
    return InstalledAnswers::install<CallHistory>(std::move(answers));
}
std::shared_ptr<Session> install(std::shared_ptr<Session> answers) {
    return InstalledAnswers::install<Session>(std::move(answers));
}
std::shared_ptr<RoomSystems> install(std::shared_ptr<RoomSystems> answers) {
    return InstalledAnswers::install<RoomSystems>(std::move(answers));
}

void resetServices() {
    *InstalledAnswers::slot<Links>() = nullptr;
    messagingLinkOpener() = nullptr;
    *InstalledAnswers::slot<OwnUser>() = nullptr;
    *InstalledAnswers::slot<ContactsAndDevices>() = nullptr;
    *InstalledAnswers::slot<Messaging>() = nullptr;
    *InstalledAnswers::slot<MessageSearch>() = nullptr;
    *InstalledAnswers::slot<CallControls>() = nullptr;
    *InstalledAnswers::slot<CallHistory>() = nullptr;
    *InstalledAnswers::slot<Session>() = nullptr;
    *InstalledAnswers::slot<RoomSystems>() = nullptr;
    bars() = {};
    tabScreens() = {};
    dashboardSections() = {};
    detailsScreens() = {};
    otherFactories().clear();
    otherItemFactories().clear();
}

} // namespace VQX3MainWindowHosts
