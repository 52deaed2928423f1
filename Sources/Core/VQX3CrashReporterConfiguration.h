#pragma once

#include <QString>

#include <memory>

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
    QString logDirectoryPath() const { return m_logDirectoryPath; }
    QString crashesDirectoryPath() const { return m_crashesDirectoryPath; }
    QString reportDirectoryPath() const { return m_reportDirectoryPath; }
    QString crashSupportFilename() const { return m_crashSupportFilename; }
    QString filePrefix() const { return m_filePrefix; }

    qint64 crashCount() const;
    void setCrashCount(qint64 count);
    bool isUserLogged() const;
    void setUserLogged(bool logged);

private:
    void save(const QString& key, const QVariant& value);
    QVariant value(const QString& key) const;

    qint64 m_maxNumberOfReports = 3;
    QString m_logDirectoryPath;
    QString m_crashesDirectoryPath;
    QString m_reportDirectoryPath;
    QString m_crashSupportFilename;
    QString m_filePrefix;
};
