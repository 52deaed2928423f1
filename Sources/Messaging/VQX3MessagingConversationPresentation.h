#pragma once

#include <QImage>
#include <QString>

#include <memory>

class KXMessagingParticipant;
class VQX3Contact;
class VQX3ContactsManager;
class VQX3MessagingConversation;

// How conversations and their participants are named and pictured.
namespace VQX3MessagingConversationPresentation {

inline constexpr int MaximumNamePartLength = 32;
inline constexpr int MaximumDisplayNameLength = 65;

// The user as "<name> (Me)"; others by the contact's names, else their own, cut to 65;
// in the display order and with the user's name of the given contacts (none: first
// name first, and the user's address).
QString displayNameForKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant,
                                    const std::shared_ptr<VQX3Contact>& contact, const VQX3ContactsManager* contacts);
// The same with an explicit display order (0 first name first, 1 last name first) and
// the user's own name.
QString displayNameForKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant,
                                    const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder,
                                    const QString& userDisplayName);
QString displayNameForParticipant(const std::shared_ptr<KXMessagingParticipant>& participant, unsigned displayOrder);
// Null when there is no contact or it has neither name.
QString truncatedDisplayNameForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder);
QString truncatedDisplayNameForNames(const QString& firstName, const QString& lastName, unsigned displayOrder);
QImage defaultMultipartyConversationAvatar();
QImage defaultP2PConversationAvatar();
// The call button's tooltip of a one-to-one conversation; null for a multi-party one.
QString phoneNumberToolTipForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);

} // namespace VQX3MessagingConversationPresentation
