#pragma once

#include <tuple>

#include <QImage>
#include <QString>

#include <functional>

// What a bridged-line row needs to know of the line's owner from the contacts and
// messaging layers above the call features; the application installs it at launch.
// Without it a row shows the owner's address and the offline picture and offers no
// conversation or contact details.
struct VQX3BLAOwnerServices {
    // Whether a contact has the owner's address as a phone number.
    std::function<bool(const QString& ownerAddress)> hasContact;
    // The contact's display text (first case, the configured order); empty without one.
    std::function<QString(const QString& ownerAddress)> displayName;
    // The picture name of the contact's current presence.
    std::function<QString(const QString& ownerAddress)> presenceImageName;
    // The presence picture to show for the owner (the contact's current presence, or
    // no presence without a contact).
    std::function<QImage(const QString& ownerAddress)> presenceImage;
    // The contact's default messaging address; empty without one.
    std::function<QString(const QString& ownerAddress)> defaultMessagingAddress;
    std::function<bool()> isMessagingAvailable;
    std::function<bool()> isAnyMessagingProviderEnabled;
    // Starts a conversation with the contact on its first available provider; false
    // when it has none for its default address.
    std::function<bool(const QString& ownerAddress)> startConversation;
    std::function<void(const QString& ownerAddress)> showContactDetails;
    // The signed-in user's display name, for the own line's entry.
    std::function<QString()> ownDisplayName;

    static VQX3BLAOwnerServices& shared();
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(hasContact, displayName, presenceImageName, presenceImage, defaultMessagingAddress,
                        isMessagingAvailable, isAnyMessagingProviderEnabled, startConversation, showContactDetails,
                        ownDisplayName);
    }
};
