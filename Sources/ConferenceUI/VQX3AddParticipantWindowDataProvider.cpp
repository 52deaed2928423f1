/*
 * Fills a list widget with people or a typed number to add to a call, and reports the chosen
 * number. Rows are derived from the provider's state each time: the typed phrase and the search
 * callbacks change that state, rows() turns it into a flat list, and reload() rebuilds the table
 * with one item per row in the same order. Selection changes are mapped back to contacts by that
 * shared index, so state that affects rows() must be followed by a reload. The display source has
 * to be set before the table is rebuilt, because it decides which rows exist.
 */
#include "VQX3AddParticipantWindowDataProvider.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3SearchHeaderGround.h"

#include <QListWidget>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int ContactRowHeight = 38;
constexpr int HeaderRowHeight = 40;
constexpr int ErrorRowHeight = 50;

// The one slot that install() writes and installed() reads; it is returned by reference so that
// install() can assign to it.
std::shared_ptr<VQX3AddParticipantContactRowViews>& rowViews() {
    static SharedSlot<std::shared_ptr<VQX3AddParticipantContactRowViews>> views;
    return *views;
}

QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// A section header: the title, then the count in parentheses, or a spinner before the
// title while the section searches.
class SearchHeaderRow : public QWidget {
public:
    SearchHeaderRow(const QString& title, const QString& subtitle, bool spinner, QWidget* parent)
        : QWidget(parent), m_title(title), m_subtitle(subtitle), m_spinner(spinner) {
        // Clicks pass through to the list below, where the header's item is enabled but not
        // selectable, so a click on it selects nothing.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (spinner) {
            auto* turn = new QTimer(this);
            // The timer is a child of the row, so the animation ends when the row is destroyed. A
            // step of 30 degrees every 80 ms makes a full turn in 12 steps, or 960 ms.
            connect(turn, &QTimer::timeout, this, [this] {
                m_angle = (m_angle + 30) % 360;
                update();
            });
            turn->start(80);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The contact search header with background margins: five points above and below.
        VQX3SearchHeaderGround::paint(&painter, rect(), QSize(0, 5));
        painter.setPen(themeColor("VQX3BlueGray"));
        painter.setFont(
            VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
        // While searching, the count is left out, since it would be that of the results held so
        // far.
        const QString text =
            m_spinner || m_subtitle.isEmpty() ? m_title : QStringLiteral("%1 (%2)").arg(m_title, m_subtitle);
        painter.drawText(rect(), Qt::AlignCenter, text);
        if (m_spinner) {
            // The title is centred, so its left edge is half its width left of the middle. With a
            // 400 wide row and a 100 wide title that is 150; the 14 wide spinner then spans 127 to
            // 141, which leaves a gap of 9 before the text.
            const int textLeft = width() / 2 - painter.fontMetrics().horizontalAdvance(text) / 2;
            painter.setPen(QPen(themeColor("VQX3BlueGray"), 2));
            // Qt measures arc angles in sixteenths of a degree, hence the factors of 16; the span
            // of 270 degrees leaves a quarter open, which makes the turning visible.
            painter.drawArc(QRectF(textLeft - 23, height() / 2.0 - 7, 14, 14), m_angle * 16, 270 * 16);
        }
    }

private:
    QString m_title;
    QString m_subtitle;
    bool m_spinner = false;
    int m_angle = 90;
};

// A search section's error, in place of its results.
class SearchErrorRow : public QWidget {
public:
    SearchErrorRow(const QString& message, QWidget* parent) : QWidget(parent), m_message(message) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), themeColor("VQX3White"));
        painter.setPen(themeColor("VQX3PresenceRed"));
        painter.setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                       QStringLiteral("VQX3DefaultMediumFontSize")));
        // The message wraps within the row, 10 in from each side; the row's height is fixed by
        // reload(), so it does not grow with a longer text.
        painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    }

private:
    QString m_message;
};

} // namespace

// Replaces the shared maker of row views. Rows already in a table keep their views until its next
// reload; installing null brings back the plain item texts from then on.
void VQX3AddParticipantContactRowViews::install(std::shared_ptr<VQX3AddParticipantContactRowViews> views) {
    rowViews() = std::move(views);
}

std::shared_ptr<VQX3AddParticipantContactRowViews> VQX3AddParticipantContactRowViews::installed() { return rowViews(); }

// Creates the provider in two steps, because the selection handler needs a weak pointer to it,
// which exists only once the shared pointer owns it. Shared ownership is also required later:
// starting and cancelling a search call shared_from_this(). The table may be null, in which case
// nothing is connected or drawn.
std::shared_ptr<VQX3AddParticipantWindowDataProvider> VQX3AddParticipantWindowDataProvider::initWithDelegate(
    std::weak_ptr<VQX3AddParticipantWindowDataProviderDelegate> delegate, QListWidget* tableView,
    std::shared_ptr<VQX3MainWindowSession> session) {
    auto provider = std::make_shared<VQX3AddParticipantWindowDataProvider>(Token{}, std::move(delegate), tableView,
                                                                           std::move(session));
    if (tableView) {
        std::weak_ptr<VQX3AddParticipantWindowDataProvider> weak = provider;
        // The table is the connection's context, so the connection ends with it; the weak pointer
        // makes a signal that comes after the provider is gone do nothing.
        QObject::connect(tableView, &QListWidget::itemSelectionChanged, tableView, [weak] {
            if (auto self = weak.lock()) {
                self->selectionDidChange();
            }
        });
    }
    provider->refreshContactsList();
    return provider;
}

VQX3AddParticipantWindowDataProvider::VQX3AddParticipantWindowDataProvider(
    Token, std::weak_ptr<VQX3AddParticipantWindowDataProviderDelegate> delegate, QListWidget* tableView,
    std::shared_ptr<VQX3MainWindowSession> session)
    : m_delegate(std::move(delegate)), m_tableView(tableView), m_session(std::move(session)) {
    // The session must not be null, as contactsManager() dereferences it on every call.
    Q_ASSERT(m_session);
}

VQX3AddParticipantWindowDataProvider::~VQX3AddParticipantWindowDataProvider() {
    delete m_triggerSearchTimer; // a pending search goes with the provider
}

std::shared_ptr<VQX3ContactsManager> VQX3AddParticipantWindowDataProvider::contactsManager() const {
    return m_session->contactsManager();
}

// Asked afresh whenever the rows are built, so a change in permission shows at the next reload.
// Without a contacts manager the section is left out.
bool VQX3AddParticipantWindowDataProvider::enterpriseSectionShown() const {
    auto contacts = contactsManager();
    return contacts && contacts->searchManager().isEnterpriseSearchAllowed();
}

// The address for endpoint type 0 comes first and the phone address is the fallback. The result is
// empty for a null contact or when both are empty.
QString VQX3AddParticipantWindowDataProvider::preferedContactNumber(const VQX3ContactPtr& contact) {
    if (!contact) {
        return QString();
    }
    const QString preferred = contact->addressForEndpointType(0);
    return preferred.isEmpty() ? contact->phoneAddress() : preferred;
}

// Takes a new copy of the contacts and redraws. The search callbacks end here too, so their
// changed flags and results reach the table whatever it is showing.
void VQX3AddParticipantWindowDataProvider::refreshContactsList() {
    auto contacts = contactsManager();
    m_contacts = contacts ? contacts->sortedContacts() : QList<VQX3ContactPtr>();
    reload();
}

// Chooses among three modes. An empty phrase and a valid address switch the table at once and
// cancel the search; other text only starts the delay, so the previous rows stay until it ends.
// Typing "a", "an", "ann" with less than 300 ms between them searches once, for "ann".
void VQX3AddParticipantWindowDataProvider::searchPhrase(const QString& phrase) {
    delete m_triggerSearchTimer; // a newer phrase always wins
    m_searchedPhrase = phrase;
    if (phrase.isEmpty()) {
        // Set before cancelSearch(), which rebuilds the table from this value.
        m_displaySource = DisplaySource::AllContacts;
        cancelSearch();
        return;
    }
    if (VQX3NSString::isValidAddress(phrase)) {
        m_displaySource = DisplaySource::AddByNumber;
        cancelSearch();
        if (m_tableView && m_tableView->count() > 1) {
            m_tableView->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    // The timer has no parent, since the provider is not a QObject; searchPhrase() and the
    // destructor delete it while it is pending, and its own handler does so once it has fired.
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    std::weak_ptr<VQX3AddParticipantWindowDataProvider> weak = weak_from_this();
    QObject::connect(timer, &QTimer::timeout, timer, [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The member still points to the timer now firing, as a replaced one is deleted before it
        // can fire. It is released with deleteLater() because deleting it here would destroy the
        // sender, and this handler, in the middle of its own signal.
        self->m_triggerSearchTimer->deleteLater();
        self->m_triggerSearchTimer = nullptr;
        self->m_displaySource = DisplaySource::SearchResults;
        self->startSearch();
        // The rebuilt table has no selected row and reload() does not report that, so the delegate
        // is told here that no number is chosen.
        self->tellDelegate(QString());
    });
    m_triggerSearchTimer = timer;
    timer->start(SearchDelayMilliseconds);
}

// Only sends the request and redraws; results arrive through the contactsSearchManager callbacks.
// An empty phrase, a dial string or a missing contacts manager just redraws.
void VQX3AddParticipantWindowDataProvider::startSearch() {
    auto contacts = contactsManager();
    if (!contacts || m_searchedPhrase.isEmpty() || VQX3NSString::isValidAddress(m_searchedPhrase)) {
        reload();
        return;
    }
    contacts->searchManager().searchPhrase(m_searchedPhrase, shared_from_this());
    reload();
}

// Withdraws this provider's search and redraws. The display source, the phrase and a pending timer
// are left as they are, so a caller that wants another mode sets it first.
void VQX3AddParticipantWindowDataProvider::cancelSearch() {
    if (auto contacts = contactsManager()) {
        contacts->searchManager().cancelSearchWithDelegate(shared_from_this());
    }
    refreshContactsList();
}

// The flag turns the section's header into a spinner; results from the previous search stay listed
// under it until new ones load.
void VQX3AddParticipantWindowDataProvider::contactsSearchManagerDidStartLocalSearch() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("contactsSearchManagerDidStartLocalSearch"));
    m_isLocalSearching = true;
    refreshContactsList();
}

void VQX3AddParticipantWindowDataProvider::contactsSearchManagerDidStartEnterpriseSearch() {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("contactsSearchManagerDidStartEnterpriseSearch"));
    m_isEnterpriseSearching = true;
    refreshContactsList();
}

// Results, error and flag are all stored before the redraw, because rows() reads the three
// together. A load without an error also clears the previous one.
void VQX3AddParticipantWindowDataProvider::contactsSearchManagerDidLoadLocalContacts(
    const QList<VQX3ContactPtr>& contacts, const std::optional<Error>& error) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("contactsSearchManagerDidLoadLocalContacts:withError:"));
    m_searchedLocalContacts = contacts;
    m_localSearchError = error;
    m_isLocalSearching = false;
    refreshContactsList();
}

// The directory counterpart of the local load, with its own results, error and flag, so either
// section can finish first.
void VQX3AddParticipantWindowDataProvider::contactsSearchManagerDidLoadEnterpriseContacts(
    const QList<VQX3ContactPtr>& contacts, const std::optional<Error>& error) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("contactsSearchManagerDidLoadEnterpriseContacts:withError:"));
    m_searchedNetworkContacts = contacts;
    m_enterpriseSearchError = error;
    m_isEnterpriseSearching = false;
    refreshContactsList();
}

void VQX3AddParticipantWindowDataProvider::contactsSearchManagerDidCancelSearch() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("contactsSearchManagerDidCancelSearch"));
}

// Builds the list from state alone, without touching the table. For example, two local matches and
// a failed directory search with no results give five rows: header with count 2, two contacts,
// header without a count, error. The contacts are then at indexes 1 and 2.
QList<VQX3AddParticipantWindowDataProvider::Row> VQX3AddParticipantWindowDataProvider::rows() const {
    QList<Row> rows;
    const auto contactRow = [](const VQX3ContactPtr& contact) {
        return Row{RowKind::Contact, contact ? contact->displayName() : QString(), preferedContactNumber(contact),
                   false, contact};
    };
    switch (m_displaySource) {
    case DisplaySource::AllContacts:
        for (const auto& contact : m_contacts) {
            rows << contactRow(contact);
        }
        break;
    case DisplaySource::AddByNumber:
        // This mode has exactly two rows, header at 0 and number at 1; the code that selects row 1
        // depends on that order.
        rows << Row{RowKind::Header,
                    VQX3LocalizedString("VQX3ConferenceAddParticipantViewAddByNumberHeaderTitle", "Add by Number"),
                    QStringLiteral("1"), false, nullptr};
        rows << Row{RowKind::Number, m_searchedPhrase, m_searchedPhrase, false, nullptr};
        break;
    case DisplaySource::SearchResults: {
        const auto section = [&](const QString& title, const QList<VQX3ContactPtr>& found,
                                 const std::optional<Error>& error, bool searching) {
            // An error removes the count from the header. A search that finds nothing without an
            // error shows a count of 0 and no further row.
            rows << Row{RowKind::Header, title, error ? QString() : QString::number(found.size()), searching, nullptr};
            // The error row appears only if there is nothing to list; results that come with an
            // error are shown instead of it.
            if (error && found.isEmpty()) {
                rows << Row{RowKind::Error, VQX3ErrorTranslator::descriptionForError(error), QString(), false, nullptr};
            }
            for (const auto& contact : found) {
                rows << contactRow(contact);
            }
        };
        section(VQX3LocalizedString("VQX3Contacts.searchHeader.local", "Contacts"), m_searchedLocalContacts,
                m_localSearchError, m_isLocalSearching);
        if (enterpriseSectionShown()) {
            section(VQX3LocalizedString("VQX3Contacts.searchHeader.enterprise", "Enterprise Directory"),
                    m_searchedNetworkContacts, m_enterpriseSearchError, m_isEnterpriseSearching);
        }
        break;
    }
    }
    return rows;
}

// Null for an index out of range and for header, error and number rows, which callers use to skip
// them.
VQX3ContactPtr VQX3AddParticipantWindowDataProvider::contactAtIndex(int row) const {
    const QList<Row> all = rows();
    return row >= 0 && row < all.size() ? all.at(row).contact : nullptr;
}

void VQX3AddParticipantWindowDataProvider::reload() {
    if (!m_tableView) {
        return;
    }
    // Clearing and filling the table can change its selection and emit the signal; the flag keeps
    // selectionDidChange() from reporting a number while the rows are incomplete.
    m_reloading = true;
    m_tableView->clear();
    const QList<Row> all = rows();
    VQX3Log::debug("[%@] Number of rows: %ld. { Called from: %@ }", ClassName, qint64(all.size()), ClassName);
    const bool search = m_displaySource == DisplaySource::SearchResults;
    const auto views = VQX3AddParticipantContactRowViews::installed();
    for (int index = 0; index < all.size(); ++index) {
        const Row& row = all.at(index);
        // Constructing the item with the list appends it, which keeps the item's row equal to its
        // index in rows().
        auto* item = new QListWidgetItem(m_tableView);
        switch (row.kind) {
        case RowKind::Header:
            item->setText(
                row.spinner
                    ? row.title + QStringLiteral(" \u2026")
                    : (row.subtitle.isEmpty() ? row.title : QStringLiteral("%1 (%2)").arg(row.title, row.subtitle)));
            item->setFlags(Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, search ? HeaderRowHeight : ContactRowHeight));
            {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            break;
        case RowKind::Error:
            item->setText(row.title);
            item->setFlags(Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, ErrorRowHeight));
            break;
        case RowKind::Number:
            item->setText(row.title);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setSizeHint(QSize(0, ContactRowHeight));
            break;
        case RowKind::Contact:
            item->setText(row.subtitle.isEmpty() ? row.title : QStringLiteral("%1\n%2").arg(row.title, row.subtitle));
            // Only contacts with a phone number can be chosen.
            item->setFlags(row.contact && !row.contact->phoneAddress().isEmpty()
                               ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                               : Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, ContactRowHeight));
            break;
        }
        // Done after the switch above, when the item has its final text.
        item->setData(Qt::AccessibleTextRole, item->text());
        // The row's own view over the item; the item's text stays for screen readers.
        QWidget* view = nullptr;
        switch (row.kind) {
        case RowKind::Header:
            view = new SearchHeaderRow(row.title, row.subtitle, row.spinner, m_tableView);
            break;
        case RowKind::Error:
            view = new SearchErrorRow(row.title, m_tableView);
            break;
        case RowKind::Number:
            // Without installed views, or if they return null, the item's own text is what the
            // user sees.
            view = views ? views->rowForString(row.title, index, m_tableView) : nullptr;
            break;
        case RowKind::Contact:
            view = views ? views->rowForContact(row.contact, index, m_tableView) : nullptr;
            break;
        }
        if (view) {
            // The filled background covers the item's text, which the list still paints
            // underneath; the fixed height matches the size hint so that the view fills its row.
            view->setAutoFillBackground(true);
            view->setFixedHeight(item->sizeHint().height());
            m_tableView->setItemWidget(item, view);
        }
    }
    if (m_displaySource == DisplaySource::AddByNumber && m_tableView->count() > 1) {
        m_tableView->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        // The highlight is set here because selectionDidChange() returns early in this mode,
        // before it updates any row view.
        if (QWidget* view = m_tableView->itemWidget(m_tableView->item(1)); view && views) {
            views->setRowSelected(view, true);
        }
    }
    m_reloading = false;
}

// Keeps the row highlights in step with the selection and reports the chosen number. In
// add-by-number mode it only restores the selection and reports nothing.
void VQX3AddParticipantWindowDataProvider::selectionDidChange() {
    if (!m_tableView) {
        return;
    }
    if (m_displaySource == DisplaySource::AddByNumber) {
        // The dial-string row stays selected.
        if (m_tableView->count() > 1 && !m_tableView->item(1)->isSelected()) {
            // This emits the signal again; the nested call finds row 1 selected and stops there.
            m_tableView->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    if (m_reloading) {
        return;
    }
    const auto views = VQX3AddParticipantContactRowViews::installed();
    QString number;
    // The loop goes on after a number is found, because each contact row's highlight must be
    // updated, including those just deselected. The first selected row with a non-empty number
    // wins.
    for (int row = 0; row < m_tableView->count(); ++row) {
        QListWidgetItem* item = m_tableView->item(row);
        QWidget* view = m_tableView->itemWidget(item);
        const VQX3ContactPtr contact = contactAtIndex(row);
        if (!contact) {
            continue;
        }
        if (views && view) {
            views->setRowSelected(view, item->isSelected());
        }
        if (item->isSelected() && number.isEmpty()) {
            number = views && view ? views->preferedContactNumber(view) : preferedContactNumber(contact);
        }
    }
    // Also called with an empty number, which tells the delegate that the earlier choice no longer
    // holds.
    tellDelegate(number);
}

// The delegate is held weakly, so once it is gone the number is dropped.
void VQX3AddParticipantWindowDataProvider::tellDelegate(const QString& number) {
    if (auto delegate = m_delegate.lock()) {
        delegate->addParticipantWindowDataProviderDidSelectNumber(number);
    }
}
