#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallHistorySession;

class QLabel;
class QPushButton;
class VQX3CalendarProtocol;
class VQX3CalendarSourceProtocol;
class VQX3MeetingCalendarFilterItemViewController;
class VQX3RowListView;

inline const QString VQX3AutomationMeetingsCalendarFiltersViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingsCalendarFiltersViewControllerIdentifier");
inline const QString VQX3AutomationMeetingCalendarFiltersBackButtonIdentifier =
    QStringLiteral("VQX3AutomationMeetingCalendarFiltersBackButtonIdentifier");
inline const QString VQX3AutomationMeetingCalendarFiltersTitleIdentifier =
    QStringLiteral("VQX3AutomationMeetingCalendarFiltersTitleIdentifier");
inline const QString VQX3AutomationMeetingCalendarFiltersTableViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingCalendarFiltersTableViewIdentifier");

// "Calendars to Show": for each calendar source a header row, then one row per
// calendar with its colour, title and check mark. Clicks change only a working
// selection; it goes to the meetings manager when the filter disappears, and only
// when it differs from the manager's. Hosts call updateMeetingsFilterTable before each
// showing.
class VQX3MeetingsCalendarFiltersViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsCalendarFiltersViewController");
    static constexpr int RowHeight = 32;
    using CalendarPtr = std::shared_ptr<VQX3CalendarProtocol>;

    explicit VQX3MeetingsCalendarFiltersViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                       QWidget* parent = nullptr);
    ~VQX3MeetingsCalendarFiltersViewController() override;

    bool backButtonHidden() const { return m_backButtonHidden; }
    Q_INVOKABLE void setBackButtonHidden(bool hidden);
    // Without a height limit (the settings window) the list grows with its host;
    // otherwise it is exactly as high as its rows.
    Q_INVOKABLE void setRemoveScrollViewHeightConstraint(bool remove);
    void setBackButtonHandler(std::function<void()> handler) { m_backButtonHandler = std::move(handler); }

    Q_INVOKABLE void updateMeetingsFilterTable();
    // Hands a changed working selection to the meetings manager (also when the view
    // disappears).
    void applySelection();
    // Toggles the calendar of a row; a header row does nothing.
    void toggleRow(int row);
    CalendarPtr selectedCalendarForCalendarIdentifier(const QString& identifier) const;
    const QList<CalendarPtr>& selectedCalendars() const { return m_selectedCalendars; }

    // Row number to the row that shows a calendar (headers have none).
    const QHash<int, std::shared_ptr<VQX3MeetingCalendarFilterItemViewController>>& itemViewControllers() const {
        return m_itemViewControllers;
    }

    VQX3RowListView* tableView() const { return m_tableView; }
    QPushButton* backButton() const { return m_backButton; }
    QLabel* titleTextField() const { return m_titleTextField; }
    QAbstractItemModel* model() const;
    int numberOfRows() const;

signals:
    // The back button was pressed (after the back button's handler, when one is set).
    void backButtonClicked();

protected:
    void hideEvent(QHideEvent* event) override;
    // Space toggles the current row, as a click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;
    void updateHeight();
    void makeItemViewController(int row);

    bool m_backButtonHidden = true;
    bool m_removeScrollViewHeightConstraint = false;
    bool m_selectionLoaded = false;
    std::function<void()> m_backButtonHandler;
    QLabel* m_titleTextField = nullptr;
    QPushButton* m_backButton = nullptr;
    VQX3RowListView* m_tableView = nullptr;
    Model* m_model = nullptr;
    QList<CalendarPtr> m_availableCalendars;
    QList<std::shared_ptr<VQX3CalendarSourceProtocol>> m_calendarGroups;
    QList<CalendarPtr> m_selectedCalendars;
    QHash<int, std::shared_ptr<VQX3MeetingCalendarFilterItemViewController>> m_itemViewControllers;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
