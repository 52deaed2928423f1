#include "VQX3PresenceACLRequestNotificationView.h"

#include "VQX3NotificationImages.h"

#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3PresenceACLRequestNotificationView::VQX3PresenceACLRequestNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationPresenceACLRequestNotificationViewIdentifier);
    auto* image = new QLabel(this);
    image->setPixmap(VQX3NotificationImages::imageNamed(QStringLiteral("presence-request"), 32));
    image->setFixedSize(32, 32);
    m_text = makeTextLabel(VQX3AutomationPresenceRequestTextIdentifier, QStringLiteral("VQX3BlueGray"));
    m_text->setTextFormat(Qt::PlainText);
    m_up = makeButton(VQX3AutomationPresenceRequestUpButtonIdentifier, QString(), QString());
    m_down = makeButton(VQX3AutomationPresenceRequestDownButtonIdentifier, QString(), QString());
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(image, 0, Qt::AlignTop);
    top->addWidget(m_text, 1);
    top->addWidget(makeCloseButton(), 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_down);
    buttons->addWidget(m_up);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 12);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(m_up, &QPushButton::clicked, this, [this] { run(QStringLiteral("buttonUp"), QStringLiteral("handler")); });
    connect(m_down, &QPushButton::clicked, this,
            [this] { run(QStringLiteral("buttonDown"), QStringLiteral("handler")); });
}

void VQX3PresenceACLRequestNotificationView::configureWithUserNotification(
    const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    const QVariantMap info = notification ? notification->userInfo() : QVariantMap();
    m_text->setText(info.value(QStringLiteral("text")).toString());
    for (auto [button, key] :
         {std::pair{m_up, QStringLiteral("buttonUp")}, std::pair{m_down, QStringLiteral("buttonDown")}}) {
        const QString title = info.value(key).toMap().value(QStringLiteral("text")).toString();
        button->setText(title);
        button->setAccessibleName(title);
        button->setVisible(!title.isEmpty());
    }
}

void VQX3PresenceACLRequestNotificationView::run(const QString& key, const QString& handlerKey) {
    auto notification = userNotification();
    if (!notification) {
        return;
    }
    const auto handler =
        notification->userInfo().value(key).toMap().value(handlerKey).value<VQX3PresenceNotificationHandler>();
    closeAction();
    handler();
}
