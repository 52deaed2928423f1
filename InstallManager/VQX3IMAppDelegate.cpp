#include "VQX3IMAppDelegate.h"

#include "Sources/Launch/VQX3Launcher.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Launch/VQX3SimpleLogger.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <exception>
#include <typeinfo>

// The build's copy of the install manager's resources (written by the build).
extern const char lorimelInstallManagerResourcesPath[];

namespace {

const QString PortalURIKey = QStringLiteral("portalURI");
const QString SessionIDKey = QStringLiteral("session_id");
const QString Masked = QStringLiteral("*****");

} // namespace

VQX3IMAppDelegate::VQX3IMAppDelegate(QObject* parent) : QObject(parent) {
    m_terminate = [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    };
}

VQX3IMAppDelegate::~VQX3IMAppDelegate() = default;

QString VQX3IMAppDelegate::resourcePath() {
    const QString fromEnvironment = qEnvironmentVariable("LORIMEL_INSTALL_MANAGER_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    if (QCoreApplication::instance()) {
        const QDir appDir(QCoreApplication::applicationDirPath());
        for (const QString& candidate : {appDir.filePath(QStringLiteral("InstallManagerResources")),
                                         appDir.filePath(QStringLiteral("../share/lorimel/InstallManagerResources"))}) {
            if (QFileInfo(candidate).isDir()) {
                return QDir::cleanPath(candidate);
            }
        }
    }
    return QString::fromUtf8(lorimelInstallManagerResourcesPath);
}

QStringList VQX3IMAppDelegate::urlArguments(const QStringList& arguments) {
    const QSet<QString> schemes = VQX3ProtocolHandler::bundleURLSchemes();
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const qsizetype colon = argument.indexOf(QLatin1Char(':'));
        if (colon > 0 && schemes.contains(argument.left(colon))) {
            urls.append(argument);
        }
    }
    return urls;
}

namespace {

// One character of a text that may have been percent-encoded several times: `level`
// is 0 for a raw character, 1 for "%3D", 2 for "%253D" and so on.
struct IMEncodedChar {
    QChar value;
    int level = 0;
    qsizetype length = 1;
};

int imHexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

bool imHexPairAt(const QString& text, qsizetype i) {
    return i + 1 < text.size() && imHexValue(text.at(i)) >= 0 && imHexValue(text.at(i + 1)) >= 0;
}

IMEncodedChar imEncodedCharAt(const QString& text, qsizetype i) {
    if (text.at(i) != QLatin1Char('%') || !imHexPairAt(text, i + 1)) {
        return {text.at(i), 0, 1};
    }
    qsizetype j = i + 1;
    int level = 1;
    while (text.at(j) == QLatin1Char('2') && text.at(j + 1) == QLatin1Char('5') && imHexPairAt(text, j + 2)) {
        j += 2;
        ++level;
    }
    const QChar value(char16_t(imHexValue(text.at(j)) * 16 + imHexValue(text.at(j + 1))));
    return {value, level, j + 2 - i};
}

// Where the value of a session id starts when one is named at `i` ("session_id="
// with any of its characters percent-encoded), and the level of its "=".
std::optional<std::pair<qsizetype, int>> imSessionIDValueAt(const QString& text, qsizetype i) {
    static const QString key = SessionIDKey + QLatin1Char('=');
    int level = 0;
    for (const QChar expected : key) {
        if (i >= text.size()) {
            return std::nullopt;
        }
        const IMEncodedChar c = imEncodedCharAt(text, i);
        if (c.value != expected) {
            return std::nullopt;
        }
        level = c.level;
        i += c.length;
    }
    return std::make_pair(i, level);
}

// Control characters (and the line and paragraph separators) as percent escapes, so
// that a text from outside cannot start or forge a log line.
QString imWithoutControlCharacters(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) {
            shown += QString::fromLatin1(QUrl::toPercentEncoding(QString(c)));
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace

QString VQX3IMAppDelegate::maskedSessionID(const QString& text) {
    // The value runs to the next "&", "?" or "#" that is encoded no deeper than the
    // "=" before it: the parse decodes the link before it splits it, so an escaped
    // separator inside a value that shows its "=" raw is part of the value.
    // Only the first raw "#" starts a fragment; a link escapes any later one, and a
    // session id read from it then holds that "#".
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    QString masked;
    masked.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const auto value = imSessionIDValueAt(text, i);
        if (!value) {
            masked += text.at(i);
            ++i;
            continue;
        }
        const auto [start, level] = *value;
        qsizetype end = start;
        while (end < text.size()) {
            const IMEncodedChar c = imEncodedCharAt(text, end);
            const bool separator = c.value == QLatin1Char('&') || c.value == QLatin1Char('?') ||
                                   (c.value == QLatin1Char('#') && (c.level > 0 || level > 0 || end == fragment));
            if (c.level <= level && separator) {
                break;
            }
            end += c.length;
        }
        masked += QStringView(text).mid(i, start - i);
        if (end > start) {
            masked += Masked;
        }
        i = end;
    }
    return imWithoutControlCharacters(masked);
}

QString VQX3IMAppDelegate::linkLogDescription(const QString& text) {
    const QUrl url(text, QUrl::TolerantMode);
    if (text.isEmpty() || !url.isValid() || url.scheme().isEmpty()) {
        return text.isEmpty() ? QString() : Masked;
    }
    return imWithoutControlCharacters(VQX3ProtocolHandler::logDescription(url));
}

void VQX3IMAppDelegate::log(const QString& message) const {
    if (m_logger) {
        m_logger->log(cocoaFormat("[%@] %@", ClassName, message));
    }
}

// --- Launching ------------------------------------------------------------------

void VQX3IMAppDelegate::applicationWillFinishLaunching() {
    m_startTime = Clock::current().now();
    const QString logDirectory = UserDefaults::standardUserDefaults().stringForKey(LogDirectoryKey);
    m_logger = std::make_unique<VQX3SimpleLogger>(logDirectory.isEmpty() ? QString() : logPath(logDirectory, true));
    QPointer<VQX3IMAppDelegate> weak(this);
    const auto forward = [weak](const QString& message) {
        if (weak && weak->m_logger) {
            weak->m_logger->log(message);
        }
    };
    m_configuration = std::make_unique<VQX3PublishedConfiguration>(forward);
    // The characters of a URL path, less "&+=": letters, digits and -._~!$'()*,;:/@.
    m_allowedCharacters = QByteArrayLiteral("-._~!$'()*,;:/@");
    m_network = new QNetworkAccessManager(this);
    m_searchForVornuLorimel = true;
    auto handler = protocolHandler();
    handler->setEventBlock([weak](const QUrl& url, const QDateTime&) {
        if (weak) {
            weak->process(url);
        }
    });
    handler->setLoggerBlock(forward);
}

void VQX3IMAppDelegate::applicationDidFinishLaunching(const QStringList& arguments) {
    m_arguments = arguments;
    bool addToLoginItems = true;
    for (const QString& argument : arguments) {
        if (argument == DontSearchArgument) {
            m_searchForVornuLorimel = false;
        } else if (argument == DontAddToLoginItemsArgument) {
            addToLoginItems = false;
        }
    }
    if (!addToLoginItems) {
        log(QStringLiteral("Application will not be added to login items"));
    } else if (!launchOnLogin()) {
        log(QStringLiteral("Application is not added to login items"));
        setLaunchOnLogin(true);
        log(launchOnLogin() ? QStringLiteral("Successfully added application to login items")
                            : QStringLiteral("Failed to add application to login items"));
    }
    // The desktop answers later; URLs wait in the handler's buffer until it starts.
    QPointer<VQX3IMAppDelegate> weak(this);
    protocolHandler()->isRegisteredForAllSupportedURLSchemes([weak](bool registered) {
        if (!weak) {
            return;
        }
        if (registered) {
            weak->protocolHandler()->start();
            return;
        }
        weak->log(QStringLiteral("Application is not registered for all supported protocol schemes"));
        weak->protocolHandler()->registerForAllSupportedURLSchemes([weak](bool succeeded) {
            if (!weak) {
                return;
            }
            if (succeeded) {
                weak->log(QStringLiteral("Successfully registered for supported protocol schemes"));
                weak->protocolHandler()->start();
                return;
            }
            weak->log(QStringLiteral("Failed to register for supported protocol schemes"));
            if (weak->m_terminate) {
                weak->m_terminate();
            }
        });
    });
}

void VQX3IMAppDelegate::applicationWillTerminate() { protocolHandler()->pause(); }

QString VQX3IMAppDelegate::logPath(const QString& folder, bool create) const {
    return VQX3SimpleLogger::logPath(folder, Bundle::mainBundle().bundleName() + QStringLiteral(".log"),
                                     VQX3SimpleLogger::DefaultMaximumSize, create);
}

bool VQX3IMAppDelegate::launchOnLogin() const { return VQX3Launcher::launchOnLogin(); }

void VQX3IMAppDelegate::setLaunchOnLogin(bool launch) {
    QPointer<VQX3IMAppDelegate> weak(this);
    VQX3Launcher::setLaunchOnLogin(launch, [weak](const QString& message) {
        if (weak) {
            weak->log(message);
        }
    });
}

std::shared_ptr<VQX3ProtocolHandler> VQX3IMAppDelegate::protocolHandler() const {
    return VQX3ProtocolHandler::sharedInstance();
}

// --- One portal link ------------------------------------------------------------

void VQX3IMAppDelegate::processDetails(std::function<void(const QVariantMap&)> completion) const {
    QPointer<const VQX3IMAppDelegate> weak(this);
    protocolHandler()->isRegisteredForAllSupportedURLSchemes([weak, completion = std::move(completion)](bool handler) {
        if (!weak || !completion) {
            return;
        }
        const Bundle& bundle = Bundle::mainBundle();
        const qint64 uptime = std::max<qint64>(0, weak->m_startTime.secsTo(Clock::current().now()));
        completion(
            {{QStringLiteral("BundleName"), bundle.bundleName()},
             {QStringLiteral("BundleIdentifier"), bundle.bundleIdentifier()},
             {QStringLiteral("BundleVersion"), bundle.bundleVersion()},
             {QStringLiteral("Arguments"), weak->shownArguments()},
             {QStringLiteral("StartTime"), weak->m_startTime.toLocalTime().toString(VQX3SimpleLogger::DateFormat)},
             {QStringLiteral("Uptime"), uptime},
             {QStringLiteral("LaunchOnLogin"), weak->launchOnLogin()},
             {QStringLiteral("DefaulURLHandler"), handler}});
    });
}

QString VQX3IMAppDelegate::shownArguments() const {
    const QStringList links = urlArguments(m_arguments);
    QStringList shown;
    for (const QString& argument : m_arguments) {
        shown.append(links.contains(argument) ? linkLogDescription(argument) : maskedSessionID(argument));
    }
    return shown.join(QLatin1Char(' '));
}

void VQX3IMAppDelegate::process(const QUrl& url) {
    // Whether the program is the scheme's default handler comes from the desktop, later.
    QPointer<VQX3IMAppDelegate> weak(this);
    processDetails([weak, url](const QVariantMap& details) {
        if (weak) {
            weak->processWithDetails(url, details);
        }
    });
}

void VQX3IMAppDelegate::processWithDetails(const QUrl& url, const QVariantMap& details) {
    try {
        log(cocoaFormat("Process details:\n%@\n", details));
        if (!load()) {
            return;
        }
        const std::optional<QVariantMap> link = parse(url);
        const QString info = m_configuration->getClientInfoJSONWithSkipSearch(!m_searchForVornuLorimel);
        if (!link || info.isNull()) {
            return;
        }
        sendRequest(link->value(PortalURIKey).toString(), link->value(SessionIDKey).toString(), info);
    } catch (const std::exception& exception) {
        log(cocoaFormat("Caught exception %@ - %@", typeid(exception).name(), exception.what()));
    }
}

bool VQX3IMAppDelegate::load() {
    if (!m_configuration->loadFromFile()) {
        return false;
    }
    const QString directory = m_configuration->logDirectory();
    QString path = directory.isEmpty() ? QString() : logPath(directory, false);
    if (!path.isEmpty() && path != m_logger->path()) {
        path = logPath(directory, true);
    }
    m_logger->setPath(path);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(LogDirectoryKey, directory);
    defaults.synchronize();
    return true;
}

std::optional<QVariantMap> VQX3IMAppDelegate::parse(const QUrl& url) {
    const QString received = url.toString(QUrl::FullyEncoded);
    const auto fail = [this](const QString& parameter, const QString& shown) {
        log(cocoaFormat("Parsing failed: Parameter %@ not found in URL: %@", parameter, linkLogDescription(shown)));
        return std::nullopt;
    };
    // The portal address is everything after "portalURI" and the one character that
    // follows it. It is decoded once when the link carries it encoded (its query
    // separator escaped); an address whose query shows as it stands keeps its own
    // escapes, so an escaped "&" or "=" inside one of its values stays a value.
    QString text = received;
    qsizetype found = text.indexOf(PortalURIKey);
    if (found < 0) {
        text = QUrl::fromPercentEncoding(received.toUtf8());
        found = text.indexOf(PortalURIKey);
    }
    if (found < 0) {
        return fail(PortalURIKey, received);
    }
    qsizetype start = found + PortalURIKey.size();
    start += text.mid(start, 3).compare(QLatin1String("%3D"), Qt::CaseInsensitive) == 0 ? 3 : 1;
    if (start >= text.size()) {
        return fail(PortalURIKey, received);
    }
    QString portal = text.mid(start);
    if (!portal.contains(QLatin1Char('?'))) {
        portal = QUrl::fromPercentEncoding(portal.toUtf8());
    }
    // The query ends where the fragment starts; the fragment is no part of a value.
    static const QRegularExpression separators(QStringLiteral("[?&]"));
    const QStringList pieces = portal.left(portal.indexOf(QLatin1Char('#'))).split(separators);
    if (pieces.size() < 2) {
        return fail(SessionIDKey, portal);
    }
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringList parts = pieces.at(i).split(QLatin1Char('='));
        if (parts.size() == 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty() && parts.at(0) == SessionIDKey) {
            return QVariantMap{{PortalURIKey, portal}, {SessionIDKey, QUrl::fromPercentEncoding(parts.at(1).toUtf8())}};
        }
    }
    return fail(SessionIDKey, portal);
}

QString VQX3IMAppDelegate::escape(const QString& text) const {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, m_allowedCharacters));
}

QString VQX3IMAppDelegate::generateUUIDString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QByteArray> VQX3IMAppDelegate::dataFromPayload(const std::optional<QVariantMap>& payload) {
    if (!payload) {
        return std::nullopt;
    }
    QVariantMap shown = *payload;
    if (shown.contains(SessionIDKey)) {
        shown.insert(SessionIDKey, Masked);
    }
    log(cocoaFormat("Payload:\n%@\n", shown));
    QStringList pairs;
    for (auto it = payload->cbegin(); it != payload->cend(); ++it) {
        pairs.append(escape(it.key()) + QLatin1Char('=') + escape(it.value().toString()));
    }
    const QString encoded = pairs.join(QLatin1Char('&'));
    log(cocoaFormat("Payload string: %@", maskedSessionID(encoded)));
    return encoded.toUtf8();
}

void VQX3IMAppDelegate::sendRequest(const QString& portalURI, const QString& sessionID, const QString& data) {
    if (portalURI.isEmpty()) {
        log(QStringLiteral("Request failed with error: Portal URL is empty"));
        return;
    }
    if (sessionID.isEmpty()) {
        log(QStringLiteral("Request failed with error: Session ID is empty"));
        return;
    }
    if (data.isEmpty()) {
        log(QStringLiteral("Request failed with error: Data is empty"));
        return;
    }
    // The client information goes only to a portal reached over TLS.
    const QUrl portal(portalURI, QUrl::StrictMode);
    if (!portal.isValid() || portal.scheme() != QLatin1String("https") || portal.host().isEmpty()) {
        log(cocoaFormat("Request refused: the portal address is not a valid https address: %@",
                        linkLogDescription(portalURI)));
        return;
    }
    // ... and only to the meeting portal the application is provisioned with, as the
    // application itself checks a portal's links.
    const QString configuredHost = m_configuration ? m_configuration->portalHost() : QString();
    if (configuredHost.isEmpty() || portal.host().compare(configuredHost, Qt::CaseInsensitive) != 0) {
        log(cocoaFormat("Request refused: %@ is not the configured meeting portal (%@)", portal.host(),
                        configuredHost.isEmpty() ? QStringLiteral("none is configured") : configuredHost));
        return;
    }
    const std::optional<QByteArray> body =
        dataFromPayload(QVariantMap{{QStringLiteral("data"), data},
                                    {SessionIDKey, sessionID},
                                    {QStringLiteral("command"), QStringLiteral("set_data")}});
    QNetworkRequest request(portal);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setTransferTimeout(RequestTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QString requestID = generateUUIDString();
    log(cocoaFormat("Sending POST request %@ to: %@", requestID, linkLogDescription(portalURI)));
    QNetworkReply* reply = m_network->post(request, body.value_or(QByteArray()));
    QPointer<VQX3IMAppDelegate> weak(this);
    connect(reply, &QNetworkReply::finished, reply, [weak, reply, requestID] {
        reply->deleteLater();
        if (!weak) {
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            const qint64 code = status.toLongLong();
            if (code == 200) {
                weak->log(
                    cocoaFormat("Request %@ has been successfully sent with HTTP status code: %ld", requestID, code));
            } else {
                weak->log(cocoaFormat("Request %@ failed with HTTP status code: %ld", requestID, code));
                const QByteArray response = reply->readAll();
                if (!response.isEmpty()) {
                    weak->log(cocoaFormat("Request %@ response data: %@", requestID,
                                          maskedSessionID(QString::fromUtf8(response))));
                }
            }
        } else if (reply->error() != QNetworkReply::NoError) {
            // Qt's error texts name the address: it shows as every logged link does.
            QString error = reply->errorString();
            const QUrl address = reply->request().url();
            for (const QString& form :
                 {address.toString(QUrl::FullyEncoded), address.toString(), address.toDisplayString()}) {
                if (!form.isEmpty()) {
                    error.replace(form, linkLogDescription(address.toString(QUrl::FullyEncoded)));
                }
            }
            weak->log(cocoaFormat("Request %@ failed with error: %@", requestID, maskedSessionID(error)));
        } else {
            weak->log(cocoaFormat("Request %@ has been successfully sent", requestID));
        }
        emit weak->requestFinished(requestID);
    });
}
