#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MeetingsUI/VQX3MeetingItemViewController.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallHistorySession;

class QStackedWidget;
class QTimer;
class VQX3MeetingRowDelegate;
class VQX3MeetingsListModel;
class VQX3RowListView;

inline const QString VQX3AutomationNexboardCalendarSectionDataProviderIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarSectionDataProviderIdentifier");
inline const QString VQX3AutomationNexboardCalendarTableViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarTableViewIdentifier");
inline const QString VQX3AutomationNexboardCalendarPlaceholderViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardCalendarPlaceholderViewIdentifier");

// The dashboard's calendar section: today's meetings as meeting rows with their join
// buttons, all of them ("Full Day") or those of the first three time slots ("Auto"),
// with the count the automatic scope leaves out, which the dashboard's footer shows
// ("%lu more" / "%lu less") while there are more than three meetings. Without
// meetings one placeholder says why. It follows the meetings manager and the calendar
// day; the dashboard places it and answers its pushes and the calendar filter.
class VQX3NexboardCalendarSectionDataProvider : public QWidget, public VQX3MeetingItemViewControllerDelegate {
    Q_OBJECT
    Q_PROPERTY(qint64 footerCount READ footerCount NOTIFY footerCountChanged)
    Q_PROPERTY(bool footerVisible READ isFooterVisible NOTIFY footerCountChanged)
    Q_PROPERTY(int calendarScope READ calendarScope WRITE setCalendarScope)
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardCalendarSectionDataProvider");
    static constexpr int RowHeight = 64;
    static constexpr quint64 CallOrigin = 13;
    enum CalendarScope { ScopeAuto = 0, ScopeFullDay = 1 };

    // The meetings of at most three distinct time slots (a slot is one start and end).
    static qint64 countMeetingsToShowForScopeAuto(const QList<QPair<QDateTime, QDateTime>>& meetings);
    // Meetings left out by the automatic scope; negative in the full-day scope.
    static qint64 footerCountFor(qint64 meetings, qint64 shownByAuto, int scope);
    // "%lu more", "%lu less", or nothing for 0.
    static QString footerText(qint64 footerCount);

    explicit VQX3NexboardCalendarSectionDataProvider(std::shared_ptr<VQX3CallHistorySession> session,
                                                     int calendarScope = ScopeAuto, QWidget* parent = nullptr);
    ~VQX3NexboardCalendarSectionDataProvider() override;

    int calendarScope() const { return m_scope; }
    void setCalendarScope(int scope);
    // The dashboard's section delegate: shows a pushed screen, opens its calendar
    // filter, and hears that the section changed.
    void setPushHandler(std::function<void(QWidget*)> handler);
    void setCalendarFilterHandler(std::function<void()> handler) { m_calendarFilterHandler = std::move(handler); }
    void setSectionDataDidUpdateHandler(std::function<void()> handler) { m_didUpdate = std::move(handler); }

    // Rows of content: 1 for the placeholder, else the meetings shown.
    qint64 numberOfContentRows() const;
    qint64 meetingsToShowForScopeAuto() const { return m_meetingsToShowForScopeAuto; }
    qint64 footerCount() const { return m_footerCount; }
    // More than three of today's meetings.
    bool isFooterVisible() const { return m_todayCount > 3; }
    VQX3RowListView* tableView() const { return m_tableView; }
    VQX3MeetingsListModel* model() const { return m_model; }
    QWidget* placeholderView() const;

    void update();
    void calendarDayDidChange();

    // Shows a screen through the dashboard (a meeting's details).
    void push(QWidget* controller);
    // A meeting row asks for a screen: the dashboard shows it.
    void shouldPushViewController(QWidget* controller) override { push(controller); }

signals:
    void footerCountChanged();

private:
    void scheduleDayChange();

    int m_scope = ScopeAuto;
    qint64 m_meetingsToShowForScopeAuto = 0;
    qint64 m_footerCount = 0;
    qint64 m_todayCount = 0;
    QStackedWidget* m_stack = nullptr;
    VQX3RowListView* m_tableView = nullptr;
    VQX3MeetingsListModel* m_model = nullptr;
    VQX3MeetingRowDelegate* m_rowDelegate = nullptr;
    QWidget* m_placeholder = nullptr;
    QTimer* m_dayTimer = nullptr;
    std::function<void(QWidget*)> m_pushHandler;
    std::function<void()> m_calendarFilterHandler;
    std::function<void()> m_didUpdate;
    ObserverToken m_meetingsToken;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
