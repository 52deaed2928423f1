/*
 * Files and folders with known modes are laid out in a temporary home, the permission code runs
 * over them, and the modes are read back from disk. The XDG variables have to point into that home
 * before the code under test works out its folders, which is why the main test creates its home
 * first. Besides what must become private, the tests pin what must stay as it was: shared folders,
 * other programs' files and the targets of symbolic links. The last test covers files created
 * later, through the process umask.
 */
#include "Platform/Foundation/FilePermissions.h"

#include "Platform/Foundation/Bundle.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link would report its own mode and not its target's. The mask keeps the
// permission bits with setuid, setgid and sticky, and drops the file type. A path that cannot be
// read gives 0, which matches none of the modes expected here, so a vanished file fails the
// comparison.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// The chmod is needed because the umask trims the mode of a new folder. It reaches the last folder
// of the path alone; parents made on the way keep what the umask left them. A failed ASSERT leaves
// this helper, not the test that called it.
void makeFolder(const QString& path, mode_t mode) {
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void makeFile(const QString& path, mode_t mode) {
    // Closed before the chmod, so the content is written out while the file still has its creation
    // mode.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A private home whose XDG roots point into a temporary folder for the test's length.
class PrivateHome {
public:
    // The temporary folder is a member and already exists when this body runs, so path() can be
    // used here. The old values are saved in the order of Names, and the destructor pairs them by
    // index.
    PrivateHome() {
        for (const char* name : Names) {
            m_saved.append(qgetenv(name));
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(path("cache")));
    }
    // Runs before the members are destroyed, so the variables stop pointing at the temporary
    // folder before it is deleted. It also runs when an ASSERT ends the test early.
    ~PrivateHome() {
        for (int i = 0; i < 3; ++i) {
            qputenv(Names[i], m_saved[i]);
        }
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    static constexpr const char* Names[3] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
    QTemporaryDir m_dir;
    QList<QByteArray> m_saved;
};

} // namespace

TEST(FilePermissionsTest, TheProgramsOwnStorageBecomesPrivateAndWhatOthersReadKeepsItsMode) {
    PrivateHome home;
    const QString app = QCoreApplication::applicationName();
    const QString identifier = Bundle::mainBundle().bundleIdentifier();
    // With an empty name, "share/" + app would be the shared root itself, and the checks below
    // would mean nothing.
    ASSERT_FALSE(app.isEmpty());
    ASSERT_FALSE(identifier.isEmpty());
    for (const char* root : {"share", "config", "cache"}) {
        makeFolder(home.path(root), 0755);
    }
    const QString data = home.path("share/" + app);
    makeFolder(data + "/Logs/crashes", 0755);
    // Group-writable to begin with, as is the console log below, so more than the read bits has to
    // go.
    makeFolder(data + "/VQXLibrary", 0775);
    makeFile(data + "/CallLogs.sqlite", 0644);
    makeFile(data + "/Logs/Lorimel Console.log", 0664);
    makeFile(data + "/Logs/crashes/report.txt", 0644);
    makeFile(data + "/VQXLibrary/configuration.json", 0644);
    makeFolder(home.path("share/" + identifier), 0755);
    makeFile(home.path("share/" + identifier + "/Config.plist"), 0644);
    makeFolder(home.path("cache/" + app + "/recordings"), 0755);
    makeFile(home.path("cache/" + app + "/recordings/a.wav"), 0644);
    makeFile(home.path("config/" + identifier + ".plist"), 0644);
    // Carries neither the application name nor the identifier. It becomes private because the call
    // below names it, while unrelated.conf beside it is not named and keeps 0644.
    makeFile(home.path("config/other.shared.plist"), 0644);
    // Shared with other programs, or read by them.
    makeFolder(home.path("share/applications"), 0755);
    makeFile(home.path("share/applications/lorimel.desktop"), 0644);
    makeFolder(home.path("config/autostart"), 0755);
    makeFile(home.path("config/autostart/lorimel.desktop"), 0644);
    makeFile(home.path("config/mimeapps.list"), 0644);
    makeFile(home.path("config/unrelated.conf"), 0644);
    // Links out of the program's folders: neither followed nor changed.
    makeFile(home.path("outside.txt"), 0644);
    makeFolder(home.path("elsewhere"), 0755);
    makeFile(home.path("elsewhere/inner.txt"), 0644);
    // One link leads to a file and the other to a folder; the table below checks the targets, and
    // inner.txt shows whether a linked folder was entered.
    ASSERT_EQ(::symlink(QFile::encodeName(home.path("outside.txt")).constData(),
                        QFile::encodeName(data + "/Logs/link.txt").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(home.path("elsewhere")).constData(),
                        QFile::encodeName(data + "/linked folder").constData()),
              0);
    // The configuration folder is itself a link elsewhere: left alone.
    ASSERT_EQ(::symlink(QFile::encodeName(home.path("elsewhere")).constData(),
                        QFile::encodeName(home.path("config/" + app)).constData()),
              0);

    // The result counts changes. The test asks for more than none and leaves the exact number
    // open, so the layout above can grow.
    EXPECT_GT(FilePermissions::tightenApplicationStorage({home.path("config/other.shared.plist")}), 0);

    // First what must be private, folders 0700 and files 0600, then from the bare share root on,
    // what must still have the mode it was created with.
    const struct {
        QString path;
        mode_t mode;
    } expected[] = {
        {data, 0700},
        {data + "/Logs", 0700},
        {data + "/Logs/crashes", 0700},
        {data + "/VQXLibrary", 0700},
        {data + "/CallLogs.sqlite", 0600},
        {data + "/Logs/Lorimel Console.log", 0600},
        {data + "/Logs/crashes/report.txt", 0600},
        {data + "/VQXLibrary/configuration.json", 0600},
        {home.path("share/" + identifier), 0700},
        {home.path("share/" + identifier + "/Config.plist"), 0600},
        {home.path("cache/" + app), 0700},
        {home.path("cache/" + app + "/recordings"), 0700},
        {home.path("cache/" + app + "/recordings/a.wav"), 0600},
        {home.path("config/" + identifier + ".plist"), 0600},
        {home.path("config/other.shared.plist"), 0600},
        {home.path("share"), 0755},
        {home.path("config"), 0755},
        {home.path("cache"), 0755},
        {home.path("share/applications"), 0755},
        {home.path("share/applications/lorimel.desktop"), 0644},
        {home.path("config/autostart"), 0755},
        {home.path("config/autostart/lorimel.desktop"), 0644},
        {home.path("config/mimeapps.list"), 0644},
        {home.path("config/unrelated.conf"), 0644},
        {home.path("outside.txt"), 0644},
        {home.path("elsewhere"), 0755},
        {home.path("elsewhere/inner.txt"), 0644},
    };
    for (const auto& [path, mode] : expected) {
        EXPECT_EQ(modeOf(path), mode) << path.toStdString();
    }
    // A second start finds nothing to change.
    EXPECT_EQ(FilePermissions::tightenApplicationStorage({home.path("config/other.shared.plist")}), 0);
}

TEST(FilePermissionsTest, MissingFoldersAndFilesAreSkipped) {
    QTemporaryDir dir;
    // The first list holds folders and the second files. Each has a path that does not exist and
    // an empty one, and neither may count as a change.
    EXPECT_EQ(FilePermissions::tighten({dir.filePath("none"), QString()}, {dir.filePath("none.plist"), QString()}), 0);
}

TEST(FilePermissionsTest, WhatTheProcessCreatesAfterwardsIsPrivate) {
    QTemporaryDir dir;
    // Starts from a known umask: under 022 a new file would be 0644 and a folder 0755, so the
    // private modes below can come from restrictNewFiles() alone. The umask belongs to the whole
    // process, hence the saved value.
    const mode_t before = ::umask(022);
    FilePermissions::restrictNewFiles();
    QFile file(dir.filePath("new.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Kept in a variable so that the umask is put back before the assertion can leave the test.
    const bool made = QDir().mkdir(dir.filePath("sub"));
    ::umask(before);
    ASSERT_TRUE(made);
    EXPECT_EQ(modeOf(dir.filePath("new.txt")), 0600u);
    EXPECT_EQ(modeOf(dir.filePath("sub")), 0700u);
}
