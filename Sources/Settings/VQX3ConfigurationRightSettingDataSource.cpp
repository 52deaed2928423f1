#include "VQX3ConfigurationRightSettingDataSource.h"

#include "VQX3SettingsHosts.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateRequest.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/SignIn/VQX3ConfigurationUpdateDelegate.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigurationItemWithValue.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Configuration/VQX3ConfigKeyValueCoding.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SettingsBaseline.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/DeviceUI/VQX3ConfigurationDevicesUpdater.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3SystemMixerMonitor.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

const QString SigninServiceTitleKey = QStringLiteral("signinServiceTitleKey");
const QString CheckApplicationUpdatesTitleKey = QStringLiteral("checkApplicationUpdatesTitleKey");

bool isSectionToggle(const VQX3XSDConfigurationItem& item) {
    return (item.itemType() == VQX3XSDConfigurationItem::TypeButton ||
            item.itemType() == VQX3XSDConfigurationItem::TypeCheckBox) &&
           item.onClickActionType() == VQX3XSDConfigurationItem::ActionToggleConfigsVisibility;
}

} // namespace

std::shared_ptr<VQX3ConfigurationRightSettingDataSource>
VQX3ConfigurationRightSettingDataSource::create(std::weak_ptr<VQX3ConfigurationRightSettingDataSourceDelegate> d) {
    std::shared_ptr<VQX3ConfigurationRightSettingDataSource> source(
        new VQX3ConfigurationRightSettingDataSource(std::move(d)));
    source->observe();
    source->followSystemMixer();
    return source;
}

VQX3ConfigurationRightSettingDataSource::VQX3ConfigurationRightSettingDataSource(
    std::weak_ptr<VQX3ConfigurationRightSettingDataSourceDelegate> d)
    : m_delegate(std::move(d)),
      m_devicesUpdater(VQX3ConfigurationDevicesUpdater::create(VQX3SettingsHosts::devices().callsSession())) {}

VQX3ConfigurationRightSettingDataSource::~VQX3ConfigurationRightSettingDataSource() = default;

void VQX3ConfigurationRightSettingDataSource::followSystemMixer() {
    // A volume set in the system mixer becomes the device model's, which the speaker row follows.
    m_mixerMonitor = std::make_unique<VQX3SystemMixerMonitor>([](double level, bool muted, const QString&) {
        VQX3SettingsHosts::devices().followSystemMixerLevel(muted ? 0.0 : level);
    });
    m_mixerMonitor->start();
}

void VQX3ConfigurationRightSettingDataSource::observe() {
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(VQX3AudioHelperActiveRecordingChanged, [weak](const Notification&) {
        if (auto self = weak.lock()) {
            if (auto d = self->m_delegate.lock()) {
                d->updateActiveRecordingState();
            }
        }
    }));
    for (const QString& name : {VQX3NotificationCallDidEstablish, VQX3CallDidEndNotification,
                                VQX3CallDidHoldNotification, VQX3CallDidUnholdNotification}) {
        m_observers.push_back(center.addObserver(
            name, guardedObserver(weak, &VQX3ConfigurationRightSettingDataSource::validateCheckForServiceCell)));
    }
}

std::shared_ptr<VQXLClient> VQX3ConfigurationRightSettingDataSource::client() const {
    return VQX3SettingsHosts::configuration().client();
}

std::shared_ptr<VQXLXSDConfigurationData> VQX3ConfigurationRightSettingDataSource::localData() const {
    auto d = m_delegate.lock();
    auto model = d ? d->settingsModel() : nullptr;
    return model ? model->vqxlSettingsModel() : nullptr;
}

std::shared_ptr<VQXLXSDConfigurationData> VQX3ConfigurationRightSettingDataSource::globalData() const {
    auto c = client();
    return c && c->configurationManager() ? c->configurationManager()->configurationData() : nullptr;
}

VQXLClientState VQX3ConfigurationRightSettingDataSource::clientState() const {
    auto c = client();
    return c ? c->state() : VQXLClientState::Initial;
}

bool VQX3ConfigurationRightSettingDataSource::itemLocked(const VQX3XSDConfigurationItem& item) const {
    return (item.vqxlConfig() && item.vqxlConfig()->locked()) || item.forceLock().value_or(false);
}

std::shared_ptr<VQX3ConfigSubitemsProvider>
VQX3ConfigurationRightSettingDataSource::providerOf(const VQX3XSDConfigurationItem& item) const {
    if (!item.localConfig() || item.localConfigItemPath().isEmpty()) {
        return nullptr;
    }
    return VQX3ConfigKeyValueCoding::valueForKey(*item.localConfig(), item.localConfigItemPath()).provider;
}

void VQX3ConfigurationRightSettingDataSource::reloadTable() {
    if (auto d = m_delegate.lock()) {
        if (auto* table = d->rightMenuTableView()) {
            table->reloadData();
        }
    }
}

// --- Screens

void VQX3ConfigurationRightSettingDataSource::addSettingsScreenConfigurationItem(const ItemPtr& item) {
    if (!item) {
        return;
    }
    m_settingsStack << item;
    VQX3ConfigFollowersProvider::refreshSubitems();
    m_devicesUpdater->clearDevicesToUpdate();
}

void VQX3ConfigurationRightSettingDataSource::removeLastSettingsScreenConfigurationItem() {
    if (!m_settingsStack.isEmpty()) {
        m_settingsStack.removeLast();
    }
    m_devicesUpdater->clearDevicesToUpdate();
}

void VQX3ConfigurationRightSettingDataSource::removeAllSettingsScreenConfigurationItems() {
    m_settingsStack.clear();
    m_devicesUpdater->clearDevicesToUpdate();
}

VQX3ConfigurationRightSettingDataSource::ItemPtr
VQX3ConfigurationRightSettingDataSource::lastSettingsScreenConfigurationItem() const {
    return m_settingsStack.isEmpty() ? nullptr : m_settingsStack.last();
}

void VQX3ConfigurationRightSettingDataSource::refreshSettingItemsWithNewItems(const QList<ItemPtr>& items) {
    for (const ItemPtr& fresh : items) {
        if (!fresh) {
            continue;
        }
        for (ItemPtr& stacked : m_settingsStack) {
            if (stacked->titleKey() == fresh->titleKey()) {
                stacked = fresh;
                refreshSettingItemsWithNewItems(fresh->subItems());
                break;
            }
        }
    }
}

void VQX3ConfigurationRightSettingDataSource::refreshPresenceSettingItemsWithNewItems(
    const QList<ItemPtr>& categories) {
    const ItemPtr services =
        VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("servicesCategoryTitleKey"), categories);
    const ItemPtr presence = services ? VQX3ConfigurationUtils::configItemWithTitle(
                                            QStringLiteral("presenceCategoryTitleKey"), services->subItems())
                                      : nullptr;
    if (presence) {
        refreshSettingItemsWithNewItems({presence});
    }
}

// --- Rows

QList<VQX3ConfigurationRightSettingDataSource::Row> VQX3ConfigurationRightSettingDataSource::rows() const {
    QList<Row> rows;
    const ItemPtr top = lastSettingsScreenConfigurationItem();
    if (!top) {
        return rows;
    }
    const auto topProvider = providerOf(*top);
    if (topProvider && !std::dynamic_pointer_cast<VQX3ConfigFollowersProvider>(topProvider)) {
        topProvider->setDelegate(std::const_pointer_cast<VQX3ConfigurationRightSettingDataSource>(shared_from_this()));
        top->setSubItems(topProvider->subitems());
    }
    // One walk serves the count and the item of every row: the rows of an expanded list
    // follow its item, an empty list that has finished loading keeps one status row, and
    // a collapsed section ends the screen after its own row.
    for (const ItemPtr& sub : top->subItems()) {
        rows << Row{sub, nullptr};
        if (isSectionToggle(*sub)) {
            if (!sub->isSectionExpanded()) {
                break;
            }
            continue;
        }
        const auto provider = providerOf(*sub);
        if (provider && sub->isSectionExpanded()) {
            provider->setDelegate(std::const_pointer_cast<VQX3ConfigurationRightSettingDataSource>(shared_from_this()));
            sub->setSubItems(provider->subitems());
            if (sub->subItems().isEmpty()) {
                if (!provider->isLoading()) {
                    rows << Row{nullptr, sub};
                }
            } else {
                for (const ItemPtr& inner : sub->subItems()) {
                    rows << Row{inner, nullptr};
                }
            }
        }
    }
    if (rows.isEmpty() && topProvider) {
        rows << Row{nullptr, top};
    }
    return rows;
}

VQX3ConfigurationRightSettingDataSource::ItemPtr
VQX3ConfigurationRightSettingDataSource::configItemForRow(int row) const {
    const QList<Row> all = rows();
    return row >= 0 && row < all.size() ? all[row].item : nullptr;
}

int VQX3ConfigurationRightSettingDataSource::rowForItem(const VQX3XSDConfigurationItem* item) const {
    const QList<Row> all = rows();
    for (int row = 0; row < all.size(); ++row) {
        if (all[row].item.get() == item) {
            return row;
        }
    }
    return -1;
}

qsizetype
VQX3ConfigurationRightSettingDataSource::indexForItemInCurrentTopItemWithTitleKey(const QString& titleKey) const {
    const ItemPtr top = lastSettingsScreenConfigurationItem();
    if (!top) {
        return NotFound;
    }
    for (qsizetype i = 0; i < top->subItems().size(); ++i) {
        if (top->subItems()[i]->titleKey() == titleKey) {
            return i;
        }
    }
    return NotFound;
}

bool VQX3ConfigurationRightSettingDataSource::videoCallingIsDisabled() const {
    const ItemPtr top = lastSettingsScreenConfigurationItem();
    const qsizetype index = indexForItemInCurrentTopItemWithTitleKey(QStringLiteral("enableVideoTitleKey"));
    return top && index != NotFound && itemLocked(*top->subItems()[index]);
}

bool VQX3ConfigurationRightSettingDataSource::unifiedLoginIsLocked() const {
    const ItemPtr top = lastSettingsScreenConfigurationItem();
    const qsizetype index = indexForItemInCurrentTopItemWithTitleKey(QStringLiteral("unifiedLoginCategoryTitleKey"));
    return top && index != NotFound && itemLocked(*top->subItems()[index]);
}

// --- Heights

int VQX3ConfigurationRightSettingDataSource::textCellHeightForTitle(const QString& title, int maxWidth,
                                                                    int defaultHeight) {
    if (title.isEmpty()) {
        return defaultHeight;
    }
    static QHash<QString, int> cache;
    const QString key = QString::number(maxWidth) + QLatin1Char('|') + title;
    if (auto found = cache.constFind(key); found != cache.constEnd()) {
        return std::max(*found + 12, defaultHeight);
    }
    const QFontMetrics metrics(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth, std::numeric_limits<int>::max() / 2),
                                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, title);
    cache.insert(key, bounds.height());
    return std::max(bounds.height() + 12, defaultHeight);
}

QString
VQX3ConfigurationRightSettingDataSource::certificateInfoSujbectSubstringWithRegExpPattern(const QString& subjectName,
                                                                                          const QString& pattern) {
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(subjectName);
    const QString found = match.hasMatch() ? match.captured(1) : QString();
    return found.isEmpty() ? VQX3LocalizedString("VQX3ConfigurationUtils.unknown", "unknown") : found;
}

int VQX3ConfigurationRightSettingDataSource::certificateCategoryCellHeightForConfigurationItem(
    const QString& subjectName) {
    const QString organisation =
        certificateInfoSujbectSubstringWithRegExpPattern(subjectName, QStringLiteral("O=([^/]*)"));
    const QString commonName =
        certificateInfoSujbectSubstringWithRegExpPattern(subjectName, QStringLiteral("CN=([^/]*)"));
    const QFontMetrics metrics{QFont()};
    const int organisationHeight =
        metrics.boundingRect(QRect(0, 0, 100, 100000), Qt::TextWordWrap, organisation).height();
    const int commonNameHeight =
        metrics.boundingRect(QRect(0, 0, 140, 100000), Qt::TextWordWrap | Qt::AlignRight, commonName).height();
    return std::max(organisationHeight, commonNameHeight) > 20 ? 50 : 40;
}

QString VQX3ConfigurationRightSettingDataSource::licenseContentsFromFile(const QString& filename) {
    // Licence texts ship as HTML resources beside the layouts.
    QString text;
    const QString path =
        filename.isEmpty() ? QString() : Bundle::mainBundle().pathForResource(filename, QStringLiteral("html"));
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.read(4 * 1024 * 1024));
    }
    if (text.trimmed().isEmpty() || !Qt::mightBeRichText(text)) {
        VQX3Log::warn("[%@] Empty license file or file is corrupted", ClassName);
        return QString();
    }
    return text;
}

int VQX3ConfigurationRightSettingDataSource::heightForRow(const Row& row) const {
    const ItemPtr& item = row.item;
    if (!item) {
        return 60;
    }
    if (configurationItemIsSigninServiceAndShouldBeHidden(*item)) {
        return 1;
    }
    switch (item->itemType()) {
    case VQX3XSDConfigurationItem::TypeUnknown:
        return 1;
    case VQX3XSDConfigurationItem::TypeCategory:
        if (item->certificateInfo()) {
            return certificateCategoryCellHeightForConfigurationItem(
                VQX3XMLSettingsProvider::subjectName(*item->certificateInfo()));
        }
        return 40;
    case VQX3XSDConfigurationItem::TypeLabel:
        if (item->titleKey() == QLatin1String("aboutLabelTitleKey")) {
            return 60;
        }
        return textCellHeightForTitle(item->title(), 220, 40);
    case VQX3XSDConfigurationItem::TypeLicense: {
        const QString text = licenseContentsFromFile(item->filename());
        if (text.isEmpty()) {
            return 1;
        }
        QTextDocument document;
        document.setHtml(text);
        // Measured at the scroll view's width less 20 (the table is its own scroll view),
        // the width the licence row lays its text out at.
        auto d = m_delegate.lock();
        const int width = d && d->rightMenuTableView() ? d->rightMenuTableView()->width() : 0;
        document.setTextWidth(std::max(1, width - 20));
        const int height = static_cast<int>(document.size().height());
        return height > 0 ? height : 1;
    }
    case VQX3XSDConfigurationItem::TypeTextField:
        return textCellHeightForTitle(item->title(), 120, 40);
    case VQX3XSDConfigurationItem::TypeCheckBox:
        return textCellHeightForTitle(item->title(), 220, 40);
    case VQX3XSDConfigurationItem::TypePopUpButton:
        return dynamic_cast<const VQX3ConfigurationItemWithValue*>(item.get()) ? 30 : 67;
    case VQX3XSDConfigurationItem::TypePopUpRightButton:
        return serviceEnabledFromVQXLServiceConfigForConfigurationItem(*item) ? 40 : 1;
    case VQX3XSDConfigurationItem::TypeButton:
        if (item->titleKey() == CheckApplicationUpdatesTitleKey) {
            return VQX3SettingsHosts::updates().updatesFeedAvailable() ? 38 : 1;
        }
        return 38;
    case VQX3XSDConfigurationItem::TypeCredentials: {
        if (credentialsDisabled(*item)) {
            VQX3Log::debug("[%@] hiding service row since is disabled : %@", ClassName, item->titleKey());
            return 1;
        }
        const VQX3CredentialState state = credentialsStateForConfigurationItem(*item);
        const bool oauth = item->credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::OAuth;
        if (state == VQX3CredentialState::CredentialsRequired || state == VQX3CredentialState::Rejected ||
            state == VQX3CredentialState::ReadyToConnect) {
            return oauth ? 130 : 160;
        }
        if (state == VQX3CredentialState::Connected) {
            return 85;
        }
        return oauth ? 85 : 125;
    }
    case VQX3XSDConfigurationItem::TypeAudioDevice:
        return 81;
    case VQX3XSDConfigurationItem::TypeVideoDevice:
        return 190;
    case VQX3XSDConfigurationItem::TypeTelecommuterDevice:
        return 40;
    case VQX3XSDConfigurationItem::TypeCertificate:
        return 310;
    case VQX3XSDConfigurationItem::TypeClientIdentityCertificate:
        return 250;
    case VQX3XSDConfigurationItem::TypeTextFieldWithButton:
        return 86;
    default:
        return 81;
    }
}

// --- Table

int VQX3ConfigurationRightSettingDataSource::numberOfRowsInTableView(VQX3ConfigurationMenuTableView&) {
    return static_cast<int>(rows().size());
}

int VQX3ConfigurationRightSettingDataSource::tableViewHeightOfRow(VQX3ConfigurationMenuTableView&, int row) {
    const QList<Row> all = rows();
    return row >= 0 && row < all.size() ? heightForRow(all[row]) : 0;
}

QWidget* VQX3ConfigurationRightSettingDataSource::tableViewViewForRow(VQX3ConfigurationMenuTableView& table, int row) {
    m_table = &table;
    const QList<Row> all = rows();
    if (row < 0 || row >= all.size()) {
        return nullptr;
    }
    const ItemPtr& item = all[row].item;
    if (!item) {
        return tableViewCreateCellWithSpinnerConfigurationItem(all[row].statusOwner);
    }
    switch (item->itemType()) {
    case VQX3XSDConfigurationItem::TypeCategory:
        return tableViewCreateCellWithConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeLabel:
        return tableViewCreateCellWithLabelConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeLicense:
        return createLicenseView(item);
    case VQX3XSDConfigurationItem::TypeTextField:
        return tableViewCreateCellWithTextFieldConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeCheckBox:
        return tableViewCreateCellWithCheckBoxConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeButton:
        return tableViewCreateCellWithButtonConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeCredentials:
        return tableViewCreateCellWithCredentialsConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeAudioDevice:
        return tableViewCreateCellWithAudioDeviceConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeVideoDevice:
        return tableViewCreateCellWithVideoDeviceConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeTelecommuterDevice:
        return tableViewCreateCellWithTelecommunicatorDeviceConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeCertificate:
        return tableViewCreateCellWithCertificateConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeClientIdentityCertificate:
        return tableViewCreateCellWithClientIdentityCertificateConfigurationItem(item);
    case VQX3XSDConfigurationItem::TypeTextFieldWithButton:
        return createTextFieldAndButtonCell(item);
    default:
        return tableViewCreateCellWithPopUpButtonConfigurationItem(item);
    }
}

void VQX3ConfigurationRightSettingDataSource::tableViewDidReload(VQX3ConfigurationMenuTableView& table) {
    // The Tab chain: each navigable row leads to the nearest navigable row after it.
    const int count = table.numberOfRows();
    const auto cellAt = [&table](int row) { return dynamic_cast<VQX3TabKeyNavigatable*>(table.viewAtRow(row)); };
    const auto navigable = [&cellAt](int row) {
        VQX3TabKeyNavigatable* cell = cellAt(row);
        return cell && cell->keyNavigationEnabled();
    };
    const auto adopts = [&cellAt](int row) { return cellAt(row) != nullptr; };
    for (int row = 0; row < count; ++row) {
        VQX3TabKeyNavigatable* cell = cellAt(row);
        if (!cell) {
            continue;
        }
        if (!cell->keyNavigationEnabled()) {
            cell->setNextKeyNavigatableObject(nullptr);
            continue;
        }
        const int next = VQX3SettingsKeyNavigation::closestNavigableRow(row, count, false, navigable, adopts);
        cell->setNextKeyNavigatableObject(next >= 0 ? cellAt(next) : nullptr);
    }
}

void VQX3ConfigurationRightSettingDataSource::tableViewDidClickedRow(VQX3ConfigurationMenuTableView& table, int row) {
    const ItemPtr item = configItemForRow(row);
    if (!item) {
        return;
    }
    if (const auto provider = providerOf(*item)) {
        if (provider->expanded()) {
            return;
        }
        if (provider->subitems().isEmpty() && !provider->isLoading() && !provider->canAddItem()) {
            return;
        }
    }
    if (item->itemType() != VQX3XSDConfigurationItem::TypeCategory) {
        return;
    }
    auto d = m_delegate.lock();
    if (!d) {
        return;
    }
    switch (item->onClickActionType()) {
    case VQX3XSDConfigurationItem::ActionConfigureWithWebAddress:
    case VQX3XSDConfigurationItem::ActionConfigureWithEmail: {
        const VQXLClientState state = clientState();
        if (state != VQXLClientState::Initial && state != VQXLClientState::SignedIn) {
            return;
        }
        d->startClientReconfigurationWithMethod(
            item->onClickActionType() == VQX3XSDConfigurationItem::ActionConfigureWithWebAddress ? 1 : 3);
        return;
    }
    case VQX3XSDConfigurationItem::ActionShowTutorial:
        d->showInApplicationTutorial();
        return;
    case VQX3XSDConfigurationItem::ActionReportAProblem:
        VQX3SettingsHosts::reporting().sendErrorReport();
        return;
    default:
        if (QWidget* cell = table.viewAtRow(row); cell && cell->isEnabled()) {
            d->configurationRightDataSourceDidClickedRow(row);
        }
        return;
    }
}

// --- Items

void VQX3ConfigurationRightSettingDataSource::didClickClearConfigurationButton(QObject*) {
    if (auto d = m_delegate.lock()) {
        d->performFactoryReset();
    }
}

bool VQX3ConfigurationRightSettingDataSource::checkConfigurationUpdatesButtonEnabled() const {
    const auto data = globalData();
    const QString settingsFile =
        data ? data->valueForKeyPath(QStringLiteral("administrationConfiguration.settingsFileUrl")).toString()
             : QString();
    auto c = client();
    if (settingsFile.isEmpty() || !c || !c->configurationUpdateManager()) {
        return true;
    }
    for (const auto& operation : c->configurationUpdateManager()->pendingOperations()) {
        if (operation && !operation->isFinished() &&
            operation->inputArguments().value(ConfigurationUpdateKey).toBool()) {
            return false;
        }
    }
    return true;
}

void VQX3ConfigurationRightSettingDataSource::didClickCheckConfigurationUpdatesButton(QObject* button) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("didClickCheckConfigurationUpdatesButton:"));
    QPointer<QWidget> widget = qobject_cast<QWidget*>(button);
    if (widget) {
        widget->setEnabled(false);
    }
    auto c = client();
    if (!c || !c->configurationUpdateManager()) {
        if (widget) {
            widget->setEnabled(true);
        }
        return;
    }
    if (!m_manualConfigurationUpdateDelegate) {
        m_manualConfigurationUpdateDelegate = std::make_shared<VQX3ConfigurationUpdateDelegate>(
            VQX3ConfigurationUpdateDelegate::Manual, VQX3SettingsHosts::alerts().alertHandler(),
            VQX3SettingsHosts::alerts().errorCenter(), c);
        VQX3SettingsHosts::mainWindow().prepareConfigurationUpdateDelegate(*m_manualConfigurationUpdateDelegate);
    }
    const QVariantMap arguments{{ConfigurationUpdateKey, true},
                                {VQXLConfigurationUpdateInputArgumentStartTimeoutKey, 60},
                                {VQXLConfigurationUpdateInputArgumentReloginDelay, 1}};
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    c->configurationUpdateManager()->checkForUpdates(
        m_manualConfigurationUpdateDelegate, arguments, [weak, widget](int result, const QVariantMap&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (widget) {
                widget->setEnabled(self->checkConfigurationUpdatesButtonEnabled());
            }
            if (result == 1) {
                NotificationCenter::defaultCenter().post(
                    QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateNotification"));
            }
        });
}

void VQX3ConfigurationRightSettingDataSource::didClickCheckApplicationUpdatesButton(QObject*) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("didClickCheckApplicationUpdatesButton:"));
    VQX3SettingsHosts::updates().checkForApplicationUpdates();
}

void VQX3ConfigurationRightSettingDataSource::didToggleSection() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("didToggleSection"));
    if (auto d = m_delegate.lock()) {
        d->configurationRightDataSourceDidToggleSection();
    }
}

void VQX3ConfigurationRightSettingDataSource::didClickLogoutButton(QObject*) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("didClickLogoutButton:"));
    auto c = client();
    const bool namedMode = c && c->applicationMode() == VQXLClient::ApplicationModeNamedMeetingOnly;
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    VQX3SettingsHosts::application().logoutWithCompletionHandler([weak, namedMode] {
        const auto self = weak.lock();
        if (!self || !namedMode) {
            return;
        }
        if (auto signedOut = self->client()) {
            signedOut->removeRazuRuNamedData();
        }
        VQX3SettingsHosts::configuration().clearUserTokens();
        VQX3Log::info("[%@] Named meeting-only data removed after log-out", ClassName);
    });
}

void VQX3ConfigurationRightSettingDataSource::configurationItemDidClickCheckForServiceButton(
    VQX3XSDConfigurationItem& item) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("configurationItemDidClickCheckForServiceButton:"));
    const int row = rowForItem(&item);
    if (item.itemType() != VQX3XSDConfigurationItem::TypeButton || row < 0) {
        return;
    }
    if (auto d = m_delegate.lock()) {
        d->configurationRightDataSourceDidClickedRow(row);
    }
}

void VQX3ConfigurationRightSettingDataSource::didClickConnectButton(VQX3XSDConfigurationItem& item) {
    if (item.credentials().credentialsType() == VQX3XSDConfigurationCredentialsType::Sip &&
        isConfigurationItemConfiguredWithSIPAndDisconnected(item)) {
        if (auto d = m_delegate.lock()) {
            d->didClickConnectButton();
        }
    }
}

void VQX3ConfigurationRightSettingDataSource::updatedItems() {
    // Providers report while a reload may be running; the table follows on the next turn.
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    dispatchMain([weak] {
        if (auto self = weak.lock()) {
            self->reloadTable();
        }
    });
}

void VQX3ConfigurationRightSettingDataSource::configurationItemDidClickToggleButton(VQX3XSDConfigurationItem& item,
                                                                                    QObject* control) {
    const auto data = localData();
    if (!data || !item.vqxlConfig()) {
        return;
    }
    auto d = m_delegate.lock();
    const auto config = item.vqxlConfig();
    auto* toggle = qobject_cast<VQX3Switch*>(control);
    if (config == data->itemForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalEnabled")) && toggle) {
        if (toggle->checked()) {
            return;
        }
        // Cancel puts the switch and the item back as they were, updated mark included.
        QPointer<VQX3Switch> guard = toggle;
        std::weak_ptr<VQXLXSDConfigItem> weakConfig = config;
        std::weak_ptr<VQX3SettingsBaseline> baseline = item.baseline();
        showAlert(VQX3LocalizedString("VQX3ConfigurationRightSettingDataSource.disableUnifiedPortalWarning",
                                      "Are you sure you want to log out from the Meeting Portal?"),
                  {VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"),
                   VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                  [guard, weakConfig, baseline](int index) {
                      if (index != 1) {
                          return;
                      }
                      if (guard) {
                          guard->setChecked(true);
                      }
                      if (auto c = weakConfig.lock()) {
                          c->setValue(true);
                          // Back to its first value, the item keeps only the mark it had then.
                          if (auto b = baseline.lock()) {
                              b->markUpdated(c);
                          } else {
                              c->setUpdated(true);
                          }
                      }
                  });
        return;
    }
    if (config == data->itemForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"))) {
        const bool on = config->value().toBool();
        if (auto call =
                data->itemForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.outlookCallContact"))) {
            call->setLocked(!on);
        }
        if (d && d->settingsModel() && d->settingsModel()->localSettingsModel()) {
            if (auto addon = d->settingsModel()->localSettingsModel()->outlookAddon()) {
                addon->setValue(on);
            }
        }
        reloadTable();
        return;
    }
    if (config == data->itemForKeyPath(QStringLiteral("videoConfiguration.enableVideo"))) {
        m_localVideoEnabled = toggle ? toggle->checked() : config->value().toBool();
        const qsizetype index =
            indexForItemInCurrentTopItemWithTitleKey(QStringLiteral("blockCameraWhenJoiningMeetingTitleKey"));
        const ItemPtr top = lastSettingsScreenConfigurationItem();
        if (index != NotFound && top) {
            const ItemPtr block = top->subItems()[index];
            if (block->vqxlConfig()) {
                block->vqxlConfig()->setLocked(!m_localVideoEnabled);
            }
            if (d && d->rightMenuTableView()) {
                const int row = rowForItem(block.get());
                QPointer<VQX3ConfigurationMenuTableView> table = d->rightMenuTableView();
                dispatchMain([table, row] {
                    if (table) {
                        table->reloadRow(row);
                    }
                });
            }
        }
    }
}

void VQX3ConfigurationRightSettingDataSource::showAlert(const QString& message, const QStringList& buttons,
                                                        std::function<void(int)> handler, bool errorEmblem) {
    VQX3SettingsAlert alert;
    alert.message = message;
    alert.buttons = buttons;
    alert.preferredWindowIdentifier = QStringLiteral("VQX3ConfigurationWindowIdentifier");
    alert.errorEmblem = errorEmblem;
    std::weak_ptr<VQX3ConfigurationRightSettingDataSource> weak = weak_from_this();
    VQX3SettingsHosts::alerts().showAlert(alert, [weak, handler = std::move(handler)](int index) {
        if (weak.lock() && handler) {
            handler(index);
        }
    });
}
