/*
 * Plays a call server inside the process: it keeps accounts with their registered clients,
 * scripted far ends and conference bridges, and models every call as a dialog with a caller and a
 * callee side. A call a client places starts in placeCall, is queued through later, and route then
 * chooses who takes it; runScript, connect, fail and endDialog move it on. Clients are held by
 * weak pointer and hear about changes through endpoint callbacks, most of them queued on the main
 * thread by tell or later. Requests answer at once with 0 or a failure code, while their effects
 * on the other side follow as callbacks. Deferred work finds its dialog again by id, because the
 * call may have ended in between.
 */
#include "SimulatedCallServer.h"

#include "SimulatedCallServerRecords.h"

#include "SimulatedCallEndpoint.h"
#include "SimulatedCallFeatures.h"
#include "SimulatedConferenceBridge.h"
#include "SimulatedTelephonyCodes.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include <algorithm>
#include <mutex>

// The feature state receives a reference to a server that is still being built. Its constructor
// only stores the reference, and it must stay that way: nothing may be called through it before
// this constructor has returned.
SimulatedCallServer::SimulatedCallServer() : m_callFeatures(std::make_unique<SimulatedCallFeatures>(*this)) {}

// Cancels the timers of the dialogs and those handed to keepTimer, so none of them stays scheduled
// once the server is gone.
SimulatedCallServer::~SimulatedCallServer() {
    for (auto& dialog : m_dialogs) {
        for (auto& timer : dialog->timers) {
            if (timer) {
                timer->cancel();
            }
        }
    }
    for (auto& timer : m_keptTimers) {
        if (timer) {
            timer->cancel();
        }
    }
}

std::shared_ptr<SimulatedCallServer> SimulatedCallServer::sharedInstance() {
    return SimulatedDeployment::shared().callServer();
}

QString SimulatedCallServer::normalizedAddress(const QString& address) {
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive)) {
        text = text.mid(5);
    } else if (text.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)) {
        text = text.mid(4);
    }
    return text.toLower();
}

QString SimulatedCallServer::userPart(const QString& address) {
    const int at = address.indexOf(QLatin1Char('@'));
    return at < 0 ? address : address.left(at);
}

// --- Accounts -------------------------------------------------------------------------

SimulatedCallServer::Account* SimulatedCallServer::findAccount(const QString& address) {
    // Shares the search with the const overload; casting const away is allowed because this
    // overload runs on a non-const server.
    return const_cast<Account*>(std::as_const(*this).findAccount(address));
}

// Searches in three passes, from strict to loose: the full address, then a bare user name, then
// one of the account's numbers. A full match therefore wins over a looser one, and within a pass
// the account added first wins. Callers that need the exact account must compare the address
// themselves, as addAccount and registerEndpoint do. The pointer is valid until that account is
// removed.
const SimulatedCallServer::Account* SimulatedCallServer::findAccount(const QString& address) const {
    const QString wanted = normalizedAddress(address);
    // Without this, an empty address would count as a bare name and could match an account whose
    // user part is empty.
    if (wanted.isEmpty()) {
        return nullptr;
    }
    for (const auto& account : m_accounts) {
        if (account->address == wanted) {
            return account.get();
        }
    }
    // A bare user name or extension reaches the account with that user part.
    const bool bare = !wanted.contains(QLatin1Char('@'));
    if (bare) {
        for (const auto& account : m_accounts) {
            if (userPart(account->address) == wanted) {
                return account.get();
            }
        }
    }
    // One of the account's numbers, bare or at its domain.
    const QString digits = dialledDigits(userPart(wanted));
    // A user part with letters yields no digits, so names skip the search by number.
    if (!digits.isEmpty()) {
        const QString domain = wanted.mid(userPart(wanted).size());
        for (const auto& account : m_accounts) {
            if (account->numbers.contains(digits) &&
                (bare || account->address.mid(userPart(account->address).size()) == domain)) {
                return account.get();
            }
        }
    }
    return nullptr;
}

// Reduces a dialled number to its digits: "+1 (555) 010-2000" gives "15550102000". A character
// that is neither a digit nor one of the listed separators makes the whole result empty, which
// callers read as not a number. The plus sign is dropped, so "+49" and "49" are the same.
QString SimulatedCallServer::dialledDigits(const QString& userPart) {
    QString digits;
    for (const QChar c : userPart) {
        if (c.isDigit()) {
            digits.append(c);
        } else if (!QStringLiteral("+()-. ").contains(c)) {
            return QString();
        }
    }
    return digits;
}

void SimulatedCallServer::setAbsentAnswer(const QString& address, const SimulatedRemotePartyScript& script) {
    // The script plays only when a client calls the account while no client is registered for it;
    // see route.
    if (Account* account = findAccount(address)) {
        account->absentAnswer = script;
    }
}

void SimulatedCallServer::addAccountNumber(const QString& address, const QString& number) {
    // Stored as bare digits, because findAccount compares the dialled digits with this list. A
    // number without digits or one already listed changes nothing.
    const QString digits = dialledDigits(number.trimmed());
    Account* account = findAccount(address);
    if (account && !digits.isEmpty() && !account->numbers.contains(digits)) {
        account->numbers.append(digits);
    }
}

void SimulatedCallServer::addAccount(const QString& address, const QString& password, const QString& displayName) {
    if (Account* existing = findAccount(address); existing && existing->address == normalizedAddress(address)) {
        existing->password = password;
        existing->displayName = displayName;
        return;
    }
    auto account = std::make_unique<Account>();
    account->address = normalizedAddress(address);
    account->password = password;
    account->displayName = displayName.isEmpty() ? userPart(account->address) : displayName;
    m_accounts.push_back(std::move(account));
}

// Takes the full address only, not a bare name or number. Dialogs of the account are left as they
// are, and pointers to it from findAccount become invalid.
bool SimulatedCallServer::removeAccount(const QString& address) {
    const QString wanted = normalizedAddress(address);
    return std::erase_if(m_accounts, [&](const auto& account) { return account->address == wanted; }) > 0;
}

bool SimulatedCallServer::hasAccount(const QString& address) const { return findAccount(address) != nullptr; }

QString SimulatedCallServer::displayNameForAccount(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->displayName : QString();
}

void SimulatedCallServer::setRegistrationFailure(const QString& address, int code, bool willRetry) {
    // Applies to registrations that follow; a client already registered stays so. registerEndpoint
    // checks the password first, so wrong credentials still report an authentication failure.
    if (Account* account = findAccount(address)) {
        account->registrationFailure = RegistrationResult{code, willRetry};
    }
}

void SimulatedCallServer::clearRegistrationFailure(const QString& address) {
    if (Account* account = findAccount(address)) {
        account->registrationFailure.reset();
    }
}

// Ends the registration from the server's side and reports whether there was a client to tell.
// Dialogs of that client are not ended here.
bool SimulatedCallServer::endRegistration(const QString& address, int code) {
    Account* account = findAccount(address);
    auto endpoint = account ? account->endpoint.lock() : nullptr;
    if (!endpoint) {
        return false;
    }
    // Cleared before the notice is queued, so the account already counts as unregistered when the
    // client hears of it and may register again from the callback.
    account->endpoint.reset();
    std::weak_ptr<SimulatedCallEndpoint> weak = endpoint;
    dispatchMain([weak, code] {
        if (auto strong = weak.lock()) {
            strong->registrationEnded(code);
        }
    });
    return true;
}

bool SimulatedCallServer::isRegistered(const QString& address) const { return registeredEndpoint(address) != nullptr; }

// The account holds its client weakly, so a client that was destroyed without unregistering counts
// as not registered.
std::shared_ptr<SimulatedCallEndpoint> SimulatedCallServer::registeredEndpoint(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->endpoint.lock() : nullptr;
}

void SimulatedCallServer::setVoicemailNumber(const QString& address, const QString& number) {
    if (Account* account = findAccount(address)) {
        account->voicemailNumber = number;
    }
}

QString SimulatedCallServer::voicemailNumber(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->voicemailNumber : QString();
}

// Stores the state and reports it even when nothing changed. registerEndpoint relies on that to
// repeat the stored state to a client that has just registered.
void SimulatedCallServer::setMessageWaiting(const QString& address, bool waiting, int newMessages) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    account->messageWaiting = waiting;
    account->newMessages = newMessages;
    std::weak_ptr<SimulatedCallEndpoint> weak = account->endpoint;
    dispatchMain([weak, waiting, newMessages] {
        if (auto endpoint = weak.lock()) {
            endpoint->messageWaitingChanged(waiting, newMessages);
        }
    });
}

bool SimulatedCallServer::isMessageWaiting(const QString& address) const {
    const Account* account = findAccount(address);
    return account && account->messageWaiting;
}

void SimulatedCallServer::setOwnLineAppearances(const QString& address, int count) {
    if (Account* account = findAccount(address)) {
        // An account has at least one line of its own: a count of 0 or less becomes 1.
        account->ownLineAppearances = std::max(1, count);
    }
}

void SimulatedCallServer::shareBridgedLine(const QString& address, const QString& ownerAddress, int appearances) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    // The owner needs its full address here. placeRemoteLineCall compares this text with the owner
    // account's address, so a bare extension would not match there.
    const QString owner = normalizedAddress(ownerAddress);
    for (int i = 1; i <= appearances; ++i) {
        account->bridgedLines.append(SimulatedLineAppearance{i, owner, true});
    }
}

// Lists the own lines first, then the bridged ones. Line ids count from 1 for each owner, so an id
// names a line only together with its owner: two own lines and one bridged line give the ids 1, 2,
// 1.
QList<SimulatedLineAppearance> SimulatedCallServer::lineAppearances(const QString& address) const {
    const Account* account = findAccount(address);
    if (!account) {
        return {};
    }
    QList<SimulatedLineAppearance> lines;
    for (int i = 1; i <= account->ownLineAppearances; ++i) {
        lines.append(SimulatedLineAppearance{i, account->address, false});
    }
    return lines + account->bridgedLines;
}

// Simulates a call made on the owner's line by some other device. Neither side gets a client; the
// clients that share the line only watch it until one joins with joinRemoteCall. Returns 0 for an
// unknown owner or a line outside its own appearances: with two lines, ids 1 and 2 are accepted
// and 3 is not.
qint64 SimulatedCallServer::placeRemoteLineCall(const QString& ownerAddress, qint64 lineId, const QString& farAddress,
                                                const QString& farDisplayName, bool answered) {
    const Account* owner = findAccount(ownerAddress);
    if (!owner || lineId < 1 || lineId > owner->ownLineAppearances) {
        return 0;
    }
    Dialog& d = newDialog();
    d.callerAddress = owner->address;
    d.callerDisplayName = owner->displayName;
    d.calleeAddress = normalizedAddress(farAddress);
    d.calleeDisplayName = farDisplayName;
    d.state = answered ? DialogState::Connected : DialogState::Alerting;
    d.lineOwner = owner->address;
    d.lineId = lineId;
    for (const auto& account : m_accounts) {
        const bool shares =
            account.get() == owner ||
            std::any_of(account->bridgedLines.cbegin(), account->bridgedLines.cend(),
                        [&](const auto& line) { return line.ownerAddress == owner->address && line.lineId == lineId; });
        // The watchers are fixed at this moment; a client that registers later does not see this
        // call.
        if (shares && !account->endpoint.expired()) {
            d.watchers.push_back(account->endpoint);
        }
    }
    // The callbacks run after this method has returned, so they capture copies and not the dialog
    // reference.
    const qint64 id = d.id;
    const QString lineOwner = d.lineOwner;
    const QString address = d.calleeAddress;
    for (const auto& watcher : d.watchers) {
        tell(watcher, [id, lineOwner, lineId, address, farDisplayName, answered](SimulatedCallEndpoint& endpoint) {
            endpoint.dialogOfferedAsRemote(id, lineOwner, lineId, address, farDisplayName, answered);
        });
    }
    return id;
}

bool SimulatedCallServer::answerRemoteLineCall(qint64 dialogId) {
    Dialog* d = dialog(dialogId);
    // Only a call made by placeRemoteLineCall has a line owner, so other ringing dialogs are
    // refused here.
    if (!d || d->lineOwner.isEmpty() || d->state != DialogState::Alerting) {
        return false;
    }
    d->state = DialogState::Connected;
    for (const auto& watcher : d->watchers) {
        tell(watcher, [dialogId](SimulatedCallEndpoint& endpoint) { endpoint.dialogAnswered(dialogId); });
    }
    return true;
}

// Lets a watching client take over the line's side of the call. From then on that client is the
// caller, so holdDialog and transferDialog treat it as they treat a client that placed the call.
// Joining a call that still rings also connects it.
int SimulatedCallServer::joinRemoteCall(qint64 dialogId, const SimulatedCallEndpoint* by) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen() || d->lineOwner.isEmpty() || d->watchers.empty()) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // The test of by matters: a watcher whose client is gone locks to null and would otherwise
    // equal a null requester.
    auto joiner = std::find_if(d->watchers.begin(), d->watchers.end(),
                               [by](const auto& watcher) { return by && watcher.lock().get() == by; });
    if (joiner == d->watchers.end()) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // The joining client takes the line's side; the others stop seeing the call.
    d->caller = *joiner;
    d->callerIsClient = true;
    d->state = DialogState::Connected;
    // The iterator is invalid after this, so the joining client has to be copied to the caller
    // side first.
    d->watchers.erase(joiner);
    // Emptying the list means endDialog will not tell these clients about the end a second time.
    for (const auto& watcher : std::exchange(d->watchers, {})) {
        tell(watcher, [dialogId](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(dialogId); });
    }
    return 0;
}

void SimulatedCallServer::setVideoAllowed(const QString& address, bool allowed) {
    if (Account* account = findAccount(address)) {
        account->videoAllowed = allowed;
    }
}

bool SimulatedCallServer::isVideoAllowed(const QString& address) const {
    const Account* account = findAccount(address);
    // An unknown address counts as allowed; only an account with the switch off says no.
    return !account || account->videoAllowed;
}

void SimulatedCallServer::setOtherPhoneNumber(const QString& address, const QString& number) {
    if (Account* account = findAccount(address)) {
        // A number that is not blank sends the account's incoming calls there instead of to its
        // client; a blank one ends that.
        account->otherPhoneNumber = number.trimmed();
    }
}

QString SimulatedCallServer::otherPhoneNumber(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->otherPhoneNumber : QString();
}

void SimulatedCallServer::leaveVoicemail(const QString& address, const QString& /*fromAddress*/) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    // Counts the message and lights the message lamp with the new total. endDialog sets the count
    // back to zero after the owner has called the mailbox.
    ++account->voicemails;
    setMessageWaiting(account->address, true, account->voicemails);
}

int SimulatedCallServer::voicemailCount(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->voicemails : 0;
}

void SimulatedCallServer::addDeskPhone(const QString& address, const QString& displayName, const QString& uri,
                                       bool available) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    account->deskPhones.append(DeskPhone{displayName, uri, available});
    std::weak_ptr<SimulatedCallEndpoint> weak = account->endpoint;
    // The client only learns that the list changed and has to read deskPhones for the content.
    dispatchMain([weak] {
        if (auto endpoint = weak.lock()) {
            endpoint->deskPhonesChanged();
        }
    });
}

// Changes every entry with that uri and tells the client in any case, even when no entry matched.
void SimulatedCallServer::setDeskPhoneAvailable(const QString& address, const QString& uri, bool available) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    for (auto& phone : account->deskPhones) {
        if (phone.uri == uri) {
            phone.available = available;
        }
    }
    // A phone that went away cannot stay under shared control. Dialogs already marked with it keep
    // their mark.
    if (!available && account->sharedControl == uri) {
        account->sharedControl.clear();
    }
    std::weak_ptr<SimulatedCallEndpoint> weak = account->endpoint;
    dispatchMain([weak] {
        if (auto endpoint = weak.lock()) {
            endpoint->deskPhonesChanged();
        }
    });
}

// Puts the account's calls on a desk phone. Open dialogs of its client are marked here; later ones
// take the mark when they are placed or offered. An empty uri ends the control for later calls and
// leaves existing marks alone. The uri is not checked against the account's desk phones.
void SimulatedCallServer::setSharedControl(const QString& address, const QString& deskPhoneUri) {
    Account* account = findAccount(address);
    if (!account) {
        return;
    }
    account->sharedControl = deskPhoneUri;
    if (deskPhoneUri.isEmpty()) {
        return;
    }
    auto client = account->endpoint.lock();
    for (auto& d : m_dialogs) {
        // Without the test of client, an account with no registered client would match every
        // dialog that has an empty side, since both would be null.
        const bool ours = client && (d->caller.lock() == client || d->callee.lock() == client);
        if (ours && d->isOpen()) {
            d->deskPhone = deskPhoneUri;
        }
    }
}

QString SimulatedCallServer::sharedControl(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->sharedControl : QString();
}

QString SimulatedCallServer::dialogDeskPhone(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->deskPhone : QString();
}

QList<SimulatedCallServer::DeskPhone> SimulatedCallServer::deskPhones(const QString& address) const {
    const Account* account = findAccount(address);
    return account ? account->deskPhones : QList<DeskPhone>();
}

// --- Administrator events ----------------------------------------------------------------

bool SimulatedCallServer::sendRebootRequest(const QString& address) {
    auto endpoint = registeredEndpoint(address);
    // A null endpoint becomes an expired weak pointer, which tell skips, so only the return value
    // has to tell the two cases apart.
    tell(endpoint, [](SimulatedCallEndpoint& client) { client.rebootRequested(); });
    return endpoint != nullptr;
}

bool SimulatedCallServer::sendConfigurationReloadRequest(const QString& address, const QString& reason) {
    auto endpoint = registeredEndpoint(address);
    tell(endpoint, [reason](SimulatedCallEndpoint& client) { client.configurationReloadRequested(reason); });
    return endpoint != nullptr;
}

void SimulatedCallServer::setRegistrationGroups(const QStringList& hosts) {
    // Kept for clients that register later; registerEndpoint sends them the list unless it is
    // empty.
    m_registrationGroups = hosts;
    for (const auto& account : m_accounts) {
        tell(account->endpoint, [hosts](SimulatedCallEndpoint& client) { client.signalingServerGroupReceived(hosts); });
    }
}

// --- Failure injection -----------------------------------------------------------------

void SimulatedCallServer::setRequestFailure(CallRequest request, int code) {
    m_requestFailures.insert(int(request), code);
}

void SimulatedCallServer::clearRequestFailure(CallRequest request) { m_requestFailures.remove(int(request)); }

// Gives the code a client request fails with, or 0 when it may go on. An outage wins over an
// injected failure, so during one each request that asks here gets the connection error.
int SimulatedCallServer::refusal(CallRequest request) const {
    if (m_networkDown) {
        return SimulatedTelephonyCode::ConnectionError;
    }
    return m_requestFailures.value(int(request), 0);
}

void SimulatedCallServer::setCallFailure(const QString& address, int code, int protocolCode) {
    // Looked up when a call is routed, so calls already ringing or connected are not touched.
    // Setting it again for the same address replaces the codes.
    m_callFailures.insert(normalizedAddress(address), {code, protocolCode});
}

void SimulatedCallServer::clearCallFailure(const QString& address) {
    m_callFailures.remove(normalizedAddress(address));
}

// Starting an outage ends the calls of connected clients and drops every registration. Ending it
// only clears the flag: clients have to register again, and ended calls do not come back.
void SimulatedCallServer::setNetworkOutage(bool down) {
    // Repeating the current state does nothing.
    if (down == m_networkDown) {
        return;
    }
    m_networkDown = down;
    if (!down) {
        return;
    }
    for (auto& d : m_dialogs) {
        // Calls without a live client on either side have nobody who could lose the connection, so
        // they go on.
        if (!d->isOpen() || (d->caller.expired() && d->callee.expired())) {
            continue;
        }
        // The dialog is closed silently and its clients are told through the queue, unlike
        // endDialog, which calls them directly in the middle of this loop.
        retire(*d);
        if (d->bridge && !d->legParticipantId.isEmpty()) {
            d->bridge->removeParticipant(d->legParticipantId);
        }
        const qint64 id = d->id;
        for (const auto& weak : {d->caller, d->callee}) {
            tell(weak, [id](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(id); });
        }
    }
    for (auto& account : m_accounts) {
        // Taken out before the notice is queued, so the account is unregistered at once. The ends
        // of the calls were queued earlier and so are reported before the lost registration.
        std::weak_ptr<SimulatedCallEndpoint> endpoint = std::exchange(account->endpoint, {});
        tell(endpoint,
             [](SimulatedCallEndpoint& lost) { lost.registrationLost(SimulatedTelephonyCode::ConnectionError); });
    }
}

void SimulatedCallServer::setUnregistrationFailure(const QString& address, int code) {
    if (Account* account = findAccount(address)) {
        account->unregistrationFailure = code;
    }
}

// --- Far ends ---------------------------------------------------------------------------

void SimulatedCallServer::addRemoteParty(const QString& number, const SimulatedRemotePartyScript& script) {
    m_parties.insert(normalizedAddress(number), script);
}

void SimulatedCallServer::removeRemoteParty(const QString& number) { m_parties.remove(normalizedAddress(number)); }

const SimulatedRemotePartyScript* SimulatedCallServer::findParty(const QString& address) const {
    const QString wanted = normalizedAddress(address);
    auto it = m_parties.constFind(wanted);
    if (it == m_parties.constEnd() && wanted.contains(QLatin1Char('@'))) {
        it = m_parties.constFind(userPart(wanted));
    }
    return it == m_parties.constEnd() ? nullptr : &it.value();
}

std::shared_ptr<SimulatedConferenceBridge> SimulatedCallServer::addConference(const QString& number,
                                                                              const QString& subject) {
    auto bridge = std::make_shared<SimulatedConferenceBridge>(normalizedAddress(number), subject, false);
    // A conference added under a number already in use takes the place of the earlier one for
    // later lookups.
    m_conferences.insert(bridge->number(), bridge);
    return bridge;
}

// Searches like findParty. A bridge that has ended can still be found, so callers check isEnded
// before they use it.
std::shared_ptr<SimulatedConferenceBridge> SimulatedCallServer::conference(const QString& number) const {
    const QString wanted = normalizedAddress(number);
    auto bridge = m_conferences.value(wanted);
    if (!bridge && wanted.contains(QLatin1Char('@'))) {
        bridge = m_conferences.value(userPart(wanted));
    }
    return bridge;
}

bool SimulatedCallServer::endConference(const QString& number) {
    auto bridge = conference(number);
    if (!bridge || bridge->isEnded()) {
        return false;
    }
    for (auto& dialog : m_dialogs) {
        // The dialogs are closed before the bridge itself ends. Work still waiting for them does
        // nothing, because later skips a dialog that is no longer open.
        if (dialog->bridge == bridge && dialog->isOpen()) {
            dialog->state = DialogState::Ended;
            for (const auto& weak : {dialog->caller, dialog->callee}) {
                if (auto endpoint = weak.lock()) {
                    const qint64 id = dialog->id;
                    std::weak_ptr<SimulatedCallEndpoint> target = endpoint;
                    dispatchMain([target, id] {
                        if (auto strong = target.lock()) {
                            strong->dialogEnded(id);
                        }
                    });
                }
            }
        }
    }
    bridge->end();
    return true;
}

// For timers that must outlive a dialog, such as the call back in runScript. A timer stored in the
// dialog would be cancelled when the call ends.
void SimulatedCallServer::keepTimer(std::shared_ptr<ScheduledTimer> timer) {
    if (timer) {
        m_keptTimers.push_back(std::move(timer));
    }
}

// --- Dialogs ----------------------------------------------------------------------------

SimulatedCallServer::Dialog* SimulatedCallServer::dialog(qint64 dialogId) {
    return const_cast<Dialog*>(std::as_const(*this).dialog(dialogId));
}

const SimulatedCallServer::Dialog* SimulatedCallServer::dialog(qint64 dialogId) const {
    for (const auto& dialog : m_dialogs) {
        if (dialog->id == dialogId) {
            return dialog.get();
        }
    }
    return nullptr;
}

// Each dialog is allocated on its own, so references to other dialogs stay valid when the list
// grows. takeFarEnd and the transfers depend on that: they go on using the old dialog after they
// have made a new one.
SimulatedCallServer::Dialog& SimulatedCallServer::newDialog() {
    auto dialog = std::make_unique<Dialog>();
    dialog->id = m_nextDialogId++;
    m_dialogs.push_back(std::move(dialog));
    return *m_dialogs.back();
}

std::optional<SimulatedCallServer::DialogState> SimulatedCallServer::dialogState(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? std::optional(found->state) : std::nullopt;
}

QString SimulatedCallServer::dialogCallee(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->calleeAddress : QString();
}

QString SimulatedCallServer::dialogCaller(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->callerAddress : QString();
}

QString SimulatedCallServer::dialogCalleeDisplayName(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->calleeDisplayName : QString();
}

QString SimulatedCallServer::receivedDigits(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->digits : QString();
}

bool SimulatedCallServer::isHeldByClient(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found && found->heldByClient;
}

QList<qint64> SimulatedCallServer::dialogIds() const {
    QList<qint64> ids;
    for (const auto& dialog : m_dialogs) {
        ids.append(dialog->id);
    }
    return ids;
}

qint64 SimulatedCallServer::lastDialogTo(const QString& address) const {
    const QString wanted = normalizedAddress(address);
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it) {
        if ((*it)->calleeAddress == wanted) {
            return (*it)->id;
        }
    }
    return 0;
}

// Runs work on a dialog after a delay, provided the server still exists and the dialog is still
// open by then. The dialog is looked up again by its id, so work must use the reference it is
// given and not one captured earlier. The server is locked while work runs, which lets callers
// capture this. It has to be owned by a shared pointer, or the weak pointer is empty and nothing
// ever runs.
void SimulatedCallServer::later(qint64 dialogId, double seconds, std::function<void(Dialog&)> work) {
    std::weak_ptr<SimulatedCallServer> weak = weak_from_this();
    auto run = [weak, dialogId, work = std::move(work)] {
        auto self = weak.lock();
        Dialog* found = self ? self->dialog(dialogId) : nullptr;
        if (found && found->isOpen()) {
            work(*found);
        }
    };
    // No delay still means deferred, not immediate: placeCall can return the new id before
    // anything happens to the call. This form cannot be cancelled and relies on the check for an
    // open dialog.
    if (seconds <= 0) {
        dispatchMain(std::move(run));
        return;
    }
    if (Dialog* found = dialog(dialogId)) {
        // Kept with the dialog, so fail, endDialog and retire can cancel it.
        found->timers.push_back(dispatchAfter(seconds, std::move(run)));
    }
}

// Returns null when the requester is on neither side, and also when the far end has no client, as
// with a scripted party.
std::shared_ptr<SimulatedCallEndpoint> SimulatedCallServer::otherSide(const Dialog& dialog,
                                                                      const SimulatedCallEndpoint* by) const {
    auto caller = dialog.caller.lock();
    auto callee = dialog.callee.lock();
    if (caller && caller.get() == by) {
        return callee;
    }
    if (callee && callee.get() == by) {
        return caller;
    }
    return nullptr;
}

// --- Remote-side actions ----------------------------------------------------------------

void SimulatedCallServer::ringOtherPhone(Dialog& d, const Account& account) {
    // The call goes to the other number; a scripted party there answers by its script.
    d.calleeAddress = normalizedAddress(account.otherPhoneNumber);
    // The script reports the ringing itself after its own delay, so nothing is reported here.
    if (const SimulatedRemotePartyScript* script = findParty(d.calleeAddress)) {
        runScript(d.id, *script);
        return;
    }
    // Without a script for that number the call just rings until someone ends it.
    d.state = DialogState::Alerting;
    if (auto caller = d.caller.lock()) {
        caller->dialogAlerting(d.id);
    }
}

// Offers a call from outside to an account and returns the dialog id, or 0 when no client is
// registered. An account with another phone number is handled first and needs no registered
// client: the call goes to that number, and the account's client is not offered it.
qint64 SimulatedCallServer::placeIncomingCall(const QString& fromAddress, const QString& fromDisplayName,
                                              const QString& toAddress, const SimulatedIncomingCallDetails& details) {
    if (const Account* account = findAccount(toAddress); account && !account->otherPhoneNumber.isEmpty()) {
        Dialog& routed = newDialog();
        routed.callerAddress = normalizedAddress(fromAddress);
        routed.callerDisplayName = fromDisplayName;
        routed.offer = details;
        ringOtherPhone(routed, *account);
        return routed.id;
    }
    auto endpoint = registeredEndpoint(toAddress);
    if (!endpoint) {
        return 0;
    }
    Dialog& dialog = newDialog();
    dialog.callerAddress = normalizedAddress(fromAddress);
    dialog.callerDisplayName = fromDisplayName;
    dialog.calleeAddress = findAccount(toAddress)->address;
    dialog.callee = endpoint;
    dialog.calleeIsClient = true;
    dialog.deskPhone = sharedControl(toAddress);
    dialog.offer = details;
    // Set now and not with the deferred offer, so ringingDialogsFor finds the call as soon as the
    // id is returned.
    dialog.state = DialogState::Alerting;
    const QString from = dialog.callerAddress;
    later(dialog.id, 0, [from, fromDisplayName](Dialog& d) {
        if (auto callee = d.callee.lock()) {
            callee->dialogOffered(d.id, from, fromDisplayName);
        }
    });
    return dialog.id;
}

bool SimulatedCallServer::remoteHangUp(qint64 dialogId) {
    Dialog* found = dialog(dialogId);
    if (!found || !found->isOpen()) {
        return false;
    }
    // No requester is passed, so clients on both sides hear of the end.
    endDialog(*found, nullptr);
    return true;
}

SimulatedIncomingCallDetails SimulatedCallServer::incomingCallDetails(qint64 dialogId) const {
    const Dialog* found = dialog(dialogId);
    return found ? found->offer : SimulatedIncomingCallDetails{};
}

bool SimulatedCallServer::requestVideoAdd(qint64 dialogId) {
    Dialog* found = dialog(dialogId);
    if (!found || found->state != DialogState::Connected) {
        return false;
    }
    // Both sides are asked; a side without a client is skipped.
    later(dialogId, 0, [](Dialog& d) {
        for (const auto& weak : {d.caller, d.callee}) {
            if (auto endpoint = weak.lock()) {
                endpoint->dialogVideoAddRequested(d.id);
            }
        }
    });
    return true;
}

// Reports a hold by the far end. It leaves heldByClient alone, since that flag records only holds
// a client asked for.
bool SimulatedCallServer::remoteHold(qint64 dialogId, bool hold) {
    Dialog* found = dialog(dialogId);
    if (!found || found->state != DialogState::Connected) {
        return false;
    }
    later(dialogId, 0, [hold](Dialog& d) {
        for (const auto& weak : {d.caller, d.callee}) {
            if (auto endpoint = weak.lock()) {
                endpoint->dialogRemoteHoldChanged(d.id, hold);
            }
        }
    });
    return true;
}

// --- Client requests --------------------------------------------------------------------

SimulatedCallServer::RegistrationResult
SimulatedCallServer::registerEndpoint(const QString& address, const QString& password,
                                      const std::weak_ptr<SimulatedCallEndpoint>& endpoint) {
    // The checks run in a fixed order: outage, credentials, injected failure. Only a request that
    // passes all three can push out the client registered before.
    Account* account = findAccount(address);
    // An unknown user and a wrong password look the same from outside.
    if (m_networkDown) {
        return RegistrationResult{SimulatedTelephonyCode::ConnectionError, true};
    }
    // The full address is required although findAccount accepts more: a bare extension or a number
    // finds the account but cannot register for it.
    if (!account || account->address != normalizedAddress(address) || account->password != password) {
        return RegistrationResult{SimulatedTelephonyCode::AuthenticationFailure, false};
    }
    if (account->registrationFailure) {
        return *account->registrationFailure;
    }
    auto previous = account->endpoint.lock();
    auto next = endpoint.lock();
    // A client that registers again while still registered is not treated as another device and
    // gets no notice of an ended registration.
    if (previous && previous != next) {
        // Another device took the account over.
        endRegistration(address, SimulatedTelephonyCode::ServerEnded);
    }
    // Must follow endRegistration, which clears the stored client and tells it; the other way
    // round, the new client would be the one ended.
    account->endpoint = endpoint;
    if (!m_registrationGroups.isEmpty()) {
        const QStringList hosts = m_registrationGroups;
        tell(endpoint, [hosts](SimulatedCallEndpoint& client) { client.signalingServerGroupReceived(hosts); });
    }
    // Needs the new client already stored, because setMessageWaiting tells whichever client the
    // account holds.
    if (account->messageWaiting) {
        setMessageWaiting(address, true, account->newMessages);
    }
    return RegistrationResult{};
}

int SimulatedCallServer::unregisterEndpoint(const QString& address, const SimulatedCallEndpoint* endpoint) {
    if (m_networkDown) {
        return SimulatedTelephonyCode::ConnectionError;
    }
    Account* account = findAccount(address);
    if (account && account->unregistrationFailure != 0) {
        return account->unregistrationFailure;
    }
    // Clears the registration only if it belongs to this client. A device whose account was taken
    // over can still unregister without signing out its successor.
    if (account && account->endpoint.lock().get() == endpoint) {
        account->endpoint.reset();
    }
    return 0;
}

// Creates the dialog and returns its id at once; who takes the call is decided later by route.
// Even a call that cannot succeed gets an id, and the reason follows through dialogFailed.
qint64 SimulatedCallServer::placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                                      const QString& toAddress, const QString& passcode) {
    Dialog& dialog = newDialog();
    dialog.callerAddress = normalizedAddress(fromAddress);
    dialog.callerDisplayName = displayNameForAccount(fromAddress);
    dialog.calleeAddress = normalizedAddress(toAddress);
    dialog.caller = from;
    dialog.callerIsClient = true;
    dialog.deskPhone = sharedControl(fromAddress);
    dialog.sentPasscode = passcode;
    const qint64 id = dialog.id;
    later(id, 0, [this](Dialog& d) { route(d.id); });
    return id;
}

// Decides who takes the call; the first match wins. The order is outage, injected call failure,
// the caller's own mailbox, a running conference, a scripted party, an account. A script stored
// for an account's address therefore hides that account. transferDialog sends its new dialog
// through here as well.
void SimulatedCallServer::route(qint64 dialogId) {
    Dialog* d = dialog(dialogId);
    if (!d) {
        return;
    }
    // Only a client loses its connection; a far end without one is still routed, for example after
    // a transfer.
    if (m_networkDown && d->callerIsClient) {
        fail(dialogId, SimulatedTelephonyCode::ConnectionError, 0);
        return;
    }
    // A bare number reaches the failing address with that user part, and the other way round.
    for (auto failure = m_callFailures.constBegin(); failure != m_callFailures.constEnd(); ++failure) {
        const QString& key = failure.key();
        const bool bare = !key.contains(QLatin1Char('@')) || !d->calleeAddress.contains(QLatin1Char('@'));
        if (key == d->calleeAddress || (bare && userPart(key) == userPart(d->calleeAddress))) {
            fail(dialogId, failure->first, failure->second);
            return;
        }
    }
    if (const Account* owner = findAccount(d->callerAddress);
        owner && d->callerIsClient && !owner->voicemailNumber.isEmpty() &&
        userPart(normalizedAddress(owner->voicemailNumber)) == userPart(d->calleeAddress)) {
        // The caller's own mailbox answers.
        d->calleeDisplayName = QStringLiteral("Voicemail");
        // Marks the call so that endDialog clears the owner's waiting messages when it ends.
        d->mailboxOf = owner->address;
        later(dialogId, 0, [this](Dialog& c) { connect(c.id); });
        return;
    }
    if (auto bridge = conference(d->calleeAddress); bridge && !bridge->isEnded()) {
        d->calleeDisplayName = bridge->subject();
        d->entryBridge = bridge;
        // Without a moderator passcode everybody who dials in moderates.
        d->enterAsModerator = bridge->moderatorPasscode().isEmpty();
        if (bridge->requiresOneTimePin() && !enterOneTimePinRoom(*d)) {
            return;
        }
        const SimulatedConferenceEntryStep step = nextEntryStep(*d);
        // With nothing to ask, the caller joins the bridge before the answer is reported.
        if (step == SimulatedConferenceEntryStep::None) {
            enterBridge(*d);
            later(dialogId, 0, [this](Dialog& c) { connect(c.id); });
        } else {
            // The call is answered by the bridge, which then asks.
            later(dialogId, 0, [this](Dialog& c) { connect(c.id); });
            promptEntry(*d, step);
        }
        return;
    }
    if (const SimulatedRemotePartyScript* script = findParty(d->calleeAddress)) {
        d->calleeDisplayName = script->displayName;
        runScript(dialogId, *script);
        return;
    }
    if (const Account* account = findAccount(d->calleeAddress)) {
        d->calleeAddress = account->address;
        d->calleeDisplayName = account->displayName;
        if (!account->otherPhoneNumber.isEmpty()) {
            ringOtherPhone(*d, *account);
            return;
        }
        auto callee = account->endpoint.lock();
        // The script stands in only while no client is registered.
        if (!callee && account->absentAnswer) {
            runScript(dialogId, *account->absentAnswer);
            return;
        }
        if (!callee) {
            fail(dialogId, SimulatedTelephonyCode::UserTemporarilyUnavailable, 480);
            return;
        }
        d->callee = callee;
        d->calleeIsClient = true;
        d->deskPhone = account->sharedControl;
        // Callee and state are set before the offer, because the client may answer from inside the
        // callback and answerDialog checks that it is the callee.
        d->state = DialogState::Alerting;
        callee->dialogOffered(dialogId, d->callerAddress, d->callerDisplayName);
        if (auto caller = d->caller.lock()) {
            caller->dialogAlerting(dialogId);
        }
        return;
    }
    fail(dialogId, SimulatedTelephonyCode::UserNotFound, SimulatedTelephonyCode::ProtocolNotFound);
}

// Plays a scripted far end on the dialog, as a chain of deferred steps in which each one schedules
// the next. With an alert delay of 1, an answer delay of 2, a hold after 3, an unhold after 4 and
// a hang-up after 20 seconds, the call rings at 1, is answered at 3, held at 6, resumed at 10 and
// ended at 23. Hold and hang-up both count from the answer. When the call ends early, the
// remaining steps are dropped.
void SimulatedCallServer::runScript(qint64 dialogId, const SimulatedRemotePartyScript& script) {
    using Behavior = SimulatedRemotePartyScript::Behavior;
    if (const Dialog* called = dialog(dialogId);
        called && script.callBackAfter >= 0 && !script.callBackAddress.isEmpty()) {
        std::weak_ptr<SimulatedCallServer> weak = weak_from_this();
        const QString caller = called->callerAddress;
        // The wait counts from the start of the script, not from the end of the call, and goes on
        // after the call has ended. The new call reaches the caller only if a client is registered
        // for it then or its account has another phone number.
        keepTimer(Clock::current().schedule(script.callBackAfter, false, [weak, caller, script] {
            if (auto self = weak.lock()) {
                self->placeIncomingCall(script.callBackAddress, script.callBackDisplayName, caller);
            }
        }));
    }
    switch (script.behavior) {
    case Behavior::Busy:
        // A busy or unavailable party fails the call after the alert delay without ever ringing.
        later(dialogId, script.alertDelay, [this](Dialog& d) {
            fail(d.id, SimulatedTelephonyCode::Busy, SimulatedTelephonyCode::ProtocolBusyHere);
        });
        return;
    case Behavior::Unavailable:
        later(dialogId, script.alertDelay,
              [this](Dialog& d) { fail(d.id, SimulatedTelephonyCode::UserTemporarilyUnavailable, 480); });
        return;
    case Behavior::Answer:
    case Behavior::Reject:
    case Behavior::NoAnswer:
        break;
    }
    later(dialogId, script.alertDelay, [this, script](Dialog& d) {
        d.state = DialogState::Alerting;
        if (auto caller = d.caller.lock()) {
            caller->dialogAlerting(d.id);
        }
        if (script.behavior == Behavior::Reject) {
            later(d.id, script.answerDelay,
                  [this, script](Dialog& r) { fail(r.id, SimulatedTelephonyCode::Rejected, script.protocolCode); });
        } else if (script.behavior == Behavior::NoAnswer) {
            // With a negative timeout the call rings until the caller gives up.
            if (script.noAnswerTimeout >= 0) {
                later(d.id, script.noAnswerTimeout,
                      [this](Dialog& r) { fail(r.id, SimulatedTelephonyCode::NoAnswer, 408); });
            }
        } else {
            later(d.id, script.answerDelay, [this, script](Dialog& a) {
                connect(a.id);
                // A negative time switches the step off; 0 means right after the answer.
                if (script.hangUpAfter >= 0) {
                    later(a.id, script.hangUpAfter, [this](Dialog& h) { endDialog(h, nullptr); });
                }
                if (script.holdAfter >= 0) {
                    later(a.id, script.holdAfter, [this, script](Dialog& h) {
                        remoteHold(h.id, true);
                        if (script.unholdAfter >= 0) {
                            later(h.id, script.unholdAfter, [this](Dialog& u) { remoteHold(u.id, false); });
                        }
                    });
                }
            });
        }
    });
}

// Answers for a far end without a client: a script, the mailbox or a bridge. Only the caller is
// told. A callee that is a client answers through answerDialog instead.
void SimulatedCallServer::connect(qint64 dialogId) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen()) {
        return;
    }
    d->state = DialogState::Connected;
    if (auto caller = d->caller.lock()) {
        caller->dialogAnswered(dialogId);
    }
}

// Ends a call that was not answered. Only the caller hears the codes; the callee side is not told.
// A dialog that is already closed is left alone, so the first outcome stands.
void SimulatedCallServer::fail(qint64 dialogId, int code, int protocolCode) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen()) {
        return;
    }
    d->state = DialogState::Failed;
    for (auto& timer : d->timers) {
        timer->cancel();
    }
    if (auto caller = d->caller.lock()) {
        caller->dialogFailed(dialogId, code, protocolCode);
    }
    // A bridge that dialled out waits for this result; it gets the same code as the caller.
    if (d->dialOutCompletion) {
        auto completion = std::move(d->dialOutCompletion);
        completion(code);
    }
}

// Ends an open call for both sides, removes its leg from a conference, tells the watchers and
// finishes a pending dial-out. The client passed as by asked for the end and is not called back;
// null tells both sides. The clients are called directly here, not through the queue.
void SimulatedCallServer::endDialog(Dialog& d, const SimulatedCallEndpoint* by) {
    if (!d.isOpen()) {
        return;
    }
    // Set before any client is called: one that hangs up again from its callback then finds the
    // dialog closed, and nothing runs twice.
    d.state = DialogState::Ended;
    for (auto& timer : d.timers) {
        timer->cancel();
    }
    if (d.bridge && !d.legParticipantId.isEmpty()) {
        d.bridge->removeParticipant(d.legParticipantId);
    }
    if (d.entryBridge && !d.legParticipantId.isEmpty()) {
        d.entryBridge->cancelPendingParticipant(d.legParticipantId);
    }
    for (const auto& weak : {d.caller, d.callee}) {
        auto endpoint = weak.lock();
        if (endpoint && endpoint.get() != by) {
            endpoint->dialogEnded(d.id);
        }
    }
    const qint64 id = d.id;
    for (const auto& watcher : std::exchange(d.watchers, {})) {
        tell(watcher, [id](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(id); });
    }
    // Only counted messages are cleared. A lamp that setMessageWaiting switched on without a
    // counted message stays on, because the count is 0.
    if (!d.mailboxOf.isEmpty()) {
        // The owner listened to the mailbox: nothing waits any more.
        if (Account* owner = findAccount(d.mailboxOf); owner && owner->voicemails > 0) {
            owner->voicemails = 0;
            setMessageWaiting(owner->address, false, 0);
        }
    }
    if (d.dialOutCompletion) {
        auto completion = std::move(d.dialOutCompletion);
        completion(SimulatedTelephonyCode::CallTerminated);
    }
}

// Only the client on the callee side may answer. A refused answer leaves the call ringing, so the
// client can try again.
int SimulatedCallServer::answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen() || d->callee.lock().get() != by) {
        return SimulatedTelephonyCode::InvalidState;
    }
    if (const int code = refusal(CallRequest::Answer)) {
        return code;
    }
    if (!d->dialOutBridge.isEmpty()) {
        // A bridge dialled this client out: it becomes a leg of that bridge.
        auto bridge = conference(d->dialOutBridge);
        if (!bridge || bridge->isEnded()) {
            return SimulatedTelephonyCode::CallTerminated;
        }
        d->state = DialogState::Connected;
        joinBridge(*d, bridge, false);
        if (d->dialOutCompletion) {
            auto completion = std::move(d->dialOutCompletion);
            completion(0);
        }
        return 0;
    }
    d->state = DialogState::Connected;
    // Deferred so that the caller hears the ringing first: route offers the call before it tells
    // the caller, and the callee may answer inside that offer. The answering client gets only the
    // return value.
    later(dialogId, 0, [](Dialog& c) {
        if (auto caller = c.caller.lock()) {
            caller->dialogAnswered(c.id);
        }
    });
    return 0;
}

int SimulatedCallServer::rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode) {
    Dialog* d = dialog(dialogId);
    if (!d || !d->isOpen() || d->callee.lock().get() != by) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // The rejecting client leaves the dialog at once, so a second answer or rejection from it is
    // refused. The caller learns the codes a moment later.
    d->callee.reset();
    later(dialogId, 0, [this, code, protocolCode](Dialog& r) { fail(r.id, code, protocolCode); });
    return 0;
}

int SimulatedCallServer::hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by) {
    Dialog* d = dialog(dialogId);
    if (!d) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // Hanging up a call that is already closed still succeeds, so both sides may hang up at nearly
    // the same time without an error.
    if (d->isOpen()) {
        endDialog(*d, by);
    }
    return 0;
}

// Checks only whether the change would be accepted; nothing is recorded and the other side is not
// told.
int SimulatedCallServer::changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint*) {
    const Dialog* d = dialog(dialogId);
    if (!d || d->state != DialogState::Connected) {
        return SimulatedTelephonyCode::InvalidState;
    }
    return refusal(CallRequest::MediaChange);
}

int SimulatedCallServer::holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold) {
    Dialog* d = dialog(dialogId);
    if (!d || d->state != DialogState::Connected) {
        return SimulatedTelephonyCode::InvalidState;
    }
    if (const int code = refusal(CallRequest::Hold)) {
        return code;
    }
    // Remembered so that takeFarEnd can lift the hold when this dialog is replaced by a transfer.
    d->heldByClient = hold;
    // The other side is found now and held weakly; a scripted far end leaves this empty and the
    // notice does nothing.
    std::weak_ptr<SimulatedCallEndpoint> other = otherSide(*d, by);
    later(dialogId, 0, [other, hold](Dialog& h) {
        if (auto endpoint = other.lock()) {
            endpoint->dialogRemoteHoldChanged(h.id, hold);
        }
    });
    return 0;
}

int SimulatedCallServer::sendDigit(qint64 dialogId, const SimulatedCallEndpoint*, QChar digit) {
    Dialog* d = dialog(dialogId);
    if (!d || d->state != DialogState::Connected) {
        return SimulatedTelephonyCode::InvalidState;
    }
    d->digits.append(digit);
    return 0;
}

QString SimulatedCallServer::farEndName(const Dialog& d, const SimulatedCallEndpoint* by, QString* address) const {
    // A requester that is not the caller is treated as the callee and gets the caller's name and
    // address.
    const bool byCaller = d.caller.lock().get() == by;
    if (address) {
        *address = byCaller ? d.calleeAddress : d.callerAddress;
    }
    return byCaller ? d.calleeDisplayName : d.callerDisplayName;
}

// Queues a callback for a client and drops it if the client is gone, now or when its turn comes.
// Unlike later it does not ask whether a dialog is open, so it can report the end of one that has
// just been closed. Callbacks have to capture values, since the dialog may have changed by then.
void SimulatedCallServer::tell(const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                               std::function<void(SimulatedCallEndpoint&)> callback) {
    if (endpoint.expired()) {
        return;
    }
    dispatchMain([endpoint, callback = std::move(callback)] {
        if (auto strong = endpoint.lock()) {
            callback(*strong);
        }
    });
}

// Closes a dialog without telling anyone. The caller of this method has to inform the clients and
// take any leg out of its bridge.
void SimulatedCallServer::retire(Dialog& d) {
    d.state = DialogState::Ended;
    for (auto& timer : d.timers) {
        timer->cancel();
    }
}

// Starts a new dialog for the party opposite the requester. That party becomes the caller of the
// new dialog whichever side it had before, and its client is told to swap the old id for the new
// one. The callee side stays empty for the transfer to fill, and the old dialog is left for the
// transfer to retire.
SimulatedCallServer::Dialog& SimulatedCallServer::takeFarEnd(Dialog& from, const SimulatedCallEndpoint* by,
                                                             bool ringing) {
    const bool byCaller = by && from.caller.lock().get() == by;
    const qint64 fromId = from.id;
    const bool wasHeld = from.heldByClient;
    Dialog& moved = newDialog();
    moved.callerAddress = byCaller ? from.calleeAddress : from.callerAddress;
    moved.callerDisplayName = byCaller ? from.calleeDisplayName : from.callerDisplayName;
    moved.caller = byCaller ? from.callee : from.caller;
    moved.callerIsClient = byCaller ? from.calleeIsClient : from.callerIsClient;
    const qint64 movedId = moved.id;
    tell(moved.caller, [fromId, movedId, ringing, wasHeld](SimulatedCallEndpoint& far) {
        far.dialogReplaced(fromId, movedId, ringing);
        if (wasHeld) {
            // The requester's hold ends with its dialog.
            far.dialogRemoteHoldChanged(movedId, false);
        }
    });
    return moved;
}

// Sends the far end on to another address. If Anna talks to Ben in dialog 5 and transfers to
// "4711", Ben becomes the caller of a new dialog 6 to "4711" and dialog 5 is closed. A result of 0
// only means the transfer was accepted: if the target is busy, Ben hears it on dialog 6. Calls in
// a bridge cannot be transferred.
int SimulatedCallServer::transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target) {
    Dialog* d = dialog(dialogId);
    if (!d || d->state != DialogState::Connected || d->bridge) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // Checked before anything changes, so a mistyped target leaves the original call as it was.
    if (!findAccount(target) && !findParty(target) && !conference(target)) {
        return SimulatedTelephonyCode::UserNotFound;
    }
    if (const int code = refusal(CallRequest::Transfer)) {
        return code;
    }
    Dialog& moved = takeFarEnd(*d, by, true);
    retire(*d);
    moved.calleeAddress = normalizedAddress(target);
    // Queued after the notice of the replaced dialog, so the far end knows the new id before
    // ringing or a failure is reported on it.
    later(moved.id, 0, [this](Dialog& m) { route(m.id); });
    return 0;
}

// Joins the far ends of two connected calls and takes the requester out of both. If Anna has Ben
// in dialog 5 and Carl in dialog 6, a new dialog 7 connects Ben as caller with Carl as callee, and
// 5 and 6 are closed. Both clients are told to replace their old id and then who is on the other
// side now.
int SimulatedCallServer::transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by) {
    Dialog* d = dialog(dialogId);
    Dialog* t = dialog(targetDialogId);
    if (!d || !t || d == t || d->state != DialogState::Connected || t->state != DialogState::Connected || d->bridge ||
        t->bridge) {
        return SimulatedTelephonyCode::InvalidState;
    }
    if (const int code = refusal(CallRequest::Transfer)) {
        return code;
    }
    Dialog& moved = takeFarEnd(*d, by, false);
    retire(*d);
    // The other far end takes the callee side of the new dialog.
    const bool byCaller = by && t->caller.lock().get() == by;
    moved.calleeAddress = byCaller ? t->calleeAddress : t->callerAddress;
    moved.calleeDisplayName = byCaller ? t->calleeDisplayName : t->callerDisplayName;
    moved.callee = byCaller ? t->callee : t->caller;
    moved.calleeIsClient = byCaller ? t->calleeIsClient : t->callerIsClient;
    moved.state = DialogState::Connected;
    const qint64 targetId = t->id;
    const bool targetHeld = t->heldByClient;
    retire(*t);
    const qint64 movedId = moved.id;
    const QString callerAddress = moved.callerAddress;
    const QString callerName = moved.callerDisplayName;
    const QString calleeAddress = moved.calleeAddress;
    const QString calleeName = moved.calleeDisplayName;
    // takeFarEnd has already queued the replacement for this side, so the new id is known when the
    // new identity arrives.
    tell(moved.caller, [movedId, calleeAddress, calleeName](SimulatedCallEndpoint& far) {
        far.dialogRemoteIdentityChanged(movedId, calleeAddress, calleeName);
    });
    tell(moved.callee, [targetId, movedId, targetHeld, callerAddress, callerName](SimulatedCallEndpoint& far) {
        far.dialogReplaced(targetId, movedId, false);
        if (targetHeld) {
            far.dialogRemoteHoldChanged(movedId, false);
        }
        far.dialogRemoteIdentityChanged(movedId, callerAddress, callerName);
    });
    return 0;
}

// --- Pickup and unpark ----------------------------------------------------------------

SimulatedCallFeatures& SimulatedCallServer::callFeatures() { return *m_callFeatures; }

// Lists the calls now ringing at the account's client, oldest first. Calls sent on to another
// phone number have no client as callee and are left out, as are calls watched on a shared line.
QList<qint64> SimulatedCallServer::ringingDialogsFor(const QString& address) const {
    QList<qint64> ids;
    const Account* account = findAccount(address);
    if (!account) {
        return ids;
    }
    for (const auto& d : m_dialogs) {
        if (d->state == DialogState::Alerting && d->calleeIsClient && d->calleeAddress == account->address &&
            d->lineOwner.isEmpty()) {
            ids.append(d->id);
        }
    }
    return ids;
}

// Gives a ringing call to another account's client, which is connected at once under the same
// dialog id. The picker needs a registered client, and the call must ring at a client and not at a
// scripted party.
int SimulatedCallServer::pickUpDialog(qint64 dialogId, const QString& byAddress) {
    Dialog* d = dialog(dialogId);
    auto picker = registeredEndpoint(byAddress);
    if (!d || d->state != DialogState::Alerting || !d->calleeIsClient || !picker) {
        return SimulatedTelephonyCode::InvalidState;
    }
    // The client where the call rang is kept aside, since it still has to hear that the call is
    // over for it.
    const std::weak_ptr<SimulatedCallEndpoint> rangAt = std::exchange(d->callee, picker);
    d->calleeAddress = findAccount(byAddress)->address;
    d->state = DialogState::Connected;
    tell(rangAt, [dialogId](SimulatedCallEndpoint& endpoint) { endpoint.dialogEnded(dialogId); });
    const QString far = d->callerAddress;
    const QString farName = d->callerDisplayName;
    // The picking client was never offered this dialog, so the notice carries the id together with
    // the caller's address and name.
    tell(d->callee, [dialogId, far, farName](SimulatedCallEndpoint& endpoint) {
        endpoint.dialogPickedUp(dialogId, far, farName);
    });
    if (auto caller = d->caller.lock()) {
        tell(d->caller, [dialogId](SimulatedCallEndpoint& endpoint) { endpoint.dialogAnswered(dialogId); });
    }
    return 0;
}

// Creates a call that is connected from the start, without ringing or an answer. The far end has
// no client, so only the receiving one is told. Returns 0 when the account has no registered
// client.
qint64 SimulatedCallServer::deliverConnectedCall(const QString& fromAddress, const QString& fromDisplayName,
                                                 const QString& toAddress) {
    auto endpoint = registeredEndpoint(toAddress);
    if (!endpoint) {
        return 0;
    }
    Dialog& d = newDialog();
    d.callerAddress = normalizedAddress(fromAddress);
    d.callerDisplayName = fromDisplayName;
    d.calleeAddress = findAccount(toAddress)->address;
    d.callee = endpoint;
    d.calleeIsClient = true;
    d.state = DialogState::Connected;
    const qint64 id = d.id;
    const QString far = d.callerAddress;
    tell(d.callee,
         [id, far, fromDisplayName](SimulatedCallEndpoint& e) { e.dialogPickedUp(id, far, fromDisplayName); });
    return id;
}
