/*
 * Builds on the universal row to announce a connected device and offer it for use. The constructor
 * sets the colours and adds the button once; configureWithUserNotification() then fills picture,
 * button and text for a notification and can run again when the row is reused. A click passes the
 * notification to the device delegate and then closes the row.
 */
#include "VQX3DeviceConnectedNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

VQX3DeviceConnectedNotificationView::VQX3DeviceConnectedNotificationView(std::shared_ptr<VQX3CallsSession> session,
                                                                         QWidget* parent)
    : VQX3UniversalNotificationView(std::move(session), parent) {
    setObjectName(VQX3AutomationDeviceConnectedNotificationViewIdentifier);
    setCardColors(QStringLiteral("VQX3CallForwardNotificationBorderColor"),
                  QStringLiteral("VQX3CallForwardNotificationBackgroundColor"));
    QPalette palette = descriptionTextField()->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(
                                               QStringLiteral("VQX3CallForwardNotificationDescriptionTextColor")));
    descriptionTextField()->setPalette(palette);
    m_select = makeButton(VQX3AutomationSelectDeviceButtonIdentifier, QString(),
                          VQX3LocalizedString("VQX3AudioDeviceNotificationView.use.accessibility", "Use device"));
    m_select->setFlat(true);
    QPalette buttonPalette = m_select->palette();
    buttonPalette.setColor(QPalette::ButtonText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_select->setPalette(buttonPalette);
    // Index 2 places the button after the first two items of the row layout that the base class
    // built.
    rowLayout()->insertWidget(2, m_select, 0, Qt::AlignVCenter);
    connect(m_select, &QPushButton::clicked, this, [this] { selectDeviceAction(); });
}

void VQX3DeviceConnectedNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    // The base class runs first so that the picture and description set below are the ones that
    // stay.
    VQX3UniversalNotificationView::configureWithUserNotification(notification);
    if (!notification) {
        return;
    }
    const QString image = deviceImageName(notification->notificationType());
    if (image.isEmpty()) {
        VQX3Log::error("[%@] Can't find device connected notification image for notification with type: %lu", ClassName,
                       quint64(notification->notificationType()));
        // A reused row could still show the picture of its previous device, so it is cleared when
        // the type has none.
        notificationImageView()->clear();
    } else {
        setImageNamed(image);
    }
    m_select->setVisible(notification->allowsDeviceChange());
    // The translated text carries the placeholder, so a translation can put the name anywhere:
    // "Use %@" with "Headset" becomes "Use Headset".
    m_select->setText(VQX3LocalizedString("VQX3AudioDeviceNotificationView.use.button", "Use %@")
                          .replace(QStringLiteral("%@"), notification->deviceName()));
    // Passing both values to one arg() call keeps a "%1" or "%2" inside a device name from being
    // replaced in turn.
    descriptionTextField()->setText(QStringLiteral("%1 %2").arg(notification->message(), notification->deviceName()));
}

// The device change is requested before the row closes, while the notification is still at hand.
// Without a device delegate or notification the row just closes.
void VQX3DeviceConnectedNotificationView::selectDeviceAction() {
    if (m_deviceDelegate && userNotification()) {
        m_deviceDelegate->changeDevice(userNotification());
    }
    closeAction();
}
