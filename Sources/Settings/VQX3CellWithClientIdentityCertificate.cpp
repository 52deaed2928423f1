#include "VQX3CellWithClientIdentityCertificate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* greyLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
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
    column->setContentsMargins(20, 8, 20, 0);
    column->setSpacing(0);
    m_installedLabel =
        greyLabel(VQX3LocalizedString("VQX3ClientCertificateInstalledCertificateLabel", "Installed certificate"), this);
    column->addWidget(m_installedLabel);
    column->addSpacing(10);
    auto* fileRow = new QHBoxLayout;
    m_installedFile = new QLabel(this);
    m_installedFile->setObjectName(VQX3AutomationClientCertificateInstalledCertificateFileIdentifier);
    m_removeButton = new QPushButton(QStringLiteral("×"), this);
    m_removeButton->setObjectName(VQX3AutomationClientCertificateRemoveButtonIdentifier);
    m_removeButton->setAccessibleName(
        VQX3LocalizedString("VQX3ClientCertificateRemoveConfirmationAlertRemoveButtonText", "Remove"));
    m_removeButton->setFixedWidth(28);
    fileRow->addWidget(m_installedFile, 1);
    fileRow->addWidget(m_removeButton);
    column->addLayout(fileRow);
    column->addSpacing(2);
    m_detailsButton = new QPushButton(VQX3LocalizedString("VQX3ClientCertificateDetailsButtonText", "Details"), this);
    m_detailsButton->setObjectName(VQX3AutomationClientCertificateDetailsButtonIdentifier);
    column->addWidget(m_detailsButton);
    column->addSpacing(8);
    auto* separator = new VQX3LineView(this);
    separator->setFixedHeight(1);
    separator->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    column->addWidget(separator);
    column->addSpacing(8);
    m_installNewLabel = greyLabel(
        VQX3LocalizedString("VQX3ClientCertificateInstallNewCertificateLabel", "Install new certificate"), this);
    column->addWidget(m_installNewLabel);
    column->addSpacing(10);
    m_keychainLabel = new QLabel(
        VQX3LocalizedString("VQX3ClientCertificateFromKeychainSelectFromKeychainLabel", "Select from the keychain"),
        this);
    column->addWidget(m_keychainLabel);
    column->addSpacing(8);
    m_list = new QComboBox(this);
    m_list->setObjectName(VQX3AutomationClientCertificateKeychainListIdentifier);
    m_list->setAccessibleName(m_keychainLabel->text());
    column->addWidget(m_list);
    column->addSpacing(8);
    m_fromFileButton = new QPushButton(
        VQX3LocalizedString("VQX3ClientCertificateFromKeychainSelectFromFileButtonText", "or select from a file..."),
        this);
    m_fromFileButton->setObjectName(VQX3AutomationClientCertificateSelectFromFileButtonIdentifier);
    column->addWidget(m_fromFileButton);
    column->addStretch(1);

    connect(m_removeButton, &QPushButton::clicked, this, [this] {
        if (m_remove) {
            m_remove();
        }
    });
    connect(m_detailsButton, &QPushButton::clicked, this, [this] {
        if (m_details) {
            m_details();
        }
    });
    connect(m_fromFileButton, &QPushButton::clicked, this, [this] {
        if (m_fromFile) {
            m_fromFile();
        }
    });
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_configuring || index == m_shownIndex || index < 0) {
            return;
        }
        m_shownIndex = index;
        if (m_selection) {
            m_selection(index == 0 ? QVariantMap() : m_listed.value(index - 1));
        }
    });
}

void VQX3CellWithClientIdentityCertificate::showInstalled(const QString& text, bool hasSelection) {
    m_installedFile->setText(text);
    m_installedFile->setAccessibleName(text);
    m_removeButton->setVisible(hasSelection);
    m_detailsButton->setVisible(hasSelection);
}

void VQX3CellWithClientIdentityCertificate::configureWithIdentities(const QList<QVariantMap>& identities,
                                                                    int selectedIndex) {
    m_configuring = true;
    m_list->clear();
    m_listed.clear();
    m_list->addItem(QString());
    int shown = 0;
    for (int i = 0; i < identities.size(); ++i) {
        const QString name = identities[i].value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString();
        if (name.isEmpty()) {
            continue;
        }
        m_listed << identities[i];
        m_list->addItem(name);
        if (i == selectedIndex) {
            shown = static_cast<int>(m_listed.size());
        }
    }
    m_list->setCurrentIndex(shown);
    m_shownIndex = shown;
    m_configuring = false;
}
