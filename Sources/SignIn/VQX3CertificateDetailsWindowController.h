#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <QHash>
#include <QString>
#include <QWidget>

inline const QString VQX3AutomationCertificateDetailsCommonNameValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsCommonNameValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsWindowIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsWindowIdentifier");
inline const QString VQX3AutomationCertificateDetailsBasicConstraintsValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsBasicConstraintsValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsExtendedKeyUsageValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsExtendedKeyUsageValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameCommonNameValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameCommonNameValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameCountryValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameCountryValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameOrganizationUnitValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameOrganizationUnitValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameOrganizationValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameOrganizationValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameSerialNumberValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameSerialNumberValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmParametersValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmParametersValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsIssuerNameVersionValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsIssuerNameVersionValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsKeyUsageExtensionsValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsKeyUsageExtensionsValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSerialNumberValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSerialNumberValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSubjectAlternativeNameValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSubjectAlternativeNameValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSubjectNameCommonNameValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSubjectNameCommonNameValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSubjectNameCountryValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSubjectNameCountryValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSubjectNameOrganizationUnitValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSubjectNameOrganizationUnitValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsSubjectNameOrganizationValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsSubjectNameOrganizationValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsThumbprintMD5ValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsThumbprintMD5ValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsThumbprintSHA1ValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsThumbprintSHA1ValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsValidityPeriodNoAfterValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsValidityPeriodNoAfterValueIdentifier");
inline const QString VQX3AutomationCertificateDetailsValidityPeriodNoBeforeValueIdentifier =
    QStringLiteral("VQX3AutomationCertificateDetailsValidityPeriodNoBeforeValueIdentifier");

class QLabel;

// A window with the details of one client identity certificate: subject and issuer,
// serial number, version, signature algorithm, validity, thumbprints, basic
// constraints, alternative names and key usages, read from the certificate's values
// that the keychain utilities give. One window per certificate, keyed by its SHA-1
// thumbprint; asking again brings it to the front.
class VQX3CertificateDetailsWindowController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CertificateDetailsWindowController");

    // The DER certificate; false (logged) when no window can be shown for it.
    static bool showCertificateDetails(const QByteArray& certificate);
    // The open window of a certificate, by its SHA-1 thumbprint (lower-case hex); nullptr when none.
    static VQX3CertificateDetailsWindowController* existingController(const QString& sha1);
    // A controller for the certificate, or nullptr (logged) when the arguments or one of
    // the keychain utilities' answers fail.
    static VQX3CertificateDetailsWindowController* create(const QString& windowName, const QByteArray& certificate);

    // The value shown in a row, by the value field's name ("commonNameValue", ...).
    QString valueText(const QString& field) const;
    QString sha1() const { return m_certificateSHA1; }

    // The value of a key path of one or two property keys; a null value when none.
    QVariant propertyValue(const QStringList& keyPath) const;
    // The text of a key path's value: empty when there is none, else the block's result
    // when one is given, else stringWithValue().
    QString propertyString(const QStringList& keyPath,
                           const std::function<QString(const QVariant&)>& block = nullptr) const;
    // A text unchanged, a date in full, a URL as its text, bytes as grouped hex, a number
    // in decimal; a null text for anything else.
    static QString stringWithValue(const QVariant& value);
    // Two lower-case hex digits per byte.
    static QString stringWithData(const QByteArray& data);
    static QString stringWithDate(const QDateTime& date);
    // "a1b2c3" → "A1 B2 C3"; a text of up to two characters is returned unchanged.
    static QString formatStringWithData(const QString& hex);
    // The names of the set bits (1 digital signature … 64 CRL sign), joined by ", ".
    static QString stringWithKeyUsage(int usage);
    static QString humanReadableAlgorithmName(const QString& oid);
    // By the OID's encoded bytes as upper-case hex pairs ("2B 06 01 05 05 07 03 02").
    static QString humanReadableExtendedKeyUsage(const QString& hexText);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    VQX3CertificateDetailsWindowController(const QByteArray& certificate, QVariantMap properties, QString sha1,
                                           QString md5, QString displayName);
    void windowDidLoad();
    void fillNames();
    void fillValidityAndThumbprints();
    void fillExtensions();
    void addSection(const QString& title);
    void addRow(const QString& label, const QString& valueField, const QString& value);

    QByteArray m_certificate;
    QVariantMap m_certificateProperties;
    QString m_certificateSHA1;
    QString m_certificateMD5;
    QString m_certificateCM;
    QHash<QString, QLabel*> m_values;
    class QGridLayout* m_grid = nullptr;
    int m_row = 0;
};
