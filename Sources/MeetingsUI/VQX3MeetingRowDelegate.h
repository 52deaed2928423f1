#pragma once

#include "Sources/Toolkit/VQX3RowList.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class VQX3CallHistorySession;

class VQX3MeetingItemViewController;
class VQX3MeetingItemViewControllerDelegate;

// The painted elements of a meeting row, as automation tools find them.
inline const QString VQX3AutomationMeetingViewControllerDateTimeLabelIdentifier =
    QStringLiteral("VQX3AutomationMeetingViewControllerDateTimeLabelIdentifier");
inline const QString VQX3AutomationMeetingViewControllerTitleLabelIdentifier =
    QStringLiteral("VQX3AutomationMeetingViewControllerTitleLabelIdentifier");
inline const QString VQX3AutomationMeetingViewControllerParticipantLabelIdentifier =
    QStringLiteral("VQX3AutomationMeetingViewControllerParticipantLabelIdentifier");
inline const QString VQX3AutomationMeetingViewControllerCalendarColorIndicatorIdentifier =
    QStringLiteral("VQX3AutomationMeetingViewControllerCalendarColorIndicatorIdentifier");
inline const QString VQX3AutomationMeetingViewControllerSeparatorViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingViewControllerSeparatorViewIdentifier");

// Paints the meeting rows of the meetings list and of the dashboard's calendar section
// from their index alone: the calendar's colour, the date and time lines, the title
// and participants (struck through when cancelled), the resting join button of a
// joinable meeting and the separator. The row under the pointer gets the join button
// itself.
class VQX3MeetingRowDelegate : public VQX3RowDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 64;
    // The row's height for the application font.
    static int rowHeight();
    static constexpr int Inset = 10;

    // The colour and size keys of each line of the date and time text.
    struct LineStyle {
        QString colorKey;
        QString sizeKey;
        bool operator==(const LineStyle&) const = default;
    };
    static QList<LineStyle> dateTimeLineStyles(int lineCount, bool allDay, bool inProgress);

    explicit VQX3MeetingRowDelegate(std::shared_ptr<VQX3CallHistorySession> session, QObject* parent = nullptr);

    // Each new join button reports this call origin and has the rows' owner as its item
    // delegate (held weakly).
    void setCallOrigin(quint64 origin) { m_origin = origin; }
    void setItemDelegate(VQX3MeetingItemViewControllerDelegate* delegate);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The colour mark, the date and time, the title, the participants and (where drawn)
    // the separator, where paint() draws them.
    QList<VQX3RowPart> rowParts(const QRect& rowRect, const QModelIndex& index) const override;
    VQX3RowHoverView* createHoverView(int kind, QWidget* parent) const override;
    QRect hoverViewRect(const QRect& rowRect, const QModelIndex& index) const override;

private:
    quint64 m_origin = 11;
    VQX3MeetingItemViewControllerDelegate* m_itemDelegate = nullptr;
    QPointer<QObject> m_itemDelegateObject;
    bool m_itemDelegateIsObject = false;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
