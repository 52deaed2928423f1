#pragma once

#include "Platform/Foundation/Notifications.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class KXActiveParticipant;
class VQX3CallSession;
class VQX3CallsSession;
class VQX3MainWindowSession;
#include "VQX3MovementCameraController.h"

inline const QString VQX3AutomationCameraControlWindowIdentifier =
    QStringLiteral("VQX3AutomationCameraControlWindowIdentifier");
inline const QString VQX3AutomationCameraControlCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationCameraControlCloseButtonIdentifier");

// The floating far-end camera window of one conference call; one per call, closed
// when the call ends.
class VQX3MovementCameraWindowController {
public:
    // The window opens beside the call's conference window, when it has one.
    explicit VQX3MovementCameraWindowController(std::weak_ptr<VQX3CallSession> callSession,
                                                QWidget* conferenceWindow = nullptr);
    ~VQX3MovementCameraWindowController();

    // The call's controller, made on first request and kept until the call ends.
    static std::shared_ptr<VQX3MovementCameraWindowController>
    cameraControlWindowControllerForCallSession(VQX3MainWindowSession& userSession,
                                                const std::shared_ptr<VQX3CallSession>& callSession);
    // Installs the opener the participant menus use, over the user's calls.
    static void installAsParticipantMenuOpener(std::shared_ptr<VQX3MainWindowSession> userSession);

    // Where the window goes, in Qt's top-left screen coordinates: 16 points right of the
    // conference window's left edge, its bottom half its own height above the conference
    // window's bottom (the origin moved 16 right and half the height up).
    static QRect windowFrameForConferenceFrame(const QRect& conferenceFrame, const QSize& panelSize);

    void showWindow();
    void selectCameraControlableParticipant(const std::shared_ptr<KXActiveParticipant>& participant);
    QWidget* window() const { return m_window; }
    VQX3MovementCameraController* cameraController() const { return m_cameraController; }

private:
    void setupWindow(QWidget* conference);
    std::weak_ptr<VQX3CallSession> m_callSession;
    QPointer<QWidget> m_window;
    QPointer<VQX3MovementCameraController> m_cameraController;
    ObserverToken m_callEndToken;
};
