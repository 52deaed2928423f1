// The actions of a conversation that change it on the server: starting, leaving or
// giving up a draft, read marking, the last access, the subject and participants.
// Each checks the SDK capability first; completions hold the conversation weakly.

#include "VQX3MessagingConversation.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
// Holds the one presenter that setErrorPresenter() writes and presentError() reads. It is returned
// by reference, so an assignment to it takes effect for every conversation, not for a single
// object.
std::function<void(const Error&)>& errorPresenter() {
    static SharedSlot<std::function<void(const Error&)>> presenter;
    return *presenter;
}

void logCalled(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QString::fromLatin1(method));
}
} // namespace

void VQX3MessagingConversation::setErrorPresenter(std::function<void(const Error&)> presenter) {
    errorPresenter() = std::move(presenter);
}

// Needs no conversation object, so completions that kept only a weak pointer can call it. An
// installed presenter takes the place of the alert handler; setting an empty function brings the
// alert handler back.
void VQX3MessagingConversation::presentError(const Error& error) {
    if (errorPresenter()) {
        errorPresenter()(error);
    } else {
        VQX3AlertHandler::sharedInstance().handleError(error);
    }
}

bool VQX3MessagingConversation::startAllowed() const {
    return m_conversation && m_conversation->startCapability()->allowed();
}

// False without an SDK conversation, so a caller that got true may use m_conversation without a
// null check of its own; changecConversationSubject() relies on this.
bool VQX3MessagingConversation::canChangeSubject() const {
    return m_conversation && m_conversation->updateSubjectCapability()->allowed();
}

bool VQX3MessagingConversation::canAddParticipants() const {
    return m_conversation && m_conversation->addParticipantsCapability()->allowed();
}

// The completion goes to the SDK as it is. Without an SDK conversation it is dropped and never
// runs.
void VQX3MessagingConversation::startWithCompletionHandler(KXMessagingCompletion completion) {
    if (m_conversation) {
        m_conversation->startWithCompletionHandler(std::move(completion));
    }
}

void VQX3MessagingConversation::leaveConversation() {
    logCalled("leaveConversation");
    if (!m_conversation) {
        return;
    }
    // Drafts are sorted out before the leave capability is asked: they are given up through the
    // manager, not left on the server, so that capability has no say in them.
    if (isDraft()) {
        removeDraftConversation();
        return;
    }
    if (!m_conversation->leaveCapability()->allowed()) {
        return;
    }
    // Success needs no work here. The conversation is only tested for being alive, not used: an
    // error that arrives after it is gone is neither logged nor presented.
    m_conversation->leaveWithCompletionHandler([weak = weak_from_this()](const std::optional<Error>& error) {
        if (!error || !weak.lock()) {
            return;
        }
        VQX3Log::error(QStringLiteral("[%@] Leave conversation error %@"), ClassName, error->description());
        presentError(*error);
    });
}

void VQX3MessagingConversation::removeDraftConversation() {
    logCalled("removeDraftConversation");
    if (!m_conversation) {
        return;
    }
    // The manager does the removal. Once it is gone the call has no effect, and as no completion
    // is passed, the outcome is not heard here.
    if (auto content = manager()) {
        content->removeEmptyConversation(m_conversation);
    }
}

void VQX3MessagingConversation::markAllContentAsRead() {
    logCalled("markAllContentAsRead");
    // One request at a time: while one is under way, further calls return at once. With nothing
    // unread, no request is made either.
    if (!m_conversation || m_markingAllContentAsRead || !hasUnreadMessages() ||
        !m_conversation->markAllContentAsReadCapability()->allowed()) {
        return;
    }
    // Set before the request, so that a completion running within the call still has the last word
    // and clears it.
    m_markingAllContentAsRead = true;
    m_conversation->markAllContentAsReadWithCompletionHandler([weak = weak_from_this()](
                                                                  const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // Cleared on failure as well as success, and before anyone is told; otherwise one failed
        // request would block all later ones.
        self->m_markingAllContentAsRead = false;
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] mark all content as read error %@"), ClassName, error->description());
            // Limits the alerts in a row of failures. The first three find the counter at 0, 1 and
            // 2, present the error and raise it to 3; the fourth finds 3 and is only logged, as
            // are those after it until a success sets the counter back to 0.
            if (self->m_numberOfRetriesAfterMarkAllReadError > 2) {
                VQX3Log::warn(QStringLiteral("[%@] not showing error alert to avoid loop"), ClassName);
            } else {
                ++self->m_numberOfRetriesAfterMarkAllReadError;
                presentError(*error);
            }
            return;
        }
        self->m_numberOfRetriesAfterMarkAllReadError = 0;
        self->m_hasNewUnreadedMessage = false;
        if (auto delegate = self->view()) {
            delegate->didMarkAllContentAsRead();
            delegate->didChangeUnreadMessageCount();
        }
        if (auto content = self->manager()) {
            content->didUpdateContent();
        }
    });
}

void VQX3MessagingConversation::updateLastEntryTimeStamp() {
    logCalled("updateLastEntryTimeStamp");
    if (!m_conversation || !m_conversation->updateLastAccessedTimeCapability()->allowed()) {
        return;
    }
    // A failure is only logged, not presented to the user. The completion touches no member, so it
    // captures nothing, not even a weak pointer.
    m_conversation->updateLastAccessTimeWithCompletionHandler([](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] updateLastEntryTimeStampError %@"), ClassName, error->description());
        }
    });
}

void VQX3MessagingConversation::changecConversationSubject(const QString& subject) {
    logCalled("changecConversationSubject:");
    if (!canChangeSubject()) {
        return;
    }
    m_conversation->setSubject(subject, [weak = weak_from_this()](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Change subject error:%@"), ClassName, error->description());
            presentError(*error);
            return;
        }
        self->updateConversationName();
    });
}

void VQX3MessagingConversation::addParticipantsAddress(const QStringList& addresses,
                                                       const QList<std::shared_ptr<VQX3Contact>>& contacts) {
    addParticipantsWithAddresses(addresses, contacts, AddParticipantsHandler());
}

void VQX3MessagingConversation::addParticipantsWithAddresses(const QStringList& addresses,
                                                             const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                             AddParticipantsHandler completion) {
    logCalled("addParticipantsWithAddresses:contacts:completion:");
    // Both ways of adding below end in this wrapper, so an error is presented in one place and
    // then still handed to the caller with whatever was added. If the conversation is gone, the
    // caller's completion does not run.
    AddParticipantsHandler wrapped = [weak = weak_from_this(), completion = std::move(completion)](
                                         const QList<std::shared_ptr<KXMessagingParticipant>>& added,
                                         const std::optional<Error>& error) {
        if (!weak.lock()) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] add participants addresses error %@"), ClassName, error->description());
            presentError(*error);
        }
        if (completion) {
            completion(added, error);
        }
    };
    // Cloud conversations add by contact, one request each, and the addresses are then ignored. In
    // all other cases, a cloud conversation without contacts included, the addresses go out in one
    // request and the contacts are ignored.
    if (isProviderType(VQX3MessagingProviderType::Cloud) && !contacts.isEmpty()) {
        recursivelyAddParticipantsWithMutableRemainingContacts(contacts, {}, std::nullopt, std::move(wrapped));
        return;
    }
    addParticipantsWithAddresses(addresses, std::move(wrapped));
}

void VQX3MessagingConversation::addParticipantsWithAddresses(const QStringList& addresses,
                                                             AddParticipantsHandler completion) {
    if (!canAddParticipants()) {
        return;
    }
    m_conversation->addParticipantAddresses(addresses, std::move(completion));
}

// Adds the first remaining contact and calls itself from that request's completion, so the
// requests run one after another. With contacts A, B and C where only B fails, the completion runs
// once, after C, with the participants of A and C and the error of B.
void VQX3MessagingConversation::recursivelyAddParticipantsWithMutableRemainingContacts(
    QList<std::shared_ptr<VQX3Contact>> remaining, QList<std::shared_ptr<KXMessagingParticipant>> added,
    std::optional<Error> firstError, AddParticipantsHandler completion) {
    if (!canAddParticipants() || remaining.isEmpty()) {
        return;
    }
    // Shortens this call's own copy of the list. takeFirst() needs a non-empty list, which the
    // check above ensures.
    const auto contact = remaining.takeFirst();
    m_conversation->addParticipantWithContact(
        contact ? contact->kxContact() : nullptr,
        [weak = weak_from_this(), remaining, added, firstError,
         completion = std::move(completion)](const QList<std::shared_ptr<KXMessagingParticipant>>& participants,
                                             const std::optional<Error>& error) mutable {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Changes the copy held by the lambda, which is mutable for this reason; the copy is
            // then moved into the next call, carrying the total along.
            added += participants;
            // A contact that could not be added is not passed over in silence: the
            // first failure is reported once the others were tried.
            if (error && !firstError) {
                VQX3Log::warn(QStringLiteral("[%@] add participant error %@"), ClassName, error->description());
                firstError = error;
            }
            if (!remaining.isEmpty()) {
                self->recursivelyAddParticipantsWithMutableRemainingContacts(
                    std::move(remaining), std::move(added), std::move(firstError), std::move(completion));
                return;
            }
            if (completion) {
                completion(added, firstError);
            }
        });
}

// --- The SDK's events of participants and subject -----------------------------------

void VQX3MessagingConversation::messagingConversationDidChangeSubject(const std::shared_ptr<KXMessagingConversation>&,
                                                                      const QString& subject) {
    logCalled("messagingConversation:didChangeSubject:");
    if (auto delegate = view()) {
        delegate->didChangeSubject(subject);
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    updateLastMessage();
    updateConversationName();
}

// Only the view is told. No flag is kept here, as isClosed() asks the SDK conversation each time.
void VQX3MessagingConversation::messagingConversationDidChangeClosedStatus(
    const std::shared_ptr<KXMessagingConversation>&, bool closed) {
    logCalled("messagingConversation:didChangeClosedStatus:");
    if (auto delegate = view()) {
        delegate->didChangeClosedStatus(closed);
    }
}

void VQX3MessagingConversation::messagingConversationDidRemoveMessages(
    const std::shared_ptr<KXMessagingConversation>&, const QList<std::shared_ptr<KXMessage>>& removed) {
    logCalled("messagingConversation:didRemoveMessages:");
    for (const auto& message : removed) {
        // Matches by pointer, not by message id. The id goes only when the message was loaded,
        // which keeps m_messageIds in step with m_messages.
        if (std::erase(m_messages, message) > 0) {
            m_messageIds.remove(message->messageId());
        }
    }
    if (auto delegate = view()) {
        delegate->didUpdateMessages(shared_from_this());
    }
    if (auto content = manager()) {
        content->didUpdateContent();
    }
    // The removed messages may include the one the last-message text was made from, so the text is
    // worked out again.
    updateLastMessage();
}
