/*
 * Translates between the numbers of the layout's enumerations and their texts, using the position
 * in a string list as the number. The public functions are thin wrappers: nameAt goes from number
 * to text, positionOf from text to number. The lists must therefore keep the order of the
 * enumerators in the header, and the credentials and service lists must stay in step with each
 * other.
 */
#include "VQX3XSDConfigurationNameTables.h"

#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"

#include "Platform/KXU/VQX3Log.h"

#include <QStringList>

namespace {

// Built on the first call and shared afterwards, so the returned reference stays valid.
const QStringList& audioDeviceTypeNames() {
    static const QStringList names{QStringLiteral("Unknown"), QStringLiteral("InputDevice"),
                                   QStringLiteral("OutputDevice"), QStringLiteral("RingingDevice"),
                                   QStringLiteral("NotificationDevice")};
    return names;
}

const QStringList& credentialsTypeNames() {
    static const QStringList names{QStringLiteral("Unknown"),
                                   QStringLiteral("Sip"),
                                   QStringLiteral("Qib"),
                                   QStringLiteral("Ldap"),
                                   QStringLiteral("AutoConfiguration"),
                                   QStringLiteral("UnifiedLogin"),
                                   QStringLiteral("Vyr"),
                                   QStringLiteral("Ews"),
                                   QStringLiteral("UnifiedPortal"),
                                   QStringLiteral("Pruk"),
                                   QStringLiteral("OAuth")};
    return names;
}

const QStringList& serviceNames() {
    // Indexed by credentials type; type 0 has no service.
    namespace N = VQXLCredentialServiceNames;
    // The null text at position 0 keeps the rest aligned: N::Sip lands on 1 and N::OAuth on 10.
    static const QStringList names{QString(), N::Sip, N::Qib,           N::Ldap, N::AutoConfig, N::UnifiedLogin,
                                   N::Vyr,    N::Ews, N::UnifiedPortal, N::Pruk, N::OAuth};
    return names;
}

// Checks both ends before indexing. With the five device names, 4 gives "NotificationDevice",
// while 5 and -1 give a null text.
QString nameAt(const QStringList& table, int value) {
    return value >= 0 && value < table.size() ? table.at(value) : QString();
}

// The comparison is exact and case-sensitive, so "sip" is not found and reads as 0, just like
// "Unknown".
int positionOf(const QStringList& table, const QString& text) {
    const int position = table.indexOf(text);
    return position < 0 ? 0 : position;
}

} // namespace

QString stringFromVQX3AudioDeviceType(int type) { return nameAt(audioDeviceTypeNames(), type); }

int VQX3AudioDeviceTypeFromString(const QString& text) { return positionOf(audioDeviceTypeNames(), text); }

QString stringFromVQX3XSDConfigurationCredentialsType(int type) { return nameAt(credentialsTypeNames(), type); }

VQX3XSDConfigurationCredentialsType VQX3XSDConfigurationCredentialsTypeFromString(const QString& text) {
    // positionOf yields 0 to 10 for this table, and each of these is an enumerator, so the cast
    // cannot produce an unnamed value.
    return static_cast<VQX3XSDConfigurationCredentialsType>(positionOf(credentialsTypeNames(), text));
}

QString serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum(int type) {
    // Type 0 is turned away here, so it takes the same null and logged path as a number past the
    // end, such as 11.
    const QString name = type >= 1 ? nameAt(serviceNames(), type) : QString();
    if (name.isNull()) {
        VQX3Log::error("%s service enum value %d is not mapped to any serviceName", __func__, type);
    }
    return name;
}
