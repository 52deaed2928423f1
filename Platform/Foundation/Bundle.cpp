#include "Bundle.h"

#include "PropertyList.h"
#include "SharedInstances.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <mutex>

// The checkout's resources (written by the build).
extern const char lorimelSourceResourcesPath[];

namespace {
GuardedSharedSlot<std::unique_ptr<Bundle>>& mainBundleSlot() {
    static GuardedSharedSlot<std::unique_ptr<Bundle>> slot;
    return slot;
}
} // namespace

struct Bundle::SubfolderIndex {
    std::mutex mutex;
    bool built = false;
    QHash<QString, QString> paths;
};

Bundle::Bundle(QString resourcePath)
    : m_resourcePath(std::move(resourcePath)), m_subfolderIndex(std::make_shared<SubfolderIndex>()) {
    const QString infoPath = QDir(m_resourcePath).filePath(QStringLiteral("Info.plist"));
    if (QFileInfo::exists(infoPath)) {
        m_info = PropertyList::readFile(infoPath).toMap();
    }
}

QString Bundle::defaultResourcePath() {
    const QString fromEnvironment = qEnvironmentVariable("LORIMEL_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!appDir.isEmpty()) {
        for (const QString& candidate : {QDir(appDir).filePath(QStringLiteral("Resources")),
                                         QDir(appDir).filePath(QStringLiteral("../share/lorimel/Resources"))}) {
            if (QFileInfo(candidate).isDir()) {
                return QDir::cleanPath(candidate);
            }
        }
    }
    return QString::fromUtf8(lorimelSourceResourcesPath);
}

Bundle& Bundle::mainBundle() {
    auto& slot = mainBundleSlot();
    const auto lock = slot.lock();
    return *slot.made([] { return std::make_unique<Bundle>(defaultResourcePath()); });
}

void Bundle::setMainBundle(const QString& resourcePath) {
    auto& slot = mainBundleSlot();
    const auto lock = slot.lock();
    *slot = std::make_unique<Bundle>(resourcePath);
}

QString Bundle::pathForResource(const QString& name, const QString& type) const {
    if (name.isEmpty() || m_resourcePath.isEmpty()) {
        return {};
    }
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    if (fileName.contains(QLatin1String("..")) || QDir::isAbsolutePath(fileName)) {
        return {};
    }
    const QString direct = QDir(m_resourcePath).filePath(fileName);
    if (QFileInfo::exists(direct)) {
        return direct;
    }
    std::lock_guard lock(m_subfolderIndex->mutex);
    // The index keeps each path below the resource folder, not the folder's own path
    // again for each of its files.
    const QString prefix = m_resourcePath + QLatin1Char('/');
    if (!m_subfolderIndex->built) {
        QDirIterator it(m_resourcePath, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Names match regardless of case, as a directory name filter does; the first one
            // found stays.
            const QString key = it.fileName().toLower();
            if (!m_subfolderIndex->paths.contains(key)) {
                m_subfolderIndex->paths.insert(key, path.startsWith(prefix) ? path.mid(prefix.size()) : path);
            }
        }
        m_subfolderIndex->built = true;
    }
    const QString found = m_subfolderIndex->paths.value(fileName.toLower());
    return found.isEmpty() || QDir::isAbsolutePath(found) ? found : prefix + found;
}

QString Bundle::pathForResource(const QString& name, const QString& type, const QString& subdirectory) const {
    if (subdirectory.contains(QLatin1String(".."))) {
        return {};
    }
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = QDir(QDir(m_resourcePath).filePath(subdirectory)).filePath(fileName);
    return QFileInfo::exists(path) ? path : QString();
}

QVariant Bundle::objectForInfoDictionaryKey(const QString& key) const { return m_info.value(key); }

QString Bundle::bundleIdentifier() const {
    const QString identifier = m_info.value(QStringLiteral("CFBundleIdentifier")).toString();
    return identifier.isEmpty() ? QStringLiteral("com.vornu.lorimel") : identifier;
}

QString Bundle::bundleName() const { return m_info.value(QStringLiteral("CFBundleName")).toString(); }

QString Bundle::bundleVersion() const { return m_info.value(QStringLiteral("CFBundleVersion")).toString(); }

QString Bundle::shortVersionString() const {
    return m_info.value(QStringLiteral("CFBundleShortVersionString")).toString();
}

QString Bundle::executablePath() const {
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}
