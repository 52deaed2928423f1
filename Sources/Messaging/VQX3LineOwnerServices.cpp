#include "VQX3LineOwnerServices.h"

#include "Sources/CallFeatures/VQX3BLAOwnerServices.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

namespace {

// The contact's default messaging address, with the most wanted available provider
// that accepts it.
std::pair<QString, std::optional<unsigned>> blaMessagingTarget(const VQX3Contact& contact) {
    const QString address = contact.defaultMessagingAddress();
    const QList<unsigned> types = contact.prioritizedAvailableProviderTypesForMessagingAddress(address);
    if (address.isEmpty() || types.isEmpty()) {
        return {address, std::nullopt};
    }
    return {address, types.first()};
}

} // namespace

namespace {

// The owner as the signed-in user's contacts and messaging know it.
class LineOwner final : public VQX3BLAOwnerServices::Owner {
public:
    explicit LineOwner(std::shared_ptr<VQX3MainWindowSession> session) : m_session(std::move(session)) {}
    bool hasContact(const QString& address) override { return blaOwnerContact(address) != nullptr; }
    QString displayName(const QString& address) override {
        auto contacts = m_session->contactsManager();
        auto contact = blaOwnerContact(address);
        return contact && contacts ? contact->contactDisplayForCase(0, contacts->contactDisplayOrder()) : QString();
    }
    QString presenceImageName(const QString& address) override {
        auto contact = blaOwnerContact(address);
        if (!contact) {
            return QString();
        }
        if (!contact->isPresenceSubscriptionStarted()) {
            contact->subscribeForPresence();
        }
        return VQX3Presence::imageNameForPresenceState(contact->presenceState());
    }
    std::optional<QImage> presenceImage(const QString& address) override {
        auto contact = blaOwnerContact(address);
        // No presence, as for an owner without a contact.
        return VQX3Presence::imageForPresenceState(contact ? contact->presenceState() : KXPresenceState::NoPresence);
    }
    QString defaultMessagingAddress(const QString& address) override {
        auto contact = blaOwnerContact(address);
        return contact ? blaMessagingTarget(*contact).first : QString();
    }
    bool isMessagingAvailable() override {
        auto messaging = blaMessagingManager();
        return messaging && messaging->isMessagingAvailable();
    }
    bool isAnyMessagingProviderEnabled() override {
        return VQX3MainWindowHosts::contactsAndDevices().anyMessagingProviderEnabled();
    }
    QString ownDisplayName() override {
        auto contacts = m_session->contactsManager();
        auto details = contacts ? contacts->userDetailsProvider() : nullptr;
        return details ? details->displayName() : QString();
    }
    bool startConversation(const QString& address) override {
        auto contact = blaOwnerContact(address);
        auto messaging = blaMessagingManager();
        if (!contact || !messaging) {
            return false;
        }
        const auto [messagingAddress, type] = blaMessagingTarget(*contact);
        if (!type) {
            return false;
        }
        messaging->startMessaging(*type, {messagingAddress});
        return true;
    }

private:
    VQX3ContactPtr blaOwnerContact(const QString& address) const {
        auto contacts = m_session->contactsManager();
        return contacts && !address.isEmpty() ? contacts->contactForPhoneNumberAddress(address) : nullptr;
    }
    std::shared_ptr<VQX3QIBMessagingManager> blaMessagingManager() const { return m_session->messagingManager(); }
    const std::shared_ptr<VQX3MainWindowSession> m_session;
};

} // namespace

void VQX3LineOwnerServices::install(const std::shared_ptr<VQX3MainWindowSession>& session) {
    Q_ASSERT(session);
    VQX3BLAOwnerServices::install(std::make_shared<LineOwner>(session));
}
