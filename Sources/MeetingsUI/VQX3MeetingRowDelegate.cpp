/*
 * Draws a meeting row straight from the roles of its model index and describes the same row to
 * accessibility tools, without a widget per row. paint() lays out the colour bar, date block,
 * texts and resting join button; rowParts() computes the same rectangles again, so a layout change
 * has to be made in both. For the row under the pointer, createHoverView() supplies a live button
 * view and hoverViewRect() places it, while paint() leaves out the resting button. The call origin
 * and item delegate are handed over when a view is created, so they have to be set before that.
 */
#include "VQX3MeetingRowDelegate.h"

#include "VQX3MeetingItemViewController.h"
#include "VQX3MeetingsListModel.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>

namespace {

QColor themeColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// The strike-out is part of the font, so it follows the width of whatever text is drawn, elided or
// not.
QFont lineFont(const QString& size, bool cancelled) {
    QFont f = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), size);
    f.setStrikeOut(cancelled);
    return f;
}

// Unscaled lengths: paint() and rowParts() pass both through scaledLength() before use.
constexpr int DateTimeWidth = 74;
constexpr int LineHeight = 12;

} // namespace

// Returns one style per line, which paint() relies on when it indexes the list by line number.
// All-day takes precedence over in-progress. For three lines, a meeting in progress gets red,
// dark, dark; one not in progress gets dark, dark, mid grey; an all-day one gets dark three times.
QList<VQX3MeetingRowDelegate::LineStyle> VQX3MeetingRowDelegate::dateTimeLineStyles(int lineCount, bool allDay,
                                                                                    bool inProgress) {
    const LineStyle dark{QStringLiteral("VQX3DarkGray"), QStringLiteral("VQX3FontSize10")};
    QList<LineStyle> styles;
    for (int line = 0; line < lineCount; ++line) {
        if (allDay) {
            styles << dark;
        } else if (inProgress) {
            styles << (line == 0
                           ? LineStyle{QStringLiteral("VQX3PresenceRed"), QStringLiteral("VQX3DefaultMediumFontSize")}
                           : dark);
        } else {
            styles << (line < 2 ? dark : LineStyle{QStringLiteral("VQX3MidGray"), QStringLiteral("VQX3FontSize10")});
        }
    }
    return styles;
}

// The session has to be non-null by the time a joinable row is painted, since paint() reads the
// preferred video type through it.
VQX3MeetingRowDelegate::VQX3MeetingRowDelegate(std::shared_ptr<VQX3CallHistorySession> session, QObject* parent)
    : VQX3RowDelegate(parent), m_session(std::move(session)) {}

int VQX3MeetingRowDelegate::rowHeight() { return VQX3FontExtension::scaledLength(RowHeight); }

QSize VQX3MeetingRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), rowHeight());
}

void VQX3MeetingRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The pen and font set below must not leak into the next row, so a return added before the
    // restore at the end would have to restore as well.
    painter->save();
    const QRect row = option.rect;
    const bool hovered = isHoveredIndex(index);
    painter->fillRect(row, themeColor(hovered ? QStringLiteral("VQX3OffWhite") : QStringLiteral("VQX3White")));
    const QRect content = row.adjusted(Inset, 0, -Inset, 0);
    const bool cancelled = index.data(VQX3MeetingsListModel::CancelledRole).toBool();
    // The layout's offsets grow with the application font, as the texts they hold do.
    const auto scaled = [](int length) { return VQX3FontExtension::scaledLength(length); };
    // The height the view really gave this row; the name hides the static rowHeight() inside this
    // method.
    const int rowHeight = row.height();
    // Lines stand at most 12 points apart; a taller font overlaps them rather than being cut.
    const int lineHeight = scaled(LineHeight);
    const int dateTimeWidth = scaled(DateTimeWidth);

    // The calendar's colour.
    painter->fillRect(QRect(content.left(), row.top() + 10, 4, std::max(0, rowHeight - 20)),
                      index.data(VQX3MeetingsListModel::CalendarColorRole).value<QColor>());

    // Date and time, one line each, centred as a block.
    const QStringList lines = index.data(VQX3MeetingsListModel::DateTimeRole).toString().split(QLatin1Char('\n'));
    // Splitting an empty text still yields one empty line, so there is at least one style, and
    // both lists have the same length.
    const QList<LineStyle> styles =
        dateTimeLineStyles(int(lines.size()), index.data(VQX3MeetingsListModel::AllDayRole).toBool(),
                           index.data(VQX3MeetingsListModel::InProgressRole).toBool());
    // Half of the spare height goes above the block: at scale 1, a 64-high row with three lines of
    // 12 starts at (64 - 36) / 2 = 14.
    int y = row.top() + (rowHeight - int(lines.size()) * lineHeight) / 2;
    for (int line = 0; line < lines.size(); ++line) {
        painter->setPen(themeColor(styles.at(line).colorKey));
        painter->setFont(lineFont(styles.at(line).sizeKey, cancelled));
        painter->drawText(QRect(content.left() + 10, y, dateTimeWidth, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines.at(line));
        y += lineHeight;
    }

    // Title over participants; the placeholders in the placeholder grey.
    const bool joinable = index.data(VQX3MeetingsListModel::JoinableRole).toBool();
    // At scale 1 the texts start 10 + 74 + 8 = 92 past the content's left edge. The column width
    // is scaled, the gaps of 10 and 8 are not.
    const int textLeft = content.left() + 10 + dateTimeWidth + 8;
    // A joinable row gives up the button's width whether hovered or not, so the texts don't shift
    // when the live button replaces the painted one.
    const int textRight = content.right() - (joinable ? VQX3MeetingItemViewController::ButtonAreaWidth : 4);
    const auto drawLine = [&](const QString& text, const QString& placeholder, const QString& colorKey,
                              const QString& sizeKey, int top) {
        // A placeholder isn't struck through even when the meeting is cancelled, as it isn't the
        // meeting's own text.
        const QFont shownFont = lineFont(sizeKey, cancelled && !text.isEmpty());
        painter->setFont(shownFont);
        painter->setPen(themeColor(text.isEmpty() ? QStringLiteral("VQX3MidGray") : colorKey));
        const QRect box(textLeft, top, std::max(0, textRight - textLeft), scaled(20));
        // Measured with the same font that paints the text; other metrics could cut it too early
        // or let it run past the box.
        const QString shown =
            QFontMetrics(shownFont).elidedText(text.isEmpty() ? placeholder : text, Qt::ElideRight, box.width());
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
    };
    // At scale 1 the title takes 12 to 32 and the participants 32 to 52 of the row's 64, which
    // leaves 12 free above and below.
    drawLine(index.data(VQX3MeetingsListModel::TitleRole).toString(),
             VQX3LocalizedString("VQX3MeetingsListItem.NoTitle", "No title available"), QStringLiteral("VQX3BlueGray"),
             QStringLiteral("VQX3DefaultLargeFontSize"), row.top() + scaled(12));
    drawLine(index.data(VQX3MeetingsListModel::SubtitleRole).toString(),
             VQX3LocalizedString("VQX3MeetingsListItem.NoSubtitle", "No participants"), QStringLiteral("VQX3MidGray"),
             QStringLiteral("VQX3DefaultFontSize"), row.top() + scaled(32));

    // The resting join button; the row under the pointer shows the live one over it.
    if (joinable && !hovered) {
        // The preferred video type is read again on each paint, so a changed preference shows at
        // the next repaint.
        const auto look = VQX3MeetingItemViewController::callButtonLook(
            index.data(VQX3MeetingsListModel::CloudRole).toBool(),
            index.data(VQX3MeetingsListModel::VerdakRole).toBool(),
            m_session->videoFeatureManager().preferredVideoType(), true, true);
        const QImage image = VQX3ToolkitImages::imageNamed(look.normalImage);
        if (!image.isNull()) {
            const QRect area(content.right() - VQX3MeetingItemViewController::ButtonAreaWidth, row.top(),
                             VQX3MeetingItemViewController::ButtonAreaWidth, rowHeight);
            // The image keeps its own size and is centred in the button area, not stretched to it.
            QRect target(QPoint(), image.size());
            target.moveCenter(area.center());
            painter->drawImage(target, image);
        }
    }

    if (index.data(VQX3MeetingsListModel::SeparatorRole).toBool()) {
        // Takes the row's last pixel line, which hoverViewRect() leaves free so that the live
        // button doesn't cover it.
        painter->fillRect(QRect(content.left(), row.bottom(), content.width(), 1),
                          themeColor(QStringLiteral("VQX3LightGray")));
    }
    painter->restore();
}

// Repeats the geometry of paint() with the same scaled lengths. An invalid index gives an empty
// list. The texts are the full ones, not the elided ones, with the same placeholders for an empty
// title or subtitle, and the date lines are joined by spaces into one label.
QList<VQX3RowPart> VQX3MeetingRowDelegate::rowParts(const QRect& row, const QModelIndex& index) const {
    if (!index.isValid()) {
        return {};
    }
    const auto scaled = [](int length) { return VQX3FontExtension::scaledLength(length); };
    const QRect content = row.adjusted(Inset, 0, -Inset, 0);
    const int lineHeight = scaled(LineHeight);
    const int dateTimeWidth = scaled(DateTimeWidth);
    const QStringList lines = index.data(VQX3MeetingsListModel::DateTimeRole).toString().split(QLatin1Char('\n'));
    const int blockHeight = int(lines.size()) * lineHeight;
    const bool joinable = index.data(VQX3MeetingsListModel::JoinableRole).toBool();
    const int textLeft = content.left() + 10 + dateTimeWidth + 8;
    const int textRight = content.right() - (joinable ? VQX3MeetingItemViewController::ButtonAreaWidth : 4);
    const int textWidth = std::max(0, textRight - textLeft);
    const QString title = index.data(VQX3MeetingsListModel::TitleRole).toString();
    const QString subtitle = index.data(VQX3MeetingsListModel::SubtitleRole).toString();
    QList<VQX3RowPart> parts{
        {VQX3AutomationMeetingViewControllerCalendarColorIndicatorIdentifier, QAccessible::Graphic, QString(),
         QRect(content.left(), row.top() + 10, 4, std::max(0, row.height() - 20))},
        {VQX3AutomationMeetingViewControllerDateTimeLabelIdentifier, QAccessible::StaticText,
         lines.join(QLatin1Char(' ')),
         QRect(content.left() + 10, row.top() + (row.height() - blockHeight) / 2, dateTimeWidth, blockHeight)},
        {VQX3AutomationMeetingViewControllerTitleLabelIdentifier, QAccessible::StaticText,
         title.isEmpty() ? VQX3LocalizedString("VQX3MeetingsListItem.NoTitle", "No title available") : title,
         QRect(textLeft, row.top() + scaled(12), textWidth, scaled(20))},
        {VQX3AutomationMeetingViewControllerParticipantLabelIdentifier, QAccessible::StaticText,
         subtitle.isEmpty() ? VQX3LocalizedString("VQX3MeetingsListItem.NoSubtitle", "No participants") : subtitle,
         QRect(textLeft, row.top() + scaled(32), textWidth, scaled(20))},
    };
    if (index.data(VQX3MeetingsListModel::SeparatorRole).toBool()) {
        parts.append({VQX3AutomationMeetingViewControllerSeparatorViewIdentifier, QAccessible::Separator, QString(),
                      QRect(content.left(), row.bottom(), content.width(), 1)});
    }
    return parts;
}

// Makes a new view for the parent, set up with the origin and delegate known at this moment; later
// changes to either don't reach a view made earlier through this method.
VQX3RowHoverView* VQX3MeetingRowDelegate::createHoverView(int, QWidget* parent) const {
    auto* view = new VQX3MeetingItemViewController(m_session, parent);
    view->setAnaliticsCallOriginationParameter(m_origin);
    // An owner that is gone leaves the row without one.
    view->setItemDelegate(m_itemDelegateIsObject && m_itemDelegateObject.isNull() ? nullptr : m_itemDelegate);
    // Tab from the list reaches the join button of the current row.
    if (QWidget* list = parent ? parent->parentWidget() : nullptr) {
        // The parent is taken to be the list's viewport, so the list itself is one level further
        // up. Without a parent the tab order is left alone.
        QWidget::setTabOrder(list, view->callButton());
    }
    return view;
}

QRect VQX3MeetingRowDelegate::hoverViewRect(const QRect& rowRect, const QModelIndex&) const {
    const QRect content = rowRect.adjusted(Inset, 1, -Inset, -1);
    // QRect::right() is the last pixel inside the rectangle, so the + 1 makes the view end exactly
    // on the content's right edge.
    return QRect(content.right() - VQX3MeetingItemViewController::ButtonAreaWidth + 1, content.top(),
                 VQX3MeetingItemViewController::ButtonAreaWidth, content.height());
}

// A delegate that is also a QObject is followed through a QPointer. One that isn't can't be
// followed, so it has to outlive its use here or be replaced by a call with null.
void VQX3MeetingRowDelegate::setItemDelegate(VQX3MeetingItemViewControllerDelegate* delegate) {
    m_itemDelegate = delegate;
    m_itemDelegateObject = dynamic_cast<QObject*>(delegate);
    // Remembered separately because an empty QPointer alone can't tell a destroyed QObject from a
    // delegate that was not one to begin with.
    m_itemDelegateIsObject = !m_itemDelegateObject.isNull();
}
