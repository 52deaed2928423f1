#include "VQX3DeviceSettingsWindow.h"

#include "VQX3DeviceSettingsViewController.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QAbstractButton>
#include <QEvent>

class VQX3DeviceSettingsWindow::Delegate : public VQX3PopoverDelegate {
public:
    explicit Delegate(VQX3DeviceSettingsViewController* controller) : m_controller(controller) {}
    void popoverDidOpen(VQX3Popover*) override {
        if (m_controller) {
            m_controller->popoverDidOpen();
        }
    }
    void popoverDidClose(VQX3Popover*) override {
        if (m_controller) {
            m_controller->popoverDidClose();
        }
    }

private:
    QPointer<VQX3DeviceSettingsViewController> m_controller;
};

namespace {

VQXLApplicationMode currentApplicationMode(VQX3CallsSession& session) {
    auto client = session.client();
    return client ? client->applicationMode() : VQXLApplicationMode::Full;
}

} // namespace

VQX3DeviceSettingsWindow::VQX3DeviceSettingsWindow(std::shared_ptr<VQX3CallsSession> session, VQX3AlertHandler& alerts,
                                                   std::optional<VQXLApplicationMode> applicationMode)
    : VQX3ToggledPopover(0), m_alerts(alerts) {
    Q_ASSERT(session);
    setObjectName(Identifier);
    const VQXLApplicationMode mode = applicationMode ? *applicationMode : currentApplicationMode(*session);
    m_controller = new VQX3DeviceSettingsViewController(
        std::move(session), alerts, VQX3DeviceSettingsViewController::layoutNameForApplicationMode(mode));
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.85f);
    setPopoverBackgroundColor(background);
    setSubViewController(m_controller);
    m_delegate = std::make_shared<Delegate>(m_controller);
    setPopoverDelegate(m_delegate);
    setClosesWhenOtherWindowsAcceptKey(true);
    setClosesWhenAnyWindowDisappears(true);
}

VQX3DeviceSettingsWindow::~VQX3DeviceSettingsWindow() = default;

void VQX3DeviceSettingsWindow::setActivationButton(QAbstractButton* button) {
    m_activationButton = button;
    if (button && button->window()) {
        windowsIgnoredForClosing().insert(button->window());
    }
}

bool VQX3DeviceSettingsWindow::isLocked() const {
    QWidget* anchor = shownRelativeToView();
    if (!anchor || !anchor->window()) {
        return false;
    }
    return m_alerts.windowGluedToWindowByHIDAlert(anchor->window()) == this;
}

void VQX3DeviceSettingsWindow::applicationDidResignActiveNotification() {
    if (isLocked()) {
        return;
    }
    VQX3ToggledPopover::applicationDidResignActiveNotification();
}

void VQX3DeviceSettingsWindow::changeEvent(QEvent* event) {
    VQX3ToggledPopover::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !isLocked()) {
        return;
    }
    shownRelativeToView()->window()->raise();
    raise();
}

void VQX3DeviceSettingsWindow::closePopover() {
    if (isLocked()) {
        return;
    }
    if (isVisible() && m_activationButton) {
        m_activationButton->setChecked(false);
    }
    VQX3Popover::closePopover();
    NotificationCenter::defaultCenter().post(ChangeMediaOptionsButtonStateNotification);
}
