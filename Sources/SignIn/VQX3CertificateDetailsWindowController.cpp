#include "VQX3CertificateDetailsWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QSslCertificateExtension>
#include <QVBoxLayout>

namespace {

QHash<QString, QPointer<VQX3CertificateDetailsWindowController>>& certificateDetailsRegistry() {
    static QHash<QString, QPointer<VQX3CertificateDetailsWindowController>> registry;
    return registry;
}

// A DER element: tag, where its content starts and how long it is.
struct CertificateDetailsDerElement {
    int tag = -1;
    int contentStart = 0;
    int length = 0;
    int end() const { return contentStart + length; }
};

bool certificateDetailsReadElement(const QByteArray& der, int at, CertificateDetailsDerElement* element) {
    if (at + 2 > der.size()) {
        return false;
    }
    element->tag = static_cast<unsigned char>(der.at(at));
    int length = static_cast<unsigned char>(der.at(at + 1));
    int position = at + 2;
    if (length & 0x80) {
        const int bytes = length & 0x7f;
        if (bytes == 0 || bytes > 4 || position + bytes > der.size()) {
            return false;
        }
        length = 0;
        for (int i = 0; i < bytes; ++i) {
            length = (length << 8) | static_cast<unsigned char>(der.at(position + i));
        }
        position += bytes;
    }
    if (length < 0 || position + length > der.size()) {
        return false;
    }
    element->contentStart = position;
    element->length = length;
    return true;
}

QString certificateDetailsOidText(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        return QString();
    }
    const int first = static_cast<unsigned char>(bytes.at(0));
    QStringList parts{QString::number(first / 40), QString::number(first % 40)};
    quint64 value = 0;
    for (int i = 1; i < bytes.size(); ++i) {
        const int byte = static_cast<unsigned char>(bytes.at(i));
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) {
            parts.append(QString::number(value));
            value = 0;
        }
    }
    return parts.join(QLatin1Char('.'));
}

// OpenSSL's printed names of the key usages, by bit.
int certificateDetailsKeyUsageBits(const QString& text) {
    static const QList<QPair<QString, int>> names{
        {QStringLiteral("Digital Signature"), 1}, {QStringLiteral("Non Repudiation"), 2},
        {QStringLiteral("Key Encipherment"), 4},  {QStringLiteral("Data Encipherment"), 8},
        {QStringLiteral("Key Agreement"), 16},    {QStringLiteral("Certificate Sign"), 32},
        {QStringLiteral("CRL Sign"), 64}};
    int bits = 0;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        for (const auto& [name, bit] : names) {
            if (part.trimmed() == name) {
                bits |= bit;
            }
        }
    }
    return bits;
}

// OpenSSL's printed names of the extended key usages, as the OID's encoded bytes.
QString certificateDetailsExtendedUsageHex(const QString& name) {
    static const QHash<QString, QString> names{
        {QStringLiteral("TLS Web Server Authentication"), QStringLiteral("2B 06 01 05 05 07 03 01")},
        {QStringLiteral("TLS Web Client Authentication"), QStringLiteral("2B 06 01 05 05 07 03 02")},
        {QStringLiteral("Microsoft Trust List Signing"), QStringLiteral("2B 06 01 04 01 82 37 0A 03 01")},
        {QStringLiteral("Microsoft Encrypted File System"), QStringLiteral("2B 06 01 04 01 82 37 0A 03 04")},
        {QStringLiteral("E-mail Protection"), QStringLiteral("2B 06 01 05 05 07 03 04")}};
    return names.value(name, name);
}

QString joinedValues(const QStringList& values) { return values.join(QStringLiteral(", ")); }

} // namespace

bool VQX3CertificateDetailsWindowController::showCertificateDetails(const QByteArray& certificate) {
    const QSslCertificate parsed(certificate, QSsl::Der);
    if (certificate.isEmpty() || parsed.isNull()) {
        VQX3Log::error("[%@] Invalid certificate!", ClassName);
        return false;
    }
    const QString sha1 = QString::fromLatin1(parsed.digest(QCryptographicHash::Sha1).toHex());
    if (auto* open = existingController(sha1)) {
        open->show();
        open->raise();
        open->activateWindow();
        return true;
    }
    auto* controller = new VQX3CertificateDetailsWindowController(parsed);
    certificateDetailsRegistry().insert(sha1, controller);
    controller->show();
    return true;
}

VQX3CertificateDetailsWindowController*
VQX3CertificateDetailsWindowController::existingController(const QString& sha1) {
    return certificateDetailsRegistry().value(sha1);
}

VQX3CertificateDetailsWindowController::VQX3CertificateDetailsWindowController(const QSslCertificate& certificate,
                                                                               QWidget* parent)
    : QWidget(parent, Qt::Window), m_certificate(certificate) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(VQX3AutomationCertificateDetailsWindowIdentifier);
    m_sha1 = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha1).toHex());
    const QString sha1 = m_sha1;
    connect(this, &QObject::destroyed, [sha1] { certificateDetailsRegistry().remove(sha1); });
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    auto* content = new QWidget();
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(24, 20, 24, 20);
    m_grid->setHorizontalSpacing(14);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    fill();
    resize(560, 620);
}

void VQX3CertificateDetailsWindowController::addSection(const QString& title) {
    auto* label = new QLabel(title);
    label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                  QStringLiteral("VQX3DefaultFontSize")));
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    m_grid->addWidget(label, m_row++, 0, 1, 2);
}

void VQX3CertificateDetailsWindowController::addRow(const QString& label, const QString& valueField,
                                                    const QString& value) {
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize"));
    auto* name = new QLabel(label);
    name->setFont(font);
    name->setAlignment(Qt::AlignRight | Qt::AlignTop);
    name->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")).name()));
    auto* text = new QLabel(value);
    text->setObjectName(valueField);
    text->setFont(font);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name()));
    name->setBuddy(text);
    text->setAccessibleName(label);
    m_values.insert(valueField, text);
    m_grid->addWidget(name, m_row, 0);
    m_grid->addWidget(text, m_row++, 1);
}

QString VQX3CertificateDetailsWindowController::valueText(const QString& field) const {
    const QLabel* label = m_values.value(field);
    return label ? label->text() : QString();
}

void VQX3CertificateDetailsWindowController::fill() {
    const QSslCertificate& c = m_certificate;
    const QString commonName = joinedValues(c.subjectInfo(QSslCertificate::CommonName));
    setWindowTitle(VQX3LocalizedString("VQX3CertificateDetailsWindowTitle", "%@ - Certificate details")
                       .replace(QStringLiteral("%@"), commonName));
    auto* title = new QLabel(commonName);
    title->setObjectName(VQX3AutomationCertificateDetailsCommonNameValueIdentifier);
    title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                  QStringLiteral("VQX3MainWindowTitleFontSize")));
    title->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name()));
    m_values.insert(QStringLiteral("commonNameValue"), title);
    m_grid->addWidget(title, m_row++, 0, 1, 2);
    fillNames(commonName);
    fillValidityAndThumbprints();
    fillExtensions();
    m_grid->setRowStretch(m_row, 1);
}

// The subject's and the issuer's names, the serial number and the signature.
void VQX3CertificateDetailsWindowController::fillNames(const QString& commonName) {
    const QSslCertificate& c = m_certificate;
    const QString serial = formatStringWithData(QString::fromLatin1(c.serialNumber()).remove(QLatin1Char(':')));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameLabel", "Subject Name"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameCountryLabel", "Country:"),
           VQX3AutomationCertificateDetailsSubjectNameCountryValueIdentifier,
           joinedValues(c.subjectInfo(QSslCertificate::CountryName)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameOrganizationLabel", "Organization:"),
           VQX3AutomationCertificateDetailsSubjectNameOrganizationValueIdentifier,
           joinedValues(c.subjectInfo(QSslCertificate::Organization)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameOrganizationUnitLabel", "Organization Unit:"),
           VQX3AutomationCertificateDetailsSubjectNameOrganizationUnitValueIdentifier,
           joinedValues(c.subjectInfo(QSslCertificate::OrganizationalUnitName)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameCommonNameLabel", "Common Name:"),
           VQX3AutomationCertificateDetailsSubjectNameCommonNameValueIdentifier, commonName);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSerialNumberLabel", "Serial Number"));
    addRow(QString(), VQX3AutomationCertificateDetailsSerialNumberValueIdentifier, serial);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameLabel", "Issuer Name"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameCountryLabel", "Country:"),
           VQX3AutomationCertificateDetailsIssuerNameCountryValueIdentifier,
           joinedValues(c.issuerInfo(QSslCertificate::CountryName)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameOrganizationLabel", "Organization:"),
           VQX3AutomationCertificateDetailsIssuerNameOrganizationValueIdentifier,
           joinedValues(c.issuerInfo(QSslCertificate::Organization)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameOrganizationUnitLabel", "Organization Unit:"),
           VQX3AutomationCertificateDetailsIssuerNameOrganizationUnitValueIdentifier,
           joinedValues(c.issuerInfo(QSslCertificate::OrganizationalUnitName)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameCommonNameLabel", "Common Name:"),
           VQX3AutomationCertificateDetailsIssuerNameCommonNameValueIdentifier,
           joinedValues(c.issuerInfo(QSslCertificate::CommonName)));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSerialNumberLabel", "Serial Number:"),
           VQX3AutomationCertificateDetailsIssuerNameSerialNumberValueIdentifier, serial);
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameVersionLabel", "Version:"),
           VQX3AutomationCertificateDetailsIssuerNameVersionValueIdentifier, QString::fromLatin1(c.version()));
    const auto [algorithm, parameters] = signatureAlgorithm(c.toDer());
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSignatureAlgorithmLabel", "Signature Algorithm:"),
           VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmValueIdentifier,
           humanReadableAlgorithmName(algorithm));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSignatureAlgorithmParametersLabel", "Parameters:"),
           VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmParametersValueIdentifier, parameters);
}

void VQX3CertificateDetailsWindowController::fillValidityAndThumbprints() {
    const QSslCertificate& c = m_certificate;
    const QLocale locale;
    addSection(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodLabel", "Validity Period"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodNotBeforeLabel", "Not Valid Before:"),
           VQX3AutomationCertificateDetailsValidityPeriodNoBeforeValueIdentifier,
           locale.toString(c.effectiveDate().toLocalTime(), QLocale::LongFormat));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodNoAfterVabel", "Not Valid After:"),
           VQX3AutomationCertificateDetailsValidityPeriodNoAfterValueIdentifier,
           locale.toString(c.expiryDate().toLocalTime(), QLocale::LongFormat));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsThumbprintLabel", "Thumbprint"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsThumbprintSHA1Label", "SHA1:"),
           VQX3AutomationCertificateDetailsThumbprintSHA1ValueIdentifier, formatStringWithData(m_sha1));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsThumbprintMD5Label", "MD5:"),
           VQX3AutomationCertificateDetailsThumbprintMD5ValueIdentifier,
           formatStringWithData(QString::fromLatin1(c.digest(QCryptographicHash::Md5).toHex())));
}

// The basic constraints, the alternative names and the key usages.
void VQX3CertificateDetailsWindowController::fillExtensions() {
    const QSslCertificate& c = m_certificate;
    QString basic;
    QString keyUsage;
    QStringList extendedUsage;
    for (const QSslCertificateExtension& extension : c.extensions()) {
        if (extension.name() == QLatin1String("basicConstraints")) {
            const QVariantMap value = extension.value().toMap();
            basic = QStringLiteral("Certificate Authority: %1")
                        .arg(value.value(QStringLiteral("ca")).toBool() ? QStringLiteral("YES") : QStringLiteral("NO"));
            if (value.contains(QStringLiteral("pathLenConstraint"))) {
                basic += QStringLiteral(", Path Length Constraint: %1")
                             .arg(value.value(QStringLiteral("pathLenConstraint")).toInt());
            }
        } else if (extension.name() == QLatin1String("keyUsage")) {
            keyUsage = stringWithKeyUsage(
                certificateDetailsKeyUsageBits(extension.value().toStringList().join(QLatin1Char(','))));
        } else if (extension.name() == QLatin1String("extendedKeyUsage")) {
            for (const QString& part : extension.value().toStringList()) {
                const QString name = humanReadableExtendedKeyUsage(certificateDetailsExtendedUsageHex(part.trimmed()));
                if (!name.isEmpty()) {
                    extendedUsage.append(name);
                }
            }
        }
    }
    QStringList alternativeNames;
    const auto names = c.subjectAlternativeNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        alternativeNames.append(it.value());
    }
    addSection(VQX3LocalizedString("VQX3CertificateDetailsBasicConstraintsLabel", "Basic Constraints"));
    addRow(QString(), VQX3AutomationCertificateDetailsBasicConstraintsValueIdentifier, basic);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSubjectAlternativeNameLabel", "Subject Alternative Name"));
    addRow(QString(), VQX3AutomationCertificateDetailsSubjectAlternativeNameValueIdentifier,
           alternativeNames.join(QStringLiteral(", ")));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsKeyUsageExtensionsLabel", "Key Usage Extensions"));
    addRow(QString(), VQX3AutomationCertificateDetailsKeyUsageExtensionsValueIdentifier, keyUsage);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageLabel", "Extended Key Usage"));
    addRow(QString(), VQX3AutomationCertificateDetailsExtendedKeyUsageValueIdentifier,
           extendedUsage.join(QStringLiteral(", ")));
}

QString VQX3CertificateDetailsWindowController::formatStringWithData(const QString& hex) {
    if (hex.size() <= 2) {
        return hex;
    }
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2) {
        pairs.append(hex.mid(i, 2));
    }
    return pairs.join(QLatin1Char(' ')).toUpper();
}

QString VQX3CertificateDetailsWindowController::stringWithKeyUsage(int usage) {
    const QList<QPair<int, QString>> names{
        {1, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageDigitalSignature", "Digital signature")},
        {2, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageNonRepudiation", "Non-Repudiation")},
        {4, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageKeyEncipherment", "Key Encipherment")},
        {8, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageDataEncipherment", "Data Encipherment")},
        {16, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageKeyAgreement", "Key Agreement")},
        {32, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageKeyCertSign", "Key Certificate Sign")},
        {64, VQX3LocalizedString("VQX3CertificateDetailsKeyUsageCRLSign", "CRL Sign")}};
    QStringList set;
    for (const auto& [bit, name] : names) {
        if (usage & bit) {
            set.append(name);
        }
    }
    return set.join(QStringLiteral(", "));
}

QString VQX3CertificateDetailsWindowController::humanReadableAlgorithmName(const QString& oid) {
    static const QHash<QString, QString> names{
        {QStringLiteral("1.2.840.113549.1.1.2"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmMD2WithRSAEncryption", "MD2 with RSA encryption")},
        {QStringLiteral("1.2.840.113549.1.1.3"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmMD4WithRSAEncryption", "MD4 with RSA encryption")},
        {QStringLiteral("1.2.840.113549.1.1.4"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmMD5WithRSAEncryption", "MD5 with RSA encryption")},
        {QStringLiteral("1.2.840.113549.1.1.5"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA1WithRSAEncryption", "SHA-1 with RSA Encryption")},
        {QStringLiteral("1.3.14.3.2.29"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA1WithRSASignature", "SHA1 with RSA signature")},
        {QStringLiteral("1.2.840.113549.1.1.11"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA256WithRSAEncryption", "SHA-256 with RSA Encryption")},
        {QStringLiteral("1.2.840.113549.1.1.12"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA384WithRSAEncryption", "SHA-384 with RSA Encryption")},
        {QStringLiteral("1.2.840.113549.1.1.13"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA512WithRSAEncryption", "SHA-512 with RSA Encryption")},
        {QStringLiteral("1.3.36.3.3.1.2"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmRIPEMD160WithRSAEncryption",
                             "RIPEMD160 with RSA Encryption")},
        {QStringLiteral("1.2.840.10040.4.3"),
         VQX3LocalizedString("VQX3CertificateDetailsAlgorithmSHA1WithDSA", "SHA-1 with DSA")}};
    const QString name = names.value(oid);
    return name.isEmpty() ? oid : name;
}

QString VQX3CertificateDetailsWindowController::humanReadableExtendedKeyUsage(const QString& hexText) {
    static const QHash<QString, QString> names{
        {QStringLiteral("2B 06 01 05 05 07 03 01"),
         VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageServerAuthentication", "Server Authentication")},
        {QStringLiteral("2B 06 01 05 05 07 03 02"),
         VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageClientAuthentication", "Client Authentication")},
        {QStringLiteral("2B 06 01 04 01 82 37 0A 03 01"),
         VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageCertificateTrustListSigning",
                             "Certificate Trust List Signing")},
        {QStringLiteral("2B 06 01 04 01 82 37 0A 03 04"),
         VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageEncryptingFileSystem", "Encrypting File System")},
        {QStringLiteral("2B 06 01 05 05 07 03 04"),
         VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageEmailProtection", "Email Protection")}};
    return names.value(hexText, hexText);
}

QPair<QString, QString> VQX3CertificateDetailsWindowController::signatureAlgorithm(const QByteArray& der) {
    // Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm AlgorithmIdentifier, signature }
    CertificateDetailsDerElement certificate;
    CertificateDetailsDerElement tbs;
    CertificateDetailsDerElement algorithm;
    CertificateDetailsDerElement oid;
    if (!certificateDetailsReadElement(der, 0, &certificate) || certificate.tag != 0x30 ||
        !certificateDetailsReadElement(der, certificate.contentStart, &tbs) ||
        !certificateDetailsReadElement(der, tbs.end(), &algorithm) || algorithm.tag != 0x30 ||
        !certificateDetailsReadElement(der, algorithm.contentStart, &oid) || oid.tag != 0x06) {
        return {};
    }
    const QString oidText = certificateDetailsOidText(der.mid(oid.contentStart, oid.length));
    QString parameters;
    CertificateDetailsDerElement parameter;
    if (oid.end() < algorithm.end() && certificateDetailsReadElement(der, oid.end(), &parameter) &&
        parameter.tag != 0x05) {
        parameters =
            formatStringWithData(QString::fromLatin1(der.mid(parameter.contentStart, parameter.length).toHex()));
    }
    return {oidText, parameters};
}
