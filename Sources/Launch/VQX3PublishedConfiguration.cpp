/*
 * Keeps a small set of published values in memory and moves them between a property list on disk
 * and a JSON text. Loading takes the map under RootKey, or the built-in configuration when there
 * is none, and overwrites the fields; saving builds such a map from them. The JSON methods and
 * updateVersionIfNeeded load first, so values given to the setters must be saved before those
 * calls or the load replaces them.
 */
#include "VQX3PublishedConfiguration.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// "AppName" "Vornu Lorimel 3.6.4", "AppVersion" "3.6.4.31.3", "VideoCapable" and
// "RazuruCapable" true, "SIPReady" false, "isRazuRuOnly" true, "isTemporary" false.
const char DefaultConfiguration[] =
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd7\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0a\x0a\x0b\x57\x41\x70\x70\x4e"
    "\x61\x6d\x65\x5a\x41\x70\x70\x56\x65\x72\x73\x69\x6f\x6e\x5d\x52\x61\x7a\x75\x72\x75\x43\x61\x70\x61\x62\x6c\x65"
    "\x58\x53\x49\x50\x52\x65\x61\x64\x79\x5c\x56\x69\x64\x65\x6f\x43\x61\x70\x61\x62\x6c\x65\x5c\x69\x73\x52\x61\x7a"
    "\x75\x52\x75\x4f\x6e\x6c\x79\x5b\x69\x73\x54\x65\x6d\x70\x6f\x72\x61\x72\x79\x5f\x10\x13\x56\x6f\x72\x6e\x75\x20"
    "\x4c\x6f\x72\x69\x6d\x65\x6c\x20\x33\x2e\x36\x2e\x34\x5a\x33\x2e\x36\x2e\x34\x2e\x33\x31\x2e\x33\x09\x08\x08\x17"
    "\x1f\x2a\x38\x41\x4e\x5b\x67\x7d\x88\x89\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x0c\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x8a";

// A missing member, or one of another type such as a number, gives a null string. dictionary()
// leaves null strings out, so a member absent on load stays absent on the next save.
QString stringMember(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

VQX3PublishedConfiguration::VQX3PublishedConfiguration(LoggerBlock loggerBlock)
    : m_loggerBlock(std::move(loggerBlock)) {}

QByteArray VQX3PublishedConfiguration::defaultConfigurationData() {
    // The length is passed because the data contains zero bytes, at which a construction without
    // it would stop; the 1 taken off is the literal's own terminating zero.
    return QByteArray(DefaultConfiguration, sizeof DefaultConfiguration - 1);
}

void VQX3PublishedConfiguration::log(const QString& message) const {
    if (m_loggerBlock) {
        m_loggerBlock(message);
    }
}

// Strings become null, not just empty, so that dictionary() omits them. The flags return to the
// values of a new object; the file and the logger stay as they are.
void VQX3PublishedConfiguration::clear() {
    m_appName = m_appVersion = m_SIPDomain = m_logDirectory = m_executablePath = m_portalHost = QString();
    m_videoCapable = m_razuruCapable = m_SIPReady = m_temporary = false;
    m_razuRuOnly = true;
}

// Has a side effect even for readers: a missing folder is created, parents included. Failures are
// logged here, so callers need only test for an empty path.
QString VQX3PublishedConfiguration::persistentFilePath() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) {
        log(QStringLiteral("Failed to create persistent storage: Cannot find user preferences directory."));
        return {};
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        log(QStringLiteral(
            "Failed to create persistent storage: Expected a folder to store application logs, found a file"));
        return {};
    }
    if (!info.exists() && !QDir().mkpath(folder)) {
        log(cocoaFormat("Failed to create persistent storage: %@",
                        QStringLiteral("Cannot create the folder '%1'").arg(folder)));
        return {};
    }
    return QDir(folder).filePath(ApplicationGroupIdentifier + QStringLiteral(".plist"));
}

bool VQX3PublishedConfiguration::loadFromFile() {
    const QString path = persistentFilePath();
    QVariant member;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        member = PropertyList::readFile(path).toMap().value(RootKey);
    }
    QVariantMap stored = member.toMap();
    // The type test covers several cases at once: no path, no file, no RootKey, or one that is not
    // a map. An empty map under RootKey passes and loads as null strings and false flags.
    if (member.typeId() != QMetaType::QVariantMap) {
        log(cocoaFormat("Failed to load configuration from persistent storage: '%@'", path));
        log(QStringLiteral("Switching to default configuration"));
        const QVariant fallback = PropertyList::read(defaultConfigurationData());
        if (fallback.typeId() != QMetaType::QVariantMap) {
            log(QStringLiteral("Failed to load default configuration"));
            // Returning before the assignments leaves the fields with their previous values.
            return false;
        }
        stored = fallback.toMap();
    }
    m_appName = stringMember(stored, AppNameKey);
    m_appVersion = stringMember(stored, AppVersionKey);
    m_SIPDomain = stringMember(stored, SIPDomainKey);
    m_logDirectory = stringMember(stored, LogDirectoryKey);
    m_executablePath = stringMember(stored, ExecutablePathKey);
    m_portalHost = stringMember(stored, PortalHostKey);
    m_videoCapable = stored.value(VideoCapableKey).toBool();
    m_razuruCapable = stored.value(RazuruCapableKey).toBool();
    m_SIPReady = stored.value(SIPReadyKey).toBool();
    // A missing flag reads as false, so a stored map without this key yields false here, although
    // clear() and a new object give true.
    m_razuRuOnly = stored.value(IsRazuRuOnlyKey).toBool();
    m_temporary = stored.value(IsTemporaryKey).toBool();
    log(cocoaFormat("Configuration has been successfully loaded:\n%@\n", stored));
    return true;
}

QVariantMap VQX3PublishedConfiguration::dictionary() const {
    QVariantMap map;
    const std::pair<QString, QString> strings[] = {
        {AppNameKey, m_appName},           {AppVersionKey, m_appVersion},         {SIPDomainKey, m_SIPDomain},
        {LogDirectoryKey, m_logDirectory}, {ExecutablePathKey, m_executablePath}, {PortalHostKey, m_portalHost}};
    for (const auto& [key, value] : strings) {
        // Tests for null, not for empty: a string set to "" is written, one never set or cleared
        // is left out.
        if (!value.isNull()) {
            map.insert(key, value);
        }
    }
    map.insert(VideoCapableKey, m_videoCapable);
    map.insert(RazuruCapableKey, m_razuruCapable);
    map.insert(SIPReadyKey, m_SIPReady);
    map.insert(IsRazuRuOnlyKey, m_razuRuOnly);
    map.insert(IsTemporaryKey, m_temporary);
    return map;
}

bool VQX3PublishedConfiguration::saveToFile() {
    const QString path = persistentFilePath();
    const QVariantMap inner = dictionary();
    if (path.isEmpty() || !PropertyList::writeFile(path, QVariantMap{{RootKey, inner}})) {
        log(cocoaFormat("Failed to save configuration to persistent storage: '%@'", path));
        return false;
    }
    log(cocoaFormat("Configuration has been successfully saved to persistent storage: '%@'\n%@\n", path, inner));
    return true;
}

bool VQX3PublishedConfiguration::removeFile() {
    const QString path = persistentFilePath();
    if (path.isEmpty()) {
        return false;
    }
    QFile file(path);
    // A file that is already absent counts as removed. The fields in memory are not touched.
    if (file.exists() && !file.remove()) {
        log(cocoaFormat("Failed to remove configuration persistent storage: '%@' error: %@", path, file.errorString()));
        return false;
    }
    return true;
}

void VQX3PublishedConfiguration::updateVersionIfNeeded() {
    // The result is ignored. Without a stored file the version compared below comes from the
    // built-in configuration, and if that matches the bundle no file is written.
    loadFromFile();
    const Bundle& bundle = Bundle::mainBundle();
    if (bundle.bundleVersion() == appVersion()) {
        return;
    }
    log(QStringLiteral("App bundleVersion inconsistent with configutaion! Updating configuration file."));
    // A bundle named "Vornu Lorimel" with short version "3.6.4" gives "Vornu Lorimel 3.6.4". The
    // other fields are saved as they were loaded.
    m_appName = cocoaFormat("%@ %@", bundle.bundleName(), bundle.shortVersionString());
    m_appVersion = bundle.bundleVersion();
    saveToFile();
}

bool VQX3PublishedConfiguration::findVornuLorimel() const {
    if (m_executablePath.isEmpty()) {
        log(cocoaFormat("[%@] Failed to find Vornu Lorimel executable: Path is empty", ClassName));
        return false;
    }
    // Permission to execute is not tested. A symbolic link is followed, so one whose target is
    // gone counts as missing.
    const QFileInfo info(m_executablePath);
    if (info.exists() && !info.isDir()) {
        return true;
    }
    log(cocoaFormat("Failed to find Vornu Lorimel executable: '%@'", m_executablePath));
    return false;
}

QString VQX3PublishedConfiguration::getClientInfoJSON() { return getClientInfoJSONWithSkipSearch(false); }

QString VQX3PublishedConfiguration::getClientInfoJSONWithSkipSearch(bool skip) {
    if (!loadFromFile()) {
        log(QStringLiteral("Cannot get latest client info."));
        return {};
    }
    // With skip set the search does not run and counts as successful. Otherwise a missing
    // executable turns the capabilities below off: a stored VideoCapable of true then gives
    // videoCapable 0, while isRazuRuOnly passes unchanged.
    const bool found = skip || findVornuLorimel();
    QJsonObject info;
    info.insert(QStringLiteral("appName"), appName());
    info.insert(QStringLiteral("appVersion"), appVersion());
    info.insert(QStringLiteral("isRazuRuOnly"), m_razuRuOnly);
    info.insert(QStringLiteral("razuruCapable"), (m_razuruCapable && found) ? 1 : 0);
    info.insert(QStringLiteral("videoCapable"), (m_videoCapable && found) ? 1 : 0);
    const bool sipReady = m_SIPReady && found;
    info.insert(QStringLiteral("SIPready"), sipReady ? 1 : 0);
    // The key is absent, not empty, unless a domain is known and SIPready is 1.
    if (!SIPDomain().isEmpty() && sipReady) {
        info.insert(QStringLiteral("SIPDomain"), SIPDomain());
    }
    const QByteArray bytes = QJsonDocument(info).toJson(QJsonDocument::Compact);
    if (bytes.isEmpty()) {
        log(QStringLiteral("Serialization to JSON failed with error: Cannot create JSON string"));
        return {};
    }
    return QString::fromUtf8(bytes);
}
