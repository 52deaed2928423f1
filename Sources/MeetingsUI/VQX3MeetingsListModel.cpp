/*
 * Supplies a view with one row per meeting and keeps the rows that were read up to date.
 * setMeetings swaps the list inside a model reset. data answers the roles and, through follow,
 * attaches an Events object to the meeting on its first read. Events passes start, end and
 * joinable changes to meetingDidChange, which emits dataChanged for that meeting's rows.
 * m_followers ties these together: it holds the followers, and setMeetings carries over those
 * whose meetings stay listed.
 */
#include "VQX3MeetingsListModel.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Meetings/VQX3Meeting.h"

#include <QHash>
#include <QPointer>

// Follows one meeting for the model: its start and end, and its joinable state.
class VQX3MeetingsListModel::Events : public VQX3MeetingDelegate {
public:
    Events(VQX3MeetingsListModel* model, const std::shared_ptr<VQX3Meeting>& meeting)
        : m_model(model), m_meeting(meeting) {}
    void meetingDidStart() override { changed(); }
    void meetingDidEnd() override { changed(); }
    void changed() const {
        // Does nothing once the meeting or the model is gone, so a late notification is harmless.
        if (const auto meeting = m_meeting.lock(); meeting && m_model) {
            m_model->meetingDidChange(meeting.get());
        }
    }
    std::shared_ptr<VQX3Meeting> meeting() const { return m_meeting.lock(); }

private:
    QPointer<VQX3MeetingsListModel> m_model;
    // Weak, so a follower held in m_followers does not keep its meeting alive.
    std::weak_ptr<VQX3Meeting> m_meeting;
};

VQX3MeetingsListModel::VQX3MeetingsListModel(QObject* parent) : QAbstractListModel(parent) {}

VQX3MeetingsListModel::~VQX3MeetingsListModel() = default;

void VQX3MeetingsListModel::setMeetings(const QList<MeetingPtr>& meetings, bool separatorUnderLastRow) {
    beginResetModel();
    m_meetings = meetings;
    m_separatorUnderLastRow = separatorUnderLastRow;
    // A meeting followed already and still listed keeps its follower (the joinable
    // observer it registered stays with the meeting for its life); the others are
    // followed once their row is first read, so a long list costs nothing per row here.
    QHash<const VQX3Meeting*, std::shared_ptr<Events>> kept;
    if (!m_followers.isEmpty()) {
        for (const MeetingPtr& meeting : meetings) {
            // Null entries are skipped, and a meeting listed twice just stores the same follower
            // again.
            if (const auto follower = meeting ? m_followers.value(meeting.get()) : nullptr) {
                // Makes the kept follower the delegate again without going through follow, which
                // would add a second joinable observer.
                meeting->setDelegate(follower);
                kept.insert(meeting.get(), follower);
            }
        }
    }
    m_followers = std::move(kept);
    endResetModel();
}

// Const because data calls it, hence the mutable m_followers and the const_cast. The meeting must
// be non-null and in m_meetings, whose shared pointer keeps the raw key valid.
void VQX3MeetingsListModel::follow(const MeetingPtr& meeting) const {
    if (m_followers.contains(meeting.get())) {
        return;
    }
    auto follower = std::make_shared<Events>(const_cast<VQX3MeetingsListModel*>(this), meeting);
    // The observer captures a weak pointer, so it does not itself keep a follower alive that
    // m_followers has dropped.
    std::weak_ptr<Events> weak = follower;
    if (meeting->locationData()) {
        meeting->locationData()->addJoinableObserver([weak](bool) {
            if (const auto alive = weak.lock()) {
                alive->changed();
            }
        });
    }
    meeting->setDelegate(follower);
    m_followers.insert(meeting.get(), follower);
}

VQX3MeetingsListModel::MeetingPtr VQX3MeetingsListModel::meetingAt(int row) const {
    return row >= 0 && row < m_meetings.size() ? m_meetings.at(row) : nullptr;
}

int VQX3MeetingsListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_meetings.size());
}

bool VQX3MeetingsListModel::isInProgress(const VQX3Meeting& meeting) {
    const QDateTime now = Clock::current().now();
    // A meeting from 10:00 to 10:30 still counts at exactly 10:30:00, but not a moment later.
    return now >= meeting.startDate() && now <= meeting.endDate();
}

QString VQX3MeetingsListModel::accessibleText(const VQX3Meeting& meeting) {
    QStringList parts;
    parts << (meeting.title().isEmpty() ? VQX3LocalizedString("VQX3MeetingsListItem.NoTitle", "No title available")
                                        : meeting.title());
    parts << (meeting.subtitle().isEmpty() ? VQX3LocalizedString("VQX3MeetingsListItem.NoSubtitle", "No participants")
                                           : meeting.subtitle());
    // Line breaks become spaces, so "Monday\n10:00" is read as "Monday 10:00".
    parts << meeting.dateTimeDescription().split(QLatin1Char('\n')).join(QLatin1Char(' '));
    if (meeting.isCancelled()) {
        parts << VQX3LocalizedString("VQX3MeetingsListItem.Cancelled", "Cancelled");
    }
    if (meeting.locationData() && meeting.locationData()->isJoinable()) {
        parts << VQX3LocalizedString("VQX3MeetingsListItem.Joinable", "Can be joined");
    }
    return parts.join(QStringLiteral(", "));
}

QVariant VQX3MeetingsListModel::data(const QModelIndex& index, int role) const {
    const MeetingPtr meeting = meetingAt(index.row());
    if (!index.isValid() || !meeting) {
        return {};
    }
    // A row that was read changes by itself from then on.
    follow(meeting);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return accessibleText(*meeting);
    case DateTimeRole:
        return meeting->dateTimeDescription();
    case TitleRole:
        return meeting->title();
    case SubtitleRole:
        return meeting->subtitle();
    case CalendarColorRole:
        return meeting->calendarColor();
    case CancelledRole:
        return meeting->isCancelled();
    case JoinableRole:
        return meeting->locationData() && meeting->locationData()->isJoinable();
    case InProgressRole:
        // Worked out from the clock at each read; a view learns of the change through the start
        // and end notifications.
        return isInProgress(*meeting);
    case AllDayRole:
        return meeting->isAllDay();
    case SeparatorRole:
        // With three rows, rows 0 and 1 give true, and row 2 gives m_separatorUnderLastRow.
        return index.row() < m_meetings.size() - 1 || m_separatorUnderLastRow;
    case CloudRole:
        return meeting->isCloudMeeting();
    case VerdakRole:
        return meeting->isVerdakMeeting();
    default:
        return {};
    }
}

void VQX3MeetingsListModel::meetingDidChange(const VQX3Meeting* meeting) {
    // No early exit, so a meeting listed twice updates both rows; one no longer listed emits
    // nothing.
    for (int row = 0; row < m_meetings.size(); ++row) {
        if (m_meetings.at(row).get() == meeting) {
            emit dataChanged(index(row), index(row));
        }
    }
}
