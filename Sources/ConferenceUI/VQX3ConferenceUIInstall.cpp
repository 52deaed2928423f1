#include "VQX3ConferenceUIInstall.h"

#include "VQX3ParticipantsFilterItemView.h"

#include "VQX3CollaborationHooks.h"

#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceModerationWindows.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"
#include "Sources/ConferenceUI/VQX3MovementCameraWindowController.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

namespace {

std::shared_ptr<VQX3CallSession> callStackSession(VQX3CallsSession& userSession, qint64 callId) {
    auto sessions = userSession.callSessionManager();
    return sessions && callId != 0 ? sessions->callSessionWithID(callId) : nullptr;
}

// What the call menus open in the call's conference window: its moderation dialogs, its
// dial pad, and the conference's own dial-in information and camera-control windows,
// one per call (the camera window selects the participant picked in the menu).
class CallMenuConferenceWindows final : public VQX3CallMenuManager::ConferenceWindows {
public:
    CallMenuConferenceWindows(std::shared_ptr<VQX3MainWindowSession> session,
                              std::shared_ptr<VQX3ConferenceModerationWindows> moderation)
        : m_session(std::move(session)), m_moderation(std::move(moderation)) {}
    void showDialInInformation(qint64 callId) override {
        if (auto session = callStackSession(*m_session, callId)) {
            if (auto controller = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(
                    *m_session, session)) {
                controller->showWindow();
            }
        }
    }
    std::function<void()> dialInInfoWindowForCallId(qint64 callId) override {
        auto session = callStackSession(*m_session, callId);
        auto controller =
            session
                ? VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(*m_session, session)
                : nullptr;
        if (!controller) {
            return {};
        }
        // The call session manager keeps the window while the call lasts.
        std::weak_ptr<VQX3DialInInformationWindowController> weak = controller;
        return [weak] {
            if (auto shown = weak.lock()) {
                shown->showWindow();
            }
        };
    }
    void showCameraControl(qint64 callId, const std::shared_ptr<KXActiveParticipant>& participant) override {
        auto session = callStackSession(*m_session, callId);
        auto controller =
            session
                ? VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(*m_session, session)
                : nullptr;
        if (controller) {
            controller->showWindow();
            if (participant) {
                controller->selectCameraControlableParticipant(participant);
            }
        }
    }
    void showAddParticipantWindow(qint64 callId) override { m_moderation->showAddParticipantWindow(callId); }
    bool showStartRecordingDialog(qint64 callId) override {
        m_moderation->showStartRecordingDialog(callId);
        return true;
    }
    bool showConferenceDialPad(qint64 callId) override { return m_moderation->showConferenceDialPad(callId); }

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3ConferenceModerationWindows> m_moderation;
};

} // namespace

void VQX3ConferenceUIInstall::install(const std::shared_ptr<VQX3MainWindowSession>& session,
                                      const std::shared_ptr<VQX3CollaborationSession>& collaborations,
                                      const std::shared_ptr<VQX3CallMenusSession>& menus,
                                      const std::shared_ptr<VQX3UserNotificationsSession>& notices) {
    Q_ASSERT(session && collaborations && menus && notices);
    // The recording row, the conference window's moderation dialogs and the add-someone
    // window of merged conferences.
    auto moderation = std::make_shared<VQX3ConferenceModerationWindows>(session);
    moderation->install();
    // Every menu's plain commands (node type 7), the contact menus' among them.
    VQX3ParticipantsFilterItemView::registerWithMenuItemViewFactory();
    // The window manager makes each conference window here.
    VQX3WindowManager::setConferenceWindowFactory(
        [session, collaborations, menus,
         notices](const std::shared_ptr<VQX3CallSession>& call) -> std::shared_ptr<VQX3ConferenceWindowControlling> {
            return VQX3ConferenceWindowController::initWithConferenceCallSession(session, collaborations, menus,
                                                                                 notices, call);
        });
    // Its left panel lists the participants in the conference roster.
    VQX3ConferenceWindowLeftPanelViewController::setParticipantListFactory(
        [session, collaborations, menus](const std::shared_ptr<VQX3CallSession>& call, QWidget* parent) -> QWidget* {
            return new VQX3RosterPanel(session, collaborations, menus, call, parent);
        });
    VQX3CallMenuManager::install(std::make_shared<CallMenuConferenceWindows>(session, moderation));
    // Each call's collaboration reaches the conference window, the presenter's sharing
    // window and the two-party video window.
    VQX3CollaborationHooks::install(session, collaborations);
}
