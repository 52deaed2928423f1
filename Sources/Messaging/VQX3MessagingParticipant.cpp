#include "VQX3MessagingParticipant.h"

#include "VQX3MessagingConversationPresentation.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

namespace {
// Kept in step with the manager's user-info key.
const QString kParticipantServiceProviderKey = QStringLiteral("VQX3MessagingServiceDidUpdateServiceProviderKey");
constexpr unsigned kParticipantHandleScope = 1;
constexpr unsigned kParticipantPhoneEndpointType = 0;
} // namespace

std::shared_ptr<VQX3MessagingParticipant>
VQX3MessagingParticipant::create(const std::shared_ptr<KXMessagingParticipant>& participant,
                                 std::weak_ptr<VQX3ContactsManager> contacts) {
    if (!participant) {
        return nullptr;
    }
    auto result = std::make_shared<VQX3MessagingParticipant>(participant, std::move(contacts));
    result->m_availabilityToken = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingManagerDidChangeProviderAvailability,
        [weak = std::weak_ptr(result)](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->providerAvailabilityChanged(notification);
            }
        });
    return result;
}

VQX3MessagingParticipant::VQX3MessagingParticipant(std::shared_ptr<KXMessagingParticipant> participant,
                                                   std::weak_ptr<VQX3ContactsManager> contacts)
    : m_participant(std::move(participant)), m_contacts(std::move(contacts)),
      m_avatarImage(VQX3MessagingConversationPresentation::defaultP2PConversationAvatar()) {}

VQX3MessagingParticipant::~VQX3MessagingParticipant() = default;

bool VQX3MessagingParticipant::isLocalUser() const { return m_participant && m_participant->isLocalUser(); }

QString VQX3MessagingParticipant::address() const { return m_participant ? m_participant->address() : QString(); }

bool VQX3MessagingParticipant::containsKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant) const {
    return m_participant && participant && (m_participant == participant || m_participant->isEqual(*participant));
}

QString VQX3MessagingParticipant::participantDisplayName() const {
    return VQX3MessagingConversationPresentation::displayNameForKXParticipant(m_participant, m_contact,
                                                                              contactsManager().get());
}

void VQX3MessagingParticipant::searchContactForParticipantWithCompletionHandler(std::function<void()> handler) {
    auto manager = contactsManager();
    if (isLocalUser() || m_contact || !manager) {
        m_contactSearchAnswered = true;
        if (handler) {
            handler();
        }
        updateAvtarImage();
        return;
    }
    manager->resolveContact(address(), kParticipantHandleScope,
                            [weak = weak_from_this(), handler = std::move(handler)](
                                const std::shared_ptr<VQX3Contact>& contact, const std::optional<Error>& error) {
                                auto self = weak.lock();
                                if (!self) {
                                    return;
                                }
                                VQX3Log::debug(QStringLiteral("[%@] Fetch contact completed with contact: %@ errors: "
                                                              "%@  andCompletionHandler %p. { Called from: %@ }"),
                                               ClassName, contact ? contact->displayName() : QStringLiteral("(null)"),
                                               error ? error->description() : QStringLiteral("(null)"),
                                               static_cast<const void*>(self.get()), self->address());
                                self->m_contactSearchAnswered = true;
                                if (contact && !error) {
                                    self->m_contact = contact;
                                    self->updateAvtarImage();
                                }
                                if (handler) {
                                    handler();
                                }
                            });
    updateAvtarImage();
}

void VQX3MessagingParticipant::updateAvtarImage() {
    if (m_contact) {
        // The avatar follows the contact's own picture (avatarImage() reads it); asking for
        // it starts the contact's fetch of it.
        m_contact->avatarImage();
        return;
    }
    if (!m_participant || !m_participant->hasPicture() || m_cloudAvatarRetrived || m_retrievingPicture) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Retring KXMessagingParticipant picture data. { Called from: %@ }"), ClassName,
                  address());
    m_retrievingPicture = true;
    m_participant->retrievePictureWithCompletionHandler(
        [weak = weak_from_this()](const QByteArray& data, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_retrievingPicture = false;
            VQX3Log::debug(QStringLiteral("[%@] Retring KXMessagingParticipant picture data completed. Error: %@. { "
                                          "Called from: %@ }"),
                           ClassName, error ? error->description() : QStringLiteral("(null)"), self->address());
            if (error || data.isEmpty()) {
                return;
            }
            QImage image;
            // Data that is no picture leaves the default avatar.
            if (!image.loadFromData(data)) {
                VQX3Log::warn(QStringLiteral("[%@] The participant's picture could not be read"), ClassName);
                return;
            }
            VQX3Log::debug(QStringLiteral("[%@] KXMessagingParticipant picture data exist. Assigning to "
                                          "VQX3MessagingParticipant.avatarImage. { Called from: %@ }"),
                           ClassName, self->address());
            self->m_avatarImage = image;
            self->m_cloudAvatarRetrived = true;
        });
}

void VQX3MessagingParticipant::providerAvailabilityChanged(const Notification& notification) {
    const unsigned providerType = notification.userInfo.value(kParticipantServiceProviderKey).toUInt();
    if (!m_cloudAvatarRetrived && providerType == unsigned(VQX3MessagingProviderType::Cloud) && m_participant &&
        m_participant->sourceType() == KXMessagingProviderType::CloudMessaging) {
        updateAvtarImage();
    }
}

std::optional<QList<VQX3ContactEndpoint>> VQX3MessagingParticipant::phoneEndpoints() const {
    if (m_contact) {
        return m_contact->callEndpoints();
    }
    return preparePhoneEndpointsFromKXParticipant();
}

std::optional<QList<VQX3ContactEndpoint>> VQX3MessagingParticipant::preparePhoneEndpointsFromKXParticipant() const {
    if (!m_participant || m_participant->phoneNumbers().isEmpty()) {
        return std::nullopt;
    }
    QList<VQX3ContactEndpoint> endpoints;
    for (const auto& number : m_participant->phoneNumbers()) {
        endpoints.append(VQX3ContactEndpoint(kParticipantPhoneEndpointType, number.isPrimary,
                                             stringForMessagingParicipantPhoneNumberType(number.type), number.value,
                                             false, false, false));
    }
    return endpoints;
}

std::optional<VQX3ContactEndpoint> VQX3MessagingParticipant::preferedPhoneEndpoind() const {
    const auto endpoints = phoneEndpoints();
    if (!endpoints || endpoints->isEmpty()) {
        return std::nullopt;
    }
    return VQX3ContactAddresses::findPreferedEndpoint(*endpoints);
}

QString VQX3MessagingParticipant::preferedPhoneEndpoindAddress() const {
    const auto endpoint = preferedPhoneEndpoind();
    return endpoint ? endpoint->address() : QString();
}

QString VQX3MessagingParticipant::preferedPhoneEndpoindTypeName() const {
    const auto endpoint = preferedPhoneEndpoind();
    if (!endpoint) {
        return {};
    }
    // The label the contacts offer for it (its own when offered, else the default one).
    const auto manager = contactsManager();
    if (!manager) {
        return endpoint->typeName();
    }
    const bool extended = m_contact && m_contact->details().isExtendedContactDetailsAvailable();
    return manager->validTypeNameForEndpoint(*endpoint, extended,
                                             phoneEndpoints().value_or(QList<VQX3ContactEndpoint>()));
}

QImage VQX3MessagingParticipant::avatarImage() const { return m_contact ? m_contact->avatarImage() : m_avatarImage; }

QString VQX3MessagingParticipant::stringForMessagingParicipantPhoneNumberType(unsigned type) {
    switch (type) {
    case 0:
    case 6:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.other", "Other");
    case 1:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.work", "Work");
    case 2:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.home", "Home");
    case 3:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.mobile", "Mobile");
    case 4:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.pager", "Pager");
    case 5:
        return VQX3LocalizedString("VQX3KXEndpointLabelType.fax", "Fax");
    default:
        return {};
    }
}

QImage VQX3MessagingParticipant::contactPresenceImage() const {
    return m_contact ? m_contact->presenceImage() : QImage();
}
