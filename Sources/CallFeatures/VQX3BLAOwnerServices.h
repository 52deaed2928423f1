#pragma once

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

// What a bridged-line row needs to know of the line's owner from the contacts and
// messaging layers above the call features, each answered by the library that knows
// it. Without the owner's answers a row shows the owner's address and the offline
// picture and offers no conversation; without the details screen it offers no
// contact details.
namespace VQX3BLAOwnerServices {

// The owner as the contacts and messaging know it (installed by messaging).
class Owner {
public:
    virtual ~Owner() = default;
    // Whether a contact has the owner's address as a phone number.
    virtual bool hasContact(const QString& ownerAddress) = 0;
    // The contact's display text (first case, the configured order); empty without one.
    virtual QString displayName(const QString& ownerAddress) = 0;
    // The picture name of the contact's current presence.
    virtual QString presenceImageName(const QString& ownerAddress) = 0;
    // The presence picture to show for the owner; none: the picture of the name above.
    virtual std::optional<QImage> presenceImage(const QString& ownerAddress) = 0;
    // The contact's default messaging address; empty without one.
    virtual QString defaultMessagingAddress(const QString& ownerAddress) = 0;
    virtual bool isMessagingAvailable() = 0;
    virtual bool isAnyMessagingProviderEnabled() = 0;
    // Starts a conversation with the contact on its first available provider; false
    // when it has none for its default address.
    virtual bool startConversation(const QString& ownerAddress) = 0;
    // The signed-in user's display name, for the own line's entry.
    virtual QString ownDisplayName() = 0;
};
class NeutralOwner : public Owner {
public:
    bool hasContact(const QString&) override { return false; }
    QString displayName(const QString&) override { return QString(); }
    QString presenceImageName(const QString&) override { return QString(); }
    std::optional<QImage> presenceImage(const QString&) override { return std::nullopt; }
    QString defaultMessagingAddress(const QString&) override { return QString(); }
    bool isMessagingAvailable() override { return false; }
    bool isAnyMessagingProviderEnabled() override { return false; }
    bool startConversation(const QString&) override { return false; }
    QString ownDisplayName() override { return QString(); }
};

// The screen that shows the owner's contact details (installed by the call history).
class ContactDetails {
public:
    virtual ~ContactDetails() = default;
    virtual void showContactDetails(const QString& ownerAddress) = 0;
};

Owner& owner();
// None while no screen shows contact details.
ContactDetails* contactDetails();
// Each install answers the one it replaced; one reset of the shared instances removes
// them.
std::shared_ptr<Owner> install(std::shared_ptr<Owner> answers);
std::shared_ptr<ContactDetails> install(std::shared_ptr<ContactDetails> answers);

} // namespace VQX3BLAOwnerServices
