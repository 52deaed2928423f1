/*
 * Shows the invitees of a meeting as a flat list in which each group of equal answers stands under
 * a header row. setMeeting() stores the meeting and, the first time, starts a tracker that calls
 * it again with the rebuilt object. refreshData() compares the invitees with those last loaded and
 * reloads the model only on a difference. The model turns a row number into a group and a member
 * from the group sizes, and the row delegate chooses height and drawing by the model's HeaderRole.
 */
#include "VQX3MeetingParticipantsViewController.h"

#include "VQX3GroupedRows.h"
#include "VQX3MeetingDetailsViewController.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calendar/VQX3EventParticipantProtocol.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include "VQX3MeetingsTheme.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {
using VQX3MeetingsTheme::color;
using VQX3MeetingsTheme::setTextColor;

// Header rows: the answer on a grey strip; invitee rows: the name.
class ParticipantRowDelegate : public VQX3RowDelegate {
public:
    using VQX3RowDelegate::VQX3RowDelegate;
    int hoverViewKind(const QModelIndex&) const override { return -1; }
    // The width follows the view, while the height depends on HeaderRole alone, so the same test
    // has to decide the drawing in paint().
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool header = index.data(VQX3MeetingParticipantsViewController::HeaderRole).toBool();
        return QSize(option.rect.width(), VQX3FontExtension::scaledLength(
                                              header ? VQX3MeetingParticipantsViewController::HeaderRowHeight
                                                     : VQX3MeetingParticipantsViewController::ParticipantRowHeight));
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The painter is shared between rows, so pen and font are put back at the end.
        painter->save();
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(VQX3MeetingParticipantsViewController::HeaderRole).toBool()) {
            // In a row 300 wide and 40 high the strip is 280 by 26, starting at x = 10, and its
            // text starts at x = 20. Invitee names start at x = 24, slightly indented under the
            // header.
            const QRect strip = option.rect.adjusted(10, 10, -10, -4);
            painter->fillRect(strip, color("VQX3MidGray"));
            painter->setPen(color("VQX3White"));
            painter->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                            QStringLiteral("VQX3DefaultLargeFontSize")));
            painter->drawText(strip.adjusted(10, 0, -10, -4), Qt::AlignLeft | Qt::AlignVCenter, text);
        } else {
            painter->setPen(color("VQX3BlueGray"));
            painter->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                            QStringLiteral("VQX3DefaultFontSize")));
            painter->drawText(option.rect.adjusted(24, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        painter->restore();
    }
};

} // namespace

// Holds a snapshot of the meeting's groups, taken in reload(), so rows stay the same until the
// next reload even if the meeting changes its lists. Views learn of a change through the model
// reset, which drops the indexes they hold.
class VQX3MeetingParticipantsViewController::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void reload(const std::shared_ptr<VQX3Meeting>& meeting) {
        beginResetModel();
        m_groups.clear();
        m_members.clear();
        // Without a meeting both lists stay empty.
        if (meeting) {
            for (const auto& group : meeting->participantsGroups()) {
                m_groups << group.statusName();
                m_members << meeting->participantsWithStatus(group);
            }
        }
        endResetModel();
    }
    // One size per group, in group order. Row count, header test and member lookup have to work
    // from these same sizes, or the rows would not match the groups.
    QList<qint64> counts() const {
        QList<qint64> counts;
        for (const auto& members : m_members) {
            counts << members.size();
        }
        return counts;
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A list has no children, so a valid parent gets 0 rows.
        return parent.isValid() ? 0 : int(VQX3GroupedRows::numberOfRows(counts()));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QList<qint64> sizes = counts();
        const qint64 section = VQX3GroupedRows::sectionOfRow(sizes, index.row());
        if (section == VQX3GroupedRows::NotFound) {
            return {};
        }
        const bool header = VQX3GroupedRows::isHeaderRow(sizes, index.row());
        // Answered before the role filter below, which would otherwise reject it and make the
        // delegate draw headers as invitees.
        if (role == HeaderRole) {
            return header;
        }
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) {
            return {};
        }
        if (header) {
            // A group named Accepted with 3 members reads "Accepted (3)".
            return cocoaFormat(QStringLiteral("%@ (%lu)"), m_groups.at(section), quint64(sizes.at(section)));
        }
        // value() gives a null pointer for a position outside the list, so the check below covers
        // that case as well as a null entry.
        const auto& participant = m_members.at(section).value(VQX3GroupedRows::itemOfRow(sizes, index.row()));
        if (!participant) {
            VQX3Log::debug("[%@] Cannot create view for meeting participants table view at row %lu", ClassName,
                           quint64(index.row()));
            return QString();
        }
        return displayName(participant->name(), participant->URL());
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    // Parallel lists: the name at an index belongs to the members at the same index, so both are
    // cleared and filled together.
    QStringList m_groups;
    QList<QList<std::shared_ptr<VQX3EventParticipantProtocol>>> m_members;
};

VQX3MeetingParticipantsViewController::VQX3MeetingParticipantsViewController(
    std::shared_ptr<VQX3EWSProvider> meetingsManager, QWidget* parent)
    : VQX3NavigatingViewController(parent), m_meetingsManager(std::move(meetingsManager)) {
    setObjectName(VQX3AutomationMeetingParticipantsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MeetingDetails.ParticipantsList.Title", "Invitees"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_tableView = new VQX3RowListView(this);
    m_tableView->setObjectName(VQX3AutomationMeetingParticipantsTableViewIdentifier);
    m_tableView->setAccessibleName(windowTitle());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    // The delegate belongs to the table and the model to this controller, so both go with their
    // parents. The list stays empty until setMeeting() is called.
    m_tableView->setRowDelegate(new ParticipantRowDelegate(m_tableView));
    m_model = new Model(this);
    m_tableView->setModel(m_model);
    column->addWidget(m_tableView);
}

VQX3MeetingParticipantsViewController::~VQX3MeetingParticipantsViewController() = default;

QAbstractItemModel* VQX3MeetingParticipantsViewController::model() const { return m_model; }

QString VQX3MeetingParticipantsViewController::displayName(const QString& name, const QUrl& url) {
    if (!name.isEmpty()) {
        return name;
    }
    if (url.isValid() && !url.isEmpty()) {
        const QString specifier = url.toString(QUrl::RemoveScheme | QUrl::PrettyDecoded);
        const QString trimmed = specifier.startsWith(QStringLiteral("//")) ? specifier.mid(2) : specifier;
        if (!trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown");
}

void VQX3MeetingParticipantsViewController::setMeeting(const std::shared_ptr<VQX3Meeting>& meeting) {
    if (!meeting) {
        return;
    }
    // The tracker's handler comes back through this method. With m_meeting already set it does not
    // build another tracker, which would destroy the running one in the middle of its own
    // callback.
    const bool first = !m_meeting;
    m_meeting = meeting;
    if (first) {
        QPointer<VQX3MeetingParticipantsViewController> guard(this);
        m_tracker = std::make_unique<VQX3MeetingTracker>(m_meetingsManager.lock(), meeting,
                                                         [guard](const std::shared_ptr<VQX3Meeting>& current) {
                                                             if (guard) {
                                                                 guard->setMeeting(current);
                                                             }
                                                         });
    }
    refreshData();
}

void VQX3MeetingParticipantsViewController::refreshData() {
    const auto participants =
        m_meeting ? m_meeting->allParticipants() : QList<std::shared_ptr<VQX3EventParticipantProtocol>>();
    // Same invitees in the same order, with the same answers: nothing to reload.
    const auto same = [&] {
        // The reload count forces the first load, since an empty invitee list would otherwise
        // equal the initial empty one.
        if (participants.size() != m_participants.size() || m_reloadCount == 0) {
            return false;
        }
        for (qsizetype i = 0; i < participants.size(); ++i) {
            const auto& a = participants.at(i);
            const auto& b = m_participants.at(i);
            // The same pointer, or null on both sides, counts as equal. Different objects are
            // compared by content, because a rebuilt meeting may bring new objects for unchanged
            // invitees; a changed answer alone is enough to reload, as it moves the invitee to
            // another group.
            if (a != b && (!a || !b || a->name() != b->name() || a->URL() != b->URL() ||
                           a->participantStatus() != b->participantStatus())) {
                return false;
            }
        }
        return true;
    };
    if (same()) {
        return;
    }
    // Kept for the next comparison; the model reads its groups from the meeting itself.
    m_participants = participants;
    m_model->reload(m_meeting);
    ++m_reloadCount;
}
