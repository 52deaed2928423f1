#pragma once

#include <QRect>

#include <memory>

class QPainter;
class VQX3CalendarProtocol;

// One calendar row of the calendar filter: the calendar's colour, its title and its
// check mark, with the separator under every row but a source's last. The filter makes
// a new row for a calendar whenever its check state changes, so a row's state is set
// once, before it is first drawn.
class VQX3MeetingCalendarFilterItemViewController {
public:
    using CalendarPtr = std::shared_ptr<VQX3CalendarProtocol>;
    static constexpr int HorizontalMargin = 10;
    static constexpr int ColorSize = 12;

    VQX3MeetingCalendarFilterItemViewController(CalendarPtr calendar, bool drawSeparator);

    const CalendarPtr& calendar() const { return m_calendar; }
    void setCalendar(CalendarPtr calendar) { m_calendar = std::move(calendar); }
    bool checked() const { return m_checked; }
    // Only stores the flag: the filter builds the row again to show a new state.
    void setChecked(bool checked) { m_checked = checked; }
    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool drawSeparator) { m_drawSeparator = drawSeparator; }

    // The image of the check mark for the row's state.
    QString checkmarkImageName() const;
    // Where the row's parts sit inside its rectangle.
    static QRect colorViewRect(const QRect& row);
    static QRect titleTextFieldRect(const QRect& row);
    static QRect separatorViewRect(const QRect& row);

    // Draws the row into its rectangle: colour, title, check mark, separator.
    void paint(QPainter* painter, const QRect& row, bool focused) const;

private:
    bool m_checked = false;
    bool m_drawSeparator = false;
    CalendarPtr m_calendar;
};
