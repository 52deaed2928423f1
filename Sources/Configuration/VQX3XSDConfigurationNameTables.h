#pragma once

#include <QString>

// The settings layout's enumeration texts, and the credential service of each
// credentials type. Texts not in a table read as 0 ("Unknown"); numbers outside a
// table give a null text.
enum class VQX3AudioDeviceType {
    Unknown = 0,
    InputDevice = 1,
    OutputDevice = 2,
    RingingDevice = 3,
    NotificationDevice = 4
};

enum class VQX3XSDConfigurationCredentialsType {
    Unknown = 0,
    Sip = 1,
    Qib = 2,
    Ldap = 3,
    AutoConfiguration = 4,
    UnifiedLogin = 5,
    Vyr = 6,
    Ews = 7,
    UnifiedPortal = 8,
    Pruk = 9,
    OAuth = 10,
};

// The services a conversation may be carried by, by the application's numbers: the
// deployment's messaging server first, then the cloud messaging service.
enum class VQX3MessagingProviderType : unsigned { Qib = 0, Cloud = 1 };

QString stringFromVQX3AudioDeviceType(int type);
int VQX3AudioDeviceTypeFromString(const QString& text);
QString stringFromVQX3XSDConfigurationCredentialsType(int type);
// Unknown for a name the table does not hold.
VQX3XSDConfigurationCredentialsType VQX3XSDConfigurationCredentialsTypeFromString(const QString& text);
// The credential mediator's service name for types 1 to 10; null (and an error log line) otherwise.
QString serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum(int type);
