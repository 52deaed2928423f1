#pragma once

#include <QString>

// Error domains that the error texts know by identity.
//
// The imported ones match the domain constants of the SDK, the client library and
// the screen-link framework; until those libraries carry them, each holds its own
// name as its text.
inline const QString KXErrorDomain = QStringLiteral("KXErrorDomain");
inline const QString VQXLKeychainUtilitiesErrorDomain = QStringLiteral("VQXLKeychainUtilitiesErrorDomain");
inline const QString VQXLClientIdentityManagerErrorDomain = QStringLiteral("VQXLClientIdentityManagerErrorDomain");
inline const QString VQXLConfigurationRetrieverErrorDomain = QStringLiteral("VQXLConfigurationRetrieverErrorDomain");
inline const QString VQXLConfigurationUpdateErrorDomain = QStringLiteral("VQXLConfigurationUpdateErrorDomain");
inline const QString VQXLGimloAccountDiscovererErrorDomain = QStringLiteral("VQXLGimloAccountDiscovererErrorDomain");
inline const QString RZTovrelErrorDomain = QStringLiteral("RZTovrelErrorDomain");

// Two client-library domains that are compared by their literal text.
inline const QString VQXLClientConfigurationErrorDomain = QStringLiteral("VQXLClientConfigurationErrorDomain");
inline const QString VQXLDnsServiceDiscovererErrorDomain = QStringLiteral("VQXLDnsServiceDiscovererErrorDomain");

// The application's own domain of desk-phone shared control; code 1: no desk-phone
// endpoint is available.
inline const QString VQX3SharedControlErrorDomain = QStringLiteral("VQX3SharedControlErrorDomain");
