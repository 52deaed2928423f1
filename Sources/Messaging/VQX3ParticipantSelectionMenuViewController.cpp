#include "VQX3ParticipantSelectionMenuViewController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3SystemRowTexts.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QIcon>
#include <QAction>
#include <QAbstractListModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTimer>

namespace {
QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

enum Role { ContactRole = Qt::UserRole + 1, NoticeRole, AddableRole };

void drawRound(QPainter* painter, const QImage& image, const QRect& target) {
    if (image.isNull()) {
        return;
    }
    painter->save();
    QPainterPath clip;
    clip.addEllipse(QRectF(target));
    painter->setClipPath(clip);
    painter->drawImage(target, image.scaled(target.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    painter->restore();
}
} // namespace

// The rows of the panel: the notice of an empty search, or one contact each, with the
// check marks kept by contact.
class VQX3ParticipantSelectionMenuViewController::RowModel : public QAbstractListModel {
public:
    explicit RowModel(VQX3ParticipantSelectionMenuViewController* owner) : QAbstractListModel(owner), m_owner(owner) {}
    void reset(QList<std::shared_ptr<VQX3Contact>> contacts, bool notice) {
        beginResetModel();
        m_contacts = std::move(contacts);
        m_notice = notice;
        endResetModel();
    }
    std::shared_ptr<VQX3Contact> contactAt(int row) const {
        return !m_notice && row >= 0 && row < m_contacts.size() ? m_contacts.at(row) : nullptr;
    }
    int rowOf(const VQX3Contact* contact) const {
        for (int row = 0; row < m_contacts.size(); ++row) {
            if (m_contacts.at(row).get() == contact) {
                return row;
            }
        }
        return -1;
    }
    void changed(int row) {
        if (row >= 0 && row < rowCount()) {
            emit dataChanged(index(row), index(row));
        }
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : (m_notice ? 1 : int(m_contacts.size()));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const auto contact = contactAt(index.row());
        if (m_notice) {
            return Qt::ItemIsEnabled;
        }
        return contact && canAddContact(contact, m_owner->m_conversation) ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                                                          : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (m_notice) {
            switch (role) {
            case NoticeRole:
                return true;
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return VQX3LocalizedString("VQX3QIBNoSearchResult", "No search result.");
            default:
                return QVariant();
            }
        }
        const auto contact = contactAt(index.row());
        if (!contact) {
            return QVariant();
        }
        switch (role) {
        case ContactRole:
            return QVariant::fromValue(static_cast<const void*>(contact.get()));
        case AddableRole:
            return canAddContact(contact, m_owner->m_conversation);
        case Qt::DisplayRole:
            return contact->displayName();
        case Qt::AccessibleTextRole:
            return contact->presenceNote().isEmpty()
                       ? contact->displayName()
                       : QStringLiteral("%1, %2").arg(contact->displayName(), contact->presenceNote());
        case Qt::CheckStateRole:
            return m_owner->m_checked.contains(contact.get()) ? Qt::Checked : Qt::Unchecked;
        default:
            return QVariant();
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        const auto contact = contactAt(index.row());
        if (role != Qt::CheckStateRole || !contact) {
            return false;
        }
        m_owner->setContactChecked(contact, value.toInt() == Qt::Checked);
        return true;
    }

private:
    VQX3ParticipantSelectionMenuViewController* m_owner;
    QList<std::shared_ptr<VQX3Contact>> m_contacts;
    bool m_notice = false;
};

// A participant row: the round picture, the name over the presence note, the presence
// picture, the check mark while checked; the row under the pointer on "VQX3MidOrange";
// a contact that cannot be added at half strength and never checked.
class VQX3ParticipantListRowView : public VQX3RowDelegate {
public:
    static constexpr int AvatarSize = 26;
    static constexpr int PresenceSize = 10;
    static constexpr int CheckSize = 16;
    using VQX3RowDelegate::VQX3RowDelegate;
    int hoverViewKind(const QModelIndex&) const override { return -1; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     VQX3ParticipantSelectionMenuViewController::RowHeight);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect rect = option.rect;
        if (index.data(NoticeRole).toBool()) {
            painter->setPen(VQX3ColorExtension::colorForKeyPath(
                VQX3SystemRowTexts::noticeColorKey(2, QStringLiteral("VQX3White"))));
            painter->drawText(rect.adjusted(10, 0, -10, 0), Qt::AlignCenter, index.data().toString());
            painter->restore();
            return;
        }
        auto* contact = static_cast<VQX3Contact*>(const_cast<void*>(index.data(ContactRole).value<const void*>()));
        if (!contact) {
            painter->restore();
            return;
        }
        const bool enabled = index.data(AddableRole).toBool();
        if (enabled && isHoveredIndex(index)) {
            painter->fillRect(rect, theme("VQX3MidOrange"));
        }
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(enabled ? 1.0 : 0.5);
        const QRect avatar(rect.left() + 10, rect.top() + (rect.height() - AvatarSize) / 2, AvatarSize, AvatarSize);
        drawRound(painter, contact->avatarImage(), avatar);
        const QRect check(rect.right() - 10 - CheckSize, rect.top() + (rect.height() - CheckSize) / 2, CheckSize,
                          CheckSize);
        const QRect presence(check.left() - 8 - PresenceSize, rect.top() + (rect.height() - PresenceSize) / 2,
                             PresenceSize, PresenceSize);
        drawRound(painter, contact->presenceImage(), presence);
        const QRect text(avatar.right() + 8, rect.top() + 3, presence.left() - 6 - avatar.right() - 8,
                         rect.height() - 6);
        QFont nameFont = option.font;
        painter->setFont(nameFont);
        painter->setPen(theme("VQX3White"));
        const QString note = contact->presenceNote();
        const QRect nameRect = note.isEmpty() ? text : QRect(text.left(), text.top(), text.width(), text.height() / 2);
        painter->drawText(nameRect, Qt::AlignLeft | (note.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
                          painter->fontMetrics().elidedText(contact->displayName(), Qt::ElideRight, text.width()));
        if (!note.isEmpty()) {
            QFont noteFont = option.font;
            noteFont.setPixelSize(std::max(9, QFontInfo(option.font).pixelSize() - 2));
            painter->setFont(noteFont);
            painter->setPen(theme("VQX3MidGray"));
            const QRect noteRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
            painter->drawText(noteRect, Qt::AlignLeft | Qt::AlignTop,
                              painter->fontMetrics().elidedText(note, Qt::ElideRight, text.width()));
        }
        if (enabled && index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            painter->setOpacity(1.0);
            const QImage mark = VQX3ToolkitImages::imageNamed(QStringLiteral("qib-selected-n"));
            painter->drawImage(check, mark.scaled(check.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        painter->restore();
    }
    // A press on an enabled row turns its check mark; the panel hears of it through
    // the model.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton && (index.flags() & Qt::ItemIsUserCheckable)) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            }
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) &&
                (index.flags() & Qt::ItemIsUserCheckable)) {
                const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
                return true;
            }
        }
        return false;
    }
};

// Forwards the search manager's answers to the panel while it exists.
class VQX3ParticipantSelectionMenuViewController::SearchDelegate : public VQX3ContactsSearchManagerDelegate {
public:
    explicit SearchDelegate(VQX3ParticipantSelectionMenuViewController* owner) : m_owner(owner) {}
    void contactsSearchManagerDidStartLocalSearch() override {
        if (m_owner) {
            m_owner->m_searchResult.reset();
            m_owner->didStartSearch();
        }
    }
    void contactsSearchManagerDidStartEnterpriseSearch() override {
        if (m_owner) {
            m_owner->didStartSearch();
        }
    }
    void contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                   const std::optional<Error>&) override {
        if (m_owner) {
            m_owner->didLoadLocalContacts(contacts);
        }
    }
    void contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                        const std::optional<Error>&) override {
        if (m_owner) {
            m_owner->didLoadEnterpriseContacts(contacts);
        }
    }
    void contactsSearchManagerDidCancelSearch() override {
        if (m_owner) {
            m_owner->didCancelSearch();
        }
    }
    QPointer<VQX3ParticipantSelectionMenuViewController> m_owner;
};

VQX3ParticipantSelectionMenuViewController::VQX3ParticipantSelectionMenuViewController(
    std::shared_ptr<VQX3ContactsManager> contactsManager, QWidget* parent)
    : QFrame(parent), m_contactsManager(std::move(contactsManager)),
      m_searchDelegate(std::make_shared<SearchDelegate>(this)) {
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.addLabel.string", "Add Participants"));
    // The popover that holds the panel draws its dark ground.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_title = new QLabel(accessibleName(), this);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, theme("VQX3White"));
    m_title->setPalette(titlePalette);
    layout->addWidget(m_title);
    buildSearchField();
    layout->addWidget(m_searchContainer);
    m_separator = new VQX3LineView(this);
    m_separator->setFixedHeight(1);
    m_separator->setBackgroundColorKey(QStringLiteral("VQX3MidGray"));
    layout->addWidget(m_separator);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(4);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.searching", "Searching"));
    m_progress->hide();
    layout->addWidget(m_progress);
    m_list = new VQX3RowListView(this);
    m_list->setObjectName(ListIdentifier);
    m_list->setAccessibleName(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.list", "Contacts"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setRowDelegate(new VQX3ParticipantListRowView(m_list));
    m_rows = new RowModel(this);
    m_list->setModel(m_rows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list, 1);
    m_add = new VQX3HoverButton(this);
    m_add->setButtonTitle(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.addButton.title", "ADD"));
    m_add->setText(m_add->buttonTitle());
    m_add->setObjectName(AddButtonIdentifier);
    m_add->setAccessibleName(accessibleName());
    // The view's colours first, the controller's last: white, orange under the pointer.
    m_add->setNormalTitleColor(theme("VQX3MidOrange"));
    m_add->setHoverTitleColor(theme("VQX3White"));
    m_add->setEnabled(false);
    m_add->setHoverTitleColor(theme("VQX3MidOrange"));
    m_add->setNormalTitleColor(theme("VQX3White"));
    QColor dimmed = theme("VQX3White");
    dimmed.setAlphaF(0.4);
    m_add->setDisabledTitleColor(dimmed);
    layout->addWidget(m_add, 0, Qt::AlignRight);
    resize(280, 360);

    connectControls();
    reloadData();
}

// The search field in its white container: the magnifier before the text, the clear
// button's own picture, a white border, the placeholder in "VQX3MidGray".
void VQX3ParticipantSelectionMenuViewController::buildSearchField() {
    m_searchContainer = new QWidget(this);
    m_searchContainer->setAutoFillBackground(true);
    QPalette ground = m_searchContainer->palette();
    ground.setColor(QPalette::Window, theme("VQX3White"));
    m_searchContainer->setPalette(ground);
    auto* containerLayout = new QHBoxLayout(m_searchContainer);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    m_search = new QLineEdit(m_searchContainer);
    containerLayout->addWidget(m_search);
    m_search->setObjectName(SearchFieldIdentifier);
    m_search->setPlaceholderText(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.search.placeholder", "Search"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_search->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(theme("VQX3White").name()));
    m_search->setClearButtonEnabled(true);
    if (const QImage magnifier = VQX3ToolkitImages::imageNamed(QStringLiteral("qib-search")); !magnifier.isNull()) {
        QAction* searchAction = m_search->addAction(QIcon(QPixmap::fromImage(magnifier)), QLineEdit::LeadingPosition);
        searchAction->setProperty("imageName", QStringLiteral("qib-search"));
    }
    if (const QImage clear = VQX3ToolkitImages::imageNamed(QStringLiteral("clear_icon")); !clear.isNull()) {
        for (QAction* action : m_search->findChildren<QAction*>()) {
            if (action->objectName() == QLatin1String("_q_qlineeditclearaction")) {
                action->setIcon(QIcon(QPixmap::fromImage(clear)));
                action->setProperty("imageName", QStringLiteral("clear_icon"));
            }
        }
    }
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::PlaceholderText, theme("VQX3MidGray"));
    m_search->setPalette(palette);
}

// The search runs a moment after the typing stops; a ticked contact joins the choice.
void VQX3ParticipantSelectionMenuViewController::connectControls() {
    m_triggerSearchTimer = new QTimer(this);
    m_triggerSearchTimer->setSingleShot(true);
    m_triggerSearchTimer->setInterval(int(SearchDelay * 1000));
    QObject::connect(m_triggerSearchTimer, &QTimer::timeout, this, [this] { search(); });
    QObject::connect(m_search, &QLineEdit::textChanged, this,
                     [this](const QString& text) { controlTextDidChange(text); });
    QObject::connect(m_add, &QAbstractButton::clicked, this, [this] { addParticipantsAction(); });
}

VQX3ParticipantSelectionMenuViewController::~VQX3ParticipantSelectionMenuViewController() {
    m_searchDelegate->m_owner = nullptr;
    if (const auto contacts = m_contactsManager.lock()) {
        contacts->searchManager().cancelSearchWithDelegate(m_searchDelegate);
    }
}

QListView* VQX3ParticipantSelectionMenuViewController::participantTableView() const { return m_list; }
QLineEdit* VQX3ParticipantSelectionMenuViewController::searchParticipantField() const { return m_search; }
VQX3HoverButton* VQX3ParticipantSelectionMenuViewController::addButton() const { return m_add; }
QProgressBar* VQX3ParticipantSelectionMenuViewController::progressIndicator() const { return m_progress; }

void VQX3ParticipantSelectionMenuViewController::configureForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_conversation = conversation;
    rebuildRows();
}

void VQX3ParticipantSelectionMenuViewController::setContactsSource(ContactsSource source) {
    m_contactsSource = std::move(source);
    reloadData();
}

void VQX3ParticipantSelectionMenuViewController::reloadData() {
    if (m_contactsSource) {
        m_sortedContacts = m_contactsSource();
    } else {
        const auto contacts = m_contactsManager.lock();
        m_sortedContacts = contacts ? contacts->sortedContacts() : QList<std::shared_ptr<VQX3Contact>>();
    }
    rebuildRows();
}

bool VQX3ParticipantSelectionMenuViewController::canAddContact(
    const std::shared_ptr<VQX3Contact>& contact, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    return contact && !contact->defaultMessagingAddress().isEmpty() &&
           !(conversation && conversation->containsActiveParticipantEqualToContact(contact));
}

QList<std::shared_ptr<VQX3Contact>> VQX3ParticipantSelectionMenuViewController::shownContacts() const {
    return m_searchResult ? *m_searchResult
                          : (m_searchActive ? QList<std::shared_ptr<VQX3Contact>>() : m_sortedContacts);
}

bool VQX3ParticipantSelectionMenuViewController::searchPending() const {
    return m_triggerSearchTimer && m_triggerSearchTimer->isActive();
}

void VQX3ParticipantSelectionMenuViewController::rebuildRows() {
    const auto contacts = shownContacts();
    // A contact that cannot be added is never checked.
    for (const auto& contact : contacts) {
        if (contact && !canAddContact(contact, m_conversation)) {
            m_checked.remove(contact.get());
        }
    }
    m_rows->reset(contacts, m_searchActive && m_searchResult && m_searchResult->isEmpty());
    participantSelectionDidChange();
}

void VQX3ParticipantSelectionMenuViewController::setContactChecked(const std::shared_ptr<VQX3Contact>& contact,
                                                                   bool checked) {
    if (!contact || !canAddContact(contact, m_conversation)) {
        return;
    }
    if (checked) {
        m_checked.insert(contact.get());
    } else {
        m_checked.remove(contact.get());
    }
    m_rows->changed(m_rows->rowOf(contact.get()));
    participantSelectionDidChange();
}

bool VQX3ParticipantSelectionMenuViewController::isContactChecked(const std::shared_ptr<VQX3Contact>& contact) const {
    return contact && m_checked.contains(contact.get());
}

void VQX3ParticipantSelectionMenuViewController::rowClicked(int row) {
    if (const auto contact = m_rows->contactAt(row)) {
        setContactChecked(contact, !isContactChecked(contact));
    }
}

QList<std::shared_ptr<VQX3Contact>> VQX3ParticipantSelectionMenuViewController::getSelectedParticipants() const {
    QList<std::shared_ptr<VQX3Contact>> selected;
    // Checked contacts of earlier lists stay checked, also those not shown now.
    QList<std::shared_ptr<VQX3Contact>> candidates = shownContacts();
    for (const auto& contact : m_sortedContacts) {
        if (!candidates.contains(contact)) {
            candidates.append(contact);
        }
    }
    for (const auto& contact : candidates) {
        if (contact && m_checked.contains(contact.get()) && canAddContact(contact, m_conversation) &&
            !selected.contains(contact)) {
            selected.append(contact);
        }
    }
    return selected;
}

void VQX3ParticipantSelectionMenuViewController::participantSelectionDidChange() {
    m_add->setEnabled(!getSelectedParticipants().isEmpty());
}

void VQX3ParticipantSelectionMenuViewController::addParticipantsAction() {
    const auto selected = getSelectedParticipants();
    if (!selected.isEmpty() && m_addHandler) {
        m_addHandler(selected, m_conversation);
    }
}

void VQX3ParticipantSelectionMenuViewController::controlTextDidChange(const QString& text) {
    m_triggerSearchTimer->stop();
    m_searchedPhrase = text;
    QPalette palette = m_search->palette();
    if (!text.isEmpty()) {
        if (!VQX3NSString::isValidAddress(text)) {
            m_triggerSearchTimer->start();
        }
        palette.setColor(QPalette::Text, theme("VQX3BlueGray"));
        m_search->setPalette(palette);
        return;
    }
    palette.setColor(QPalette::Text, theme("VQX3MidGray"));
    m_search->setPalette(palette);
    if (const auto contacts = m_contactsManager.lock()) {
        contacts->searchManager().cancelSearchWithDelegate(m_searchDelegate);
    }
    m_searchActive = false;
    m_searchResult.reset();
    reloadData();
    showProgressIndicator(false);
}

void VQX3ParticipantSelectionMenuViewController::search() {
    const auto contacts = m_contactsManager.lock();
    if (!m_searchedPhrase.isEmpty() && !VQX3NSString::isValidAddress(m_search->text()) && contacts) {
        contacts->searchManager().searchPhrase(m_searchedPhrase, m_searchDelegate);
        showProgressIndicator(true);
        m_sortedContacts.clear();
        rebuildRows();
        return;
    }
    if (contacts) {
        contacts->searchManager().cancelSearchWithDelegate(m_searchDelegate);
    }
    showProgressIndicator(false);
}

void VQX3ParticipantSelectionMenuViewController::showProgressIndicator(bool show) { m_progress->setVisible(show); }

void VQX3ParticipantSelectionMenuViewController::didStartSearch() {
    m_searchActive = true;
    showProgressIndicator(true);
}

void VQX3ParticipantSelectionMenuViewController::didLoadLocalContacts(
    const QList<std::shared_ptr<VQX3Contact>>& contacts) {
    m_searchResult = contacts;
    const auto manager = m_contactsManager.lock();
    showProgressIndicator(manager && manager->searchManager().isEnterpriseSearchAllowed());
    rebuildRows();
}

void VQX3ParticipantSelectionMenuViewController::didLoadEnterpriseContacts(
    const QList<std::shared_ptr<VQX3Contact>>& contacts) {
    if (!m_searchResult) {
        m_searchResult = QList<std::shared_ptr<VQX3Contact>>();
    }
    for (const auto& contact : contacts) {
        if (!m_searchResult->contains(contact)) {
            m_searchResult->append(contact);
        }
    }
    rebuildRows();
    showProgressIndicator(false);
}

void VQX3ParticipantSelectionMenuViewController::didCancelSearch() {
    m_searchActive = false;
    showProgressIndicator(false);
    m_searchResult.reset();
    reloadData();
}
