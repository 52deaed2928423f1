// The actions of a conversation that change it on the server: starting, leaving or
// giving up a draft, read marking, the last access, the subject and participants.
// Each checks the SDK capability first; completions hold the conversation weakly.

#include "VQX3ConversationActions.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingConversation.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
std::function<void(const Error&)>& errorPresenter() {
    static SharedSlot<std::function<void(const Error&)>> presenter;
    return *presenter;
}

void logCalled(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QString::fromLatin1(method));
}
} // namespace

void VQX3ConversationActions::setErrorPresenter(std::function<void(const Error&)> presenter) {
    errorPresenter() = std::move(presenter);
}

void VQX3ConversationActions::presentError(const Error& error) {
    if (errorPresenter()) {
        errorPresenter()(error);
    } else {
        VQX3AlertHandler::sharedInstance().handleError(error);
    }
}

bool VQX3ConversationActions::startAllowed() const {
    return conversationFace().conversation() && conversationFace().conversation()->startCapability()->allowed();
}

bool VQX3ConversationActions::canChangeSubject() const {
    return conversationFace().conversation() && conversationFace().conversation()->updateSubjectCapability()->allowed();
}

bool VQX3ConversationActions::canAddParticipants() const {
    return conversationFace().conversation() &&
           conversationFace().conversation()->addParticipantsCapability()->allowed();
}

void VQX3ConversationActions::startWithCompletionHandler(KXMessagingCompletion completion) {
    if (conversationFace().conversation()) {
        conversationFace().conversation()->startWithCompletionHandler(std::move(completion));
    }
}

void VQX3ConversationActions::leaveConversation() {
    logCalled("leaveConversation");
    if (!conversationFace().conversation()) {
        return;
    }
    if (conversationFace().isDraft()) {
        removeDraftConversation();
        return;
    }
    if (!conversationFace().conversation()->leaveCapability()->allowed()) {
        return;
    }
    conversationFace().conversation()->leaveWithCompletionHandler(
        [weak = conversationFace().weak_from_this()](const std::optional<Error>& error) {
            if (!error || !weak.lock()) {
                return;
            }
            VQX3Log::error(QStringLiteral("[%@] Leave conversation error %@"), VQX3MessagingConversation::ClassName,
                           error->description());
            presentError(*error);
        });
}

void VQX3ConversationActions::removeDraftConversation() {
    logCalled("removeDraftConversation");
    if (!conversationFace().conversation()) {
        return;
    }
    if (auto content = conversationFace().manager()) {
        content->removeEmptyConversation(conversationFace().conversation());
    }
}

void VQX3ConversationActions::markAllContentAsRead() {
    logCalled("markAllContentAsRead");
    if (!conversationFace().conversation() || m_markingAllContentAsRead || !conversationFace().hasUnreadMessages() ||
        !conversationFace().conversation()->markAllContentAsReadCapability()->allowed()) {
        return;
    }
    m_markingAllContentAsRead = true;
    conversationFace().conversation()->markAllContentAsReadWithCompletionHandler(
        [weak = conversationFace().weak_from_this()](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_markingAllContentAsRead = false;
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] mark all content as read error %@"),
                               VQX3MessagingConversation::ClassName, error->description());
                if (self->m_numberOfRetriesAfterMarkAllReadError > 2) {
                    VQX3Log::warn(QStringLiteral("[%@] not showing error alert to avoid loop"),
                                  VQX3MessagingConversation::ClassName);
                } else {
                    ++self->m_numberOfRetriesAfterMarkAllReadError;
                    presentError(*error);
                }
                return;
            }
            self->m_numberOfRetriesAfterMarkAllReadError = 0;
            self->setHasNewUnreadedMessage(false);
            if (auto delegate = self->view()) {
                delegate->didMarkAllContentAsRead();
                delegate->didChangeUnreadMessageCount();
            }
            if (auto content = self->manager()) {
                content->didUpdateContent();
            }
        });
}

void VQX3ConversationActions::updateLastEntryTimeStamp() {
    logCalled("updateLastEntryTimeStamp");
    if (!conversationFace().conversation() ||
        !conversationFace().conversation()->updateLastAccessedTimeCapability()->allowed()) {
        return;
    }
    conversationFace().conversation()->updateLastAccessTimeWithCompletionHandler([](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] updateLastEntryTimeStampError %@"),
                           VQX3MessagingConversation::ClassName, error->description());
        }
    });
}

void VQX3ConversationActions::changecConversationSubject(const QString& subject) {
    logCalled("changecConversationSubject:");
    if (!canChangeSubject()) {
        return;
    }
    conversationFace().conversation()->setSubject(
        subject, [weak = conversationFace().weak_from_this()](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Change subject error:%@"), VQX3MessagingConversation::ClassName,
                               error->description());
                presentError(*error);
                return;
            }
            self->updateConversationName();
        });
}

void VQX3ConversationActions::addParticipantsAddress(const QStringList& addresses,
                                                     const QList<std::shared_ptr<VQX3Contact>>& contacts) {
    addParticipantsWithAddresses(addresses, contacts, AddParticipantsHandler());
}

void VQX3ConversationActions::addParticipantsWithAddresses(const QStringList& addresses,
                                                           const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                           AddParticipantsHandler completion) {
    logCalled("addParticipantsWithAddresses:contacts:completion:");
    AddParticipantsHandler wrapped = [weak = conversationFace().weak_from_this(), completion = std::move(completion)](
                                         const QList<std::shared_ptr<KXMessagingParticipant>>& added,
                                         const std::optional<Error>& error) {
        if (!weak.lock()) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] add participants addresses error %@"),
                           VQX3MessagingConversation::ClassName, error->description());
            presentError(*error);
        }
        if (completion) {
            completion(added, error);
        }
    };
    if (conversationFace().isProviderType(VQX3MessagingProviderType::Cloud) && !contacts.isEmpty()) {
        recursivelyAddParticipantsWithMutableRemainingContacts(contacts, {}, std::nullopt, std::move(wrapped));
        return;
    }
    addParticipantsWithAddresses(addresses, std::move(wrapped));
}

void VQX3ConversationActions::addParticipantsWithAddresses(const QStringList& addresses,
                                                           AddParticipantsHandler completion) {
    if (!canAddParticipants()) {
        return;
    }
    conversationFace().conversation()->addParticipantAddresses(addresses, std::move(completion));
}

void VQX3ConversationActions::recursivelyAddParticipantsWithMutableRemainingContacts(
    QList<std::shared_ptr<VQX3Contact>> remaining, QList<std::shared_ptr<KXMessagingParticipant>> added,
    std::optional<Error> firstError, AddParticipantsHandler completion) {
    if (!canAddParticipants() || remaining.isEmpty()) {
        return;
    }
    const auto contact = remaining.takeFirst();
    conversationFace().conversation()->addParticipantWithContact(
        contact ? contact->kxContact() : nullptr,
        [weak = conversationFace().weak_from_this(), remaining, added, firstError,
         completion = std::move(completion)](const QList<std::shared_ptr<KXMessagingParticipant>>& participants,
                                             const std::optional<Error>& error) mutable {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            added += participants;
            // A contact that could not be added is not passed over in silence: the
            // first failure is reported once the others were tried.
            if (error && !firstError) {
                VQX3Log::warn(QStringLiteral("[%@] add participant error %@"), VQX3MessagingConversation::ClassName,
                              error->description());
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

void VQX3ConversationActions::leaveConversationWithCompletion(
    std::function<void(const std::optional<Error>&)> completion) {
    if (!conversationFace().conversation()) {
        return;
    }
    if (conversationFace().isDraft()) {
        // A draft the server does not hold is given up here.
        if (!conversationFace().isProviderType(VQX3MessagingProviderType::Cloud)) {
            if (auto content = conversationFace().manager()) {
                // The caller hears whether the removal really happened.
                content->removeEmptyConversation(conversationFace().conversation(), std::move(completion));
            }
        }
        return;
    }
    conversationFace().conversation()->leaveWithCompletionHandler(std::move(completion));
}

VQX3MessagingConversation& VQX3ConversationActions::conversationFace() {
    return static_cast<VQX3MessagingConversation&>(*this);
}

const VQX3MessagingConversation& VQX3ConversationActions::conversationFace() const {
    return static_cast<const VQX3MessagingConversation&>(*this);
}
