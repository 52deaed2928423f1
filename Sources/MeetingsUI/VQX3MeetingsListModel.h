#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <memory>
#include <vector>

class VQX3Meeting;

// The meetings of a list (the coming week's on the Meetings tab, today's on the
// dashboard), one row each, by role. A row that was read changes by itself when its
// meeting becomes joinable or not, starts or ends (its meeting is followed from its
// first reading on); the owner replaces the list when the meetings manager rebuilds
// its lists.
class VQX3MeetingsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DateTimeRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        CalendarColorRole,
        CancelledRole,
        JoinableRole,
        InProgressRole,
        AllDayRole,
        SeparatorRole,
        CloudRole,
        VerdakRole
    };
    using MeetingPtr = std::shared_ptr<VQX3Meeting>;

    explicit VQX3MeetingsListModel(QObject* parent = nullptr);
    ~VQX3MeetingsListModel() override;

    // Every row but the last draws its separator; the last one too when asked.
    void setMeetings(const QList<MeetingPtr>& meetings, bool separatorUnderLastRow = false);
    const QList<MeetingPtr>& meetings() const { return m_meetings; }
    MeetingPtr meetingAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // What a screen reader reads for the meeting's row: title, participants, time, and
    // whether it can be joined.
    static QString accessibleText(const VQX3Meeting& meeting);
    // Whether the meeting runs at the moment: from its start to its end, both included.
    static bool isInProgress(const VQX3Meeting& meeting);

private:
    class Events;
    void meetingDidChange(const VQX3Meeting* meeting);

    QList<MeetingPtr> m_meetings;
    bool m_separatorUnderLastRow = false;
    // The followers of the meetings whose rows were read, by meeting.
    mutable QHash<const VQX3Meeting*, std::shared_ptr<Events>> m_followers;
    void follow(const MeetingPtr& meeting) const;
};
