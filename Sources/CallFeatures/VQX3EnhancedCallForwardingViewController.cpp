#include "VQX3EnhancedCallForwardingViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3NSString.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

VQX3EnhancedCallForwardingViewController::VQX3EnhancedCallForwardingViewController(
    const std::shared_ptr<VQX3CallFeatureManager>& manager, const QString& extension, QWidget* host)
    : VQX3SheetViewController(host), m_manager(manager), m_extension(extension) {
    // A sheet: no title bar of its own, and it cannot be moved away from its window.
    setObjectName(extension.isEmpty() ? VQX3EnhancedCallForwardingWindowIdentifier
                                      : VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier);
    setFixedWidth(270);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    setAutoFillBackground(true);
    updateCurrentCallForwardingStatus();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 10, 1, 10);
    column->setSpacing(0);
    QString title = VQX3LocalizedString("VQX3EnhancedCallForwardingViewController.enhancedCallForwarding",
                                        "Enhanced Call Forwarding");
    if (!extension.isEmpty()) {
        title = QStringLiteral("%1\n%2").arg(title, extension);
    }
    m_titleTextField = new VQX3TextLabel(title, this);
    m_titleTextField->setAlignment(Qt::AlignCenter);
    m_titleTextField->setFixedHeight(extension.isEmpty() ? 24 : 40);
    column->addWidget(m_titleTextField);
    column->addSpacing(6);
    // The table: three rows of 108 points, no spacing between them.
    for (int row = 0; row < int(m_rows.size()); ++row) {
        m_rows[size_t(row)] = new VQX3EnhancedCallForwardingRowView(this);
        configureRow(m_rows[size_t(row)], row);
        column->addWidget(m_rows[size_t(row)]);
        m_rows[size_t(row)]->internalCallsCheckBox()->setObjectName(VQX3AutomationEnhancedForwardingInternalIdentifier +
                                                                    QString::number(row));
        m_rows[size_t(row)]->externalCallsCheckBox()->setObjectName(VQX3AutomationEnhancedForwardingExternalIdentifier +
                                                                    QString::number(row));
        m_rows[size_t(row)]->internalCallsDestinationTextField()->setObjectName(
            VQX3AutomationEnhancedForwardingInternalDestinationIdentifier + QString::number(row));
        m_rows[size_t(row)]->externalCallsDestinationTextField()->setObjectName(
            VQX3AutomationEnhancedForwardingExternalDestinationIdentifier + QString::number(row));
    }
    column->addStretch(1);
    addButtons(column);
    m_okButton->setEnabled(destinationsValid());

    QPointer<VQX3EnhancedCallForwardingViewController> self(this);
    m_token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification,
        guardedObserver(self, &VQX3EnhancedCallForwardingViewController::enhancedCallForwardingStatusNotification));
}

QString VQX3EnhancedCallForwardingViewController::titleForRow(int row) {
    switch (row) {
    case 0:
        return VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingUnconditional",
                                   "Unconditional Forwarding");
    case 1:
        return VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingBusy", "Forward When Busy");
    case 2:
        return VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingNoAnswer",
                                   "Forward When No Answer");
    default:
        return QString();
    }
}

void VQX3EnhancedCallForwardingViewController::configureRow(VQX3EnhancedCallForwardingRowView* view, int row) {
    if (row < 0 || row > 2) {
        VQX3Log::error("[%@] call forwarding table can not determine call forwarding status object for row '%lu'!",
                       ClassName, qulonglong(row));
        view->configureWithCallForwardingType(0, nullptr, QString());
    } else {
        view->configureWithCallForwardingType(row, callForwardingStatusForType(row), titleForRow(row));
    }
    view->setRowViewDelegate(this);
}

// OK and Cancel: the words as they are looked up, in the theme's font at its large
// size, in blue.
void VQX3EnhancedCallForwardingViewController::addButtons(QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 6, 10, 0);
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                      QStringLiteral("VQX3DefaultLargeFontSize"));
    const auto button = [&](const QString& title, const QString& name) {
        auto* b = new QPushButton(title, this);
        b->setObjectName(name);
        b->setFont(font);
        QPalette palette = b->palette();
        palette.setColor(QPalette::ButtonText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        b->setPalette(palette);
        return b;
    };
    m_cancelButton = button(VQX3LocalizedString("VQX3Common.cancel", "Cancel"),
                            VQX3AutomationEnhancedForwardingCancelButtonIdentifier);
    m_okButton = button(VQX3LocalizedString("VQX3Common.OK", "OK"), VQX3AutomationEnhancedForwardingOKButtonIdentifier);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    column->addLayout(buttons);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClicked(); });
    connect(m_okButton, &QPushButton::clicked, this, [this] { okButtonClicked(); });
}

void VQX3EnhancedCallForwardingViewController::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

VQX3EnhancedCallForwardingViewController*
VQX3EnhancedCallForwardingViewController::showSheet(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                                    const QString& extension, QWidget* host) {
    auto* dialog = new VQX3EnhancedCallForwardingViewController(manager, extension, host);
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
    auto manager = m_manager.lock();
    auto status = manager ? manager->enhancedCallForwardingStatusForExtension(m_extension) : nullptr;
    m_current = status ? VQX3EnhancedCallForwardingStatus(status) : VQX3EnhancedCallForwardingStatus();
    m_edited = false;
}

void VQX3EnhancedCallForwardingViewController::showStatus() {
    for (int row = 0; row < int(m_rows.size()); ++row) {
        configureRow(m_rows[size_t(row)], row);
    }
    m_okButton->setEnabled(destinationsValid());
}

void VQX3EnhancedCallForwardingViewController::callForwardingWithTypeDidChangeInternalCallsDestination(
    int type, const QString& destination) {
    if (auto* status = callForwardingStatusForType(type)) {
        status->setDestinationForInternalCalls(destination);
        workingCopyChanged();
    }
}

void VQX3EnhancedCallForwardingViewController::callForwardingWithTypeDidChangeExternalCallsDestination(
    int type, const QString& destination) {
    if (auto* status = callForwardingStatusForType(type)) {
        status->setDestinationForExternalCalls(destination);
        workingCopyChanged();
    }
}

void VQX3EnhancedCallForwardingViewController::callForwardingWithTypeDidChangeInternalCallsEnabled(int type,
                                                                                                   bool enabled) {
    if (auto* status = callForwardingStatusForType(type)) {
        status->setEnabledForInternalCalls(enabled);
        m_current.setFeatureEnabled(isAnyCallForwardingEnabled());
        workingCopyChanged();
    }
}

void VQX3EnhancedCallForwardingViewController::callForwardingWithTypeDidChangeExternalCallsEnabled(int type,
                                                                                                   bool enabled) {
    if (auto* status = callForwardingStatusForType(type)) {
        status->setEnabledForExternalCalls(enabled);
        m_current.setFeatureEnabled(isAnyCallForwardingEnabled());
        workingCopyChanged();
    }
}

void VQX3EnhancedCallForwardingViewController::workingCopyChanged() {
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
    // Every switched-on condition needs a destination of dial characters.
    for (const auto* status : {&m_current.unconditionalCallForwardingStatus(), &m_current.busyCallForwardingStatus(),
                               &m_current.noReplyCallForwardingStatus()}) {
        if (status->enabledForInternalCalls() &&
            !VQX3NSString::isValidAddress(status->destinationForInternalCalls().trimmed())) {
            return false;
        }
        if (status->enabledForExternalCalls() &&
            !VQX3NSString::isValidAddress(status->destinationForExternalCalls().trimmed())) {
            return false;
        }
    }
    return true;
}

void VQX3EnhancedCallForwardingViewController::okButtonClicked() {
    if (!destinationsValid()) {
        return;
    }
    auto manager = m_manager.lock();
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
