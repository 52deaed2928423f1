#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class VQX3ProtocolHandler;
class VQX3PublishedConfiguration;
class VQX3SimpleLogger;

// The install manager: keeps itself in the login items, is the handler of its URL
// scheme, and answers every meeting-portal link with one form-encoded POST of the
// client information that the application publishes.
class VQX3IMAppDelegate : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3IMAppDelegate");
    inline static const QString LogDirectoryKey = QStringLiteral("LogDirectory");
    inline static const QString DontSearchArgument = QStringLiteral("dont-search-for-vornu-lorimel");
    inline static const QString DontAddToLoginItemsArgument = QStringLiteral("dont-add-to-login-items");
    static constexpr int RequestTimeoutMs = 60000;

    explicit VQX3IMAppDelegate(QObject* parent = nullptr);
    ~VQX3IMAppDelegate() override;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching(const QStringList& arguments);
    void applicationWillTerminate();

    QString logPath(const QString& folder, bool create) const;
    bool launchOnLogin() const;
    void setLaunchOnLogin(bool launch);
    std::shared_ptr<VQX3ProtocolHandler> protocolHandler() const;

    // Answers the link once the process details are known (the desktop tells later
    // whether the program is the scheme's default handler).
    void process(const QUrl& url);
    bool load();
    // {"portalURI", "session_id"}, or nothing when the link lacks either.
    std::optional<QVariantMap> parse(const QUrl& url);
    void sendRequest(const QString& portalURI, const QString& sessionID, const QString& data);
    // The payload in form encoding; nothing for no payload.
    std::optional<QByteArray> dataFromPayload(const std::optional<QVariantMap>& payload);
    QString escape(const QString& text) const;
    static QString generateUUIDString();

    bool searchForVornuLorimel() const { return m_searchForVornuLorimel; }
    QDateTime startTime() const { return m_startTime; }
    VQX3SimpleLogger* logger() const { return m_logger.get(); }
    VQX3PublishedConfiguration* configuration() const { return m_configuration.get(); }
    // What "terminate" does; by default the event loop ends with status 1.
    void setTerminateHandler(std::function<void()> handler) { m_terminate = std::move(handler); }

    // The texts among the process arguments that are URLs of the bundle's schemes.
    static QStringList urlArguments(const QStringList& arguments);
    // The install manager's own resources (its Info.plist and desktop entry).
    static QString resourcePath();
    // A text as the log shows it: the value of every session id masked.
    static QString maskedSessionID(const QString& text);
    // A link or address as the log shows it: as the URL-scheme handler describes URLs
    // (no user info, every query value and the fragment masked); a text that is no URL
    // shows only as masked. No control character shows.
    static QString linkLogDescription(const QString& text);

signals:
    // A POST has finished, whatever its outcome.
    void requestFinished(const QString& requestID);

private:
    void log(const QString& message) const;
    void processDetails(std::function<void(const QVariantMap& details)> completion) const;
    // The process arguments as the log shows them: each link masked.
    QString shownArguments() const;
    void processWithDetails(const QUrl& url, const QVariantMap& details);

    bool m_searchForVornuLorimel = true;
    QDateTime m_startTime;
    QStringList m_arguments;
    std::unique_ptr<VQX3PublishedConfiguration> m_configuration;
    std::unique_ptr<VQX3SimpleLogger> m_logger;
    QNetworkAccessManager* m_network = nullptr;
    QByteArray m_allowedCharacters;
    std::function<void()> m_terminate;
};
