#pragma once

#include "VQX3CallLogItem.h"

#include <QWidget>

#include <functional>
#include <memory>

class ObserverToken;
class QCheckBox;
class QLabel;
class QPushButton;
class VQX3CallLogConferenceParticipantRowView;
class VQX3CallLogMeetingJoin;
class VQX3CallLogsManager;
class VQX3HoverButton;
class VQX3MeetingDataViewController;
struct VQX3VerdakDialRequest;

inline const QString VQX3AutomationPortalCallLogDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsViewIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsParticipantsIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsParticipantsIdentifier");
inline const QString VQX3AutomationPortalCallLogDetailsCallIdentifier =
    QStringLiteral("VQX3AutomationPortalCallLogDetailsCallIdentifier");

// The details of a past video-portal meeting: its name, the grouped calls, the
// meeting's data with a panel to join it again, the remote participants, and removal
// from the history. It tells its owner when its entry leaves the history.
class VQX3PortalCallLogDetailsView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PortalCallLogDetailsView");
    using MeetingJoiner = std::function<void(const VQX3VerdakDialRequest& request)>;

    VQX3PortalCallLogDetailsView(std::shared_ptr<VQX3CallLogsManager> manager, VQX3CallLogItemPtr item,
                                 QWidget* parent = nullptr);
    ~VQX3PortalCallLogDetailsView() override;

    void setMeetingJoiner(MeetingJoiner joiner) { m_meetingJoiner = std::move(joiner); }
    void setRemovedHandler(std::function<void()> handler) { m_removedHandler = std::move(handler); }

    // The join button: presentation-only asks for the callback number first.
    void joinClicked();
    const std::shared_ptr<VQX3CallLogMeetingJoin>& meetingJoin() const { return m_meetingJoin; }
    // The join panel asks to join again, in presentation-only mode or not.
    void joinMeeting(bool presentationOnly, const QString& callbackNumber = QString());

    QLabel* nameLabel() const { return m_name; }
    VQX3MeetingDataViewController* meetingDataViewController() const { return m_meetingData; }
    QList<VQX3CallLogConferenceParticipantRowView*> participantRows() const { return m_participants; }
    QPushButton* joinButton() const;
    QCheckBox* presentationOnlyCheckBox() const;
    QPushButton* removeCallHistoryButton() const { return m_remove; }

private:
    void callLogsDidUpdate();

    std::shared_ptr<VQX3CallLogsManager> m_manager;
    VQX3CallLogItemPtr m_item;
    MeetingJoiner m_meetingJoiner;
    std::shared_ptr<VQX3CallLogMeetingJoin> m_meetingJoin;
    std::function<void()> m_removedHandler;
    QLabel* m_name = nullptr;
    VQX3MeetingDataViewController* m_meetingData = nullptr;
    QList<VQX3CallLogConferenceParticipantRowView*> m_participants;
    QPushButton* m_remove = nullptr;
    std::vector<std::unique_ptr<ObserverToken>> m_observers;
};
