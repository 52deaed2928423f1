/*
 * Holds the state of one calendar row and draws it with a painter that the caller supplies; it is
 * no widget itself. Static helpers derive the rectangles of the parts from the row's rectangle,
 * and paint fills the background first and lays the parts over it.
 */
#include "VQX3MeetingCalendarFilterItemViewController.h"

#include "VQX3MeetingsTheme.h"

#include "Sources/Calendar/VQX3CalendarProtocol.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPainter>

VQX3MeetingCalendarFilterItemViewController::VQX3MeetingCalendarFilterItemViewController(CalendarPtr calendar,
                                                                                         bool drawSeparator)
    : m_drawSeparator(drawSeparator), m_calendar(std::move(calendar)) {}

QString VQX3MeetingCalendarFilterItemViewController::checkmarkImageName() const {
    return m_checked ? QStringLiteral("checkbox-on") : QStringLiteral("checkbox-off");
}

// A row from y = 0 to 29 has its centre at 14, so the 12-pixel square starts at y = 8.
QRect VQX3MeetingCalendarFilterItemViewController::colorViewRect(const QRect& row) {
    return QRect(row.left() + HorizontalMargin, row.center().y() - ColorSize / 2, ColorSize, ColorSize);
}

// The left inset is 10 + 12 + 10 = 32 pixels, which leaves a margin on both sides of the colour
// square. The 36 pixels at the right stay free for the check mark.
QRect VQX3MeetingCalendarFilterItemViewController::titleTextFieldRect(const QRect& row) {
    return row.adjusted(HorizontalMargin * 2 + ColorSize, 0, -36, 0);
}

QRect VQX3MeetingCalendarFilterItemViewController::separatorViewRect(const QRect& row) {
    return QRect(row.left() + HorizontalMargin, row.bottom(), row.width() - 2 * HorizontalMargin, 1);
}

void VQX3MeetingCalendarFilterItemViewController::paint(QPainter* painter, const QRect& row, bool focused) const {
    using VQX3MeetingsTheme::color;
    painter->save();
    painter->fillRect(row, focused ? color("VQX3OffWhite") : color("VQX3White"));
    // Without a calendar the row still gets its background, check mark and separator.
    if (m_calendar) {
        painter->fillRect(colorViewRect(row), m_calendar->color());
        painter->setFont(VQX3MeetingsTheme::font("VQX3HelveticaNeue", "VQX3DefaultFontSize"));
        painter->setPen(color("VQX3BlueGray"));
        const QRect title = titleTextFieldRect(row);
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(m_calendar->title(), Qt::ElideRight, title.width()));
    }
    const QImage check = VQX3ToolkitImages::imageNamed(checkmarkImageName());
    painter->drawImage(
        QPoint(row.right() - HorizontalMargin - check.width() + 1, row.center().y() - check.height() / 2 + 1), check);
    if (m_drawSeparator) {
        painter->fillRect(separatorViewRect(row), color("VQX3LightGray"));
    }
    painter->restore();
}
