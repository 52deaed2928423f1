#pragma once

#include <QString>

// The application's name, user-agent name and version, read from its information property list.
class VQXLAppVersion {
public:
    VQXLAppVersion(QString applicationName, QString userAgentName, const QString& plistPath);

    QString applicationName() const { return m_applicationName; }
    QString userAgentName() const { return m_userAgentName; }
    QString version() const { return m_version; }
    QString build() const { return m_build; }
    // "<user agent>/<version>".
    QString userAgent() const;

private:
    QString m_applicationName;
    QString m_userAgentName;
    QString m_version;
    QString m_build;
};
