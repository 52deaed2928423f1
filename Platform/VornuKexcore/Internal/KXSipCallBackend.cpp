#include "KXSipCallBackend.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SystemAuthorities.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"
#include "KXSipAgentPacer.h"
#include "KXSipVideo.h"

#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Media/KXAudioInterface.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMicrophoneDevice.h"
#include "Platform/VornuKexcore/Media/KXSpeakerDevice.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"

#include <linphone++/linphone.hh>
#include <linphone/api/c-call-stats.h>

#include <QDir>
#include <QNetworkInformation>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct KXSipCallBackend::LocalMix {
    std::shared_ptr<linphone::Conference> conference;
    std::shared_ptr<SimulatedConferenceBridge> roster;
    QList<std::pair<qint64, QString>> members;
};

namespace {

const QString ClassName = QStringLiteral("KXSipCallBackend");
// A far end that takes a transfer says so at once in its first NOTIFY; one still silent
// after this long never will (the agent refuses a NOTIFY that overtakes the answer to its
// REFER, and the far end then stops telling), so the transfer has failed and the user
// keeps the call. One whose far end calls the target for the settle time without a
// refusal has worked.
constexpr int BlindTransferMilliseconds = 10000;
constexpr int BlindTransferSettleMilliseconds = 4000;
// An attended transfer whose far end reports no outcome by then has failed.
constexpr int AttendedTransferMilliseconds = 32000;
// How long the call an attended transfer was to replace may outlive the far end that
// hung up on the user, when that far end completed the transfer.
constexpr int TransfereeLeftMilliseconds = 5000;
constexpr int RegistrationExpirySeconds = 600;
// Over UDP nothing tells the agent that the server restarted and forgot the user: the
// registration is refreshed often enough that calls reach the user again within a
// minute (which also keeps a NAT's mapping open).
constexpr int DatagramRegistrationExpirySeconds = 60;
// A telephone event lasts about 100 ms; the next digit follows after a pause.
constexpr int DigitSpacingMilliseconds = 250;
constexpr int MailboxSubscriptionSeconds = 3600;
constexpr int PresencePublicationSeconds = 3600;
// A publication the server has not answered by then is sent once more.
constexpr int PublicationAnswerMilliseconds = 6000;
// A re-INVITE that crossed the far end's is sent again after this long (RFC 3261 14.1).
constexpr int CrossedRequestMilliseconds = 2500;
// A call the far end failed to transfer is taken up again this long after the failure.
constexpr int ResumeAfterTransferMilliseconds = 500;
// The far end's request to add video is answered without it when the user has not
// taken it up by then.
constexpr int VideoRequestMilliseconds = 10000;

// The agent's port numbers: -1 a random port, -2 used without listening, 0 off.
constexpr int RandomPort = -1;
constexpr int NoListening = -2;

// A local port that is free now, for the agent to listen on; 0 when none is found.
int freeLocalPort(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    int port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// A host as it stands in a SIP address: an IPv6 address in brackets.
QString uriHost(const QString& host) {
    return host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
               ? QLatin1Char('[') + host + QLatin1Char(']')
               : host;
}

int defaultPort(KXSipTransport transport) { return transport == KXSipTransport::TLS ? 5061 : 5060; }

QString transportName(KXSipTransport transport) {
    switch (transport) {
    case KXSipTransport::UDP:
        return QStringLiteral("udp");
    case KXSipTransport::TCP:
        return QStringLiteral("tcp");
    case KXSipTransport::TLS:
        break;
    }
    return QStringLiteral("tls");
}

// True when the machine has a sound card or a sound server to play and record through.
bool hasSoundDevice() {
    QFile cards(QStringLiteral("/proc/asound/cards"));
    if (cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && (QFile::exists(runtime + QStringLiteral("/pulse/native")) ||
                                  QFile::exists(runtime + QStringLiteral("/pipewire-0")));
}

// Two seconds of a quiet 440 Hz tone, 8 kHz 16-bit mono: what a call without a
// microphone sends, so that its media flows.
bool writeTone(const QString& path) {
    constexpr int rate = 8000;
    constexpr int samples = rate * 2;
    QByteArray data(44 + samples * 2, '\0');
    auto put32 = [&data](int at, quint32 value) { qToLittleEndian<quint32>(value, data.data() + at); };
    auto put16 = [&data](int at, quint16 value) { qToLittleEndian<quint16>(value, data.data() + at); };
    memcpy(data.data(), "RIFF", 4);
    put32(4, 36 + samples * 2);
    memcpy(data.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    memcpy(data.data() + 36, "data", 4);
    put32(40, samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double value = 2000.0 * std::sin(2.0 * M_PI * 440.0 * i / rate);
        put16(44 + i * 2, static_cast<quint16>(static_cast<qint16>(value)));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

int codeForReason(linphone::Reason reason, int protocolCode) {
    switch (protocolCode) {
    case 401:
    case 407:
        return KXErrorAuthenticationFailure;
    case 403:
    case 603:
        return KXErrorRejected;
    case 404:
        return KXErrorUserNotFound;
    case 408:
        return KXErrorNoAnswer;
    case 480:
        return KXErrorUserTemporarilyUnavailable;
    case 486:
    case 600:
        return KXErrorBusy;
    default:
        break;
    }
    switch (reason) {
    case linphone::Reason::Declined:
    case linphone::Reason::Forbidden:
        return KXErrorRejected;
    case linphone::Reason::Busy:
        return KXErrorBusy;
    case linphone::Reason::NotFound:
        return KXErrorUserNotFound;
    case linphone::Reason::NotAnswered:
        return KXErrorNoAnswer;
    case linphone::Reason::TemporarilyUnavailable:
        return KXErrorUserTemporarilyUnavailable;
    case linphone::Reason::IOError:
    case linphone::Reason::NoResponse:
        return KXErrorConnectionFailure;
    default:
        return KXErrorFailed;
    }
}

// A refusal of the media offer (488, or the agent's own "not acceptable") that comes
// from the media encryption: this side offered none, or insisted on it, or the far end
// names it.
bool refusedForEncryption(const std::shared_ptr<linphone::Call>& call, int protocolCode) {
    if (protocolCode != 488 && call->getReason() != linphone::Reason::NotAcceptable) {
        return false;
    }
    auto core = call->getCore();
    if (core && (core->getMediaEncryption() == linphone::MediaEncryption::None || core->isMediaEncryptionMandatory())) {
        return true;
    }
    QString words;
    if (auto info = call->getErrorInfo()) {
        words = QString::fromStdString(info->getPhrase() + " " + info->getWarnings());
    }
    static const QRegularExpression encryption(QStringLiteral("crypt|srtp|savp|dtls"),
                                               QRegularExpression::CaseInsensitiveOption);
    return words.contains(encryption);
}

linphone::MediaEncryption agentEncryption(KXMediaEncryption encryption) {
    switch (encryption) {
    case KXMediaEncryption::None:
        return linphone::MediaEncryption::None;
    case KXMediaEncryption::DTLS:
        return linphone::MediaEncryption::DTLS;
    case KXMediaEncryption::SRTP:
        break;
    }
    return linphone::MediaEncryption::SRTP;
}

linphone::Reason reasonForDenial(int protocolCode) {
    switch (protocolCode) {
    case 403:
        return linphone::Reason::Forbidden;
    case 480:
        return linphone::Reason::TemporarilyUnavailable;
    case 486:
        return linphone::Reason::Busy;
    default:
        return linphone::Reason::Declined;
    }
}

QString& videoDefinition() {
    static QString name = KXSipVideo::DefaultVideoDefinition;
    return name;
}

// True when the machine has a route to IPv6 addresses beyond its own (connecting a
// datagram socket only looks the route up; nothing is sent).
bool hasIpv6Route() {
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in6 target{};
    target.sin6_family = AF_INET6;
    target.sin6_port = htons(9);
    // An address of the documentation range: routed like any global one, owned by nobody.
    ::inet_pton(AF_INET6, "2001:db8::1", &target.sin6_addr);
    const bool routed = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
    ::close(fd);
    return routed;
}

// Seconds as whole milliseconds.
int milliseconds(float seconds) { return int(std::lround(double(seconds) * 1000.0)); }

} // namespace

// The agent's listener: it only hands each event on, later, to the backend on the
// main thread, so that no event is delivered inside the request that raised it.
class KXSipCoreListener : public linphone::CoreListener {
public:
    explicit KXSipCoreListener(std::weak_ptr<KXSipCallBackend> backend) : m_backend(std::move(backend)) {}

    void onCallStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                            linphone::Call::State state, const std::string&) override {
        // What the call replaces is known only while the agent reports the new call.
        std::shared_ptr<linphone::Call> related;
        if (state == linphone::Call::State::UpdatedByRemote) {
            // Video the far end adds waits for the user's answer; the agent would
            // otherwise answer at once, without it.
            auto backend = m_backend.lock();
            auto remote = call->getRemoteParams();
            auto current = call->getCurrentParams();
            if (!backend || !backend->carriesVideo() || !remote || !remote->videoEnabled() ||
                (current && current->videoEnabled()) || call->deferUpdate() != 0) {
                return;
            }
        } else if (state == linphone::Call::State::IncomingReceived) {
            related = call->getReplacedCall();
        } else if (state == linphone::Call::State::OutgoingInit || state == linphone::Call::State::OutgoingProgress) {
            related = call->getTransfererCall();
        }
        defer([call, state, related](KXSipCallBackend& backend) {
            backend.callStateChanged(call, static_cast<int>(state), related);
        });
    }
    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state, const std::string&) override {
        defer([account, state](KXSipCallBackend& backend) {
            backend.registrationStateChanged(account, static_cast<int>(state));
        });
    }
    void onTransferStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                                linphone::Call::State state) override {
        defer(
            [call, state](KXSipCallBackend& backend) { backend.transferStateChanged(call, static_cast<int>(state)); });
    }
    void onDtmfReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>&,
                        int dtmf) override {
        defer([dtmf](KXSipCallBackend& backend) { backend.digitReceived(dtmf); });
    }
    void onMessageReceived(const std::shared_ptr<linphone::Core>& core, const std::shared_ptr<linphone::ChatRoom>& room,
                           const std::shared_ptr<linphone::ChatMessage>& message) override {
        // Plain text (also the text of a message/cpim wrapper, which the agent opens).
        const std::string type = message ? message->getContentType() : std::string();
        if (type.rfind("text/plain", 0) != 0 && type.rfind("message/cpim", 0) != 0) {
            return;
        }
        // A far end asks for delivery and read notices in the CPIM wrapper of its message
        // (RFC 5438); one that sends plain text asks for none and gets none. The agent
        // sends the delivery notice right after this event, by its policy.
        const bool asksForNotices = KXSipCallBackend::asksForNotices(message->getCustomHeader("Content-Type"));
        if (auto policy = core ? core->getImNotifPolicy() : nullptr) {
            policy->setSendImdnDelivered(asksForNotices);
        }
        auto from = message->getFromAddress();
        const QString address = from ? QString::fromStdString(from->asStringUriOnly()) : QString();
        const QString name = from ? QString::fromStdString(from->getDisplayName()) : QString();
        const QString text = QString::fromStdString(message->getUtf8Text());
        defer([address, name, text, room, asksForNotices](KXSipCallBackend& backend) {
            backend.textMessageReceived(address, name, text, room, asksForNotices);
        });
    }
    void onPublishStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Event>& event,
                               linphone::PublishState state) override {
        defer(
            [event, state](KXSipCallBackend& backend) { backend.publishStateChanged(event, static_cast<int>(state)); });
    }
    void onNotifyReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Event>& subscription,
                          const std::string& event, const std::shared_ptr<const linphone::Content>& body) override {
        const QString name = QString::fromStdString(event);
        const QByteArray text = body ? QByteArray::fromStdString(body->getUtf8Text()) : QByteArray();
        defer([subscription, name, text](KXSipCallBackend& backend) {
            backend.notifyReceived(subscription, name, text);
        });
    }

private:
    void defer(std::function<void(KXSipCallBackend&)> work) {
        // Without the backend (it is being destroyed) the work goes now, with the agent
        // still there.
        if (auto strong = m_backend.lock()) {
            strong->defer(std::move(work));
        }
    }

    std::weak_ptr<KXSipCallBackend> m_backend;
};

// Hears how one sent message fared: the far end's final answer to its MESSAGE.
class KXSipMessageListener : public linphone::ChatMessageListener {
public:
    explicit KXSipMessageListener(std::weak_ptr<KXSipCallBackend> backend) : m_backend(std::move(backend)) {}

    void onMsgStateChanged(const std::shared_ptr<linphone::ChatMessage>& message,
                           linphone::ChatMessage::State state) override {
        int code = -1;
        if (state == linphone::ChatMessage::State::Delivered ||
            state == linphone::ChatMessage::State::DeliveredToUser ||
            state == linphone::ChatMessage::State::Displayed) {
            code = 0;
        } else if (state == linphone::ChatMessage::State::NotDelivered) {
            code = KXErrorFailed;
        }
        if (code < 0) {
            return;
        }
        dispatchMain([backend = m_backend, message, code] {
            if (auto strong = backend.lock()) {
                strong->textMessageFinished(message, code);
            }
        });
    }

    // Messages carry no files here.
    std::shared_ptr<linphone::Buffer> onFileTransferSend(const std::shared_ptr<linphone::ChatMessage>&,
                                                         const std::shared_ptr<linphone::Content>&, size_t,
                                                         size_t) override {
        return nullptr;
    }

private:
    std::weak_ptr<KXSipCallBackend> m_backend;
};

struct KXSipCallBackend::PresenceWatch {
    QString address;
    // "presence" for a contact, "presence.winfo" for the user's own watchers.
    QString event = QStringLiteral("presence");
    std::function<void(const QByteArray&)> notified;
    std::shared_ptr<linphone::Event> subscription;
    ~PresenceWatch() {
        if (subscription && (subscription->getSubscriptionState() == linphone::SubscriptionState::Active ||
                             subscription->getSubscriptionState() == linphone::SubscriptionState::Pending ||
                             subscription->getSubscriptionState() == linphone::SubscriptionState::OutgoingProgress)) {
            subscription->terminate();
        }
    }
};

std::shared_ptr<KXSipCallBackend> KXSipCallBackend::create(const KXUserConfiguration& configuration) {
    // The agent itself starts with the first registration.
    return std::shared_ptr<KXSipCallBackend>(new KXSipCallBackend(configuration));
}

KXSipCallBackend::KXSipCallBackend(const KXUserConfiguration& configuration) : m_configuration(configuration) {
    m_host = configuration.registrarAddress.isEmpty() ? configuration.proxyAddress : configuration.registrarAddress;
    m_host = m_host.trimmed();
    m_domain = configuration.domain.trimmed();
    const QString address = configuration.addressOfRecord().trimmed();
    if (m_domain.isEmpty() && address.contains(QLatin1Char('@'))) {
        m_domain = address.section(QLatin1Char('@'), 1);
    }
    if (m_host.isEmpty()) {
        m_host = m_domain;
    }
}

void KXSipCallBackend::defer(std::function<void(KXSipCallBackend&)> work) {
    m_deferred.append(std::move(work));
    if (m_deferred.size() > 1) {
        return;
    }
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    dispatchMain([weak] {
        if (auto self = weak.lock()) {
            self->runDeferred();
        }
    });
}

void KXSipCallBackend::runDeferred() {
    // What follows an event comes soon: the agent stays awake for it.
    const auto request = agentRequest();
    // Work that defers more starts a new round.
    const auto round = std::exchange(m_deferred, {});
    for (const auto& work : round) {
        work(*this);
    }
}

KXSipCallBackend::~KXSipCallBackend() {
    if (m_pacer) {
        m_pacer->stop();
    }
    // The events' work still waiting, the chat rooms messages came in and the messages on
    // their way hold the agent's objects: they go before the agent.
    m_deferred.clear();
    m_receivedRooms.clear();
    m_sendingMessages.clear();
    if (m_core) {
        if (m_listener) {
            m_core->removeListener(m_listener);
        }
        m_core->stop();
    }
}

bool KXSipCallBackend::setUp() {
    m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/lorimel-sip-XXXXXX"));
    if (!m_folder->isValid()) {
        return false;
    }
    // The agent keeps its state in its folder; each user has a fresh one.
    const std::string folder = (m_folder->path() + QLatin1Char('/')).toStdString();
    auto factory = linphone::Factory::get();
    factory->setDataDir(folder);
    factory->setConfigDir(folder);
    factory->setDownloadDir(folder);
    // The media library's plugins (a video renderer built on another Qt) stay unloaded:
    // they would clash with this program's Qt; pictures go to the program's own sink.
    const QString plugins = m_folder->filePath(QStringLiteral("plugins"));
    QDir().mkpath(plugins);
    factory->setMspluginsDir(plugins.toStdString());
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Error);
    // The agent's settings live in memory only, so credentials never reach a file; its
    // defaults listen nowhere until the transports below are set.
    //
    // The echo canceller (the media library's only one, speex's) works on frames of 128
    // samples at 8 kHz (16 ms, scaled with the call's rate) in place of the library's 64:
    // the size speex advises (10 to 20 ms), and half the filter blocks a second for the
    // same echo tail. The tail stays the library's 250 ms: the canceller is told no delay
    // for the sound server's buffers, so its tail holds them as well as the room's echo.
    const QString defaults = m_folder->filePath(QStringLiteral("defaults.rc"));
    {
        QFile file(defaults);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("[sip]\nsip_port=0\nsip_tcp_port=0\nsip_tls_port=0\n[sound]\nec_framesize=128\n") < 0) {
            return false;
        }
    }
    m_core = factory->createCore("", defaults.toStdString(), nullptr);
    if (!m_core) {
        return false;
    }
    m_listener = std::make_shared<KXSipCoreListener>(weak_from_this());
    m_core->addListener(m_listener);
    // IPv6 beside IPv4 where the machine reaches IPv6 networks: without a route the agent
    // would find no address of its own to give the server.
    m_core->enableIpv6(hasIpv6Route());
    configureMedia();
    m_carriesVideo = KXSipVideo::install(m_core, videoDefinition());
    m_core->setUseRfc2833ForDtmf(true);
    m_core->setUseInfoForDtmf(false);
    m_core->setAudioPort(RandomPort);
    m_core->setVideoPort(RandomPort);
    m_core->setRing("");
    m_core->setRingback("");
    m_core->setMaxCalls(4);
    // Calls carry video only when the user asks for it, in the offer or the answer.
    auto videoPolicy = factory->createVideoActivationPolicy();
    videoPolicy->setAutomaticallyInitiate(false);
    videoPolicy->setAutomaticallyAccept(false);
    m_core->setVideoActivationPolicy(videoPolicy);
    m_core->setUserAgent("Lorimel", "1.0");
    // A far end that asks for delivery and read notices (IMDN) gets them: delivered as a
    // message arrives, read once the user has read its conversation; the others get
    // none (each message sets the policy for its own notices). This user does not say
    // that it is typing.
    if (auto notices = m_core->getImNotifPolicy()) {
        notices->enableAll();
        notices->setSendImdnDelivered(false);
        notices->setSendImdnDisplayed(false);
        notices->setSendIsComposing(false);
    }
    if (!hasSoundDevice()) {
        // No sound card: media runs from a file, so that calls still connect.
        const QString tone = m_folder->filePath(QStringLiteral("tone.wav"));
        if (writeTone(tone)) {
            m_usesFiles = true;
            m_core->setUseFiles(true);
            m_core->setPlayFile(tone.toStdString());
        }
    }
    // TLS peers are checked against the system's authorities and the configuration's.
    QByteArray authorities = SystemAuthorities::bundle();
    if (!m_configuration.trustedCertificates.isEmpty()) {
        authorities += '\n' + m_configuration.trustedCertificates;
    }
    m_core->setRootCaData(authorities.toStdString());
    m_core->verifyServerCertificates(true);
    m_core->verifyServerCn(true);

    auto transports = factory->createTransports();
    transports->setUdpPort(0);
    transports->setTcpPort(0);
    transports->setTlsPort(0);
    transports->setDtlsPort(0);
    switch (m_configuration.transport) {
    case KXSipTransport::UDP: {
        const int port = freeLocalPort(SOCK_DGRAM);
        transports->setUdpPort(port > 0 ? port : RandomPort);
        break;
    }
    case KXSipTransport::TCP: {
        const int port = freeLocalPort(SOCK_STREAM);
        transports->setTcpPort(port > 0 ? port : RandomPort);
        break;
    }
    case KXSipTransport::TLS:
        transports->setTlsPort(NoListening);
        break;
    }
    m_core->setTransports(transports);
    if (m_core->start() != 0) {
        m_core->removeListener(m_listener);
        m_core.reset();
        return false;
    }
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    KXSipAgentPacer::Hooks hooks;
    hooks.iterate = [weak] {
        if (auto self = weak.lock()) {
            self->iterate();
        }
    };
    // A call the agent holds is in flight before it is a dialog: an incoming one with ICE
    // gathers its candidates before it rings, resending to the STUN or TURN server and
    // reading its answers on the call's own sockets, which the sleeping agent does not watch.
    hooks.busy = [weak] {
        auto self = weak.lock();
        return self && (!self->m_dialogs.isEmpty() || self->m_pendingRegistration || self->m_leavingAccount ||
                        (self->m_core && self->m_core->getCallsNb() > 0));
    };
    hooks.sockets = [weak] {
        auto self = weak.lock();
        return self ? self->agentSockets() : QSet<int>();
    };
    m_pacer = std::make_unique<KXSipAgentPacer>(std::move(hooks));
    m_pacer->start();
    // A network that comes back (or changes) brings a new registration over it.
    if (QNetworkInformation::instance() || QNetworkInformation::loadDefaultBackend()) {
        QObject::connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, m_pacer->context(),
                         [weak](QNetworkInformation::Reachability reachability) {
                             auto self = weak.lock();
                             if (!self || !self->m_core) {
                                 return;
                             }
                             if (reachability == QNetworkInformation::Reachability::Disconnected) {
                                 self->wakeAgent();
                                 self->m_core->setNetworkReachable(false);
                             } else {
                                 self->networkChanged();
                             }
                         });
    }
    return true;
}

void KXSipCallBackend::configureMedia() {
    // Media encryption as the settings ask; DTLS-SRTP falls back to SRTP keyed in the
    // offer when the agent was built without it.
    linphone::MediaEncryption encryption = agentEncryption(m_configuration.mediaEncryption);
    if (encryption != linphone::MediaEncryption::None && !m_core->isMediaEncryptionSupported(encryption)) {
        VQX3Log::warn("[%@] media encryption %d is not available, SRTP is used", ClassName,
                      int(m_configuration.mediaEncryption));
        encryption = linphone::MediaEncryption::SRTP;
    }
    if (m_core->setMediaEncryption(encryption) != 0) {
        VQX3Log::error("[%@] the media encryption could not be set", ClassName);
    }
    m_core->setMediaEncryptionMandatory(encryption != linphone::MediaEncryption::None &&
                                        m_configuration.mediaEncryptionMandatory);

    // NAT traversal: the agent has one server for STUN and TURN; a TURN server also
    // answers STUN, so it is preferred when both are given.
    auto nat = m_core->createNatPolicy();
    const QString server =
        m_configuration.turnServer.isEmpty() ? m_configuration.stunServer : m_configuration.turnServer;
    nat->enableIce(m_configuration.iceEnabled);
    nat->enableStun(!server.isEmpty());
    nat->setStunServer(server.toStdString());
    const bool relay = !m_configuration.turnServer.isEmpty();
    nat->enableTurn(relay);
    if (relay) {
        nat->enableUdpTurnTransport(true);
        nat->enableTcpTurnTransport(true);
    }
    m_core->setNatPolicy(nat);
}

void KXSipCallBackend::addRelayCredentials(const QString& sipUser) {
    if (m_configuration.turnServer.isEmpty()) {
        return;
    }
    // Without a relay account of its own, the relay is asked with the SIP account's.
    const QString user = m_configuration.turnUserName.isEmpty() ? sipUser : m_configuration.turnUserName;
    if (auto nat = m_core->getNatPolicy()) {
        nat->setStunServerUsername(user.toStdString());
    }
    if (!m_configuration.turnUserName.isEmpty() && m_configuration.turnUserName != sipUser) {
        m_core->addAuthInfo(linphone::Factory::get()->createAuthInfo(
            user.toStdString(), "", m_configuration.turnPassword.toStdString(), "", "", ""));
    }
}

void KXSipCallBackend::iterate() {
    if (m_core) {
        m_core->iterate();
    }
}

void KXSipCallBackend::wakeAgent() {
    if (m_pacer) {
        m_pacer->wake();
    }
}

KXSipAgentPacer::Request KXSipCallBackend::agentRequest() { return KXSipAgentPacer::Request(m_pacer.get()); }

quint64 KXSipCallBackend::agentIterations() const { return m_pacer ? m_pacer->iterations() : 0; }

bool KXSipCallBackend::agentIdle() const { return m_pacer && m_pacer->idle(); }

QSet<int> KXSipCallBackend::agentSockets() const {
    QSet<int> datagramPorts;
    QSet<int> streamPorts;
    if (m_core) {
        if (auto used = m_core->getTransportsUsed()) {
            if (used->getUdpPort() > 0) {
                datagramPorts.insert(used->getUdpPort());
            }
            for (const int port : {used->getTcpPort(), used->getTlsPort()}) {
                if (port > 0) {
                    streamPorts.insert(port);
                }
            }
        }
    }
    const int serverPort =
        m_configuration.registrarPort > 0 ? m_configuration.registrarPort : defaultPort(m_configuration.transport);
    return m_pacer ? m_pacer->socketsOf(datagramPorts, streamPorts, {serverPort}) : QSet<int>();
}

QString KXSipCallBackend::displayNameForAccount(const QString& address) const {
    const int at = address.indexOf(QLatin1Char('@'));
    return at < 0 ? address : address.left(at);
}

QString KXSipCallBackend::plainAddress(const QString& sipAddress) {
    QString address = sipAddress.trimmed();
    for (const QString& scheme : {QStringLiteral("sips:"), QStringLiteral("sip:")}) {
        if (address.startsWith(scheme, Qt::CaseInsensitive)) {
            address = address.mid(scheme.size());
            break;
        }
    }
    return address.section(QLatin1Char(';'), 0, 0);
}

QString KXSipCallBackend::sipAddress(const QString& address) const {
    QString plain = plainAddress(address);
    if (!plain.contains(QLatin1Char('@')) && !m_domain.isEmpty()) {
        plain += QLatin1Char('@') + uriHost(m_domain);
    }
    return QStringLiteral("sip:") + plain;
}

KXSipCallBackend::Dialog* KXSipCallBackend::dialog(qint64 dialogId) {
    auto it = m_dialogs.find(dialogId);
    return it == m_dialogs.end() ? nullptr : &it.value();
}

const KXSipCallBackend::Dialog* KXSipCallBackend::dialog(qint64 dialogId) const {
    auto it = m_dialogs.constFind(dialogId);
    return it == m_dialogs.constEnd() ? nullptr : &it.value();
}

qint64 KXSipCallBackend::dialogIdOf(const std::shared_ptr<linphone::Call>& call) const {
    if (!call) {
        return 0;
    }
    for (auto it = m_dialogs.constBegin(); it != m_dialogs.constEnd(); ++it) {
        if (it->call && it->call->cPtr() == call->cPtr()) {
            return it.key();
        }
    }
    return 0;
}

qint64 KXSipCallBackend::addDialog(const std::shared_ptr<linphone::Call>& call, bool incoming) {
    const qint64 id = m_nextDialogId++;
    Dialog entry;
    entry.call = call;
    entry.incoming = incoming;
    if (call && m_carriesVideo) {
        // The call's pictures are drawn through its own tap, before its video starts.
        entry.videoTap = std::make_shared<const VideoTap>(KXSipVideo::openTap());
        call->setNativeVideoWindowId(KXSipVideo::windowId(entry.videoTap->id));
    }
    if (call) {
        if (auto remote = call->getRemoteAddress()) {
            entry.remoteAddress = plainAddress(QString::fromStdString(remote->asStringUriOnly()));
            entry.remoteDisplayName = QString::fromStdString(remote->getDisplayName());
        }
    }
    m_dialogs.insert(id, entry);
    return id;
}

// --- Registration -------------------------------------------------------------------

void KXSipCallBackend::registerEndpoint(const QString& address, const QString& password,
                                        const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                                        RegistrationCompletion completion) {
    m_endpoint = endpoint;
    if (m_pendingRegistration) {
        finishRegistration({KXErrorCancelled, false});
    }
    m_pendingRegistration = std::move(completion);
    m_unregistering = false;
    if (!m_core && !setUp()) {
        VQX3Log::error("[%@] the SIP user agent could not start", ClassName);
    }
    const auto request = agentRequest();
    removeAccount();
    auto factory = linphone::Factory::get();
    auto identity = m_core ? factory->createAddress(sipAddress(address).toStdString()) : nullptr;
    const QString port = QString::number(m_configuration.registrarPort > 0 ? m_configuration.registrarPort
                                                                           : defaultPort(m_configuration.transport));
    auto server = factory->createAddress(QStringLiteral("sip:%1:%2;transport=%3")
                                             .arg(uriHost(m_host), port, transportName(m_configuration.transport))
                                             .toStdString());
    if (!identity || !server || m_host.isEmpty()) {
        const int code = m_core ? int(KXErrorInvalidParameter) : int(KXErrorConnectionFailure);
        std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
        dispatchMain([weak, code] {
            if (auto self = weak.lock()) {
                self->finishRegistration({code, false});
            }
        });
        return;
    }
    // The user's name goes with the address: the far ends show it for the calls and
    // messages that come from this user.
    if (const QString name = m_configuration.displayName.trimmed(); !name.isEmpty()) {
        identity->setDisplayName(name.toStdString());
    }
    const QString user = m_configuration.userName.isEmpty() ? plainAddress(address).section(QLatin1Char('@'), 0, 0)
                                                            : m_configuration.userName;
    m_core->clearAllAuthInfo();
    m_core->addAuthInfo(factory->createAuthInfo(user.toStdString(), "", password.toStdString(), "", "", ""));
    addRelayCredentials(user);
    auto params = m_core->createAccountParams();
    params->setIdentityAddress(identity);
    params->setServerAddress(server);
    params->enableOutboundProxy(true);
    params->enableRegister(true);
    params->enablePublish(false);
    params->setExpires(m_configuration.transport == KXSipTransport::UDP ? DatagramRegistrationExpirySeconds
                                                                        : RegistrationExpirySeconds);
    params->setNatPolicy(m_core->getNatPolicy());
    m_account = m_core->createAccount(params);
    m_core->addAccount(m_account);
    m_core->setDefaultAccount(m_account);
}

void KXSipCallBackend::finishRegistration(RegistrationResult result) {
    if (auto completion = std::exchange(m_pendingRegistration, nullptr)) {
        completion(result);
    }
}

void KXSipCallBackend::removeAccount() {
    if (m_mailboxSubscription) {
        m_mailboxSubscription->terminate();
        m_mailboxSubscription.reset();
    }
    if (auto publication = std::exchange(m_presencePublication, nullptr)) {
        // The user's presence leaves the server with the account.
        if (publication->getPublishState() == linphone::PublishState::Ok) {
            publication->terminate();
        }
    }
    m_publishAwaitsAnswer = false;
    if (auto completion = std::exchange(m_pendingPublish, nullptr)) {
        dispatchMain([completion] { completion(KXErrorNotRegistered); });
    }
    if (auto account = std::exchange(m_account, nullptr); account && m_core) {
        if (account->getState() == linphone::RegistrationState::Ok) {
            m_leavingAccount = account;
        }
        m_core->removeAccount(account);
    }
    m_registered = false;
}

int KXSipCallBackend::unregisterEndpoint(const QString&, const SimulatedCallEndpoint*) {
    m_unregistering = true;
    m_presenceDocument.clear();
    const auto request = agentRequest();
    endAllDialogs();
    // Removing the account sends the unregistration; nothing waits for its answer.
    removeAccount();
    return 0;
}

void KXSipCallBackend::registrationStateChanged(const std::shared_ptr<linphone::Account>& account, int state) {
    if (m_leavingAccount && account && account->cPtr() == m_leavingAccount->cPtr()) {
        const auto reached = static_cast<linphone::RegistrationState>(state);
        if (reached == linphone::RegistrationState::Cleared || reached == linphone::RegistrationState::Failed ||
            reached == linphone::RegistrationState::None) {
            VQX3Log::info("[%@] unregistered from %@", ClassName, m_host);
            m_leavingAccount.reset();
        }
        return;
    }
    if (!m_account || !account || account->cPtr() != m_account->cPtr()) {
        return;
    }
    switch (static_cast<linphone::RegistrationState>(state)) {
    case linphone::RegistrationState::Ok: {
        const bool first = !m_registered;
        m_registered = true;
        if (first) {
            VQX3Log::info("[%@] registered with %@", ClassName, m_host);
            subscribeToMailbox();
            for (const auto& weak : std::as_const(m_presenceWatches)) {
                if (auto watch = weak.lock()) {
                    subscribe(watch);
                }
            }
            // Registered again after an outage: the server may have dropped the
            // publication, so the user's state goes out again.
            if (!m_presenceDocument.isEmpty() && !m_pendingPublish) {
                VQX3Log::info("[%@] publishing the presence again with the registration", ClassName);
                publishPresence(m_presenceDocument, nullptr);
            }
        }
        finishRegistration({0, false});
        break;
    }
    case linphone::RegistrationState::Failed: {
        auto info = account->getErrorInfo();
        const int protocolCode = info ? info->getProtocolCode() : 0;
        const linphone::Reason reason = account->getError();
        // A wrong password and an unknown user look the same to the user.
        const bool refused = protocolCode == 401 || protocolCode == 403 || protocolCode == 404 || protocolCode == 407 ||
                             reason == linphone::Reason::Forbidden || reason == linphone::Reason::Unauthorized ||
                             reason == linphone::Reason::NotFound;
        const RegistrationResult result{refused ? int(KXErrorAuthenticationFailure) : int(KXErrorConnectionFailure),
                                        !refused};
        VQX3Log::error("[%@] registration with %@ failed (%d)", ClassName, m_host, protocolCode);
        const bool wasRegistered = m_registered;
        // The user decides when to try again; the agent stops on its own.
        removeAccount();
        if (m_pendingRegistration) {
            finishRegistration(result);
        } else if (wasRegistered && !m_unregistering) {
            // The calls' media runs between the agents and their dialogs need the
            // registrar only for their next request: each call ends when its own
            // dialog or media does, not with the registration.
            if (auto ep = endpoint()) {
                ep->registrationInterrupted(result.code);
            }
        }
        break;
    }
    default:
        break;
    }
}

void KXSipCallBackend::networkChanged() {
    if (!m_core) {
        return;
    }
    const auto request = agentRequest();
    m_core->setNetworkReachable(false);
    m_core->setNetworkReachable(true);
    if (m_account) {
        m_account->refreshRegister();
    }
}

void KXSipCallBackend::subscribeToMailbox() {
    if (!m_core || !m_account) {
        return;
    }
    auto identity = m_account->getParams()->getIdentityAddress();
    if (!identity) {
        return;
    }
    m_mailboxSubscription = m_core->createSubscribe(identity->clone(), "message-summary", MailboxSubscriptionSeconds);
    if (m_mailboxSubscription) {
        m_mailboxSubscription->addCustomHeader("Accept", "application/simple-message-summary");
        m_mailboxSubscription->sendSubscribe(nullptr);
    }
}

void KXSipCallBackend::notifyReceived(const std::shared_ptr<linphone::Event>& subscription, const QString& event,
                                      const QByteArray& body) {
    if (event.compare(QStringLiteral("presence"), Qt::CaseInsensitive) == 0 ||
        event.compare(QStringLiteral("presence.winfo"), Qt::CaseInsensitive) == 0) {
        for (const auto& weak : std::as_const(m_presenceWatches)) {
            const auto watch = weak.lock();
            if (watch && watch->subscription && subscription && watch->subscription->cPtr() == subscription->cPtr() &&
                watch->notified) {
                watch->notified(body);
            }
        }
        return;
    }
    if (event.compare(QStringLiteral("message-summary"), Qt::CaseInsensitive) != 0) {
        return;
    }
    // "Messages-Waiting: yes" and "Voice-Message: new/old (urgent new/urgent old)".
    const QString text = QString::fromUtf8(body);
    static const QRegularExpression waitingLine(QStringLiteral("^\\s*Messages-Waiting\\s*:\\s*(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption |
                                                    QRegularExpression::MultilineOption);
    static const QRegularExpression voiceLine(QStringLiteral("^\\s*Voice-Message\\s*:\\s*(\\d+)\\s*/"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::MultilineOption);
    const auto waiting = waitingLine.match(text);
    if (!waiting.hasMatch()) {
        return;
    }
    const auto voice = voiceLine.match(text);
    const int newMessages = voice.hasMatch() ? voice.captured(1).toInt() : 0;
    if (auto ep = endpoint()) {
        ep->messageWaitingChanged(waiting.captured(1).compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0,
                                  newMessages);
    }
}

// --- Text messages ----------------------------------------------------------------------

void KXSipCallBackend::sendTextMessage(const QString& toAddress, const QString& text,
                                       std::function<void(int code)> completion) {
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    auto fail = [](std::function<void(int)> done, int code) {
        dispatchMain([done = std::move(done), code] {
            if (done) {
                done(code);
            }
        });
    };
    if (!m_core || !m_account || !m_registered) {
        fail(std::move(completion), KXErrorNotRegistered);
        return;
    }
    auto factory = linphone::Factory::get();
    auto peer = factory->createAddress(sipAddress(toAddress).toStdString());
    auto identity = m_account->getParams()->getIdentityAddress();
    if (!peer || !identity) {
        fail(std::move(completion), KXErrorInvalidParameter);
        return;
    }
    // A basic chat room: each message is one MESSAGE request through the outbound proxy.
    auto params = m_core->createDefaultChatRoomParams();
    params->setBackend(linphone::ChatRoomBackend::Basic);
    params->enableGroup(false);
    params->enableEncryption(false);
    const std::list<std::shared_ptr<linphone::Address>> participants{peer->clone()};
    auto room = m_core->createChatRoom(params, identity, participants);
    auto message = room ? room->createMessageFromUtf8(text.toStdString()) : nullptr;
    if (!message) {
        fail(std::move(completion), KXErrorFailed);
        return;
    }
    message->addListener(std::make_shared<KXSipMessageListener>(weak));
    m_sendingMessages.append(std::make_pair(message, std::move(completion)));
    const auto request = agentRequest();
    message->send();
}

void KXSipCallBackend::textMessageFinished(const std::shared_ptr<linphone::ChatMessage>& message, int code) {
    if (code != 0) {
        // The agent tells the refusal's reason where it has one.
        auto info = message->getErrorInfo();
        const int protocolCode = info ? info->getProtocolCode() : 0;
        code = codeForReason(info ? info->getReason() : linphone::Reason::None, protocolCode);
        VQX3Log::error("[%@] a text message was not delivered (%d)", ClassName, protocolCode);
    }
    for (int i = 0; i < m_sendingMessages.size(); ++i) {
        if (m_sendingMessages.at(i).first->cPtr() == message->cPtr()) {
            auto completion = m_sendingMessages.takeAt(i).second;
            if (completion) {
                completion(code);
            }
            return;
        }
    }
}

bool KXSipCallBackend::asksForNotices(const std::string& contentType) {
    return QString::fromStdString(contentType)
        .trimmed()
        .startsWith(QStringLiteral("message/cpim"), Qt::CaseInsensitive);
}

void KXSipCallBackend::textMessageReceived(const QString& fromAddress, const QString& fromDisplayName,
                                           const QString& text, const std::shared_ptr<linphone::ChatRoom>& room,
                                           bool asksForNotices) {
    const QString from = plainAddress(fromAddress);
    if (room) {
        m_receivedRooms.insert(from.toLower(), room);
    }
    if (asksForNotices) {
        m_noticeAskingSenders.insert(from.toLower());
    } else {
        m_noticeAskingSenders.remove(from.toLower());
    }
    if (!text.isEmpty()) {
        deliverTextMessage(from, fromDisplayName, text);
    }
}

void KXSipCallBackend::textMessagesFromAddressRead(const QString& fromAddress) {
    const QString from = plainAddress(sipAddress(fromAddress)).toLower();
    auto room = m_receivedRooms.value(from);
    if (!room || !m_core) {
        return;
    }
    // Sends the read notices the sender asked for, of every message of the room not yet
    // marked read.
    if (room->getUnreadMessagesCount() > 0) {
        auto policy = m_core->getImNotifPolicy();
        if (policy) {
            policy->setSendImdnDisplayed(m_noticeAskingSenders.contains(from));
        }
        room->markAsRead();
        if (policy) {
            policy->setSendImdnDisplayed(false);
        }
        wakeAgent();
    }
}

// --- The local conference -------------------------------------------------------------

int KXSipCallBackend::mixDialogs(qint64 hostDialogId, qint64 joiningDialogId) {
    Dialog* host = dialog(hostDialogId);
    Dialog* joining = dialog(joiningDialogId);
    if (!m_core || !host || !joining || hostDialogId == joiningDialogId || !host->call || !joining->call) {
        return KXErrorInvalidState;
    }
    if (m_mix && (m_mix->members.isEmpty() || m_mix->members.first().first != hostDialogId)) {
        // One conference at a time, grown from its first call.
        return KXErrorInvalidState;
    }
    const bool starting = !m_mix;
    if (starting) {
        // The agent's own conference, made with its first call; the user is in it.
        const int added = int(m_core->addToConference(host->call));
        auto conference = m_core->getConference();
        // (The agent answers a negative number when it fails.)
        if (!conference || added < 0) {
            VQX3Log::error("[%@] the agent could not start a conference (%d)", ClassName, added);
            if (conference) {
                conference->terminate();
            }
            return KXErrorFailed;
        }
        auto mix = std::make_unique<LocalMix>();
        mix->conference = conference;
        mix->roster = std::make_shared<SimulatedConferenceBridge>(QString(), QString(), true);
        // Only what the agent does itself: no chat, video, sharing or moderation.
        mix->roster->setChatAvailable(false);
        mix->roster->setChatEnabled(false);
        mix->roster->setVideoAllowed(false);
        mix->roster->setOffersCollaboration(false);
        const QString self =
            m_account
                ? plainAddress(QString::fromStdString(m_account->getParams()->getIdentityAddress()->asStringUriOnly()))
                : QString();
        mix->roster->addParticipant(m_configuration.displayName.isEmpty() ? self : m_configuration.displayName, self);
        mix->members.append(
            {hostDialogId, mix->roster->addParticipant(host->remoteDisplayName.isEmpty() ? host->remoteAddress
                                                                                         : host->remoteDisplayName,
                                                       host->remoteAddress)});
        m_mix = std::move(mix);
    }
    if (m_core->addToConference(joining->call) < 0) {
        VQX3Log::error("[%@] the agent could not add a call to its conference", ClassName);
        if (starting) {
            m_mix->conference->terminate();
            m_mix.reset();
        }
        return KXErrorFailed;
    }
    // The joining call is the conference's now, not a call on hold of the user's.
    joining->heldByUser = false;
    joining->heldByAgent = false;
    joining->pendingHold.reset();
    host->heldByUser = false;
    host->heldByAgent = false;
    m_mix->members.append({joiningDialogId, m_mix->roster->addParticipant(joining->remoteDisplayName.isEmpty()
                                                                              ? joining->remoteAddress
                                                                              : joining->remoteDisplayName,
                                                                          joining->remoteAddress)});
    VQX3Log::info("[%@] the agent mixes %d calls", ClassName, int(m_mix->members.size()));
    wakeAgent();
    if (starting) {
        std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
        auto roster = m_mix->roster;
        dispatchMain([weak, hostDialogId, roster] {
            auto self = weak.lock();
            if (auto ep = self ? self->endpoint() : nullptr) {
                ep->dialogJoinedConference(hostDialogId, roster);
            }
        });
    }
    return 0;
}

bool KXSipCallBackend::hostsLocalMix(qint64 dialogId) const {
    return m_mix && !m_mix->members.isEmpty() && m_mix->members.first().first == dialogId;
}

int KXSipCallBackend::dialIntoMix(qint64 hostDialogId, const QString& address, std::function<void(int code)> joined) {
    if (!m_core || !m_registered || !hostsLocalMix(hostDialogId)) {
        return KXErrorInvalidState;
    }
    auto target = linphone::Factory::get()->createAddress(sipAddress(address).toStdString());
    if (!target) {
        return KXErrorInvalidParameter;
    }
    // A call of the agent's own, without video, that joins the mix once answered; the
    // user stays in the conference meanwhile.
    auto params = m_core->createCallParams(nullptr);
    params->enableVideo(false);
    const auto request = agentRequest();
    auto call = m_core->inviteAddressWithParams(target, params);
    if (!call) {
        VQX3Log::error("[%@] the agent could not call %@ into its conference", ClassName, address);
        return KXErrorFailed;
    }
    const qint64 id = addDialog(call, false);
    m_dialogs[id].joiningMix = std::move(joined);
    VQX3Log::info("[%@] calling %@ into the conference", ClassName, m_dialogs[id].remoteAddress);
    return 0;
}

bool KXSipCallBackend::mixDialOutStateChanged(qint64 dialogId, int state) {
    using State = linphone::Call::State;
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->joiningMix) {
        return false;
    }
    const auto report = [](std::function<void(int)> joined, int code) {
        dispatchMain([joined = std::move(joined), code] { joined(code); });
    };
    switch (static_cast<State>(state)) {
    case State::StreamsRunning: {
        if (!m_mix) {
            entry->call->terminate();
            break;
        }
        auto remote = entry->call->getRemoteAddress();
        if (remote) {
            entry->remoteAddress = plainAddress(QString::fromStdString(remote->asStringUriOnly()));
            entry->remoteDisplayName = QString::fromStdString(remote->getDisplayName());
        }
        entry->answered = true;
        if (m_core->addToConference(entry->call) < 0) {
            VQX3Log::error("[%@] the agent could not add a call to its conference", ClassName);
            report(std::exchange(entry->joiningMix, nullptr), KXErrorFailed);
            entry->call->terminate();
            break;
        }
        const QString name = entry->remoteDisplayName.isEmpty() ? entry->remoteAddress : entry->remoteDisplayName;
        m_mix->members.append({dialogId, m_mix->roster->addParticipant(name, entry->remoteAddress)});
        VQX3Log::info("[%@] the agent mixes %d calls", ClassName, int(m_mix->members.size()));
        // From now on the call is one of the conference's like any merged one.
        report(std::exchange(entry->joiningMix, nullptr), 0);
        break;
    }
    case State::Error:
    case State::End:
    case State::Released: {
        auto joined = std::exchange(entry->joiningMix, nullptr);
        const auto info = entry->call ? entry->call->getErrorInfo() : nullptr;
        const int protocolCode = info ? info->getProtocolCode() : 0;
        m_dialogs.remove(dialogId);
        VQX3Log::error("[%@] the call into the conference failed (%d)", ClassName, protocolCode);
        report(std::move(joined), codeForReason(info ? info->getReason() : linphone::Reason::None, protocolCode));
        break;
    }
    default:
        break;
    }
    return true;
}

void KXSipCallBackend::leaveLocalMix(qint64 dialogId) {
    if (!m_mix) {
        return;
    }
    const auto found = std::find_if(m_mix->members.begin(), m_mix->members.end(),
                                    [dialogId](const auto& member) { return member.first == dialogId; });
    if (found == m_mix->members.end()) {
        return;
    }
    const bool first = found == m_mix->members.begin();
    m_mix->roster->removeParticipant(found->second);
    m_mix->members.erase(found);
    if (!first && !m_mix->members.isEmpty()) {
        return;
    }
    // The conference was the first call's: it ends with it, and so do the calls in it.
    auto mix = std::exchange(m_mix, nullptr);
    for (const auto& member : mix->members) {
        if (Dialog* rest = dialog(member.first); rest && rest->call) {
            rest->call->terminate();
        }
    }
    mix->conference->terminate();
    mix->roster->end();
    wakeAgent();
}

// --- Presence -------------------------------------------------------------------------

void KXSipCallBackend::publishPresence(const QByteArray& document, std::function<void(int code)> completion) {
    sendPresence(document, std::move(completion), true);
}

void KXSipCallBackend::sendPresence(const QByteArray& document, std::function<void(int code)> completion,
                                    bool sendAgainIfUnanswered) {
    m_presenceDocument = document;
    auto identity = m_core && m_account && m_registered ? m_account->getParams()->getIdentityAddress() : nullptr;
    if (!identity) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(KXErrorNotRegistered);
            }
        });
        return;
    }
    if (auto superseded = std::exchange(m_pendingPublish, std::move(completion))) {
        dispatchMain([superseded] { superseded(KXErrorCancelled); });
    }
    const auto request = agentRequest();
    auto content = m_core->createContent();
    content->setType("application");
    content->setSubtype("pidf+xml");
    content->setUtf8Text(document.toStdString());
    const auto state = m_presencePublication ? m_presencePublication->getPublishState() : linphone::PublishState::None;
    // A publication the server holds is changed in place; otherwise a new one starts.
    if (state == linphone::PublishState::Ok && m_presencePublication->updatePublish(content) == 0) {
        return;
    }
    if (state == linphone::PublishState::Progress) {
        // Not answered yet: a second publication beside it would leave this one's state
        // standing on the server, and the watchers would go on seeing it. The latest
        // document follows once the server answers.
        m_publishAwaitsAnswer = true;
        return;
    }
    m_publishAwaitsAnswer = false;
    if (m_presencePublication) {
        m_presencePublication->terminate();
    }
    m_presencePublication = m_core->createPublish(identity->clone(), "presence", PresencePublicationSeconds);
    if (!m_presencePublication || m_presencePublication->sendPublish(content) != 0) {
        // Answered later, never inside the call that asked: whoever is told of the failure
        // may publish again at once.
        m_presencePublication.reset();
        VQX3Log::error("[%@] the presence publication could not be sent", ClassName);
        if (auto failed = std::exchange(m_pendingPublish, nullptr)) {
            dispatchMain([failed] { failed(codeForReason(linphone::Reason::None, 0)); });
        }
        return;
    }
    if (!sendAgainIfUnanswered) {
        return;
    }
    // The agent sometimes hears nothing of the first publication on a new connection:
    // one left unanswered is sent again, once, and its answer then counts.
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    const std::weak_ptr<linphone::Event> sent = m_presencePublication;
    QTimer::singleShot(PublicationAnswerMilliseconds, m_pacer->context(), [weak, sent] {
        auto self = weak.lock();
        const auto publication = sent.lock();
        if (!self || !publication || self->m_presencePublication != publication ||
            (!self->m_pendingPublish && !self->m_publishAwaitsAnswer) ||
            publication->getPublishState() != linphone::PublishState::Progress) {
            return;
        }
        VQX3Log::warn("[%@] the presence publication was not answered; sending it again", ClassName);
        auto pending = std::exchange(self->m_pendingPublish, nullptr);
        std::exchange(self->m_presencePublication, nullptr)->terminate();
        self->sendPresence(self->m_presenceDocument, std::move(pending), false);
    });
}

void KXSipCallBackend::publishStateChanged(const std::shared_ptr<linphone::Event>& event, int state) {
    if (event && (!m_presencePublication || event->cPtr() != m_presencePublication->cPtr())) {
        return;
    }
    int code = -1;
    switch (static_cast<linphone::PublishState>(state)) {
    case linphone::PublishState::Ok:
        code = 0;
        break;
    case linphone::PublishState::Error: {
        auto info = event ? event->getErrorInfo() : nullptr;
        const int protocolCode = info ? info->getProtocolCode() : 0;
        // A server without a presence agent refuses the event package or the method.
        const bool unsupported =
            protocolCode == 404 || protocolCode == 405 || protocolCode == 489 || protocolCode == 501;
        code = unsupported ? int(KXErrorNotSupported)
                           : codeForReason(info ? info->getReason() : linphone::Reason::None, protocolCode);
        VQX3Log::error("[%@] the presence was not published (%d)", ClassName, protocolCode);
        m_presencePublication.reset();
        break;
    }
    default:
        break;
    }
    if (code < 0) {
        return;
    }
    if (std::exchange(m_publishAwaitsAnswer, false)) {
        // The document that waited goes now, and its answer is the one the caller hears.
        sendPresence(m_presenceDocument, std::exchange(m_pendingPublish, nullptr), code != 0);
        return;
    }
    if (auto completion = std::exchange(m_pendingPublish, nullptr)) {
        completion(code);
    }
}

std::shared_ptr<void> KXSipCallBackend::watchPresence(const QString& address,
                                                      std::function<void(const QByteArray& document)> notified) {
    auto watch = std::make_shared<PresenceWatch>();
    watch->address = address;
    watch->notified = std::move(notified);
    m_presenceWatches.removeIf([](const std::weak_ptr<PresenceWatch>& weak) { return weak.expired(); });
    m_presenceWatches.append(watch);
    // Before the registration the watch waits for it.
    if (m_registered) {
        subscribe(watch);
    }
    return watch;
}

std::shared_ptr<void> KXSipCallBackend::watchWatchers(std::function<void(const QByteArray& document)> notified) {
    auto watch = std::make_shared<PresenceWatch>();
    watch->address = m_configuration.addressOfRecord();
    watch->event = QStringLiteral("presence.winfo");
    watch->notified = std::move(notified);
    m_presenceWatches.removeIf([](const std::weak_ptr<PresenceWatch>& weak) { return weak.expired(); });
    m_presenceWatches.append(watch);
    if (m_registered) {
        subscribe(watch);
    }
    return watch;
}

void KXSipCallBackend::subscribe(const std::shared_ptr<PresenceWatch>& watch) {
    auto address = m_core ? linphone::Factory::get()->createAddress(sipAddress(watch->address).toStdString()) : nullptr;
    const auto state =
        watch->subscription ? watch->subscription->getSubscriptionState() : linphone::SubscriptionState::None;
    if (!address || state == linphone::SubscriptionState::Active || state == linphone::SubscriptionState::Pending ||
        state == linphone::SubscriptionState::OutgoingProgress) {
        return;
    }
    const auto request = agentRequest();
    watch->subscription = m_core->createSubscribe(address, watch->event.toStdString(), PresencePublicationSeconds);
    if (watch->subscription) {
        watch->subscription->addCustomHeader("Accept", watch->event == QLatin1String("presence.winfo")
                                                           ? "application/watcherinfo+xml"
                                                           : "application/pidf+xml");
        watch->subscription->sendSubscribe(nullptr);
    }
}

// --- Calls ----------------------------------------------------------------------------

int KXSipCallBackend::matchingDevice(const QString& requested, const QStringList& names) {
    const QString wanted = requested.trimmed();
    if (wanted.isEmpty()) {
        return -1;
    }
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    for (int i = 0; i < names.size(); ++i) {
        if (!names.at(i).isEmpty() &&
            (names.at(i).contains(wanted, Qt::CaseInsensitive) || wanted.contains(names.at(i), Qt::CaseInsensitive))) {
            return i;
        }
    }
    return -1;
}

void KXSipCallBackend::useRequestedDevices() {
    if (!m_core || m_usesFiles) {
        return;
    }
    auto audio = KXMediaServicesInstance::sharedInstance()->audioInterface();
    const auto microphone = audio ? audio->userRequestedMicrophone() : nullptr;
    const auto speaker = audio ? audio->userRequestedSpeaker() : nullptr;
    auto choose = [this](const QString& requested, linphone::AudioDevice::Capabilities capability, bool input) {
        std::vector<std::shared_ptr<linphone::AudioDevice>> devices;
        QStringList names;
        for (const auto& device : m_core->getAudioDevices()) {
            if (device->hasCapability(capability)) {
                devices.push_back(device);
                names << QString::fromStdString(device->getDeviceName());
            }
        }
        const int index = matchingDevice(requested, names);
        if (index < 0) {
            return;
        }
        if (input) {
            m_core->setDefaultInputAudioDevice(devices.at(index));
        } else {
            m_core->setDefaultOutputAudioDevice(devices.at(index));
        }
    };
    if (microphone) {
        choose(microphone->name(), linphone::AudioDevice::Capabilities::CapabilityRecord, true);
    }
    if (speaker) {
        choose(speaker->name(), linphone::AudioDevice::Capabilities::CapabilityPlay, false);
    }
}

void KXSipCallBackend::endAllDialogs() {
    const auto dialogs = m_dialogs;
    m_dialogs.clear();
    for (const Dialog& entry : dialogs) {
        if (entry.call && entry.call->getState() != linphone::Call::State::End &&
            entry.call->getState() != linphone::Call::State::Released) {
            entry.call->terminate();
        }
    }
}

qint64 KXSipCallBackend::placeCall(const QString&, const std::weak_ptr<SimulatedCallEndpoint>& from,
                                   const QString& toAddress, bool withVideo) {
    m_endpoint = from;
    const auto request = agentRequest();
    std::shared_ptr<linphone::Call> call;
    if (m_core && m_registered) {
        if (auto address = linphone::Factory::get()->createAddress(sipAddress(toAddress).toStdString())) {
            useRequestedDevices();
            auto params = m_core->createCallParams(nullptr);
            params->enableVideo(withVideo && m_carriesVideo);
            call = m_core->inviteAddressWithParams(address, params);
        }
    }
    const qint64 id = addDialog(call, false);
    if (!call) {
        m_dialogs[id].remoteAddress = plainAddress(toAddress);
        std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
        const int code = m_registered ? int(KXErrorInvalidParameter) : int(KXErrorNotRegistered);
        dispatchMain([weak, id, code] {
            auto self = weak.lock();
            if (!self || !self->m_dialogs.remove(id)) {
                return;
            }
            if (auto ep = self->endpoint()) {
                ep->dialogFailed(id, code, 0);
            }
        });
    }
    return id;
}

int KXSipCallBackend::answerDialog(qint64 dialogId, const SimulatedCallEndpoint*, bool withVideo) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call || !entry->incoming) {
        return KXErrorInvalidState;
    }
    useRequestedDevices();
    auto params = m_core->createCallParams(entry->call);
    params->enableVideo(withVideo && m_carriesVideo);
    if (entry->call->acceptWithParams(params) != 0) {
        return KXErrorMediaStartFailure;
    }
    entry->answered = true;
    return 0;
}

int KXSipCallBackend::rejectDialog(qint64 dialogId, const SimulatedCallEndpoint*, int, int protocolCode) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return KXErrorInvalidState;
    }
    auto call = entry->call;
    m_dialogs.remove(dialogId);
    call->decline(reasonForDenial(protocolCode));
    return 0;
}

int KXSipCallBackend::hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint*) {
    Dialog* entry = dialog(dialogId);
    if (!entry) {
        return KXErrorInvalidState;
    }
    auto call = entry->call;
    m_dialogs.remove(dialogId);
    if (call) {
        call->terminate();
    }
    return 0;
}

int KXSipCallBackend::holdDialog(qint64 dialogId, const SimulatedCallEndpoint*, bool hold) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return KXErrorInvalidState;
    }
    // A change asked for while another one (this side's or the far end's) is still being
    // agreed follows it.
    using State = linphone::Call::State;
    const auto state = entry->call->getState();
    entry->heldByUser = hold;
    entry->heldByAgent = false;
    if ((hold && state == State::Resuming) || (!hold && state == State::Pausing) || state == State::UpdatedByRemote ||
        state == State::Updating) {
        entry->pendingHold = hold;
        return 0;
    }
    entry->pendingHold.reset();
    const auto status = hold ? entry->call->pause() : entry->call->resume();
    return status == 0 ? 0 : int(KXErrorInvalidState);
}

int KXSipCallBackend::muteDialog(qint64 dialogId, const SimulatedCallEndpoint*, bool mute) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return KXErrorInvalidState;
    }
    entry->call->setMicrophoneMuted(mute);
    return 0;
}

int KXSipCallBackend::sendDigit(qint64 dialogId, const SimulatedCallEndpoint*, QChar digit) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call || digit.isNull()) {
        return KXErrorInvalidState;
    }
    // One telephone event at a time: a digit sent while another plays would cut it off.
    entry->pendingDigits += digit;
    if (!entry->sendingDigit) {
        sendNextDigit(dialogId);
    }
    return 0;
}

void KXSipCallBackend::sendNextDigit(qint64 dialogId) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return;
    }
    if (entry->pendingDigits.isEmpty()) {
        entry->sendingDigit = false;
        return;
    }
    const QChar digit = entry->pendingDigits.at(0);
    entry->pendingDigits.remove(0, 1);
    entry->sendingDigit = true;
    if (entry->call->sendDtmf(digit.toLatin1()) != 0) {
        VQX3Log::error("[%@] a digit could not be sent", ClassName);
    }
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    QTimer::singleShot(DigitSpacingMilliseconds, m_pacer->context(), [weak, dialogId] {
        if (auto self = weak.lock()) {
            self->sendNextDigit(dialogId);
        }
    });
}

int KXSipCallBackend::changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint*, bool withVideo) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return KXErrorInvalidState;
    }
    if (withVideo && !m_carriesVideo) {
        return KXErrorNotSupported;
    }
    if (!entry->videoRequested && changeUnderWay(int(entry->call->getState()))) {
        // One offer at a time in a dialog: the change follows the one being agreed (a
        // resume into a conference, the far end's own update).
        entry->pendingVideo = withVideo;
        return 0;
    }
    entry->pendingVideo.reset();
    auto params = m_core->createCallParams(entry->call);
    params->enableVideo(withVideo);
    if (std::exchange(entry->videoRequested, false)) {
        // The answer to the far end's request to add video.
        return entry->call->acceptUpdate(params) == 0 ? 0 : int(KXErrorInvalidState);
    }
    return entry->call->update(params) == 0 ? 0 : int(KXErrorInvalidState);
}

bool KXSipCallBackend::changeUnderWay(int state) {
    using State = linphone::Call::State;
    switch (static_cast<State>(state)) {
    case State::Pausing:
    case State::Resuming:
    case State::Updating:
    case State::UpdatedByRemote:
        return true;
    default:
        return false;
    }
}

void KXSipCallBackend::answerVideoRequestWithoutVideo(qint64 dialogId) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call || !std::exchange(entry->videoRequested, false)) {
        return;
    }
    auto params = m_core->createCallParams(entry->call);
    params->enableVideo(false);
    entry->call->acceptUpdate(params);
}

int KXSipCallBackend::transferDialog(qint64 dialogId, const SimulatedCallEndpoint*, const QString& target) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return KXErrorInvalidState;
    }
    auto address = linphone::Factory::get()->createAddress(sipAddress(target).toStdString());
    if (!address) {
        return KXErrorInvalidParameter;
    }
    if (entry->call->transferTo(address) != 0) {
        return KXErrorFailed;
    }
    // The call stays until the far end reports (in its NOTIFY) that it reached the
    // target, or that it could not: then the user keeps the call.
    entry->transferring = true;
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    std::weak_ptr<linphone::Call> weakCall = entry->call;
    QTimer::singleShot(BlindTransferMilliseconds, m_pacer->context(), [weak, weakCall] {
        auto self = weak.lock();
        const qint64 id = self ? self->dialogIdOf(weakCall.lock()) : 0;
        if (Dialog* pending = self ? self->dialog(id) : nullptr;
            pending && pending->transferring && pending->transferTarget == 0) {
            VQX3Log::error("[%@] the far end did not say how the transfer went", ClassName);
            self->finishBlindTransfer(id, false, KXErrorNoAnswer);
        }
    });
    return 0;
}

void KXSipCallBackend::finishBlindTransfer(qint64 dialogId, bool succeeded, int code) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->transferring) {
        return;
    }
    auto ep = endpoint();
    if (!succeeded) {
        entry->transferring = false;
        if (ep) {
            ep->dialogTransferFinished(dialogId, false, code);
        }
        return;
    }
    // The far end calls the target now: this side of the call is done.
    auto call = entry->call;
    m_dialogs.remove(dialogId);
    if (call && call->getState() != linphone::Call::State::End && call->getState() != linphone::Call::State::Released) {
        call->terminate();
    }
    if (ep) {
        ep->dialogTransferFinished(dialogId, true, 0);
    }
}

int KXSipCallBackend::transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint*) {
    Dialog* entry = dialog(dialogId);
    Dialog* target = dialog(targetDialogId);
    if (!entry || !target || !entry->call || !target->call || dialogId == targetDialogId) {
        return KXErrorInvalidState;
    }
    // The far end of this call calls the target's far end, replacing that call.
    if (entry->call->transferToAnother(target->call) != 0) {
        return KXErrorFailed;
    }
    // Both calls stay until the far end reports (in its NOTIFY) that it reached the target.
    entry->transferring = true;
    entry->transferTarget = targetDialogId;
    entry->transferTargetEnded = false;
    target->transferring = true;
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    QTimer::singleShot(AttendedTransferMilliseconds, m_pacer->context(), [weak, dialogId, targetDialogId] {
        auto self = weak.lock();
        const Dialog* pending = self ? self->dialog(dialogId) : nullptr;
        if (pending && pending->transferring && pending->transferTarget == targetDialogId) {
            self->finishAttendedTransfer(dialogId, false, KXErrorNoAnswer);
        }
    });
    return 0;
}

void KXSipCallBackend::finishAttendedTransfer(qint64 dialogId, bool succeeded, int code) {
    Dialog* entry = dialog(dialogId);
    if (!entry || !entry->transferring || entry->transferTarget == 0) {
        return;
    }
    const qint64 targetId = std::exchange(entry->transferTarget, 0);
    const bool targetEnded = std::exchange(entry->transferTargetEnded, false);
    auto ep = endpoint();
    if (succeeded) {
        // The far ends talk to each other: this user's two calls are done.
        QList<std::shared_ptr<linphone::Call>> calls{entry->call};
        if (const Dialog* target = dialog(targetId)) {
            calls << target->call;
        }
        m_dialogs.remove(dialogId);
        m_dialogs.remove(targetId);
        for (const auto& call : calls) {
            if (call && call->getState() != linphone::Call::State::End &&
                call->getState() != linphone::Call::State::Released) {
                call->terminate();
            }
        }
        if (ep) {
            ep->dialogTransferFinished(dialogId, true, 0);
        }
        return;
    }
    entry->transferring = false;
    if (Dialog* target = dialog(targetId)) {
        target->transferring = false;
    }
    if (ep) {
        ep->dialogTransferFinished(dialogId, false, code);
        if (targetEnded) {
            ep->dialogEnded(targetId);
        }
    }
}

bool KXSipCallBackend::offerAgainWithFeedback(Dialog& entry, const std::shared_ptr<linphone::Call>& call, int state) {
    // Some far ends that insist on SRTP take it only in the feedback profile (RTP/SAVPF)
    // and refuse the agent's RTP/SAVP offer with 488 (the agent's own retry drops SRTP,
    // and is refused too): the call is offered once more, SRTP with feedback.
    if (static_cast<linphone::Call::State>(state) != linphone::Call::State::Error || entry.incoming || entry.answered ||
        entry.offeredWithFeedback || entry.joiningMix || entry.replaced || !m_core ||
        m_core->getMediaEncryption() != linphone::MediaEncryption::SRTP) {
        return false;
    }
    const auto info = call->getErrorInfo();
    const auto address = call->getRemoteAddress();
    if (!info || info->getProtocolCode() != 488 || !address) {
        return false;
    }
    auto params = m_core->createCallParams(nullptr);
    params->enableVideo(call->getParams() && call->getParams()->videoEnabled());
    params->setMediaEncryption(linphone::MediaEncryption::SRTP);
    params->enableAvpf(true);
    const auto request = agentRequest();
    auto again = m_core->inviteAddressWithParams(address->clone(), params);
    if (!again) {
        return false;
    }
    VQX3Log::info("[%@] the far end refused the SRTP offer: offered again with feedback (RTP/SAVPF)", ClassName);
    entry.call = again;
    entry.offeredWithFeedback = true;
    entry.lastState = -1;
    return true;
}

void KXSipCallBackend::transfereeLeft(qint64 dialogId, qint64 targetDialogId, bool targetEnded) {
    const auto decide = [](KXSipCallBackend& self, qint64 id, qint64 targetId) {
        auto ep = self.endpoint();
        if (!ep) {
            return;
        }
        if (!self.dialog(targetId)) {
            // Both far ends left the user: they talk to each other.
            ep->dialogTransferFinished(id, true, 0);
            return;
        }
        VQX3Log::error("[%@] the far end hung up without completing the transfer", ClassName);
        ep->dialogTransferFinished(id, false, KXErrorFailed);
        ep->dialogEnded(id);
    };
    // The call to be replaced is an ordinary call again: its end is told as any other.
    if (Dialog* target = dialog(targetDialogId)) {
        target->transferring = false;
    }
    if (targetEnded) {
        if (auto ep = endpoint()) {
            ep->dialogEnded(targetDialogId);
        }
        decide(*this, dialogId, targetDialogId);
        return;
    }
    std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
    QTimer::singleShot(TransfereeLeftMilliseconds, m_pacer->context(), [weak, decide, dialogId, targetDialogId] {
        if (auto self = weak.lock()) {
            decide(*self, dialogId, targetDialogId);
        }
    });
}

void KXSipCallBackend::transferStateChanged(const std::shared_ptr<linphone::Call>& call, int state) {
    const qint64 id = dialogIdOf(call);
    Dialog* entry = dialog(id);
    if (!entry || !entry->transferring) {
        return;
    }
    VQX3Log::debug("[%@] the far end's call to the transfer target is in state %d", ClassName, state);
    if (entry->transferTarget != 0) {
        // An attended transfer: the far end's final answer from the target decides.
        switch (static_cast<linphone::Call::State>(state)) {
        case linphone::Call::State::Connected:
        case linphone::Call::State::StreamsRunning:
            finishAttendedTransfer(id, true, 0);
            break;
        case linphone::Call::State::Error:
        case linphone::Call::State::End: {
            auto info = call->getErrorInfo();
            const int protocolCode = info ? info->getProtocolCode() : 0;
            const int code = codeForReason(call->getReason(), protocolCode);
            finishAttendedTransfer(id, false, code == KXErrorConnectionFailure ? int(KXErrorFailed) : code);
            break;
        }
        default:
            break;
        }
        return;
    }
    // A blind transfer: done once the target rings for the far end, or once the far end
    // has been calling it for a while without a refusal (agents that tell only the
    // final answer); a refusal (the target unknown, busy, turned down) leaves the call
    // with the user.
    switch (static_cast<linphone::Call::State>(state)) {
    case linphone::Call::State::OutgoingProgress: {
        std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
        std::weak_ptr<linphone::Call> weakCall = call;
        QTimer::singleShot(BlindTransferSettleMilliseconds, m_pacer->context(), [weak, weakCall] {
            auto self = weak.lock();
            const qint64 pending = self ? self->dialogIdOf(weakCall.lock()) : 0;
            if (pending != 0) {
                self->finishBlindTransfer(pending, true, 0);
            }
        });
        break;
    }
    case linphone::Call::State::OutgoingRinging:
    case linphone::Call::State::OutgoingEarlyMedia:
    case linphone::Call::State::Connected:
    case linphone::Call::State::StreamsRunning:
        finishBlindTransfer(id, true, 0);
        break;
    case linphone::Call::State::Error:
    case linphone::Call::State::End: {
        auto info = call->getErrorInfo();
        const int protocolCode = info ? info->getProtocolCode() : 0;
        const int code = codeForReason(call->getReason(), protocolCode);
        VQX3Log::error("[%@] the far end could not reach the transfer's target (%d)", ClassName, protocolCode);
        finishBlindTransfer(id, false, code == KXErrorConnectionFailure ? int(KXErrorFailed) : code);
        break;
    }
    default:
        break;
    }
}

void KXSipCallBackend::digitReceived(int digit) { m_receivedDigits += QChar(digit); }

SimulatedIncomingCallDetails KXSipCallBackend::incomingCallDetails(qint64 dialogId) const {
    SimulatedIncomingCallDetails details;
    if (const Dialog* entry = dialog(dialogId); entry && entry->call && m_carriesVideo) {
        auto remote = entry->call->getRemoteParams();
        details.videoOffered = remote && remote->videoEnabled();
    }
    return details;
}

QString KXSipCallBackend::dialogCallee(qint64 dialogId) const {
    const Dialog* entry = dialog(dialogId);
    return entry ? entry->remoteAddress : QString();
}

QString KXSipCallBackend::dialogCalleeDisplayName(qint64 dialogId) const {
    const Dialog* entry = dialog(dialogId);
    return entry ? entry->remoteDisplayName : QString();
}

void KXSipCallBackend::callStateChanged(const std::shared_ptr<linphone::Call>& call, int state,
                                        const std::shared_ptr<linphone::Call>& related) {
    using State = linphone::Call::State;
    auto ep = endpoint();
    qint64 id = dialogIdOf(call);
    int previousState = -1;
    if (Dialog* entry = dialog(id)) {
        previousState = std::exchange(entry->lastState, state);
    }
    if (mixDialOutStateChanged(id, state)) {
        return;
    }
    switch (static_cast<State>(state)) {
    case State::IncomingReceived: {
        if (id != 0) {
            break;
        }
        if (m_unregistering || !m_registered) {
            call->decline(linphone::Reason::TemporarilyUnavailable);
            break;
        }
        if (const auto& replaced = related) {
            // The far end of one of this user's calls handed it on: the new caller takes
            // the old call's place.
            const qint64 oldId = dialogIdOf(replaced);
            id = addDialog(call, true);
            m_dialogs[id].answered = true;
            if (oldId != 0) {
                m_dialogs.remove(oldId);
            }
            if (call->getState() == State::IncomingReceived) {
                call->accept();
            }
            if (ep && oldId != 0) {
                ep->dialogReplaced(oldId, id, false);
                ep->dialogRemoteIdentityChanged(id, m_dialogs[id].remoteAddress, m_dialogs[id].remoteDisplayName);
            }
            break;
        }
        id = addDialog(call, true);
        if (ep) {
            const Dialog& entry = m_dialogs[id];
            ep->dialogOffered(id, entry.remoteAddress, entry.remoteDisplayName);
        }
        break;
    }
    case State::OutgoingInit:
    case State::OutgoingProgress: {
        if (id != 0) {
            break;
        }
        // A call this agent placed by itself: the far end asked it to call someone else
        // in place of the call it had with this user.
        const qint64 oldId = dialogIdOf(related);
        id = addDialog(call, false);
        if (oldId != 0) {
            m_dialogs[id].replaced = std::make_shared<Dialog>(m_dialogs.value(oldId));
            m_dialogs[id].replacedId = oldId;
            m_dialogs.remove(oldId);
            if (ep) {
                ep->dialogReplaced(oldId, id, true);
            }
        }
        break;
    }
    case State::OutgoingRinging:
    case State::OutgoingEarlyMedia:
        if (id != 0 && ep) {
            ep->dialogAlerting(id);
        }
        break;
    case State::Connected:
        if (Dialog* entry = dialog(id)) {
            const bool wasAnswered = entry->answered;
            entry->answered = true;
            if (auto remote = call->getRemoteAddress()) {
                entry->remoteAddress = plainAddress(QString::fromStdString(remote->asStringUriOnly()));
                if (entry->remoteDisplayName.isEmpty()) {
                    entry->remoteDisplayName = QString::fromStdString(remote->getDisplayName());
                }
            }
            // A call in place of another took over: that one ends with the agent.
            entry->replaced.reset();
            if (!entry->incoming && !wasAnswered && ep) {
                ep->dialogAnswered(id);
            }
        }
        break;
    case State::Paused:
        if (Dialog* entry = dialog(id); entry && entry->pendingHold == false) {
            entry->pendingHold.reset();
            call->resume();
        } else if (entry && !entry->heldByUser && previousState == int(State::Resuming) &&
                   call->getState() == State::Paused) {
            // The far end's own request crossed the resume (491): it is tried again shortly.
            std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
            QTimer::singleShot(CrossedRequestMilliseconds, m_pacer->context(), [weak, id] {
                auto self = weak.lock();
                Dialog* pending = self ? self->dialog(id) : nullptr;
                if (pending && pending->call && !pending->heldByUser && pending->call->getState() == State::Paused) {
                    pending->call->resume();
                }
            });
        } else if (entry && !entry->heldByUser && !entry->heldByAgent && call->getState() == State::Paused) {
            // (The event comes later than the change: a call resumed since is not held.)
            // The agent holds a running call by itself when the user answers or places
            // another one: the call is held all the same.
            entry->heldByAgent = true;
            if (ep) {
                ep->dialogHoldChanged(id, true);
            }
        }
        break;
    case State::StreamsRunning:
        if (Dialog* entry = dialog(id); entry && entry->videoTap) {
            // The agent hands an answered call's window to its display only once its
            // video runs.
            call->setNativeVideoWindowId(KXSipVideo::windowId(entry->videoTap->id));
        }
        if (Dialog* entry = dialog(id); entry && entry->pendingHold == true) {
            entry->pendingHold.reset();
            call->pause();
        } else if (entry && entry->pendingVideo) {
            auto params = m_core->createCallParams(call);
            params->enableVideo(*std::exchange(entry->pendingVideo, std::nullopt) && m_carriesVideo);
            if (call->update(params) != 0) {
                VQX3Log::error("[%@] a video change asked for during another change could not be sent", ClassName);
            }
        }
        if (Dialog* entry = dialog(id); entry && entry->heldByAgent) {
            entry->heldByAgent = false;
            if (ep) {
                ep->dialogHoldChanged(id, false);
            }
        }
        if (Dialog* entry = dialog(id); entry && entry->remotelyHeld) {
            entry->remotelyHeld = false;
            if (ep) {
                ep->dialogRemoteHoldChanged(id, false);
            }
        }
        break;
    case State::UpdatedByRemote:
        if (Dialog* entry = dialog(id); entry && !entry->videoRequested) {
            entry->videoRequested = true;
            std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
            QTimer::singleShot(VideoRequestMilliseconds, m_pacer->context(), [weak, id] {
                if (auto self = weak.lock()) {
                    self->answerVideoRequestWithoutVideo(id);
                }
            });
            if (ep) {
                ep->dialogVideoAddRequested(id);
            }
        }
        break;
    case State::PausedByRemote:
        if (Dialog* entry = dialog(id); entry && entry->pendingHold == true) {
            entry->pendingHold.reset();
            call->pause();
        }
        if (Dialog* entry = dialog(id); entry && !entry->remotelyHeld) {
            entry->remotelyHeld = true;
            if (ep) {
                ep->dialogRemoteHoldChanged(id, true);
            }
        }
        break;
    case State::Error:
    case State::End: {
        Dialog* entry = dialog(id);
        if (!entry) {
            break;
        }
        if (offerAgainWithFeedback(*entry, call, state)) {
            break;
        }
        const Dialog ended = *entry;
        m_dialogs.remove(id);
        leaveLocalMix(id);
        if (ended.transferring) {
            // The other end of an attended transfer left its call with this user; that is
            // told once the transfer's outcome is known.
            bool attendedTarget = false;
            for (Dialog& other : m_dialogs) {
                if (other.transferTarget == id) {
                    other.transferTargetEnded = true;
                    attendedTarget = true;
                }
            }
            if (!attendedTarget && ended.transferTarget == 0 && ep) {
                // The far end of a blind transfer hung up before it said how the transfer
                // went: it took the call elsewhere.
                ep->dialogTransferFinished(id, true, 0);
            }
            if (ended.transferTarget != 0) {
                transfereeLeft(id, ended.transferTarget, ended.transferTargetEnded);
            }
            break;
        }
        if (!ep) {
            break;
        }
        if (ended.replaced && ended.replaced->call && ended.replaced->call->getState() != State::End &&
            ended.replaced->call->getState() != State::Released && ended.replaced->call->getState() != State::Error) {
            // The far end's transfer failed: the user is back in the call it was to replace,
            // which the agent held while it placed the new one.
            Dialog restored = *ended.replaced;
            if (!restored.heldByUser && restored.call->getState() == State::Pausing) {
                restored.pendingHold = false;
            } else if (!restored.heldByUser) {
                // Once the far end has heard how the transfer went (its NOTIFY must be
                // answered before the dialog takes another request).
                std::weak_ptr<KXSipCallBackend> weak = weak_from_this();
                const qint64 restoredId = ended.replacedId;
                QTimer::singleShot(ResumeAfterTransferMilliseconds, m_pacer->context(), [weak, restoredId] {
                    auto self = weak.lock();
                    Dialog* back = self ? self->dialog(restoredId) : nullptr;
                    if (back && back->call && !back->heldByUser && back->call->getState() == State::Paused) {
                        back->call->resume();
                    }
                });
            }
            m_dialogs.insert(ended.replacedId, restored);
            ep->dialogReplaced(id, ended.replacedId, false);
            ep->dialogRemoteIdentityChanged(ended.replacedId, ended.replaced->remoteAddress,
                                            ended.replaced->remoteDisplayName);
            break;
        }
        // An outgoing call the far end turned down ends without an error in the agent
        // (603 Decline): it failed all the same.
        const bool turnedDown = !ended.incoming && !ended.answered && call->getReason() != linphone::Reason::None;
        if ((static_cast<State>(state) == State::Error || turnedDown) && !(ended.incoming && !ended.answered)) {
            auto info = call->getErrorInfo();
            const int protocolCode = info ? info->getProtocolCode() : 0;
            const int code = refusedForEncryption(call, protocolCode) ? int(KXErrorEncryptionFailure)
                                                                      : codeForReason(call->getReason(), protocolCode);
            ep->dialogFailed(id, code, protocolCode);
        } else {
            ep->dialogEnded(id);
        }
        break;
    }
    default:
        break;
    }
}

// --- Video and statistics --------------------------------------------------------------

KXSipCallBackend::VideoTap::~VideoTap() { KXSipVideo::closeTap(id); }

void KXSipCallBackend::setVideoDefinition(const QString& name) {
    videoDefinition() = name.isEmpty() ? KXSipVideo::DefaultVideoDefinition : name;
}

std::optional<bool> KXSipCallBackend::dialogCarriesVideo(qint64 dialogId) const {
    // The far end's answer says, before the streams start.
    const Dialog* entry = dialog(dialogId);
    auto answer = entry && entry->call ? entry->call->getRemoteParams() : nullptr;
    if (!answer) {
        return std::nullopt;
    }
    return m_carriesVideo && answer->videoEnabled();
}

bool KXSipCallBackend::feedRemoteVideo(qint64 dialogId, const std::shared_ptr<KXVideoSource>& source) {
    const Dialog* entry = dialog(dialogId);
    if (!entry || !entry->videoTap || !source) {
        return false;
    }
    source->takeFramesFromEngine();
    KXSipVideo::setTapSource(entry->videoTap->id, source);
    return true;
}

quint64 KXSipCallBackend::receivedVideoFrames(qint64 dialogId) const {
    const Dialog* entry = dialog(dialogId);
    return entry && entry->videoTap ? KXSipVideo::tapFrames(entry->videoTap->id) : 0;
}

bool KXSipCallBackend::dialogConnectedThroughIce(qint64 dialogId) const {
    const Dialog* entry = dialog(dialogId);
    auto stats = entry ? entry->call->getAudioStats() : nullptr;
    if (!stats) {
        return false;
    }
    const auto state = stats->getIceState();
    return state == linphone::IceState::HostConnection || state == linphone::IceState::ReflexiveConnection ||
           state == linphone::IceState::RelayConnection;
}

std::shared_ptr<KXAudioDetails> KXSipCallBackend::audioDetails(qint64 dialogId) const {
    const Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return nullptr;
    }
    auto stats = entry->call->getAudioStats();
    auto params = entry->call->getCurrentParams();
    if (!stats || !params) {
        return nullptr;
    }
    auto details = std::make_shared<KXAudioDetails>();
    if (auto payload = params->getUsedAudioPayloadType()) {
        details->codec = QString::fromStdString(payload->getMimeType()).toUpper();
    }
    details->encryptionType = params->getMediaEncryption() == linphone::MediaEncryption::None ? 0 : 1;
    details->roundTripTimeMilliseconds = milliseconds(stats->getRoundTripDelay());
    if (const rtp_stats_t* rtp = linphone_call_stats_get_rtp_stats(stats->cPtr())) {
        details->numberOfPacketsTransmitted = qint64(rtp->packet_sent);
        details->numberOfPacketsReceived = qint64(rtp->packet_recv);
        details->numberOfBytesTransmitted = qint64(rtp->sent);
        details->numberOfBytesReceived = qint64(rtp->hw_recv);
    }
    // What this side measures of the incoming stream travels in its own reports; the
    // far end's measurement comes in the reports it sends.
    details->averageLocalJitterMilliseconds = milliseconds(stats->getSenderInterarrivalJitter());
    details->averageRemoteJitterMilliseconds = milliseconds(stats->getReceiverInterarrivalJitter());
    details->currentBufferSizeMilliseconds = int(std::lround(stats->getJitterBufferSizeMs()));
    details->preferredBufferSizeMilliseconds = details->currentBufferSizeMilliseconds;
    details->currentPacketLossRate = int(std::lround(stats->getLocalLossRate()));
    // Loss fractions out of 256, as RTCP reports carry them.
    details->localFractionLost = int(std::lround(stats->getLocalLossRate() * 256.0 / 100.0));
    details->remoteFractionLost = int(std::lround(stats->getReceiverLossRate() * 256.0 / 100.0));
    details->currentDiscardRate = int(std::lround(stats->getLocalLateRate()));
    return details;
}

std::shared_ptr<KXVideoDetails> KXSipCallBackend::videoDetails(qint64 dialogId, bool received) const {
    const Dialog* entry = dialog(dialogId);
    if (!entry || !entry->call) {
        return nullptr;
    }
    auto params = entry->call->getCurrentParams();
    auto stats = params && params->videoEnabled() ? entry->call->getVideoStats() : nullptr;
    if (!stats) {
        return nullptr;
    }
    auto statistics = std::make_shared<KXVideoStatistics>();
    if (auto definition = received ? params->getReceivedVideoDefinition() : params->getSentVideoDefinition()) {
        statistics->width = int(definition->getWidth());
        statistics->height = int(definition->getHeight());
    }
    statistics->actualFrameRate = received ? params->getReceivedFramerate() : params->getSentFramerate();
    statistics->actualBitrate =
        int(std::lround(received ? stats->getDownloadBandwidth() : stats->getUploadBandwidth()));
    statistics->targetBitrate = statistics->actualBitrate;
    statistics->jitterBufferSizeMilliseconds = int(std::lround(stats->getJitterBufferSizeMs()));
    if (const rtp_stats_t* rtp = linphone_call_stats_get_rtp_stats(stats->cPtr()); rtp && received) {
        statistics->packetLossTotal = int(std::max<int64_t>(rtp->cum_packet_loss, 0));
    }
    // Out of 255, as the video statistics count it.
    const float loss = received ? stats->getLocalLossRate() : stats->getReceiverLossRate();
    statistics->packetLossFraction = std::lround(loss * 255.0 / 100.0);
    auto details = std::make_shared<KXVideoDetails>();
    if (auto payload = params->getUsedVideoPayloadType()) {
        details->codec = QString::fromStdString(payload->getMimeType()).toUpper();
    }
    details->roundTripTimeMilliseconds = milliseconds(stats->getRoundTripDelay());
    details->encryptionType = params->getMediaEncryption() == linphone::MediaEncryption::None ? 0 : 1;
    (received ? details->receiveStatistics : details->transmitStatistics) = statistics;
    return details;
}
