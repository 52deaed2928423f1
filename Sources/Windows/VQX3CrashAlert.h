#pragma once

#include <QMessageBox>

#include <functional>

inline const QString VQX3AutomationCrashAlertCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationCrashAlertCancelButtonIdentifier");
inline const QString VQX3AutomationCrashAlertClearConfigurationButtonIdentifier =
    QStringLiteral("VQX3AutomationCrashAlertClearConfigurationButtonIdentifier");
inline const QString VQX3AutomationCrashAlertIdentifier = QStringLiteral("VQX3AutomationCrashAlertIdentifier");
inline const QString VQX3AutomationCrashAlertSendButtonIdentifier =
    QStringLiteral("VQX3AutomationCrashAlertSendButtonIdentifier");
inline const QString VQX3AutomationCrashReporterFailureAlertIdentifier =
    QStringLiteral("VQX3AutomationCrashReporterFailureAlertIdentifier");

class QCheckBox;
class QPushButton;

// The question shown at start-up after repeated crashes before sign-in: send a report
// ("Send") or not ("Cancel"), with a "Clear configuration" check box below.
class VQX3CrashAlert : public QMessageBox {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CrashAlert");

    explicit VQX3CrashAlert(QWidget* parent = nullptr);

    // Opens the alert without waiting for it; the completion gets whether "Send" ended it
    // and whether the box was ticked, once, when the user answers.
    void shouldSendCrashReport(std::function<void(bool send, bool clearConfiguration)> completion);

    QCheckBox* clearConfigurationButton() const { return m_clearConfigurationButton; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Tells the user that a problem report could not be made or sent: a warning box
    // with OK, opened without waiting (the crash reporter's failure notifier).
    static void showReportFailure(const QString& message);

private:
    QCheckBox* m_clearConfigurationButton = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};
