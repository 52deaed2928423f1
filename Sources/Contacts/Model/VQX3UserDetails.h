#pragma once

#include "Sources/Core/VQX3UserDetailsNotifications.h"

#include <QImage>
#include <QString>

#include <memory>

// Where the signed-in user's details came from, best first.
enum class VQX3UserDetailsSource : unsigned {
    KXSDKSelfContact = 0,
    NetworkSearchSSOUsername = 1,
    NetworkSearchConfigurationEmailAddress = 2,
    OSSelfContact = 3,
    LocalCacheSearchConfigurationEmailAddress = 4,
    SearchSIPUsername = 5,
    None = 6
};

// The signed-in user's name, e-mail address and picture as one immutable record. Its
// texts are never null and its avatar is never empty (the "person" picture stands in).
class VQX3UserDetails {
public:
    VQX3UserDetails();
    VQX3UserDetails(VQX3UserDetailsSource source, const QString& firstName, const QString& lastName,
                    const QString& displayName, const QString& emailAddress, const QImage& avatarImage);

    VQX3UserDetailsSource source() const { return m_source; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    QString displayName() const { return m_displayName; }
    QString emailAddress() const { return m_emailAddress; }
    QImage avatarImage() const { return m_avatarImage; }
    bool hasAvatarImage() const { return m_hasAvatarImage; }

    // Equal in source, names, address and whether a picture was given; the pictures
    // themselves are not compared.
    bool operator==(const VQX3UserDetails& other) const;
    // The source's name, or a null text outside 0 to 6.
    static QString stringWithUserDetailsSource(unsigned source);
    // For log lines: the names masked, the address left out.
    QString description() const;

private:
    VQX3UserDetailsSource m_source = VQX3UserDetailsSource::None;
    QString m_firstName;
    QString m_lastName;
    QString m_displayName;
    QString m_emailAddress;
    QImage m_avatarImage;
    bool m_hasAvatarImage = false;
};

using VQX3UserDetailsPtr = std::shared_ptr<const VQX3UserDetails>;
