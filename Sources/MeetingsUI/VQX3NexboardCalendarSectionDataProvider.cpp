/*
 * Shows today's meetings in a list whose height fits its rows, or a single placeholder when there
 * are none. A change notification from the meetings manager, a new scope or the end of the day
 * leads to update(), which reads the meetings again, stores the counts, fills the model and picks
 * the page of the stack. The row and footer getters answer from those stored counts, so they are
 * as fresh as the last update(). Screens opened from a row leave through push(), which prefers the
 * dashboard's handler.
 */
#include "VQX3NexboardCalendarSectionDataProvider.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3MeetingDetailsViewController.h"
#include "VQX3MeetingRowDelegate.h"
#include "VQX3MeetingsListModel.h"
#include "VQX3MeetingsTheme.h"
#include "VQX3MeetingsViewController.h"
#include "VQX3NoCalendarsSelectedView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// Each change of start or end against the previous meeting opens a new slot, and the index of the
// first meeting in the fourth slot is the answer. With 9-10, 9-10, 10-11, 11-12 and 13-14 the
// fourth slot opens at index 4, so four meetings are shown. Equal slots must be neighbours in the
// list, or they count again. An empty list gives 0.
qint64 VQX3NexboardCalendarSectionDataProvider::countMeetingsToShowForScopeAuto(
    const QList<QPair<QDateTime, QDateTime>>& meetings) {
    qint64 slotCount = 0;
    for (qsizetype i = 0; i < meetings.size(); ++i) {
        if (i == 0 || meetings.at(i).first != meetings.at(i - 1).first ||
            meetings.at(i).second != meetings.at(i - 1).second) {
            if (++slotCount > 3) {
                return i;
            }
        }
    }
    return meetings.size();
}

// The sign carries the scope: with six meetings of which Auto shows four, the result is 2 in Auto
// and -2 in the full day. If Auto leaves nothing out, both scopes give 0.
qint64 VQX3NexboardCalendarSectionDataProvider::footerCountFor(qint64 meetings, qint64 shownByAuto, int scope) {
    const qint64 leftOut = meetings - shownByAuto;
    return scope == ScopeFullDay ? -leftOut : leftOut;
}

QString VQX3NexboardCalendarSectionDataProvider::footerText(qint64 footerCount) {
    if (footerCount > 0) {
        return cocoaFormat(VQX3LocalizedString("VQX3NexboardSectionMore", "%lu more"), quint64(footerCount));
    }
    if (footerCount < 0) {
        return cocoaFormat(VQX3LocalizedString("VQX3NexboardSectionLess", "%lu less"), quint64(-footerCount));
    }
    return {};
}

VQX3NexboardCalendarSectionDataProvider::VQX3NexboardCalendarSectionDataProvider(
    std::shared_ptr<VQX3CallHistorySession> session, int calendarScope, QWidget* parent)
    : QWidget(parent), m_scope(calendarScope), m_session(std::move(session)) {
    setObjectName(VQX3AutomationNexboardCalendarSectionDataProviderIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3NexboardCalendarSection", "Calendar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_tableView = new VQX3RowListView(m_stack);
    m_tableView->setObjectName(VQX3AutomationNexboardCalendarTableViewIdentifier);
    m_tableView->setAccessibleName(accessibleName());
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    // update() gives the list the full height of its rows, so there is nothing to scroll here.
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowDelegate = new VQX3MeetingRowDelegate(m_session, m_tableView);
    m_rowDelegate->setCallOrigin(CallOrigin);
    m_tableView->setRowDelegate(m_rowDelegate);
    m_model = new VQX3MeetingsListModel(this);
    m_tableView->setModel(m_model);
    m_stack->addWidget(m_tableView);
    column->addWidget(m_stack);
    m_rowDelegate->setItemDelegate(this);
    // A row without a meeting in the model opens nothing.
    const auto openDetails = [this](const QModelIndex& index) {
        if (const auto meeting = m_model->meetingAt(index.row())) {
            push(new VQX3MeetingDetailsViewController(m_session, meeting));
        }
    };
    connect(m_tableView, &QAbstractItemView::clicked, this, openDetails);
    connect(m_tableView, &QAbstractItemView::activated, this, openDetails);

    m_meetingsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3MeetingsManagerDidChangeMeetings, [this](const Notification&) { update(); }, this);
    m_dayTimer = new QTimer(this);
    // The timer fires once per start because the time to the next midnight differs with each
    // start; calendarDayDidChange() starts it again.
    m_dayTimer->setSingleShot(true);
    connect(m_dayTimer, &QTimer::timeout, this, &VQX3NexboardCalendarSectionDataProvider::calendarDayDidChange);
    scheduleDayChange();
    update();
}

VQX3NexboardCalendarSectionDataProvider::~VQX3NexboardCalendarSectionDataProvider() = default;

void VQX3NexboardCalendarSectionDataProvider::setPushHandler(std::function<void(QWidget*)> handler) {
    m_pushHandler = std::move(handler);
}

// Without a handler the presenter shows the screen for this widget, so the section also works
// outside a dashboard.
void VQX3NexboardCalendarSectionDataProvider::push(QWidget* controller) {
    if (m_pushHandler) {
        m_pushHandler(controller);
    } else {
        VQX3MeetingsScreenPresenter::present(this, nullptr, controller);
    }
}

void VQX3NexboardCalendarSectionDataProvider::setCalendarScope(int scope) {
    m_scope = scope;
    update();
}

// Reads the counts that update() stores, so update() calls it after setting them.
qint64 VQX3NexboardCalendarSectionDataProvider::numberOfContentRows() const {
    if (m_todayCount == 0) {
        return 1;
    }
    return m_scope == ScopeFullDay ? m_todayCount : m_meetingsToShowForScopeAuto;
}

QWidget* VQX3NexboardCalendarSectionDataProvider::placeholderView() const {
    return m_stack->currentWidget() == m_tableView ? nullptr : m_placeholder;
}

// Rebuilds the whole section from the manager's current state. The counts come first, since the
// number of rows and the footer's visibility that the model needs are derived from them.
void VQX3NexboardCalendarSectionDataProvider::update() {
    const auto manager = m_session->meetingsManager();
    const QList<std::shared_ptr<VQX3Meeting>> today =
        manager ? manager->todaysMeetings() : QList<std::shared_ptr<VQX3Meeting>>();
    QList<QPair<QDateTime, QDateTime>> times;
    for (const auto& meeting : today) {
        times.append({meeting->startDate(), meeting->endDate()});
    }
    m_todayCount = today.size();
    m_meetingsToShowForScopeAuto = countMeetingsToShowForScopeAuto(times);
    m_footerCount = footerCountFor(m_todayCount, m_meetingsToShowForScopeAuto, m_scope);

    // For an empty day this is 1, the placeholder's row. That is not a meeting, so the model below
    // is given 0 instead.
    const qint64 shown = numberOfContentRows();
    // The last row shown draws no separator unless the footer follows it.
    m_model->setMeetings(today.mid(0, m_todayCount == 0 ? 0 : shown), isFooterVisible());
    // The old placeholder leaves the stack now but is deleted later, because its own link may be
    // what led here. The pointer is cleared so that the test further down can tell whether a new
    // one was made.
    if (m_placeholder) {
        m_stack->removeWidget(m_placeholder);
        m_placeholder->deleteLater();
        m_placeholder = nullptr;
    }
    if (m_todayCount > 0) {
        // The length is scaled per row and then multiplied, so rounding does not drift with the
        // number of rows. Where scaling leaves 64 unchanged, three rows take 192.
        m_tableView->setFixedHeight(int(shown) * VQX3FontExtension::scaledLength(RowHeight));
        m_stack->setFixedHeight(int(shown) * VQX3FontExtension::scaledLength(RowHeight));
        m_stack->setCurrentWidget(m_tableView);
    } else {
        QString text;
        // The order of the cases matters: missing access is reported before a missing calendar
        // choice, and the retrieval state counts once both are in place.
        if (!manager || !manager->isEWSEnabled()) {
            text = VQX3LocalizedString("VQX3MeetingsList.NoMeetingsErrorDisable",
                                       "To join your next meeting with one click,\nallow Lorimel access in your "
                                       "Outlook® messaging app");
        } else if (manager->selectedCalendars().isEmpty()) {
            QPointer<VQX3NexboardCalendarSectionDataProvider> guard(this);
            // This case builds its own widget, so the text stays empty and the plain placeholder
            // below is skipped.
            m_placeholder = new VQX3NoCalendarsSelectedView(
                10,
                [guard] {
                    // The handler is looked up when the link is used, so one set after this
                    // update() still takes effect.
                    if (guard && guard->m_calendarFilterHandler) {
                        guard->m_calendarFilterHandler();
                    }
                },
                m_stack);
        } else if (manager->meetingsState() == VQX3EWSProvider::Retrieved) {
            text = VQX3LocalizedString("VQX3MeetingsList.NoMoreMeetingsToday",
                                       "No more meetings today!\nNow you can get some work done :)");
        } else if (manager->meetingsState() == VQX3EWSProvider::Unavailable) {
            text = VQX3LocalizedString("VQX3MeetingsList.NoMeetingsError", "Meetings are not available");
        } else {
            text = VQX3LocalizedString("VQX3MeetingsList.LoadingMeetings", "Loading Meetings...");
        }
        if (!m_placeholder) {
            auto* placeholder = new VQX3PlaceholderView(text, m_stack);
            placeholder->setObjectName(VQX3AutomationNexboardCalendarPlaceholderViewIdentifier);
            placeholder->setAccessibleName(text.simplified());
            m_placeholder = placeholder;
        }
        m_stack->addWidget(m_placeholder);
        m_stack->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
        m_stack->setCurrentWidget(m_placeholder);
    }
    // Sent after each update, even with an unchanged count, once the stack has its final page and
    // height.
    emit footerCountChanged();
    if (m_didUpdate) {
        m_didUpdate();
    }
}

// The extra second puts the timer past midnight: at 23:59:30 it waits 31 seconds. The upper limit
// of 24 hours may end the wait early on a day of 25 hours, which costs one more refresh and a new
// start.
void VQX3NexboardCalendarSectionDataProvider::scheduleDayChange() {
    const QDateTime now = Clock::current().now().toLocalTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    m_dayTimer->start(int(std::clamp<qint64>(now.msecsTo(midnight) + 1000, 1000, 24LL * 3600 * 1000)));
}

void VQX3NexboardCalendarSectionDataProvider::calendarDayDidChange() {
    // The manager's list of today's meetings was made on the day that ended: it is made
    // again, and its change notification updates this section and every meetings screen.
    const auto manager = m_session->meetingsManager();
    if (manager && manager->meetings()) {
        manager->meetings()->update();
    } else {
        update();
    }
    // Needed on both paths, or the single-shot timer would miss the following midnight.
    scheduleDayChange();
}
