#include "VQX3PickupAlertingNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3PickupAlertingNotificationView::VQX3PickupAlertingNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationPickupAlertingNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3IncomingCallNotificationBorderColor"), QStringLiteral("VQX3White"));
    m_title = makeTextLabel(VQX3AutomationPickupTitleIdentifier, QStringLiteral("VQX3BlueGray"));
    m_name = makeTextLabel(VQX3AutomationPickupNameIdentifier, QStringLiteral("VQX3NavyBlack"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                   QStringLiteral("VQX3DefaultMediumFontSize")));
    m_number = makeTextLabel(VQX3AutomationPickupNumberIdentifier, QStringLiteral("VQX3BlueGray"));
    auto* pickUp = makeButton(VQX3AutomationPickupButtonIdentifier,
                              VQX3LocalizedString("VQX3PickupAlertingNotificationView.pickUp", "Pick Up"),
                              VQX3LocalizedString("VQX3PickupAlertingNotificationView.pickUp", "Pick Up"));
    auto* ignore = makeButton(VQX3AutomationPickupIgnoreButtonIdentifier,
                              VQX3LocalizedString("VQX3PickupAlertingNotificationView.ignore", "Ignore"),
                              VQX3LocalizedString("VQX3PickupAlertingNotificationView.ignore", "Ignore"));
    setButtonImages(pickUp, QStringLiteral("callNotificationAcceptAudioLongButton"),
                    QStringLiteral("callNotificationAcceptAudioLongButtonHover"));
    setButtonImages(ignore, QStringLiteral("callNotificationRejectLongButton"),
                    QStringLiteral("callNotificationRejectLongButtonHover"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pickUp);
    buttons->addWidget(ignore);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(LeftPadding, 8, RightPadding, 12);
    layout->setSpacing(1);
    layout->addWidget(m_title);
    layout->addWidget(m_name);
    layout->addWidget(m_number);
    layout->addStretch(1);
    layout->addLayout(buttons);
    connect(pickUp, &QPushButton::clicked, this, [this] {
        if (m_controlDelegate) {
            m_controlDelegate->acceptCallForNotificationID(m_notificationId);
        }
    });
    connect(ignore, &QPushButton::clicked, this, [this] {
        if (m_controlDelegate) {
            m_controlDelegate->ignoreCallForNotificationID(m_notificationId);
        }
    });
}

void VQX3PickupAlertingNotificationView::configureWithDataSource(VQX3IncomingCallNotificationViewDataSource* dataSource,
                                                                 VQX3IncomingCallNotificationControlDelegate* delegate,
                                                                 quint64 notificationId) {
    m_controlDelegate = delegate;
    m_notificationId = notificationId;
    if (!dataSource) {
        return;
    }
    m_title->setText(dataSource->titleForNotificationID(notificationId));
    const QString name = dataSource->displayNameForNotificationID(notificationId);
    const QString address = dataSource->remoteParticipantAddressForNotificationID(notificationId);
    m_name->setText(name.isEmpty() ? address : name);
    m_name->setVisible(!m_name->text().isEmpty());
    m_number->setText(name.isEmpty() ? QString() : address);
    m_number->setVisible(!m_number->text().isEmpty());
}
