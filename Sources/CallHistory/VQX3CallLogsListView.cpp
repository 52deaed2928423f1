/*
 * Shows the call history as a scrolled list, building row views for just the part of the history
 * near the viewport, and carries out what those rows ask for. An update notification or a day
 * change reaches reloadData(), which takes the count from the manager and has layoutRows() fill
 * every shown row again; scrolling and resizing call layoutRows() without that refill. The first
 * shown row and the list of views describe one contiguous window and have to change together. A
 * row reports back with its index, which is turned into an entry through the manager at that
 * moment and then leads to a call, a meeting join, a menu, a new contact or a drag. Answers that
 * may come later hold a guarded pointer, so they do nothing once the list is gone.
 */
#include "VQX3CallLogsListView.h"

#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogContact.h"
#include "VQX3CallLogConversationMenu.h"
#include "VQX3CallLogMeetingJoin.h"
#include "VQX3CallLogMessaging.h"
#include "VQX3ContactContextMenuController.h"
#include "VQX3CallLogsManager.h"

#include "Sources/CallHistory/VQX3ContactContextMenuController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// Null comes back without a manager, and whatever the manager answers is passed on unchanged, so
// the callers test the entry before they use it.
VQX3CallLogItemPtr callLogItemForRow(const std::shared_ptr<VQX3CallLogsManager>& logs, quint64 row) {
    return logs ? logs->callLogItemForRow(row) : nullptr;
}

// The search starts at the parent, so a list passed in does not find itself, and a null widget
// gives null. A row that stands outside such a list also gives null, and the accessibility factory
// uses that to leave it to Qt's default handling.
VQX3CallLogsListView* owningList(const QWidget* widget) {
    for (QWidget* parent = widget ? widget->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (auto* list = qobject_cast<VQX3CallLogsListView*>(parent)) {
            return list;
        }
    }
    return nullptr;
}

// The list as a screen reader sees it: the scroll view is a list whose children are the
// shown rows, or the placeholder while there is none.
class AccessibleCallLogsList : public VQX3Accessibility::ChildListInterface {
public:
    AccessibleCallLogsList(QWidget* scrollView, VQX3CallLogsListView* list)
        : ChildListInterface(scrollView, QAccessible::List), m_list(list) {}

    QWidgetList shownChildren() const override {
        QWidgetList children;
        if (!m_list) {
            return children;
        }
        for (VQX3CallLogRowView* row : m_list->rows()) {
            // isHidden() tells whether the row itself was hidden, not whether it can be seen right
            // now. Rows therefore still count as children while the window around them is closed
            // or minimised.
            if (!row->isHidden()) {
                children.append(row);
            }
        }
        if (children.isEmpty() && m_list->placeholderView() && !m_list->placeholderView()->isHidden()) {
            children.append(m_list->placeholderView());
        }
        return children;
    }

private:
    // Null once the list is being destroyed. The scroll view is a child of the list and can still
    // be asked for its children then, in which case shownChildren() answers with an empty list.
    QPointer<VQX3CallLogsListView> m_list;
};

// A row as a screen reader sees it: a list item of the list above, read as it is seen,
// holding its buttons; pressing it opens its details as Return does.
class AccessibleCallLogRow : public QAccessibleWidget {
public:
    explicit AccessibleCallLogRow(VQX3CallLogRowView* row) : QAccessibleWidget(row, QAccessible::ListItem) {}

    // The static cast relies on callLogsListFactory(), which creates this interface for an object
    // it has already identified as a row view.
    VQX3CallLogRowView* row() const { return static_cast<VQX3CallLogRowView*>(widget()); }

    QAccessibleInterface* parent() const override {
        // The row's parent widgets are the document and the viewport, which mean nothing to a
        // screen reader. The scroll view is named instead, because AccessibleCallLogsList lists
        // the rows as its children and both directions of the tree have to agree.
        if (auto* list = owningList(row())) {
            return QAccessible::queryAccessibleInterface(list->scrollView());
        }
        return QAccessibleWidget::parent();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        state.selectable = true;
        // Selected follows the keyboard focus on the row itself, not the row's own selected look.
        // While one of its buttons has the focus, the row does not report itself as selected.
        state.selected = row()->hasFocus();
        return state;
    }
    // The buttons of the action strip are read as the row's own.
    QWidgetList shownChildren() const {
        QWidgetList children;
        for (QObject* object : row()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Child objects that are not widgets are left out, and so are child widgets that are
            // windows of their own, such as a popup that has the row as its parent.
            if (!child || child->isWindow()) {
                continue;
            }
            // The strip itself is left out and its buttons take its place in the order. With
            // children name, strip (audio, video) and time, the result is name, audio, video,
            // time.
            if (child == row()->actionStrip()) {
                for (QObject* inner : child->children()) {
                    if (auto* button = qobject_cast<QWidget*>(inner)) {
                        children.append(button);
                    }
                }
            } else {
                children.append(child);
            }
        }
        return children;
    }
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const QWidgetList children = shownChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Uses the same list as child(), so an index from here gives the same widget back there. A
        // null interface, one without an object, or one whose widget is not a child of this row
        // gives -1.
        return child && child->object() ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        // A press takes the focus first and opens the details second, so the keyboard is on that
        // row when the details come up. The focus action stops after the first step.
        if (action == setFocusAction() || action == pressAction()) {
            row()->setFocus(Qt::OtherFocusReason);
        }
        if (action == pressAction()) {
            if (auto* list = owningList(row())) {
                list->showCallLogDetails(row()->row());
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Qt asks an installed factory about objects of every kind, so null here means that another
// factory or Qt's own handling should answer. The widget check comes first because the static cast
// below depends on it. The scroll view has no class of its own to be recognised by, so it is
// identified as the very scroll view its parent list holds.
QAccessibleInterface* callLogsListFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    if (auto* row = qobject_cast<VQX3CallLogRowView*>(object)) {
        return owningList(row) ? new AccessibleCallLogRow(row) : nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    auto* list = qobject_cast<VQX3CallLogsListView*>(widget->parentWidget());
    if (list && list->scrollView() == widget) {
        return new AccessibleCallLogsList(widget, list);
    }
    return nullptr;
}

} // namespace

// What is picked in a contact menu comes back to the list while it exists.
class VQX3CallLogsListView::MenuCallDelegate : public VQX3ContactContextMenuControllerCallDelegate {
public:
    explicit MenuCallDelegate(VQX3CallLogsListView* list) : m_list(list) {}
    void contextMenuDidRequestAudioCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override {
        if (m_list) {
            m_list->contextMenuDidRequestCallWithAddress(address, item, false);
        }
    }
    void contextMenuDidRequestVideoCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item) override {
        if (m_list) {
            m_list->contextMenuDidRequestCallWithAddress(address, item, true);
        }
    }
    void contextMenuDidRequestDetailsForCallLog(const VQX3CallLogItemPtr& item) override {
        if (m_list && m_list->m_detailsHandler && item) {
            m_list->m_detailsHandler(item);
        }
    }

private:
    QPointer<VQX3CallLogsListView> m_list;
};

VQX3CallLogsListView::VQX3CallLogsListView(std::shared_ptr<VQX3CallLogsManager> manager,
                                           std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_givenManager(std::move(manager)), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    // The initialiser of a function-local static runs once, so the first list built installs the
    // factory for the whole process and later lists skip it.
    static const bool accessible = [] {
        QAccessible::installFactory(&callLogsListFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(VQX3AutomationCallLogsListViewIdentifier);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);

    // The order matters. reloadData() creates rows inside the document and reads the viewport, so
    // the scroll view has to exist first, and the actions are in place before there is a row that
    // could ask for one.
    buildScrollView(background);
    makeCallActions();
    observeChanges();
    reloadData();
}

// The scrolled document the rows stand on.
void VQX3CallLogsListView::buildScrollView(const QPalette& background) {
    m_scrollView = new VQX3ScrollView(this);
    m_scrollView->setObjectName(TableIdentifier);
    m_scrollView->setAccessibleName(VQX3LocalizedString("VQX3CallLogsListView.accessibility", "Call history"));
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    // The list sizes its document and places the rows itself (layoutRows()).
    m_scrollView->setWidgetResizable(false);
    // The rows take the keyboard focus; the scroll view around them shows none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_document = new QWidget;
    m_document->setAutoFillBackground(true);
    m_document->setPalette(background);
    m_scrollView->setWidget(m_document);
    // The viewport is watched rather than the list, because it also narrows when the vertical
    // scroll bar appears, which happens without any change to the list's own size.
    m_scrollView->viewport()->installEventFilter(this);
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutRows(false); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
}

// What the rows' calls, meeting joins and contact menus go through.
void VQX3CallLogsListView::makeCallActions() {
    // Captures the session instead of the list, and asks it for the call manager on each call, so
    // a manager that is replaced later is picked up. Without a manager the request is dropped.
    m_callStarter = [session = m_session](const QString& number, bool video, bool applyDialingRules) {
        auto calls = session->callSessionManager();
        if (!calls) {
            return;
        }
        if (video) {
            calls->startVideoCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        } else {
            calls->startCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        }
    };
    QPointer<VQX3CallLogsListView> guard(this);
    // The last argument lets the join ask, at any later moment, whether the list that started it
    // still exists.
    m_meetingJoiner = [guard, session = m_session](const VQX3VerdakDialRequest& request) {
        VQX3CallLogMeetingJoin::joinVerdakCallWithRequest(session, session->alertHandler(), request, ClassName,
                                                          [guard] { return !guard.isNull(); });
    };
    m_menuCallDelegate = std::make_shared<MenuCallDelegate>(this);
    m_contactMenuPresenter = [guard](const std::shared_ptr<VQX3Contact>& contact, const VQX3CallLogItemPtr& item,
                                     int menuType, QWidget* row) {
        if (guard) {
            guard->presentContactMenu(contact, item, menuType, row);
        }
    };
    m_meetingJoin = std::make_shared<VQX3CallLogMeetingJoin>(
        ClassName,
        [guard](const VQX3VerdakDialRequest& request) {
            // The joiner is read from the member when the join happens, not copied here, so
            // assigning another one to m_meetingJoiner also changes where these joins go.
            if (guard && guard->m_meetingJoiner) {
                guard->m_meetingJoiner(request);
            }
        },
        m_session->alertHandler(), this);
}

// The history's updates, the theme, the contact menu closing, and the day changing.
void VQX3CallLogsListView::observeChanges() {
    QPointer<VQX3CallLogsListView> guard(this);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification, guardedObserver(guard, &VQX3CallLogsListView::reloadData),
        this));
    m_appearance = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ColorExtension::VQX3ThemeAppearanceDidChangeNotification,
        [guard](const Notification&) {
            if (guard) {
                // This empties the cache and nothing more; rowImage() fetches a picture again the
                // next time a row asks for it by name.
                guard->m_rowImages.clear();
            }
        },
        this));
    // The counterpart of showContextMenuForContact(), which stops the scrolling before it presents
    // a menu. Without this the list would stand still after the menu closes.
    m_menuClosed = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactContextMenuController::DidCloseNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->m_scrollView->setScrollingEnabled(true);
            }
        },
        this));
    scheduleDayChange();
    if (auto source = ScreenStateSource::current()) {
        // Timers do not run while the machine sleeps: a wake may find another day.
        m_wakeSubscription = source->subscribe([guard](ScreenStateEvent event) {
            if (guard && event == ScreenStateEvent::ScreensWoke) {
                guard->reloadDataAfterDayChange();
                guard->scheduleDayChange();
            }
        });
    }
}

// The midnight that begins the next local day: 23:59:30 gives 00:00 half a minute later, and
// exactly 00:00 gives the midnight after that, not the same moment. It steps the date instead of
// adding 24 hours, so days of 23 or 25 hours at a clock change still end at midnight.
QDateTime VQX3CallLogsListView::nextDayChangeAfter(const QDateTime& now) {
    return QDateTime(now.toLocalTime().date().addDays(1), QTime(0, 0), Qt::LocalTime);
}

// Keeps at most one timer pending by cancelling the earlier one, which is why both the timer's own
// callback and a wake can call it freely. The delay is worked out anew each time: at 22:00:00 on
// an ordinary day it is 7200 seconds plus the one second of margin, 7201.
void VQX3CallLogsListView::scheduleDayChange() {
    if (m_dayChange) {
        m_dayChange->cancel();
    }
    Clock& clock = Clock::current();
    const QDateTime now = clock.now();
    // A second's margin, so that the reload finds the new day whatever the rounding.
    const double seconds = double(now.msecsTo(nextDayChangeAfter(now))) / 1000.0 + 1.0;
    QPointer<VQX3CallLogsListView> guard(this);
    m_dayChange = clock.schedule(seconds, false, [guard] {
        if (guard) {
            guard->reloadDataAfterDayChange();
            guard->scheduleDayChange();
        }
    });
}

void VQX3CallLogsListView::reloadDataAfterDayChange() {
    dispatchMain(this, [this] {
        VQX3Log::debug("[%@] Reloading the call history after a day change", ClassName);
        reloadData();
    });
}

// The manager given to the constructor is held weakly, so the list does not keep it alive, and the
// session's manager takes over once it is gone. The result may be null. Callers that use it more
// than once keep the returned pointer, so that it lasts through their work.
std::shared_ptr<VQX3CallLogsManager> VQX3CallLogsListView::manager() const {
    if (auto given = m_givenManager.lock()) {
        return given;
    }
    return m_session ? m_session->callLogsManager() : nullptr;
}

// The pending callback would find its guard null and do nothing, but cancelling it means the clock
// does not go on holding a timer for a list that no longer exists.
VQX3CallLogsListView::~VQX3CallLogsListView() {
    if (m_dayChange) {
        m_dayChange->cancel();
    }
}

// Only 1 and 2 have texts of their own; any other state reads as loading. reloadData() passes 0
// when there is no manager, so that case shows as loading too, not as an error.
QString VQX3CallLogsListView::placeholderTextForState(quint64 state) {
    switch (state) {
    case 2:
        return VQX3LocalizedString("VQX3NexboardRecentCallsErrorPlaceholder", "History is not available");
    case 1:
        return VQX3LocalizedString("VQX3NexboardRecentCallsPlaceholder", "Your recent calls will appear here");
    default:
        return VQX3LocalizedString("VQX3NexboardRecentCallsLoadingPlaceholder", "Loading History...");
    }
}

// Gives a half-open range: the first row to build and the one after the last. With rows 50 high
// and a viewport of 300, inView is 349 / 50 + 1 = 7, because at offset 25 parts of seven rows
// show. At offset 1234 the top row is 24, and the range begins ShownRowsMargin rows above it.
std::pair<quint64, quint64> VQX3CallLogsListView::shownRowsRange(quint64 count, int rowHeight, int offset,
                                                                 int viewportHeight) {
    if (count == 0) {
        return {0, 0};
    }
    const quint64 height = quint64(std::max(1, rowHeight));
    const quint64 top = quint64(std::max(0, offset)) / height;
    // Every row a part of which is in view.
    const quint64 inView = (quint64(std::max(0, viewportHeight)) + height - 1) / height + 1;
    // The size depends on the count and the viewport's height but not on the offset, so scrolling
    // slides a window of constant size and the same views can be passed along instead of being
    // created and deleted.
    const quint64 size = std::min(count, std::max(MinimumShownRows, inView + 2 * ShownRowsMargin));
    // Both subtractions are unsigned and must not go below zero: the margin comes off only when
    // top exceeds it, and size is at most count. The upper limit count - size keeps the window
    // full at the end of the history instead of letting it run past the last row.
    const quint64 first = std::min(top > ShownRowsMargin ? top - ShownRowsMargin : 0, count - size);
    return {first, first + size};
}

// Null for a row outside the window, which is an ordinary case since most of a long history has no
// view. The first comparison has to come before the unsigned subtraction, which would wrap for a
// row above the window.
VQX3CallLogRowView* VQX3CallLogsListView::viewForRow(quint64 row) const {
    if (row < m_firstRow || row - m_firstRow >= quint64(m_rows.size())) {
        return nullptr;
    }
    return m_rows.at(qsizetype(row - m_firstRow));
}

void VQX3CallLogsListView::reloadData() {
    const auto logs = manager();
    m_count = logs ? logs->callLogsCount() : 0;
    // Keeps the keyboard's row inside the new history: with row 9 current and five entries left it
    // becomes 4, and in an empty history it becomes 0.
    m_keyboardCurrentRow = std::min(m_keyboardCurrentRow, m_count ? m_count - 1 : 0);
    if (m_count == 0) {
        // Created the first time the history is found empty and then kept, shown or hidden as
        // needed. Its text is set on every reload, because the state can pass from loading to
        // empty or to an error while the count stays at zero.
        if (!m_placeholder) {
            m_placeholder = new VQX3PlaceholderView(QString(), m_document);
            m_placeholder->setObjectName(VQX3AutomationCallLogsPlaceholderViewIdentifier);
            m_placeholder->setFixedHeight(68);
        }
        m_placeholder->setText(placeholderTextForState(logs ? quint64(logs->state()) : 0));
        m_placeholder->show();
    } else if (m_placeholder) {
        m_placeholder->hide();
    }
    layoutRows(true);
}

// Makes the views match the rows near the viewport. With reconfigure true every view is filled
// again from its entry; with false a view whose row is still in the window is left as it is, which
// keeps scrolling cheap.
void VQX3CallLogsListView::layoutRows(bool reconfigure) {
    const int rowHeight = VQX3CallLogRowView::fixedRowHeight();
    QWidget* viewport = m_scrollView->viewport();
    const int width = viewport->width();
    // Has to come before the scroll position is read. When the document shrinks, the scroll bar's
    // value can drop, and its signal may run layoutRows(false) inside this call; the range below
    // is then taken from the settled position.
    sizeDocument(width, rowHeight);
    const auto [first, end] =
        shownRowsRange(m_count, rowHeight, m_scrollView->verticalScrollBar()->value(), viewport->height());
    // The window has not moved, as when scrolling stays within one row or is held at either end of
    // the history, so the width is the one thing that may need correcting.
    if (!reconfigure && first == m_firstRow && end - first == quint64(m_rows.size())) {
        for (VQX3CallLogRowView* view : std::as_const(m_rows)) {
            if (view->width() != width) {
                view->resize(width, rowHeight);
            }
        }
        return;
    }
    // The views of entries still in view stay with them; the others go to the entries
    // that come into view.
    QList<VQX3CallLogRowView*> kept(qsizetype(end - first), nullptr);
    QList<VQX3CallLogRowView*> spare;
    // For example, when the window goes from rows 10-29 to 13-32, the views of rows 13-29 keep
    // their entries, and the three views of rows 10-12 become spare and are used for rows 30-32.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const quint64 row = m_firstRow + quint64(i);
        if (row >= first && row < end) {
            kept[qsizetype(row - first)] = m_rows.at(i);
        } else {
            spare.append(m_rows.at(i));
        }
    }
    // Done before the spare views are used again. Otherwise a view holding the focus would take it
    // along to a different call, or the focus would be on a view about to be deleted.
    releaseFocusFrom(spare);
    for (quint64 row = first; row < end; ++row) {
        // A reference into the list, so the view returned below is stored in its slot. After the
        // loop no slot is null, which the other methods rely on when they go through m_rows.
        VQX3CallLogRowView*& view = kept[qsizetype(row - first)];
        view = fillRowView(view, spare, row, reconfigure);
        view->setGeometry(0, int(qint64(row) * rowHeight), width, rowHeight);
        view->show();
    }
    // Surplus views go once the event at hand is done with them (a key press on one of
    // them may have changed the history).
    for (VQX3CallLogRowView* view : std::as_const(spare)) {
        view->hide();
        view->deleteLater();
    }
    // Compared before m_firstRow is overwritten just below; afterwards the two would be equal and
    // the screen reader would not be told of the change.
    const bool moved = first != m_firstRow;
    m_rows = kept;
    m_firstRow = first;
    // Runs after m_rows holds the new views, so that all of them are marked. Without reconfigure
    // this is not needed, because fillRowView() marks each view it fills.
    if (reconfigure) {
        setKeyboardCurrentRow(m_keyboardCurrentRow);
    }
    // A screen reader reads the list's items again: the views now stand for other calls.
    if (moved && QAccessible::isActive()) {
        QAccessibleEvent event(m_scrollView, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// The document is as tall as every row (or the placeholder), as wide as the viewport.
void VQX3CallLogsListView::sizeDocument(int width, int rowHeight) {
    // Multiplied in 64 bits and limited before it is narrowed to int, so the height of a very long
    // history cannot wrap round to a negative number. In an empty history the placeholder's height
    // is used.
    const qint64 contentHeight = m_count ? qint64(m_count) * rowHeight : (m_placeholder ? m_placeholder->height() : 0);
    const QSize documentSize(width, int(std::min<qint64>(contentHeight, std::numeric_limits<int>::max())));
    if (m_document->size() != documentSize) {
        m_document->resize(documentSize);
    }
    if (m_placeholder) {
        m_placeholder->setGeometry(0, 0, width, m_placeholder->height());
    }
}

// The focus counts as the row's own when it is on one of its buttons too. At most one widget has
// the focus, so after the first match the search is over and focused is cleared.
void VQX3CallLogsListView::releaseFocusFrom(const QList<VQX3CallLogRowView*>& spare) {
    QWidget* focused = QApplication::focusWidget();
    for (VQX3CallLogRowView* view : std::as_const(spare)) {
        // The focus leaves a row that goes off screen for the list, whose arrows still
        // move from the current row.
        if (focused && (view == focused || view->isAncestorOf(focused))) {
            setFocus(Qt::OtherFocusReason);
            focused = nullptr;
        }
    }
}

// The view for a row: the one it had, a spare one or a new one, configured for the row's
// entry unless it kept it.
VQX3CallLogRowView* VQX3CallLogsListView::fillRowView(VQX3CallLogRowView* view, QList<VQX3CallLogRowView*>& spare,
                                                      quint64 row, bool reconfigure) {
    const bool reused = view != nullptr;
    if (!view) {
        if (!spare.isEmpty()) {
            // A spare view still shows its former call. Because reused was settled before this
            // point, such a view is configured below even when reconfigure is false.
            view = spare.takeLast();
        } else {
            // Every row gets its pictures through rowImage(), so a picture is fetched once for the
            // whole list. The lambda may hold a bare this because rows are children of the
            // document, which is destroyed along with the list.
            view =
                new VQX3CallLogRowView(m_session, m_document, [this](const QString& name) { return rowImage(name); });
        }
    }
    if (!reused || reconfigure) {
        const auto item = callLogItemForRow(manager(), row);
        // A missing entry is logged and the null is handed to the row all the same. The view keeps
        // its place, since the window must hold one view for each of its rows.
        if (!item) {
            VQX3Log::error("[%@] No call log item has been found for row %ld. { Called from: %@ }", ClassName,
                           qint64(row), QStringLiteral("reloadData"));
        }
        view->configureForHistoryWithCallLogItem(item, row, this);
        view->setKeyboardCurrent(row == m_keyboardCurrentRow);
    }
    return view;
}

// Pictures are kept by name until the theme changes. Whatever comes back for a name is kept, even
// a null image, so a name without a picture is not looked up again for each row.
QImage VQX3CallLogsListView::rowImage(const QString& name) {
    auto found = m_rowImages.constFind(name);
    if (found == m_rowImages.cend()) {
        found = m_rowImages.insert(name, VQX3CallHistoryImages::imageNamed(name));
    }
    return *found;
}

bool VQX3CallLogsListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrollView->viewport() && event->type() == QEvent::Resize) {
        layoutRows(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Used while the list itself has the focus, as after releaseFocusFrom() has taken it from a row
// that went off screen, and for keys its children leave unhandled. Combinations with Control, Alt
// or Meta go on to the base class; Shift does not stop a key from moving the row.
void VQX3CallLogsListView::keyPressEvent(QKeyEvent* event) {
    if (m_count && VQX3CallLogRowView::isRowNavigationKey(event->key()) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        moveKeyFocusFromRow(m_keyboardCurrentRow, event->key());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Marks one view at most and clears the others. The row may lie outside the window; then no view
// is marked for now, and fillRowView() marks the right one when that row comes into view.
void VQX3CallLogsListView::setKeyboardCurrentRow(quint64 row) {
    m_keyboardCurrentRow = row;
    for (VQX3CallLogRowView* view : std::as_const(m_rows)) {
        view->setKeyboardCurrent(view->row() == row);
    }
}

void VQX3CallLogsListView::rowDidTakeKeyFocus(quint64 row) {
    if (row != m_keyboardCurrentRow && row < m_count) {
        setKeyboardCurrentRow(row);
    }
    if (auto* view = viewForRow(row)) {
        m_scrollView->ensureWidgetVisible(view, 0, 0);
    }
}

// Works on signed numbers, so a step above the first row becomes negative and is clamped instead
// of wrapping. If six rows fit the viewport, Page Up from row 2 gives -4, which becomes 0. A page
// is at least one row, even in a viewport lower than a row.
void VQX3CallLogsListView::moveKeyFocusFromRow(quint64 row, int key) {
    if (m_count == 0) {
        return;
    }
    const int rowHeight = VQX3CallLogRowView::fixedRowHeight();
    const qint64 last = qint64(m_count) - 1;
    const qint64 page = std::max<qint64>(1, m_scrollView->viewport()->height() / std::max(1, rowHeight));
    qint64 target = qint64(row);
    switch (key) {
    case Qt::Key_Up:
        target -= 1;
        break;
    case Qt::Key_Down:
        target += 1;
        break;
    case Qt::Key_PageUp:
        target -= page;
        break;
    case Qt::Key_PageDown:
        target += page;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    default:
        return;
    }
    target = std::clamp<qint64>(target, 0, last);
    setKeyboardCurrentRow(quint64(target));
    // The target comes into view first, so that it has a view to take the focus.
    const qint64 middle = target * rowHeight + rowHeight / 2;
    // Scroll positions are int, so a target beyond that range is not scrolled to. The vertical
    // margin brings in the entire row around its middle: for a height of 50 it is 26 points to
    // each side of the centre.
    if (middle <= std::numeric_limits<int>::max()) {
        m_scrollView->ensureVisible(0, int(middle), 0, rowHeight / 2 + 1);
    }
    // Scrolling has usually laid the rows out already through the scroll bar's signal, and this
    // call then returns early. It makes sure the window matches the position before the target's
    // view is looked up.
    layoutRows(false);
    if (auto* view = viewForRow(quint64(target))) {
        view->setFocus(Qt::TabFocusReason);
    }
}

void VQX3CallLogsListView::showCallLogDetails(quint64 row) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("showCallLogDetails:"),
                   QStringLiteral("row"));
    const auto logs = manager();
    if (m_detailsHandler && logs) {
        m_detailsHandler(logs->callLogItemForRow(row));
    }
}

void VQX3CallLogsListView::audioCallForCallLogWithIndex(quint64 row) {
    // The index is turned into an entry when the button is pressed. If the history has no entry
    // for it by then, callWithCallLogItem() logs that and places no call.
    callWithCallLogItem(callLogItemForRow(manager(), row), false);
}

void VQX3CallLogsListView::videoCallForCallLogWithIndex(quint64 row) {
    callWithCallLogItem(callLogItemForRow(manager(), row), true);
}

// This and the two queries below answer false when the connection manager or the manager behind it
// is absent, so the rows then behave as if that calling mode were off.
bool VQX3CallLogsListView::isSharedControlEnabled() const {
    auto connection = m_session->connectionManager();
    auto shared = connection ? connection->sharedControlManager() : nullptr;
    return shared && shared->isSharedControlEnabled();
}

bool VQX3CallLogsListView::isSharedControlConnectedToEndpoint() const {
    auto connection = m_session->connectionManager();
    auto shared = connection ? connection->sharedControlManager() : nullptr;
    return shared && shared->isConnectedToEndpoint();
}

bool VQX3CallLogsListView::isOtherPhoneActivated() const {
    auto connection = m_session->connectionManager();
    auto otherPhones = connection ? connection->otherPhoneManager() : nullptr;
    return otherPhones && otherPhones->isOtherPhoneActivated();
}

void VQX3CallLogsListView::makeFavoriteCallLogWithIndex(quint64 row) {
    // The row is already a contact of the list; its star is changed in the contact list.
    VQX3Log::debug("[%@] Called method: %@ for row %lu. { Called from: %@ }", ClassName,
                   QStringLiteral("makeFavoriteCallLogWithIndex:"), row,
                   QStringLiteral("makeFavoriteCallLogWithIndex:"));
}

void VQX3CallLogsListView::addRemoteNumberOfLogItem(const VQX3CallLogItemPtr& item, KXEditableContact& contact) {
    if (!item || item->remoteNumber().isEmpty()) {
        return;
    }
    contact.phoneNumbers().append({item->remoteNumber(), KXContactPhoneNumberType::Work, true, true});
}

// Passing null asks for an editable contact that is not based on an existing one; the entry's
// number is then added to it. An entry that is missing or has no number still gives a contact,
// just without a phone number. Null comes back when there is no contacts manager or it provides no
// contact.
std::shared_ptr<KXEditableContact> VQX3CallLogsListView::editableContactFromLogItem(VQX3ContactsManager* contacts,
                                                                                    const VQX3CallLogItemPtr& item) {
    auto editable = contacts ? contacts->editableContactForContact(nullptr) : nullptr;
    if (editable) {
        addRemoteNumberOfLogItem(item, *editable);
    }
    return editable;
}

void VQX3CallLogsListView::addContactFromCallLogWithIndex(quint64 row) {
    const auto logs = manager();
    if (!m_newContactHandler || !logs) {
        return;
    }
    // The pointer behind get() is a temporary that lives until the call has returned, which is as
    // long as the raw pointer is used.
    if (auto editable = editableContactFromLogItem(m_session->contactsManager().get(), logs->callLogItemForRow(row))) {
        m_newContactHandler(editable);
    }
}

void VQX3CallLogsListView::addContactFromCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact) {
    auto contacts = m_session->contactsManager();
    if (!m_newContactHandler || !contacts) {
        return;
    }
    if (auto editable = contacts->editableContactForContact(contact)) {
        m_newContactHandler(editable);
    }
}

void VQX3CallLogsListView::showMoreInfoForCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    // The last argument chooses the menu: 3 is the full one, while the next two methods pass 0 for
    // the audio numbers and 1 for the video numbers.
    showContextMenuForContact(contact, row, 3);
}

void VQX3CallLogsListView::showAudioCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    showContextMenuForContact(contact, row, 0);
}

void VQX3CallLogsListView::showVideoCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    showContextMenuForContact(contact, row, 1);
}

void VQX3CallLogsListView::showContextMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row,
                                                     int menuType) {
    const auto item = callLogItemForRow(manager(), row);
    // Checked before anything is changed, so a row without an entry leaves an open menu alone and
    // the list free to scroll.
    if (!item || !m_contactMenuPresenter) {
        return;
    }
    QWidget* rowView = viewForRow(row);
    // At most one menu is open; the list stands still while it is.
    closeContextMenu();
    closeConversationsList();
    // Comes after the two closing calls on purpose: when a menu's closing is announced, the
    // observer set in observeChanges() turns scrolling on again, which would undo this if it had
    // been done earlier.
    m_scrollView->setScrollingEnabled(false);
    m_contactMenuPresenter(contact, item, menuType, rowView);
}

void VQX3CallLogsListView::presentContactMenu(const std::shared_ptr<VQX3Contact>& contact,
                                              const VQX3CallLogItemPtr& item, int menuType, QWidget* row) {
    m_contextMenu = VQX3ContactContextMenuController::create(m_session, contact, item, unsigned(menuType),
                                                             m_menuCallDelegate, nullptr, m_session->callLogsManager());
    // The row can be null when it has no view in the window; the menu is then placed against the
    // list itself with an empty rectangle.
    QWidget* anchor = row ? row : this;
    m_contextMenu->menuWindow()->showRelativeToRect(QRectF(row ? row->rect() : QRect()), anchor);
    m_contextMenu->setMenuOpen(true);
}

void VQX3CallLogsListView::closeContextMenu() {
    if (m_contextMenu && m_contextMenu->isMenuOpen()) {
        m_contextMenu->closeMenu();
    }
}

void VQX3CallLogsListView::closeConversationsList() {
    if (m_conversationMenu && m_conversationMenu->isMenuOpen()) {
        m_conversationMenu->closeMenu();
    }
}

void VQX3CallLogsListView::imForCallLogWithIndex(quint64 row) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("imForCallLogWithIndex:"));
    const auto item = callLogItemForRow(manager(), row);
    if (!item) {
        return;
    }
    QPointer<VQX3CallLogsListView> guard(this);
    // The contact may be found later than this call, so the guard is tested before the list is
    // touched. When no contact is found, nothing is opened.
    item->remoteContactFromParticipantWithCompletionHandler([guard](const std::shared_ptr<VQX3Contact>& contact) {
        if (guard && contact) {
            guard->m_lastConversation = VQX3CallLogMessaging::openLastConversation(contact);
        }
    });
}

void VQX3CallLogsListView::showConversationListForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    closeContextMenu();
    closeConversationsList();
    m_scrollView->setScrollingEnabled(false);
    // Stored before configure() is called, because the callback compares the menu it is given with
    // this member and would otherwise ignore an answer that comes at once.
    m_conversationMenu = std::make_unique<VQX3CallLogConversationMenu>(contact, row);
    QPointer<VQX3CallLogsListView> guard(this);
    m_conversationMenu->configure([guard](VQX3CallLogConversationMenu* menu, quint64 index) {
        // An answer for a menu that has since been replaced is ignored. The pointer is compared
        // before it is used, and the row index is looked up again because the window may have
        // moved in the meantime.
        if (!guard || menu != guard->m_conversationMenu.get()) {
            return;
        }
        VQX3Log::debug("[%@] Called method: %@", ClassName,
                       QStringLiteral("didCreateConversationsMenu:withContactIndex:"));
        auto* rowView = guard->viewForRow(index);
        if (!rowView) {
            // No menu will appear for a row without a view, so there will be no closing to turn
            // the scrolling back on, and it has to be done here.
            guard->m_scrollView->setScrollingEnabled(true);
            return;
        }
        QLabel* name = rowView->nameLabelView();
        menu->showRelativeToRect(QRect(0, 0, name->width(), rowView->height()), name);
    });
}

// An entry with a conference id is joined as a meeting, and any other has its number dialled. For
// a presentation-only meeting an alert comes first, and the join happens in its callback if the
// list still exists then.
void VQX3CallLogsListView::callWithCallLogItem(const VQX3CallLogItemPtr& item, bool video) {
    if (!item) {
        VQX3Log::error("[%@] Call log item is nil!. { Called from: %@ }", ClassName,
                       QStringLiteral("callWithCallLogItem:video:"));
        return;
    }
    if (!item->conferenceId().isEmpty()) {
        if (item->isPresentationOnlyMode()) {
            QPointer<VQX3CallLogsListView> guard(this);
            m_meetingJoin->showAlertForPresentationOnlyModeForItem(item, [guard, item, video] {
                if (guard) {
                    guard->joinMeetingWithCallLogItem(item, video);
                }
            });
        } else {
            joinMeetingWithCallLogItem(item, video);
        }
    } else if (m_callStarter) {
        // An outgoing call's number was dialled in this form already.
        m_callStarter(item->remoteNumber(), video, item->actionType() != KXCallLogActionType::Outgoing);
    }
    // Reported for meetings and dialled numbers alike, but not for a null entry, which has
    // returned above. For a presentation-only meeting this can run while the alert is still
    // waiting for its answer.
    VQX3Analytics::reportCallOrigination(RecentsListCallOrigination);
}

void VQX3CallLogsListView::contextMenuDidRequestCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item,
                                                                bool video) {
    // A meeting is joined through its entry, and the address picked in the menu plays no part.
    // Otherwise the address is dialled exactly as it stands, with the dialing rules off.
    if (item && !item->conferenceId().isEmpty()) {
        callWithCallLogItem(item, video);
        return;
    }
    if (m_callStarter && !address.isEmpty()) {
        m_callStarter(address, video, false);
    }
}

// Returns at once with a shared list that fills up as the contacts are resolved, so it may be
// empty or partial when the caller gets it. The answers hold the list too, which keeps it alive
// until the last one is in. Contacts stand in the order of the answers, not necessarily of the
// rows.
std::shared_ptr<QList<std::shared_ptr<VQX3Contact>>> VQX3CallLogsListView::callLogContactsForDraggedRows(
    const QList<quint64>& rows, std::function<void(const std::shared_ptr<VQX3Contact>&)> firstContact) {
    auto dragged = std::make_shared<QList<std::shared_ptr<VQX3Contact>>>();
    QList<quint64> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QList<VQX3CallLogItemPtr> groups;
    for (const quint64 row : sorted) {
        if (auto item = callLogItemForRow(manager(), row)) {
            groups.append(item);
        }
    }
    auto contacts = m_session->contactsManager();
    std::weak_ptr<VQX3ContactsManager> weakContacts = contacts;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const auto group = groups.at(i);
        // The callback goes with the topmost entry, whatever order the rows came in: for rows 7, 3
        // and 5 it is attached to row 3. Rows without an entry were dropped before, so the first
        // one that has an entry gets it.
        const auto handler = i == 0 ? firstContact : std::function<void(const std::shared_ptr<VQX3Contact>&)>();
        group->remoteContactFromParticipantWithCompletionHandler(
            [dragged, group, handler, weakContacts](const std::shared_ptr<VQX3Contact>& contact) {
                auto callLogContact = VQX3CallLogContact::create(group, contact);
                dragged->append(callLogContact);
                // The manager keeps what has been resolved so far.
                if (auto manager = weakContacts.lock();
                    manager && manager->draggingState() == VQX3ContactsDraggingState::CallHistory) {
                    // Reached only while the manager is still in a call-history drag, so an answer
                    // that arrives after that state has changed does not replace the contacts of
                    // something else.
                    manager->setDraggedContacts(*dragged);
                }
                if (handler) {
                    handler(callLogContact);
                }
            });
    }
    if (contacts) {
        // Answers that came inside the loop may have found the state not yet set and so skipped
        // the manager. Handing over the list here covers them; later answers update it themselves.
        contacts->setDraggingState(VQX3ContactsDraggingState::CallHistory);
        contacts->setDraggedContacts(*dragged);
    }
    VQX3Log::debug("[%@] Dragging %lu contact(s)", ClassName, quint64(groups.size()));
    return dragged;
}

// Two or more rows give a count, such as "3 contacts", and the contact is ignored. A single row
// gives the contact's name in the display order, or an empty string when there is no contact.
QString VQX3CallLogsListView::dragTitleForContact(const std::shared_ptr<VQX3Contact>& contact, qint64 count,
                                                  const VQX3ContactsManager* contacts) {
    if (count >= 2) {
        return cocoaFormat(
            VQX3LocalizedString("VQX3ContactsTableViewDataProvider.dragMultipleContacts", "%lu contacts"),
            quint64(count));
    }
    return contact ? contact->contactDisplayForCase(0, contacts ? contacts->contactDisplayOrder() : 0) : QString();
}

namespace {

// The default avatar: a grey disc with a person's outline, `side` points across.
QImage defaultAvatar(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared first; the corners outside the disc
    // stay transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    painter.drawEllipse(QRectF(0, 0, side, side));
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    painter.drawEllipse(QRectF(side * 0.35, side * 0.2, side * 0.3, side * 0.3));
    // Angles are in sixteenths of a degree, so this draws the upper half of the ellipse, the
    // shoulders. For a side of 55 the head spans about 11 to 27.5 from the top, and the shoulders
    // about 30 to 47.
    painter.drawPie(QRectF(side * 0.2, side * 0.55, side * 0.6, side * 0.6), 0, 180 * 16);
    return image;
}

QByteArray pngData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void VQX3CallLogsListView::processPasteboardWithContact(const std::shared_ptr<VQX3Contact>& contact, qint64 count,
                                                        QMimeData* data, const VQX3ContactsManager* contacts) {
    if (!data) {
        return;
    }
    // The staging area's drop image: the round avatar with a ring around it.
    QImage drop = defaultAvatar(55);
    {
        // The block ends the painter before the picture is encoded below. The pen is 2 wide and
        // centred on a circle from 1 to 54, so the ring reaches exactly from 0 to 55 and is not
        // cut off at the edge.
        QPainter painter(&drop);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")), 2));
        painter.drawEllipse(QRectF(1, 1, 53, 53));
    }
    data->setData(VQX3StagingAreaDropImagePasteboardType, pngData(drop));

    // The drag image: the contact's avatar followed by its name, as the contact lists draw it.
    const QImage avatar = contact ? contact->avatarImage() : defaultAvatar(28);
    VQX3AttributedString name;
    if (count >= 2 || !contact) {
        name = VQX3AttributedString(dragTitleForContact(contact, count, contacts));
    } else {
        name = contact->attributedDisplayStringForSortOrder(contacts ? contacts->contactsSortOrder() : 0,
                                                            contacts ? contacts->contactDisplayOrder() : 0);
    }
    const QImage image =
        VQX3ContactDragImage::contactImageWithAvatar(avatar.isNull() ? defaultAvatar(28) : avatar, name);
    // Written last. startDragForRow() takes the presence of this format as the sign that the
    // picture is ready, and runDrag() reads the picture back from it.
    data->setData(VQX3DraggedContactsPasteboardType, pngData(image));
}

// Returns the data at once, possibly still empty; it is filled when the topmost row's contact is
// resolved, and written is called right after. That can happen before this method returns. The
// caller owns the result, and deleting it early is allowed for, since the answer tests its guard
// first.
QMimeData* VQX3CallLogsListView::mimeDataForDraggedRows(const QList<quint64>& rows, std::function<void()> written) {
    auto* data = new QMimeData;
    QPointer<QMimeData> guard(data);
    const qint64 count = rows.size();
    callLogContactsForDraggedRows(
        rows, [guard, count, written, session = m_session](const std::shared_ptr<VQX3Contact>& contact) {
            if (guard) {
                processPasteboardWithContact(contact, count, guard, session->contactsManager().get());
                if (written) {
                    written();
                }
            }
        });
    return data;
}

void VQX3CallLogsListView::startDragForRow(quint64 row) {
    // Qt draws a drag's picture as the drag starts and never again, so a drag started
    // before the row's contact is resolved would show no badge at all.
    delete m_pendingDrag.data(); // an earlier row's drag that never started
    const QPointer<VQX3CallLogsListView> guard(this);
    // If the contact is known at once, the callback runs before this call returns. m_pendingDrag
    // is null at that point, so it does nothing, and the test for the format below starts the
    // drag. Otherwise the data is kept as pending and the callback starts the drag later.
    QMimeData* data = mimeDataForDraggedRows({row}, [guard] {
        if (guard && guard->m_pendingDrag) {
            // After the answer that drew the badge has been handled, not inside it.
            QTimer::singleShot(0, guard, [guard] {
                if (guard && guard->m_pendingDrag) {
                    // The member is emptied before the drag runs, so the data cannot be started a
                    // second time or deleted as pending by the next drag while this one is using
                    // it.
                    guard->runDrag(std::exchange(guard->m_pendingDrag, nullptr));
                }
            });
        }
    });
    if (data->hasFormat(VQX3DraggedContactsPasteboardType)) {
        runDrag(data);
        return;
    }
    data->setParent(this); // until the drag takes it
    m_pendingDrag = data;
}

// Takes over the data in every case: it is deleted when the button is already up, and otherwise
// handed to the QDrag. It is detached from the list first, so that it has a single owner. Qt
// disposes of the QDrag itself after the drag.
void VQX3CallLogsListView::runDrag(QMimeData* data) {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        VQX3Log::debug("[%@] Drag ended", ClassName); // the button went up before the badge came
        delete data;
        return;
    }
    data->setParent(nullptr);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage image = QImage::fromData(data->data(VQX3DraggedContactsPasteboardType));
    if (!image.isNull()) {
        drag->setPixmap(QPixmap::fromImage(image));
        // Half the height is used in both directions, so the pointer holds the picture near its
        // left end, where the avatar is, and not in the middle of the name. A picture of 120 by 28
        // gives the point (14, 14).
        drag->setHotSpot(QPoint(image.height() / 2, image.height() / 2));
    }
    // The badge stands for the pointer, hidden wherever the contacts would be taken; over
    // a place that refuses them the not-allowed pointer shows.
    VQX3RunningDrag::hidePointerWhereTaken(drag);
    {
        const VQX3RunningDrag running(drag); // the call rows turn its picture as it passes
        // Runs until the drag ends, and history updates may be handled meanwhile. Only copying is
        // offered, so a drop does not ask for the calls to be removed from the history.
        drag->exec(Qt::CopyAction);
    }
    VQX3Log::debug("[%@] Drag ended", ClassName);
}

// An audio join is not the same as having no video: while the feature is available it gives
// VideoDisabled, and NoVideo is kept for when the feature is unavailable, whatever the caller
// prefers.
VQX3VideoType VQX3CallLogsListView::videoTypePreferringVideoUsage(bool video) const {
    if (!m_session->videoFeatureManager().isVideoAvailable()) {
        return VQX3VideoType::NoVideo;
    }
    return video ? VQX3VideoType::VideoEnabled : VQX3VideoType::VideoDisabled;
}

void VQX3CallLogsListView::joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item, bool video) {
    VQX3Log::debug("[%@] Trying to join audio/video call with localUserName:'%@' from call logs. { Called from: %@ }",
                   ClassName, item->username(), QStringLiteral("joinMeetingWithCallLogItem:"));
    auto request = item->verdakDialRequestWithCallbackNumber(QString());
    // Cleared for every join from this list, including one that comes here through the
    // presentation-only alert, so the request asks for a call with audio or video. The entry must
    // not be null here; callWithCallLogItem() has checked it.
    request.presentationOnlyMode = false;
    request.videoType = videoTypePreferringVideoUsage(video);
    if (m_meetingJoiner) {
        m_meetingJoiner(request);
    }
}
