#pragma once

#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXUser;
class KXVideoSource;
struct KXAudioDetails;
struct KXVideoDetails;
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
    // Makes the SIP user agent of a user outside the simulated deployment. The agent and
    // the SIP library under it (with its media codecs, about a hundred shared libraries)
    // are a module that the program loads for the first such user, so that a program
    // signed in to the simulated deployment never maps them; a program that links the
    // agent itself installs it here. An empty factory gives the module's back.
    using SipBackendFactory = std::function<std::shared_ptr<KXCallBackend>(const KXUserConfiguration&)>;
    static void setSipBackendFactory(SipBackendFactory factory);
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
    // withVideo: the offer (or answer, or media change) carries video as well.
    virtual qint64 placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                             const QString& toAddress, bool withVideo) = 0;
    // A meet-me call that carries its conference passcode; a backend without the means
    // places an ordinary call and the bridge asks for the passcode.
    virtual qint64 placeMeetMeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                                   const QString& toAddress, const QString& /*passcode*/, bool withVideo) {
        return placeCall(fromAddress, from, toAddress, withVideo);
    }
    // Each answers 0 when the request went out, else the code it fails with.
    virtual int answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool withVideo) = 0;
    virtual int rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode) = 0;
    virtual int hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by) = 0;
    virtual int holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold) = 0;
    virtual int muteDialog(qint64 /*dialogId*/, const SimulatedCallEndpoint* /*by*/, bool /*mute*/) { return 0; }
    virtual int sendDigit(qint64 dialogId, const SimulatedCallEndpoint* by, QChar digit) = 0;
    virtual int changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint* by, bool withVideo) = 0;
    virtual int transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target) = 0;
    virtual int transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by) = 0;
    // True when the outcome of transferToDialog comes later, as the endpoint's
    // dialogTransferFinished; false when the request going out is the transfer.
    virtual bool reportsTransferOutcome() const { return false; }
    // True when the agent puts the user's running calls on hold by itself as the user
    // places or answers another one; false when the call service does it.
    virtual bool holdsRunningCallsItself() const { return false; }
    // Conferences where the server has no bridge for them: the user's own agent mixes
    // the calls. The conference comes back as the first dialog joining it (the
    // endpoint's dialogJoinedConference), with a roster of the people mixed; the
    // features of a bridge (moderation, recording, a lobby) are not there.
    virtual bool mixesConferencesLocally() const { return false; }
    // Mixes the joining dialog into the first dialog's conference (made now when it has
    // none); 0 once done, else the code it fails with.
    virtual int mixDialogs(qint64 /*hostDialogId*/, qint64 /*joiningDialogId*/) { return KXErrorNotSupported; }
    // Calls an address into the conference the first dialog hosts; 0 when the call is on
    // its way, else the code it fails with. The completion runs later, on the main
    // thread, with 0 once the person called is in the conference, else the code their
    // call failed with.
    virtual int dialIntoMix(qint64 /*hostDialogId*/, const QString& /*address*/,
                            std::function<void(int code)> /*joined*/) {
        return KXErrorNotSupported;
    }
    // True while the first dialog hosts a conference of the agent's own.
    virtual bool hostsLocalMix(qint64 /*dialogId*/) const { return false; }

    // One-to-one text messages to an address (SIP MESSAGE), where the backend carries
    // them: messages it receives go to the receiver (the user's messaging service). The
    // completion runs later, on the main thread, with 0 once the far end took the
    // message, else the code it failed with.
    using TextMessageReceiver =
        std::function<void(const QString& fromAddress, const QString& fromDisplayName, const QString& text)>;
    void setTextMessageReceiver(TextMessageReceiver receiver) { m_textMessageReceiver = std::move(receiver); }
    virtual bool carriesTextMessages() const { return false; }
    virtual void sendTextMessage(const QString& /*toAddress*/, const QString& /*text*/,
                                 std::function<void(int code)> completion);
    // The user has read what came from the address: a far end that asked to hear of it
    // is told (a read notice), where the backend carries text messages.
    virtual void textMessagesFromAddressRead(const QString& /*fromAddress*/) {}
    // The user's presence, where the backend publishes it: a PIDF document for the
    // server's presence agent (SIP PUBLISH). The completion runs later, on the main
    // thread, with 0 once the server took it, else the code it failed with.
    virtual bool publishesPresence() const { return false; }
    virtual void publishPresence(const QByteArray& /*document*/, std::function<void(int code)> completion);
    // Watches the address's presence (SUBSCRIBE, Event: presence) while the handle
    // lives: each document the server tells of it (NOTIFY) reaches notified, on the main
    // thread. Nothing where the backend carries no presence.
    virtual std::shared_ptr<void> watchPresence(const QString& /*address*/,
                                                std::function<void(const QByteArray& document)> /*notified*/) {
        return nullptr;
    }
    // Watches who watches the user's own presence (SUBSCRIBE, Event: presence.winfo, to the
    // user's address) while the handle lives: each watcher-information document the server
    // tells of reaches notified, on the main thread. Nothing where the backend carries no presence.
    virtual std::shared_ptr<void> watchWatchers(std::function<void(const QByteArray& document)> /*notified*/) {
        return nullptr;
    }
    // The backend that carries the presence of a user's contacts, where one does (set by
    // the user, read by the user's contacts).
    static void setPresenceBackendOfUser(const QString& userAddress, const std::weak_ptr<KXCallBackend>& backend);
    static std::shared_ptr<KXCallBackend> presenceBackendOfUser(const QString& userAddress);

    // What a dialog carries.
    virtual SimulatedIncomingCallDetails incomingCallDetails(qint64 dialogId) const = 0;
    virtual QString dialogCallee(qint64 dialogId) const = 0;
    virtual QString dialogCalleeDisplayName(qint64 dialogId) const = 0;
    // The packet loss the media of a dialog suffers: audio in percent, video out of 255.
    virtual int audioPacketLossPercent(qint64 /*dialogId*/) const { return 0; }
    virtual int videoPacketLossFraction(qint64 /*dialogId*/) const { return 0; }
    // Whether the answered dialog's media carries video, where the server negotiates it
    // (nothing where the caller's wish stands).
    virtual std::optional<bool> dialogCarriesVideo(qint64 /*dialogId*/) const { return std::nullopt; }
    // The far end's decoded pictures of the dialog go to the source; false when this
    // server's media does not carry them (the source then draws its own).
    virtual bool feedRemoteVideo(qint64 /*dialogId*/, const std::shared_ptr<KXVideoSource>& /*source*/) {
        return false;
    }
    // The measured statistics of the dialog's streams; nothing where the server has
    // none to measure.
    virtual std::shared_ptr<KXAudioDetails> audioDetails(qint64 /*dialogId*/) const { return nullptr; }
    // The video stream's, with the figures of the direction asked for.
    virtual std::shared_ptr<KXVideoDetails> videoDetails(qint64 /*dialogId*/, bool /*received*/) const {
        return nullptr;
    }

protected:
    // Hands a received text to the receiver, if one is set.
    void deliverTextMessage(const QString& fromAddress, const QString& fromDisplayName, const QString& text) const {
        if (m_textMessageReceiver) {
            m_textMessageReceiver(fromAddress, fromDisplayName, text);
        }
    }

private:
    TextMessageReceiver m_textMessageReceiver;
};

// The backend a user talks to (for tests and the SDK's own objects).
std::shared_ptr<KXCallBackend> KXCallBackendOfUser(const KXUser& user);
