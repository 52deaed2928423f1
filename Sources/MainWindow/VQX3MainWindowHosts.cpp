#include "VQX3MainWindowHosts.h"

#include "Platform/KXU/VQX3Log.h"

#include "Sources/Toolkit/VQX3EmptyStateView.h"

#include <QDesktopServices>
#include <QHash>
#include <QUrl>

#include <utility>

namespace VQX3MainWindowHosts {

namespace {
QHash<QString, ViewFactory>& factories() {
    static QHash<QString, ViewFactory> table;
    return table;
}

QHash<QString, ItemViewFactory>& itemFactories() {
    static QHash<QString, ItemViewFactory> table;
    return table;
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

void setViewFactory(const QString& className, ViewFactory factory) {
    factories().insert(className, std::move(factory));
}

bool hasViewFactory(const QString& className) {
    const auto it = factories().constFind(className);
    return it != factories().cend() && *it;
}

ViewFactory viewFactory(const QString& className) { return factories().value(className); }

QWidget* makeView(const QString& className, QWidget* parent) {
    const auto it = factories().constFind(className);
    QWidget* view = nullptr;
    if (it != factories().cend() && *it) {
        view = (*it)(parent);
    }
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

void setItemViewFactory(const QString& className, ItemViewFactory factory) {
    itemFactories().insert(className, std::move(factory));
}

QWidget* makeItemView(const QString& className, const QString& itemKey, QWidget* parent) {
    const auto it = itemFactories().constFind(className);
    QWidget* view = it != itemFactories().cend() && *it ? (*it)(itemKey, parent) : nullptr;
    if (!view) {
        return makeView(className, parent);
    }
    if (view->objectName().isEmpty()) {
        view->setObjectName(hostedViewIdentifier(className));
    }
    return view;
}

Services& services() {
    static Services s = defaults();
    return s;
}

void resetServices() {
    services() = defaults();
    factories().clear();
    itemFactories().clear();
}

} // namespace VQX3MainWindowHosts
