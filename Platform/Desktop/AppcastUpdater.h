#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class AppcastUpdater;

// One update of an appcast feed (an RSS item with an enclosure).
struct AppcastItem {
    QString title;
    QString versionString;        // the enclosure's "version" attribute, compared between items
    QString displayVersionString; // "shortVersionString", for people; the version when absent
    QString minimumSystemVersion;
    QString operatingSystem; // the enclosure's "os" attribute; empty when absent
    QString itemDescription; // the release notes, as the feed gives them
    QUrl releaseNotesURL;
    QUrl infoURL; // the item's link
    QUrl fileURL; // the enclosure's address
    QStringList tags;
    QVariantMap propertiesDictionary;

    bool isEmpty() const { return versionString.isEmpty(); }
};

// What the updater asks and tells its delegate; every operation has a default.
class AppcastUpdaterDelegate {
public:
    virtual ~AppcastUpdaterDelegate() = default;
    // The feed to load; empty when there is none.
    virtual QString feedURLStringForUpdater(AppcastUpdater&) { return QString(); }
    // The update to offer of a loaded feed; an empty item for none.
    virtual AppcastItem bestValidUpdateInAppcast(const QList<AppcastItem>&, AppcastUpdater&) { return {}; }
    virtual void updaterDidFinishLoadingAppcast(AppcastUpdater&, const QList<AppcastItem>&) {}
    // userInitiated: a check the user asked for (checkForUpdates), not a background one.
    virtual void updaterDidFindValidUpdate(AppcastUpdater&, const AppcastItem&, bool /*userInitiated*/) {}
    virtual void updaterDidNotFindUpdate(AppcastUpdater&, bool /*userInitiated*/) {}
    virtual void updaterDidAbortWithError(AppcastUpdater&, const QString& /*errorMessage*/, bool /*userInitiated*/) {}
};

// Checks an appcast feed over HTTPS. It never downloads or runs an update: on this
// platform installing is the package manager's work, so a found update is only
// reported. TLS peers are always verified; extra trusted certificates may be added
// (a private deployment's own authority), never verification turned off. Plain http
// feeds are refused. Requests time out; results come later on the main thread.
class AppcastUpdater : public QObject {
public:
    inline static const QString LastCheckDateKey = QStringLiteral("VQX3AppcastUpdaterLastCheckDate");
    static constexpr int TransferTimeoutMs = 30000;
    static constexpr qint64 MaximumFeedBytes = 4 * 1024 * 1024;

    AppcastUpdater();
    ~AppcastUpdater() override;

    static std::shared_ptr<AppcastUpdater> sharedUpdater();

    void setDelegate(std::weak_ptr<AppcastUpdaterDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<AppcastUpdaterDelegate> delegate() const { return m_delegate.lock(); }

    double updateCheckInterval() const { return m_updateCheckInterval; }
    void setUpdateCheckInterval(double seconds) { m_updateCheckInterval = seconds; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecks; }
    void setAutomaticallyChecksForUpdates(bool automatic) { m_automaticallyChecks = automatic; }
    // The last finished check, kept in the user defaults; invalid before the first one.
    QDateTime lastUpdateCheckDate() const;

    void addTrustedCertificates(const QList<QSslCertificate>& certificates);

    void checkForUpdates();
    void checkForUpdatesInBackground();
    bool isChecking() const { return m_reply != nullptr; }

    // The items of an RSS appcast, in feed order; nullopt with the reason when the text
    // is not one.
    static std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& data, QString* errorMessage = nullptr);
    // Negative, zero or positive as a is older than, the same as or newer than b:
    // numbers compare as numbers, other text as text, "1.2" equals "1.2.0".
    static int compareVersions(const QString& a, const QString& b);

private:
    void check(bool userInitiated);
    void finish(QNetworkReply* reply, bool userInitiated);

    std::weak_ptr<AppcastUpdaterDelegate> m_delegate;
    double m_updateCheckInterval = 0;
    bool m_automaticallyChecks = false;
    QList<QSslCertificate> m_trusted;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QNetworkReply* m_reply = nullptr;
};
