#pragma once

#include "Platform/Foundation/Error.h"
#include "Sources/Contacts/Model/VQX3ContactSearchRequest.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class VQX3MainWindowSession;
class QListWidget;
class QTimer;
class QWidget;
class VQX3ContactsManager;

// The row views of the table's contacts and of the typed number, which the contacts'
// user interface makes (installed by the program's hooks); without them those rows
// are plain texts.
class VQX3AddParticipantContactRowViews {
public:
    virtual ~VQX3AddParticipantContactRowViews() = default;
    virtual QWidget* rowForContact(const VQX3ContactPtr& contact, qint64 index, QWidget* parent) = 0;
    virtual QWidget* rowForString(const QString& text, qint64 index, QWidget* parent) = 0;
    // Re-applies the row's selected state and its highlight.
    virtual void setRowSelected(QWidget* row, bool selected) = 0;
    // The number the row would dial: the one the user chose from the row's numbers, else
    // the contact's preferred one.
    virtual QString preferedContactNumber(QWidget* row) = 0;

    static void install(std::shared_ptr<VQX3AddParticipantContactRowViews> views);
    static std::shared_ptr<VQX3AddParticipantContactRowViews> installed();
};

class VQX3AddParticipantWindowDataProviderDelegate {
public:
    virtual ~VQX3AddParticipantWindowDataProviderDelegate() = default;
    // The number chosen in the table; empty when none is.
    virtual void addParticipantWindowDataProviderDidSelectNumber(const QString& number) = 0;
};

// The table of the add-someone window: the user's contacts while the field is empty,
// the typed text as the one number to add while it is a dial string, and otherwise,
// 0.3 s after the last change, the local and directory search results with their
// headers, spinners and error rows. Only rows of contacts with a phone number can be
// chosen; the chosen contact's preferred number goes to the delegate.
class VQX3AddParticipantWindowDataProvider : public VQX3ContactsSearchManagerDelegate,
                                             public std::enable_shared_from_this<VQX3AddParticipantWindowDataProvider> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AddParticipantWindowDataProvider");
    static constexpr int SearchDelayMilliseconds = 300;

    enum class DisplaySource : int { AllContacts = 0, SearchResults = 1, AddByNumber = 2 };
    enum class RowKind { Contact, Header, Error, Number };
    struct Row {
        RowKind kind = RowKind::Contact;
        QString title;
        QString subtitle; // a header's count, a contact's number
        bool spinner = false;
        VQX3ContactPtr contact;
        bool operator==(const Row& other) const {
            return kind == other.kind && title == other.title && subtitle == other.subtitle &&
                   spinner == other.spinner && contact == other.contact;
        }
    };

    static std::shared_ptr<VQX3AddParticipantWindowDataProvider>
    initWithDelegate(std::weak_ptr<VQX3AddParticipantWindowDataProviderDelegate> delegate, QListWidget* tableView,
                     std::shared_ptr<VQX3MainWindowSession> session);
    ~VQX3AddParticipantWindowDataProvider() override;

    void refreshContactsList();
    void searchPhrase(const QString& phrase);
    void cancelSearch();
    DisplaySource displaySource() const { return m_displaySource; }
    VQX3ContactPtr contactAtIndex(int row) const;
    // What the table shows now, top to bottom.
    QList<Row> rows() const;
    static QString preferedContactNumber(const VQX3ContactPtr& contact);

    void contactsSearchManagerDidStartLocalSearch() override;
    void contactsSearchManagerDidStartEnterpriseSearch() override;
    void contactsSearchManagerDidLoadLocalContacts(const QList<VQX3ContactPtr>& contacts,
                                                   const std::optional<Error>& error) override;
    void contactsSearchManagerDidLoadEnterpriseContacts(const QList<VQX3ContactPtr>& contacts,
                                                        const std::optional<Error>& error) override;
    void contactsSearchManagerDidCancelSearch() override;

private:
    struct Token {};

public:
    // The searches go through the session's contacts.
    VQX3AddParticipantWindowDataProvider(Token, std::weak_ptr<VQX3AddParticipantWindowDataProviderDelegate> delegate,
                                         QListWidget* tableView, std::shared_ptr<VQX3MainWindowSession> session);

private:
    void reload();
    void startSearch();
    void selectionDidChange();
    void tellDelegate(const QString& number);
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    bool enterpriseSectionShown() const;

    std::weak_ptr<VQX3AddParticipantWindowDataProviderDelegate> m_delegate;
    QPointer<QListWidget> m_tableView;
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    DisplaySource m_displaySource = DisplaySource::AllContacts;
    QString m_searchedPhrase;
    QList<VQX3ContactPtr> m_contacts;
    QList<VQX3ContactPtr> m_searchedLocalContacts;
    QList<VQX3ContactPtr> m_searchedNetworkContacts;
    std::optional<Error> m_localSearchError;
    std::optional<Error> m_enterpriseSearchError;
    bool m_isLocalSearching = false;
    bool m_isEnterpriseSearching = false;
    bool m_reloading = false;
    QPointer<QTimer> m_triggerSearchTimer;
};
