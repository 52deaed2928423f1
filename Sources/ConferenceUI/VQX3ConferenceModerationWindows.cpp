#include "VQX3ConferenceModerationWindows.h"

#include "VQX3AddYQParticipantWindow.h"
#include "VQX3ConferenceRecordingMenuItemView.h"
#include "VQX3ConferenceWindowController.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Windows/VQX3MainWindow.h"

#include <QPointer>

namespace VQX3ConferenceModerationWindows {

namespace {
QPointer<VQX3AddYQParticipantWindow>& yqWindow() {
    static QPointer<VQX3AddYQParticipantWindow> window;
    return window;
}

std::shared_ptr<VQX3WindowManager> windowManager() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<VQX3WindowManager>() : nullptr;
}
} // namespace

std::shared_ptr<VQX3ConferenceWindowController> conferenceWindowControllerForCallId(qint64 callId) {
    auto windows = windowManager();
    auto controller = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
        windows ? windows->conferenceWindowControllerForCallId(callId) : nullptr);
    if (!controller) {
        VQX3Log::error("[%@] No conference window for call %ld", QStringLiteral("VQX3ConferenceModerationWindows"),
                       callId);
    }
    return controller;
}

void showStartRecordingDialog(qint64 callId) {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showStartRecordingDialogWindow();
    }
}

void showBecomeModeratorWindow(qint64 callId) {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showBecomeModeratorWindow();
    }
}

void showAddParticipantWindow(qint64 callId) {
    if (auto controller = conferenceWindowControllerForCallId(callId)) {
        controller->showAddParticpantWindow();
    }
}

bool showConferenceDialPad(qint64 callId) {
    auto windows = windowManager();
    auto main = windows ? windows->mainWindowController() : nullptr;
    auto* navigation = main ? main->contentNavigationController() : nullptr;
    if (navigation && navigation->dialBarViewController()) {
        return false;
    }
    auto controller = conferenceWindowControllerForCallId(callId);
    return controller && controller->showDialPadForConferenceWindow();
}

void askForParticipantNumber(std::function<void(const QString& number)> answer) {
    auto windows = windowManager();
    auto main = windows ? windows->mainWindowController() : nullptr;
    QWidget* host =
        main && main->mainWindow() ? static_cast<QWidget*>(main->mainWindow()) : VQX3NSWindowExtension::getMainWindow();
    if (!yqWindow()) {
        yqWindow() = new VQX3AddYQParticipantWindow(host);
    }
    yqWindow()->setFinishBlock([answer = std::move(answer)](const QString& number, bool cancelled) {
        if (answer) {
            answer(cancelled ? QString() : number);
        }
    });
    yqWindow()->setWindowFrameWithRect(host ? host->frameGeometry() : QRect());
}

VQX3AddYQParticipantWindow* addYQParticipantWindow() { return yqWindow(); }

namespace {
// The call engine's become-moderator and add-participant requests open these windows.
class CallConferenceWindows final : public VQX3CallWindowServices::ConferenceWindows {
public:
    bool showBecomeModeratorWindowForCallId(qint64 callId) override {
        showBecomeModeratorWindow(callId);
        return true;
    }
    bool askForParticipantNumber(std::function<void(const QString& number)> completion) override {
        VQX3ConferenceModerationWindows::askForParticipantNumber(std::move(completion));
        return true;
    }
};
} // namespace

void install() {
    VQX3ConferenceRecordingMenuItemView::registerWithMenuItemViewFactory();
    VQX3CallWindowServices::install(std::make_shared<CallConferenceWindows>());
}

} // namespace VQX3ConferenceModerationWindows
