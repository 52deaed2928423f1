#pragma once

#include "VQX3AbstractNotificationView.h"

#include <memory>

class QLabel;
class QPushButton;

// The panel of a ringing call in the list window: title, caller, forwarding line,
// bridged-line owner, desk-phone badge and the answer, video and ignore buttons.
class VQX3IncomingCallNotificationView : public VQX3AbstractNotificationView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3IncomingCallNotificationView");
    // The room the forwarding line takes.
    static constexpr double ForwardingLineHeight = 18;

    explicit VQX3IncomingCallNotificationView(QWidget* parent = nullptr);

    void configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                 VQX3IncomingCallNotificationControlDelegate* delegate, quint64 notificationId);
    void setSharedControlImageViewHidden(bool hidden);
    void updateLineAppearanceTitle();

    quint64 notificationId() const { return m_notificationId; }
    qint64 callId() const { return m_callId; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* lineAppearanceLabel() const { return m_lineAppearance; }
    QLabel* sharedControlImageView() const { return m_deskPhone; }
    QPushButton* videoButton() const { return m_video; }

    // The forwarding line for a cause: 0 forwarded, 1 transferred, 2 redirected;
    // empty for any other cause.
    static QString forwardingText(qint64 cause, const QString& forwarder);

private:
    VQX3IncomingCallNotificationViewDataSource* m_dataSource = nullptr;
    VQX3IncomingCallNotificationControlDelegate* m_controlDelegate = nullptr;
    quint64 m_notificationId = 0;
    qint64 m_callId = 0;
    // Changes with every configuration, so that a late answer for an earlier one
    // is recognised.
    std::shared_ptr<int> m_configuration = std::make_shared<int>(0);
    QLabel* m_title;
    QLabel* m_name;
    QLabel* m_number;
    QLabel* m_forwarding;
    QLabel* m_lineAppearance;
    QLabel* m_deskPhone;
    QPushButton* m_answer;
    QPushButton* m_video;
    QPushButton* m_ignore;
};
