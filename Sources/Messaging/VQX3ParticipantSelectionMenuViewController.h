#pragma once

#include "Sources/Contacts/Model/VQX3ContactSearchRequest.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QTimer;
class VQX3Contact;
class VQX3ContactsManager;
class VQX3HoverButton;
class VQX3LineView;
class VQX3MessagingConversation;
class VQX3RowListView;

// The add-participants panel of the messaging window: "Add Participants", a search
// field, the user's contacts (or, while searching, the local and directory results)
// with check marks, and "ADD". Each row shows the contact's round picture, name,
// presence picture and note; a click checks or unchecks it, the row under the pointer
// is "VQX3MidOrange". Contacts without a messaging address or already active in the
// conversation are dimmed to half and can never be checked or returned. A search
// starts 0.3 s after the last change of a text that is not a dial string; clearing the
// field returns to the contacts. The checked contacts are kept by contact, not by row,
// so a changed list never moves a check mark to someone else nor drops one out of view.
class VQX3ParticipantSelectionMenuViewController : public QFrame {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantSelectionMenuViewController");
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBParticipantSelectionMenuIdentifier");
    inline static const QString SearchFieldIdentifier =
        QStringLiteral("VQX3AutomationQIBParticipantSelectionSearchFieldIdentifier");
    inline static const QString ListIdentifier = QStringLiteral("VQX3AutomationQIBParticipantSelectionListIdentifier");
    inline static const QString AddButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBParticipantSelectionAddButtonIdentifier");
    inline static const QString ContactNameIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsParticipantListContactNameIdentifier");
    inline static const QString PresenceStatusIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsParticipantListPresenceStatusIdentifier");
    static constexpr double SearchDelay = 0.3;
    static constexpr int RowHeight = 38;

    // Receives the checked contacts with the conversation.
    using AddHandler = std::function<void(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                          const std::shared_ptr<VQX3MessagingConversation>& conversation)>;

    explicit VQX3ParticipantSelectionMenuViewController(std::shared_ptr<VQX3ContactsManager> contactsManager,
                                                        QWidget* parent = nullptr);
    ~VQX3ParticipantSelectionMenuViewController() override;

    void setMenuDelegate(AddHandler handler) { m_addHandler = std::move(handler); }
    // Where the contacts come from: the contacts manager's sorted list unless replaced.
    using ContactsSource = std::function<QList<std::shared_ptr<VQX3Contact>>()>;
    void setContactsSource(ContactsSource source);
    void configureForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Reads the contacts again and shows them (or the results while searching).
    void reloadData();

    // Whether the contact may be added to the conversation.
    static bool canAddContact(const std::shared_ptr<VQX3Contact>& contact,
                              const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // The contacts shown now: the results while searching, else the contacts.
    QList<std::shared_ptr<VQX3Contact>> shownContacts() const;
    // Checks or unchecks a shown contact, as a click on its row does; a dimmed one stays
    // unchecked.
    void setContactChecked(const std::shared_ptr<VQX3Contact>& contact, bool checked);
    bool isContactChecked(const std::shared_ptr<VQX3Contact>& contact) const;
    // A click on the row: an enabled row's check mark turns on or off.
    void rowClicked(int row);
    // The checked contacts that may be added, in the order shown.
    QList<std::shared_ptr<VQX3Contact>> getSelectedParticipants() const;
    void addParticipantsAction();

    bool searchActive() const { return m_searchActive; }
    QString searchedPhrase() const { return m_searchedPhrase; }
    bool searchPending() const;
    QListView* participantTableView() const;
    QLineEdit* searchParticipantField() const;
    VQX3HoverButton* addButton() const;
    QProgressBar* progressIndicator() const;

private:
    class SearchDelegate;
    class RowModel;
    void buildSearchField();
    void connectControls();
    void controlTextDidChange(const QString& text);
    void search();
    void showProgressIndicator(bool show);
    void rebuildRows();
    void participantSelectionDidChange();
    // The search manager's answers.
    void didStartSearch();
    void didLoadLocalContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts);
    void didLoadEnterpriseContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts);
    void didCancelSearch();

    // The contacts of the sign-in it was opened in, held weakly.
    const std::weak_ptr<VQX3ContactsManager> m_contactsManager;
    ContactsSource m_contactsSource;
    std::shared_ptr<SearchDelegate> m_searchDelegate;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    QList<std::shared_ptr<VQX3Contact>> m_sortedContacts;
    std::optional<QList<std::shared_ptr<VQX3Contact>>> m_searchResult;
    QSet<const VQX3Contact*> m_checked;
    QString m_searchedPhrase;
    bool m_searchActive = false;
    AddHandler m_addHandler;
    QPointer<QLabel> m_title;
    QPointer<QWidget> m_searchContainer;
    QPointer<QLineEdit> m_search;
    QPointer<VQX3LineView> m_separator;
    QPointer<VQX3RowListView> m_list;
    RowModel* m_rows = nullptr;
    QPointer<QProgressBar> m_progress;
    QPointer<VQX3HoverButton> m_add;
    QPointer<QTimer> m_triggerSearchTimer;
};
