#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// A certificate's values as the keychain utilities hand them out: a dictionary from a
// property key to a record of type, label and value. A record of the section type holds
// an ordered list of records of the same shape as its value.
inline const QString kSecPropertyKeyType = QStringLiteral("type");
inline const QString kSecPropertyKeyLabel = QStringLiteral("label");
inline const QString kSecPropertyKeyValue = QStringLiteral("value");

inline const QString kSecPropertyTypeSection = QStringLiteral("section");
inline const QString kSecPropertyTypeString = QStringLiteral("string");
inline const QString kSecPropertyTypeData = QStringLiteral("data");
inline const QString kSecPropertyTypeNumber = QStringLiteral("number");
inline const QString kSecPropertyTypeDate = QStringLiteral("date");
inline const QString kSecPropertyTypeArray = QStringLiteral("array");

// Property keys: the certificate's own fields, then its extensions by OID.
inline const QString kSecOIDX509V1Version = QStringLiteral("X509V1Version");
inline const QString kSecOIDX509V1SerialNumber = QStringLiteral("X509V1SerialNumber");
inline const QString kSecOIDX509V1SignatureAlgorithm = QStringLiteral("X509V1SignatureAlgorithm");
inline const QString kSecOIDX509V1IssuerName = QStringLiteral("X509V1IssuerName");
inline const QString kSecOIDX509V1SubjectName = QStringLiteral("X509V1SubjectName");
// A number: seconds since 1 January 2001 00:00:00 UTC.
inline const QString kSecOIDX509V1ValidityNotBefore = QStringLiteral("X509V1ValidityNotBefore");
inline const QString kSecOIDX509V1ValidityNotAfter = QStringLiteral("X509V1ValidityNotAfter");
// A section of "Critical", "Certificate Authority" and, when given, "Path Length Constraint".
inline const QString kSecOIDBasicConstraints = QStringLiteral("2.5.29.19");
// A number: bit 1 digital signature, 2 non-repudiation, 4 key encipherment, 8 data
// encipherment, 16 key agreement, 32 certificate sign, 64 CRL sign, 128 encipher only,
// 256 decipher only.
inline const QString kSecOIDKeyUsage = QStringLiteral("2.5.29.15");
// An array of each purpose's OID as its encoded bytes.
inline const QString kSecOIDExtendedKeyUsage = QStringLiteral("2.5.29.37");
// A section of names, each labelled by its kind ("DNS Name", "Email Address", "URI",
// "IP Address").
inline const QString kSecOIDSubjectAltName = QStringLiteral("2.5.29.17");

// Labels of a name's parts (the attribute OIDs).
inline const QString kSecOIDCountryName = QStringLiteral("2.5.4.6");
inline const QString kSecOIDOrganizationName = QStringLiteral("2.5.4.10");
inline const QString kSecOIDOrganizationalUnitName = QStringLiteral("2.5.4.11");
inline const QString kSecOIDCommonName = QStringLiteral("2.5.4.3");

namespace VQXLCertificateValues {

// The values of a DER certificate; nullopt when it cannot be read.
std::optional<QVariantMap> valuesOfCertificate(const QByteArray& der);
// The dotted text of an OID's encoded bytes ("2B 06 01" → "1.3.6.1").
QString oidText(const QByteArray& encoded);

} // namespace VQXLCertificateValues
