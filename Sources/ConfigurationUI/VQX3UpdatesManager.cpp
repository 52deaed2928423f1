#include "VQX3UpdatesManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Platform/VQXLibrary/VQXLXSDAutomaticSoftwareUpdatesConfiguration.h"
#include "Sources/ConfigurationUI/VQX3UpdateAvailableWindow.h"
#include "Sources/Toolkit/VQX3NSProcessInfoExtensions.h"

#include <QMessageBox>
#include <QPushButton>

#include <cmath>

namespace {

std::shared_ptr<VQX3UpdatesManager>& updatesManagerSlot() {
    static SharedSlot<std::shared_ptr<VQX3UpdatesManager>> slot;
    return *slot;
}

// "%@=%p": the class name and the address, as the update log lines show these objects.
QString describeObject(const char* className, const void* object) {
    return QStringLiteral("%1=0x%2").arg(QLatin1String(className)).arg(reinterpret_cast<quintptr>(object), 0, 16);
}

QString describeAppcastItem(const AppcastItem& item) { return describeObject("AppcastItem", &item); }

QString describeUpdater(const AppcastUpdater& updater) { return describeObject("AppcastUpdater", &updater); }

QString describeAppcast(const QList<AppcastItem>& items) { return describeObject("Appcast", &items); }

} // namespace

std::shared_ptr<VQX3UpdatesManager> VQX3UpdatesManager::sharedInstance() {
    if (!updatesManagerSlot()) {
        auto manager = std::make_shared<VQX3UpdatesManager>(AppcastUpdater::sharedUpdater());
        manager->m_updater->setDelegate(manager);
        updatesManagerSlot() = manager;
    }
    return updatesManagerSlot();
}

VQX3UpdatesManager::VQX3UpdatesManager(std::shared_ptr<AppcastUpdater> updater) : m_updater(std::move(updater)) {}

VQX3UpdatesManager::~VQX3UpdatesManager() = default;

void VQX3UpdatesManager::setCurrentVersions(const QString& applicationVersion, const QString& systemVersion) {
    m_applicationVersion = applicationVersion;
    m_systemVersion = systemVersion;
}

QString VQX3UpdatesManager::applicationVersion() const {
    return m_applicationVersion.isEmpty() ? Bundle::mainBundle().bundleVersion() : m_applicationVersion;
}

QString VQX3UpdatesManager::systemVersion() const {
    return m_systemVersion.isEmpty() ? VQX3NSProcessInfoExtensions::unifiedOperatingSystemVersionString()
                                     : m_systemVersion;
}

bool VQX3UpdatesManager::setupApplicationUpdates(
    const std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration>& section) {
    if (!section) {
        return m_feedURL.isValid() && !m_feedURL.isEmpty();
    }
    const bool enabled = section->boolValue(QStringLiteral("appCastEnabled"));
    const QString feed = section->stringValue(QStringLiteral("appCastUrl"));
    const double days = section->valueForKey(QStringLiteral("appCastCheckInterval")).toDouble();
    VQX3Log::info("[%@] Configuring updates with: appCastEnabled=%hhd, appCastUrl='%@', appCastCheckInterval=%f.",
                  ClassName, enabled, VQX3RichObjectsDescriptions::maskedURLString(QUrl(feed.trimmed())), days);
    if (m_configuration && m_configuration->isEqualToConfiguration(*section)) {
        return !m_feedURL.isEmpty();
    }
    m_configuration = std::static_pointer_cast<VQXLXSDAutomaticSoftwareUpdatesConfiguration>(section->copy());
    if (enabled) {
        m_feedURL = feed.trimmed().isEmpty() ? QUrl() : QUrl(feed.trimmed());
        m_updater->setUpdateCheckInterval(m_feedURL.isEmpty() ? 0.0 : days * 60 * 60 * 24);
        m_updater->setAutomaticallyChecksForUpdates(!m_feedURL.isEmpty() &&
                                                    std::abs(m_updater->updateCheckInterval()) >= 1e-5);
    } else {
        m_feedURL = QUrl();
        m_updater->setUpdateCheckInterval(0.0);
        m_updater->setAutomaticallyChecksForUpdates(false);
    }
    VQX3Log::info("[%@] Updates configuration: automaticallyChecksForUpdates=%hhd, feedURL='%@', "
                  "updateCheckInterval=%f.",
                  ClassName, m_updater->automaticallyChecksForUpdates(),
                  VQX3RichObjectsDescriptions::maskedURLString(m_feedURL), m_updater->updateCheckInterval());
    const QDateTime last = m_updater->lastUpdateCheckDate();
    VQX3Log::info("[%@] Last update check date: %@. { Called from: %@ }", ClassName, last,
                  QStringLiteral("setupApplicationUpdates:"));
    if (m_updater->automaticallyChecksForUpdates() &&
        (!last.isValid() || last.secsTo(QDateTime::currentDateTimeUtc()) > m_updater->updateCheckInterval())) {
        VQX3Log::info("[%@] Checking for updates in background. { Called from: %@ }", ClassName,
                      QStringLiteral("setupApplicationUpdates:"));
        checkForUpdatesInBackground();
    }
    return !m_feedURL.isEmpty();
}

void VQX3UpdatesManager::checkForUpdates() {
    if (m_restartRequired) {
        VQX3Log::info("[%@] Cannot check for updates: Restart is required!", ClassName);
        showRestartRequiredAlert();
        return;
    }
    VQX3Log::info("[%@] Checking for updates.", ClassName);
    m_updater->checkForUpdates();
}

void VQX3UpdatesManager::checkForUpdatesInBackground() {
    if (m_restartRequired) {
        VQX3Log::info("[%@] Cannot check for updates in background: Restart is required!", ClassName);
        return;
    }
    VQX3Log::info("[%@] Checking for updates in background.", ClassName);
    m_updater->checkForUpdatesInBackground();
}

void VQX3UpdatesManager::showRestartRequiredAlert() {
    auto* box = new QMessageBox(QMessageBox::Information,
                                VQX3LocalizedString("VQX3RestartBeforeUpdateAlertTitle ", "Update Error!"),
                                VQX3LocalizedString("VQX3RestartBeforeUpdateAlertText",
                                                    "Application restart is required before checking for updates."));
    box->setObjectName(VQX3AutomationRestartBeforeUpdateAlertIdentifier);
    box->setAccessibleName(box->windowTitle());
    QPushButton* cancel =
        box->addButton(VQX3LocalizedString("VQX3RestartBeforeUpdateRestartCancelButtonTitle", "Cancel Update"),
                       QMessageBox::RejectRole);
    cancel->setObjectName(VQX3AutomationRestartBeforeUpdateCancelButtonIdentifier);
    cancel->setAccessibleName(cancel->text());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QString VQX3UpdatesManager::feedURLStringForUpdater(AppcastUpdater&) {
    VQX3Log::info("[%@] Feed URL string for updater: %@.", ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(m_feedURL));
    if (m_restartRequired) {
        VQX3Log::info("[%@] Restart is required! Returning nil instead of valid feed URL!", ClassName);
        return QString();
    }
    return m_feedURL.toString(QUrl::FullyEncoded);
}

AppcastItem VQX3UpdatesManager::bestValidUpdateInAppcast(const QList<AppcastItem>& items, AppcastUpdater& updater) {
    VQX3Log::debug("[%@] Best valid update in appcast: %@ for updater: %@.", ClassName, describeAppcast(items),
                   describeUpdater(updater));
    const QString current = applicationVersion();
    const QString system = systemVersion();
    VQX3Log::info("[%@] Current application version: %@.", ClassName, current);
    std::optional<AppcastItem> best;
    for (const AppcastItem& item : items) {
        QStringList properties;
        for (auto it = item.propertiesDictionary.cbegin(); it != item.propertiesDictionary.cend(); ++it) {
            properties << it.key() + QStringLiteral(" = ") + it.value().toString().left(80);
        }
        VQX3Log::debug("[%@] AppCast item: %@ properties dict: %@", ClassName, describeAppcastItem(item),
                       properties.join(QStringLiteral("; ")));
        const QString minimum = item.minimumSystemVersion.trimmed();
        const bool systemFits = minimum.isEmpty() || AppcastUpdater::compareVersions(system, minimum) >= 0;
        if (!systemFits || item.operatingSystem != OperatingSystemName) {
            continue;
        }
        const QString reference = best ? best->versionString : current;
        if (AppcastUpdater::compareVersions(item.versionString, reference) > 0) {
            best = item;
        }
    }
    if (!best) {
        VQX3Log::info("[%@] Did not find best valid update.", ClassName);
        return {};
    }
    VQX3Log::info("[%@] Did find best valid update: %@", ClassName, describeAppcastItem(*best));
    return *best;
}

void VQX3UpdatesManager::updaterDidFinishLoadingAppcast(AppcastUpdater& updater, const QList<AppcastItem>& items) {
    VQX3Log::debug("[%@] Updater: %@ did finish loading appcast: %@.", ClassName, describeUpdater(updater),
                   describeAppcast(items));
}

void VQX3UpdatesManager::updaterDidFindValidUpdate(AppcastUpdater& updater, const AppcastItem& item, bool) {
    VQX3Log::debug("[%@] Updater: %@ did find valid update: %@.", ClassName, describeUpdater(updater),
                   describeAppcastItem(item));
    if (m_presenter) {
        m_presenter(item, applicationVersion());
        return;
    }
    auto* window = new VQX3UpdateAvailableWindow(item, applicationVersion());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void VQX3UpdatesManager::updaterDidNotFindUpdate(AppcastUpdater&, bool userInitiated) {
    VQX3Log::debug("[%@] Updater did not find update: %@.", ClassName,
                   VQX3RichObjectsDescriptions::maskedURLString(m_feedURL));
    if (userInitiated && !m_presenter) {
        auto* box = new QMessageBox(
            QMessageBox::Information, VQX3LocalizedString("VQX3UpdatesManager.upToDate.title", "No Update"),
            VQX3LocalizedString("VQX3UpdatesManager.upToDate.text", "You are running the newest version."));
        box->setObjectName(VQX3AutomationUpdatesManagerUpToDateAlertIdentifier);
        box->setAccessibleName(box->windowTitle());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void VQX3UpdatesManager::updaterDidAbortWithError(AppcastUpdater& updater, const QString& errorMessage,
                                                  bool userInitiated) {
    VQX3Log::debug("[%@] Updater: %@ did abort with error: %@.", ClassName, describeUpdater(updater), errorMessage);
    if (userInitiated && !m_presenter) {
        auto* box = new QMessageBox(
            QMessageBox::Warning, VQX3LocalizedString("VQX3UpdatesManager.checkFailed.title", "Update Check Failed"),
            VQX3LocalizedString("VQX3UpdatesManager.checkFailed.text", "The update information could not be loaded."));
        box->setObjectName(VQX3AutomationUpdatesManagerCheckFailedAlertIdentifier);
        box->setAccessibleName(box->windowTitle());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}
