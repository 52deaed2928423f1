#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"

class QWidget;
class VQX3SettingsSession;
class VQX3ConfigurationViewController;
class VQXLXSDConfigurationData;

// The settings window: categories on the left, the chosen screen on the right, Done and
// Back. The window manager keeps one and shows it at a category; each showing edits a
// fresh settings model, built over the environment the window was made with.
class VQX3ConfigurationWindowController : public QObject {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationWindowController");
    // 0 with the configuration handed to the client (or no data when nothing was saved)
    // when the window closed itself; 3 with nothing when the user closed it.
    using CompletionHandler = std::function<void(int result, const std::shared_ptr<VQXLXSDConfigurationData>& data)>;

    // The signed-in user's client, saved configuration, video capability, presence access
    // policy, other phones' allowance and cloud account, read from the session at each
    // model built: no client, a fresh configuration, no video capability, policy 0, other
    // phones allowed and no cloud account once the session (or the part asked) is gone.
    class SessionEnvironment final : public VQX3XMLSettingsProvider::Environment {
    public:
        explicit SessionEnvironment(std::weak_ptr<VQX3SettingsSession> session) : m_session(std::move(session)) {}
        std::shared_ptr<VQXLClient> client() override;
        std::shared_ptr<VQX3Config> savedConfig() override;
        std::optional<bool> videoCapabilityAllowed() override;
        int presenceACLPolicy() override;
        bool allowOtherPhones() override;
        bool cloudAccountExists() override;

    private:
        const std::weak_ptr<VQX3SettingsSession> m_session;
    };

    explicit VQX3ConfigurationWindowController(std::shared_ptr<VQX3XMLSettingsProvider::Environment> environment);
    ~VQX3ConfigurationWindowController() override;

    // Shows the window at the category and subcategory (empty for the first) for the
    // application mode (nullopt: the client's). The handler runs once.
    void showWindow(const QString& categoryKey, const QString& subcategoryKey,
                    std::optional<VQXLApplicationMode> applicationMode, CompletionHandler completionHandler);
    void close();
    QWidget* window() const;
    bool isVisible() const;
    QString selectedCategoryKey() const;
    QString selectedSubcategoryKey() const;
    std::shared_ptr<VQX3ConfigurationViewController> configurationViewController() const { return m_viewController; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The client library applied a configuration update: a visible window shows a model
    // rebuilt from it; a hidden one waits for its next showing.
    void configurationUpdateManagerDidUpdateConfigurationNotification(const Notification& notification);
    // The presence rows follow a changed access policy ("VQX3PolicyDidChangeNotificationKey"
    // set) and a presence service that became available; other edits stay.
    void presenceACLPolicyDidChange(const Notification& notification);
    void presenceServiceAvailable(const Notification& notification);
    void updatePresenceSettings();

    const std::shared_ptr<VQX3XMLSettingsProvider::Environment> m_environment;
    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<VQX3ConfigurationViewController> m_viewController;
    std::vector<ObserverToken> m_observers;
    std::vector<ObserverToken> m_presenceObservers;
};
