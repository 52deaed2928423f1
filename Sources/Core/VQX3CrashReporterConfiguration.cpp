#include "VQX3CrashReporterConfiguration.h"

#include "Platform/Foundation/PropertyList.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Core/VQX3FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

std::shared_ptr<VQX3CrashReporterConfiguration> VQX3CrashReporterConfiguration::initWithDefaults() {
    auto configuration = std::make_shared<VQX3CrashReporterConfiguration>();
    configuration->m_logDirectoryPath = VQXLClient::logDirectoryPath();
    configuration->m_crashesDirectoryPath = QDir(configuration->m_logDirectoryPath).filePath(QStringLiteral("crashes"));
    configuration->m_reportDirectoryPath = VQXLClient::reportDirectoryPath();
    configuration->m_crashSupportFilename =
        QDir(VQX3FileManager::supportDirectoryPath()).filePath(CrashSupportFileName);
    configuration->m_filePrefix = VQX3DeviceData::sharedInstance()->appVersion()->applicationName();
    return configuration;
}

void VQX3CrashReporterConfiguration::updateSupportContactInformation(
    const std::shared_ptr<VQXLXSDConfigurationSection>& administration) {
    const QString path = QDir(VQXLClient::crashDirectoryPath()).filePath(SupportFileName);
    QFile::remove(path);
    QVariantMap contact;
    if (administration) {
        const QString email = administration->stringValue(QStringLiteral("supportEmail"));
        const QString url = administration->stringValue(QStringLiteral("supportUrl"));
        if (!email.isEmpty()) {
            contact.insert(SupportEmailKey, email);
        }
        if (!url.isEmpty()) {
            contact.insert(SupportUrlKey, url);
        }
    }
    if (!contact.isEmpty() &&
        (!QDir().mkpath(VQXLClient::crashDirectoryPath()) || !PropertyList::writeFile(path, contact))) {
        VQX3Log::error("[%@] Cannot write the support contact to %@", ClassName, path);
    }
}

QVariant VQX3CrashReporterConfiguration::value(const QString& key) const {
    return PropertyList::readFile(m_crashSupportFilename).toMap().value(key);
}

void VQX3CrashReporterConfiguration::save(const QString& key, const QVariant& value) {
    QVariantMap dictionary = PropertyList::readFile(m_crashSupportFilename).toMap();
    dictionary.insert(key, value);
    QDir().mkpath(QFileInfo(m_crashSupportFilename).absolutePath());
    if (!PropertyList::writeFile(m_crashSupportFilename, dictionary)) {
        VQX3Log::error("[%@] Cannot write %@", ClassName, m_crashSupportFilename);
    }
}

qint64 VQX3CrashReporterConfiguration::crashCount() const { return value(CrashesKey).toLongLong(); }

void VQX3CrashReporterConfiguration::setCrashCount(qint64 count) { save(CrashesKey, count); }

bool VQX3CrashReporterConfiguration::isUserLogged() const { return value(UserLoggedKey).toBool(); }

void VQX3CrashReporterConfiguration::setUserLogged(bool logged) { save(UserLoggedKey, logged); }
