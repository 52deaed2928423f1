#include "VQX3MovementCameraWindowController.h"

#include "VQX3PerCallWindows.h"

#include "VQX3MovementCameraController.h"
#include "VQX3SingleParticipantContextMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include "VQX3ConferencePanelWindow.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Windows/VQX3ConferenceWindowControlling.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

VQX3MovementCameraWindowController::VQX3MovementCameraWindowController(std::weak_ptr<VQX3CallSession> callSession,
                                                                       QWidget* conferenceWindow)
    : m_callSession(std::move(callSession)) {
    auto* window = new VQX3ConferencePanelWindow(5, VQX3AutomationCameraControlCloseButtonIdentifier);
    m_window = window;
    m_window->setObjectName(VQX3AutomationCameraControlWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3CameraControlTitle", "Control Camera"));
    m_window->setAccessibleName(m_window->windowTitle());
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the close button is left of the title bar.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 0);
    top->addWidget(window->closeButton());
    top->addStretch(1);
    layout->addLayout(top);
    m_cameraController = new VQX3MovementCameraController(m_callSession, m_window);
    layout->addWidget(m_cameraController);
    m_callEndToken = VQX3PerCallWindows<VQX3MovementCameraWindowController>::closeWithItsCall(m_window, m_callSession);
    setupWindow(conferenceWindow);
}

QRect VQX3MovementCameraWindowController::windowFrameForConferenceFrame(const QRect& conferenceFrame,
                                                                        const QSize& panelSize) {
    const int bottom = conferenceFrame.y() + conferenceFrame.height() - panelSize.height() / 2;
    return QRect(QPoint(conferenceFrame.x() + 16, bottom - panelSize.height()), panelSize);
}

void VQX3MovementCameraWindowController::setupWindow(QWidget* conference) {
    m_window->adjustSize();
    if (conference) {
        m_window->setGeometry(windowFrameForConferenceFrame(conference->frameGeometry(), m_window->size()));
    }
}

VQX3MovementCameraWindowController::~VQX3MovementCameraWindowController() { delete m_window; }

std::shared_ptr<VQX3MovementCameraWindowController>
VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(
    VQX3MainWindowSession& userSession, const std::shared_ptr<VQX3CallSession>& callSession) {
    auto manager = userSession.callSessionManager();
    if (!callSession || !manager) {
        return nullptr;
    }
    auto windows = userSession.windowManager();
    return std::static_pointer_cast<VQX3MovementCameraWindowController>(manager->callWindowControllerForCallSession(
        VQX3CallSessionManager::CallWindowKind::MovementCamera, callSession,
        [callSession, windows]() -> std::shared_ptr<void> {
            // The conference window of the call (made when it has none yet) places it.
            auto conference = windows ? windows->conferenceWindowControllerForCallId(callSession->callId()) : nullptr;
            return std::make_shared<VQX3MovementCameraWindowController>(
                callSession, conference ? static_cast<QWidget*>(conference->window()) : nullptr);
        }));
}

void VQX3MovementCameraWindowController::installAsParticipantMenuOpener(
    std::shared_ptr<VQX3MainWindowSession> userSession) {
    Q_ASSERT(userSession);
    VQX3SingleParticipantContextMenuController::setCameraControlOpener(
        [weakSession = std::weak_ptr<VQX3MainWindowSession>(userSession)](
            const std::shared_ptr<VQX3CallSession>& session, const std::shared_ptr<KXActiveParticipant>& participant) {
            // The opener outlives the roster that installed it; it opens nothing once the
            // user's session is gone.
            auto user = weakSession.lock();
            auto controller = user ? cameraControlWindowControllerForCallSession(*user, session) : nullptr;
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
