/*
 * Starts and ends whiteboard sharing on a KXWhiteboard and passes what happens to two weakly held
 * delegates. A start or an end is reported either by the completion handler given to the board or
 * by a delegate callback, and both routes meet in started() and finished(), or in the two alert
 * methods on failure. Those two methods set the sharing flag before telling the delegates. Surface
 * events go straight to the whiteboard delegate and leave the flag alone.
 */
#include "VQX3Whiteboard.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

namespace {
void logWhiteboardCall(const char* method) {
    VQX3Log::info("[%@] Called method: %@", VQX3Whiteboard::ClassName, QString::fromLatin1(method));
}

// The board a delegate callback names, as the UI delegate holds it.
std::shared_ptr<KXWhiteboard> sharedBoard(KXWhiteboard* whiteboard) {
    // shared_from_this() needs a board that a shared_ptr already owns; a null board is passed on
    // as null.
    return whiteboard ? whiteboard->shared_from_this() : nullptr;
}
} // namespace

// Reached from a failed completion in startWhiteboardSharing() and from whiteboardStartDidFail().
void VQX3Whiteboard::alertStartFailed() {
    m_alerts.showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3Whiteboard.start.failMessage", "New Whiteboard Sharing cannot be started"));
}

void VQX3Whiteboard::alertEndFailed() {
    m_alerts.showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3Whiteboard.end.failMessage", "Whiteboard Sharing cannot be ended"));
}

std::shared_ptr<VQX3Whiteboard> VQX3Whiteboard::initWithWhiteboard(std::shared_ptr<KXWhiteboard> whiteboard,
                                                                   VQX3AlertHandler& alerts) {
    auto wrapper = std::make_shared<VQX3Whiteboard>(alerts);
    wrapper->m_whiteboard = std::move(whiteboard);
    // The board can take its delegate only now: the weak pointer needs a wrapper that a shared_ptr
    // already owns, which its constructor could not give. A null board is accepted and leaves the
    // wrapper idle.
    if (wrapper->m_whiteboard) {
        wrapper->m_whiteboard->setDelegate(std::weak_ptr<KXWhiteboardDelegate>(wrapper));
    }
    return wrapper;
}

void VQX3Whiteboard::setWhiteboardSharingEnabled(bool enabled) {
    // A start or end reported twice posts a single notification, since the second call finds the
    // flag already set.
    if (enabled == m_whiteboardSharingEnabled) {
        return;
    }
    m_whiteboardSharingEnabled = enabled;
    NotificationCenter::defaultCenter().post(VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification);
}

QList<std::shared_ptr<KXWhiteboardSurface>> VQX3Whiteboard::surfaces() const {
    return m_whiteboard ? m_whiteboard->surfaces() : QList<std::shared_ptr<KXWhiteboardSurface>>();
}

std::shared_ptr<KXWhiteboardSurface> VQX3Whiteboard::activeSurface() const {
    return m_whiteboard ? m_whiteboard->getActiveSurface() : nullptr;
}

void VQX3Whiteboard::started(const std::shared_ptr<KXWhiteboard>& whiteboard, const KXWhiteboardSurfacePtr& surface,
                             const QString& participant) {
    // The flag changes first, so observers and delegates that ask isWhiteboardSharingEnabled() get
    // the new state.
    setWhiteboardSharingEnabled(true);
    if (auto ui = whiteboardUiDelegate()) {
        ui->didStartSharingWhiteboard(whiteboard, surface, participant);
    }
    // Looked up only after the UI delegate has run, so a whiteboard delegate registered during
    // that call still receives the first active surface.
    if (auto delegate = whiteboardDelegate()) {
        delegate->didSetActiveSurface(surface);
    }
}

void VQX3Whiteboard::startWhiteboardSharing() {
    logWhiteboardCall("startWhiteboardSharing");
    if (!m_whiteboard) {
        return;
    }
    // The pending start holds only a weak pointer and does not keep this object alive.
    std::weak_ptr<VQX3Whiteboard> weak = weak_from_this();
    m_whiteboard->startWithCompletionHandler(
        [weak](const KXWhiteboardSurfacePtr& surface, const QString& participant, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // A failed start leaves the sharing flag and the delegates untouched; only the alert
            // is shown.
            if (error) {
                VQX3Log::error("[%@] start whiteboard sharing error %@", ClassName, error->description());
                self->alertStartFailed();
                return;
            }
            VQX3Log::debug("[%@] start whiteboard sharing", ClassName);
            self->started(self->m_whiteboard, surface, participant);
        });
}

void VQX3Whiteboard::stopWhiteboardSharingWithCompletionHandler(std::function<void()> completion) {
    logWhiteboardCall("stopWhiteboardSharingWithCompletionHandler:");
    // With no board there is nothing to end, so the completion runs at once, before this method
    // returns.
    if (!m_whiteboard) {
        if (completion) {
            completion();
        }
        return;
    }
    std::weak_ptr<VQX3Whiteboard> weak = weak_from_this();
    // The board is captured so that finished() names the one that was ended, even if
    // setWhiteboard() has put another in its place meanwhile.
    m_whiteboard->endWithCompletionHandler([weak, board = m_whiteboard, completion](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // After a failed end the flag stays as it was, so sharing still counts as enabled.
        if (error) {
            VQX3Log::error("[%@] stop whiteboard sharing error %@", ClassName, error->description());
            self->alertEndFailed();
        } else {
            self->finished(board);
        }
        // Runs after success and failure alike, so it means the attempt is over, not that sharing
        // has ended. On success the flag is already false and the UI delegate already told.
        if (completion) {
            completion();
        }
    });
}

// The whiteboard delegate gets no call at the end; only the UI delegate learns of it.
void VQX3Whiteboard::finished(const std::shared_ptr<KXWhiteboard>& whiteboard) {
    setWhiteboardSharingEnabled(false);
    if (auto ui = whiteboardUiDelegate()) {
        ui->didFinishSharingWhiteboard(whiteboard);
    }
}

void VQX3Whiteboard::whiteboardDidStartWithSurface(KXWhiteboard* whiteboard, const KXWhiteboardSurfacePtr& surface,
                                                   const QString& participant) {
    logWhiteboardCall("whiteboard:didStartWithSurface:byParticipant:");
    started(sharedBoard(whiteboard), surface, participant);
}

void VQX3Whiteboard::whiteboardDidEnd(KXWhiteboard* whiteboard) {
    logWhiteboardCall("whiteboardDidEnd:");
    finished(sharedBoard(whiteboard));
}

void VQX3Whiteboard::whiteboardDidSetActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface,
                                                   const QString&) {
    logWhiteboardCall("whiteboard:didSetActiveSurface:byParticipant:");
    // The flag is not touched here: a change of surface is neither a start nor an end.
    if (auto delegate = whiteboardDelegate()) {
        delegate->didSetActiveSurface(surface);
    }
}

void VQX3Whiteboard::whiteboardDidAddSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface, const QString&) {
    logWhiteboardCall("whiteboard:didAddSurface:byParticipant:");
    if (auto delegate = whiteboardDelegate()) {
        delegate->didAddSurface(surface);
    }
}

void VQX3Whiteboard::whiteboardDidRemoveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr& surface, const QString&) {
    logWhiteboardCall("whiteboard:didRemoveSurface:byParticipant:");
    if (auto delegate = whiteboardDelegate()) {
        delegate->didRemoveSurface(surface);
    }
}

void VQX3Whiteboard::whiteboardStartDidFail(KXWhiteboard*) {
    logWhiteboardCall("whiteboardStartDidFail:");
    alertStartFailed();
}

void VQX3Whiteboard::whiteboardEndDidFail(KXWhiteboard*) {
    logWhiteboardCall("whiteboardEndDidFail:");
    alertEndFailed();
}

// The three surface failures from here on are only logged: no alert is shown and no delegate is
// told.
void VQX3Whiteboard::whiteboardAddSurfaceDidFail(KXWhiteboard*) { logWhiteboardCall("whiteboardAddSurfaceDidFail:"); }

void VQX3Whiteboard::whiteboardDidFailRemovingSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) {
    logWhiteboardCall("whiteboard:didFailRemovingSurface:");
}

void VQX3Whiteboard::whiteboardDidFailSettingActiveSurface(KXWhiteboard*, const KXWhiteboardSurfacePtr&) {
    logWhiteboardCall("whiteboard:didFailSettingActiveSurface:");
}
