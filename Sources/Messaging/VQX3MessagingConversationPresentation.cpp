#include "VQX3MessagingConversationPresentation.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

namespace VQX3MessagingConversationPresentation {

namespace {
QString cut(const QString& text, int length) { return text.size() > length ? text.left(length) : text; }

QString joined(const QString& first, const QString& last, unsigned displayOrder) {
    return displayOrder == 1
               ? cocoaFormat(VQX3LocalizedString("VQX3Contacts.lastNameFirstName.order", "%@, %@"), last, first)
               : cocoaFormat(VQX3LocalizedString("VQX3Contacts.firstNameLastName.order", "%@ %@"), first, last);
}

QString userDisplayName(const VQX3ContactsManager* contacts) {
    auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
    return provider ? provider->displayName() : QString();
}
} // namespace

QString displayNameForKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant,
                                    const std::shared_ptr<VQX3Contact>& contact, const VQX3ContactsManager* contacts) {
    return displayNameForKXParticipant(participant, contact, contacts ? contacts->contactDisplayOrder() : 0,
                                       participant && participant->isLocalUser() ? userDisplayName(contacts)
                                                                                 : QString());
}

QString displayNameForKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant,
                                    const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder,
                                    const QString& ownName) {
    if (participant && participant->isLocalUser()) {
        return cocoaFormat(VQX3LocalizedString("VQX3QIBParticipantDisplayName", "%@ (Me)"),
                           ownName.isEmpty() ? participant->address() : ownName);
    }
    QString name = truncatedDisplayNameForContact(contact, displayOrder);
    if (name.isEmpty()) {
        name = displayNameForParticipant(participant, displayOrder);
    }
    return name.isNull() ? QStringLiteral("") : cut(name, MaximumDisplayNameLength);
}

QString displayNameForParticipant(const std::shared_ptr<KXMessagingParticipant>& participant, unsigned displayOrder) {
    if (!participant) {
        return {};
    }
    const QString first = cut(participant->firstName(), MaximumNamePartLength);
    const QString last = cut(participant->lastName(), MaximumNamePartLength);
    if (!first.isEmpty() && !last.isEmpty() && (displayOrder == 0 || displayOrder == 1)) {
        return joined(first, last, displayOrder);
    }
    return participant->displayName().isEmpty() ? participant->address() : participant->displayName();
}

QString truncatedDisplayNameForNames(const QString& firstName, const QString& lastName, unsigned displayOrder) {
    const QString first = cut(firstName, MaximumNamePartLength);
    const QString last = cut(lastName, MaximumNamePartLength);
    if (displayOrder > 1) {
        return {};
    }
    if (!first.isEmpty() && !last.isEmpty()) {
        return joined(first, last, displayOrder);
    }
    if (displayOrder == 0) {
        return !first.isEmpty() ? first : (!last.isEmpty() ? last : QString());
    }
    return !last.isEmpty() ? last : (!first.isEmpty() ? first : QString());
}

QString truncatedDisplayNameForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder) {
    if (!contact) {
        return {};
    }
    return truncatedDisplayNameForNames(contact->firstName(), contact->lastName(), displayOrder);
}

QImage defaultMultipartyConversationAvatar() {
    return VQX3ToolkitImages::imageNamed(QStringLiteral("avatar-multiuser-28-n"));
}

QImage defaultP2PConversationAvatar() { return VQX3ToolkitImages::imageNamed(QStringLiteral("kx_default_avatar")); }

QString phoneNumberToolTipForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || conversation->isMultiParty()) {
        return {};
    }
    const auto participant = conversation->p2pMessagingParticipant();
    const QString address = participant ? participant->preferedPhoneEndpoindAddress() : QString();
    if (address.isEmpty()) {
        return VQX3LocalizedString("VQX3QIBNoPhoneNumber", "No Phone Number");
    }
    const QString typeName = participant->preferedPhoneEndpoindTypeName();
    return typeName.isEmpty() ? address : QStringLiteral("%1 %2").arg(typeName, address);
}

} // namespace VQX3MessagingConversationPresentation
