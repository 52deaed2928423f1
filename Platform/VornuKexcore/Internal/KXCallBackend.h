#pragma once

#include "Platform/Simulation/Telephony/SimulatedCallServer.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>

class KXUser;
class SimulatedCallEndpoint;
struct KXUserConfiguration;

// "The call server" as the SDK objects see it: registration and the requests on one
// user's dialogs. Its events come back through the user's endpoint, on the main
// thread, never inside the request that caused them. Two kinds stand behind it: the
// simulated deployment's server and a real SIP server. Conferences, line appearances,
// mailboxes and the call features stay with the simulated server either way.
class KXCallBackend {
public:
    using RegistrationResult = SimulatedCallServer::RegistrationResult;
    using RegistrationCompletion = std::function<void(RegistrationResult result)>;

    virtual ~KXCallBackend() = default;

    // The backend for a user of the configuration: the simulated server when the
    // configuration has no SIP account or its registrar belongs to the simulated
    // deployment (it names none, the simulated server or a host in its domain, or a host
    // or SIP domain the simulation provisions), a SIP user agent of its own otherwise.
    static std::shared_ptr<KXCallBackend> forConfiguration(const KXUserConfiguration& configuration,
                                                           const std::shared_ptr<SimulatedCallServer>& simulated);
    static bool belongsToSimulation(const KXUserConfiguration& configuration, const QString& simulatedServerName);
    // True when the host is the simulated server's or lies in its domain.
    static bool isSimulatedHost(const QString& host, const QString& simulatedServerName);

    // The registrar's host name, as registration reports it.
    virtual QString serverName() const = 0;
    virtual QString displayNameForAccount(const QString& address) const = 0;

    // Registers the address; the completion runs later, on the main thread.
    virtual void registerEndpoint(const QString& address, const QString& password,
                                  const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                                  RegistrationCompletion completion) = 0;
    // 0, or the code of a failed unregistration.
    virtual int unregisterEndpoint(const QString& address, const SimulatedCallEndpoint* endpoint) = 0;
    // True while an unregistration is on its way and the server has not answered it yet.
    virtual bool isUnregistering() const { return false; }

    // The new dialog's id at once (0: it could not be placed); the rest comes as events.
    virtual qint64 placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                             const QString& toAddress) = 0;
    // A meet-me call that carries its conference passcode; a backend without the means
    // places an ordinary call and the bridge asks for the passcode.
    virtual qint64 placeMeetMeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                                   const QString& toAddress, const QString& /*passcode*/) {
        return placeCall(fromAddress, from, toAddress);
    }
    // Each answers 0 when the request went out, else the code it fails with.
    virtual int answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by) = 0;
    virtual int rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode) = 0;
    virtual int hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by) = 0;
    virtual int holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold) = 0;
    virtual int muteDialog(qint64 /*dialogId*/, const SimulatedCallEndpoint* /*by*/, bool /*mute*/) { return 0; }
    virtual int sendDigit(qint64 dialogId, const SimulatedCallEndpoint* by, QChar digit) = 0;
    virtual int changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint* by) = 0;
    virtual int transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target) = 0;
    virtual int transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by) = 0;

    // What a dialog carries.
    virtual SimulatedIncomingCallDetails incomingCallDetails(qint64 dialogId) const = 0;
    virtual QString dialogCallee(qint64 dialogId) const = 0;
    virtual QString dialogCalleeDisplayName(qint64 dialogId) const = 0;
    // The packet loss the media of a dialog suffers: audio in percent, video out of 255.
    virtual int audioPacketLossPercent(qint64 /*dialogId*/) const { return 0; }
    virtual int videoPacketLossFraction(qint64 /*dialogId*/) const { return 0; }
};

// The backend a user talks to (for tests and the SDK's own objects).
std::shared_ptr<KXCallBackend> KXCallBackendOfUser(const KXUser& user);
