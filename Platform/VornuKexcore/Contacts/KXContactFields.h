#pragma once

#include "KXContactTypes.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// One phone number of a contact as the service keeps it.
struct KXContactPhoneField {
    QString phoneNumber;
    KXContactPhoneNumberType type = KXContactPhoneNumberType::Work;
    bool isDefaultPhoneNumber = false;
    bool writable = true;
    std::shared_ptr<KXCapability> writeCapability() const {
        return KXCapability::when(writable, KXCapabilityDenialReason::InsufficientPermission);
    }
    bool operator==(const KXContactPhoneField&) const = default;
};

struct KXContactEmailAddressField {
    QString address;
    KXContactEmailAddressType type = KXContactEmailAddressType::Work;
    bool writable = true;
    std::shared_ptr<KXCapability> writeCapability() const {
        return KXCapability::when(writable, KXCapabilityDenialReason::InsufficientPermission);
    }
    bool operator==(const KXContactEmailAddressField&) const = default;
};

// A messaging address; its type is the service's own text.
struct KXContactIMAddressField {
    QString value;
    QString type;
    bool writable = true;
    std::shared_ptr<KXCapability> writeCapability() const {
        return KXCapability::when(writable, KXCapabilityDenialReason::InsufficientPermission);
    }
    bool operator==(const KXContactIMAddressField&) const = default;
};

// Everything the service keeps of one contact. A contact that is in both the local
// address book and the user's enterprise list carries both sources.
struct KXContactData {
    QString contactId; // "local-N" for the address book, the server's id for the enterprise list
    QString firstName;
    QString lastName;
    QString displayName;
    QString alias;
    QString asciiFirstName;
    QString asciiLastName;
    QString asciiDisplayName;
    QString asciiAlias;
    QString language;
    QString title;
    QString manager;
    QString department;
    QString streetAddress;
    QString city;
    QString state;
    QString country;
    QString postalCode;
    QString company;
    QString location;
    QString notes;
    bool favorite = false;
    bool hasRank = false;
    double rank = 0;
    bool isBuddy = false;
    // Site-defined values (each field may hold several), the VIP mark and whether the
    // person takes video calls, as the directory keeps them.
    QStringList custom1;
    QStringList custom2;
    QStringList custom3;
    bool isVIP = false;
    bool videoCapable = false;
    // Whether one more e-mail or messaging address may be added to the contact.
    bool canAddEmailAddress = false;
    bool canAddIMAddress = false;
    QList<KXContactPhoneField> phoneNumbers;
    QList<KXContactEmailAddressField> emailAddresses;
    QList<KXContactIMAddressField> IMAddresses;
    QList<KXContactSourceType> contactSources;
    bool hasPicture = false;
    // The picture as its source keeps it (encoded image data), when the source has one.
    QByteArray picture;
    bool extendedContactDetailsAvailable = false;
    QString uniqueAddressForMatching;

    bool hasContactSourceType(KXContactSourceType type) const { return contactSources.contains(type); }
};
