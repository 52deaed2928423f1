#include "VQX3CrashReporterConfiguration.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLVersion.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Platform/VornuKexcore/Media/KXMediaCaptureVersion.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Platform/Tovrel/RZTovrelVersion.h"
#include "Sources/Core/VQX3CrashReporter.h"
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
    configuration->m_supportDirectoryPath = VQX3FileManager::supportDirectoryPath();
    configuration->m_captureDirectoryPath = VQXLClient::crashDirectoryPath();
    configuration->m_filePrefix = VQX3DeviceData::sharedInstance()->appVersion()->applicationName();
    configuration->m_supportEmailSubject =
        VQX3LocalizedString("VQX3CrashReporterConfiguration.supportEmailSubject", "Vornu Lorimel Problem Report");
    configuration->m_supportEmailBody =
        VQX3LocalizedString("VQX3CrashReporterConfiguration.supportEmailBody",
                            "Please provide any steps necessary to reproduce the problem...");
    // The support site is a setting of the deployment; there is no built-in address.
    configuration->m_supportUrl = VQX3LocalizedString("VQX3CrashReporterConfiguration.supportUrl", "");
    configuration->m_versions = {
        {QStringLiteral("Vornu Lorimel"), Bundle::mainBundle().bundleVersion()},
        {QStringLiteral("Vornu Kexcore"), KXClient::versionString()},
        {QStringLiteral("VQX Library"), VQXLVersion::version()},
        {QStringLiteral("Utilities library (KXULogger)"), KXULoggerVersion::version()},
        {QStringLiteral("Utilities library (KXUAnalytics)"), KXUAnalyticsVersion::version()},
        {QStringLiteral("Utilities library (KXMediaCapture)"), KXMediaCaptureVersion::version()},
        {QStringLiteral("Tovrel"), QString::asprintf("%f", TovrelVersionNumber)},
        {QStringLiteral("Media Engine"), KXMediaServicesInstance::versionString()},
    };
    const QVariantMap support =
        PropertyList::readFile(QDir(VQXLClient::crashDirectoryPath()).filePath(SupportFileName)).toMap();
    if (support.contains(SupportEmailKey)) {
        configuration->m_supportEmailAddress = support.value(SupportEmailKey).toString();
    }
    if (support.contains(SupportUrlKey)) {
        configuration->m_supportUrl = support.value(SupportUrlKey).toString();
    }
    return configuration;
}

void VQX3CrashReporterConfiguration::updateSupportContactInformation(
    const std::shared_ptr<VQXLXSDConfigurationSection>& administration) {
    const QString path = QDir(VQXLClient::crashDirectoryPath()).filePath(SupportFileName);
    QFile::remove(path);
    QVariantMap contact;
    const QString email = administration ? administration->stringValue(QStringLiteral("supportEmail")) : QString();
    const QString url = administration ? administration->stringValue(QStringLiteral("supportUrl")) : QString();
    if (!email.isEmpty()) {
        contact.insert(SupportEmailKey, email);
    }
    if (!url.isEmpty()) {
        contact.insert(SupportUrlKey, url);
    }
    if (auto reporter = VQX3CrashReporter::instance()) {
        reporter->setSupportEmailAddress(email.isEmpty() ? QString() : email);
        reporter->setSupportURL(url.isEmpty() ? VQX3LocalizedString("VQX3CrashReporterConfiguration.supportUrl", "")
                                              : url);
    }
    if (!contact.isEmpty() &&
        (!QDir().mkpath(VQXLClient::crashDirectoryPath()) || !PropertyList::writeFile(path, contact))) {
        SystemLog::writeWithConsoleCopy(
            cocoaFormat(QStringLiteral("[%@] Cannot write the support contact to %@"), ClassName, path));
    }
}

void VQX3CrashReporterConfiguration::loadIfNeeded() const {
    if (m_crashSupportDictionary) {
        return;
    }
    QVariantMap dictionary = PropertyList::readFile(m_crashSupportFilename).toMap();
    if (!dictionary.contains(UserLoggedKey)) {
        dictionary.insert(UserLoggedKey, false);
    }
    if (!dictionary.contains(CrashesKey)) {
        dictionary.insert(CrashesKey, 0);
    }
    m_crashSupportDictionary = dictionary;
}

QVariantMap VQX3CrashReporterConfiguration::crashSupportDictionary() const {
    loadIfNeeded();
    return *m_crashSupportDictionary;
}

bool VQX3CrashReporterConfiguration::saveCrashSupportFile() {
    loadIfNeeded();
    if (m_crashSupportDictionary->isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(m_crashSupportFilename).absolutePath());
    if (!PropertyList::writeFile(m_crashSupportFilename, *m_crashSupportDictionary)) {
        SystemLog::writeWithConsoleCopy(
            cocoaFormat(QStringLiteral("[%@] Cannot write %@"), ClassName, m_crashSupportFilename));
        return false;
    }
    return true;
}

QVariant VQX3CrashReporterConfiguration::value(const QString& key) const {
    loadIfNeeded();
    return m_crashSupportDictionary->value(key);
}

void VQX3CrashReporterConfiguration::save(const QString& key, const QVariant& value) {
    loadIfNeeded();
    m_crashSupportDictionary->insert(key, value);
    saveCrashSupportFile();
}

qint64 VQX3CrashReporterConfiguration::crashCount() const { return value(CrashesKey).toLongLong(); }

void VQX3CrashReporterConfiguration::setCrashCount(qint64 count) { save(CrashesKey, count); }

bool VQX3CrashReporterConfiguration::isUserLogged() const { return value(UserLoggedKey).toBool(); }

void VQX3CrashReporterConfiguration::setUserLogged(bool logged) { save(UserLoggedKey, logged); }
