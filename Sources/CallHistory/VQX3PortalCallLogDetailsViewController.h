#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogJoinPanel.h"

#include "VQX3CallLogItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class ObserverToken;
class QLabel;
class QPushButton;
class VQX3CallLogConferenceParticipantRowView;
class VQX3CallLogDetailsTableViewController;
class VQX3CallLogDetailsViewControllerDelegate;
class VQX3CallLogDisclosureViewController;
class VQX3CallLogsManager;
class VQX3MeetingDataViewController;
class VQX3RoundImageView;
struct VQX3VerdakDialRequest;

inline const QString VQX3AutomationPortalCallLogDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsViewIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsParticipantsIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsParticipantsIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsAvatarIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsAvatarIdentifier");

// The details of a past video-portal meeting: a header with the meeting's avatar and
// name, the grouped calls, the meeting's data with a panel to join it again, the
// remote participants, and removal from the history. It tells its delegate (the main
// window) when its entry leaves the history.
class VQX3PortalCallLogDetailsViewController : public QWidget, public VQX3CallLogJoinPanelDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalCallLogDetailsViewController");
    // Layout of the header, in points.
    static constexpr int HeaderHeight = 38;
    static constexpr int TitleMargin = 14;
    static constexpr int TitleSpace = 10;
    static constexpr int AvatarSize = 28;
    static constexpr int RemoveButtonHeight = 32;
    // Joins with a request; answers the portal meeting the dialer chose, or nothing.
    using MeetingJoiner = std::function<std::shared_ptr<VQX3VerdakMeetingInfo>(const VQX3VerdakDialRequest& request,
                                                                               std::function<void()> completion)>;

    VQX3PortalCallLogDetailsViewController(std::shared_ptr<VQX3CallLogsManager> manager, VQX3CallLogItemPtr item,
                                           std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr);
    ~VQX3PortalCallLogDetailsViewController() override;

    // The delegate is held weakly: a QObject delegate is forgotten when it goes.
    void setDelegate(VQX3CallLogDetailsViewControllerDelegate* delegate);
    VQX3CallLogDetailsViewControllerDelegate* delegate() const;
    // Where a join request goes (the shared portal dialer with its alerts by default).
    void setMeetingJoiner(MeetingJoiner joiner) { m_meetingJoiner = std::move(joiner); }

    const VQX3CallLogItemPtr& callLogItem() const { return m_item; }

    // The join panel asks to join again, in presentation-only mode or not; the
    // completion runs when the dialer has answered, with or without an error.
    std::shared_ptr<VQX3VerdakMeetingInfo>
    joinPanelDidRequestJoinMeetingInPresentationOnlyMode(bool presentationOnlyMode, const QString& callbackNumber,
                                                         std::function<void()> completionHandler) override;
    void removeFromHistoryClicked();

    // The "List of Participants" section, built anew on every call.
    VQX3CallLogDisclosureViewController* participantsDisclosureController();
    VQX3CallLogDisclosureViewController* meetingDataDisclosureController() const {
        return m_meetingDataDisclosureController;
    }
    VQX3CallLogDetailsTableViewController* logsTableViewController() const { return m_logsTableViewController; }
    QWidget* createSeparator();
    QLabel* createLabelTextFieldWithString(const QString& text);

    QLabel* nameLabel() const { return m_name; }
    VQX3RoundImageView* avatarImageView() const { return m_avatar; }
    VQX3MeetingDataViewController* meetingDataViewController() const { return m_meetingData; }
    QList<VQX3CallLogConferenceParticipantRowView*> participantRows() const { return m_participants; }
    QPushButton* removeCallHistoryButton() const { return m_remove; }

private:
    void makeMeetingJoin();
    void buildHeader(QBoxLayout* stackView, const QPalette& background);
    void buildRemoveButton();
    void callLogsDidUpdateNotification();
    void callLogsCapabilitiesDidChangeNotification();

    // The call log the entry is in: the session's (none before the first sign-in).
    std::shared_ptr<VQX3CallLogsManager> manager() const;

    const std::weak_ptr<VQX3CallLogsManager> m_givenManager;
    VQX3CallLogItemPtr m_item;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3CallLogDetailsViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    MeetingJoiner m_meetingJoiner;
    QLabel* m_name = nullptr;
    VQX3RoundImageView* m_avatar = nullptr;
    VQX3CallLogDetailsTableViewController* m_logsTableViewController = nullptr;
    VQX3MeetingDataViewController* m_meetingData = nullptr;
    VQX3CallLogDisclosureViewController* m_meetingDataDisclosureController = nullptr;
    VQX3CallLogDisclosureViewController* m_participantsDisclosureController = nullptr;
    QList<VQX3CallLogConferenceParticipantRowView*> m_participants;
    QPushButton* m_remove = nullptr;
    std::vector<std::unique_ptr<ObserverToken>> m_observers;
};
