#include "VQX3EnhancedCallForwardingViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3NSString.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VQX3EnhancedCallForwardingViewController::VQX3EnhancedCallForwardingViewController(const QString& extension,
                                                                                   QWidget* host)
    : QDialog(host), m_extension(extension) {
    setObjectName(extension.isEmpty() ? VQX3EnhancedCallForwardingWindowIdentifier
                                      : VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(270);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    QString title = VQX3LocalizedString("VQX3EnhancedCallForwardingViewController.enhancedCallForwarding",
                                        "Enhanced Call Forwarding");
    if (!extension.isEmpty()) {
        title += QLatin1Char('\n') + extension;
    }
    auto* titleField = new VQX3TextLabel(title, this);
    titleField->setAlignment(Qt::AlignCenter);
    titleField->setFixedHeight(extension.isEmpty() ? 20 : 36);
    column->addWidget(titleField);
    const QStringList titles{
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingUnconditional",
                            "Unconditional Forwarding"),
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingBusy", "Forward When Busy"),
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingNoAnswer", "Forward When No Answer")};
    const QString placeholder =
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingNumberPlaceholder", "Number");
    for (int type = 0; type < 3; ++type) {
        addForwardingRow(column, type, titles.at(type), placeholder);
    }
    addButtons(column);

    QPointer<VQX3EnhancedCallForwardingViewController> self(this);
    m_token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
        guardedObserver(self, &VQX3EnhancedCallForwardingViewController::enhancedCallForwardingStatusNotification));
    updateCurrentCallForwardingStatus();
    showStatus();
}

// One kind of forwarding: its band, and internal and external calls each with a box
// and a destination.
void VQX3EnhancedCallForwardingViewController::addForwardingRow(QVBoxLayout* column, int type, const QString& title,
                                                                const QString& placeholder) {
    auto* band = new VQX3TextLabel(title, this);
    band->setBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    band->setFixedHeight(22);
    column->addWidget(band);
    auto* grid = new QGridLayout;
    Row& row = m_rows[type];
    row.internalCheckBox = new QCheckBox(
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingInternalCalls", "Internal Calls"), this);
    row.externalCheckBox = new QCheckBox(
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingExternalCalls", "External Calls"), this);
    row.internalField = new QLineEdit(this);
    row.externalField = new QLineEdit(this);
    for (auto* field : {row.internalField, row.externalField}) {
        field->setPlaceholderText(placeholder);
        field->setAccessibleName(placeholder);
    }
    row.internalCheckBox->setObjectName(VQX3AutomationEnhancedForwardingInternalIdentifier + QString::number(type));
    row.externalCheckBox->setObjectName(VQX3AutomationEnhancedForwardingExternalIdentifier + QString::number(type));
    row.internalField->setObjectName(VQX3AutomationEnhancedForwardingInternalDestinationIdentifier +
                                     QString::number(type));
    row.externalField->setObjectName(VQX3AutomationEnhancedForwardingExternalDestinationIdentifier +
                                     QString::number(type));
    grid->addWidget(row.internalCheckBox, 0, 0);
    grid->addWidget(row.internalField, 0, 1);
    grid->addWidget(row.externalCheckBox, 1, 0);
    grid->addWidget(row.externalField, 1, 1);
    column->addLayout(grid);
    for (auto* box : {row.internalCheckBox, row.externalCheckBox}) {
        connect(box, &QCheckBox::toggled, this, [this, type] { rowChanged(type); });
    }
    for (auto* field : {row.internalField, row.externalField}) {
        connect(field, &QLineEdit::textEdited, this, [this, type] { rowChanged(type); });
    }
}

void VQX3EnhancedCallForwardingViewController::addButtons(QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(VQX3LocalizedString("VQX3Common.cancel", "Cancel"), this);
    cancel->setObjectName(VQX3AutomationEnhancedForwardingCancelButtonIdentifier);
    m_okButton = new QPushButton(VQX3LocalizedString("VQX3Common.OK", "OK"), this);
    m_okButton->setObjectName(VQX3AutomationEnhancedForwardingOKButtonIdentifier);
    buttons->addWidget(cancel);
    buttons->addWidget(m_okButton);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
}

VQX3EnhancedCallForwardingViewController* VQX3EnhancedCallForwardingViewController::showSheet(const QString& extension,
                                                                                              QWidget* host) {
    auto* dialog = new VQX3EnhancedCallForwardingViewController(extension, host);
    dialog->open();
    return dialog;
}

VQX3CallForwardingStatus* VQX3EnhancedCallForwardingViewController::callForwardingStatusForType(int type) {
    switch (type) {
    case 0:
        return &m_current.unconditionalCallForwardingStatus();
    case 1:
        return &m_current.busyCallForwardingStatus();
    case 2:
        return &m_current.noReplyCallForwardingStatus();
    default:
        VQX3Log::error("[%@] cannot find call forwarding for type '%lu'", ClassName, qulonglong(type));
        return nullptr;
    }
}

void VQX3EnhancedCallForwardingViewController::updateCurrentCallForwardingStatus() {
    auto manager = VQX3CallFeatureItem::callFeatureManager();
    auto status = manager ? manager->enhancedCallForwardingStatusForExtension(m_extension) : nullptr;
    m_current = status ? VQX3EnhancedCallForwardingStatus(status) : VQX3EnhancedCallForwardingStatus();
    m_edited = false;
}

void VQX3EnhancedCallForwardingViewController::showStatus() {
    m_showing = true;
    for (int type = 0; type < 3; ++type) {
        const auto* status = callForwardingStatusForType(type);
        Row& row = m_rows[type];
        row.internalCheckBox->setChecked(status->enabledForInternalCalls());
        row.externalCheckBox->setChecked(status->enabledForExternalCalls());
        row.internalField->setText(status->destinationForInternalCalls());
        row.externalField->setText(status->destinationForExternalCalls());
        row.internalField->setEnabled(status->enabledForInternalCalls());
        row.externalField->setEnabled(status->enabledForExternalCalls());
    }
    m_showing = false;
    m_okButton->setEnabled(destinationsValid());
}

void VQX3EnhancedCallForwardingViewController::rowChanged(int type) {
    if (m_showing) {
        return;
    }
    auto* status = callForwardingStatusForType(type);
    if (!status) {
        return;
    }
    const Row& row = m_rows.at(type);
    status->setEnabledForInternalCalls(row.internalCheckBox->isChecked());
    status->setEnabledForExternalCalls(row.externalCheckBox->isChecked());
    status->setDestinationForInternalCalls(row.internalField->text());
    status->setDestinationForExternalCalls(row.externalField->text());
    row.internalField->setEnabled(row.internalCheckBox->isChecked());
    row.externalField->setEnabled(row.externalCheckBox->isChecked());
    m_current.setFeatureEnabled(isAnyCallForwardingEnabled());
    m_edited = true;
    m_okButton->setEnabled(destinationsValid());
}

bool VQX3EnhancedCallForwardingViewController::isAnyCallForwardingEnabled() const {
    for (const auto* status : {&m_current.unconditionalCallForwardingStatus(), &m_current.busyCallForwardingStatus(),
                               &m_current.noReplyCallForwardingStatus()}) {
        if (status->enabledForExternalCalls() || status->enabledForInternalCalls()) {
            return true;
        }
    }
    return false;
}

bool VQX3EnhancedCallForwardingViewController::destinationsValid() const {
    for (const Row& row : m_rows) {
        if (row.internalCheckBox->isChecked() && !VQX3NSString::isValidAddress(row.internalField->text().trimmed())) {
            return false;
        }
        if (row.externalCheckBox->isChecked() && !VQX3NSString::isValidAddress(row.externalField->text().trimmed())) {
            return false;
        }
    }
    return true;
}

void VQX3EnhancedCallForwardingViewController::okButtonClicked() {
    if (!destinationsValid()) {
        return;
    }
    auto manager = VQX3CallFeatureItem::callFeatureManager();
    auto server = manager ? manager->enhancedCallForwardingStatusForExtension(m_extension) : nullptr;
    if (server && m_current.isEqualToKXEnhancedCallForwardingStatus(server)) {
        VQX3Log::debug(
            "[%@] not saving enhanced call forwarding status, because it is equal to the current KXSDK's one.",
            ClassName);
    } else if (manager) {
        VQX3Log::debug("[%@] saving enhanced call forwarding status: %@", ClassName, m_current.description());
        manager->setEnhancedCallForwardingStatus(m_current.kxsdkEnhancedCallForwardingStatus(), m_extension);
    }
    accept();
}

void VQX3EnhancedCallForwardingViewController::enhancedCallForwardingStatusNotification(
    const Notification& notification) {
    // Only this dialog's extension; the own one is posted without an owner.
    const QString owner = notification.userInfo.value(VQX3FeatureOwnerExtensionKey).toString();
    if (owner != m_extension) {
        return;
    }
    // The user's unconfirmed edits stay: the server's state is read again on OK.
    if (m_edited) {
        return;
    }
    updateCurrentCallForwardingStatus();
    showStatus();
}
