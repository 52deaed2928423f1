/*
 * Asks whether to send a crash report, and separately shows a warning when a report fails. Both
 * boxes open without blocking, so the answer comes back through a completion callback tied to the
 * box's finished signal. The constructor prepares the buttons and the check box whose state that
 * callback reads.
 */
#include "VQX3CrashAlert.h"

#include "Platform/Foundation/Localization.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

VQX3CrashAlert::VQX3CrashAlert(QWidget* parent) : QMessageBox(parent) {
    setObjectName(VQX3AutomationCrashAlertIdentifier);
    setIcon(QMessageBox::Information);
    const QString title = VQX3LocalizedString("VQX3CrashAlert.messageText", "Vornu Lorimel Crash Report");
    setWindowTitle(title);
    setText(title);
    setInformativeText(VQX3LocalizedString("VQX3CrashAlert.informativeText", "Would you like to send this report?"));
    setAccessibleName(title);
    m_sendButton = addButton(VQX3LocalizedString("VQX3CrashAlert.buttonSend", "Send"), QMessageBox::AcceptRole);
    m_sendButton->setObjectName(VQX3AutomationCrashAlertSendButtonIdentifier);
    m_sendButton->setAccessibleName(m_sendButton->text());
    m_cancelButton = addButton(VQX3LocalizedString("VQX3Common.cancel", "Cancel"), QMessageBox::RejectRole);
    m_cancelButton->setObjectName(VQX3AutomationCrashAlertCancelButtonIdentifier);
    m_cancelButton->setAccessibleName(m_cancelButton->text());
    // Return answers "Send", while Escape or closing the box counts as "Cancel".
    setDefaultButton(m_sendButton);
    setEscapeButton(m_cancelButton);

    m_clearConfigurationButton =
        new QCheckBox(VQX3LocalizedString("VQX3CrashAlert.clearConfigurationText", "Clear configuration"));
    m_clearConfigurationButton->setObjectName(VQX3AutomationCrashAlertClearConfigurationButtonIdentifier);
    m_clearConfigurationButton->setAccessibleName(m_clearConfigurationButton->text());
    QFont small = m_clearConfigurationButton->font();
    // Two points smaller than the check box's usual font, such as 11 instead of 13. The floor of 1
    // is there because QFont rejects sizes of zero or below.
    small.setPointSizeF(std::max(1.0, small.pointSizeF() - 2));
    m_clearConfigurationButton->setFont(small);
    const QFontMetrics metrics(small);
    m_clearConfigurationButton->setMinimumSize(metrics.horizontalAdvance(m_clearConfigurationButton->text()) + 30,
                                               std::max(20, metrics.height()));
    // The message box takes ownership of the check box, so it needs no parent when made.
    setCheckBox(m_clearConfigurationButton);
}

void VQX3CrashAlert::shouldSendCrashReport(std::function<void(bool send, bool clearConfiguration)> completion) {
    // The flag is shared because the lambda can't change its own captured copies. It also keeps an
    // earlier completion silent if the alert is opened a second time, since the old connection
    // still exists then.
    auto answered = std::make_shared<bool>(false);
    connect(this, &QMessageBox::finished, this, [this, completion, answered](int) {
        if (*answered) {
            return;
        }
        *answered = true;
        if (completion) {
            // The tick is reported whichever button ended the alert, so "Cancel" with a ticked box
            // gives false and true.
            completion(clickedButton() == m_sendButton, m_clearConfigurationButton->isChecked());
        }
    });
    open();
}

void VQX3CrashAlert::showReportFailure(const QString& message) {
    auto* box = new QMessageBox(QMessageBox::Warning,
                                VQX3LocalizedString("VQX3CrashReporter.reportFailed.title", "Problem Report"), message,
                                QMessageBox::Ok);
    box->setObjectName(VQX3AutomationCrashReporterFailureAlertIdentifier);
    box->setAccessibleName(box->windowTitle());
    // The box has no parent and no one keeps the pointer, so it deletes itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
