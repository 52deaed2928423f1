#include "VQX3SystemRowTexts.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

namespace {

QString fill(QString format, const QString& value) {
    const qsizetype at = format.indexOf(QStringLiteral("%@"));
    return at < 0 ? format : format.replace(at, 2, value);
}
} // namespace

QString VQX3SystemRowTexts::nameForParticipant(const VQX3MessagingConversation* conversation,
                                               const std::shared_ptr<KXMessagingParticipant>& participant) {
    if (!participant) {
        return QString();
    }
    const auto matched = conversation ? conversation->messagingParticipantForKXParticipant(participant) : nullptr;
    if (!matched) {
        VQX3Log::warn("[%@] Couldn't recreate participant", ClassName);
    } else if (const QString name = matched->participantDisplayName(); !name.isEmpty()) {
        return name;
    }
    return participant->displayName().isEmpty() ? participant->address() : participant->displayName();
}

QStringList VQX3SystemRowTexts::addedParticipantNames(const VQX3MessagingConversation* conversation,
                                                      const KXMessage& message) {
    QStringList names;
    for (const auto& participant : message.addedParticipants()) {
        names.append(nameForParticipant(conversation, participant));
    }
    return names;
}

VQX3SystemRowTexts::JoinedLeft VQX3SystemRowTexts::joinedLeftTexts(const VQX3MessagingConversation* conversation,
                                                                   const KXMessage& message) {
    JoinedLeft texts;
    const QString time = VQX3NSDate::formattedDateStringForDate(message.receivedDate());
    if (message.type() == KXMessageType::ParticipantsLeft) {
        auto gone = message.fromParticipant();
        if (!gone && !message.removedParticipants().isEmpty()) {
            gone = message.removedParticipants().first();
        }
        const QString name = nameForParticipant(conversation, gone);
        texts.description =
            message.reasonType() == KXMessageReasonType::Automatic
                ? fill(VQX3LocalizedString("VQX3LeftThisConversationAutomaticallyTitle",
                                           "%@ is currently unable to participate in the conversation"),
                       name)
                : fill(VQX3LocalizedString("VQX3LeftThisConversationTitle", "%@ left this conversation"), name);
        return texts;
    }
    if (message.type() != KXMessageType::ParticipantsAdded) {
        return texts;
    }
    // Without added participants the row has nothing to say; it is cleared rather than
    // left with what it showed before.
    const QStringList names = addedParticipantNames(conversation, message);
    if (names.isEmpty()) {
        return texts;
    }
    if (names.size() < 2) {
        texts.description =
            fill(fill(VQX3LocalizedString("VQX3OneParticipantJoinedToConversation", "%@ joined conversation at %@"),
                      names.first()),
                 time);
        return texts;
    }
    QString format =
        VQX3LocalizedString("VQX3FewParticipantsJoinedToConversation", "%@ and %ld other joined conversation at %@");
    format = fill(format, names.first());
    format.replace(QStringLiteral("%ld"), QString::number(names.size() - 1));
    texts.hoverText = fill(format, time);
    texts.hoverHidden = false;
    return texts;
}

QString VQX3SystemRowTexts::addedParticipantsTitle(qsizetype count) {
    return VQX3LocalizedString("VQX3AddedParticipantsTitleWithCounter", "Added(%lu)")
        .replace(QStringLiteral("%lu"), QString::number(count));
}

QString VQX3SystemRowTexts::subjectAuthorText(const VQX3MessagingConversation* conversation, const KXMessage& message) {
    if (message.isFromMe()) {
        return VQX3LocalizedString("VQX3QIBChangeSubjectByMe", "You set the subject to:");
    }
    return fill(VQX3LocalizedString("VQX3QIBChangeSubjectByParticiant", "%@ set the subject to:"),
                nameForParticipant(conversation, message.fromParticipant()));
}

QString VQX3SystemRowTexts::subjectText(const KXMessage& message) {
    return fill(VQX3LocalizedString("VQX3QIBSubjectWithQuotesMarks", "\"%@\""), message.subject());
}

QString VQX3SystemRowTexts::closedText(const KXMessage& message) {
    return message.reasonType() == KXMessageReasonType::Automatic
               ? VQX3LocalizedString("VQX3QIBClosedDueToInactivityConversationMessage",
                                     "Conversation has been automatically closed due to inactivity.")
               : VQX3LocalizedString("VQX3QIBClosedConversationMessage",
                                     "Conversation has been closed by administrator!");
}

QString VQX3SystemRowTexts::noticeColorKey(unsigned type, const QString& currentKey) {
    switch (type) {
    case 0:
        return QStringLiteral("VQX3PresenceRed");
    case 1:
        return QStringLiteral("VQX3BlueGray");
    case 2:
        return QStringLiteral("VQX3White");
    default:
        return currentKey;
    }
}
