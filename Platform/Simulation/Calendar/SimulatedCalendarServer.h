#pragma once

#include "SimulatedCalendarCertificates.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSslSocket;
class QTcpServer;
struct SimulatedCalendarConnection;

// A calendar server on the loopback interface, speaking the published SOAP form of
// Exchange Web Services over HTTPS: autodiscover (GetUserSettings), GetFolder,
// FindFolder, FindItem with a calendar view, GetItem, Subscribe, GetStreamingEvents
// (a chunked stream that stays open, with keep-alives while it is idle, until the
// connection time-out it was asked for ends it), Unsubscribe and the mail add-in operations.
// It asks for Basic credentials when accounts are set, and its control API makes it
// fail, delay, redirect and cut the stream. Tests and the demo deployment use it.
class SimulatedCalendarServer : public QObject {
public:
    struct Attendee {
        QString email;
        QString name;
        QString response = QStringLiteral("NoResponseReceived");
    };
    struct Meeting {
        QString id;
        QString changeKey;
        QString calendarId;
        QString type = QStringLiteral("Single");
        QDateTime start;
        QDateTime end;
        QString subject;
        QString location;
        QString body;
        bool allDay = false;
        bool cancelled = false;
        Attendee organizer;
        QList<Attendee> required;
        QList<Attendee> optional;
    };
    struct Calendar {
        QString id;
        QString changeKey;
        QString name;
    };
    // What one autodiscover address answers.
    struct AutodiscoverAnswer {
        enum Kind { Settings, RedirectUrl, RedirectAddress, Error } kind = Settings;
        QString target; // the redirect's URL or address; the error's code name
        QString version = QStringLiteral("Exchange2013_SP1");
        QUrl internalURL;
        QUrl externalURL;
    };
    // A one-time failure of an operation: an HTTP status with a body, or a response
    // code in the SOAP answer.
    struct Failure {
        int httpStatus = 0;
        QByteArray body;
        QString responseCode;
    };

    explicit SimulatedCalendarServer(QObject* parent = nullptr);
    ~SimulatedCalendarServer() override;

    // Listens on 127.0.0.1 (port 0: any free one) with a new certificate.
    bool listen(quint16 port = 0,
                const SimulatedCalendarCertificates& certificates = SimulatedCalendarCertificates::make());
    quint16 port() const;
    // Stops listening and drops every connection, as a server that went down; restart
    // listens again on the same port with the same certificate.
    void stop();
    bool restart();
    bool isListening() const { return m_server != nullptr; }
    QSslCertificate authority() const { return m_certificates.authority; }
    QUrl URL(const QString& path, const QString& host = QStringLiteral("localhost")) const;
    QUrl servicesURL() const { return URL(QStringLiteral("/EWS/Exchange.asmx")); }

    // --- Accounts ------------------------------------------------------------------
    // With at least one account every request needs Basic credentials of one.
    void addAccount(const QString& username, const QString& password);
    void setServerVersion(const QString& version) { m_serverVersion = version; }
    // The WWW-Authenticate challenge of a refused request ("Basic realm=\"calendar\"").
    void setAuthenticationChallenge(const QByteArray& challenge) { m_challenges = {challenge}; }
    // Several challenges, each in a WWW-Authenticate header of its own, in this order.
    void setAuthenticationChallenges(const QList<QByteArray>& challenges) { m_challenges = challenges; }

    // --- The mailbox ---------------------------------------------------------------
    void addCalendar(const Calendar& calendar, bool main = false);
    void addMeeting(const Meeting& meeting);
    // A new change key for the meeting; the open streams hear of it. False when unknown.
    bool modifyMeeting(const QString& id, const std::function<void(Meeting&)>& change);
    void createMeeting(const Meeting& meeting);
    bool deleteMeeting(const QString& id);
    std::optional<Meeting> meeting(const QString& id) const;
    QList<Calendar> calendars() const { return m_calendars; }

    // --- The mail add-in side of the mailbox -------------------------------------------
    // A hidden settings item, with its settings property as stored (decoded).
    struct SettingsItem {
        QString id;
        QString changeKey;
        QString itemClass;
        QByteArray property;
    };
    // An installed add-in, read from the manifest that installed it.
    struct InstalledApp {
        QString id;
        QString version;
        QString displayName;
        QByteArray manifest;
    };
    QString addSettingsItem(const QString& itemClass, const QByteArray& property);
    QList<SettingsItem> settingsItems() const { return m_settingsItems; }
    void removeSettingsItems() { m_settingsItems.clear(); }
    QList<InstalledApp> installedApps() const { return m_apps; }
    // Installs as InstallApp would; false when the manifest names no Id and Version.
    bool installApp(const QByteArray& manifest);
    // A document answered to a GET of the path (an add-in manifest), without credentials.
    void setDocument(const QString& path, const QByteArray& document) { m_documents.insert(path, document); }

    // --- Control -------------------------------------------------------------------
    void setAutodiscoverAnswer(const QString& path, const AutodiscoverAnswer& answer);
    // An HTTP redirect of every request to the path.
    void setHttpRedirect(const QString& path, const QUrl& target, int status = 302);
    void failNext(const QString& operation, const Failure& failure);
    void setDelay(const QString& operation, int milliseconds);
    // Streams: each event document is written in pieces of these sizes (the rest in
    // one), with a pause between them, so that reads end inside documents.
    void setStreamChunkSizes(const QList<int>& sizes) { m_chunkSizes = sizes; }
    // Streams: a stream with nothing to say sends a keep-alive document (status "OK",
    // no notifications) after this many milliseconds of silence; 0 sends none. Streams
    // opened later take the value.
    static constexpr int StreamKeepAliveMs = 40'000;
    void setStreamKeepAlive(int milliseconds) { m_keepAliveMs = milliseconds; }
    // The length of one minute of a stream's connection time-out (a test shortens it).
    void setStreamMinute(int milliseconds) { m_streamMinuteMs = milliseconds; }
    // The open streams stop sending keep-alives: a connection that went silent.
    void silenceStreams();
    int keepAliveCount() const { return m_keepAlives; }
    // Sends every open stream a notification with these events now.
    void notifyStreams(const QList<std::pair<QString, Meeting>>& events);
    // Ends the open streams with status "Closed", or cuts their connections.
    void closeStreams();
    void cutStreams();
    int openStreamCount() const;

    int requestCount(const QString& operation) const { return m_requestCounts.value(operation); }
    QStringList requestedPaths() const { return m_paths; }
    QList<QByteArray> requestBodies(const QString& operation) const { return m_bodies.value(operation); }
    QString lastAuthorizedUser() const { return m_lastUser; }

private:
    void incoming(QSslSocket* socket);
    void readFrom(const std::shared_ptr<SimulatedCalendarConnection>& connection);
    void handle(const std::shared_ptr<SimulatedCalendarConnection>& connection, const QByteArray& method,
                const QString& path, const QHash<QByteArray, QByteArray>& headers, const QByteArray& body);
    void answer(const std::shared_ptr<SimulatedCalendarConnection>& connection, const QString& operation,
                const QString& path, const QByteArray& body);
    void write(const std::shared_ptr<SimulatedCalendarConnection>& connection, int status, const QByteArray& body,
               const QList<std::pair<QByteArray, QByteArray>>& headers = {});
    void writeStreamDocument(const std::shared_ptr<SimulatedCalendarConnection>& connection,
                             const QByteArray& document);
    void openStream(const std::shared_ptr<SimulatedCalendarConnection>& connection, int connectionTimeoutMinutes);
    void closeStream(const std::shared_ptr<SimulatedCalendarConnection>& connection);
    QByteArray streamStatusDocument(const QString& status) const;
    QString nextChangeKey();

    QByteArray autodiscoverAnswer(const QString& path, const QByteArray& body) const;
    QByteArray getFolder(const QByteArray& body) const;
    QByteArray findFolder() const;
    QByteArray findItem(const QByteArray& body) const;
    QByteArray getItem(const QByteArray& body) const;
    QByteArray subscribe(const QByteArray& body);
    QByteArray simpleAnswer(const QString& operation) const;
    QByteArray mailboxAnswer(const QString& operation, const QByteArray& body);

    QTcpServer* m_server = nullptr;
    quint16 m_stoppedPort = 0;
    SimulatedCalendarCertificates m_certificates;
    QHash<QString, QString> m_accounts;
    QString m_serverVersion = QStringLiteral("Exchange2013_SP1");
    QList<QByteArray> m_challenges{"Basic realm=\"calendar\""};
    QList<Calendar> m_calendars;
    QString m_mainCalendar;
    QList<Meeting> m_meetings;
    QHash<QString, AutodiscoverAnswer> m_autodiscover;
    QHash<QString, std::pair<QUrl, int>> m_httpRedirects;
    QHash<QString, QList<Failure>> m_failures;
    QHash<QString, int> m_delays;
    QList<int> m_chunkSizes;
    int m_keepAliveMs = StreamKeepAliveMs;
    int m_streamMinuteMs = 60'000;
    int m_keepAlives = 0;
    QSet<QString> m_subscriptions;
    QList<std::shared_ptr<SimulatedCalendarConnection>> m_connections;
    QHash<QString, int> m_requestCounts;
    QHash<QString, QList<QByteArray>> m_bodies;
    QStringList m_paths;
    QString m_lastUser;
    int m_changeCounter = 0;
    QList<SettingsItem> m_settingsItems;
    QList<InstalledApp> m_apps;
    QHash<QString, QByteArray> m_documents;
    int m_itemCounter = 0;
};
