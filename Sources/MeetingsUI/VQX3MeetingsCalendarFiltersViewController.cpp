/*
 * Shows the meetings manager's calendars under their sources and lets the user tick which ones to
 * use. updateMeetingsFilterTable() copies sources, calendars and selection out of the manager,
 * reloads the model, then builds one item object per calendar row. Clicks, keys and accessibility
 * toggles end in toggleRow(), which changes the local copy of the selection; applySelection()
 * hands it to the manager when the widget is hidden. The tick state lives in the items, so the
 * model and the row delegate read it back from the widget by row number.
 */
#include "VQX3MeetingsCalendarFiltersViewController.h"

#include "VQX3GroupedRows.h"
#include "VQX3MeetingCalendarFilterItemViewController.h"
#include "VQX3MeetingsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calendar/VQX3CalendarProtocol.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include "VQX3MeetingsTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using VQX3MeetingsTheme::color;
using VQX3MeetingsTheme::setTextColor;

QFont rowFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
}

// Numbered above Qt::UserRole so that they can't collide with Qt's own roles.
enum Role { HeaderRole = Qt::UserRole + 1, ColorRole, SeparatorRole };

// Draws the source headers itself and leaves a calendar row to its item object, which decides how
// that row looks.
class FilterRowDelegate : public VQX3RowDelegate {
public:
    explicit FilterRowDelegate(VQX3MeetingsCalendarFiltersViewController* owner)
        : VQX3RowDelegate(owner), m_owner(owner) {}
    int hoverViewKind(const QModelIndex&) const override { return -1; }
    // Headers and calendars share one height. updateHeight() multiplies the row count by the same
    // scaled length, so a change here has to be made there too.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(),
                     VQX3FontExtension::scaledLength(VQX3MeetingsCalendarFiltersViewController::RowHeight));
    }
    // Rows toggle through the list's click and key handling, never through the
    // standard check indicator.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect row = option.rect;
        if (index.data(HeaderRole).toBool()) {
            painter->save();
            painter->setFont(rowFont());
            painter->fillRect(row, color("VQX3LightGray"));
            painter->setPen(color("VQX3BlueGray"));
            painter->drawText(row.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data(Qt::DisplayRole).toString());
            painter->restore();
        } else if (const auto item = m_owner->itemViewControllers().value(index.row())) {
            // A row without an item yields null and is left undrawn. The focus flag is passed
            // along because it comes from the view's option, not from the item.
            item->paint(painter, row, option.state & QStyle::State_HasFocus);
        }
    }

private:
    VQX3MeetingsCalendarFiltersViewController* m_owner;
};

} // namespace

// The sources and their calendars as one flat table.
class VQX3MeetingsCalendarFiltersViewController::Model : public QAbstractListModel {
public:
    explicit Model(VQX3MeetingsCalendarFiltersViewController* owner) : QAbstractListModel(owner), m_owner(owner) {}

    // Rebuilds both lists inside a model reset, so that views drop their indexes to the old rows.
    // One title and one calendar list are added per source, which keeps the lists equally long and
    // lets one section number index either.
    void reload(const QList<std::shared_ptr<VQX3CalendarSourceProtocol>>& groups,
                const std::function<QList<CalendarPtr>(const std::shared_ptr<VQX3CalendarSourceProtocol>&)>&
                    calendarsForSource) {
        beginResetModel();
        m_titles.clear();
        m_calendars.clear();
        for (const auto& group : groups) {
            m_titles << group->title();
            m_calendars.append(calendarsForSource(group));
        }
        endResetModel();
    }
    // Calendars per source, in source order, as input for the row arithmetic: sources with 2 and 3
    // calendars give [2, 3]. Worked out from m_calendars on each call, so it can't go stale.
    QList<qint64> counts() const {
        QList<qint64> counts;
        for (const auto& calendars : m_calendars) {
            counts << calendars.size();
        }
        return counts;
    }
    // Returns null for a row that maps to no calendar, such as a header. flags(), setData() and
    // makeItemViewController() use that to tell calendar rows from the rest.
    CalendarPtr calendarAt(int row) const {
        const QList<qint64> sizes = counts();
        const qint64 section = VQX3GroupedRows::sectionOfRow(sizes, row);
        const qint64 item = VQX3GroupedRows::itemOfRow(sizes, row);
        return section == VQX3GroupedRows::NotFound || item < 0 ? nullptr : m_calendars.at(section).value(item);
    }
    // Sent without a list of roles, which in Qt means that any of them may have changed, the tick
    // included.
    void rowChanged(int row) { emit dataChanged(index(row), index(row)); }
    // A flat list has no child rows, so a valid parent has to report 0.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(VQX3GroupedRows::numberOfRows(counts()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) {
            return Qt::NoItemFlags;
        }
        // Headers stay enabled but aren't checkable, so they offer no tick.
        return calendarAt(index.row()) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const QList<qint64> sizes = counts();
        const qint64 section = VQX3GroupedRows::sectionOfRow(sizes, index.row());
        if (section == VQX3GroupedRows::NotFound) {
            return {};
        }
        // A header answers with its source's title for display and accessibility, and has no check
        // state.
        if (VQX3GroupedRows::isHeaderRow(sizes, index.row())) {
            if (role == HeaderRole) {
                return true;
            }
            return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(m_titles.at(section))
                                                                             : QVariant();
        }
        const CalendarPtr calendar = calendarAt(index.row());
        if (!calendar) {
            return {};
        }
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return calendar->title();
        case Qt::CheckStateRole: {
            // Read from the item object, not from data kept in the model; a row whose item isn't
            // built yet counts as unchecked.
            const auto item = m_owner->itemViewControllers().value(index.row());
            return item && item->checked() ? Qt::Checked : Qt::Unchecked;
        }
        case ColorRole:
            return calendar->color();
        case SeparatorRole:
            // True for each calendar but the last of its source: with three calendars, items 0 and
            // 1 get a separator and item 2 doesn't.
            return VQX3GroupedRows::itemOfRow(sizes, index.row()) < sizes.at(section) - 1;
        case HeaderRole:
            return false;
        default:
            return {};
        }
    }
    // A screen reader's toggle.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || !calendarAt(index.row())) {
            return false;
        }
        // toggleRow() flips the state instead of setting it, so it is called only when the wanted
        // state differs from the present one. Asking for Checked on a checked row changes nothing
        // and still returns true. The change signal comes from toggleRow() through rowChanged().
        if ((value.toInt() == Qt::Checked) != (data(index, Qt::CheckStateRole).toInt() == Qt::Checked)) {
            m_owner->toggleRow(index.row());
        }
        return true;
    }

private:
    VQX3MeetingsCalendarFiltersViewController* m_owner;
    QStringList m_titles;
    QList<QList<CalendarPtr>> m_calendars;
};

VQX3MeetingsCalendarFiltersViewController::VQX3MeetingsCalendarFiltersViewController(
    std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    setObjectName(VQX3AutomationMeetingsCalendarFiltersViewControllerIdentifier);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; }")
                      .arg(ClassName, color("VQX3White").name(), color("VQX3LightGray").name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 8, 1, 8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(10, 0, 10, 0);
    m_backButton = new QPushButton(VQX3LocalizedString("VQX3Common.Back", "Back"), this);
    m_backButton->setObjectName(VQX3AutomationMeetingCalendarFiltersBackButtonIdentifier);
    m_backButton->setFlat(true);
    m_backButton->setHidden(m_backButtonHidden);
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        // The handler is optional and runs before the signal, which is emitted with or without it.
        if (m_backButtonHandler) {
            m_backButtonHandler();
        }
        emit backButtonClicked();
    });
    top->addWidget(m_backButton);
    m_titleTextField = new QLabel(VQX3LocalizedString("VQX3MeetingCalendarFilters.Title", "Calendars to Show"), this);
    m_titleTextField->setObjectName(VQX3AutomationMeetingCalendarFiltersTitleIdentifier);
    m_titleTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3Header2FontSize")));
    QPalette palette = m_titleTextField->palette();
    palette.setColor(QPalette::WindowText, color("VQX3BlueGray"));
    m_titleTextField->setPalette(palette);
    top->addWidget(m_titleTextField, 1);
    column->addLayout(top);

    m_tableView = new VQX3RowListView(this);
    m_tableView->setObjectName(VQX3AutomationMeetingCalendarFiltersTableViewIdentifier);
    m_tableView->setAccessibleName(m_titleTextField->text());
    m_tableView->setFrameShape(QFrame::NoFrame);
    // The choice is shown by the ticks, so rows aren't selected; the current index still exists,
    // and the Space key works on it.
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setRowDelegate(new FilterRowDelegate(this));
    m_model = new Model(this);
    m_tableView->setModel(m_model);
    connect(m_tableView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { toggleRow(index.row()); });
    connect(m_tableView, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { toggleRow(index.row()); });
    // Lets eventFilter() see the Space key before the table handles it.
    m_tableView->installEventFilter(this);
    column->addWidget(m_tableView, 1);
    setAccessibleName(m_titleTextField->text());
    // Has to come after the table and model are created, as it fills the one and sizes the other.
    updateMeetingsFilterTable();
}

VQX3MeetingsCalendarFiltersViewController::~VQX3MeetingsCalendarFiltersViewController() = default;

QAbstractItemModel* VQX3MeetingsCalendarFiltersViewController::model() const { return m_model; }

int VQX3MeetingsCalendarFiltersViewController::numberOfRows() const { return m_model->rowCount(); }

void VQX3MeetingsCalendarFiltersViewController::setBackButtonHidden(bool hidden) {
    m_backButtonHidden = hidden;
    m_backButton->setHidden(hidden);
}

// With true, the table may take whatever height the layout gives it; with false, it is fixed to
// the height of its rows.
void VQX3MeetingsCalendarFiltersViewController::setRemoveScrollViewHeightConstraint(bool remove) {
    m_removeScrollViewHeightConstraint = remove;
    updateHeight();
}

// Starts over from the manager's state, so ticks changed here but not yet applied are dropped.
// Without a manager the table becomes empty. The order matters: items need the new selection and
// the reloaded model, and the height needs the new row count.
void VQX3MeetingsCalendarFiltersViewController::updateMeetingsFilterTable() {
    const auto manager = m_session->meetingsManager();
    m_availableCalendars = manager ? manager->availableCalendars() : QList<CalendarPtr>();
    m_calendarGroups =
        manager ? manager->availableCalendarGroups() : QList<std::shared_ptr<VQX3CalendarSourceProtocol>>();
    m_selectedCalendars = manager ? manager->selectedCalendars() : QList<CalendarPtr>();
    m_selectionLoaded = true;
    // The manager is used unchecked inside the callback: without one there are no groups, and so
    // no calls.
    m_model->reload(m_calendarGroups, [&manager](const std::shared_ptr<VQX3CalendarSourceProtocol>& source) {
        return manager->calendarsForSource(source);
    });
    m_itemViewControllers.clear();
    // Goes over headers as well; makeItemViewController() builds nothing for them.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        makeItemViewController(row);
    }
    updateHeight();
}

// Replaces the item of one row, with its tick taken from m_selectedCalendars, so a caller has to
// change the selection first. Items are keyed by row number and hold good only until the next
// reload.
void VQX3MeetingsCalendarFiltersViewController::makeItemViewController(int row) {
    const CalendarPtr calendar = m_model->calendarAt(row);
    if (!calendar) {
        m_itemViewControllers.remove(row);
        return;
    }
    auto item = std::make_shared<VQX3MeetingCalendarFilterItemViewController>(
        calendar, m_model->index(row).data(SeparatorRole).toBool());
    item->setChecked(selectedCalendarForCalendarIdentifier(calendar->calendarIdentifier()) != nullptr);
    m_itemViewControllers.insert(row, std::move(item));
}

// The fixed height counts header rows too, so the whole list fits without scrolling; no rows give
// a height of 0.
void VQX3MeetingsCalendarFiltersViewController::updateHeight() {
    if (m_removeScrollViewHeightConstraint) {
        // setFixedHeight() sets both the minimum and the maximum, so both have to be released.
        m_tableView->setMinimumHeight(0);
        m_tableView->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_tableView->setFixedHeight(numberOfRows() * VQX3FontExtension::scaledLength(RowHeight));
    }
}

// Matches by identifier rather than by pointer, so a calendar is found even if the manager lists
// it and selects it as two different objects. Null entries are skipped.
VQX3MeetingsCalendarFiltersViewController::CalendarPtr
VQX3MeetingsCalendarFiltersViewController::selectedCalendarForCalendarIdentifier(const QString& identifier) const {
    for (const auto& calendar : m_selectedCalendars) {
        if (calendar && calendar->calendarIdentifier() == identifier) {
            return calendar;
        }
    }
    return nullptr;
}

void VQX3MeetingsCalendarFiltersViewController::toggleRow(int row) {
    // A header row has no item and does nothing.
    const auto item = m_itemViewControllers.value(row);
    const CalendarPtr calendar = item ? item->calendar() : nullptr;
    if (!calendar) {
        return;
    }
    // The entry removed is the object found in the selection, not the row's own calendar, because
    // removeOne() compares the shared pointers.
    if (const auto selected = selectedCalendarForCalendarIdentifier(calendar->calendarIdentifier())) {
        m_selectedCalendars.removeOne(selected);
    } else {
        // A newly ticked calendar goes to the end of the selection, whatever its place in the
        // table.
        m_selectedCalendars.append(calendar);
    }
    // Only this row is built again, showing its new state.
    makeItemViewController(row);
    m_model->rowChanged(row);
}

// Hands the local selection to the manager if it differs from the manager's own. Does nothing
// without a manager or before a selection was loaded.
void VQX3MeetingsCalendarFiltersViewController::applySelection() {
    const auto manager = m_session->meetingsManager();
    if (!manager || !m_selectionLoaded) {
        return;
    }
    const auto identifiers = [](const QList<CalendarPtr>& calendars) {
        QStringList ids;
        for (const auto& calendar : calendars) {
            // A null entry becomes an empty string, so the identifier list stays as long as the
            // calendar list.
            ids << (calendar ? calendar->calendarIdentifier() : QString());
        }
        return ids;
    };
    // Order counts in this comparison: unticking and ticking A again turns [A, B] into [B, A],
    // which is handed over as a change.
    if (identifiers(m_selectedCalendars) != identifiers(manager->selectedCalendars())) {
        manager->setSelectedCalendars(m_selectedCalendars);
    }
}

// Ticks reach the manager here as one change, not one by one while the user is still choosing.
void VQX3MeetingsCalendarFiltersViewController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    applySelection();
}

// Space toggles the current row, and returning true keeps the table from also acting on the key.
// Without a current row, the key takes its usual way. The event type is tested before the cast,
// which is valid for key events only.
bool VQX3MeetingsCalendarFiltersViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tableView && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_tableView->currentIndex().isValid()) {
        toggleRow(m_tableView->currentIndex().row());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
