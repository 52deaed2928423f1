#pragma once

#include "VQX3AbstractNotificationView.h"
#include <QString>

#include <memory>

inline const QString VQX3AutomationNotificationImageIdentifier =
    QStringLiteral("VQX3AutomationNotificationImageIdentifier");
inline const QString VQX3AutomationUniversalNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationUniversalNotificationViewIdentifier");
inline const QString VQX3AutomationNotificationDescriptionIdentifier =
    QStringLiteral("VQX3AutomationNotificationDescriptionIdentifier");

class QHBoxLayout;
class QLabel;
class VQX3CallsSession;

// The row of device, feature, voicemail, desk-phone and connection messages: an
// icon, the text and a close button. A click on a voicemail row calls the voicemail.
class VQX3UniversalNotificationView : public VQX3AbstractNotificationView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UniversalNotificationView");

    // A voice-mail row calls the voice mail of `session` (non-null) when clicked.
    explicit VQX3UniversalNotificationView(std::shared_ptr<VQX3CallsSession> session, QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;

    QLabel* descriptionTextField() const { return m_description; }
    QLabel* notificationImageView() const { return m_image; }
    // The icon's name of a device kind (1 to 4); empty for any other kind.
    static QString deviceImageName(VQX3UserNotificationType type);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void setImageNamed(const QString& name);
    QHBoxLayout* rowLayout() const { return m_layout; }

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
    QLabel* m_image;
    QLabel* m_description;
    QHBoxLayout* m_layout;
};
