#pragma once

#include <QWidget>

#include <functional>

class VQX3UnselectableTextView;

inline const QString VQX3AutomationNoCalendarsSelectedViewIdentifier =
    QStringLiteral("VQX3AutomationNoCalendarsSelectedViewIdentifier");
inline const QString VQX3AutomationNoCalendarsSelectedTextViewIdentifier =
    QStringLiteral("VQX3AutomationNoCalendarsSelectedTextViewIdentifier");

// The guidance shown instead of meetings while no calendar is chosen: a short centred
// text whose "select a calendar" link opens the calendar filter through the handler
// (the link's address itself is never opened).
class VQX3NoCalendarsSelectedView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NoCalendarsSelectedView");
    // topMargin: the text's distance from the view's top.
    explicit VQX3NoCalendarsSelectedView(int topMargin, std::function<void()> openCalendarFilter,
                                         QWidget* parent = nullptr);
    VQX3UnselectableTextView* textView() const { return m_textView; }
    // Runs the link's action, as a click on it does.
    void activateLink();

private:
    VQX3UnselectableTextView* m_textView = nullptr;
    std::function<void()> m_openCalendarFilter;
};
