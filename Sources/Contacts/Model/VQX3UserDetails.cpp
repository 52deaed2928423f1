#include "VQX3UserDetails.h"

#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/CocoaFormat.h"

namespace {

QString nonNull(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

QImage defaultAvatar() {
    static const QImage person = VQX3ToolkitImages::imageNamed(QStringLiteral("person"));
    return person;
}

} // namespace

VQX3UserDetails::VQX3UserDetails()
    : m_firstName(nonNull({})), m_lastName(nonNull({})), m_displayName(nonNull({})), m_emailAddress(nonNull({})),
      m_avatarImage(defaultAvatar()) {}

VQX3UserDetails::VQX3UserDetails(VQX3UserDetailsSource source, const QString& firstName, const QString& lastName,
                                 const QString& displayName, const QString& emailAddress, const QImage& avatarImage)
    : m_source(source), m_firstName(nonNull(firstName)), m_lastName(nonNull(lastName)),
      m_displayName(nonNull(displayName)), m_emailAddress(nonNull(emailAddress)),
      m_avatarImage(avatarImage.isNull() ? defaultAvatar() : avatarImage), m_hasAvatarImage(!avatarImage.isNull()) {}

bool VQX3UserDetails::operator==(const VQX3UserDetails& other) const {
    return m_source == other.m_source && m_firstName == other.m_firstName && m_lastName == other.m_lastName &&
           m_displayName == other.m_displayName && m_emailAddress == other.m_emailAddress &&
           m_hasAvatarImage == other.m_hasAvatarImage;
}

QString VQX3UserDetails::stringWithUserDetailsSource(unsigned source) {
    static const char* const names[] = {"KXSDKSelfContact",
                                        "NetworkSearchSSOUsername",
                                        "NetworkSearchConfigurationEmailAddress",
                                        "OSSelfContact",
                                        "LocalCacheSearchConfigurationEmailAddress",
                                        "SearchSIPUsername",
                                        "None"};
    return source < std::size(names) ? QString::fromLatin1(names[source]) : QString();
}

QString VQX3UserDetails::description() const {
    using VQX3NSString::encodeConfidentialDataWithDefaultMethod;
    return cocoaFormat(
        QStringLiteral("{ Source='%@' FirstName='%@' LastName='%@' DisplayName='%@' HasAvatarImage=%hhd }"),
        stringWithUserDetailsSource(unsigned(m_source)), encodeConfidentialDataWithDefaultMethod(m_firstName),
        encodeConfidentialDataWithDefaultMethod(m_lastName), encodeConfidentialDataWithDefaultMethod(m_displayName),
        m_hasAvatarImage);
}
