#include "VQX3MovementCameraWindowController.h"

#include "VQX3PerCallWindows.h"

#include "VQX3MovementCameraController.h"
#include "VQX3SingleParticipantContextMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include <QApplication>
#include <QHash>
#include <QVBoxLayout>

VQX3MovementCameraWindowController::VQX3MovementCameraWindowController(std::weak_ptr<VQX3CallSession> callSession)
    : m_callSession(std::move(callSession)) {
    m_window = new QWidget(nullptr, Qt::Tool | Qt::WindowCloseButtonHint);
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setObjectName(VQX3AutomationCameraControlWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3CameraControlTitle", "Control Camera"));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cameraController = new VQX3MovementCameraController(m_callSession, m_window);
    layout->addWidget(m_cameraController);
    m_callEndToken = VQX3PerCallWindows<VQX3MovementCameraWindowController>::closeWithItsCall(m_window, m_callSession);
}

VQX3MovementCameraWindowController::~VQX3MovementCameraWindowController() { delete m_window; }

std::shared_ptr<VQX3MovementCameraWindowController>
VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(
    const std::shared_ptr<VQX3CallSession>& callSession) {
    return VQX3PerCallWindows<VQX3MovementCameraWindowController>::forSession(
        callSession, VQX3CallSessionManager::CallWindowKind::MovementCamera);
}

void VQX3MovementCameraWindowController::installAsParticipantMenuOpener() {
    VQX3SingleParticipantContextMenuController::setCameraControlOpener(
        [](const std::shared_ptr<VQX3CallSession>& session, const std::shared_ptr<KXActiveParticipant>& participant) {
            auto controller = cameraControlWindowControllerForCallSession(session);
            if (controller) {
                controller->showWindow();
                controller->selectCameraControlableParticipant(participant);
            }
        });
}

void VQX3MovementCameraWindowController::showWindow() {
    if (!m_window) {
        return;
    }
    m_cameraController->updatePopupButtonMenu();
    m_window->show();
    m_window->raise();
}

void VQX3MovementCameraWindowController::selectCameraControlableParticipant(
    const std::shared_ptr<KXActiveParticipant>& participant) {
    if (m_cameraController) {
        m_cameraController->selectCameraControlableParticipant(participant);
    }
}
