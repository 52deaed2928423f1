#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

// What the application publishes about itself for the install manager: a property
// list in the configuration folder, named after the application group's identifier,
// with one member "PublishedConfiguration". Both programs read and write it only
// through this class. Every message goes through the logger callback.
class VQX3PublishedConfiguration {
public:
    using LoggerBlock = std::function<void(const QString& message)>;

    inline static const QString ClassName = QStringLiteral("VQX3PublishedConfiguration");
    // The identifier that both programs share; it names the file.
    inline static const QString ApplicationGroupIdentifier = QStringLiteral("com.vornu.lorimel.shared");
    inline static const QString RootKey = QStringLiteral("PublishedConfiguration");
    inline static const QString AppNameKey = QStringLiteral("AppName");
    inline static const QString AppVersionKey = QStringLiteral("AppVersion");
    inline static const QString SIPDomainKey = QStringLiteral("SIPDomain");
    inline static const QString LogDirectoryKey = QStringLiteral("LogDirectory");
    inline static const QString ExecutablePathKey = QStringLiteral("ExecutablePath");
    inline static const QString VideoCapableKey = QStringLiteral("VideoCapable");
    inline static const QString RazuruCapableKey = QStringLiteral("RazuruCapable");
    inline static const QString SIPReadyKey = QStringLiteral("SIPReady");
    inline static const QString IsRazuRuOnlyKey = QStringLiteral("isRazuRuOnly");
    inline static const QString IsTemporaryKey = QStringLiteral("isTemporary");
    // The host of the provisioned meeting portal (a string, present when one is
    // provisioned): the only host the install manager posts the client information to.
    inline static const QString PortalHostKey = QStringLiteral("PortalHost");

    explicit VQX3PublishedConfiguration(LoggerBlock loggerBlock = {});

    void clear();

    QString appName() const { return m_appName.isNull() ? QString(QLatin1String("")) : m_appName; }
    void setAppName(const QString& value) { m_appName = value; }
    QString appVersion() const { return m_appVersion.isNull() ? QString(QLatin1String("")) : m_appVersion; }
    void setAppVersion(const QString& value) { m_appVersion = value; }
    QString SIPDomain() const { return m_SIPDomain.isNull() ? QString(QLatin1String("")) : m_SIPDomain; }
    void setSIPDomain(const QString& value) { m_SIPDomain = value; }
    QString logDirectory() const { return m_logDirectory.isNull() ? QString(QLatin1String("")) : m_logDirectory; }
    void setLogDirectory(const QString& value) { m_logDirectory = value; }
    QString executablePath() const { return m_executablePath.isNull() ? QString(QLatin1String("")) : m_executablePath; }
    void setExecutablePath(const QString& value) { m_executablePath = value; }
    QString portalHost() const { return m_portalHost.isNull() ? QString(QLatin1String("")) : m_portalHost; }
    void setPortalHost(const QString& value) { m_portalHost = value; }

    bool videoCapable() const { return m_videoCapable; }
    void setVideoCapable(bool value) { m_videoCapable = value; }
    bool razuruCapable() const { return m_razuruCapable; }
    void setRazuruCapable(bool value) { m_razuruCapable = value; }
    bool SIPReady() const { return m_SIPReady; }
    void setSIPReady(bool value) { m_SIPReady = value; }
    bool isRazuRuOnly() const { return m_razuRuOnly; }
    void setRazuRuOnly(bool value) { m_razuRuOnly = value; }
    bool isTemporary() const { return m_temporary; }
    void setTemporary(bool value) { m_temporary = value; }

    LoggerBlock loggerBlock() const { return m_loggerBlock; }
    void setLoggerBlock(LoggerBlock block) { m_loggerBlock = std::move(block); }

    // "<config location>/<ApplicationGroupIdentifier>.plist"; a null string when the
    // folder cannot be made.
    QString persistentFilePath() const;
    bool loadFromFile();
    bool saveToFile();
    bool removeFile();
    // After an application update: the running bundle's name and version replace the
    // published ones, and the file is written again.
    void updateVersionIfNeeded();

    QString getClientInfoJSON();
    QString getClientInfoJSONWithSkipSearch(bool skip);
    // Whether the published executable path names an existing file.
    bool findVornuLorimel() const;

    // The built-in configuration that a reader falls back to (a binary property list).
    static QByteArray defaultConfigurationData();

private:
    void log(const QString& message) const;
    QVariantMap dictionary() const;

    LoggerBlock m_loggerBlock;
    QString m_appName;
    QString m_appVersion;
    QString m_SIPDomain;
    QString m_logDirectory;
    QString m_executablePath;
    QString m_portalHost;
    bool m_videoCapable = false;
    bool m_razuruCapable = false;
    bool m_SIPReady = false;
    bool m_razuRuOnly = true;
    bool m_temporary = false;
};
