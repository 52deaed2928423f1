#include "VQX3ConferenceModerationWindows.h"

#include "VQX3AddYQParticipantWindow.h"
#include "VQX3ConferenceRecordingMenuItemView.h"
#include "VQX3ConferenceWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Windows/VQX3MainWindow.h"

#include <QPointer>

VQX3ConferenceModerationWindows::VQX3ConferenceModerationWindows(std::shared_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

VQX3ConferenceModerationWindows::~VQX3ConferenceModerationWindows() = default;

std::shared_ptr<VQX3ConferenceWindowController>
VQX3ConferenceModerationWindows::conferenceWindowControllerForCallId(qint64 callId) const {
    auto windows = m_session->windowManager();
    auto controller = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
        windows ? windows->conferenceWindowControllerForCallId(callId) : nullptr);
    if (!controller) {
        VQX3Log::error("[%@] No conference window for call %ld", QStringLiteral("VQX3ConferenceModerationWindows"),
                       callId);
    }
    return controller;
}

void VQX3ConferenceModerationWindows::showStartRecordingDialog(qint64 callId) const {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showStartRecordingDialogWindow();
    }
}

void VQX3ConferenceModerationWindows::showBecomeModeratorWindow(qint64 callId) const {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showBecomeModeratorWindow();
    }
}

void VQX3ConferenceModerationWindows::showAddParticipantWindow(qint64 callId) const {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showAddParticpantWindow();
    }
}

bool VQX3ConferenceModerationWindows::showConferenceDialPad(qint64 callId) const {
    auto windows = m_session->windowManager();
    auto main = windows ? windows->mainWindowController() : nullptr;
    auto* navigation = main ? main->contentNavigationController() : nullptr;
    if (navigation && navigation->dialBarViewController()) {
        return false;
    }
    auto controller = conferenceWindowControllerForCallId(callId);
    return controller && controller->showDialPadForConferenceWindow();
}

std::shared_ptr<VQX3AddYQParticipantPrompt> VQX3ConferenceModerationWindows::makeParticipantNumberPrompt() const {
    return std::make_shared<VQX3AddYQParticipantPrompt>(m_session);
}

VQX3AddYQParticipantPrompt::VQX3AddYQParticipantPrompt(std::shared_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

VQX3AddYQParticipantPrompt::~VQX3AddYQParticipantPrompt() {
    // Deleted later: its keeper may go inside one of the window's own callbacks.
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
}

bool VQX3AddYQParticipantPrompt::askForParticipantNumber(std::function<void(const QString& number)> answer) {
    auto windows = m_session->windowManager();
    auto main = windows ? windows->mainWindowController() : nullptr;
    QWidget* host =
        main && main->mainWindow() ? static_cast<QWidget*>(main->mainWindow()) : VQX3NSWindowExtension::getMainWindow();
    if (!m_window) {
        m_window = new VQX3AddYQParticipantWindow(m_session, host);
    }
    m_window->setFinishBlock([answer = std::move(answer)](const QString& number, bool cancelled) {
        if (answer) {
            answer(cancelled ? QString() : number);
        }
    });
    m_window->setWindowFrameWithRect(host ? host->frameGeometry() : QRect());
    return true;
}

void VQX3AddYQParticipantPrompt::close() {
    if (m_window && m_window->isVisible()) {
        m_window->hide();
    }
}

namespace {
// The call engine's become-moderator and add-participant requests open these windows.
class CallConferenceWindows final : public VQX3CallWindowServices::ConferenceWindows {
public:
    explicit CallConferenceWindows(std::shared_ptr<VQX3ConferenceModerationWindows> windows)
        : m_windows(std::move(windows)) {}
    bool showBecomeModeratorWindowForCallId(qint64 callId) override {
        m_windows->showBecomeModeratorWindow(callId);
        return true;
    }
    std::shared_ptr<VQX3CallWindowServices::ParticipantNumberPrompt> makeParticipantNumberPrompt() override {
        return m_windows->makeParticipantNumberPrompt();
    }

private:
    const std::shared_ptr<VQX3ConferenceModerationWindows> m_windows;
};
} // namespace

void VQX3ConferenceModerationWindows::install() {
    VQX3ConferenceRecordingMenuItemView::registerWithMenuItemViewFactory();
    VQX3CallWindowServices::install(std::make_shared<CallConferenceWindows>(shared_from_this()));
}
