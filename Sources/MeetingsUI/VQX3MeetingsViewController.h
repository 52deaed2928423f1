#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NavigationController.h"

#include <QString>

#include <functional>
#include <memory>

class QStackedWidget;
class VQX3EWSProvider;
class VQX3MeetingRowDelegate;
class VQX3MeetingsListModel;
class VQX3PlaceholderView;
class VQX3RowListView;

inline const QString VQX3AutomationMeetingsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingsViewControllerIdentifier");
inline const QString VQX3AutomationMeetingsListHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsListHeaderViewIdentifier");
inline const QString VQX3AutomationMeetingsTableViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsTableViewIdentifier");
inline const QString VQX3AutomationMeetingsPlaceholderViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsPlaceholderViewIdentifier");

// The Meetings tab: the coming week's meetings of the meetings manager, one row each
// with its join button, under the "Next Meetings" header. A row opens the meeting's
// details on the tab's navigation stack. Without meetings one placeholder says why:
// none, not available, or no calendar chosen (with a link to the calendar filter).
class VQX3MeetingsViewController : public VQX3NavigatingViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsViewController");
    inline static const QString TableIdentifier = QStringLiteral("VQX3MeetingsTableView");
    // The call origin of joins from this list.
    static constexpr quint64 CallOrigin = 11;

    explicit VQX3MeetingsViewController(QWidget* parent = nullptr);
    ~VQX3MeetingsViewController() override;

    // The meetings manager of the running program (the container's).
    static std::shared_ptr<VQX3EWSProvider> meetingsManager();

    // The delegate's shouldOpenMeetingsCalendarFilter.
    void setCalendarFilterHandler(std::function<void()> handler) { m_calendarFilterHandler = std::move(handler); }
    void shouldOpenMeetingsCalendarFilter();

    VQX3RowListView* tableView() const { return m_tableView; }
    VQX3MeetingsListModel* model() const { return m_model; }
    // The meetings, or 1 for the placeholder row.
    int numberOfRows() const;
    // The placeholder shown now (none while meetings are listed).
    QWidget* placeholderView() const;

    void meetingsDidChange();
    void openDetailsForRow(int row);
    void shouldPushViewController(QWidget* controller);

private:
    QStackedWidget* m_stack = nullptr;
    VQX3RowListView* m_tableView = nullptr;
    VQX3MeetingsListModel* m_model = nullptr;
    VQX3MeetingRowDelegate* m_rowDelegate = nullptr;
    QWidget* m_placeholder = nullptr;
    std::function<void()> m_calendarFilterHandler;
    ObserverToken m_meetingsToken;
};
