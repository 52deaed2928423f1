#include "SimulatedCallFeatures.h"

#include "SimulatedCallServer.h"
#include "SimulatedTelephonyCodes.h"

#include <QRegularExpression>

namespace {

// The feature numbers the server knows (as the client SDK numbers them).
constexpr int FeatureSendAllCalls = 1;
constexpr int FeatureCallForwarding = 2;
constexpr int FeatureCallForwardingBusyNoAnswer = 3;
constexpr int FeatureExclusion = 4;
constexpr int FeatureQV900 = 5;
constexpr int FeatureExtendCall = 6;
constexpr int FeatureCallPark = 7;
constexpr int FeatureCallUnpark = 8;
constexpr int FeatureAutomaticCallback = 9;
constexpr int FeatureGroupCallPickup = 11;
constexpr int FeatureExtendedGroupCallPickup = 12;
constexpr int FeatureDirectedCallPickup = 16;
constexpr int FeatureEnhancedCallForwarding = 18;
constexpr int FeatureHuntGroupBusyPosition = 21;
// The account may not use the feature.
constexpr int FeatureCapabilityDenied = 22;
// A button or hunt group the server does not know.
constexpr int FeatureNoSuchButton = 1409;

QString accountKey(const QString& address) { return SimulatedCallServer::normalizedAddress(address); }

QString extensionOfAccount(const QString& address) {
    const int at = address.indexOf(QLatin1Char('@'));
    return at < 0 ? address : address.left(at);
}

bool isDialString(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#]+$|^[^\\s@]+@[^\\s@]+$"));
    return pattern.match(text).hasMatch();
}

bool conditionValid(const SimulatedForwardingCondition& c) {
    return (!c.internalEnabled || isDialString(c.internalDestination)) &&
           (!c.externalEnabled || isDialString(c.externalDestination));
}

SimulatedForwardingCondition canonical(SimulatedForwardingCondition c) {
    c.internalDestination = SimulatedCallFeatures::canonicalDestination(c.internalDestination);
    c.externalDestination = SimulatedCallFeatures::canonicalDestination(c.externalDestination);
    return c;
}

} // namespace

QString SimulatedCallFeatures::canonicalDestination(const QString& destination) {
    QString text = destination.trimmed();
    if (text.contains(QLatin1Char('@'))) {
        return SimulatedCallServer::normalizedAddress(text);
    }
    static const QRegularExpression separators(QStringLiteral("[\\s\\-\\.\\(\\)]"));
    return text.remove(separators);
}

SimulatedCallFeatures::Account& SimulatedCallFeatures::account(const QString& address) {
    return m_accounts[accountKey(address)];
}

const SimulatedCallFeatures::Account* SimulatedCallFeatures::findAccount(const QString& address) const {
    auto found = m_accounts.constFind(accountKey(address));
    return found == m_accounts.cend() ? nullptr : &found.value();
}

template <class Callback>
void SimulatedCallFeatures::tellAccount(const Account& account, Callback callback) {
    // Listeners may come and go while they are told; work on a copy.
    const auto listeners = account.listeners;
    for (const auto& weak : listeners) {
        if (auto listener = weak.lock()) {
            callback(*listener);
        }
    }
}

void SimulatedCallFeatures::addListener(const QString& address,
                                        const std::weak_ptr<SimulatedCallFeatureListener>& listener) {
    auto& listeners = account(address).listeners;
    std::erase_if(listeners, [&](const auto& weak) { return weak.expired() || weak.lock() == listener.lock(); });
    listeners.push_back(listener);
}

// --- Control API ------------------------------------------------------------------------

void SimulatedCallFeatures::setFeatureButtons(const QString& address, const QList<SimulatedFeatureButton>& buttons) {
    Account& a = account(address);
    a.buttons = buttons;
    for (const auto& button : buttons) {
        if (button.featureType == FeatureHuntGroupBusyPosition && !a.huntGroupStatus.contains(button.huntGroupNumber)) {
            a.huntGroupStatus.insert(button.huntGroupNumber, 2);
        }
    }
    tellAccount(a, [](SimulatedCallFeatureListener& l) { l.featuresChanged(); });
}

QList<SimulatedFeatureButton> SimulatedCallFeatures::featureButtons(const QString& address) const {
    const Account* a = findAccount(address);
    return a ? a->buttons : QList<SimulatedFeatureButton>();
}

void SimulatedCallFeatures::setCapabilityDenied(const QString& address, int featureType, bool denied) {
    Account& a = account(address);
    if (a.denied.contains(featureType) == denied) {
        return;
    }
    if (denied) {
        a.denied.insert(featureType);
    } else {
        a.denied.remove(featureType);
    }
    tellAccount(a, [featureType](SimulatedCallFeatureListener& l) {
        l.capabilityChanged(featureType);
        l.featuresChanged();
    });
}

void SimulatedCallFeatures::setAutodials(const QString& address, const QList<SimulatedAutodial>& autodials) {
    Account& a = account(address);
    a.autodials = autodials;
    tellAccount(a, [](SimulatedCallFeatureListener& l) { l.featuresChanged(); });
}

QList<SimulatedAutodial> SimulatedCallFeatures::autodials(const QString& address) const {
    const Account* a = findAccount(address);
    return a ? a->autodials : QList<SimulatedAutodial>();
}

void SimulatedCallFeatures::setBusyIndicators(const QString& address, const QList<SimulatedBusyIndicator>& indicators) {
    Account& a = account(address);
    a.busyIndicators = indicators;
    tellAccount(a, [](SimulatedCallFeatureListener& l) { l.featuresChanged(); });
}

QList<SimulatedBusyIndicator> SimulatedCallFeatures::busyIndicators(const QString& address) const {
    const Account* a = findAccount(address);
    return a ? a->busyIndicators : QList<SimulatedBusyIndicator>();
}

void SimulatedCallFeatures::setExtensionBusy(const QString& extension, bool busy) {
    for (auto& a : m_accounts) {
        for (auto& indicator : a.busyIndicators) {
            if (indicator.extension == extension && indicator.busy != busy) {
                indicator.busy = busy;
                const SimulatedBusyIndicator changed = indicator;
                tellAccount(a, [changed](SimulatedCallFeatureListener& l) { l.busyIndicatorChanged(changed); });
            }
        }
    }
}

void SimulatedCallFeatures::setRequestFailure(const QString& address, Request request, int code) {
    account(address).failures.insert(int(request), code);
}

void SimulatedCallFeatures::clearRequestFailure(const QString& address, Request request) {
    account(address).failures.remove(int(request));
}

int SimulatedCallFeatures::refusal(Account& a, Request request) {
    a.requests[int(request)] += 1;
    return a.failures.value(int(request), 0);
}

int SimulatedCallFeatures::requestCount(const QString& address, Request request) const {
    const Account* a = findAccount(address);
    return a ? a->requests.value(int(request), 0) : 0;
}

void SimulatedCallFeatures::setPickupGroup(const QString& address, int group) { account(address).pickupGroup = group; }

void SimulatedCallFeatures::parkCall(const QString& extension, const QString& fromAddress,
                                     const QString& fromDisplayName) {
    m_parked.insert(extension.trimmed().toLower(), {fromAddress, fromDisplayName});
}

bool SimulatedCallFeatures::hasParkedCall(const QString& extension) const {
    return m_parked.contains(extension.trimmed().toLower());
}

void SimulatedCallFeatures::addDemoFeatures(const QString& address) {
    QList<SimulatedFeatureButton> buttons;
    int location = 1;
    for (int type : {FeatureSendAllCalls, FeatureCallForwarding, FeatureCallForwardingBusyNoAnswer,
                     FeatureEnhancedCallForwarding, FeatureGroupCallPickup, FeatureDirectedCallPickup,
                     FeatureExtendedGroupCallPickup, FeatureCallUnpark, FeatureAutomaticCallback, FeatureCallPark}) {
        buttons.append({location++, type, QString(), QString(), 0, true});
    }
    buttons.append({location++, FeatureHuntGroupBusyPosition, QString(), QStringLiteral("Support Desk"), 301, false});
    setFeatureButtons(address, buttons);
    setAutodials(address, {{location, QStringLiteral("Reception"), QStringLiteral("5000"), true},
                           {location + 1, QStringLiteral("Help Desk"), QStringLiteral("5001"), false}});
    setBusyIndicators(address, {{location + 2, QStringLiteral("5000"), false}});
    setPickupGroup(address, 1);
}

void SimulatedCallFeatures::sendPickupAlert(const QString& address, const SimulatedPickupAlert& alert) {
    tellAccount(account(address), [alert](SimulatedCallFeatureListener& l) { l.pickupAlert(alert); });
}

// --- State --------------------------------------------------------------------------------

SimulatedCallFeatures::ExtensionState& SimulatedCallFeatures::extensionState(Account& a, const QString& extension) {
    return extension.isEmpty() ? a.own : m_extensions[extension];
}

const SimulatedCallFeatures::ExtensionState* SimulatedCallFeatures::extensionState(const QString& address,
                                                                                   const QString& extension) const {
    if (!extension.isEmpty()) {
        auto found = m_extensions.constFind(extension);
        return found == m_extensions.cend() ? nullptr : &found.value();
    }
    const Account* a = findAccount(address);
    return a ? &a->own : nullptr;
}

bool SimulatedCallFeatures::sendAllCalls(const QString& address, const QString& extension) const {
    const ExtensionState* s = extensionState(address, extension);
    return s && s->sendAllCalls;
}

QString SimulatedCallFeatures::callForwarding(const QString& address, const QString& extension) const {
    const ExtensionState* s = extensionState(address, extension);
    return s ? s->forwarding : QString();
}

QString SimulatedCallFeatures::callForwardingBusyNoAnswer(const QString& address, const QString& extension) const {
    const ExtensionState* s = extensionState(address, extension);
    return s ? s->busyNoAnswer : QString();
}

SimulatedEnhancedForwarding SimulatedCallFeatures::enhancedForwarding(const QString& address,
                                                                      const QString& extension) const {
    const ExtensionState* s = extensionState(address, extension);
    return s ? s->enhanced : SimulatedEnhancedForwarding();
}

bool SimulatedCallFeatures::qv900(const QString& address) const {
    const Account* a = findAccount(address);
    return a && a->qv900;
}

bool SimulatedCallFeatures::autoCallback(const QString& address) const {
    const Account* a = findAccount(address);
    return a && a->autoCallback;
}

bool SimulatedCallFeatures::exclusion(const QString& address) const {
    const Account* a = findAccount(address);
    return a && a->exclusion;
}

bool SimulatedCallFeatures::isExtendPending(const QString& address) const {
    const Account* a = findAccount(address);
    return a && a->extendPending;
}

int SimulatedCallFeatures::huntGroupStatus(const QString& address, int huntGroupNumber) const {
    const Account* a = findAccount(address);
    return a ? a->huntGroupStatus.value(huntGroupNumber, 0) : 0;
}

bool SimulatedCallFeatures::isFeatureProvisioned(const QString& address, int featureType) const {
    const Account* a = findAccount(address);
    if (!a) {
        return false;
    }
    return std::any_of(a->buttons.cbegin(), a->buttons.cend(), [featureType](const SimulatedFeatureButton& b) {
        return b.featureType == featureType &&
               (b.ownerExtension.isEmpty() || featureType == FeatureHuntGroupBusyPosition);
    });
}

bool SimulatedCallFeatures::isFeatureAllowed(const QString& address, int featureType, const QString& extension) const {
    const Account* a = findAccount(address);
    if (!a || a->denied.contains(featureType)) {
        return false;
    }
    return std::any_of(a->buttons.cbegin(), a->buttons.cend(), [&](const SimulatedFeatureButton& b) {
        return b.featureType == featureType && b.ownerExtension == extension;
    });
}

void SimulatedCallFeatures::tellControllers(int featureType, const QString& extension, int status) {
    for (auto& a : m_accounts) {
        for (const auto& button : a.buttons) {
            if (button.featureType == featureType && button.ownerExtension == extension) {
                const SimulatedFeatureButton copy = button;
                tellAccount(a,
                            [copy, status](SimulatedCallFeatureListener& l) { l.featureStatusChanged(copy, status); });
            }
        }
    }
}

// --- Client requests ----------------------------------------------------------------------

int SimulatedCallFeatures::setSendAllCalls(const QString& address, const QString& extension, bool enabled) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::SendAllCalls)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureSendAllCalls, extension)) {
        return FeatureCapabilityDenied;
    }
    extensionState(a, extension).sendAllCalls = enabled;
    if (extension.isEmpty()) {
        tellAccount(a, [enabled](SimulatedCallFeatureListener& l) { l.sendAllCallsChanged(QString(), enabled); });
    } else {
        tellControllers(FeatureSendAllCalls, extension, enabled ? 1 : 2);
    }
    return 0;
}

int SimulatedCallFeatures::setCallForwarding(const QString& address, const QString& extension, bool enabled,
                                             const QString& destination) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::CallForwarding)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureCallForwarding, extension)) {
        return FeatureCapabilityDenied;
    }
    const QString stored = enabled ? canonicalDestination(destination) : QString();
    if (enabled && !isDialString(stored)) {
        return SimulatedTelephonyCode::InvalidParameter;
    }
    extensionState(a, extension).forwarding = stored;
    if (extension.isEmpty()) {
        tellAccount(a, [enabled, stored](SimulatedCallFeatureListener& l) {
            l.callForwardingChanged(QString(), enabled, stored);
        });
    } else {
        tellControllers(FeatureCallForwarding, extension, enabled ? 1 : 2);
    }
    return 0;
}

int SimulatedCallFeatures::setCallForwardingBusyNoAnswer(const QString& address, const QString& extension, bool enabled,
                                                         const QString& destination) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::CallForwardingBusyNoAnswer)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureCallForwardingBusyNoAnswer, extension)) {
        return FeatureCapabilityDenied;
    }
    const QString stored = enabled ? canonicalDestination(destination) : QString();
    if (enabled && !isDialString(stored)) {
        return SimulatedTelephonyCode::InvalidParameter;
    }
    extensionState(a, extension).busyNoAnswer = stored;
    if (extension.isEmpty()) {
        tellAccount(a, [enabled, stored](SimulatedCallFeatureListener& l) {
            l.callForwardingBusyNoAnswerChanged(QString(), enabled, stored);
        });
    } else {
        tellControllers(FeatureCallForwardingBusyNoAnswer, extension, enabled ? 1 : 2);
    }
    return 0;
}

int SimulatedCallFeatures::setEnhancedForwarding(const QString& address, const QString& extension,
                                                 const SimulatedEnhancedForwarding& forwarding) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::EnhancedCallForwarding)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureEnhancedCallForwarding, extension)) {
        return FeatureCapabilityDenied;
    }
    SimulatedEnhancedForwarding stored = forwarding;
    stored.busy = canonical(forwarding.busy);
    stored.noReply = canonical(forwarding.noReply);
    stored.unconditional = canonical(forwarding.unconditional);
    if (!conditionValid(stored.busy) || !conditionValid(stored.noReply) || !conditionValid(stored.unconditional)) {
        return SimulatedTelephonyCode::InvalidParameter;
    }
    extensionState(a, extension).enhanced = stored;
    if (extension.isEmpty()) {
        tellAccount(a, [](SimulatedCallFeatureListener& l) { l.enhancedCallForwardingChanged(QString()); });
    } else {
        tellControllers(FeatureEnhancedCallForwarding, extension, stored.enabled ? 1 : 2);
    }
    return 0;
}

int SimulatedCallFeatures::setQV900(const QString& address, bool enabled) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::QV900)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureQV900)) {
        return FeatureCapabilityDenied;
    }
    a.qv900 = enabled;
    tellAccount(a, [enabled](SimulatedCallFeatureListener& l) { l.qv900Changed(enabled); });
    return 0;
}

int SimulatedCallFeatures::setAutoCallback(const QString& address, bool enabled) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::AutoCallback)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureAutomaticCallback)) {
        return FeatureCapabilityDenied;
    }
    a.autoCallback = enabled;
    tellAccount(a, [enabled](SimulatedCallFeatureListener& l) { l.autoCallbackChanged(enabled); });
    return 0;
}

int SimulatedCallFeatures::setExclusion(const QString& address, bool enabled) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::Exclusion)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureExclusion)) {
        return FeatureCapabilityDenied;
    }
    a.exclusion = enabled;
    SimulatedFeatureButton button;
    button.featureType = FeatureExclusion;
    tellAccount(
        a, [button, enabled](SimulatedCallFeatureListener& l) { l.featureStatusChanged(button, enabled ? 1 : 2); });
    return 0;
}

int SimulatedCallFeatures::extendCall(const QString& address) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::ExtendCall)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureExtendCall)) {
        return FeatureCapabilityDenied;
    }
    a.extendPending = true;
    return 0;
}

int SimulatedCallFeatures::cancelExtendCall(const QString& address) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::CancelExtendCall)) {
        return code;
    }
    if (!a.extendPending) {
        return SimulatedTelephonyCode::InvalidState;
    }
    a.extendPending = false;
    return 0;
}

int SimulatedCallFeatures::setHuntGroupBusy(const QString& address, int huntGroupNumber, bool busy) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::HuntGroupBusyPosition)) {
        return code;
    }
    auto button = std::find_if(a.buttons.cbegin(), a.buttons.cend(), [huntGroupNumber](const auto& b) {
        return b.featureType == FeatureHuntGroupBusyPosition && b.huntGroupNumber == huntGroupNumber;
    });
    if (button == a.buttons.cend()) {
        return FeatureNoSuchButton;
    }
    const int status = busy ? 1 : 2;
    a.huntGroupStatus.insert(huntGroupNumber, status);
    const SimulatedFeatureButton changed = *button;
    tellAccount(a, [changed, status](SimulatedCallFeatureListener& l) { l.featureStatusChanged(changed, status); });
    return 0;
}

QStringList SimulatedCallFeatures::membersOfGroup(int group, const QString& except) const {
    QStringList members;
    if (group == 0) {
        return members;
    }
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        if (it.value().pickupGroup == group && it.key() != accountKey(except)) {
            members.append(it.key());
        }
    }
    members.sort();
    return members;
}

int SimulatedCallFeatures::pickUpRingingAt(const QString& address, const QStringList& calleeAddresses) {
    qint64 oldest = 0;
    for (const QString& callee : calleeAddresses) {
        for (qint64 id : m_server.ringingDialogsFor(callee)) {
            if (oldest == 0 || id < oldest) {
                oldest = id;
            }
        }
    }
    if (oldest == 0) {
        return SimulatedTelephonyCode::InvalidState; // nothing rings there
    }
    return m_server.pickUpDialog(oldest, address);
}

int SimulatedCallFeatures::pickupGroupCall(const QString& address) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::PickupGroupCall)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureGroupCallPickup)) {
        return FeatureCapabilityDenied;
    }
    return pickUpRingingAt(address, membersOfGroup(a.pickupGroup, address));
}

int SimulatedCallFeatures::pickupCallForGroup(const QString& address, int group) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::PickupCallForGroup)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureExtendedGroupCallPickup)) {
        return FeatureCapabilityDenied;
    }
    if (group <= 0) {
        return SimulatedTelephonyCode::InvalidParameter;
    }
    return pickUpRingingAt(address, membersOfGroup(group, address));
}

int SimulatedCallFeatures::pickupCallAtExtension(const QString& address, const QString& extension) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::PickupCallAtExtension)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureDirectedCallPickup)) {
        return FeatureCapabilityDenied;
    }
    if (extension.trimmed().isEmpty()) {
        return SimulatedTelephonyCode::InvalidParameter;
    }
    return pickUpRingingAt(address, {extension.trimmed()});
}

int SimulatedCallFeatures::unpark(const QString& address, const QString& extension) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::Unpark)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureCallUnpark)) {
        return FeatureCapabilityDenied;
    }
    const QString at =
        extension.trimmed().isEmpty() ? extensionOfAccount(accountKey(address)) : extension.trimmed().toLower();
    auto parked = m_parked.constFind(at);
    if (parked == m_parked.cend()) {
        return SimulatedTelephonyCode::InvalidState; // nothing parked there
    }
    const ParkedCall call = parked.value();
    if (m_server.deliverConnectedCall(call.fromAddress, call.fromDisplayName, address) == 0) {
        return SimulatedTelephonyCode::NotRegistered;
    }
    m_parked.remove(at);
    return 0;
}

int SimulatedCallFeatures::park(const QString& address) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::Park)) {
        return code;
    }
    if (!isFeatureAllowed(address, FeatureCallPark)) {
        return FeatureCapabilityDenied;
    }
    const QString me = accountKey(address);
    for (qint64 id : m_server.dialogIds()) {
        if (m_server.dialogState(id) != SimulatedCallServer::DialogState::Connected || m_server.isHeldByClient(id)) {
            continue;
        }
        const bool isCaller = accountKey(m_server.dialogCaller(id)) == me;
        if (!isCaller && accountKey(m_server.dialogCallee(id)) != me) {
            continue;
        }
        const QString far = isCaller ? m_server.dialogCallee(id) : m_server.dialogCaller(id);
        const QString farName = isCaller ? m_server.dialogCalleeDisplayName(id) : m_server.displayNameForAccount(far);
        m_parked.insert(extensionOfAccount(me), {far, farName});
        m_server.remoteHangUp(id);
        return 0;
    }
    return SimulatedTelephonyCode::InvalidState; // no call to park
}

int SimulatedCallFeatures::updateAutodial(const QString& address, const SimulatedAutodial& autodial) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::UpdateAutodial)) {
        return code;
    }
    for (auto& existing : a.autodials) {
        if (existing.buttonLocation == autodial.buttonLocation) {
            if (!existing.extensionEditable && existing.extension != autodial.extension) {
                return SimulatedTelephonyCode::InvalidParameter;
            }
            existing.label = autodial.label;
            existing.extension = autodial.extension;
            tellAccount(a, [](SimulatedCallFeatureListener& l) { l.featuresChanged(); });
            return 0;
        }
    }
    return FeatureNoSuchButton;
}

int SimulatedCallFeatures::setPersonalizedLabel(const QString& address, int featureType, const QString& ownerExtension,
                                                int huntGroupNumber, const QString& label) {
    Account& a = account(address);
    if (const int code = refusal(a, Request::PersonalizedLabel)) {
        return code;
    }
    for (auto& button : a.buttons) {
        if (button.featureType == featureType && button.ownerExtension == ownerExtension &&
            button.huntGroupNumber == huntGroupNumber) {
            button.label = label;
            tellAccount(a, [](SimulatedCallFeatureListener& l) { l.featuresChanged(); });
            return 0;
        }
    }
    return FeatureNoSuchButton;
}
