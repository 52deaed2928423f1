#include "VQX3MovementCameraWindowController.h"

#include "VQX3PerCallWindows.h"

#include "VQX3MovementCameraController.h"
#include "VQX3SingleParticipantContextMenuController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"

#include "VQX3ConferenceModerationWindows.h"
#include "VQX3ConferenceWindowController.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window of the panel: no title bar but its close button, "VQX3NavyBlack" with
// corners rounded by 5, moved by dragging its background.
class CameraControlWindow : public QWidget {
public:
    CameraControlWindow() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
            m_dragging = true;
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_dragging && (event->buttons() & Qt::LeftButton)) {
            move(event->globalPosition().toPoint() - m_dragOffset);
        }
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragging = false; }

private:
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace

VQX3MovementCameraWindowController::VQX3MovementCameraWindowController(std::weak_ptr<VQX3CallSession> callSession)
    : m_callSession(std::move(callSession)) {
    m_window = new CameraControlWindow;
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->setObjectName(VQX3AutomationCameraControlWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3CameraControlTitle", "Control Camera"));
    m_window->setAccessibleName(m_window->windowTitle());
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the close button is left of the title bar.
    auto* top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 0);
    auto* close = new QToolButton(m_window);
    close->setObjectName(VQX3AutomationCameraControlCloseButtonIdentifier);
    close->setText(QStringLiteral("\u2715"));
    close->setAccessibleName(VQX3LocalizedString("VQX3CameraControlClose", "Close"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, m_window, &QWidget::close);
    top->addWidget(close);
    top->addStretch(1);
    layout->addLayout(top);
    m_cameraController = new VQX3MovementCameraController(m_callSession, m_window);
    layout->addWidget(m_cameraController);
    m_callEndToken = VQX3PerCallWindows<VQX3MovementCameraWindowController>::closeWithItsCall(m_window, m_callSession);
    setupWindow();
}

QRect VQX3MovementCameraWindowController::windowFrameForConferenceFrame(const QRect& conferenceFrame,
                                                                        const QSize& panelSize) {
    const int bottom = conferenceFrame.y() + conferenceFrame.height() - panelSize.height() / 2;
    return QRect(QPoint(conferenceFrame.x() + 16, bottom - panelSize.height()), panelSize);
}

void VQX3MovementCameraWindowController::setupWindow() {
    auto session = m_callSession.lock();
    auto controller =
        session ? VQX3ConferenceModerationWindows::conferenceWindowControllerForCallId(session->callId()) : nullptr;
    QWidget* conference = controller ? controller->window() : nullptr;
    m_window->adjustSize();
    if (conference) {
        m_window->setGeometry(windowFrameForConferenceFrame(conference->frameGeometry(), m_window->size()));
    }
}

VQX3MovementCameraWindowController::~VQX3MovementCameraWindowController() { delete m_window; }

std::shared_ptr<VQX3MovementCameraWindowController>
VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(
    const std::shared_ptr<VQX3CallSession>& callSession) {
    return VQX3PerCallWindows<VQX3MovementCameraWindowController>::forSession(callSession);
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
