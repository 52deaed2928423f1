#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class KXMessage;
class QBoxLayout;
class QPushButton;
class QWidget;
class VQX3ConversationViewController;

// The bar over the conversation pane's composer while one of the user's messages failed
// to send: it offers to send the newest of them again, or to remove it.
class VQX3ConversationFailedMessageBar {
public:
    inline static const QString FailedMessageBarIdentifier = QStringLiteral("VQX3AutomationQIBFailedMessageIdentifier");
    inline static const QString ResendButtonIdentifier = QStringLiteral("VQX3AutomationQIBResendButtonIdentifier");
    inline static const QString RemoveFailedButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBRemoveFailedButtonIdentifier");

    explicit VQX3ConversationFailedMessageBar(VQX3ConversationViewController& pane) : m_pane(pane) {}

    // The newest of the user's messages that failed to send, or none.
    std::shared_ptr<KXMessage> failedMessage() const;
    void resendFailedMessage();
    void removeFailedMessage();

private:
    friend class VQX3ConversationViewController;
    // Made hidden; shown while a message of the shown conversation failed.
    void build(QBoxLayout* layout, QWidget* parent);
    void update();

    VQX3ConversationViewController& m_pane;
    QPointer<QWidget> m_failedBar;
    QPointer<QPushButton> m_resend;
    QPointer<QPushButton> m_removeFailed;
};
