// The messaging manager's ways into a conversation with someone: from contacts (their
// common drafts, their common active conversations, or a new conversation), from bare
// addresses, and direct messaging, which first finds the provider that reaches the
// addresses. A new conversation is created on the messaging service, gets its
// participants and is started on the server; only then does it open in the messaging
// window.
#include "VQX3QIBConversationStarting.h"

#include "VQX3QIBMessagingManager.h"

#include "VQX3MessagingParticipant.h"
#include "VQX3MessagingTypeConverter.h"
#include "VQX3QIBAddressValidator.h"
#include "VQX3QIBAddressesValidatorManager.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QSet>

#include <algorithm>

namespace {
// Translates the provider type used by the messaging classes into the one the messaging service
// expects. The calls to the service below that take a type go through it; passing the untranslated
// number would address the wrong provider wherever the two numberings differ.
unsigned startingSdkType(unsigned type) {
    return VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(type);
}
// Keeps order and duplicates, so the result has as many entries as the input.
QStringList loweredAddresses(const QStringList& addresses) {
    QStringList result;
    for (const auto& address : addresses) {
        result.append(address.toLower());
    }
    return result;
}
// For log lines only. Contacts with the ids 4 and 8 give "(4, 8)", an empty list gives "()", and a
// null contact shows as "(null)" instead of being dereferenced.
QString contactsDescription(const QList<VQX3ContactPtr>& contacts) {
    QStringList ids;
    for (const auto& contact : contacts) {
        ids.append(contact ? contact->contactId() : QStringLiteral("(null)"));
    }
    return QStringLiteral("(%1)").arg(ids.join(QStringLiteral(", ")));
}

} // namespace

// --- Starting with contacts or addresses ---------------------------------------------------

void VQX3QIBConversationStarting::startMessagingForProviderType(
    unsigned providerType, const QStringList& addresses, const QList<VQX3ContactPtr>& contacts, const QString& subject,
    bool shouldMatchSubject, const QString& entryMessage, const QUrl& messageSentCallbackURL, bool preferCreateNew) {
    // The cases are tried in a fixed order: a wanted new conversation, then contacts, then bare
    // addresses, then nothing at all. Contacts win over addresses, which then serve only to create
    // a conversation if no common one exists. Subject, entry message and callback URL take effect
    // only in the branch for bare addresses.
    VQX3Log::debug(QStringLiteral("[%@] Start conversation for provider type: %d, address count: %d, contacts: %@, "
                                  "preferCreateNew: %d. { Called from: %@ }"),
                   VQX3QIBMessagingManager::ClassName, int(providerType), int(addresses.size()),
                   contactsDescription(contacts), preferCreateNew, VQX3QIBMessagingManager::ClassName);
    const QStringList lower = loweredAddresses(addresses);
    // The wish for a new conversation counts only where the provider allows several with the same
    // people. Otherwise the call goes on as if it had not been made, and an existing conversation
    // may be opened.
    if (preferCreateNew &&
        messagingManager().limitsForProviderType(providerType)->allowsMultipleConversationsWithSameContacts()) {
        createConversationForProviderType(providerType, lower, contacts, {}, {}, {});
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Will try to open existing conversation. { Called from: %@ }"),
                   VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
    if (!contacts.isEmpty()) {
        // Drafts come first because they can be looked up at once among the conversations the
        // manager holds, with no request to the service. The result is a set, so with several
        // common drafts it is not defined which one opens.
        const auto drafts = commonDraftsForContacts(contacts, providerType);
        if (!drafts.isEmpty()) {
            messagingManager().openConversationWindowForConversation(*drafts.begin());
            return;
        }
        const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
        // The answer arrives on a later turn, after this method has returned. The callback
        // therefore holds the manager weakly and owns copies of the addresses and contacts it may
        // need for creating a conversation.
        retrieveCommonConversationsForContacts(
            contacts, providerType,
            [weak, providerType, lower, contacts](const QList<std::shared_ptr<VQX3MessagingConversation>>& found) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (!found.isEmpty()) {
                    self->openConversationWindowForConversation(found.first());
                } else {
                    self->createConversationForProviderType(providerType, lower, contacts, {}, {}, {});
                }
            });
        return;
    }
    if (!lower.isEmpty()) {
        // Unset means the caller did not ask for the subject to match. When it did, the optional
        // is set even for a null subject, so "any subject" and "no subject" stay apart.
        std::optional<QString> matchSubject;
        if (shouldMatchSubject) {
            matchSubject = subject.isNull() ? QStringLiteral("") : subject;
        }
        const auto found = messagingManager().conversationsForAddresses(lower, providerType, matchSubject);
        if (!found.isEmpty()) {
            auto conversation = found.first();
            // Only a non-empty message replaces the entry text, so reopening a conversation
            // without one leaves what the user may have typed there.
            if (!entryMessage.isEmpty()) {
                conversation->setEntryMessage(entryMessage);
            }
            if (messageSentCallbackURL.isValid()) {
                conversation->setMessageSentCallbackURL(messageSentCallbackURL);
            }
            messagingManager().openConversationWindowForConversation(conversation);
            return;
        }
        createConversationForProviderType(providerType, lower, {}, subject, entryMessage, messageSentCallbackURL);
        return;
    }
    // Neither contacts nor addresses: the conversation is created with the user alone.
    // didAddParticipants() then sees a requested count of 0 and opens the window so that people
    // can be added there.
    createConversationForProviderType(providerType, {}, {}, {}, {}, {});
}

void VQX3QIBConversationStarting::createConversationForProviderType(unsigned providerType, const QString& address,
                                                                    const VQX3ContactPtr& contact) {
    if (address.isEmpty()) {
        VQX3Log::error(QStringLiteral("[%@] Address is nil. { Called from: %@ }"), VQX3QIBMessagingManager::ClassName,
                       VQX3QIBMessagingManager::ClassName);
        return;
    }
    // A null contact becomes an empty list, not a list holding null, so the code further on can
    // tell "no contact" by the list alone.
    createConversationForProviderType(providerType, QStringList{address},
                                      contact ? QList<VQX3ContactPtr>{contact} : QList<VQX3ContactPtr>(), {}, {}, {});
}

// Decides whether the address must be validated before anything is created. One cloud address with
// one contact is checked; two cloud addresses, or a conversation of another provider, go straight
// to creation. On the checked path the method returns before the conversation exists, and a
// refused address ends in an alert with nothing created on the service.
void VQX3QIBConversationStarting::createConversationForProviderType(unsigned providerType, const QStringList& addresses,
                                                                    const QList<VQX3ContactPtr>& contacts,
                                                                    const QString& subject, const QString& entryMessage,
                                                                    const QUrl& messageSentCallbackURL) {
    if (providerType != unsigned(VQX3MessagingProviderType::Cloud) || contacts.size() >= 2 || addresses.size() >= 2) {
        createConversationForProviderTypeWithoutChecks(providerType, addresses, contacts, subject, entryMessage,
                                                       messageSentCallbackURL);
        return;
    }
    // A cloud conversation with one person: its address is checked first.
    auto validator = VQX3QIBAddressValidator::create(addresses, 1, messagingManager().configFactory(),
                                                     messagingManager().shared_from_this());
    // This list owns the validator while its request runs. The callback has only a weak pointer to
    // it; a strong one would make the validator and its own handler keep each other alive.
    m_pendingValidators.append(validator);
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    const std::weak_ptr<VQX3QIBAddressValidator> weakValidator = validator;
    // Null when no contact was given; the alert text below depends on that.
    const VQX3ContactPtr contact = contacts.value(0);
    validator->requestFullValidationWithCompletionHandler([weak, weakValidator, addresses, contacts, contact, subject,
                                                           entryMessage,
                                                           messageSentCallbackURL](const QStringList& valid) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Dropped on a later turn: the validator is still finishing its call.
        if (auto finished = weakValidator.lock()) {
            self->m_pendingValidators.removeAll(finished);
            dispatchMain([finished] {});
        }
        // The counts must agree: 1 address asked and 1 valid creates the conversation, 1 asked and
        // 0 valid shows the alert. With no address at all, 0 equals 0 and the creation goes ahead.
        if (valid.size() == addresses.size()) {
            self->createConversationForProviderTypeWithoutChecks(1, addresses, contacts, subject, entryMessage,
                                                                 messageSentCallbackURL);
            return;
        }
        const QString message =
            contact ? VQX3LocalizedString("VQX3QIBContactHasNoValidMessagingAddress",
                                          "%@ does not have a valid messaging address.")
                          .replace(QStringLiteral("%@"), contact->contactDisplayForCase(0, 0))
                    : VQX3LocalizedString("VQX3QIBIncorrectAddress", "Participant address is incorrect");
        self->alertHandler().showAlertWithTitle(VQX3LocalizedString("VQX3QIBErrorTitle", "Messaging Error"), message);
    });
}

// Searches the conversations the manager already holds and makes no request. A draft counts only
// if it has a one-to-one participant and the contact matches that participant; a null contact
// gives an empty list.
QList<std::shared_ptr<VQX3MessagingConversation>>
VQX3QIBConversationStarting::draftConversationsForContact(const VQX3ContactPtr& contact) const {
    QList<std::shared_ptr<VQX3MessagingConversation>> drafts;
    if (!contact) {
        return drafts;
    }
    for (const auto& conversation : messagingManager().conversationsById()) {
        if (!conversation->isDraft()) {
            continue;
        }
        const auto participant = conversation->p2pMessagingParticipant();
        if (participant && contact->isEqualToMessagingParticipant(*participant)) {
            drafts.append(conversation);
        }
    }
    return drafts;
}

// The same lookup narrowed to one provider type, compared with the type of the conversation
// itself.
QList<std::shared_ptr<VQX3MessagingConversation>>
VQX3QIBConversationStarting::draftConversationsForContact(const VQX3ContactPtr& contact, unsigned providerType) const {
    auto drafts = draftConversationsForContact(contact);
    drafts.removeIf([providerType](const auto& conversation) { return conversation->providerType() != providerType; });
    return drafts;
}

// Intersects the drafts of the contacts. If the first contact has drafts d1 and d2 and the second
// has d2 and d3, only d2 is left. One contact without drafts, or a null contact, empties the
// result, and so does an empty contact list. Conversations are compared by pointer, which works
// because each lookup draws on the same objects held by the manager.
QSet<std::shared_ptr<VQX3MessagingConversation>>
VQX3QIBConversationStarting::commonDraftsForContacts(const QList<VQX3ContactPtr>& contacts,
                                                     unsigned providerType) const {
    QSet<std::shared_ptr<VQX3MessagingConversation>> common;
    bool first = true;
    for (const auto& contact : contacts) {
        const auto drafts = draftConversationsForContact(contact, providerType);
        const QSet<std::shared_ptr<VQX3MessagingConversation>> set(drafts.begin(), drafts.end());
        // The first contact has to fill the set: intersecting with the initial empty set would
        // leave it empty whatever the drafts are.
        if (first) {
            common = set;
            first = false;
        } else {
            common.intersect(set);
        }
    }
    return common;
}

// Sends one request per contact, without waiting for one before the next, and intersects the
// answers as they arrive. The completion gets the common conversations on a later turn of the main
// queue. A contact whose request failed does not narrow the result, so an empty list can mean
// either nothing in common or that no request succeeded.
void VQX3QIBConversationStarting::retrieveCommonConversationsForContacts(
    const QList<VQX3ContactPtr>& contacts, unsigned providerType,
    std::function<void(const QList<std::shared_ptr<VQX3MessagingConversation>>&)> completion) {
    if (!completion) {
        VQX3Log::error(QStringLiteral("[%@] Completion for returning result is nil. Skipping retrieving "
                                      "conversations. { Called from: %@ }"),
                       VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
        return;
    }
    // Shared by the callbacks of the requests and freed with the last of them. The counter and the
    // list have no lock, so the answers must not arrive on several threads at once.
    struct Group {
        int pending = 0;
        // Tells "no answer yet" from "nothing in common". If the first contact has no
        // conversations, the common list is empty but narrowed; without this flag the answer for
        // the second contact would be taken as a fresh start and wrongly reported as common.
        bool narrowed = false;
        QList<std::shared_ptr<VQX3MessagingConversation>> common;
        std::function<void(const QList<std::shared_ptr<VQX3MessagingConversation>>&)> completion;
        void leave() {
            if (--pending == 0) {
                // The block owns copies of the completion and the list, so it does not matter that
                // the group may be gone when it runs.
                dispatchMain([completion = completion, common = common] { completion(common); });
            }
        }
    };
    auto group = std::make_shared<Group>();
    group->completion = std::move(completion);
    // A request can be answered before the call that makes it returns, as happens when retrieval
    // is not allowed. With two such contacts the count runs 1, 2, 1, 2, 1 and reaches 0 only at
    // the last leave(). Starting from 0, the first answer would already finish the group with the
    // second contact not yet asked.
    group->pending = 1; // held until every request is made
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    for (const auto& contact : contacts) {
        ++group->pending;
        getAllConversationForContact(
            contact, providerType,
            [weak, group, contact](const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& found,
                                   const std::optional<Error>& error) {
                // Without the manager the group is not left, so the count never reaches 0 and the
                // completion is not called. Callers must not count on an answer after the manager
                // is gone.
                if (!weak.lock()) {
                    return;
                }
                QStringList identifiers;
                for (const auto& conversation : found.value_or(QList<std::shared_ptr<VQX3MessagingConversation>>())) {
                    identifiers.append(conversation ? conversation->conversationId() : QStringLiteral("(null)"));
                }
                VQX3Log::debug(QStringLiteral("[%@] Retrieved conversations: %@ for contact: %@ error: %@"),
                               VQX3QIBMessagingManager::ClassName,
                               found ? QStringLiteral("(%1)").arg(identifiers.join(QStringLiteral(", ")))
                                     : QStringLiteral("(null)"),
                               contact ? contact->contactId() : QStringLiteral("(null)"),
                               error ? error->description() : QStringLiteral("(null)"));
                if (found && !error) {
                    if (!group->narrowed) {
                        group->common = *found;
                        group->narrowed = true;
                    } else {
                        // With c1 and c2 from the first answer and c2 and c3 from this one, c2
                        // remains. The order is that of the first successful answer. The
                        // comparison is by pointer, so it depends on the manager giving the same
                        // object for the same conversation each time.
                        group->common.removeIf(
                            [&](const auto& conversation) { return !found->contains(conversation); });
                    }
                }
                group->leave();
            });
    }
    // Gives back the initial hold. With an empty contact list this is the only leave(), and the
    // completion still gets its empty list.
    group->leave();
}

namespace {
// One request for a contact's active conversations: its own watcher and completion.
class ContactConversationsRequest : public KXDataRetrievalWatcherOfDelegate<KXMessagingConversation>,
                                    public std::enable_shared_from_this<ContactConversationsRequest> {
public:
    using Completion = VQX3QIBMessagingManager::ConversationsCompletion;
    // The watcher is made here, but registering as its delegate is left to the caller: that takes
    // a shared pointer to the request, which does not exist yet while the constructor runs.
    ContactConversationsRequest(std::weak_ptr<VQX3QIBMessagingManager> manager, Completion completion)
        : m_manager(std::move(manager)), m_completion(std::move(completion)),
          m_watcher(std::make_shared<KXConversationWatcher>()) {}
    std::shared_ptr<KXConversationWatcher> watcher() const { return m_watcher; }
    // Kept alive by itself until its watcher answered.
    std::shared_ptr<ContactConversationsRequest> self;

    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXConversationWatcher>& watcher) override {
        // Moving the pointer into a local breaks the cycle of the request owning itself, yet keeps
        // it alive to the end of this call. Simply resetting the member could destroy the object
        // while its own method is still running.
        auto keep = std::move(self);
        auto snapshot = watcher->snapshot();
        // Oldest latest entry first. The sort is stable, so conversations with equal dates keep
        // the order of the snapshot, and the filters below do not change the order.
        std::stable_sort(snapshot.begin(), snapshot.end(),
                         [](const auto& a, const auto& b) { return a->latestEntryDate() < b->latestEntryDate(); });
        QList<std::shared_ptr<VQX3MessagingConversation>> result;
        auto manager = m_manager.lock();
        for (const auto& conversation : snapshot) {
            // Lets through only active, open one-to-one conversations. The participant count
            // excludes those with fewer than two people, where nobody is there to talk to.
            if (!conversation || conversation->isMultiParty() || !conversation->isActive() ||
                conversation->isClosed() || conversation->participants().size() < 2) {
                continue;
            }
            // If the manager has gone, nothing can be wrapped and the answer is an empty list
            // rather than an error.
            if (manager) {
                if (auto wrapped = manager->messagingConversationForConversation(conversation)) {
                    result.append(wrapped);
                }
            }
        }
        answer(result, std::nullopt);
    }
    void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXConversationWatcher>&,
                                              const Error& error) override {
        // The same release as on success; both ways out must do it, or the request would never be
        // freed.
        auto keep = std::move(self);
        answer(std::nullopt, error);
    }

private:
    void answer(const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& list,
                const std::optional<Error>& error) {
        // Empties the member before calling, so the completion runs at most once, even if the call
        // leads back here. An empty completion is passed over.
        if (auto completion = std::exchange(m_completion, nullptr)) {
            completion(list, error);
        }
    }
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
    Completion m_completion;
    std::shared_ptr<KXConversationWatcher> m_watcher;
};
} // namespace

// Retrieves the active one-to-one conversations of a contact over all providers. When retrieval is
// not allowed or the contact has no counterpart on the service, the completion is called with an
// error before this method returns, so callers must be ready for an answer during the call itself.
void VQX3QIBConversationStarting::getAllConversationForContact(const VQX3ContactPtr& contact,
                                                               ConversationsCompletion completion) {
    if (!messagingManager().retrieveConversationAllowedForAnyProvider() || !contact || !contact->kxContact()) {
        if (completion) {
            completion(std::nullopt, KXMakeError(17));
        }
        return;
    }
    auto request =
        std::make_shared<ContactConversationsRequest>(messagingManager().weak_from_this(), std::move(completion));
    // From here the request owns itself, because nothing else in this method outlives the call.
    // The cycle ends only when one of the two watcher callbacks moves the pointer out; a new way
    // of ending the request would have to do the same.
    request->self = request;
    // Registered before the retrieval starts, so that an answer that comes at once is not missed.
    request->watcher()->addDelegate(request);
    messagingManager().messagingService()->retrieveActiveConversationsForContact(contact->kxContact(),
                                                                                 request->watcher());
}

// Asks for the conversations of all providers and filters the answer, as the request itself takes
// no provider type. A missing list is handed on with its error. A list that becomes empty through
// the filter still counts as success, which lets the intersection in
// retrieveCommonConversationsForContacts() end up empty.
void VQX3QIBConversationStarting::getAllConversationForContact(const VQX3ContactPtr& contact, unsigned providerType,
                                                               ConversationsCompletion completion) {
    getAllConversationForContact(contact,
                                 [providerType, completion = std::move(completion)](
                                     const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& found,
                                     const std::optional<Error>& error) {
                                     if (!completion) {
                                         return;
                                     }
                                     if (!found) {
                                         completion(found, error);
                                         return;
                                     }
                                     QList<std::shared_ptr<VQX3MessagingConversation>> ofType;
                                     for (const auto& conversation : *found) {
                                         if (conversation->providerType() == providerType) {
                                             ofType.append(conversation);
                                         }
                                     }
                                     completion(ofType, error);
                                 });
}

// --- Creating on the service, adding participants, starting on the server ------------------

std::shared_ptr<VQX3MessagingConversation> VQX3QIBConversationStarting::createConversationForProviderTypeWithoutChecks(
    unsigned providerType, const QStringList& addresses, const QList<VQX3ContactPtr>& contacts, const QString& subject,
    const QString& entryMessage, const QUrl& messageSentCallbackURL) {
    VQX3Log::debug(QStringLiteral("[%@] Create conversation without checks. { Called from: %@ }"),
                   VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
    // Null is returned only when there is no service or the service gives no usable conversation.
    // Otherwise the conversation is returned at once, while its participants are still being added
    // and before it has been started; didAddParticipants() decides later what becomes of it.
    if (!messagingManager().messagingService()) {
        return nullptr;
    }
    // The given addresses, then the user's own, each once in its first place.
    QStringList participants;
    // The comparison is case-sensitive, so two spellings of one address would both stay.
    // startMessagingForProviderType() lowers the case of its addresses before they get here.
    const auto addOnce = [&participants](const QString& address) {
        if (!participants.contains(address)) {
            participants.append(address);
        }
    };
    for (const auto& address : addresses) {
        addOnce(address);
    }
    const QString selfAddress =
        messagingManager().messagingService()->selfAddressForProviderType(int(startingSdkType(providerType)));
    // A missing own address is logged but does not stop the creation; the requested count below
    // takes it into account.
    if (selfAddress.isEmpty()) {
        VQX3Log::error(QStringLiteral("[%@] self address is nil"), VQX3QIBMessagingManager::ClassName);
    } else {
        addOnce(selfAddress);
    }
    VQX3Log::debug(QStringLiteral("[%@] Create conversation with provider type: %d address count: %d from contacts: "
                                  "%@. { Called from: %@ }"),
                   VQX3QIBMessagingManager::ClassName, int(providerType), int(participants.size()),
                   contactsDescription(contacts), VQX3QIBMessagingManager::ClassName);
    auto kxConversation = messagingManager().messagingService()->createConversation(int(startingSdkType(providerType)));
    // The service can hand back an object with an empty id. It counts as a failure, since the
    // conversation is later opened by its id.
    if (!kxConversation || kxConversation->conversationId().isEmpty()) {
        VQX3Log::error(QStringLiteral("[%@] Error: created conversation has nil id! You are probably trying to create "
                                      "a conversation for an unavialable messaging service (provider).. { Called "
                                      "from: %@ }"),
                       VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
        return nullptr;
    }
    auto conversation = messagingManager().messagingConversationForConversation(kxConversation);
    // Entry message and callback URL are set before the asynchronous steps begin, so they are in
    // place whenever the window opens.
    if (!entryMessage.isEmpty()) {
        conversation->setEntryMessage(entryMessage);
    }
    if (messageSentCallbackURL.isValid()) {
        conversation->setMessageSentCallbackURL(messageSentCallbackURL);
    }
    // Named before the notification, so that a list that refreshes on it can show a name. The name
    // is worked out again once the participants have been added.
    conversation->updateConversationName();
    NotificationCenter::defaultCenter().post(VQX3QIBMessagingManager::DidUpdateConversationsListNotification);
    // Where participants may not be added, the conversation is handed back as it is: it is neither
    // started nor opened from here.
    if (!kxConversation->addParticipantsCapability()->allowed()) {
        return conversation;
    }
    // Only the other people count as asked for: the user is always let in.
    const int requested = int(participants.size()) - (selfAddress.isEmpty() ? 0 : 1);
    // With the addresses a and b and the own address s, the list holds 3 entries and 2 are
    // requested. With no addresses, or with s as the only one given, 1 minus 1 leaves 0, which
    // later means an empty conversation to open, not a refusal.
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    const std::weak_ptr<VQX3MessagingConversation> weakConversation = conversation;
    conversation->addParticipantsWithAddresses(
        participants, contacts,
        [weak, weakConversation, contacts, subject,
         requested](const QList<std::shared_ptr<KXMessagingParticipant>>& added, const std::optional<Error>& error) {
            auto self = weak.lock();
            auto strong = weakConversation.lock();
            // If the manager or the conversation has gone in the meantime, there is nothing left
            // to name, start or remove.
            if (!self || !strong) {
                return;
            }
            strong->updateConversationName();
            self->didAddParticipants(strong, contacts, subject, requested, added, error);
        });
    return conversation;
}

// Settles a new conversation once its participants have been answered for. An error removes it, a
// request for nobody opens it unstarted, and enough people let in start it. If too few were let
// in, it is removed with an alert, or the user is first asked about checking addresses in advance.
void VQX3QIBConversationStarting::didAddParticipants(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                     const QList<VQX3ContactPtr>& contacts, const QString& subject,
                                                     int requestedCount,
                                                     const QList<std::shared_ptr<KXMessagingParticipant>>& added,
                                                     const std::optional<Error>& error) {
    if (!conversation) {
        return;
    }
    // The service lets go of it; its retrieval then reports it removed.
    const auto removeFromService = [this, conversation] {
        // Captures this without a weak pointer, so it may be used only while this method runs. The
        // alert callback further down comes later and does the removal through its own locked
        // pointers.
        if (messagingManager().messagingService() && conversation->conversation()) {
            messagingManager().messagingService()->removeConversation(conversation->conversation(), {});
        }
    };
    // Checked ahead of the requested count, so a conversation for nobody is removed too if adding
    // its participants failed.
    if (error) {
        // The conversation has already shown the error of adding its participants.
        VQX3Log::error(QStringLiteral("[%@] Failed to create conversation: %@"), VQX3QIBMessagingManager::ClassName,
                       error->description());
        removeFromService();
        return;
    }
    if (requestedCount == 0) {
        // Nobody was asked for, so nobody was refused and there is nothing to start
        // yet: the user adds people in the messaging window.
        messagingManager().openConversationWindowForConversation(conversation);
        return;
    }
    // The added list includes the user. For providers other than cloud, a single entry therefore
    // means that the user got in alone, and two are needed to start; for cloud one is enough. It
    // need not be everybody: with 3 people requested and 1 let in beside the user, the size is 2
    // and the conversation starts.
    if (!added.isEmpty() && (conversation->isProviderType(VQX3MessagingProviderType::Cloud) || added.size() >= 2)) {
        startConversation(conversation, contacts, subject);
        return;
    }
    const auto factory = messagingManager().configFactory();
    const auto config = factory ? factory->currentConfig() : nullptr;
    // A missing factory or configuration counts as validation being off, which can lead to the
    // question below.
    const bool validationOn = config && config->contacts().messagingAddressValidation();
    // Either the check is already on or the user has declined it before. In both cases the
    // question is settled, so the refusal is reported directly and the conversation removed.
    if (validationOn || VQX3UserDefaultsUtil::qibAddressValidationManualOptOut()) {
        removeFromService();
        messagingManager().alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
            VQX3LocalizedString("VQX3QIBIncorrectAddress", "Participant address is incorrect"));
        return;
    }
    // Never asked: may the contacts' addresses be checked in advance?
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    const std::weak_ptr<VQX3MessagingConversation> weakConversation = conversation;
    // The conversation stays on the service, unstarted, while the question is open; the answer
    // decides whether it starts or goes. The callback holds it weakly, so an alert left open does
    // not keep it alive.
    messagingManager().alertHandler().showAlertWithTitle(
        VQX3LocalizedString("VQX3QIBMessagingManager.validationPopupTitle",
                            "Vornu Lorimel would Like to Access Your Contacts"),
        VQX3LocalizedString("VQX3QIBMessagingManager.validationPopupDescription",
                            "To improve your experience, your contacts will be checked in advance to determine which "
                            "have valid messaging addresses. To change this option later, go to Contact Preferences."),
        QStringList{VQX3LocalizedString("VQX3QIBMessagingManager.validationPopupAllow", "Allow Access"),
                    VQX3LocalizedString("VQX3QIBMessagingManager.validationPopupDontAllow", "Don't Allow")},
        VQX3MainWindowIdentifier, QString(), [weak, weakConversation, contacts, subject](qint64 index) {
            auto self = weak.lock();
            auto conversation = weakConversation.lock();
            if (!self || !conversation) {
                return;
            }
            // The index follows the order of the button list above: 0 is "Allow Access", and any
            // other value is treated as a refusal. Reordering the buttons without changing this
            // test would swap the two answers.
            if (index == 0) {
                const auto factory = self->configFactory();
                if (const auto config = factory ? factory->currentConfig() : nullptr) {
                    config->contacts().setMessagingAddressValidation(true);
                    // A failed save is only logged: the setting still holds in the current
                    // configuration, and the conversation goes on.
                    if (!config->save()) {
                        VQX3Log::error(QStringLiteral("[%@] The local preferences could not be saved"),
                                       VQX3QIBMessagingManager::ClassName);
                    }
                }
                // Posted after the setting has been changed, so that observers who read the
                // configuration find the new value.
                NotificationCenter::defaultCenter().post(VQX3ConfigDidChangeQIBAddressValidationNotification);
                self->startConversation(conversation, contacts, subject);
                return;
            }
            // Don't Allow: the conversation goes and the question is not asked again.
            if (self->messagingService() && conversation->conversation()) {
                self->messagingService()->removeConversation(conversation->conversation(), {});
            }
            // This is the flag tested before the question is asked. From now on a refused address
            // leads straight to the alert about an incorrect address.
            VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(true);
        });
}

// Starts the conversation on the server and opens its window only once that has succeeded. The
// contacts are used for the log line alone.
void VQX3QIBConversationStarting::startConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                    const QList<VQX3ContactPtr>& contacts, const QString& subject) {
    if (!conversation) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Start conversation: %@ with contacts: %@ subject: %@"),
                   VQX3QIBMessagingManager::ClassName, conversation->conversationId(), contactsDescription(contacts),
                   subject);
    // A conversation that may not be started is left as it is, with no alert and no window.
    if (!conversation->startAllowed()) {
        return;
    }
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    const std::weak_ptr<VQX3MessagingConversation> weakConversation = conversation;
    conversation->startWithCompletionHandler([weak, weakConversation, subject](const std::optional<Error>& error) {
        auto self = weak.lock();
        auto conversation = weakConversation.lock();
        if (!self || !conversation) {
            return;
        }
        // The error is shown and the window stays closed. The conversation is not removed from the
        // service here, unlike after a failure to add participants.
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Failed to start conversation: %@"), VQX3QIBMessagingManager::ClassName,
                           error->description());
            self->alertHandler().handleError(*error);
            return;
        }
        // The subject is set only after the start has succeeded; an empty one is not sent.
        if (!subject.isEmpty()) {
            conversation->changecConversationSubject(subject);
        }
        self->openConversationWindowForConversationId(conversation->conversationId());
    });
}

// --- Direct messaging -------------------------------------------------------------------

int VQX3QIBConversationStarting::processValidMessagingInfoForAddresses(
    const QStringList& addresses, const QHash<unsigned, QStringList>& validAddresses, QStringList* validForPreferred) {
    // Picks the provider that reaches the most of the addresses; -1 means that none reaches even
    // one. For the addresses a and b, a first provider reaching only a gives way to a second
    // reaching both.
    int preferred = -1;
    int best = 0;
    QStringList bestList;
    for (unsigned type : messagingManager().prioritizedAvailableProviderTypes()) {
        auto limits = messagingManager().limitsForProviderType(type);
        // A provider with too few places is passed over however many addresses it reaches. With a
        // maximum of 5, a list of 5 addresses is accepted and one of 6 is not.
        if (limits->participantCountLimited() && limits->maxParticipantCount() < unsigned(addresses.size())) {
            continue;
        }
        // A provider missing from the map yields an empty list and so cannot be chosen.
        const QStringList valid = validAddresses.value(type);
        QStringList reached;
        for (const auto& address : addresses) {
            // Collects the addresses in the spelling and order they were asked for, duplicates
            // included. That keeps the count comparable with the size of the asked list: a given
            // twice and valid once counts as 2 of 2.
            if (valid.contains(address, Qt::CaseInsensitive)) {
                reached.append(address);
            }
        }
        // Strictly greater, so on a tie the provider earlier in the priority order keeps its
        // place.
        if (reached.size() > best) {
            best = int(reached.size());
            preferred = int(type);
            bestList = reached;
        }
        // No later provider can do better than reaching every address, so the search ends here.
        if (best == addresses.size()) {
            break;
        }
    }
    // A caller interested only in the provider can pass null. Otherwise the list is cut to one
    // entry per address, keeping the first spelling: "Ann" and "ann" leave "Ann".
    if (validForPreferred) {
        // Addresses are the same in any letter case.
        QStringList unique;
        for (const auto& address : std::as_const(bestList)) {
            if (!unique.contains(address, Qt::CaseInsensitive)) {
                unique.append(address);
            }
        }
        *validForPreferred = unique;
    }
    return preferred;
}

// Has the addresses validated with the providers and hands the completion three things: the
// preferred provider or -1, the providers with at least one valid address, and the addresses the
// preferred one reaches. If the manager has gone by the time the validation ends, the completion
// is not called.
void VQX3QIBConversationStarting::processPreferredProviderForAddresses(const QStringList& addresses,
                                                                       PreferredProviderCompletion completion) {
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    messagingManager().qibAddressesValidatorManager()->validateAddresses(
        addresses,
        [weak, addresses, completion = std::move(completion)](const VQX3QIBAddressesValidatorManager::Result& result) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            QList<unsigned> types;
            QStringList encoded;
            for (auto it = result.begin(); it != result.end(); ++it) {
                // Providers without a valid address are left out of the types but still appear in
                // the log line, which shows the number of valid addresses for each.
                if (!it.value().isEmpty()) {
                    types.append(it.key());
                }
                encoded.append(QStringLiteral("%1: %2").arg(it.key()).arg(it.value().size()));
            }
            VQX3Log::debug(QStringLiteral("[%@] processPreferredProviderForAddresses: use "
                                          "messagingProviderTypeToValidAddressesMap = %@. { Called from: %@ }"),
                           VQX3QIBMessagingManager::ClassName, encoded.join(QStringLiteral(", ")),
                           VQX3QIBMessagingManager::ClassName);
            QStringList valid;
            const int preferred = self->processValidMessagingInfoForAddresses(addresses, result, &valid);
            VQX3Log::debug(QStringLiteral("[%@] processPreferredProviderForAddresses: use preferredProviderType = "
                                          "%d. { Called from: %@ }"),
                           VQX3QIBMessagingManager::ClassName, preferred, VQX3QIBMessagingManager::ClassName);
            VQX3Log::debug(QStringLiteral("[%@] processPreferredProviderForAddresses: "
                                          "validAddressesForPreferredProvider = %@. { Called from: %@ }"),
                           VQX3QIBMessagingManager::ClassName,
                           VQX3QIBAddressValidator::confidentialAddressesForAddresses(valid).join(QStringLiteral(", ")),
                           VQX3QIBMessagingManager::ClassName);
            if (completion) {
                completion(preferred, types, valid);
            }
        });
}

// Finds the provider first and only then hands over to startMessagingForProviderType(). The first
// value given to the completion tells whether a provider was found, not whether a conversation was
// started; for that the caller has to look at the valid addresses as well.
void VQX3QIBConversationStarting::startDirectMessagingWithAddresses(const QStringList& addresses,
                                                                    const QString& subject, const QString& message,
                                                                    const QUrl& messageSentCallbackURL,
                                                                    bool forceCreation,
                                                                    DirectMessagingCompletion completion) {
    VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddresses: Calling "
                                  "qibAddressesValidatorManager.validateAddress %@. { Called from: %@ }"),
                   VQX3QIBMessagingManager::ClassName,
                   VQX3QIBAddressValidator::confidentialAddressesForAddresses(addresses).join(", "),
                   VQX3QIBMessagingManager::ClassName);
    const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
    processPreferredProviderForAddresses(
        addresses,
        [weak, addresses, subject, message, messageSentCallbackURL, forceCreation,
         completion = std::move(completion)](int preferred, const QList<unsigned>& types, const QStringList& valid) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (preferred < 0) {
                VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddresses: Address validation failed. "
                                              "Cannot find suitable IM provider.. { Called from: %@ }"),
                               VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
                if (completion) {
                    completion(false, types, valid);
                }
                return;
            }
            // With 3 different addresses and 2 of them reached, nothing starts unless creation is
            // forced. A forced start passes on all 3, not just the 2 that were found valid.
            if (addresses.size() == valid.size() || forceCreation) {
                VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddresses: use preferredProviderType = "
                                              "%d. { Called from: %@ }"),
                               VQX3QIBMessagingManager::ClassName, preferred, VQX3QIBMessagingManager::ClassName);
                // No contacts are passed and a new conversation is not preferred, so an existing
                // one with the same addresses is looked for first. The subject has to match as
                // well, so a different subject does not by itself bring up a conversation held
                // under another one.
                self->startMessagingForProviderType(unsigned(preferred), addresses, {}, subject, true, message,
                                                    messageSentCallbackURL, false);
            } else {
                VQX3Log::debug(QStringLiteral("[%@] startDirectMessagingWithAddresses: Address validation failed. "
                                              "Cannot find all addresses.. { Called from: %@ }"),
                               VQX3QIBMessagingManager::ClassName, VQX3QIBMessagingManager::ClassName);
            }
            // Called right after the start was requested: creating the conversation, adding its
            // participants and opening the window may still be going on.
            if (completion) {
                completion(true, types, valid);
            }
        });
}

// Valid only because the object is in fact a messaging manager, the class that derives from this
// one. It must not be used while the base part is being constructed or destroyed, when the derived
// object does not exist.
VQX3QIBMessagingManager& VQX3QIBConversationStarting::messagingManager() {
    return static_cast<VQX3QIBMessagingManager&>(*this);
}

// The const form is needed by the draft lookups, which are const methods.
const VQX3QIBMessagingManager& VQX3QIBConversationStarting::messagingManager() const {
    return static_cast<const VQX3QIBMessagingManager&>(*this);
}
