#include "VQX3ContactLogger.h"

#include "VQX3Contact.h"
#include "VQX3ContactFieldLogger.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3NSString.h"

#include <optional>

namespace VQX3ContactLogger {

QString encoded(const QString& text) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(text); }

namespace {

std::optional<KXULogLevel> logLevel(int level) {
    switch (level) {
    case 0:
        return KXULogLevel::Error;
    case 1:
        return KXULogLevel::Warn;
    case 2:
        return KXULogLevel::Info;
    case 3:
        return KXULogLevel::Debug;
    default:
        return std::nullopt;
    }
}

QString fitted(const QString& text, qsizetype width) { return text.left(width).leftJustified(width, QLatin1Char(' ')); }

QString column(const QString& text, qsizetype width) {
    return text.isNull() ? QString() : QStringLiteral(" [ ") + fitted(text, width) + QStringLiteral(" ]");
}

QString capabilityName(const std::shared_ptr<KXCapability>& capability) {
    return capability ? VQX3ValueToString::stringWithKXCapabilityDenialReason(int(capability->denialReason()))
                      : QString();
}

} // namespace

void logString(const QString& text, int level) {
    if (const auto known = logLevel(level)) {
        VQX3Log::write(*known, cocoaFormat(QStringLiteral("[%@] %@"), ClassName, text));
    }
}

void logContact(const VQX3Contact& contact, const QString& message, int level, const QString& sender) {
    logString(cocoaFormat(QStringLiteral("%@ (CONTACT DUMP) %@: %@=%p { FirstName: %@, LastName: %@, PresenceState: "
                                         "%@ }"),
                          sender, message, VQX3Contact::ClassName, static_cast<const void*>(&contact),
                          encoded(contact.firstName()), encoded(contact.lastName()),
                          VQX3ValueToString::stringWithKXPresenceState(int(contact.presenceState()))),
              level);
}

void logKxContact(const KXContact& contact, const QString& message, int level, const QString& sender) {
    logString(cocoaFormat(QStringLiteral("%@ (CONTACT DUMP) %@: %@=%p { FirstName: %@, LastName: %@ }"), sender,
                          message, QStringLiteral("KXContact"), static_cast<const void*>(&contact),
                          encoded(contact.firstName()), encoded(contact.lastName())),
              level);
}

void appendString(QString& text, const QString& title, const QString& value, const QString& type, const QString& source,
                  const QString& writeCapability, bool confidential) {
    if (value.isEmpty()) {
        return;
    }
    text += cocoaFormat(QStringLiteral("- %@%@%@%@ : %@ %@\n"), fitted(title, 20), column(type, 6), column(source, 8),
                        column(writeCapability, 12), confidential ? encoded(value) : value, QString());
}

void appendString(QString& text, const QString& title, const QString& value, bool confidential) {
    appendString(text, title, value, {}, {}, {}, confidential);
}

void appendString(QString& text, const QString& title, const ContactField& field, bool confidential) {
    appendString(text, title, field.value, field.type,
                 VQX3ValueToString::stringWithKXProviderSourceType(int(field.source)),
                 capabilityName(field.writeCapability), confidential);
}

void appendString(QString& text, const QString& title, const QList<ContactField>& values, bool confidential) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        appendString(text, cocoaFormat(QStringLiteral("%@[%ld]"), title, qint64(i)), values.at(i), confidential);
    }
}

void appendString(QString& text, const KXContact& contact) {
    using namespace VQX3ContactFieldLogger;
    text.reserve(text.size() + 1024);
    const KXProviderSourceType source = contact.fieldSource();
    const auto writeCapability = contact.fieldWriteCapability();
    // A single-value field of the contact.
    const auto field = [&](const QString& value) { return ContactField{value, stringType(), source, writeCapability}; };
    const auto values = [&](const QStringList& list) {
        QList<ContactField> fields;
        for (const QString& value : list) {
            fields.append(field(stringValue(value)));
        }
        return fields;
    };
    // One value of a number or address list, with its own type and write capability.
    const auto entry = [&](const auto& kx) {
        return ContactField{stringValue(kx), stringType(kx), source, kx.writeCapability()};
    };
    const auto entries = [&](const auto& list) {
        QList<ContactField> fields;
        for (const auto& kx : list) {
            fields.append(entry(kx));
        }
        return fields;
    };
    const auto& data = contact.data();
    appendString(text, QStringLiteral("AsciiLastName"), field(stringValue(data.asciiLastName)), true);
    appendString(text, QStringLiteral("AsciiFirstName"), field(stringValue(data.asciiFirstName)), true);
    appendString(text, QStringLiteral("AsciiDisplayName"), field(stringValue(data.asciiDisplayName)), true);
    appendString(text, QStringLiteral("AsciiAlias"), field(stringValue(data.asciiAlias)), true);
    appendString(text, QStringLiteral("FirstName"), field(stringValue(data.firstName)), true);
    appendString(text, QStringLiteral("LastName"), field(stringValue(data.lastName)), true);
    appendString(text, QStringLiteral("DisplayName"), field(stringValue(data.displayName)), true);
    appendString(text, QStringLiteral("Alias"), field(stringValue(data.alias)), true);
    appendString(text, QStringLiteral("StreetAddress"), field(stringValue(data.streetAddress)), true);
    appendString(text, QStringLiteral("City"), field(stringValue(data.city)), true);
    appendString(text, QStringLiteral("State"), field(stringValue(data.state)), true);
    appendString(text, QStringLiteral("Country"), field(stringValue(data.country)), true);
    appendString(text, QStringLiteral("PostalCode"), field(stringValue(data.postalCode)), true);
    appendString(text, QStringLiteral("Manager"), field(stringValue(data.manager)), true);
    appendString(text, QStringLiteral("Title"), field(stringValue(data.title)), true);
    appendString(text, QStringLiteral("Language"), field(stringValue(data.language)), false);
    appendString(text, QStringLiteral("Company"), field(stringValue(data.company)), true);
    appendString(text, QStringLiteral("Department"), field(stringValue(data.department)), true);
    appendString(text, QStringLiteral("Notes"), field(stringValue(data.notes)), true);
    if (const auto rank = contact.rank()) {
        appendString(text, QStringLiteral("Rank"), field(stringValue(*rank)), false);
    }
    appendString(text, QStringLiteral("Custom1"), values(data.custom1), true);
    appendString(text, QStringLiteral("Custom2"), values(data.custom2), true);
    appendString(text, QStringLiteral("Custom3"), values(data.custom3), true);
    appendString(text, QStringLiteral("Location"), field(stringValue(data.location)), true);
    appendString(text, QStringLiteral("PhoneNumbers"), entries(data.phoneNumbers), true);
    appendString(text, QStringLiteral("EmailAddresses"), entries(data.emailAddresses), true);
    appendString(text, QStringLiteral("IMAddresses"), entries(data.IMAddresses), true);
    appendString(text, QStringLiteral("IsFavorite"), field(stringValue(data.favorite)), false);
    appendString(text, QStringLiteral("IsBuddy"), field(stringValue(data.isBuddy)), false);
    appendString(text, QStringLiteral("IsVIP"), field(stringValue(data.isVIP)), false);
    appendString(text, QStringLiteral("IsVideoCapable"), field(stringValue(data.videoCapable)), false);
    // The address identifies a person: it is written in confidential form like the names.
    appendString(text, QStringLiteral("AddressForMatching"), contact.uniqueAddressForMatching(), true);
    appendString(text, QStringLiteral("IsExtended"), stringValue(contact.isExtendedContactDetailsAvailable()), false);
    appendString(text, QStringLiteral("CanAddEmailAddress"), stringValue(contact.canAddEmailAddress()), false);
    appendString(text, QStringLiteral("CanAddIMAddress"), stringValue(contact.canAddIMAddress()), false);
}

} // namespace VQX3ContactLogger

void VQX3Contact::logBasicContactData() const {
    // Personal fields go to the log in confidential form only.
    const auto value = [](const QString& text) {
        return text.isNull() ? QStringLiteral("nil") : VQX3ContactLogger::encoded(text);
    };
    VQX3Log::debug(QStringLiteral("[%@] firstName: %@"), ClassName, value(firstName()));
    VQX3Log::debug(QStringLiteral("[%@] lastName: %@"), ClassName, value(lastName()));
    const QString phone = phoneAddress();
    VQX3Log::debug(QStringLiteral("[%@] phoneAddress: %@"), ClassName,
                   value(phone.isNull() ? phone : VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(phone)));
    VQX3Log::debug(QStringLiteral("[%@] emailAddress: %@"), ClassName, value(emailAddress()));
}
