#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Sources/Contacts/Model/VQX3Contact.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQX3MessagingConversation;
class VQX3QIBAddressValidator;
class VQX3QIBMessagingManager;

// The messaging manager's ways into a conversation with someone: from contacts (their
// common drafts, their common active conversations, or a new conversation), from bare
// addresses, and direct messaging, which first finds the provider that reaches the
// addresses. The messaging manager derives from it.
class VQX3QIBConversationStarting {
public:
    // The full start: with preferCreateNew a provider that allows several
    // conversations with the same people gets a new one; otherwise the contacts'
    // common draft, else their common active conversation, else a new one; without
    // contacts the conversation with exactly these addresses (and the subject when
    // matched), else a new one.
    void startMessagingForProviderType(unsigned providerType, const QStringList& addresses,
                                       const QList<std::shared_ptr<VQX3Contact>>& contacts, const QString& subject = {},
                                       bool shouldMatchSubject = false, const QString& entryMessage = {},
                                       const QUrl& messageSentCallbackURL = {}, bool preferCreateNew = false);
    // Creates a conversation; a cloud conversation with one person checks the address
    // first and says when it is not valid.
    void createConversationForProviderType(unsigned providerType, const QStringList& addresses,
                                           const QList<std::shared_ptr<VQX3Contact>>& contacts, const QString& subject,
                                           const QString& entryMessage, const QUrl& messageSentCallbackURL);
    // For one address (logged and nothing done without one).
    void createConversationForProviderType(unsigned providerType, const QString& address,
                                           const std::shared_ptr<VQX3Contact>& contact);
    // The registered drafts whose one-to-one participant is the contact (none for no
    // contact); and those of them of the provider type.
    QList<std::shared_ptr<VQX3MessagingConversation>>
    draftConversationsForContact(const std::shared_ptr<VQX3Contact>& contact) const;
    QList<std::shared_ptr<VQX3MessagingConversation>>
    draftConversationsForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned providerType) const;
    QSet<std::shared_ptr<VQX3MessagingConversation>>
    commonDraftsForContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts, unsigned providerType) const;
    // The active conversations shared by the contacts (a failed answer narrows nothing).
    void retrieveCommonConversationsForContacts(
        const QList<std::shared_ptr<VQX3Contact>>& contacts, unsigned providerType,
        std::function<void(const QList<std::shared_ptr<VQX3MessagingConversation>>&)> completion);
    // The active one-to-one conversations with the contact, oldest latest entry first;
    // the service's error with code 17 when nothing may retrieve them.
    using ConversationsCompletion =
        std::function<void(const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& conversations,
                           const std::optional<Error>& error)>;
    void getAllConversationForContact(const std::shared_ptr<VQX3Contact>& contact, ConversationsCompletion completion);
    void getAllConversationForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned providerType,
                                      ConversationsCompletion completion);
    // Creates the conversation on the service with the addresses and the user's own
    // address, registers it and adds its participants; it is started on the server
    // once they are in. Nothing (and no conversation) when the service gives it no
    // identifier.
    std::shared_ptr<VQX3MessagingConversation> createConversationForProviderTypeWithoutChecks(
        unsigned providerType, const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts,
        const QString& subject, const QString& entryMessage, const QUrl& messageSentCallbackURL);
    // How adding the participants of a new conversation ended: an error, or
    // participants the server refused, removes it from the service and says so;
    // refused participants while the user was never asked lead to the question whether
    // contacts' addresses may be checked in advance. Otherwise it is started.
    void didAddParticipants(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                            const QList<std::shared_ptr<VQX3Contact>>& contacts, const QString& subject,
                            int requestedCount, const QList<std::shared_ptr<KXMessagingParticipant>>& added,
                            const std::optional<Error>& error);
    // Starts a created conversation on the server (when it may be started); once
    // started it gets the subject and opens in the messaging window. A failure is shown
    // and the conversation stays registered.
    void startConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                           const QList<std::shared_ptr<VQX3Contact>>& contacts, const QString& subject);

    // Direct messaging: the addresses are validated for every provider and the one
    // that reaches most of them (the higher priority on a tie) is chosen; the
    // conversation starts when it reaches all of them or forceCreation is set. The
    // completion hears whether a provider was chosen, the providers with valid
    // addresses and the chosen one's valid addresses.
    using DirectMessagingCompletion =
        std::function<void(bool found, const QList<unsigned>& providerTypes, const QStringList& validAddresses)>;
    void startDirectMessagingWithAddresses(const QStringList& addresses, const QString& subject, const QString& message,
                                           const QUrl& messageSentCallbackURL, bool forceCreation,
                                           DirectMessagingCompletion completion);
    using PreferredProviderCompletion =
        std::function<void(int preferredType, const QList<unsigned>& providerTypes, const QStringList& valid)>;
    void processPreferredProviderForAddresses(const QStringList& addresses, PreferredProviderCompletion completion);
    // The choice itself: the preferred type or -1, and its valid addresses.
    int processValidMessagingInfoForAddresses(const QStringList& addresses,
                                              const QHash<unsigned, QStringList>& validAddresses,
                                              QStringList* validForPreferred);

protected:
    VQX3QIBConversationStarting() = default;
    ~VQX3QIBConversationStarting() = default;

private:
    VQX3QIBMessagingManager& messagingManager();
    const VQX3QIBMessagingManager& messagingManager() const;

    // The checks of a one-to-one cloud conversation's address, kept while they run.
    QList<std::shared_ptr<VQX3QIBAddressValidator>> m_pendingValidators;
};
