/*
 * Checks where the application keeps its files on disk and how that folder comes into being. The
 * support folder is the generic data location plus the bundle identifier, and asking for its path
 * also creates it. The configuration file path is built on that folder, so it fails along with it.
 * The first two tests use the same path, one needing it absent and the other putting a plain file
 * there, so they rely on a clean home directory.
 */
#include "Sources/Core/VQX3FileManager.h"

#include "Platform/Foundation/Bundle.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VQX3FileManagerTest, SupportFolderIsMadeOnEveryCallAndLeftAloneWhenThere) {
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" +
                             Bundle::mainBundle().bundleIdentifier();
    // Guards the removeRecursively call further down: if the location were outside the test's
    // home, the test would delete a real user's data.
    ASSERT_TRUE(expected.startsWith(TestSupport::homeDirectory()));
    ASSERT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(VQX3FileManager::supportDirectoryPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    QFile kept(expected + "/kept.txt");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("x");
    kept.close();
    EXPECT_EQ(VQX3FileManager::supportDirectoryPath(), expected);
    EXPECT_TRUE(QFileInfo::exists(expected + "/kept.txt"));

    QDir(expected).removeRecursively();
    EXPECT_EQ(VQX3FileManager::supportDirectoryPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());

    const QString config = VQX3FileManager().configurationFilePath();
    EXPECT_EQ(config, expected + "/Config.plist");
    EXPECT_EQ(QFileInfo(config).dir().dirName(), Bundle::mainBundle().bundleIdentifier());
}

TEST(VQX3FileManagerTest, FolderThatCannotBeMadeGivesNothingAndLogs) {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/" +
                         Bundle::mainBundle().bundleIdentifier();
    // The parent must exist, or the blocking file could not be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile blocker(path); // a plain file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TestSupport::LogCapture log;
    EXPECT_TRUE(VQX3FileManager::supportDirectoryPath().isNull());
    EXPECT_TRUE(VQX3FileManager().configurationFilePath().isNull());
    EXPECT_TRUE(log.contains("[VQX3FileManager] Error creating directory: ", KXULogLevel::Error));
}

TEST(VQX3FileManagerTest, TemporaryFolderAndConfigurationTemplate) {
    const QString temporary = VQX3FileManager::temporaryFolderPath();
    EXPECT_TRUE(temporary.endsWith('/'));
    EXPECT_TRUE(QFileInfo(temporary).isDir());

    QTemporaryDir resources;
    QFile::copy(Bundle::mainBundle().resourcePath() + "/Info.plist", resources.filePath("Info.plist"));
    QFile templateFile(resources.filePath("config.plist"));
    ASSERT_TRUE(templateFile.open(QIODevice::WriteOnly));
    templateFile.close();
    Bundle::setMainBundle(resources.path());
    // Canonical paths resolve symbolic links, so two spellings of one file compare equal. They are
    // empty for a missing file, which is why config.plist is created first.
    EXPECT_EQ(QFileInfo(VQX3FileManager().configurationFileTemplatePath()).canonicalFilePath(),
              QFileInfo(resources.filePath("config.plist")).canonicalFilePath());
}
