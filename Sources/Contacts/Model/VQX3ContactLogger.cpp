#include "VQX3ContactLogger.h"

#include "VQX3Contact.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Toolkit/VQX3NSString.h"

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

QString yesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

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
                          VQX3ValueToString::stringWithKXPresenceState(contact.presenceState())),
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

void appendString(QString& text, const QString& title, const QStringList& values, bool confidential) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        appendString(text, cocoaFormat(QStringLiteral("%@[%ld]"), title, qint64(i)), values.at(i), {}, {}, {},
                     confidential);
    }
}

void appendString(QString& text, const KXContact& contact) {
    text.reserve(text.size() + 1024);
    const auto plain = [&](const QString& title, const QString& value, bool confidential) {
        appendString(text, title, value, {}, {}, {}, confidential);
    };
    plain(QStringLiteral("AsciiLastName"), contact.asciiLastName(), true);
    plain(QStringLiteral("AsciiFirstName"), contact.asciiFirstName(), true);
    plain(QStringLiteral("AsciiDisplayName"), contact.asciiDisplayName(), true);
    plain(QStringLiteral("AsciiAlias"), contact.asciiAlias(), true);
    plain(QStringLiteral("FirstName"), contact.firstName(), true);
    plain(QStringLiteral("LastName"), contact.lastName(), true);
    plain(QStringLiteral("DisplayName"), contact.displayName(), true);
    plain(QStringLiteral("Alias"), contact.alias(), true);
    const auto& data = contact.data();
    plain(QStringLiteral("StreetAddress"), data.streetAddress, true);
    plain(QStringLiteral("City"), data.city, true);
    plain(QStringLiteral("State"), data.state, true);
    plain(QStringLiteral("Country"), data.country, true);
    plain(QStringLiteral("PostalCode"), data.postalCode, true);
    plain(QStringLiteral("Manager"), data.manager, true);
    plain(QStringLiteral("Title"), data.title, true);
    plain(QStringLiteral("Language"), data.language, false);
    plain(QStringLiteral("Company"), data.company, true);
    plain(QStringLiteral("Department"), data.department, true);
    plain(QStringLiteral("Notes"), data.notes, true);
    if (const auto rank = contact.rank()) {
        plain(QStringLiteral("Rank"), QString::number(*rank), false);
    }
    appendString(text, QStringLiteral("Custom1"), data.custom1, true);
    appendString(text, QStringLiteral("Custom2"), data.custom2, true);
    appendString(text, QStringLiteral("Custom3"), data.custom3, true);
    plain(QStringLiteral("Location"), data.location, true);
    for (qsizetype i = 0; i < data.phoneNumbers.size(); ++i) {
        const auto& field = data.phoneNumbers.at(i);
        QString type = VQX3ValueToString::stringWithKXContactPhoneNumberType(int(field.type));
        if (field.isDefaultPhoneNumber) {
            type += QStringLiteral(" <<");
        }
        appendString(text, QStringLiteral("PhoneNumbers[%1]").arg(i), field.phoneNumber, type, {},
                     capabilityName(field.writeCapability()), true);
    }
    for (qsizetype i = 0; i < data.emailAddresses.size(); ++i) {
        const auto& field = data.emailAddresses.at(i);
        appendString(text, QStringLiteral("EmailAddresses[%1]").arg(i), field.address,
                     VQX3ValueToString::stringWithKXContactEmailAddressType(int(field.type)), {},
                     capabilityName(field.writeCapability()), true);
    }
    for (qsizetype i = 0; i < data.IMAddresses.size(); ++i) {
        const auto& field = data.IMAddresses.at(i);
        appendString(text, QStringLiteral("IMAddresses[%1]").arg(i), field.value, field.type, {},
                     capabilityName(field.writeCapability()), true);
    }
    plain(QStringLiteral("IsFavorite"), yesNo(data.favorite), false);
    plain(QStringLiteral("IsBuddy"), yesNo(data.isBuddy), false);
    plain(QStringLiteral("IsVIP"), yesNo(data.isVIP), false);
    plain(QStringLiteral("IsVideoCapable"), yesNo(data.videoCapable), false);
    // The address identifies a person: it is written in confidential form like the names.
    plain(QStringLiteral("AddressForMatching"), contact.uniqueAddressForMatching(), true);
    plain(QStringLiteral("IsExtended"), yesNo(contact.isExtendedContactDetailsAvailable()), false);
    plain(QStringLiteral("CanAddEmailAddress"), yesNo(contact.canAddEmailAddress()), false);
    plain(QStringLiteral("CanAddIMAddress"), yesNo(contact.canAddIMAddress()), false);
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
                   value(phone.isNull() ? phone : normalizePhoneNumberAndPlusSign(phone)));
    VQX3Log::debug(QStringLiteral("[%@] emailAddress: %@"), ClassName, value(emailAddress()));
}
