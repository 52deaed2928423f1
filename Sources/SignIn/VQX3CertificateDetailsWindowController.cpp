#include "VQX3CertificateDetailsWindowController.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLCertificateValues.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QTimeZone>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QHash<QString, QPointer<VQX3CertificateDetailsWindowController>>& certificateDetailsRegistry() {
    static QHash<QString, QPointer<VQX3CertificateDetailsWindowController>> registry;
    return registry;
}

QString errorText(const std::optional<Error>& error) { return error ? error->description() : QString(); }

QDateTime dateSince2001(const QVariant& seconds) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.addMSecs(static_cast<qint64>(seconds.toDouble() * 1000.0));
}

} // namespace

bool VQX3CertificateDetailsWindowController::showCertificateDetails(const QByteArray& certificate) {
    if (certificate.isEmpty()) {
        VQX3Log::error("[%@] Invalid certificate!", ClassName);
        return false;
    }
    std::optional<Error> error;
    const QString sha1 = VQXLKeychainUtilities::certificateSHA1(certificate, &error);
    if (error || sha1.isEmpty()) {
        VQX3Log::error("[%@] Failed to get certificate SHA1: %@", ClassName, errorText(error));
        return false;
    }
    if (auto* open = existingController(sha1)) {
        open->show();
        open->raise();
        open->activateWindow();
        return true;
    }
    auto* controller = create(ClassName, certificate);
    if (!controller) {
        VQX3Log::error("[%@] Failed to create %@", ClassName, ClassName);
        return false;
    }
    certificateDetailsRegistry().insert(sha1, controller);
    controller->show();
    return true;
}

VQX3CertificateDetailsWindowController*
VQX3CertificateDetailsWindowController::existingController(const QString& sha1) {
    return certificateDetailsRegistry().value(sha1);
}

VQX3CertificateDetailsWindowController* VQX3CertificateDetailsWindowController::create(const QString& windowName,
                                                                                       const QByteArray& certificate) {
    if (certificate.isEmpty() || windowName.isEmpty()) {
        VQX3Log::error("[%@] Invalid arguments!", ClassName);
        return nullptr;
    }
    std::optional<Error> error;
    QVariantMap properties = VQXLKeychainUtilities::certificateProperties(certificate, &error);
    if (error) {
        VQX3Log::error("[%@] Failed to get certificate properties: %@", ClassName, errorText(error));
        return nullptr;
    }
    QString sha1 = VQXLKeychainUtilities::certificateSHA1(certificate, &error);
    if (error) {
        VQX3Log::error("[%@] Failed to get certificate SHA1: %@", ClassName, errorText(error));
        return nullptr;
    }
    QString md5 = VQXLKeychainUtilities::certificateMD5(certificate, &error);
    if (error) {
        VQX3Log::error("[%@] Failed to get certificate MD5: %@", ClassName, errorText(error));
        return nullptr;
    }
    QString displayName = VQXLKeychainUtilities::certificateCM(certificate, &error);
    if (error) {
        VQX3Log::error("[%@] Failed to get certificate CM: %@", ClassName, errorText(error));
        return nullptr;
    }
    return new VQX3CertificateDetailsWindowController(certificate, std::move(properties), std::move(sha1),
                                                      std::move(md5), std::move(displayName));
}

VQX3CertificateDetailsWindowController::VQX3CertificateDetailsWindowController(const QByteArray& certificate,
                                                                               QVariantMap properties, QString sha1,
                                                                               QString md5, QString displayName)
    : QWidget(nullptr, Qt::Window), m_certificate(certificate), m_certificateProperties(std::move(properties)),
      m_certificateSHA1(std::move(sha1)), m_certificateMD5(std::move(md5)), m_certificateCM(std::move(displayName)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(VQX3AutomationCertificateDetailsWindowIdentifier);
    const QString key = m_certificateSHA1;
    connect(this, &QObject::destroyed, [key] { certificateDetailsRegistry().remove(key); });
    windowDidLoad();
}

void VQX3CertificateDetailsWindowController::closeEvent(QCloseEvent* event) {
    // The window is closing: it is no longer the certificate's window.
    certificateDetailsRegistry().remove(m_certificateSHA1);
    QWidget::closeEvent(event);
}

void VQX3CertificateDetailsWindowController::windowDidLoad() {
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

    setWindowTitle(VQX3LocalizedString("VQX3CertificateDetailsWindowTitle", "%@ - Certificate details")
                       .replace(QStringLiteral("%@"), m_certificateCM));
    auto* title = new QLabel(m_certificateCM);
    title->setObjectName(VQX3AutomationCertificateDetailsCommonNameValueIdentifier);
    title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                  QStringLiteral("VQX3MainWindowTitleFontSize")));
    title->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name()));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_values.insert(QStringLiteral("commonNameValue"), title);
    m_grid->addWidget(title, m_row++, 0, 1, 2);
    fillNames();
    fillValidityAndThumbprints();
    fillExtensions();
    m_grid->setRowStretch(m_row, 1);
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

QVariant VQX3CertificateDetailsWindowController::propertyValue(const QStringList& keyPath) const {
    if (keyPath.isEmpty()) {
        return {};
    }
    for (auto it = m_certificateProperties.cbegin(); it != m_certificateProperties.cend(); ++it) {
        if (it.key() != keyPath.first()) {
            continue;
        }
        const QVariantMap record = it.value().toMap();
        const QVariant value = record.value(kSecPropertyKeyValue);
        if (record.value(kSecPropertyKeyType).toString() != kSecPropertyTypeSection || keyPath.size() == 1) {
            return value;
        }
        for (const QVariant& entry : value.toList()) {
            const QVariantMap sub = entry.toMap();
            if (sub.value(kSecPropertyKeyLabel).toString() == keyPath.last()) {
                return sub.value(kSecPropertyKeyValue);
            }
        }
        return {};
    }
    return {};
}

QString
VQX3CertificateDetailsWindowController::propertyString(const QStringList& keyPath,
                                                       const std::function<QString(const QVariant&)>& block) const {
    const QVariant value = propertyValue(keyPath);
    if (!value.isValid() || value.isNull()) {
        return QStringLiteral("");
    }
    const QString text = block ? block(value) : stringWithValue(value);
    return text.isNull() ? QStringLiteral("") : text;
}

QString VQX3CertificateDetailsWindowController::stringWithValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return stringWithDate(value.toDateTime());
    case QMetaType::QUrl:
        return value.toUrl().toString(QUrl::FullyEncoded);
    case QMetaType::QByteArray:
        return formatStringWithData(stringWithData(value.toByteArray()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 17);
    default:
        return QString();
    }
}

QString VQX3CertificateDetailsWindowController::stringWithData(const QByteArray& data) {
    return data.isEmpty() ? QStringLiteral("") : QString::fromLatin1(data.toHex());
}

QString VQX3CertificateDetailsWindowController::stringWithDate(const QDateTime& date) {
    return QLocale().toString(date.toLocalTime(), QLocale::LongFormat);
}

// The subject's and the issuer's names, the serial number and the signature.
void VQX3CertificateDetailsWindowController::fillNames() {
    const QString subject = kSecOIDX509V1SubjectName;
    const QString issuer = kSecOIDX509V1IssuerName;
    const QString serial = propertyString({kSecOIDX509V1SerialNumber});
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameLabel", "Subject Name"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameCountryLabel", "Country:"),
           VQX3AutomationCertificateDetailsSubjectNameCountryValueIdentifier,
           propertyString({subject, kSecOIDCountryName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameOrganizationLabel", "Organization:"),
           VQX3AutomationCertificateDetailsSubjectNameOrganizationValueIdentifier,
           propertyString({subject, kSecOIDOrganizationName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameOrganizationUnitLabel", "Organization Unit:"),
           VQX3AutomationCertificateDetailsSubjectNameOrganizationUnitValueIdentifier,
           propertyString({subject, kSecOIDOrganizationalUnitName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsSubjectNameCommonNameLabel", "Common Name:"),
           VQX3AutomationCertificateDetailsSubjectNameCommonNameValueIdentifier,
           propertyString({subject, kSecOIDCommonName}));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSerialNumberLabel", "Serial Number"));
    addRow(QString(), VQX3AutomationCertificateDetailsSerialNumberValueIdentifier, serial);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameLabel", "Issuer Name"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameCountryLabel", "Country:"),
           VQX3AutomationCertificateDetailsIssuerNameCountryValueIdentifier,
           propertyString({issuer, kSecOIDCountryName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameOrganizationLabel", "Organization:"),
           VQX3AutomationCertificateDetailsIssuerNameOrganizationValueIdentifier,
           propertyString({issuer, kSecOIDOrganizationName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameOrganizationUnitLabel", "Organization Unit:"),
           VQX3AutomationCertificateDetailsIssuerNameOrganizationUnitValueIdentifier,
           propertyString({issuer, kSecOIDOrganizationalUnitName}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameCommonNameLabel", "Common Name:"),
           VQX3AutomationCertificateDetailsIssuerNameCommonNameValueIdentifier,
           propertyString({issuer, kSecOIDCommonName}));
    // The certificate's own serial number, as the issuer gave it.
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSerialNumberLabel", "Serial Number:"),
           VQX3AutomationCertificateDetailsIssuerNameSerialNumberValueIdentifier, serial);
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameVersionLabel", "Version:"),
           VQX3AutomationCertificateDetailsIssuerNameVersionValueIdentifier, propertyString({kSecOIDX509V1Version}));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSignatureAlgorithmLabel", "Signature Algorithm:"),
           VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmValueIdentifier,
           humanReadableAlgorithmName(propertyString({kSecOIDX509V1SignatureAlgorithm, QStringLiteral("Algorithm")})));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsIssuerNameSignatureAlgorithmParametersLabel", "Parameters:"),
           VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmParametersValueIdentifier,
           propertyString({kSecOIDX509V1SignatureAlgorithm, QStringLiteral("Parameters")}));
}

void VQX3CertificateDetailsWindowController::fillValidityAndThumbprints() {
    const auto date = [](const QVariant& seconds) { return stringWithDate(dateSince2001(seconds)); };
    addSection(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodLabel", "Validity Period"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodNotBeforeLabel", "Not Valid Before:"),
           VQX3AutomationCertificateDetailsValidityPeriodNoBeforeValueIdentifier,
           propertyString({kSecOIDX509V1ValidityNotBefore}, date));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsValidityPeriodNoAfterVabel", "Not Valid After:"),
           VQX3AutomationCertificateDetailsValidityPeriodNoAfterValueIdentifier,
           propertyString({kSecOIDX509V1ValidityNotAfter}, date));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsThumbprintLabel", "Thumbprint"));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsThumbprintSHA1Label", "SHA1:"),
           VQX3AutomationCertificateDetailsThumbprintSHA1ValueIdentifier, formatStringWithData(m_certificateSHA1));
    addRow(VQX3LocalizedString("VQX3CertificateDetailsThumbprintMD5Label", "MD5:"),
           VQX3AutomationCertificateDetailsThumbprintMD5ValueIdentifier, formatStringWithData(m_certificateMD5));
}

// The basic constraints, the alternative names and the key usages.
void VQX3CertificateDetailsWindowController::fillExtensions() {
    QString basic;
    for (const QVariant& entry : propertyValue({kSecOIDBasicConstraints}).toList()) {
        const QVariantMap record = entry.toMap();
        const QString label = record.value(kSecPropertyKeyLabel).toString();
        if (label == QLatin1String("Critical")) {
            continue;
        }
        basic += (basic.isEmpty() ? QStringLiteral("%1: %2") : QStringLiteral(", %1: %2"))
                     .arg(label, stringWithValue(record.value(kSecPropertyKeyValue)));
    }
    QStringList alternativeNames;
    for (const QVariant& entry : propertyValue({kSecOIDSubjectAltName}).toList()) {
        const QString name = stringWithValue(entry.toMap().value(kSecPropertyKeyValue));
        if (!name.isEmpty()) {
            alternativeNames.append(name);
        }
    }
    const QString keyUsage =
        propertyString({kSecOIDKeyUsage}, [](const QVariant& value) { return stringWithKeyUsage(value.toInt()); });
    const QString extendedUsage = propertyString({kSecOIDExtendedKeyUsage}, [](const QVariant& value) {
        QStringList names;
        for (const QVariant& entry : value.toList()) {
            const QString name = humanReadableExtendedKeyUsage(stringWithValue(entry));
            if (!name.isEmpty()) {
                names.append(name);
            }
        }
        return names.join(QStringLiteral(", "));
    });
    addSection(VQX3LocalizedString("VQX3CertificateDetailsBasicConstraintsLabel", "Basic Constraints"));
    addRow(QString(), VQX3AutomationCertificateDetailsBasicConstraintsValueIdentifier, basic);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsSubjectAlternativeNameLabel", "Subject Alternative Name"));
    addRow(QString(), VQX3AutomationCertificateDetailsSubjectAlternativeNameValueIdentifier,
           alternativeNames.join(QStringLiteral(", ")));
    addSection(VQX3LocalizedString("VQX3CertificateDetailsKeyUsageExtensionsLabel", "Key Usage Extensions"));
    addRow(QString(), VQX3AutomationCertificateDetailsKeyUsageExtensionsValueIdentifier, keyUsage);
    addSection(VQX3LocalizedString("VQX3CertificateDetailsExtendedKeyUsageLabel", "Extended Key Usage"));
    addRow(QString(), VQX3AutomationCertificateDetailsExtendedKeyUsageValueIdentifier, extendedUsage);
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
