#include "VQX3CellWithClientIdentityCertificate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int SmallSpacing = 2;
constexpr int MediumSpacing = 8;
constexpr int LargeSpacing = 10;

// A caption: not editable or selectable, no border or background, centred, mid grey.
QLabel* greyLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    label->setPalette(palette);
    return label;
}

} // namespace

VQX3CellWithClientIdentityCertificate::VQX3CellWithClientIdentityCertificate(QWidget* parent)
    : VQX3MouseEventConsumingView(parent) {
    setObjectName(VQX3AutomationCellWithClientIdentityCertificateIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, MediumSpacing, 20, 0);
    column->setSpacing(0);
    m_installedLabel =
        greyLabel(VQX3LocalizedString("VQX3ClientCertificateInstalledCertificateLabel", "Installed certificate"), this);
    column->addWidget(m_installedLabel);
    column->addSpacing(LargeSpacing);
    m_installedFile = new VQX3LoginCertificateFileView(QString(), this);
    m_installedFile->certificateFileTextField()->setObjectName(
        VQX3AutomationClientCertificateInstalledCertificateFileIdentifier);
    m_installedFile->removeCertificateButton()->setObjectName(VQX3AutomationClientCertificateRemoveButtonIdentifier);
    m_installedFile->removeCertificateButton()->setAccessibleName(
        VQX3LocalizedString("VQX3ClientCertificateRemoveConfirmationAlertRemoveButtonText", "Remove"));
    m_installedFile->setRemoveCertificateButtonHandler([this] {
        if (m_remove) {
            m_remove();
        }
    });
    column->addWidget(m_installedFile);
    column->addSpacing(SmallSpacing);
    m_installedDetails = new VQX3LoginCertificateButtonView(
        VQX3LocalizedString("VQX3ClientCertificateDetailsButtonText", "Details"), this);
    m_installedDetails->button()->setObjectName(VQX3AutomationClientCertificateDetailsButtonIdentifier);
    m_installedDetails->setButtonHandler([this] {
        if (m_details) {
            m_details();
        }
    });
    column->addWidget(m_installedDetails);
    column->addSpacing(MediumSpacing);
    m_separator = new VQX3LineView(this);
    m_separator->setFixedHeight(1);
    m_separator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    column->addWidget(m_separator);
    column->addSpacing(MediumSpacing);
    m_installNewLabel = greyLabel(
        VQX3LocalizedString("VQX3ClientCertificateInstallNewCertificateLabel", "Install new certificate"), this);
    column->addWidget(m_installNewLabel);
    column->addSpacing(LargeSpacing);
    m_keychainLabel = new VQX3LoginCertificateLabelView(
        VQX3LocalizedString("VQX3ClientCertificateFromKeychainSelectFromKeychainLabel", "Select from the keychain"),
        this);
    column->addWidget(m_keychainLabel);
    column->addSpacing(MediumSpacing);
    m_list = new VQX3LoginCertificatesListView(this);
    m_list->setHideDetailsButton(true);
    m_list->selectionButton()->setObjectName(VQX3AutomationClientCertificateKeychainListIdentifier);
    m_list->selectionButton()->setAccessibleName(m_keychainLabel->textField()->text());
    column->addWidget(m_list);
    column->addSpacing(MediumSpacing);
    m_fromFileButton = new VQX3LoginCertificateButtonView(
        VQX3LocalizedString("VQX3ClientCertificateFromKeychainSelectFromFileButtonText", "or select from a file..."),
        this);
    m_fromFileButton->button()->setObjectName(VQX3AutomationClientCertificateSelectFromFileButtonIdentifier);
    m_fromFileButton->setButtonHandler([this] {
        if (m_fromFile) {
            m_fromFile();
        }
    });
    column->addWidget(m_fromFileButton);
    column->addStretch(1);
}

QPushButton* VQX3CellWithClientIdentityCertificate::removeButton() const {
    return m_installedFile->removeCertificateButton();
}

QPushButton* VQX3CellWithClientIdentityCertificate::detailsButton() const { return m_installedDetails->button(); }

void VQX3CellWithClientIdentityCertificate::showInstalled(const QString& text, bool hasSelection) {
    QLabel* field = m_installedFile->certificateFileTextField();
    field->setText(text);
    field->setToolTip(text);
    field->setAccessibleName(text);
    removeButton()->setVisible(hasSelection);
    m_installedDetails->setVisible(hasSelection);
}

void VQX3CellWithClientIdentityCertificate::configureWithIdentities(const QList<QVariantMap>& identities,
                                                                    const QVariantMap& selectedIdentity) {
    m_listed.clear();
    for (const QVariantMap& identity : identities) {
        if (!VQX3LoginCertificatesListView::displayName(identity).isEmpty()) {
            m_listed << identity;
        }
    }
    m_list->configureWithIdentities(identities, selectedIdentity,
                                    [this](const QVariantMap& identity) {
                                        if (m_selection) {
                                            m_selection(identity);
                                        }
                                    },
                                    {});
}
