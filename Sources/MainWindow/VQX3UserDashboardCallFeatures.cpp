/*
 * Opens the call-features menu and the two forwarding prompts for the dashboard strip. The menu
 * controller is built once and takes this object as its delegate, so a choice in the menu comes
 * back here as a request for a prompt, which then opens on the strip's window. The call-feature
 * manager is not kept but looked up from the session at each use. The strip is watched through a
 * QPointer, and the methods that show something give up with false or null once it is gone.
 */
#include "VQX3UserDashboardCallFeatures.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallFeatures/VQX3CallFeatureItem.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingViewController.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Support/VQX3NSString.h"

#include <QMenu>

VQX3UserDashboardCallFeatures::VQX3UserDashboardCallFeatures(std::shared_ptr<VQX3CallsSession> session, QWidget* strip)
    : m_session(std::move(session)), m_strip(strip) {
    // The methods below dereference the session without a check of their own, so a null one has to
    // be caught here.
    Q_ASSERT(m_session);
}

VQX3UserDashboardCallFeatures::~VQX3UserDashboardCallFeatures() = default;

// shared_from_this() needs a shared_ptr that already owns this object, so it has to be held by one
// before the first call.
std::shared_ptr<VQX3CallFeaturesMenuController> VQX3UserDashboardCallFeatures::callFeaturesMenuController() {
    auto manager = VQX3CallFeatureManager::ofSession(*m_session);
    if (!manager) {
        return nullptr;
    }
    if (!m_menuController) {
        // The strip holds this object; the menu holds its delegate weakly.
        m_menuController = VQX3CallFeaturesMenuController::create(
            manager, QString(), std::static_pointer_cast<VQX3IncomingCallFeaturesMenuDelegate>(shared_from_this()));
    }
    return m_menuController;
}

bool VQX3UserDashboardCallFeatures::showCallFeaturesMenu() {
    auto controller = callFeaturesMenuController();
    QMenu* menu = controller ? controller->optionsMenu() : nullptr;
    if (!menu || !m_strip) {
        return false;
    }
    menu->popup(m_strip->mapToGlobal(QPoint(0, m_strip->height())));
    return true;
}

bool VQX3UserDashboardCallFeatures::showCallForwardingPopupWithTitle(
    const QString& title, std::function<void(const QString& destination)> completion) {
    if (!m_strip || !m_strip->window()) {
        return false;
    }
    VQX3InputAlert alert(CallForwardingPromptWidth, title);
    alert.setTextToButtonVerticalSpacing(CallForwardingPromptSpacing);
    alert.setValidationBlock([](const QString& value) { return VQX3NSString::isValidAddress(value); });
    auto manager = VQX3CallFeatureManager::ofSession(*m_session);
    // Without a manager the prompt still opens, just with an empty starting value.
    return alert.showInWindow(m_strip->window(), manager ? manager->lastForwardedDestination() : QString(),
                              std::move(completion)) != nullptr;
}

VQX3EnhancedCallForwardingViewController* VQX3UserDashboardCallFeatures::showEnhancedCallForwardingPopup() {
    if (!m_strip || !m_strip->window()) {
        return nullptr;
    }
    auto* dialog = VQX3EnhancedCallForwardingViewController::showSheet(VQX3CallFeatureManager::ofSession(*m_session),
                                                                       QString(), m_strip->window());
    dialog->setFixedSize(EnhancedCallForwardingWidth, EnhancedCallForwardingHeight);
    return dialog;
}

bool VQX3UserDashboardCallFeatures::showEnhancedCallForwardingPopupForExtension(const QString& extension) {
    VQX3Log::debug("[%@] Enhanced call forwarding asked for extension '%@'", ClassName, extension);
    return showEnhancedCallForwardingPopup() != nullptr;
}
