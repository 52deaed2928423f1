#pragma once

#include "VQX3NotificationProtocols.h"
#include "VQX3NotificationTableView.h"

#include "Platform/Foundation/Notifications.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <vector>

class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3UserNotificationManager;

// Feeds the list window: incoming calls, pickup alerts and conference capability
// messages, oldest first. A notification id is the row of a notification, valid
// until the next refresh. It answers the panels' questions and carries out their
// answer, video, ignore and pickup buttons.
class VQX3UserNotificationDataProvider : public VQX3NotificationTableDataSource,
                                         public VQX3AbstractNotificationControlDelegate,
                                         public VQX3IncomingCallNotificationControlDelegate,
                                         public VQX3IncomingCallNotificationViewDataSource {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserNotificationDataProvider");
    inline static const QString PickupCellId = QStringLiteral("VQX3PickupAlertingNotificationViewCellId");
    inline static const QString ConferenceCapabilityCellId =
        QStringLiteral("VQX3ConferenceCapabilityNotificationViewCellId");
    inline static const QString IncomingVideoCellId = QStringLiteral("VQX3IncomingVideoCallNotificationView");
    inline static const QString IncomingAudioCellId = QStringLiteral("VQX3IncomingAudioCallNotificationView");
    static constexpr double RowHeight = 106;
    static constexpr double TallPickupRowHeight = 111;
    static constexpr double RowWidth = 237;

    // Shows the list notifications of `manager` (non-null) and acts on its session.
    VQX3UserNotificationDataProvider(VQX3NotificationTableView* tableView,
                                     VQX3UserNotificationDataProviderDelegate* delegate,
                                     std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3UserNotificationDataProvider() override;

    QList<VQX3UserNotificationPtr> userNotifications() const { return m_userNotifications; }
    void refreshUserNotificationsList();
    // The cell identifier a notification's row is drawn from; empty when it has none.
    QString cellIdentifierForNotification(const VQX3UserNotificationPtr& notification);

    // Table.
    int numberOfRowsInTableView(VQX3NotificationTableView& table) override;
    double tableViewHeightOfRow(VQX3NotificationTableView& table, int row) override;
    QWidget* tableViewViewForRow(VQX3NotificationTableView& table, int row) override;

    // Rows.
    void discardUserNotification(const VQX3UserNotificationPtr& notification) override;
    void acceptCallForNotificationID(quint64 notificationId) override;
    void acceptVideoCallForNotificationID(quint64 notificationId) override;
    void ignoreCallForNotificationID(quint64 notificationId) override;
    bool isSharedControlEnabled() const override;
    bool isOtherPhoneActivated() const override;
    QString otherPhoneAnswerTooltip() const override;
    int callsInProgress() const override;
    void openConversationWindowWithConversationId(const QString& conversationId);

    // Panels' questions.
    QString remoteParticipantAddressForNotificationID(quint64 notificationId) override;
    void lineAppearanceDisplayNameForNotificationID(quint64 notificationId,
                                                    std::function<void(const QString&)> completionHandler) override;
    QString titleForNotificationID(quint64 notificationId) override;
    QString displayNameForNotificationID(quint64 notificationId) override;
    QString displayNumberForNotificationID(quint64 notificationId) override;
    qint64 notificationTypeForNotificationID(quint64 notificationId) override;
    qint64 callIDForNotificationID(quint64 notificationId) override;
    bool canAcceptVideoCallForNotificationID(quint64 notificationId) override;
    bool isConferenceCallForNotificationID(quint64 notificationId) override;
    std::shared_ptr<VQX3ContactsManager> contactsManager() override;
    void increaseHeightBy(double extra, quint64 notificationId) override;
    QString callForwarderDisplayNameForNortificationID(quint64 notificationId) override;
    qint64 callForwarderCauseForNortificationID(quint64 notificationId) override;

private:
    VQX3UserNotificationPtr notificationForID(quint64 notificationId, const char* method) const;
    std::shared_ptr<VQX3CallSession> sessionForNotification(const VQX3UserNotificationPtr& notification) const;
    void logUnsupported(const VQX3UserNotificationPtr& notification, const char* method) const;
    void reloadAndResize();

    std::shared_ptr<VQX3CallSessionManager> callSessions() const;

    const std::shared_ptr<VQX3UserNotificationManager> m_manager;
    QPointer<VQX3NotificationTableView> m_tableView;
    VQX3UserNotificationDataProviderDelegate* m_delegate;
    QList<VQX3UserNotificationPtr> m_userNotifications;
    // Extra row heights, by notification: a later notification in the same row does
    // not inherit them; cleared on every refresh.
    QHash<const VQX3UserNotification*, double> m_notificationHeights;
    std::vector<ObserverToken> m_observers;
};
