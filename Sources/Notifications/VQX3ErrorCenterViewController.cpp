#include "VQX3ErrorCenterViewController.h"

#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"

#include "VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3ErrorDomains.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include "Sources/Toolkit/VQX3Tables.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

namespace Type = VQX3ErrorNotificationTypes;

QString autoConfigName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.AutoConfigurationCredentialErrorServiceName",
                               "Auto-Configuration");
}
QString sipName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.SipCredentialErrorServiceName", "Phone Service");
}
QString qibName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.QibCredentialErrorServiceName", "Multimedia Messaging");
}
QString vyrName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.VyrCredentialErrorServiceName", "Device Services");
}
QString ldapName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.LdapCredentialErrorServiceName", "Enterprise Directory");
}
QString portalName() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.UnifiedPortalCredentialErrorServiceName",
                               "Lorimel Meeting Services Sign In Problem");
}
QString invalidCredentials() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.InvalidUsernameOrPasswordError",
                               "Invalid username or password");
}
QString separator() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.UnifiedCredentialServicesAffectedErrorSeparator", ", ");
}
// Which credential cache a service is asked for: its own, or the one it uses with
// OAuth not allowed or allowed.
enum class CacheQuery : int { Own = 0, WithoutOAuth = 1, WithOAuth = 2 };

struct ServiceQuery {
    const char* service;
    const char* enabledKeyPath; // null: no further condition
    QString (*name)();
    CacheQuery oAuthMode;
};

// The names of the services whose credential cache is served by the given service.
QStringList servicesServedBy(const QString& servingService, const QList<ServiceQuery>& queries) {
    QStringList names;
    auto client = VQX3ErrorCenter::sharedInstance().client();
    if (!client || !client->credentialMediator()) {
        return names;
    }
    std::shared_ptr<VQXLXSDConfigurationData> data;
    if (client->configurationManager()) {
        data = client->configurationManager()->configurationData();
    }
    for (const auto& query : queries) {
        const QString service = QLatin1String(query.service);
        auto mediator = client->credentialMediator();
        auto cache = query.oAuthMode == CacheQuery::Own
                         ? mediator->credentialCacheForService(service)
                         : mediator->credentialCacheForService(service, query.oAuthMode == CacheQuery::WithOAuth);
        if (!cache || cache->service() != servingService) {
            continue;
        }
        if (query.enabledKeyPath && !(data && data->valueForKeyPath(QLatin1String(query.enabledKeyPath)).toBool())) {
            continue;
        }
        names.append(query.name());
    }
    return names;
}

VQX3ErrorCenterViewController::EntryText unifiedSignInText() {
    const QStringList names = servicesServedBy(
        QStringLiteral("VornuUnifiedLogin"),
        {{"VornuAutoConfig", nullptr, autoConfigName, CacheQuery::WithoutOAuth},
         {"VornuSipService", "sipConfiguration.sipEnabled", sipName, CacheQuery::Own},
         {"VornuQibService", "qibConfiguration.esmEnabled", qibName, CacheQuery::Own},
         {"VornuVyrService", "vornuKexcoreConfiguration.vyrEnabled", vyrName, CacheQuery::Own},
         {"VornuLdapService", "ldapConfiguration.dirEnabled", ldapName, CacheQuery::Own},
         {"VornuEwsService", "ewsConfiguration.ewsSso",
          [] {
              return VQX3LocalizedString("VQX3ErrorNotificationView.EwsCredentialErrorServiceName",
                                         "Exchange Calendar");
          },
          CacheQuery::Own},
         {"VornuUnifiedPortalService", "conferenceConfiguration.unifiedPortalEnabled", portalName, CacheQuery::Own}});
    if (names.isEmpty()) {
        return {VQX3LocalizedString("VQX3ErrorNotificationView.UnifiedCredentialErrorServiceName", "Brindlemarch"),
                invalidCredentials()};
    }
    return {VQX3LocalizedString("VQX3ErrorNotificationView.UnifiedCredentialServicesAffectedErrorTitle",
                                "Lorimel Username or Password Invalid"),
            cocoaFormat(VQX3LocalizedString("VQX3ErrorNotificationView.UnifiedCredentialServicesAffectedErrorMessage",
                                            "Services affected: %@"),
                        names.join(separator()))};
}

QString oAuthDescription(const QString& format) {
    const QStringList names =
        servicesServedBy(QStringLiteral("VornuOAuthService"),
                         {{"VornuAutoConfig", nullptr, autoConfigName, CacheQuery::WithOAuth},
                          {"VornuQibService", "qibConfiguration.esmEnabled", qibName, CacheQuery::WithOAuth},
                          {"VornuVyrService", "vornuKexcoreConfiguration.vyrEnabled", vyrName, CacheQuery::WithOAuth}});
    if (names.isEmpty()) {
        return invalidCredentials();
    }
    QString phrase = names.first();
    if (names.size() > 1) {
        phrase = names.mid(0, names.size() - 1).join(separator()) +
                 cocoaFormat(VQX3LocalizedString("VQX3CommonAnd", " and %@"), names.last());
    }
    return cocoaFormat(format, phrase);
}

bool isSdkCredentialError(const QVariant& data) {
    if (data.metaType() != QMetaType::fromType<Error>()) {
        return false;
    }
    const Error error = data.value<Error>();
    return error.domain() == KXErrorDomain && error.code() == 7;
}

} // namespace

QString
VQX3ErrorCenterViewController::credentialErrorDescriptionForNotification(const VQX3ErrorNotificationPtr& notification) {
    const qint64 type = notification ? notification->type() : -1;
    if (Type::isCredentialMissing(type)) {
        const auto data = notification->credentialErrorData();
        const auto cache = data && data->challenge ? data->challenge->credentialCache() : nullptr;
        if (cache && cache->isEmptyPasswordAllowed()) {
            return VQX3LocalizedString("VQX3ErrorNotificationView.UsernameRequiredError", "Username is required");
        }
        return VQX3LocalizedString("VQX3ErrorNotificationView.CredentialsRequiredError",
                                   "Username and password are required");
    }
    if (type == Type::PortalCredentialsRejected) {
        return VQX3LocalizedString("VQX3ErrorNotificationView.InvalidGimloUsernameOrPasswordError",
                                   "Incorrect username or password for your Meeting Room.");
    }
    return invalidCredentials();
}

namespace {

// The entries whose texts never change: the keys and English of the title (none: no
// title) and of the description.
struct FixedText {
    qint64 type;
    const char* titleKey;
    const char* title;
    const char* descriptionKey;
    const char* description;
};
const FixedText FixedTexts[] = {
    {Type::SIPConnectionLimited, "VQX3ErrorNotificationView.sipConnectionErrorTitle", "VoIP Service Limited",
     "VQX3ErrorNotificationView.sipConnectionErrorMessage",
     "VoIP phone service is currently available with limited service"},
    {Type::SharedControlDeskPhoneLoggedOff, "VQX3ErrorNotificationView.sharedControlErrorTitle", "Shared Control",
     "VQX3ErrorSharedControlControlledEndpointEnded",
     "The desk phone is logged off or is in use by another computer. Try logging in to "
     "the phone or switch to use your computer for calls"},
    {Type::SharedControlDeskPhoneUnavailable, "VQX3ErrorNotificationView.sharedControlErrorTitle", "Shared Control",
     "VQX3ErrorSharedControlConnectionError",
     "The desk phone is not available for calls at the moment. If the problem "
     "persists, please contact your support team or switch to use your computer for "
     "calls"},
    {Type::SharedControlConnectionLost, "VQX3ErrorNotificationView.sharedControlErrorTitle", "Shared Control",
     "VQX3ErrorNotificationView.sharedControlLinkRemoteErrorMessage",
     "Connection to the desk phone was lost. Retrying... you will get a notification "
     "when reconnected"},
    {Type::SharedControlNoDeskPhone, "VQX3ErrorNotificationView.sharedControlErrorTitle", "Shared Control",
     "VQX3ErrorSharedControlNoEndpointError",
     "The desk phone is logged off. Try logging in to the phone or switch to use your "
     "computer for calls"},
    {Type::ReloginIsRequiredToApplyConfigurationUpdate, "VQX3ConfigurationUpdateTitle", "Lorimel Settings Update",
     "VQX3ConfigurationUpdateReloginRequiredMessage",
     "A configuration update is available. Applying this update will cause any active calls to be "
     "dropped and all application services to restart."},
    {Type::CredentialsAreRequiredToCheckForConfigurationUpdate, "VQX3ConfigurationUpdateTitle",
     "Lorimel Settings Update", "VQX3ConfigurationUpdateCredentialsRequiredMessage",
     "Cannot check for settings file updates due to a credentials problem."},
    {Type::ContactServiceUnavailable, "VQX3ErrorNotificationView.contactServiceUnavailableErrorTitle ",
     "Contact Service Unavailable", "VQX3ErrorNotificationView.contactServiceUnavailableErrorMessage",
     "Contact service is currently unavailable"},
    {Type::LocalContactsLimited, "VQX3ErrorNotificationView.contactServiceProviderForLocalContactsDidFailErrorTitle",
     "Local Contacts", "VQX3ErrorNotificationView.contactServiceProviderForLocalContactsDidFailErrorMessage",
     "Access to local contacts is currently limited"},
    {Type::EnterpriseContactsLimited,
     "VQX3ErrorNotificationView.contactServiceProviderForEnterpriseContactsDidFailErrorTitle", "Vornu Lorimel Contacts",
     "VQX3ErrorNotificationView.contactServiceProviderForEnterpriseContactsDidFailErrorMessage",
     "Access to Vornu Lorimel contacts is currently limited"},
    {Type::EwsConfigurationError, "VQX3EwsConfigurationErrorTitle", "Exchange Calendar Configuration Error",
     "VQX3EwsConfigurationErrorDescrition",
     "The Exchange Calendar service is not responding. Please check the Domain or Server address in "
     "Settings."},
    {Type::EwsClientError, "VQX3EwsClientErrorTitle", "Exchange Calendar Service Problem",
     "VQX3EwsClientErrorDescription", "Could not connect to Exchange Calendar."},
    {Type::EwsServerError, "VQX3EwsServerErrorTitle", "Exchange Calendar Service Problem",
     "VQX3EwsServerErrorDescription",
     "Exchange Calendar Service is currently unavailable. If the problem persists, please contact your "
     "support team"},
    {Type::NoInternetConnection, "VQX3InternetConnectionErrorTitle", "Internet Connetion Problem",
     "VQX3InternetConnectionErrorDescription", "Cannot connect. Please check your internet connection."},
    {Type::MeetingServicesUnavailable, "VQX3ErrorNotificationView.UnifiedPortalDidFailErrorTitle",
     "Lorimel Meeting Services Unavailable", "VQX3ErrorNotificationView.UnifiedPortalDidFailErrorMessage",
     "If the problem persists, please contact your support team."},
    {Type::CallHistoryUpdateFailed, nullptr, nullptr, "VQX3CalllogsFetchErrorMessage",
     "Call history could not be updated. The local call log will be used "
     "but may be out of date. Try signing out and back in again later to "
     "update the call records."},
};

QString ewsLoginTitle() { return VQX3LocalizedString("VQX3EwsLoginErrorTitle", "Exchange Calendar Login Failed"); }
QString cloudLoginTitle() {
    return VQX3LocalizedString("VQX3ErrorNotificationView.CloudCredentialErrorServiceName", "Glimra Login Failed");
}

// The credential entries: the service's name is the title, the description tells what
// went wrong with the credentials.
struct CredentialText {
    qint64 type;
    QString (*title)();
};
const CredentialText CredentialTexts[] = {
    {Type::AutoConfigurationCredentialsRejected, autoConfigName},
    {Type::AutoConfigurationCredentialsMissing, autoConfigName},
    {Type::SIPCredentialsRejected, sipName},
    {Type::SIPCredentialsMissing, sipName},
    {Type::QIBCredentialsRejected, qibName},
    {Type::QIBCredentialsMissing, qibName},
    {Type::VyrCredentialsRejected, vyrName},
    {Type::VyrCredentialsMissing, vyrName},
    {Type::LDAPCredentialsRejected, ldapName},
    {Type::LDAPCredentialsMissing, ldapName},
    {Type::EwsCredentialsRejected, ewsLoginTitle},
    {Type::EwsCredentialsMissing, ewsLoginTitle},
    {Type::PortalCredentialsMissing, portalName},
    {Type::PortalCredentialsRejected, portalName},
    {Type::CloudCredentialsMissing, cloudLoginTitle},
};

} // namespace

VQX3ErrorCenterViewController::EntryText
VQX3ErrorCenterViewController::textForNotification(const VQX3ErrorNotificationPtr& notification) {
    if (!notification) {
        return {};
    }
    const qint64 type = notification->type();
    const QVariant& data = notification->data();
    if (Type::isCertificateError(type)) {
        const QVariantMap map = data.toMap();
        return {map.value(VQX3ErrorCenterCertificateErrorTitleKey).toString(),
                map.value(VQX3ErrorCenterCertificateErrorDescriptionKey).toString()};
    }
    if (type == Type::SIPConnectionLimited && isSdkCredentialError(data)) {
        return {sipName(), invalidCredentials()};
    }
    for (const FixedText& text : FixedTexts) {
        if (text.type == type) {
            return {text.titleKey ? VQX3LocalizedString(text.titleKey, text.title) : QString(),
                    VQX3LocalizedString(text.descriptionKey, text.description)};
        }
    }
    for (const CredentialText& text : CredentialTexts) {
        if (text.type == type) {
            return {text.title(), credentialErrorDescriptionForNotification(notification)};
        }
    }
    switch (type) {
    case Type::UnifiedLoginCredentials:
        return unifiedSignInText();
    case Type::ExchangeVersionUnsupported: {
        const QString version = data.metaType() == QMetaType::fromType<Error>()
                                    ? data.value<Error>().localizedDescription()
                                    : data.toString();
        return {VQX3LocalizedString("VQX3ExchangeVersionUnsupportedErrorTitle", "Exchange Version Unsupported"),
                cocoaFormat(VQX3LocalizedString("VQX3ExchangeVersionUnsupportedErrorDescription",
                                                "Exchange server %@ is not supported. Please contact your support "
                                                "team."),
                            version)};
    }
    case Type::ClientCertificateExpiresSoon:
        return {VQX3ErrorTranslator::descriptionForClientCertificateExpirationDate(data.toLongLong()),
                VQX3LocalizedString("VQX3ClientCertificateClickToInstallNewCertificateMessage",
                                    "Click to install a new certificate")};
    case Type::CloudServiceProblem:
    case Type::QIBConnectionProblem: {
        const QString title = type == Type::CloudServiceProblem
                                  ? VQX3LocalizedString("VQX3ErrorNotificationView.CloudMessagingConnectionErrorTitle",
                                                        "Glimra Messaging")
                                  : VQX3LocalizedString("VQX3ErrorNotificationView.QIBMessagingConnectionErrorTitle",
                                                        "Multimedia Messaging");
        return {title, VQX3LocalizedString("VQX3ErrorNotificationView.MessagingConnectionErrorMessage",
                                           "The messaging service is not currently available. Please contact your "
                                           "support team if the problem continues.")};
    }
    case Type::OAuthSignInRequired:
        return {
            VQX3LocalizedString("VQX3ErrorNotificationView.OAuthCredentialErrorTitle", "Vornu Authorization Sign In"),
            oAuthDescription(VQX3LocalizedString("VQX3ErrorNotificationView.OAuthCredentialErrorMessageFormat",
                                                 "Sign in is required for %@."))};
    case Type::OAuthServiceProblem:
        return {VQX3LocalizedString("VQX3ErrorNotificationView.OAuthConnectionErrorTitle",
                                    "Vornu Authorization Unavailable"),
                oAuthDescription(VQX3LocalizedString("VQX3ErrorNotificationView.OAuthConnectionErrorMessageFormat",
                                                     "There is a problem with Sign In service required for %@. "
                                                     "Lorimel will try to reconnect automatically."))};
    default:
        VQX3Log::error("[%@] Error trying to configure error notification view with notification of type '%lu'",
                       ClassName, quint64(type));
        return {};
    }
}

QString
VQX3ErrorCenterViewController::attributedDescriptionForNotification(const VQX3ErrorNotificationPtr& notification) {
    const EntryText text = textForNotification(notification);
    const auto span = [](const QString& colourKey, const QString& body) {
        return QStringLiteral("<span style=\"color:%1\">%2</span>")
            .arg(VQX3ColorExtension::colorForKeyPath(colourKey).name(QColor::HexArgb), body.toHtmlEscaped());
    };
    QString html = QStringLiteral("<div style=\"line-height:%1px\">").arg(NotificationMaximumLineHeight);
    if (!text.title.isEmpty()) {
        html += span(QStringLiteral("VQX3BlueGray"), text.title) + QStringLiteral("<br>");
    }
    html += span(QStringLiteral("VQX3MidGray"), text.description) + QStringLiteral("</div>");
    return html;
}

QFont VQX3ErrorCenterViewController::notificationDescriptionFont() {
    static const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    return font;
}

void VQX3ErrorCenterViewController::NeutralServices::showConfigurationWindow(const QString& categoryKey) {
    VQX3Log::error("[%@] No settings window to show for %@", ClassName, categoryKey);
}

void VQX3ErrorCenterViewController::NeutralServices::showCredentialPrompt(const QVariantMap&,
                                                                          VQX3CredentialsAnswerCallback) {
    VQX3Log::error("[%@] No credential prompt to fix the update credentials", ClassName);
}

VQX3ErrorCenterViewController::Services& VQX3ErrorCenterViewController::services() {
    return InstalledAnswers::current<Services, NeutralServices>();
}

bool VQX3ErrorCenterViewController::hasInstalledServices() {
    return InstalledAnswers::installed<Services>() != nullptr;
}

std::shared_ptr<VQX3ErrorCenterViewController::Services>
VQX3ErrorCenterViewController::install(std::shared_ptr<Services> services) {
    return InstalledAnswers::install(std::move(services));
}

void VQX3ErrorCenterViewController::setServices(std::shared_ptr<Services> services) {
    m_services = std::move(services);
}

namespace {
// Hands the table's row clicks to the list; nothing once the list is gone.
class ErrorCenterTableClicks : public VQX3ClickableTableViewDelegate {
public:
    explicit ErrorCenterTableClicks(VQX3ErrorCenterViewController* list) : m_list(list) {}
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override {
        if (m_list) {
            m_list->tableViewDidClickedRow(int(row));
        }
    }

private:
    QPointer<VQX3ErrorCenterViewController> m_list;
};
} // namespace

VQX3ErrorCenterViewController::VQX3ErrorCenterViewController(VQX3AlertHandler& alerts, VQX3ErrorCenter& errorCenter,
                                                             QWidget* parent)
    : QWidget(parent), m_alerts(alerts), m_errorCenter(errorCenter) {
    setObjectName(VQX3AutomationErrorCenterTableView);
    setFixedWidth(ListWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tableView = new VQX3ClickableTableView(this);
    m_model = new QStandardItemModel(0, 1, m_tableView);
    m_tableView->setModel(m_model);
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tableView->verticalHeader()->setMinimumSectionSize(1);
    m_tableView->setShowGrid(false);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows lie on the list's own white.
    m_tableView->viewport()->setAutoFillBackground(false);
    m_tableClicks = std::make_shared<ErrorCenterTableClicks>(this);
    m_tableView->setTableViewDelegate(m_tableClicks);
    outer->addWidget(m_tableView);
    for (const auto& entry : m_errorCenter.notifications()) {
        if (shouldDisplayErrorNotification(entry)) {
            addErrorNotification(entry);
        }
    }
    auto& center = NotificationCenter::defaultCenter();
    const auto observe = [&](const QString& name,
                             void (VQX3ErrorCenterViewController::*handler)(const VQX3ErrorNotificationPtr&)) {
        m_observers.push_back(
            std::make_unique<ObserverToken>(center.addObserver(name, [this, handler](const Notification& notification) {
                (this->*handler)(notification.userInfo.value(VQX3ErrorCenterNotificationObjectKey)
                                     .value<VQX3ErrorNotificationPtr>());
            })));
    };
    observe(VQX3ErrorCenterDidAddNotification, &VQX3ErrorCenterViewController::errorCenterDidAdd);
    observe(VQX3ErrorCenterDidRemoveNotification, &VQX3ErrorCenterViewController::errorCenterDidRemove);
    observe(VQX3ErrorCenterDidUpdateNotification, &VQX3ErrorCenterViewController::errorCenterDidUpdate);
    reloadData();
}

VQX3ErrorCenterViewController::~VQX3ErrorCenterViewController() {
    if (m_refreshTimer) {
        m_refreshTimer->cancel();
    }
}

VQX3ErrorNotificationPtr VQX3ErrorCenterViewController::errorNotificationAtRow(int row) const {
    if (row < 0) {
        return nullptr;
    }
    if (row < numberOfErrors()) {
        return m_errorNotifications[row];
    }
    row -= numberOfErrors();
    return row < numberOfInfoErrors() ? m_infoNotifications[row] : nullptr;
}

bool VQX3ErrorCenterViewController::shouldDisplayErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    if (!notification) {
        return false;
    }
    if (notification->type() == VQX3ErrorNotificationTypes::CloudCredentialsMissing) {
        // A cloud request is listed only for a discovered cloud account, and once the
        // stored password was refused.
        if (!services().cloudAccountExists()) {
            return false;
        }
        const auto data = notification->credentialErrorData();
        if (data && data->challenge) {
            return data->challenge->challenge().failureCount() != 0;
        }
    }
    return true;
}

bool VQX3ErrorCenterViewController::errorNotificationAlreadyExists(const VQX3ErrorNotificationPtr& notification) const {
    return m_errorNotifications.contains(notification) || m_infoNotifications.contains(notification);
}

void VQX3ErrorCenterViewController::addErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    if (VQX3ErrorCenter::errorNotificationIsInformational(notification)) {
        m_infoNotifications.append(notification);
    } else {
        m_errorNotifications.append(notification);
    }
}

void VQX3ErrorCenterViewController::removeErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    m_errorNotifications.removeAll(notification);
    m_infoNotifications.removeAll(notification);
}

void VQX3ErrorCenterViewController::errorCenterDidAdd(const VQX3ErrorNotificationPtr& notification) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("errorCenterDidAddNotification:"));
    const bool exists = errorNotificationAlreadyExists(notification);
    const bool display = shouldDisplayErrorNotification(notification);
    if (notification && display && !exists) {
        addErrorNotification(notification);
        refreshUIAndNotifyDelegate(true);
    } else {
        VQX3Log::info("[%@] Should not add error notification: %@ notifAlreadyExists=%hhd shouldDisplayNotif=%hhd",
                      ClassName, notification ? QString::number(notification->type()) : QStringLiteral("(null)"),
                      exists, display);
    }
}

void VQX3ErrorCenterViewController::errorCenterDidRemove(const VQX3ErrorNotificationPtr& notification) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("errorCenterDidRemoveNotification:"));
    if (notification && errorNotificationAlreadyExists(notification)) {
        removeErrorNotification(notification);
        refreshUIAndNotifyDelegate(true);
    }
}

void VQX3ErrorCenterViewController::errorCenterDidUpdate(const VQX3ErrorNotificationPtr& notification) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("errorCenterDidUpdateNotification:"));
    if (!notification) {
        return;
    }
    const bool exists = errorNotificationAlreadyExists(notification);
    const bool display = shouldDisplayErrorNotification(notification);
    if (exists && display) {
        refreshUIAndNotifyDelegate(false);
    } else if (exists) {
        removeErrorNotification(notification);
        refreshUIAndNotifyDelegate(true);
    } else if (display) {
        addErrorNotification(notification);
        refreshUIAndNotifyDelegate(true);
    } else {
        VQX3Log::info("[%@] Should not display error notification: %@", ClassName,
                      QString::number(notification->type()));
    }
}

void VQX3ErrorCenterViewController::refreshUIAndNotifyDelegate(bool notify) {
    VQX3Log::info("[%@] refreshUIAndNotifyDelegate: %hhd refreshInProgress: %hhd", ClassName, notify,
                  refreshInProgress());
    // A refresh that falls in with a scheduled one keeps its wish to notify.
    m_pendingNotify = m_pendingNotify || notify;
    if (m_refreshTimer) {
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    m_refreshTimer = Clock::current().schedule(RefreshDelay, false, [this, alive] {
        if (!alive.lock()) {
            return;
        }
        const bool notifyNow = m_pendingNotify;
        m_pendingNotify = false;
        m_refreshTimer = nullptr;
        VQX3Log::info("[%@] refreshUIAndNotifyDelegate: %hhd block dispatched", ClassName, notifyNow);
        reloadData();
        if (notifyNow) {
            if (auto delegate = m_delegate.lock()) {
                delegate->numberOfErrorNotificationsDidChange(numberOfRows());
            }
        }
    });
}

int VQX3ErrorCenterViewController::rowHeightForNotification(const VQX3ErrorNotificationPtr& notification) {
    if (!notification) {
        return MinimumRowHeight;
    }
    QTextDocument document;
    document.setDefaultFont(notificationDescriptionFont());
    document.setDocumentMargin(0);
    document.setHtml(attributedDescriptionForNotification(notification));
    document.setTextWidth(notification->isUserActionable() ? 191 : 211);
    return std::max(MinimumRowHeight, int(std::ceil(document.size().height())) + 24);
}

int VQX3ErrorCenterViewController::computeErrorViewHeight() const {
    int height = 0;
    for (int row = 0; row < numberOfRows(); ++row) {
        height += rowHeightForNotification(errorNotificationAtRow(row));
    }
    return std::min(height, MaximumListHeight);
}

void VQX3ErrorCenterViewController::reloadData() {
    const int rows = numberOfRows();
    for (int row = rows; row < m_rowViews.size(); ++row) {
        // A row may be the one whose click is being handled; the table deletes it later.
        // Until it goes, automation finds only the rows of listed entries.
        VQX3ErrorNotificationView* view = m_rowViews[row];
        view->hide();
        view->setObjectName(QString());
        view->setViewDelegate(nullptr);
    }
    if (m_rowViews.size() > rows) {
        m_rowViews.resize(rows);
    }
    // Rows that stay keep their views, which the next step reuses.
    m_model->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        VQX3ErrorNotificationView* view = tableViewViewForRow(row);
        const int height = rowHeightForNotification(errorNotificationAtRow(row));
        view->setFixedHeight(height);
        m_tableView->verticalHeader()->resizeSection(row, height);
        if (m_tableView->indexWidget(m_model->index(row, 0)) != view) {
            m_tableView->setIndexWidget(m_model->index(row, 0), view);
        }
        if (row < m_rowViews.size()) {
            m_rowViews[row] = view;
        } else {
            m_rowViews.append(view);
        }
    }
    // The rows take their places now, not at the next paint.
    m_tableView->doItemsLayout();
    if (popover()) {
        fitWindowHeightToContent();
    } else {
        resize(ListWidth, std::max(computeErrorViewHeight(), 1));
    }
}

VQX3ErrorNotificationView* VQX3ErrorCenterViewController::tableViewViewForRow(int row) {
    if (row < 0 || row >= numberOfRows()) {
        VQX3Log::error("[%@] Error showing error notification view in error center for row '%lu' while set has only "
                       "'%lu' elements.",
                       ClassName, quint64(std::max(row, 0)), quint64(numberOfErrors()));
        return nullptr;
    }
    const auto entry = errorNotificationAtRow(row);
    VQX3ErrorNotificationView* view = row < m_rowViews.size() ? m_rowViews[row] : nullptr;
    if (!view) {
        view = new VQX3ErrorNotificationView;
        view->descriptionTextField()->setFont(notificationDescriptionFont());
    }
    view->setViewDelegate(this);
    const bool withoutData = !entry->data().isValid() || entry->data().isNull();
    if (view->notificationTypeNumber() == entry->type() && withoutData && view->showedEntryWithoutData()) {
        return view;
    }
    view->configureWithNotification(entry, attributedDescriptionForNotification(entry));
    return view;
}

VQX3ErrorNotificationView* VQX3ErrorCenterViewController::rowViewAtRow(int row) const {
    return row >= 0 && row < m_rowViews.size() ? m_rowViews[row] : nullptr;
}

VQX3Popover* VQX3ErrorCenterViewController::popover() const { return qobject_cast<VQX3Popover*>(window()); }

void VQX3ErrorCenterViewController::fitWindowHeightToContent() {
    const int height = std::max(computeErrorViewHeight(), 1);
    if (VQX3Popover* window = popover()) {
        window->adjustContentHeight(height, window->isVisible());
    } else {
        resize(ListWidth, height);
    }
}

void VQX3ErrorCenterViewController::closePopover() {
    if (VQX3Popover* window = popover(); window && window->isVisible()) {
        window->closePopover();
    }
}

void VQX3ErrorCenterViewController::mouseEnteredView(VQX3ErrorNotificationView* view) {
    // The arrow takes the colour of a highlighted first row.
    if (VQX3Popover* window = popover(); window && rowViewAtRow(0) == view) {
        window->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")));
    }
}

void VQX3ErrorCenterViewController::mouseExitedView(VQX3ErrorNotificationView* view) {
    if (VQX3Popover* window = popover(); window && rowViewAtRow(0) == view) {
        window->setArrowBackgroundColor(QColor());
    }
}

void VQX3ErrorCenterViewController::showSettings(const QString& categoryKey) {
    rowServices().showConfigurationWindow(categoryKey);
}

void VQX3ErrorCenterViewController::tableViewDidClickedRow(int row) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("tableView:didClickedRow:"));
    const auto entry = errorNotificationAtRow(row);
    if (numberOfRows() == 0 || !entry) {
        return;
    }
    const qint64 type = entry->type();
    const QVariant data = entry->data();
    const bool hasData = data.isValid() && !data.isNull();
    if (type == Type::UnifiedLoginCredentials || Type::isCredentialRejected(type) || Type::isCredentialMissing(type)) {
        VQX3Log::debug("[%@] Showing settings window with Accounts tab opened.", ClassName);
        closePopover();
        showSettings(AccountsCategoryKey);
        return;
    }
    if (VQX3ErrorNotification::isActionableWithDataOnly(type)) {
        if (!hasData) {
            return;
        }
        closePopover();
        if (isSIPConfiguredWithPrukAndDisconnectedWithNotification(entry)) {
            showSettings(AccountsCategoryKey);
        } else if (data.metaType() == QMetaType::fromType<Error>()) {
            m_alerts.handleError(data.value<Error>(), VQX3MainWindowIdentifier, {});
        }
        return;
    }
    switch (type) {
    case Type::ReloginIsRequiredToApplyConfigurationUpdate:
        if (data.toMap()
                .value(VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey)
                .canConvert<VQX3ReloginAnswerCallback>()) {
            closePopover();
            showConfigurationUpdateAlert(entry);
        }
        return;
    case Type::CredentialsAreRequiredToCheckForConfigurationUpdate: {
        const QVariantMap map = data.toMap();
        if (map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey) &&
            map.contains(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey)) {
            closePopover();
            showCredentialsForUpdatesAlert(entry);
        }
        return;
    }
    case Type::EwsConfigurationError:
        closePopover();
        showSettings(ServicesCategoryKey);
        return;
    case Type::ClientCertificateExpiresSoon:
        closePopover();
        showIdentityCertificateAlert(entry);
        return;
    case Type::CloudCredentialsMissing:
    case Type::OAuthSignInRequired: {
        const auto credential = entry->credentialErrorData();
        if (credential && credential->challenge && credential->completionHandler) {
            if (type == Type::CloudCredentialsMissing) {
                rowServices().cloudAuthentication(credential->challenge, false, credential->completionHandler);
            } else {
                rowServices().oAuthAuthentication(credential->challenge, false, credential->completionHandler);
            }
        }
        return;
    }
    case Type::OAuthServiceProblem:
        rowServices().oAuthReconnect();
        return;
    default:
        if (Type::isCertificateError(type)) {
            closePopover();
            showSettings(AdvancedCategoryKey);
        }
        return;
    }
}

void VQX3ErrorCenterViewController::showConfigurationUpdateAlert(const VQX3ErrorNotificationPtr& notification) {
    const QStringList buttons{VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredUpdateButtonText", "Update"),
                              VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredLaterButtonText", "Later"),
                              VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredCancelButtonText", "Cancel")};
    // The answer holds the entry itself, so it reaches the callback even when the list is gone.
    m_alerts.showAlertWithTitle(
        VQX3LocalizedString("VQX3ConfigurationUpdateTitle", "Lorimel Settings Update"),
        VQX3LocalizedString("VQX3ConfigurationUpdateReloginRequiredMessage",
                            "A configuration update is available. Applying this update will cause any active calls "
                            "to be dropped and all application services to restart."),
        buttons, VQX3MainWindowIdentifier, QString(), [notification](qint64 index) {
            if (index != 0 && index != 2) {
                return;
            }
            QVariantMap map = notification->data().toMap();
            const auto callback =
                map.take(VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey)
                    .value<VQX3ReloginAnswerCallback>();
            notification->setData(map);
            if (callback) {
                callback(index == 0);
            }
        });
}

void VQX3ErrorCenterViewController::showCredentialsForUpdatesAlert(const VQX3ErrorNotificationPtr& notification) {
    const QStringList buttons{
        VQX3LocalizedString("VQX3ConfigurationUpdateCredentialsRequiredFixButtonText", "Fix now"),
        VQX3LocalizedString("VQX3ConfigurationUpdateCredentialsRequiredLaterButtonText", "Later"),
        VQX3LocalizedString("VQX3ConfigurationUpdateCredentialsRequiredCancelButtonText", "Cancel")};
    QPointer<VQX3ErrorCenterViewController> weak(this);
    m_alerts.showAlertWithTitle(
        VQX3LocalizedString("VQX3ConfigurationUpdateTitle", "Lorimel Settings Update"),
        VQX3LocalizedString("VQX3ConfigurationUpdateCredentialsRequiredMessage",
                            "Cannot check for settings file updates due to a credentials problem."),
        buttons, VQX3MainWindowIdentifier, QString(), [weak, notification](qint64 index) {
            if (!weak || (index != 0 && index != 2)) {
                return;
            }
            QVariantMap map = notification->data().toMap();
            const auto callback =
                map.take(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey)
                    .value<VQX3CredentialsAnswerCallback>();
            notification->setData(map);
            if (index == 0) {
                weak->fixCredentialsToCheckForConfigurationUpdatesWithOptions(
                    map.value(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey).toMap(),
                    callback);
            } else if (callback) {
                callback(true, QVariant(), QVariant());
            }
        });
}

void VQX3ErrorCenterViewController::showIdentityCertificateAlert(const VQX3ErrorNotificationPtr& notification) {
    const qint64 days = notification->data().toLongLong();
    QStringList buttons{VQX3LocalizedString("VQX3ClientCertificateConfirmationAlertInstallNewCertificateButtonText",
                                            "Install new certificate")};
    if (days == 1 || days == 2) {
        buttons << VQX3LocalizedString("VQX3ClientCertificateConfirmationAlertDismissButtonText", "Dismiss");
    } else {
        buttons << VQX3LocalizedString("VQX3ClientCertificateConfirmationAlertLaterButtonText", "Remind me later");
    }
    QPointer<VQX3ErrorCenterViewController> weak(this);
    m_alerts.showAlertWithTitle(VQX3ErrorTranslator::titleForClientCertificateExpirationDate(days),
                                VQX3ErrorTranslator::descriptionForClientCertificateExpirationDate(days), buttons,
                                VQX3MainWindowIdentifier, QString(), [weak](qint64 index) {
                                    if (!weak) {
                                        return;
                                    }
                                    if (index == 0) {
                                        weak->showSettings(AdvancedCategoryKey);
                                    } else {
                                        weak->m_errorCenter.removeNotification(23);
                                    }
                                });
}

void VQX3ErrorCenterViewController::fixCredentialsToCheckForConfigurationUpdatesWithOptions(
    const QVariantMap& options, VQX3CredentialsAnswerCallback completionHandler) {
    const auto challenge = options.value(QStringLiteral("challenge")).value<std::shared_ptr<VQXLChallenge>>();
    if (challenge && challenge->credentialCache() &&
        challenge->credentialCache()->service() == QStringLiteral("VornuOAuthService") && challenge->supportsTokens() &&
        rowServices().oAuthAuthentication(
            challenge, true, [completionHandler](int action, const QString& user, const QString& password) {
                if (completionHandler) {
                    completionHandler(action != 0, user, password);
                }
            })) {
        return;
    }
    rowServices().showCredentialPrompt(options, std::move(completionHandler));
}

bool VQX3ErrorCenterViewController::isSIPConfiguredWithPrukAndDisconnectedWithNotification(
    const VQX3ErrorNotificationPtr& notification) const {
    return notification && notification->type() == VQX3ErrorNotificationTypes::SIPConnectionLimited &&
           rowServices().sipConfiguredWithPrukAndDisconnected();
}
