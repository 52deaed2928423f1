#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A program's resources: the Resources/ tree with its "Info.plist". The tree is found
// from $LORIMEL_RESOURCES_DIR when set (tests), else beside the executable
// ("<dir>/Resources"), else in the installed tree ("<dir>/../share/lorimel/Resources"),
// else in the source tree the program was built from.
class Bundle {
public:
    explicit Bundle(QString resourcePath);

    static Bundle& mainBundle();
    // Makes a program's own bundle the main one (the install manager has its own).
    static void setMainBundle(const QString& resourcePath);
    static QString defaultResourcePath();

    QString resourcePath() const { return m_resourcePath; }
    // The file "<name>.<type>" in the resources, searched in the top folder and
    // then in its subfolders; an empty string when there is none.
    QString pathForResource(const QString& name, const QString& type) const;
    QString pathForResource(const QString& name, const QString& type, const QString& subdirectory) const;

    QVariantMap infoDictionary() const { return m_info; }
    QVariant objectForInfoDictionaryKey(const QString& key) const;
    QString bundleIdentifier() const;
    QString bundleName() const;
    QString bundleVersion() const;      // CFBundleVersion
    QString shortVersionString() const; // CFBundleShortVersionString
    QString executablePath() const;

private:
    struct SubfolderIndex;

    QString m_resourcePath;
    QVariantMap m_info;
    // The files of the subfolders by name, read once on the first lookup that needs it:
    // the resources do not change while the program runs.
    std::shared_ptr<SubfolderIndex> m_subfolderIndex;
};
