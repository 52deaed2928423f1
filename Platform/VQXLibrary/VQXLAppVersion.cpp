#include "VQXLAppVersion.h"

#include "Platform/Foundation/PropertyList.h"

#include <QFile>

VQXLAppVersion::VQXLAppVersion(QString applicationName, QString userAgentName, const QString& plistPath)
    : m_applicationName(std::move(applicationName)), m_userAgentName(std::move(userAgentName)) {
    if (!plistPath.isEmpty() && QFile::exists(plistPath)) {
        const QVariantMap info = PropertyList::readFile(plistPath).toMap();
        m_version = info.value(QStringLiteral("CFBundleShortVersionString")).toString();
        m_build = info.value(QStringLiteral("CFBundleVersion")).toString();
    }
}

QString VQXLAppVersion::userAgent() const {
    return m_userAgentName + QLatin1Char('/') + (m_version.isEmpty() ? QStringLiteral("0") : m_version);
}
