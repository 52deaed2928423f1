/*
 * Declares the device variant of the universal notification row, which leaves the actual switch to
 * a separate device delegate. That delegate is set apart from the general row delegate and has to
 * be in place before the button is clicked for the device to change.
 */
#pragma once

#include "VQX3UniversalNotificationView.h"
#include <QString>

inline const QString VQX3AutomationDeviceConnectedNotificationViewIdentifier =
    QStringLiteral("VQX3AutomationDeviceConnectedNotificationViewIdentifier");
inline const QString VQX3AutomationSelectDeviceButtonIdentifier =
    QStringLiteral("VQX3AutomationSelectDeviceButtonIdentifier");

class QPushButton;

// The row of a connected device, with a "Use" button when the device may become the
// selected one.
class VQX3DeviceConnectedNotificationView : public VQX3UniversalNotificationView {
public:
    inline static const QString ClassName = QStringLiteral("VQX3DeviceConnectedNotificationView");

    explicit VQX3DeviceConnectedNotificationView(std::shared_ptr<VQX3CallsSession> session, QWidget* parent = nullptr);
    void configureWithUserNotification(const VQX3UserNotificationPtr& notification) override;

    VQX3DevicesNotificationViewDelegate* deviceDelegate() const { return m_deviceDelegate; }
    void setDeviceDelegate(VQX3DevicesNotificationViewDelegate* delegate) { m_deviceDelegate = delegate; }
    QPushButton* selectDeviceButton() const { return m_select; }
    void selectDeviceAction();

private:
    // Not owned, and null until set; it must outlive the row or be reset, because a click calls it
    // directly.
    VQX3DevicesNotificationViewDelegate* m_deviceDelegate = nullptr;
    QPushButton* m_select;
};
