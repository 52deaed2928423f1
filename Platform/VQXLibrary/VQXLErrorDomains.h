#pragma once

#include <QString>

// The error domains of the client library and the codes it produces.
inline const QString VQXLClientConfigurationErrorDomain = QStringLiteral("VQXLClientConfigurationErrorDomain");
inline const QString VQXLKeychainUtilitiesErrorDomain = QStringLiteral("VQXLKeychainUtilitiesErrorDomain");
inline const QString VQXLClientIdentityManagerErrorDomain = QStringLiteral("VQXLClientIdentityManagerErrorDomain");
inline const QString VQXLConfigurationRetrieverErrorDomain = QStringLiteral("VQXLConfigurationRetrieverErrorDomain");
inline const QString VQXLConfigurationUpdateErrorDomain = QStringLiteral("VQXLConfigurationUpdateErrorDomain");
inline const QString VQXLDnsServiceDiscovererErrorDomain = QStringLiteral("VQXLDnsServiceDiscovererErrorDomain");
inline const QString VQXLGimloAccountDiscovererErrorDomain = QStringLiteral("VQXLGimloAccountDiscovererErrorDomain");
// The operating system's status codes (identity import).
inline const QString VQXLOSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");

// VQXLClientConfigurationErrorDomain
enum VQXLClientConfigurationErrorCode {
    VQXLClientConfigurationErrorUnknown = 0,
    VQXLClientConfigurationErrorInvalidState = 1,
    VQXLClientConfigurationErrorInvalidConfiguration = 2,
    VQXLClientConfigurationErrorConnectingToServer = 3,
    VQXLClientConfigurationErrorAuthenticationFailed = 4,
    VQXLClientConfigurationErrorCancelled = 5,
    VQXLClientConfigurationErrorNoConfigurationSource = 6,
    VQXLClientConfigurationErrorDiscoveryFailed = 7,
    VQXLClientConfigurationErrorClientIdentityRequired = 8,
    VQXLClientConfigurationErrorStorageFailed = 9,
    VQXLClientConfigurationErrorLoginFailed = 10,
};

// VQXLConfigurationRetrieverErrorDomain
enum VQXLConfigurationRetrieverErrorCode {
    VQXLConfigurationRetrieverErrorUnknown = 0,
    VQXLConfigurationRetrieverErrorInvalidAddress = 1,
    VQXLConfigurationRetrieverErrorConnection = 2,
    VQXLConfigurationRetrieverErrorAuthentication = 3,
    VQXLConfigurationRetrieverErrorInvalidSettings = 4,
    VQXLConfigurationRetrieverErrorNotFound = 5,
    VQXLConfigurationRetrieverErrorCertificate = 6,
};

// VQXLDnsServiceDiscovererErrorDomain
enum VQXLDnsServiceDiscovererErrorCode {
    VQXLDnsServiceDiscovererErrorUnknown = 0,
    VQXLDnsServiceDiscovererErrorInvalidAddress = 1,
    VQXLDnsServiceDiscovererErrorNoService = 2,
    VQXLDnsServiceDiscovererErrorConnection = 3,
};

// VQXLGimloAccountDiscovererErrorDomain; 2 and 3 mean there is no account.
enum VQXLGimloAccountDiscovererErrorCode {
    VQXLGimloAccountDiscovererErrorUnknown = 0,
    VQXLGimloAccountDiscovererErrorInvalidArguments = 1,
    VQXLGimloAccountDiscovererErrorNoAccount = 2,
    VQXLGimloAccountDiscovererErrorNoService = 3,
    VQXLGimloAccountDiscovererErrorConnection = 4,
};

// VQXLClientIdentityManagerErrorDomain
enum VQXLClientIdentityManagerErrorCode {
    VQXLClientIdentityManagerErrorUnknown = 0,
    VQXLClientIdentityManagerErrorInvalidFile = 1,
    VQXLClientIdentityManagerErrorStorage = 2,
    VQXLClientIdentityManagerErrorNotFound = 3,
};

// VQXLConfigurationUpdateErrorDomain
enum VQXLConfigurationUpdateErrorCode {
    VQXLConfigurationUpdateErrorUnknown = 0,
    VQXLConfigurationUpdateErrorNotSignedIn = 1,
    VQXLConfigurationUpdateErrorCancelled = 2,
    VQXLConfigurationUpdateErrorTimeout = 3,
    VQXLConfigurationUpdateErrorConfigurationProcess = 5,
    VQXLConfigurationUpdateErrorCredentialsRefused = 11,
    VQXLConfigurationUpdateErrorCertificate = 12,
};

// Operating-system status codes used by the identity import.
enum VQXLOSStatusCode {
    VQXLOSStatusAuthFailed = -25293,
    VQXLOSStatusPKCS12VerifyFailure = -25264,
    VQXLOSStatusDuplicateItem = -25299
};
