#include "VQX3FullModeMainWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3NSString.h"
#include "Platform/Foundation/Localization.h"

#include <QRegularExpression>

VQX3ClientMainViewController* VQX3FullModeMainWindowController::mainViewController() {
    return new VQX3ClientMainViewController;
}

std::unique_ptr<VQX3MainWindowStatusBarViewController> VQX3FullModeMainWindowController::statusBarViewController() {
    return std::make_unique<VQX3MainWindowStatusBarViewController>(this);
}

VQX3NavigationController* VQX3FullModeMainWindowController::contentNavigationController() {
    if (!m_contentNavigationController) {
        m_contentNavigationController = new VQX3NavigationController(clientMainViewController());
    }
    return m_contentNavigationController;
}

QWidget* VQX3FullModeMainWindowController::dialBarContainer() const {
    return clientMainViewController() ? clientMainViewController()->dialBarContainer() : nullptr;
}

void VQX3FullModeMainWindowController::showContent(const QString& className, int dashboardTab, VQX3ToggleButton* tab) {
    if (!userDashboardViewController()) {
        return;
    }
    userDashboardViewController()->setActiveTab(dashboardTab);
    tabBarViewController()->selectButton(tab);
    QWidget* content = VQX3MainWindowHosts::makeView(className, clientMainViewController()->dataContainer());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(content);
    }
    adoptTransientScreen(content);
    setCurrentContent(content, dialBarViewController());
}

void VQX3FullModeMainWindowController::switchToFavorites() {
    showContent(QStringLiteral("VQX3FavoritesViewController"), 2, tabBarViewController()->favoritesButton());
}

void VQX3FullModeMainWindowController::switchToContactsWithSearchFocus(bool focus) {
    showContent(QStringLiteral("VQX3ContactsListViewController"), 3, tabBarViewController()->contactsButton());
    if (focus && dialBarViewController()) {
        dialBarViewController()->setFocus();
    }
}

void VQX3FullModeMainWindowController::switchToIM() {
    showContent(QStringLiteral("VQX3ConversationsListViewController"), 6, tabBarViewController()->imButton());
}

void VQX3FullModeMainWindowController::favoritesTabClicked() {
    switchToFavorites();
    updateCallLogBadge();
}

void VQX3FullModeMainWindowController::contactsTabClicked() {
    switchToContactsWithSearchFocus(false);
    updateCallLogBadge();
}

void VQX3FullModeMainWindowController::imTabClicked() {
    switchToIM();
    updateCallLogBadge();
}

void VQX3FullModeMainWindowController::toCompactMode() {
    VQX3MainWindowController::toCompactMode();
    if (auto* main = clientMainViewController()) {
        main->setContentToolbarView(
            dialBarViewController(),
            std::max(34, dialBarViewController() ? dialBarViewController()->sizeHint().height() : 0));
    }
}

void VQX3FullModeMainWindowController::handleURL(const QUrl& url, const QDateTime&) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("tel") || scheme == QLatin1String("callto")) {
        const QString number = dialStringFromURL(url);
        if (number.isEmpty()) {
            VQX3Log::warn("[%@] Call link without a usable number %@", ClassName,
                          VQX3ProtocolHandler::logDescription(url));
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3MainWindowController.FailedToAddNumberFromURL",
                                    "Could not add number to staging area, because URL is invalid."),
                VQX3MainWindowIdentifier);
            return;
        }
        m_stagedURLs.append(url);
        m_stagedNumbers.append(number);
        return;
    }
    VQX3Log::warn("[%@] Incorrect url received %@", ClassName, VQX3ProtocolHandler::logDescription(url));
}

QString VQX3FullModeMainWindowController::dialStringFromURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("tel") && scheme != QLatin1String("callto")) {
        return {};
    }
    // A number written as the host ("callto://5551234") has already been rewritten as
    // an IPv4 address by the parser: it cannot be read back, and is refused rather
    // than staged as a different number.
    static const QRegularExpression ipv4(QStringLiteral("^[0-9]+(\\.[0-9]+){3}$"));
    if (ipv4.match(url.host()).hasMatch()) {
        return {};
    }
    QString text = QUrl::fromPercentEncoding(url.toEncoded());
    text = text.mid(scheme.size() + 1); // the scheme and its colon
    while (text.startsWith(QLatin1Char('/'))) {
        text.remove(0, 1);
    }
    const qsizetype parameters = text.indexOf(QLatin1Char(';'));
    if (parameters >= 0) {
        text.truncate(parameters);
    }
    text = text.trimmed();
    if (text.isEmpty() || text.size() > MaximumLinkNumberLength || !VQX3NSString::isValidAddressWithLetters(text)) {
        return {};
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            return {};
        }
    }
    return text;
}

void VQX3FullModeMainWindowController::registerAsDefaultApplicationForTelephoneServices() {
    static bool registered = false;
    if (registered) {
        return;
    }
    registered = true;
    VQX3ProtocolHandler::sharedInstance()->registerForURLSchemes({QStringLiteral("tel"), QStringLiteral("callto")},
                                                                 [](bool) {});
}
