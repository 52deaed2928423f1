#pragma once

#include "VQX3CallLogItem.h"

#include <QWidget>

#include <functional>
#include <memory>

class ObserverToken;
class QCheckBox;
class QLabel;
class QPushButton;
class VQX3CallLogMeetingJoin;
class VQX3CallLogsManager;
class VQX3HoverButton;
struct VQX3VerdakDialRequest;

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
    QList<QLabel*> meetingDataValues() const { return m_dataValues; }
    QList<QLabel*> participantRows() const { return m_participants; }
    QPushButton* joinButton() const { return m_join; }
    QCheckBox* presentationOnlyCheckBox() const { return m_presentationOnly; }
    QPushButton* removeCallHistoryButton() const { return m_remove; }

private:
    void addDataRow(const QString& title, const QString& value, QWidget* parent, class QFormLayout* layout);
    void callLogsDidUpdate();

    std::shared_ptr<VQX3CallLogsManager> m_manager;
    VQX3CallLogItemPtr m_item;
    MeetingJoiner m_meetingJoiner;
    std::shared_ptr<VQX3CallLogMeetingJoin> m_meetingJoin;
    std::function<void()> m_removedHandler;
    QLabel* m_name = nullptr;
    QList<QLabel*> m_dataValues;
    QList<QLabel*> m_participants;
    QPushButton* m_join = nullptr;
    QCheckBox* m_presentationOnly = nullptr;
    QPushButton* m_remove = nullptr;
    std::vector<std::unique_ptr<ObserverToken>> m_observers;
};
