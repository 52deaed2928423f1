#include "VQX3PickupAlertingNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/UserNotifications/VQX3NotificationImages.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QPushButton>

VQX3PickupAlertingNotificationView::VQX3PickupAlertingNotificationView(QWidget* parent)
    : VQX3AbstractNotificationView(parent) {
    setObjectName(VQX3AutomationPickupAlertingNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3IncomingCallNotificationBorderColor"), QStringLiteral("VQX3White"));
    setCornerRadius(0); // the pickup card has square corners
    m_title = makeTextLabel(VQX3AutomationPickupTitleIdentifier, QStringLiteral("VQX3BlueGray"));
    // The caller area: the caller's picture and name, shown for one call with details.
    m_callerView = new QWidget(this);
    auto* caller = new QHBoxLayout(m_callerView);
    caller->setContentsMargins(0, 0, 0, 0);
    caller->setSpacing(8);
    m_callerAvatar = new VQX3RoundImageView(m_callerView);
    m_callerAvatar->setObjectName(VQX3AutomationPickupAvatarIdentifier);
    m_callerAvatar->setFixedSize(AvatarSize, AvatarSize);
    m_callerAvatar->setAccessibleName(
        VQX3LocalizedString("VQX3IncomingCallNotificationView.avatar", "Caller's picture"));
    m_name = makeTextLabel(VQX3AutomationPickupNameIdentifier, QStringLiteral("VQX3BlueGray"));
    m_name->setParent(m_callerView);
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueRegular"),
                                                   QStringLiteral("VQX3DefaultFontSize")));
    caller->addWidget(m_callerAvatar, 0, Qt::AlignVCenter);
    caller->addWidget(m_name, 1);
    m_callerView->hide();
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
    layout->addWidget(m_callerView);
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
    // Title and name show at most two lines.
    m_title->setMaximumHeight(2 * m_title->fontMetrics().lineSpacing() + 2);
    m_configuration = std::make_shared<int>(0);
    m_avatarObserver.reset();
    QFont system = QApplication::font();
    switch (dataSource->notificationTypeForNotificationID(notificationId)) {
    case 17:
    case 18:
        m_callerView->hide();
        m_title->setFont(system);
        break;
    case 16: {
        m_name->setText(dataSource->displayNameForNotificationID(notificationId));
        m_name->setMaximumHeight(2 * m_name->fontMetrics().lineSpacing() + 2);
        m_callerAvatar->setImage(
            VQX3NotificationImages::imageNamed(QStringLiteral("incoming-call-default-avatar"), AvatarSize).toImage());
        if (auto contacts = dataSource->contactsManager()) {
            QPointer<VQX3PickupAlertingNotificationView> guard(this);
            std::weak_ptr<int> configuration = m_configuration;
            std::weak_ptr<VQX3ContactsManager> weakContacts = contacts;
            contacts->resolveContact(
                dataSource->remoteParticipantAddressForNotificationID(notificationId), 0,
                [guard, configuration, weakContacts](const VQX3ContactPtr& contact, const std::optional<Error>&) {
                    auto manager = weakContacts.lock();
                    if (!guard || !contact || configuration.expired()) {
                        return;
                    }
                    guard->m_name->setText(
                        contact->contactDisplayForCase(1, manager ? manager->contactDisplayOrder() : 0));
                    guard->followContactAvatar(contact);
                });
        }
        m_callerView->show();
        // The small system font beside the caller area (11 of the regular 13).
        system.setPointSizeF(system.pointSizeF() * 11.0 / 13.0);
        m_title->setFont(system);
        break;
    }
    default:
        break;
    }
}

// The picture follows the contact's, which may arrive after the panel is shown.
void VQX3PickupAlertingNotificationView::followContactAvatar(const VQX3ContactPtr& contact) {
    QPointer<VQX3PickupAlertingNotificationView> guard(this);
    std::weak_ptr<VQX3Contact> weakContact = contact;
    const auto show = [guard, weakContact] {
        auto shown = weakContact.lock();
        if (guard && shown && !shown->avatarImage().isNull()) {
            guard->m_callerAvatar->setImage(shown->avatarImage());
        }
    };
    m_avatarObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3ContactAvatarDidChangeNotification, [show](const Notification&) { show(); }, this,
        QVariant::fromValue(contact)));
    show();
}
