// The simulated call server's conferences: legs on a bridge, merging two calls into one,
// dialling out from a bridge, and the way in (passcodes, one-time PINs, the lobby).

#include "SimulatedCallServer.h"

#include "SimulatedCallServerRecords.h"
#include "SimulatedCallEndpoint.h"
#include "SimulatedConferenceBridge.h"
#include "SimulatedTelephonyCodes.h"

#include "Platform/Foundation/Dispatch.h"

#include <utility>

// Puts the dialog's client side on the bridge and makes it a participant. The caller is taken when
// it is a client that still exists, otherwise the callee, so mergeDialogs has to clear the side
// that became the bridge before it calls this.
void SimulatedCallServer::joinBridge(Dialog& d, const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                                     bool moderator) {
    // Set before the client check, so a dialog whose client is gone still points at the bridge but
    // gets no participant id.
    d.bridge = bridge;
    const bool clientIsCaller = d.callerIsClient && d.caller.lock();
    auto client = clientIsCaller ? d.caller.lock() : d.callee.lock();
    if (!client) {
        return;
    }
    const qint64 id = d.id;
    tell(client, [id, bridge](SimulatedCallEndpoint& endpoint) { endpoint.dialogJoinedConference(id, bridge); });
    const QString address = clientIsCaller ? d.callerAddress : d.calleeAddress;
    const QString name = displayNameForAccount(address);
    d.legParticipantId = bridge->addParticipant(name, address, moderator);
}

// Turns a dialog made by takeFarEnd into a conference leg: its caller side is the far end and its
// callee side becomes the bridge. No moderator flag is passed here, unlike for the requester in
// mergeDialogs.
void SimulatedCallServer::attachLeg(Dialog& leg, const std::shared_ptr<SimulatedConferenceBridge>& bridge) {
    leg.calleeAddress = bridge->number();
    leg.calleeDisplayName = bridge->subject();
    leg.state = DialogState::Connected;
    leg.bridge = bridge;
    leg.legParticipantId = bridge->addParticipant(leg.callerDisplayName, leg.callerAddress);
    const qint64 id = leg.id;
    tell(leg.caller, [id, bridge](SimulatedCallEndpoint& far) { far.dialogJoinedConference(id, bridge); });
}

// Builds or extends a conference from the requester's calls. A surviving dialog that already has a
// bridge keeps it, so a further call can be merged into a running conference; a joining dialog
// that is itself a leg is refused. Escalating a dialog that is already on a bridge changes nothing
// and answers 0.
int SimulatedCallServer::mergeDialogs(qint64 survivingId, qint64 joiningId, const SimulatedCallEndpoint* by) {
    Dialog* surviving = dialog(survivingId);
    Dialog* joining = dialog(joiningId);
    if (!surviving || !joining || !surviving->isOpen() || !joining->isOpen() ||
        joining->state != DialogState::Connected || (joining != surviving && joining->bridge)) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // Checked before anything is changed, so a refused request leaves both calls as they were and
    // uses up no ad-hoc number.
    if (const int code = refusal(survivingId == joiningId ? CallRequest::Escalation : CallRequest::Merge)) {
        return code;
    }
    std::shared_ptr<SimulatedConferenceBridge> bridge = surviving->bridge;
    if (!bridge) {
        const QString number = QStringLiteral("adhoc-%1").arg(m_nextAdHoc++);
        bridge = std::make_shared<SimulatedConferenceBridge>(number, QString(), true);
        m_conferences.insert(number, bridge);
        // The requester's dialog now leads to the bridge; its far end gets a leg of its own.
        Dialog& leg = takeFarEnd(*surviving, by, false);
        // Replaces the far side with the bridge, which is why takeFarEnd had to copy that side
        // first. For the first ad-hoc bridge the far address becomes "adhoc-1". When the requester
        // is not the caller, clearing callerIsClient makes joinBridge pick the callee; otherwise a
        // client at the far end would be put on the bridge in the requester's place.
        if (by && surviving->caller.lock().get() == by) {
            surviving->callee.reset();
            surviving->calleeIsClient = false;
            surviving->calleeAddress = number;
            surviving->calleeDisplayName.clear();
        } else {
            surviving->caller.reset();
            surviving->callerIsClient = false;
            surviving->callerAddress = number;
            surviving->callerDisplayName.clear();
        }
        // A call held before the merge starts its life as a conference leg unheld.
        surviving->heldByClient = false;
        joinBridge(*surviving, bridge, true);
        attachLeg(leg, bridge);
    }
    if (joiningId != survivingId) {
        // The joining dialog ends for the requester; its far end talks on the bridge.
        Dialog& leg = takeFarEnd(*joining, by, false);
        // Retiring tells nobody, as the far end carries on in its new leg. The requester's
        // conference leg is the surviving dialog.
        retire(*joining);
        attachLeg(leg, bridge);
    }
    return 0;
}

// A participant with an open dialog loses the dialog as well as its place on the bridge. Retiring
// is silent, so the clients hear about the removal from the calls below and not as an ordinary end
// of the call.
bool SimulatedCallServer::removeConferenceParticipant(const QString& bridgeNumber, const QString& participantId) {
    auto bridge = conference(bridgeNumber);
    if (!bridge) {
        return false;
    }
    for (auto& d : m_dialogs) {
        if (d->bridge == bridge && d->legParticipantId == participantId && d->isOpen()) {
            retire(*d);
            bridge->removeParticipant(participantId);
            const qint64 id = d->id;
            for (const auto& weak : {d->caller, d->callee}) {
                tell(weak, [id](SimulatedCallEndpoint& endpoint) { endpoint.dialogRemovedByModerator(id); });
            }
            return true;
        }
    }
    // No open leg has this id, so the bridge alone knows whether there is such a participant.
    return bridge->removeParticipant(participantId);
}

// A dialog still at a passcode prompt or in the lobby has its bridge in entryBridge, so the answer
// is empty until it has entered.
QString SimulatedCallServer::dialogBridgeNumber(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found && found->bridge ? found->bridge->number() : QString();
}

QList<qint64> SimulatedCallServer::conferenceLegs(const QString& bridgeNumber) const {
    QList<qint64> legs;
    auto bridge = conference(bridgeNumber);
    for (const auto& d : m_dialogs) {
        // The null check matters: with an unknown number, a null bridge would otherwise equal the
        // null bridge of every open dialog outside a conference.
        if (bridge && d->bridge == bridge && d->isOpen()) {
            legs.append(d->id);
        }
    }
    return legs;
}

// Calls out with the bridge as the caller side, which has no client. A scripted party is looked up
// before an account, so a script wins when both match the address. Failures on the way are
// scheduled, so the completion does not run inside this call.
void SimulatedCallServer::dialOut(const QString& bridgeNumber, const QString& address,
                                  std::function<void(int)> completion) {
    auto bridge = conference(bridgeNumber);
    // Wraps the completion so that an empty one can be passed; calling an empty std::function
    // would throw.
    auto finish = [completion](int code) {
        if (completion) {
            completion(code);
        }
    };
    if (!bridge || bridge->isEnded()) {
        dispatchMain([finish] { finish(SimulatedTelephonyCode::InvalidState); });
        return;
    }
    Dialog& d = newDialog();
    d.callerAddress = bridge->number();
    d.callerDisplayName = bridge->subject();
    d.calleeAddress = normalizedAddress(address);
    d.dialOutBridge = bridge->number();
    d.dialOutCompletion = finish;
    const qint64 id = d.id;
    if (const SimulatedRemotePartyScript* script = findParty(address)) {
        // The script is copied because the party may be replaced or removed before the delay is
        // over. The bridge is held weakly for the same wait, so a pending answer does not keep it
        // alive.
        const SimulatedRemotePartyScript copy = *script;
        std::weak_ptr<SimulatedConferenceBridge> weakBridge = bridge;
        if (copy.behavior == SimulatedRemotePartyScript::Behavior::Answer) {
            // Both delays run as one wait: an alert delay of 1 and an answer delay of 2 let the
            // party join after 3 seconds.
            later(id, copy.alertDelay + copy.answerDelay, [weakBridge, copy](Dialog& a) {
                auto strong = weakBridge.lock();
                if (!strong || strong->isEnded()) {
                    return;
                }
                a.state = DialogState::Connected;
                a.bridge = strong;
                a.legParticipantId = strong->addParticipant(copy.displayName, a.calleeAddress);
                if (a.dialOutCompletion) {
                    // Moved to a local first, so the function being run no longer lives in the
                    // dialog that its own work may change.
                    auto done = std::move(a.dialOutCompletion);
                    done(0);
                }
            });
        } else {
            runScript(id, copy);
        }
        return;
    }
    if (const Account* account = findAccount(address)) {
        auto callee = account->endpoint.lock();
        if (!callee) {
            later(id, 0, [this](Dialog& f) { fail(f.id, SimulatedTelephonyCode::UserTemporarilyUnavailable, 480); });
            return;
        }
        d.calleeAddress = account->address;
        d.callee = callee;
        d.calleeIsClient = true;
        d.state = DialogState::Alerting;
        later(id, 0, [](Dialog& o) {
            if (auto endpoint = o.callee.lock()) {
                endpoint->dialogOffered(o.id, o.callerAddress, o.callerDisplayName);
            }
        });
        return;
    }
    later(id, 0, [this](Dialog& f) {
        fail(f.id, SimulatedTelephonyCode::UserNotFound, SimulatedTelephonyCode::ProtocolNotFound);
    });
}

// Decides whether the call may go on towards the room; on false the dialog has already been
// failed. The owner is recognised by user part alone, so the domain plays no role.
bool SimulatedCallServer::enterOneTimePinRoom(Dialog& d) {
    const auto& bridge = d.entryBridge;
    const bool owner = userPart(normalizedAddress(bridge->oneTimePinOwner())) == userPart(d.callerAddress);
    if (owner) {
        if (bridge->oneTimePin().isEmpty()) {
            // The room's standing passcodes are no one-time PIN.
            const QString& sent = d.sentPasscode;
            // With a standing passcode of 1234, an owner sending 1234 or nothing is failed, while
            // 5678 becomes the PIN if the bridge does not refuse it. Once a PIN is set, the owner
            // gets in whatever was sent.
            if (sent.isEmpty() || sent == bridge->passcode() || sent == bridge->moderatorPasscode()) {
                fail(d.id, SimulatedTelephonyCode::OneTimePinRequiredForOwnerVirtualRoomAccess, 0);
                return false;
            }
            if (const int refused = bridge->oneTimePinFailure()) {
                fail(d.id, refused, 0);
                return false;
            }
            bridge->setOneTimePin(d.sentPasscode);
        }
        // The owner starts and moderates the meeting; the PIN is for the others.
        d.enterAsModerator = true;
        d.passcodeChecked = true;
        return true;
    }
    if (bridge->oneTimePin().isEmpty()) {
        // Nobody gets in before the owner has chosen the meeting's PIN.
        fail(d.id, SimulatedTelephonyCode::OneTimePinRequiredForVirtualRoomAccess, 0);
        return false;
    }
    // passcodeChecked is left alone, so nextEntryStep still asks a guest for a passcode when the
    // bridge has one.
    d.enterAsModerator = false;
    return true;
}

// Works the step out afresh from the dialog and bridge, so it can be asked again after any change.
// The order is passcode, lobby, then waiting for the start. Moderators and admitted callers skip
// the last two, so a caller let in from the lobby also enters a meeting that has not started.
SimulatedConferenceEntryStep SimulatedCallServer::nextEntryStep(const Dialog& d) const {
    using Step = SimulatedConferenceEntryStep;
    const auto& bridge = d.entryBridge;
    if (!bridge) {
        return Step::None;
    }
    if (!d.passcodeChecked) {
        // A bridge that asks for a moderator passcode but has none falls through to the ordinary
        // passcode.
        if (bridge->asksForModeratorPasscode() && !bridge->moderatorPasscode().isEmpty()) {
            return Step::ModeratorPasscode;
        }
        if (!bridge->passcode().isEmpty()) {
            return Step::Passcode;
        }
    }
    if (d.admitted || d.enterAsModerator) {
        return Step::None;
    }
    if (bridge->isLocked()) {
        return Step::PermissionToEnter;
    }
    return bridge->isWaitingToStart() ? Step::WaitingToStart : Step::None;
}

void SimulatedCallServer::promptEntry(Dialog& d, SimulatedConferenceEntryStep step) {
    // The recorded step decides which answer is accepted: the passcode and lobby requests refuse a
    // dialog at another step, and startConference moves on those recorded as waiting.
    d.entryStep = step;
    auto client = d.callerIsClient ? d.caller : d.callee;
    const qint64 id = d.id;
    auto bridge = d.entryBridge;
    tell(client,
         [id, bridge, step](SimulatedCallEndpoint& endpoint) { endpoint.dialogConferenceEntry(id, bridge, step); });
}

// Moves a call one step along its way in. It does nothing once the call has entered, because
// enterBridge clears entryBridge, so an extra scheduled call does no harm.
void SimulatedCallServer::advanceEntry(Dialog& d) {
    if (!d.entryBridge || d.entryBridge->isEnded()) {
        return;
    }
    const SimulatedConferenceEntryStep step = nextEntryStep(d);
    if (step == SimulatedConferenceEntryStep::None) {
        enterBridge(d);
    } else {
        promptEntry(d, step);
    }
}

void SimulatedCallServer::enterBridge(Dialog& d) {
    auto bridge = std::exchange(d.entryBridge, nullptr);
    d.entryStep = SimulatedConferenceEntryStep::None;
    if (!bridge) {
        return;
    }
    // Read before joining; the moderator joins first and the meeting starts afterwards. Its own
    // entryBridge is already cleared, so startConference does not pick this dialog up again.
    const bool starts = d.enterAsModerator && bridge->isWaitingToStart();
    // Going through joinBridge here would add the same person a second time.
    if (d.admitted) {
        // The lobby's admission made the participant already.
        d.bridge = bridge;
        const qint64 id = d.id;
        tell(d.callerIsClient ? d.caller : d.callee,
             [id, bridge](SimulatedCallEndpoint& endpoint) { endpoint.dialogJoinedConference(id, bridge); });
    } else {
        joinBridge(d, bridge, d.enterAsModerator);
    }
    if (starts) {
        startConference(bridge->number());
    }
}

bool SimulatedCallServer::startConference(const QString& number) {
    auto bridge = conference(number);
    if (!bridge || bridge->isEnded() || !bridge->isWaitingToStart()) {
        return false;
    }
    // Cleared before the waiting calls advance, or nextEntryStep would send them back to waiting.
    // A caller can still land in the lobby if the bridge has been locked meanwhile.
    bridge->setWaitingToStart(false);
    for (auto& d : m_dialogs) {
        if (d->entryBridge == bridge && d->entryStep == SimulatedConferenceEntryStep::WaitingToStart) {
            later(d->id, 0, [this](Dialog& w) { advanceEntry(w); });
        }
    }
    return true;
}

bool SimulatedCallServer::admitToConference(const QString& bridgeNumber, const QString& participantId, bool admit) {
    auto bridge = conference(bridgeNumber);
    if (!bridge) {
        return false;
    }
    Dialog* waiting = nullptr;
    for (auto& d : m_dialogs) {
        if (d->entryBridge == bridge && d->isOpen() && d->legParticipantId == participantId) {
            waiting = d.get();
        }
    }
    // A pending participant without a dialog exists on the bridge alone, so there is no call to
    // move or end.
    if (!waiting) {
        return bridge->admitPendingParticipant(participantId, admit);
    }
    if (!bridge->admitPendingParticipant(participantId, admit)) {
        return false;
    }
    if (admit) {
        // Lets nextEntryStep pass the lock, and tells enterBridge to keep the participant id given
        // in the lobby.
        waiting->admitted = true;
        later(waiting->id, 0, [this](Dialog& w) { advanceEntry(w); });
    } else {
        retire(*waiting);
        const qint64 id = waiting->id;
        for (const auto& weak : {waiting->caller, waiting->callee}) {
            tell(weak, [id](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(id); });
        }
    }
    return true;
}

// The moderator passcode is compared first at either prompt, so it wins if both passcodes are
// equal. The ordinary passcode is also accepted at the moderator prompt and lets the caller in
// without the moderator role.
int SimulatedCallServer::sendConferencePasscode(qint64 dialogId, const QString& passcode,
                                                const SimulatedCallEndpoint* /*by*/) {
    using Step = SimulatedConferenceEntryStep;
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen() || !d->entryBridge ||
        (d->entryStep != Step::Passcode && d->entryStep != Step::ModeratorPasscode)) {
        return SimulatedTelephonyCode::InvalidState;
    }
    const QString moderatorPasscode = d->entryBridge->moderatorPasscode();
    if (!moderatorPasscode.isEmpty() && passcode == moderatorPasscode) {
        d->enterAsModerator = true;
    } else if (passcode == d->entryBridge->passcode()) {
        d->enterAsModerator = false;
    } else if (++d->passcodeAttempts >= 3) {
        retire(*d);
        const qint64 id = d->id;
        for (const auto& weak : {d->caller, d->callee}) {
            tell(weak, [id](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(id); });
        }
        return SimulatedTelephonyCode::IncorrectPasscodeDisconnecting;
    } else {
        return SimulatedTelephonyCode::IncorrectPasscodeTryAgain;
    }
    // Even a right passcode can be turned down by the bridge. The step stays as it was in that
    // case, so the client may send a passcode again.
    if (const int failure = d->entryBridge->passcodeEntryFailure()) {
        if (failure != SimulatedTelephonyCode::PendingApproval) {
            return failure; // refused: the call waits at the prompt until its client ends it
        }
        // Held for approval: the caller waits in the lobby until a moderator answers.
        d->passcodeChecked = true;
        d->entryStep = Step::PermissionToEnter;
        if (d->legParticipantId.isEmpty()) {
            const QString address = d->callerIsClient ? d->callerAddress : d->calleeAddress;
            d->legParticipantId = d->entryBridge->addPendingParticipant(displayNameForAccount(address), address);
        }
        return failure;
    }
    d->passcodeChecked = true;
    // Leaving the prompt at once makes a second passcode sent before the scheduled step an invalid
    // request.
    d->entryStep = Step::None;
    later(dialogId, 0, [this](Dialog& n) { advanceEntry(n); });
    return 0;
}

// Asking again while waiting gives the same answer and adds no second participant. The id stored
// here is how admitToConference later finds the call.
int SimulatedCallServer::requestConferenceEntry(qint64 dialogId, const SimulatedCallEndpoint* /*by*/) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen() || !d->entryBridge || d->entryStep != SimulatedConferenceEntryStep::PermissionToEnter) {
        return SimulatedTelephonyCode::InvalidState;
    }
    if (!d->legParticipantId.isEmpty()) {
        return SimulatedTelephonyCode::PendingApproval; // waiting already
    }
    const QString address = d->callerIsClient ? d->callerAddress : d->calleeAddress;
    d->legParticipantId = d->entryBridge->addPendingParticipant(displayNameForAccount(address), address);
    return SimulatedTelephonyCode::PendingApproval;
}

// Compares without touching a dialog, so wrong tries are not counted here. A bridge that has no
// passcode of the requested kind accepts whatever is sent.
int SimulatedCallServer::checkPasscode(const QString& bridgeNumber, const QString& passcode, bool moderator) const {
    auto bridge = conference(bridgeNumber);
    if (!bridge) {
        return SimulatedTelephonyCode::InvalidState;
    }
    const QString expected = moderator ? bridge->moderatorPasscode() : bridge->passcode();
    return expected.isEmpty() || expected == passcode ? 0 : SimulatedTelephonyCode::IncorrectPasscodeTryAgain;
}
