#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MeetingsUI/VQX3MeetingItemViewController.h"

#include <QPointer>
#include <QString>

#include <memory>

class VQX3CallHistorySession;

class VQX3EWSProvider;
class VQX3MeetingRowDelegate;
class VQX3MeetingsListModel;
class VQX3MeetingsView;
class VQX3RowListView;

inline const QString VQX3AutomationMeetingsViewControllerIdentifier =
    QStringLiteral("VQX3AutomationMeetingsViewControllerIdentifier");
inline const QString VQX3AutomationMeetingsPlaceholderViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsPlaceholderViewIdentifier");

// What the meetings list asks of its owner (the main window).
class VQX3MeetingsViewControllerDelegate {
public:
    virtual ~VQX3MeetingsViewControllerDelegate() = default;
    // The guidance row's "select a calendar": the calendar filter is to open.
    virtual void shouldOpenMeetingsCalendarFilter() = 0;
};

// The Meetings tab: the coming week's meetings of the meetings manager, one row each
// with its join button, under the "Next Meetings" header. A row opens the meeting's
// details on the tab's navigation stack. Without meetings one placeholder says why:
// none, not available, or no calendar chosen (with a link to the calendar filter).
class VQX3MeetingsViewController : public VQX3NavigatingViewController, public VQX3MeetingItemViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3MeetingsViewController");
    inline static const QString TableIdentifier = QStringLiteral("VQX3MeetingsTableView");
    // The call origin of joins from this list.
    static constexpr quint64 CallOrigin = 11;

    // The delegate is held weakly: a QObject delegate is forgotten when it goes.
    explicit VQX3MeetingsViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                        VQX3MeetingsViewControllerDelegate* delegate = nullptr,
                                        QWidget* parent = nullptr);
    ~VQX3MeetingsViewController() override;

    // The signed-in user's meetings manager.
    std::shared_ptr<VQX3EWSProvider> meetingsManager() const;

    VQX3MeetingsViewControllerDelegate* delegate() const;
    // Asks the delegate to open the calendar filter (the guidance row's link).
    void shouldOpenMeetingsCalendarFilter();

    VQX3MeetingsView* meetingsView() const { return m_meetingsView; }
    VQX3RowListView* tableView() const;
    VQX3MeetingsListModel* model() const { return m_model; }
    // The meetings, or 1 for the placeholder row.
    int numberOfRows() const;
    // The placeholder shown now (none while meetings are listed).
    QWidget* placeholderView() const;

    void meetingsDidChange();
    // The placeholder rows: no meetings (or none available), and no calendar chosen.
    QWidget* emptyListView();
    QWidget* noCalendarsSelectedListView();
    void openDetailsForRow(int row);
    void shouldPushViewController(QWidget* controller) override;

private:
    VQX3MeetingsViewControllerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    VQX3MeetingsView* m_meetingsView = nullptr;
    VQX3MeetingsListModel* m_model = nullptr;
    VQX3MeetingRowDelegate* m_rowDelegate = nullptr;
    ObserverToken m_meetingsToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
