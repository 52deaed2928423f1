#include "VQX3ParticipantSelectionMenuViewController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3SystemRowTexts.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactSearchManager.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QIcon>
#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int ContactRole = Qt::UserRole + 1;

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }
} // namespace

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
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    QColor panel = theme("VQX3NavyBlack");
    panel.setAlphaF(0.85);
    palette.setColor(QPalette::Window, panel);
    palette.setColor(QPalette::WindowText, theme("VQX3White"));
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    m_title = new QLabel(accessibleName(), this);
    layout->addWidget(m_title);
    buildSearchField();
    layout->addWidget(m_search);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(4);
    m_progress->setTextVisible(false);
    m_progress->setAccessibleName(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.searching", "Searching"));
    m_progress->hide();
    layout->addWidget(m_progress);
    m_list = new QListWidget(this);
    m_list->setObjectName(ListIdentifier);
    m_list->setAccessibleName(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.list", "Contacts"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    listPalette.setColor(QPalette::Text, theme("VQX3White"));
    m_list->setPalette(listPalette);
    m_list->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_list, 1);
    m_add = new QPushButton(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.addButton.title", "ADD"), this);
    m_add->setObjectName(AddButtonIdentifier);
    m_add->setAccessibleName(accessibleName());
    m_add->setEnabled(false);
    layout->addWidget(m_add, 0, Qt::AlignRight);
    resize(280, 360);

    connectControls();
    reloadData();
}

// The search field: the magnifier before the text, the clear button's own picture.
void VQX3ParticipantSelectionMenuViewController::buildSearchField() {
    m_search = new QLineEdit(this);
    m_search->setObjectName(SearchFieldIdentifier);
    m_search->setPlaceholderText(VQX3LocalizedString("VQX3ParticipantSelectionMenuView.search.placeholder", "Search"));
    m_search->setAccessibleName(m_search->placeholderText());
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
    {
        QPalette palette = m_search->palette();
        palette.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        m_search->setPalette(palette);
    }
}

// The search runs a moment after the typing stops; a ticked contact joins the choice.
void VQX3ParticipantSelectionMenuViewController::connectControls() {
    m_triggerSearchTimer = new QTimer(this);
    m_triggerSearchTimer->setSingleShot(true);
    m_triggerSearchTimer->setInterval(int(SearchDelay * 1000));
    QObject::connect(m_triggerSearchTimer, &QTimer::timeout, this, [this] { search(); });
    QObject::connect(m_search, &QLineEdit::textChanged, this,
                     [this](const QString& text) { controlTextDidChange(text); });
    QObject::connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_rebuilding) {
            return;
        }
        const auto* contact = static_cast<const VQX3Contact*>(item->data(ContactRole).value<void*>());
        if (item->checkState() == Qt::Checked) {
            m_checked.insert(contact);
        } else {
            m_checked.remove(contact);
        }
        participantSelectionDidChange();
    });
    QObject::connect(m_add, &QPushButton::clicked, this, [this] { addParticipantsAction(); });
}

VQX3ParticipantSelectionMenuViewController::~VQX3ParticipantSelectionMenuViewController() {
    m_searchDelegate->m_owner = nullptr;
    if (m_contactsManager) {
        m_contactsManager->searchManager().cancelSearchWithDelegate(m_searchDelegate);
    }
}

QListWidget* VQX3ParticipantSelectionMenuViewController::participantTableView() const { return m_list; }
QLineEdit* VQX3ParticipantSelectionMenuViewController::searchParticipantField() const { return m_search; }
QPushButton* VQX3ParticipantSelectionMenuViewController::addButton() const { return m_add; }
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
        m_sortedContacts =
            m_contactsManager ? m_contactsManager->sortedContacts() : QList<std::shared_ptr<VQX3Contact>>();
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
    m_rebuilding = true;
    m_list->clear();
    const auto contacts = shownContacts();
    if (m_searchActive && m_searchResult && m_searchResult->isEmpty()) {
        // The notice row of an empty result, in white on the dark panel.
        auto* notice = new QListWidgetItem(VQX3LocalizedString("VQX3QIBNoSearchResult", "No search result."), m_list);
        notice->setFlags(Qt::ItemIsEnabled);
        notice->setForeground(
            VQX3ColorExtension::colorForKeyPath(VQX3SystemRowTexts::noticeColorKey(2, QStringLiteral("VQX3White"))));
        notice->setSizeHint(QSize(0, RowHeight));
    }
    for (const auto& contact : contacts) {
        if (!contact) {
            continue;
        }
        const bool enabled = canAddContact(contact, m_conversation);
        QString text = contact->displayName();
        const QString note = contact->presenceNote();
        if (!note.isEmpty()) {
            text += QStringLiteral("\n") + note;
        }
        auto* item = new QListWidgetItem(text, m_list);
        item->setData(ContactRole, QVariant::fromValue(static_cast<void*>(contact.get())));
        item->setSizeHint(QSize(0, RowHeight));
        const QImage avatar = contact->avatarImage();
        if (!avatar.isNull()) {
            item->setIcon(QIcon(QPixmap::fromImage(avatar)));
        }
        if (enabled) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(m_checked.contains(contact.get()) ? Qt::Checked : Qt::Unchecked);
        } else {
            // Dimmed: shown, never checked.
            item->setFlags(Qt::NoItemFlags);
            m_checked.remove(contact.get());
        }
    }
    m_rebuilding = false;
    participantSelectionDidChange();
}

void VQX3ParticipantSelectionMenuViewController::setContactChecked(const std::shared_ptr<VQX3Contact>& contact,
                                                                   bool checked) {
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (item->data(ContactRole).value<void*>() == static_cast<void*>(contact.get()) &&
            (item->flags() & Qt::ItemIsUserCheckable)) {
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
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
    if (m_contactsManager) {
        m_contactsManager->searchManager().cancelSearchWithDelegate(m_searchDelegate);
    }
    m_searchActive = false;
    m_searchResult.reset();
    reloadData();
    showProgressIndicator(false);
}

void VQX3ParticipantSelectionMenuViewController::search() {
    if (!m_searchedPhrase.isEmpty() && !VQX3NSString::isValidAddress(m_search->text()) && m_contactsManager) {
        m_contactsManager->searchManager().searchPhrase(m_searchedPhrase, m_searchDelegate);
        showProgressIndicator(true);
        m_sortedContacts.clear();
        rebuildRows();
        return;
    }
    if (m_contactsManager) {
        m_contactsManager->searchManager().cancelSearchWithDelegate(m_searchDelegate);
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
    showProgressIndicator(m_contactsManager && m_contactsManager->searchManager().isEnterpriseSearchAllowed());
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
