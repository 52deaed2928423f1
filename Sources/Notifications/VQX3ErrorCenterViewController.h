#pragma once

#include <tuple>

#include "Sources/Core/VQX3ErrorNotification.h"
#include "VQX3ErrorNotificationView.h"

#include <QFont>
#include <QVariantMap>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

inline const QString VQX3AutomationErrorCenterTableView = QStringLiteral("VQX3AutomationErrorCenterTableView");

class ObserverToken;
class QStandardItemModel;
class VQX3ClickableTableView;
class VQX3ClickableTableViewDelegate;
class QVBoxLayout;
class ScheduledTimer;
class VQX3AlertHandler;
class VQX3ErrorCenter;
class VQX3Popover;
class VQXLChallenge;

// Told how many entries the error-center list shows.
class VQX3ErrorCenterViewControllerDelegate {
public:
    virtual ~VQX3ErrorCenterViewControllerDelegate() = default;
    virtual void numberOfErrorNotificationsDidChange(int count) = 0;
};

// The error-center list: the center's entries, errors before informational ones,
// one row each. It follows the center's notifications and refreshes 1 s after a
// change; refreshes that fall together tell the delegate the count once. The texts
// are chosen by the entry's type, its data and the current configuration. A click on
// a row carries out the entry's action: the settings window at a tab, a question in
// an alert, a sign-in, or the entry's error in an error alert.
class VQX3ErrorCenterViewController : public QWidget, public VQX3ErrorNotificationViewDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ErrorCenterViewController");
    inline static const QString AccountsCategoryKey = QStringLiteral("accountsCategoryTitleKey");
    inline static const QString ServicesCategoryKey = QStringLiteral("servicesCategoryTitleKey");
    inline static const QString AdvancedCategoryKey = QStringLiteral("advancedCategoryTitleKey");

    using CredentialCompletion = std::function<void(int action, const QString& user, const QString& password)>;
    // What the row actions reach in the rest of the application, answered by the main
    // window's library at launch. While none is installed (NeutralServices) a settings
    // or credential request is logged and skipped, a sign-in goes nowhere, and no cloud
    // account exists.
    class Services {
    public:
        virtual ~Services() = default;
        virtual void showConfigurationWindow(const QString& categoryKey) = 0;
        virtual void cloudAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                         bool cancelChallengeWhenClosed, CredentialCompletion completion) = 0;
        // False when no sign-in took the challenge.
        virtual bool oAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                         bool cancelChallengeWhenClosed, CredentialCompletion completion) = 0;
        virtual void oAuthReconnect() = 0;
        // The credential prompt for update checks: options in, the prompt's answer out.
        virtual void showCredentialPrompt(const QVariantMap& options, VQX3CredentialsAnswerCallback answer) = 0;
        // Whether the phone service signs in through the cloud account and is
        // disconnected (only then a phone-service entry opens the accounts tab).
        virtual bool sipConfiguredWithPrukAndDisconnected() = 0;
        // Whether a cloud account is discovered and enabled (only then cloud
        // credential entries are listed).
        virtual bool cloudAccountExists() = 0;
    };
    class NeutralServices : public Services {
    public:
        void showConfigurationWindow(const QString& categoryKey) override;
        void cloudAuthentication(const std::shared_ptr<VQXLChallenge>&, bool, CredentialCompletion) override {}
        bool oAuthAuthentication(const std::shared_ptr<VQXLChallenge>&, bool, CredentialCompletion) override {
            return false;
        }
        void oAuthReconnect() override {}
        void showCredentialPrompt(const QVariantMap& options, VQX3CredentialsAnswerCallback answer) override;
        bool sipConfiguredWithPrukAndDisconnected() override { return false; }
        bool cloudAccountExists() override { return false; }
    };
    // The installed answers, or the neutral ones.
    static Services& services();
    static bool hasInstalledServices();
    // Answers the one it replaced; one reset of the shared instances removes it.
    static std::shared_ptr<Services> install(std::shared_ptr<Services> services);

    struct EntryText {
        QString title;
        QString description;
    };
    static EntryText textForNotification(const VQX3ErrorNotificationPtr& notification);
    // The styled text of a row (rich text): the title in "VQX3BlueGray", a line
    // break, the description in "VQX3MidGray"; the description alone without title.
    static QString attributedDescriptionForNotification(const VQX3ErrorNotificationPtr& notification);
    static QString credentialErrorDescriptionForNotification(const VQX3ErrorNotificationPtr& notification);
    static QFont notificationDescriptionFont();
    static constexpr double NotificationMaximumLineHeight = 15;
    static constexpr int ListWidth = 280;
    static constexpr int MinimumRowHeight = 54;
    static constexpr int MaximumListHeight = 800;
    static constexpr double RefreshDelay = 1.0;

    // The list of the given error center; what its rows ask shows on the given alert
    // presenter.
    VQX3ErrorCenterViewController(VQX3AlertHandler& alerts, VQX3ErrorCenter& errorCenter, QWidget* parent = nullptr);
    ~VQX3ErrorCenterViewController() override;

    void setViewControllerDelegate(std::weak_ptr<VQX3ErrorCenterViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    int numberOfErrors() const { return int(m_errorNotifications.size()); }
    int numberOfInfoErrors() const { return int(m_infoNotifications.size()); }
    int numberOfRows() const { return numberOfErrors() + numberOfInfoErrors(); }
    VQX3ErrorNotificationPtr errorNotificationAtRow(int row) const;
    static int rowHeightForNotification(const VQX3ErrorNotificationPtr& notification);
    int computeErrorViewHeight() const;
    void refreshUIAndNotifyDelegate(bool notify);
    bool refreshInProgress() const { return m_refreshTimer != nullptr; }
    static bool shouldDisplayErrorNotification(const VQX3ErrorNotificationPtr& notification);
    bool errorNotificationAlreadyExists(const VQX3ErrorNotificationPtr& notification) const;
    // Rebuilds the rows at once (the delayed refresh does this too).
    void reloadData();
    void fitWindowHeightToContent();
    VQX3ErrorNotificationView* rowViewAtRow(int row) const;
    // The row view of a listed entry: the row's view of the last reload when there is
    // one (left as it is when it showed the same type and the entry carries no data),
    // else a new one; none, with an error line, for an index beyond the list.
    VQX3ErrorNotificationView* tableViewViewForRow(int row);
    VQX3ClickableTableView* tableView() const { return m_tableView; }

    // This list's own answers in place of the installed ones (none: the installed ones).
    void setServices(std::shared_ptr<Services> services);
    // The action of a clicked row; nothing for a row without an entry.
    void tableViewDidClickedRow(int row);
    void fixCredentialsToCheckForConfigurationUpdatesWithOptions(const QVariantMap& options,
                                                                 VQX3CredentialsAnswerCallback completionHandler);
    bool isSIPConfiguredWithPrukAndDisconnectedWithNotification(const VQX3ErrorNotificationPtr& notification) const;

    void mouseEnteredView(VQX3ErrorNotificationView* view) override;
    void mouseExitedView(VQX3ErrorNotificationView* view) override;

private:
    VQX3Popover* popover() const;
    void closePopover();
    void showSettings(const QString& categoryKey);
    void showConfigurationUpdateAlert(const VQX3ErrorNotificationPtr& notification);
    void showCredentialsForUpdatesAlert(const VQX3ErrorNotificationPtr& notification);
    void showIdentityCertificateAlert(const VQX3ErrorNotificationPtr& notification);
    void addErrorNotification(const VQX3ErrorNotificationPtr& notification);
    void removeErrorNotification(const VQX3ErrorNotificationPtr& notification);
    void errorCenterDidAdd(const VQX3ErrorNotificationPtr& notification);
    void errorCenterDidUpdate(const VQX3ErrorNotificationPtr& notification);
    void errorCenterDidRemove(const VQX3ErrorNotificationPtr& notification);

    QList<VQX3ErrorNotificationPtr> m_errorNotifications;
    QList<VQX3ErrorNotificationPtr> m_infoNotifications;
    VQX3AlertHandler& m_alerts;
    VQX3ErrorCenter& m_errorCenter;
    std::weak_ptr<VQX3ErrorCenterViewControllerDelegate> m_delegate;
    std::vector<std::unique_ptr<ObserverToken>> m_observers;
    std::shared_ptr<ScheduledTimer> m_refreshTimer;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    bool m_pendingNotify = false;
    // The list: one column of rows, each row a VQX3ErrorNotificationView; its clicks
    // come to tableViewDidClickedRow() through m_tableClicks.
    VQX3ClickableTableView* m_tableView = nullptr;
    QStandardItemModel* m_model = nullptr;
    std::shared_ptr<VQX3ClickableTableViewDelegate> m_tableClicks;
    QList<VQX3ErrorNotificationView*> m_rowViews;
    Services& rowServices() const { return m_services ? *m_services : services(); }
    std::shared_ptr<Services> m_services;
};
