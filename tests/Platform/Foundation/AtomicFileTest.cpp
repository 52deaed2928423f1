// Saves on a small file system that fills up: the old file stays whole, nothing is
// left behind, the failure is told once and the save is made again once there is room.

#include "Platform/Foundation/AtomicFile.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/file.h>

#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The owner, group and other bits of a file's mode (not Qt's bits for this user).
QFileDevice::Permissions permissionsOf(const QString& path) {
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(AtomicFileTest, AWriteKeepsTheModeOfTheFileItReplacesAndMakesNewFilesPrivate) {
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/files");
    const QString path = folder + QStringLiteral("/entry.desktop");
    ASSERT_TRUE(AtomicFile::write(path, "one", nullptr,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther));
    ASSERT_TRUE(AtomicFile::write(path, "two"));
    EXPECT_EQ(contents(path), "two");
    EXPECT_EQ(permissionsOf(path),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString fresh = folder + QStringLiteral("/fresh.plist");
    ASSERT_TRUE(AtomicFile::write(fresh, ""));
    EXPECT_EQ(permissionsOf(fresh), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("entry.desktop"), QStringLiteral("fresh.plist")}));
}

TEST(AtomicFileTest, AFullDiskLeavesTheOldFileWholeIsToldOnceAndTheSaveIsMadeOnceThereIsRoom) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/disk");
    SmallDisk disk(folder, 64);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    int told = 0;
    const auto observer = NotificationCenter::defaultCenter().addObserver(
        AtomicFile::DidFailToSaveNotification, [&told](const Notification& notification) {
            ++told;
            EXPECT_TRUE(notification.userInfo.value(AtomicFile::DiskFullKey).toBool());
        });

    const QString path = folder + QStringLiteral("/Config.plist");
    ASSERT_TRUE(PropertyList::writeFile(path, QVariantMap{{QStringLiteral("kept"), 1}}));
    const QByteArray before = contents(path);
    disk.fill();
    // A small file (which a buffered write only fails to write at its flush) and a large one.
    for (const QByteArray& data : {QByteArray("<plist/>"), QByteArray(200000, 'x')}) {
        QString error;
        EXPECT_FALSE(AtomicFile::write(path, data, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("No space left"))) << error.toStdString();
        EXPECT_EQ(contents(path), before);
        EXPECT_EQ(entries(folder), (QStringList{QStringLiteral(".filler"), QStringLiteral("Config.plist")}));
    }
    EXPECT_FALSE(PropertyList::writeFile(path, QVariantMap{{QStringLiteral("kept"), 2}}));
    EXPECT_TRUE(AtomicFile::diskFull());
    TestSupport::processEvents();
    EXPECT_EQ(told, 1);

    // The user defaults keep what could not be saved and save it with the next write
    // that succeeds.
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    UserDefaults::resetStandardUserDefaults();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(QStringLiteral("volume"), 7);
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(QFileInfo::exists(defaults.filePath()));
    EXPECT_GE(AtomicFile::pendingCount(), 1);

    disk.free();
    ASSERT_TRUE(AtomicFile::write(folder + QStringLiteral("/other"), "room again"));
    EXPECT_FALSE(AtomicFile::diskFull());
    ASSERT_TRUE(TestSupport::runUntil([&] { return AtomicFile::pendingCount() == 0; }));
    EXPECT_EQ(PropertyList::readFile(defaults.filePath()).toMap().value(QStringLiteral("volume")).toInt(), 7);

    // A later full disk is told again.
    disk.fill();
    EXPECT_FALSE(AtomicFile::write(path, "again"));
    TestSupport::processEvents();
    EXPECT_EQ(told, 2);
    disk.free();
    UserDefaults::resetStandardUserDefaults();
}

// A save killed between its temporary file and the rename leaves ".<name>.XXXXXX"
// beside the target; the next start's read of the user defaults removes it, but not a
// temporary file that a live write still holds, nor anything else.
TEST(AtomicFileTest, AStartRemovesTheTemporaryFilesOfAKilledSaveButNotOfALiveOne) {
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/.config");
    QDir().mkpath(folder);
    const QString name = QStringLiteral("com.vornu.lorimel.plist");
    for (const QString& leftover :
         {QStringLiteral(".com.vornu.lorimel.plist.a1B2c3"), QStringLiteral(".com.vornu.lorimel.plist.zz99QQ"),
          QStringLiteral(".com.vornu.lorimel.plist.live00"), QStringLiteral("com.vornu.lorimel.plist.keep12"),
          QStringLiteral(".Other.plist.a1B2c3")}) {
        QFile file(QDir(folder).filePath(leftover));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml");
    }
    // The write in progress holds its lock, as AtomicFile::write does.
    QFile live(QDir(folder).filePath(QStringLiteral(".com.vornu.lorimel.plist.live00")));
    ASSERT_TRUE(live.open(QIODevice::ReadWrite));
    ASSERT_EQ(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(PropertyList::writeFile(QDir(folder).filePath(name), QVariantMap{{QStringLiteral("kept"), 1}}));

    const auto defaults = std::make_shared<UserDefaults>(QStringLiteral("com.vornu.lorimel"));
    EXPECT_EQ(defaults->filePath(), QDir(folder).filePath(name));
    QStringList expected{QStringLiteral(".com.vornu.lorimel.plist.live00"), QStringLiteral(".Other.plist.a1B2c3"), name,
                         QStringLiteral("com.vornu.lorimel.plist.keep12")};
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
    EXPECT_EQ(defaults->integerForKey(QStringLiteral("kept")), 1);
    live.close();
}

// A quit while the disk is still full keeps what could not be written in the runtime
// folder (another file system); the next start writes it where it belongs, unless the
// file was written since.
TEST(AtomicFileTest, WhatAFullDiskKeptFromBeingWrittenIsKeptThroughAQuitAndWrittenAtTheNextStart) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    const QString runtime = TestSupport::homeDirectory() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/disk");
    SmallDisk disk(folder, 64);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    const QString settings = folder + QStringLiteral("/com.vornu.lorimel.plist");
    const QString stale = folder + QStringLiteral("/other.json");
    ASSERT_TRUE(AtomicFile::write(settings, "old"));
    ASSERT_TRUE(AtomicFile::write(stale, "old"));
    disk.fill();
    EXPECT_FALSE(AtomicFile::write(settings, "changed once"));
    EXPECT_FALSE(AtomicFile::write(settings, "changed twice"));
    EXPECT_FALSE(AtomicFile::write(stale, "kept"));
    EXPECT_EQ(AtomicFile::keepUnsaved(), 2);
    EXPECT_EQ(entries(AtomicFile::unsavedFolder()).size(), 2);
    EXPECT_EQ(permissionsOf(AtomicFile::unsavedFolder()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Still full at the next start: nothing is lost, it waits for a later one.
    EXPECT_EQ(AtomicFile::restoreUnsaved(), 0);
    EXPECT_EQ(contents(settings), "old");
    disk.free();
    // Another start that had room wrote this file after it was kept.
    QFile newer(stale);
    ASSERT_TRUE(newer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(newer.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    newer.close();
    EXPECT_EQ(AtomicFile::restoreUnsaved(), 1);
    EXPECT_EQ(contents(settings), "changed twice");
    EXPECT_EQ(contents(stale), "old");
    EXPECT_TRUE(entries(AtomicFile::unsavedFolder()).isEmpty());
    // Once a write of each succeeds, nothing is kept at the next quit.
    ASSERT_TRUE(AtomicFile::write(stale, "written"));
    EXPECT_EQ(AtomicFile::keepUnsaved(), 0);
}
