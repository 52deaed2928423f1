/*
 * Shows a whiteboard inside a call's conference window and takes it out again. Showing builds a
 * view controller and a forwarder, keeps both in one map entry under the call id and gives the
 * window a plain pointer to the view, so the entry is what owns the view. Surface events go from
 * the whiteboard through the forwarder to the view. Ending takes the entry out of the map and
 * tells the window before the entry is released.
 */
#include "VQX3ApplicationHooks.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardDrawing.h"
#include "Sources/CollaborationUI/VQX3WhiteboardViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QHash>
#include <QPointer>

namespace {

// Hands the whiteboard's surface events to the component showing it.
class WhiteboardSurfaceForwarder : public KXWhiteboardDelegate {
public:
    explicit WhiteboardSurfaceForwarder(VQX3WhiteboardViewController* component) : m_component(component) {}
    void whiteboardDidAddSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface, const QString&) override {
        if (m_component) {
            m_component->didAddSurface(surface);
        }
    }
    void whiteboardDidRemoveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface, const QString&) override {
        if (m_component) {
            m_component->didRemoveSurface(surface);
        }
    }
    void whiteboardDidSetActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface, const QString&) override {
        if (m_component) {
            m_component->didSetActiveSurface(surface);
        }
    }

private:
    // Turns null once the view is destroyed, so surface events that arrive later are dropped by
    // the checks above.
    QPointer<VQX3WhiteboardViewController> m_component;
};

struct ContentComponent {
    std::unique_ptr<VQX3WhiteboardViewController> component;
    std::shared_ptr<WhiteboardSurfaceForwarder> forwarder;
};

SharedSlot<QHash<qint64, std::shared_ptr<ContentComponent>>>& contentComponents() {
    static SharedSlot<QHash<qint64, std::shared_ptr<ContentComponent>>> slot;
    return slot;
}

std::shared_ptr<VQX3ConferenceWindowController> conferenceWindow(qint64 callId) {
    auto windows = VQX3Container::defaultContainer()->component<VQX3WindowManager>();
    // The cast gives null when the call has no window or one of another kind, and both callers
    // test for that.
    return windows ? std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
                         windows->conferenceWindowControllerForCallId(callId))
                   : nullptr;
}

} // namespace

bool VQX3ApplicationHooks::showWhiteboardInConferenceWindow(
    qint64 callId, const std::shared_ptr<KXWhiteboard>& whiteboard, const std::shared_ptr<KXWhiteboardSurface>& surface,
    const std::shared_ptr<KXActiveParticipant>& localParticipant, const QString& presenterName, bool presenterIsLocal) {
    auto window = conferenceWindow(callId);
    if (!window || !whiteboard) {
        return false;
    }
    // Content already shown for this call has to go first: storing the new entry over the old one
    // would destroy a view that the window was given by plain pointer.
    endContentInConferenceWindow(callId);
    auto entry = std::make_shared<ContentComponent>();
    // The drawings of the conference's whiteboard, named after its call.
    auto drawing = KXWhiteboardDrawing::create(QString::number(callId), presenterIsLocal ? presenterName : QString(),
                                               localParticipant);
    entry->component = std::make_unique<VQX3WhiteboardViewController>(
        whiteboard, surface, std::move(drawing), localParticipant, presenterName, presenterIsLocal);
    entry->forwarder = std::make_shared<WhiteboardSurfaceForwarder>(entry->component.get());
    whiteboard->setDelegate(entry->forwarder);
    entry->component->setStopSharingHandler([whiteboard] { whiteboard->endWithCompletionHandler({}); });
    window->startContentComponent(entry->component.get());
    entry->component->setCompact(false);
    entry->component->viewDidAppear();
    (*contentComponents())[callId] = entry;
    return true;
}

void VQX3ApplicationHooks::endContentInConferenceWindow(qint64 callId) {
    // take() gives null for a call without content, so a second call does nothing. The local
    // pointer keeps the view alive until the window has been told.
    auto entry = contentComponents()->take(callId);
    if (!entry) {
        return;
    }
    // The window may have moved on to other content, which must stay, so it is told only while it
    // still shows this view.
    if (auto window = conferenceWindow(callId);
        window && window->collaborationViewController() == entry->component.get()) {
        window->endContentComponent();
    }
}
