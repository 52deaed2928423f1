#pragma once

#include "Sources/MainWindow/VQX3NavigationController.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class VQX3EWSProvider;
class VQX3EventParticipantProtocol;
class VQX3Meeting;
class VQX3MeetingParticipantStatus;
class VQX3MeetingTracker;
class VQX3RowListView;

inline const QString VQX3AutomationMeetingParticipantsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingParticipantsViewControllerIdentifier");
inline const QString VQX3AutomationMeetingParticipantsTableViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingParticipantsTableViewIdentifier");

// The invitees of one meeting grouped by their answer: a header row per answer with
// the number of invitees, then one row per invitee. Read-only.
class VQX3MeetingParticipantsViewController : public VQX3NavigatingViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingParticipantsViewController");
    enum Role { HeaderRole = Qt::UserRole + 1 };
    static constexpr int HeaderRowHeight = 45;
    static constexpr int ParticipantRowHeight = 29;

    // The invitees of a meeting of the given manager (held weakly), followed through its
    // rebuilds.
    explicit VQX3MeetingParticipantsViewController(std::shared_ptr<VQX3EWSProvider> meetingsManager,
                                                   QWidget* parent = nullptr);
    ~VQX3MeetingParticipantsViewController() override;

    std::shared_ptr<VQX3Meeting> meeting() const { return m_meeting; }
    // Nothing is ignored; the table reloads only when the invitees changed.
    void setMeeting(const std::shared_ptr<VQX3Meeting>& meeting);
    void refreshData();
    VQX3RowListView* tableView() const { return m_tableView; }
    QAbstractItemModel* model() const;
    int reloadCount() const { return m_reloadCount; }

    // An invitee's name; without one the address (a mail address without its scheme);
    // without either "Unknown".
    static QString displayName(const QString& name, const QUrl& url);

private:
    class Model;
    const std::weak_ptr<VQX3EWSProvider> m_meetingsManager;
    std::shared_ptr<VQX3Meeting> m_meeting;
    std::unique_ptr<VQX3MeetingTracker> m_tracker;
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> m_participants;
    VQX3RowListView* m_tableView = nullptr;
    Model* m_model = nullptr;
    int m_reloadCount = 0;
};
