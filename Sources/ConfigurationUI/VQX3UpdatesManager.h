#pragma once

#include "Platform/Desktop/AppcastUpdater.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

inline const QString VQX3AutomationRestartBeforeUpdateAlertIdentifier =
    QStringLiteral("VQX3AutomationRestartBeforeUpdateAlertIdentifier");
inline const QString VQX3AutomationRestartBeforeUpdateCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationRestartBeforeUpdateCancelButtonIdentifier");
inline const QString VQX3AutomationUpdatesManagerCheckFailedAlertIdentifier =
    QStringLiteral("VQX3AutomationUpdatesManagerCheckFailedAlertIdentifier");
inline const QString VQX3AutomationUpdatesManagerUpToDateAlertIdentifier =
    QStringLiteral("VQX3AutomationUpdatesManagerUpToDateAlertIdentifier");

class VQXLXSDAutomaticSoftwareUpdatesConfiguration;

// Keeps the program's update checks in line with the provisioned update settings
// (enabled, feed address, interval in days) and chooses the update to offer from a
// loaded feed. On this platform the distribution's package manager installs programs,
// so an available update is shown to the user with its notes and a link; nothing is
// downloaded or run.
class VQX3UpdatesManager : public AppcastUpdaterDelegate, public std::enable_shared_from_this<VQX3UpdatesManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UpdatesManager");
    // The operating-system attribute of the items meant for this platform.
    inline static const QString OperatingSystemName = QStringLiteral("Linux");
    using UpdatePresenter = std::function<void(const AppcastItem& item, const QString& currentVersion)>;

    static std::shared_ptr<VQX3UpdatesManager> sharedInstance();
    explicit VQX3UpdatesManager(std::shared_ptr<AppcastUpdater> updater);
    ~VQX3UpdatesManager() override;

    // Applies the section; true when a feed is in use afterwards.
    bool setupApplicationUpdates(const std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration>& section);
    void checkForUpdates();
    void checkForUpdatesInBackground();
    void showRestartRequiredAlert();

    QUrl feedURL() const { return m_feedURL; }
    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    // Never entered here: update signatures belong to the package manager.
    bool restartRequired() const { return m_restartRequired; }
    void setRestartRequired(bool required) { m_restartRequired = required; }
    std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration> configuration() const { return m_configuration; }
    std::shared_ptr<AppcastUpdater> updater() const { return m_updater; }

    // Who shows an available update; the default opens VQX3UpdateAvailableWindow.
    void setUpdatePresenter(UpdatePresenter presenter) { m_presenter = std::move(presenter); }
    // The running program's version and the system's (three numbers) that items are
    // compared with; the defaults are the bundle's and the kernel's.
    void setCurrentVersions(const QString& applicationVersion, const QString& systemVersion);

    // AppcastUpdaterDelegate
    QString feedURLStringForUpdater(AppcastUpdater& updater) override;
    AppcastItem bestValidUpdateInAppcast(const QList<AppcastItem>& items, AppcastUpdater& updater) override;
    void updaterDidFinishLoadingAppcast(AppcastUpdater& updater, const QList<AppcastItem>& items) override;
    void updaterDidFindValidUpdate(AppcastUpdater& updater, const AppcastItem& item, bool userInitiated) override;
    void updaterDidNotFindUpdate(AppcastUpdater& updater, bool userInitiated) override;
    void updaterDidAbortWithError(AppcastUpdater& updater, const QString& errorMessage, bool userInitiated) override;

private:
    QString applicationVersion() const;
    QString systemVersion() const;

    std::shared_ptr<AppcastUpdater> m_updater;
    std::shared_ptr<VQXLXSDAutomaticSoftwareUpdatesConfiguration> m_configuration;
    QUrl m_feedURL;
    bool m_restartRequired = false;
    UpdatePresenter m_presenter;
    QString m_applicationVersion;
    QString m_systemVersion;
};
