#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class VQXLXSDConfigurationSection;

// The folders and file names that crash reports use, the support contact, and the
// persistent facts of crash-support.plist (crashes before sign-in, signed in now).
class VQX3CrashReporterConfiguration {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CrashReporterConfiguration");
    inline static const QString SupportFileName = QStringLiteral("support.plist");
    inline static const QString CrashSupportFileName = QStringLiteral("crash-support.plist");
    inline static const QString CrashesKey = QStringLiteral("crashes");
    inline static const QString UserLoggedKey = QStringLiteral("userLogged");
    inline static const QString SupportEmailKey = QStringLiteral("email");
    inline static const QString SupportUrlKey = QStringLiteral("url");

    // The defaults: the library's log, crash and report folders and the
    // application-support folder.
    static std::shared_ptr<VQX3CrashReporterConfiguration> initWithDefaults();

    // Rewrites support.plist in the library's crash folder from the administration
    // section (its "supportEmail" and "supportUrl"); nullptr clears the contact.
    static void updateSupportContactInformation(const std::shared_ptr<VQXLXSDConfigurationSection>& administration);

    qint64 maxNumberOfReports() const { return m_maxNumberOfReports; }
    void setMaxNumberOfReports(qint64 count) { m_maxNumberOfReports = count; }
    bool sendEnvironmentSpecification() const { return m_sendEnvironmentSpecification; }
    void setSendEnvironmentSpecification(bool send) { m_sendEnvironmentSpecification = send; }
    QString logDirectoryPath() const { return m_logDirectoryPath; }
    void setLogDirectoryPath(const QString& path) { m_logDirectoryPath = path; }
    QString crashesDirectoryPath() const { return m_crashesDirectoryPath; }
    void setCrashesDirectoryPath(const QString& path) { m_crashesDirectoryPath = path; }
    QString reportDirectoryPath() const { return m_reportDirectoryPath; }
    void setReportDirectoryPath(const QString& path) { m_reportDirectoryPath = path; }
    QString supportDirectoryPath() const { return m_supportDirectoryPath; }
    void setSupportDirectoryPath(const QString& path) { m_supportDirectoryPath = path; }
    // Where the crash capture keeps the file of the running process (the library's
    // crash folder).
    QString captureDirectoryPath() const { return m_captureDirectoryPath; }
    void setCaptureDirectoryPath(const QString& path) { m_captureDirectoryPath = path; }
    QString crashSupportFilename() const { return m_crashSupportFilename; }
    void setCrashSupportFilename(const QString& path) { m_crashSupportFilename = path; }
    // "yyyy.MM.dd-HH.mm.ss", the time stamp in archive names.
    QString dateFormat() const { return m_dateFormat; }
    void setDateFormat(const QString& format) { m_dateFormat = format; }
    QString filePrefix() const { return m_filePrefix; }
    void setFilePrefix(const QString& prefix) { m_filePrefix = prefix; }
    QString supportEmailAddress() const { return m_supportEmailAddress; }
    void setSupportEmailAddress(const QString& address) { m_supportEmailAddress = address; }
    QString supportEmailSubject() const { return m_supportEmailSubject; }
    void setSupportEmailSubject(const QString& subject) { m_supportEmailSubject = subject; }
    QString supportEmailBody() const { return m_supportEmailBody; }
    void setSupportEmailBody(const QString& body) { m_supportEmailBody = body; }
    QString supportUrl() const { return m_supportUrl; }
    void setSupportUrl(const QString& url) { m_supportUrl = url; }
    // Name to version text: the program and each library it is built with.
    QMap<QString, QString> versions() const { return m_versions; }
    void setVersions(const QMap<QString, QString>& versions) { m_versions = versions; }

    // The content of crash-support.plist, read on first use; "userLogged" and
    // "crashes" are always present.
    QVariantMap crashSupportDictionary() const;
    // Writes the dictionary atomically when it has an entry; false when not written.
    bool saveCrashSupportFile();

    qint64 crashCount() const;
    void setCrashCount(qint64 count);
    bool isUserLogged() const;
    void setUserLogged(bool logged);

private:
    void save(const QString& key, const QVariant& value);
    QVariant value(const QString& key) const;
    void loadIfNeeded() const;

    qint64 m_maxNumberOfReports = 3;
    bool m_sendEnvironmentSpecification = true;
    QString m_logDirectoryPath;
    QString m_crashesDirectoryPath;
    QString m_reportDirectoryPath;
    QString m_supportDirectoryPath;
    QString m_captureDirectoryPath;
    QString m_crashSupportFilename;
    QString m_dateFormat = QStringLiteral("yyyy.MM.dd-HH.mm.ss");
    QString m_filePrefix;
    QString m_supportEmailAddress;
    QString m_supportEmailSubject;
    QString m_supportEmailBody;
    QString m_supportUrl;
    QMap<QString, QString> m_versions;
    mutable std::optional<QVariantMap> m_crashSupportDictionary;
};
