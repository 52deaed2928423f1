#include "VQX3UniversalNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Calls/VQX3CallsSession.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

VQX3UniversalNotificationView::VQX3UniversalNotificationView(std::shared_ptr<VQX3CallsSession> session, QWidget* parent)
    : VQX3AbstractNotificationView(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationUniversalNotificationViewIdentifier);
    m_image = new QLabel(this);
    m_image->setObjectName(VQX3AutomationNotificationImageIdentifier);
    m_image->setFixedSize(32, 32);
    m_description = makeTextLabel(VQX3AutomationNotificationDescriptionIdentifier, QStringLiteral("VQX3BlueGray"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(12, 8, 8, 12);
    m_layout->setSpacing(10);
    m_layout->addWidget(m_image, 0, Qt::AlignVCenter);
    m_layout->addWidget(m_description, 1);
    m_layout->addWidget(makeCloseButton(), 0, Qt::AlignTop);
}

QString VQX3UniversalNotificationView::deviceImageName(VQX3UserNotificationType type) {
    switch (type) {
    case VQX3UserNotificationType::Microphone:
        return QStringLiteral("notifications-new-device-input");
    case VQX3UserNotificationType::Speaker:
        return QStringLiteral("notifications-new-device-output");
    case VQX3UserNotificationType::RingingDevice:
        return QStringLiteral("notifications-new-device-ringer");
    case VQX3UserNotificationType::Camera:
        return QStringLiteral("Camera_hover_icon");
    default:
        return QString();
    }
}

void VQX3UniversalNotificationView::setImageNamed(const QString& name) {
    m_image->setPixmap(VQX3NotificationImages::imageNamed(name, 32));
}

void VQX3UniversalNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    if (!notification) {
        return;
    }
    using Type = VQX3UserNotificationType;
    const Type type = notification->notificationType();
    switch (type) {
    case Type::SendAllCalls:
    case Type::CallForwarding:
    case Type::CallForwardingBusyNoAnswer:
    case Type::QV900:
    case Type::ExtendCall:
    case Type::SharedControl:
    case Type::ConnectionLost:
        m_description->setText(notification->message());
        setImageNamed(notification->image());
        break;
    case Type::Microphone:
    case Type::Speaker:
    case Type::RingingDevice:
    case Type::Camera:
        m_description->setText(QStringLiteral("%1 %2").arg(notification->message(), notification->deviceName()));
        setImageNamed(deviceImageName(type));
        break;
    case Type::VoiceMail:
        m_description->setText(notification->message());
        setImageNamed(QStringLiteral("message-waiting-indicator-active-normal"));
        break;
    default:
        VQX3Log::error("[%@] Trying to configure universal notification view with notification of an unsupported "
                       "type: %ld",
                       ClassName, qint64(type));
        break;
    }
}

void VQX3UniversalNotificationView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    auto notification = userNotification();
    if (!notification || notification->notificationType() != VQX3UserNotificationType::VoiceMail) {
        return;
    }
    if (!m_session->audioFeatureManager().audioCallCanBeStarted()) {
        return;
    }
    auto connectionManager = m_session->connectionManager();
    if (auto voiceMail = connectionManager ? connectionManager->voiceMailManager() : nullptr) {
        voiceMail->callVoiceMailServer();
    }
    closeAction();
}
