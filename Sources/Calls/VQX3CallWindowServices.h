#pragma once

#include <tuple>

#include <QString>

#include <functional>
#include <memory>

class VQX3CallSession;

// What the call engine asks of the window manager, which sits above it: the
// composition root fills these in at launch. An empty one shows nothing.
struct VQX3CallWindowServices {
    std::function<bool()> isPasscodePopoverVisible;
    std::function<void(const std::shared_ptr<VQX3CallSession>&)> showPasscodeWindowForCallSession;
    // The conference window of a call shows its become-moderator PIN dialog.
    std::function<void(qint64 callId)> showBecomeModeratorWindowForCallId;
    // The identifier of the window of a call's conference (opened if needed).
    std::function<QString(qint64 callId)> conferenceWindowIdentifierForCallId;
    // The add-participant window: the number typed, or a null text when cancelled.
    std::function<void(std::function<void(const QString& number)>)> askForParticipantNumber;
    // A portal meeting demands a one-time PIN: the PIN typed, or cancelled.
    std::function<void(std::function<void(const QString& pin, bool cancelled)>)> showOneTimePinWindow;
    // The portal refused the one-time PIN meeting for now: button 0 redials, 1 cancels.
    std::function<void(std::function<void(qint64 button)>)> showOneTimePinConferenceDenial;

    static VQX3CallWindowServices& shared();
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(isPasscodePopoverVisible, showPasscodeWindowForCallSession, showBecomeModeratorWindowForCallId,
                        conferenceWindowIdentifierForCallId, askForParticipantNumber, showOneTimePinWindow,
                        showOneTimePinConferenceDenial);
    }
};
