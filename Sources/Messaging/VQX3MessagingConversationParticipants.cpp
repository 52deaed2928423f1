// A conversation's participants, its name and tooltip, its last-message text and who
// is typing in it.

#include "VQX3MessagingConversation.h"

#include "VQX3MessagingConversationPresentation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

namespace {

void logParticipantsCalled(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QString::fromLatin1(method));
}

QStringList participantNamesOf(const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants) {
    QStringList names;
    for (const auto& participant : participants) {
        names.append(participant->participantDisplayName());
    }
    return names;
}
} // namespace

void VQX3MessagingConversation::observeNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    auto rematch = [weak = weak_from_this()](const Notification&) {
        if (auto self = weak.lock()) {
            self->resolveContactForParticipantsAndUpdateTitle();
        }
    };
    m_observers.push_back(center.addObserver(VQX3ContactServiceDidBecomeAvailableNotification, rematch));
    m_observers.push_back(center.addObserver(VQX3ContactServiceDidChangeCapabilitiesNotification, rematch));
    m_observers.push_back(center.addObserver(
        VQX3MessagingManagerDidChangeProviderAvailability, [weak = weak_from_this()](const Notification&) {
            if (auto self = weak.lock()) {
                self->updateConversationName();
                NotificationCenter::defaultCenter().post(ParticipantDidUpdateNotification,
                                                         QVariant::fromValue(static_cast<void*>(self.get())));
            }
        }));
}

QImage VQX3MessagingConversation::defaultAvatarForConversation() const {
    return isMultiParty() ? VQX3MessagingConversationPresentation::defaultMultipartyConversationAvatar()
                          : VQX3MessagingConversationPresentation::defaultP2PConversationAvatar();
}

void VQX3MessagingConversation::updateConversationTypeImage() {
    auto content = manager();
    m_conversationTypeImageName =
        content && content->configuredProvidersCount() >= 2 && isProviderType(VQX3MessagingProviderType::Cloud)
            ? QStringLiteral("nexboard_messaging_pruk_badge")
            : QString();
}

QImage VQX3MessagingConversation::conversationTypeImage() const {
    return m_conversationTypeImageName.isEmpty() ? QImage()
                                                 : VQX3ToolkitImages::imageNamed(m_conversationTypeImageName);
}

void VQX3MessagingConversation::updateConversationName() {
    const QString before = m_name;
    const QString subject = conversationSubject();
    if (!subject.isEmpty()) {
        m_name = subject;
        m_nameTooltip = subject;
    } else if (isMultiParty()) {
        const auto names = participantNamesOf(participants());
        m_name = names.join(QStringLiteral(", "));
        m_nameTooltip = names.join(QStringLiteral(",\n"));
    } else {
        const auto participant = p2pMessagingParticipant();
        m_name = participant ? participant->participantDisplayName() : QString();
        // A draft whose participants are still being added shows their addresses.
        if (m_name.isEmpty()) {
            m_name = remoteParticipantAddresses().join(QStringLiteral(", "));
        }
        m_nameTooltip = m_name;
    }
    if (m_name != before) {
        NotificationCenter::defaultCenter().post(NameDidChangeNotification,
                                                 QVariant::fromValue(static_cast<void*>(this)));
    }
}

// --- Last message ------------------------------------------------------------------

QString VQX3MessagingConversation::displayNameOfSender(const std::shared_ptr<KXMessage>& message) const {
    const auto sender = messagingParticipantForKXParticipant(message->fromParticipant());
    return sender ? sender->participantDisplayName()
                  : VQX3MessagingConversationPresentation::displayNameForKXParticipant(
                        message->fromParticipant(), nullptr, contactsManager().get());
}

void VQX3MessagingConversation::updateLastMessage() {
    if (m_messages.empty()) {
        return;
    }
    const auto& message = m_messages.front();
    switch (message->type()) {
    case KXMessageType::Text:
        setLastMessageString(message->body());
        break;
    case KXMessageType::ParticipantsAdded:
        updateLastMessageForAddedParticipant(message);
        break;
    case KXMessageType::ParticipantsLeft:
        updateLastMessageWithLeftMessage(message);
        break;
    case KXMessageType::SubjectChanged:
        updateLastMessageWithSubjectChangedMessage(message);
        break;
    case KXMessageType::ConversationClosed:
        setLastMessageString(message->reasonType() == KXMessageReasonType::Automatic
                                 ? VQX3LocalizedString("VQX3QIBClosedDueToInactivityConversationMessage",
                                                       "Conversation has been automatically closed due to inactivity.")
                                 : VQX3LocalizedString("VQX3QIBClosedConversationMessage",
                                                       "Conversation has been closed by administrator!"));
        break;
    default:
        break;
    }
}

void VQX3MessagingConversation::updateLastMessageWithSubjectChangedMessage(const std::shared_ptr<KXMessage>& message) {
    if (message->type() != KXMessageType::SubjectChanged) {
        return;
    }
    const QString subjectPart =
        cocoaFormat(VQX3LocalizedString("VQX3QIBSubjectWithQuotesMarks", "\"%@\""), message->subject());
    if (message->isFromMe()) {
        setLastMessageString(VQX3LocalizedString("VQX3QIBChangeSubjectByMe", "You set the subject to:") + subjectPart);
        return;
    }
    setLastMessageString(cocoaFormat(VQX3LocalizedString("VQX3QIBChangeSubjectByParticiant", "%@ set the subject to:"),
                                     displayNameOfSender(message)) +
                         subjectPart);
}

void VQX3MessagingConversation::updateLastMessageWithLeftMessage(const std::shared_ptr<KXMessage>& message) {
    if (message->type() != KXMessageType::ParticipantsLeft || message->removedParticipants().isEmpty()) {
        return;
    }
    const QString format = message->reasonType() == KXMessageReasonType::Automatic
                               ? VQX3LocalizedString("VQX3LeftThisConversationAutomaticallyTitle",
                                                     "%@ is currently unable to participate in the conversation")
                               : VQX3LocalizedString("VQX3LeftThisConversationTitle", "%@ left this conversation");
    setLastMessageString(cocoaFormat(format, displayNameOfSender(message)));
}

void VQX3MessagingConversation::updateLastMessageForAddedParticipant(const std::shared_ptr<KXMessage>& message) {
    logParticipantsCalled("updateLastMessageForAddedParticipant:");
    const auto added = message->addedParticipants();
    if (added.isEmpty()) {
        return;
    }
    const auto first = messagingParticipantForKXParticipant(added.first());
    if (!first) {
        return;
    }
    const QString date = VQX3NSDate::formattedDateStringForDate(message->receivedDate());
    if (added.size() == 1) {
        setLastMessageString(
            cocoaFormat(VQX3LocalizedString("VQX3OneParticipantJoinedToConversation", "%@ joined conversation at %@"),
                        first->participantDisplayName(), date));
        return;
    }
    setLastMessageString(cocoaFormat(
        VQX3LocalizedString("VQX3FewParticipantsJoinedToConversation", "%@ and %ld other joined conversation at %@"),
        first->participantDisplayName(), qint64(added.size() - 1), date));
}

// --- The SDK's events of participants ----------------------------------------------

void VQX3MessagingConversation::messagingConversationDidAddParticipants(
    const std::shared_ptr<KXMessagingConversation>&, const QList<std::shared_ptr<KXMessagingParticipant>>& added) {
    logParticipantsCalled("messagingConversation:didAddParticipants:");
    for (const auto& participant : added) {
        auto wrapper = VQX3MessagingParticipant::create(participant, m_contacts);
        if (!wrapper) {
            continue;
        }
        m_allParticipants.append(wrapper);
        m_activeParticipants.append(wrapper);
        wrapper->searchContactForParticipantWithCompletionHandler([weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->updateConversationName();
                NotificationCenter::defaultCenter().post(ParticipantDidUpdateNotification,
                                                         QVariant::fromValue(static_cast<void*>(self.get())));
            }
        });
    }
    if (auto delegate = view()) {
        delegate->didChangeParticipants();
    }
    updateConversationName();
    updateLastMessage();
}

void VQX3MessagingConversation::messagingConversationDidRemoveParticipants(
    const std::shared_ptr<KXMessagingConversation>&, const QList<std::shared_ptr<KXMessagingParticipant>>& removed) {
    logParticipantsCalled("messagingConversation:didRemoveParticipants:");
    for (const auto& participant : removed) {
        m_activeParticipants.removeIf([&](const std::shared_ptr<VQX3MessagingParticipant>& wrapper) {
            return wrapper->containsKXParticipant(participant);
        });
        m_composingParticipants.removeIf([&](const std::shared_ptr<VQX3MessagingParticipant>& wrapper) {
            return wrapper->containsKXParticipant(participant);
        });
    }
    if (auto delegate = view()) {
        delegate->didChangeParticipants();
    }
    updateConversationName();
    updateLastMessage();
}

void VQX3MessagingConversation::messagingConversationDidChangeComposingParticipants(
    const std::shared_ptr<KXMessagingConversation>&, const QList<std::shared_ptr<KXMessagingParticipant>>& typing) {
    logParticipantsCalled("messagingConversation:didChangeComposingParticipants:");
    QList<std::shared_ptr<VQX3MessagingParticipant>> composing;
    for (const auto& participant : typing) {
        for (const auto& wrapper : m_allParticipants) {
            if (wrapper->containsKXParticipant(participant)) {
                composing.append(wrapper);
                break;
            }
        }
    }
    m_composingParticipants = composing;
    if (auto delegate = view()) {
        delegate->didChangeComposingParticipants(m_composingParticipants, shared_from_this());
    }
    updateConversationName();
    updateLastMessage();
}
