#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include <QPointer>

#include <memory>

#include <QAbstractButton>
#include "VQX3DeviceSettingsViewController.h"

// The bubble window of the device popover: a toggled popover anchored to the button
// that opened it, holding the device popover's content in the layout of the
// application mode. Closing it switches its activation button off and posts
// "VQX3NotificationChangeMediaOptionsButtonState".
class VQX3AlertHandler;
class VQX3DeviceSettingsWindow : public VQX3ToggledPopover {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DeviceSettingsWindow");
    inline static const QString Identifier = QStringLiteral("VQX3DeviceSettingsWindowIdentifier");
    inline static const QString ChangeMediaOptionsButtonStateNotification =
        QStringLiteral("VQX3NotificationChangeMediaOptionsButtonState");

    // The application mode picks the layout (2 full client, 0 and 1 meeting-only);
    // without one it is read from the client library's client.
    // Over the session's client (its mode, unless one is given), devices and calls.
    // The popover is locked while a headset alert of `alerts` is glued to its window,
    // and its calling modes tell their failures through it.
    VQX3DeviceSettingsWindow(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                             std::optional<VQXLApplicationMode> applicationMode = std::nullopt);
    ~VQX3DeviceSettingsWindow() override;

    VQX3DeviceSettingsViewController* deviceSettingsViewController() const { return m_controller; }

    QAbstractButton* activationButton() const { return m_activationButton; }
    // The button's window does not close the popover when it becomes key.
    void setActivationButton(QAbstractButton* button);

    // Switches the activation button off, closes and tells media-option buttons.
    // Does nothing while locked.
    void closePopover() override;

    // Locked while a headset alert over the anchor's window keeps this popover as its
    // shaded companion: the popover then stays open until the alert is gone.
    bool isLocked() const;
    bool hidesOnDeactivate() const { return !isLocked(); }
    // Closes at once unless locked.
    void applicationDidResignActiveNotification() override;

protected:
    // Becoming key while locked brings the anchor's window, then the popover, to the
    // front, so that the alert, its window and the popover stay together.
    void changeEvent(QEvent* event) override;

private:
    class Delegate;
    VQX3AlertHandler& m_alerts;
    QPointer<VQX3DeviceSettingsViewController> m_controller;
    QPointer<QAbstractButton> m_activationButton;
    std::shared_ptr<Delegate> m_delegate;
};
