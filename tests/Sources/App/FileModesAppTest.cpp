/*
 * Runs the built program as a separate process on a prepared home and compares file modes before
 * and after. The test lays out folders and files with open modes, points the XDG variables at them
 * and starts the program signed in as alice. Once the call history and a new log exist it stops
 * the program, and only then walks the tree. The program's own folder must have been closed to
 * others, while the shared folders around it must be as they were.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

// The program the build made (written by the build).
extern const char lorimelAppPath[];

namespace {

// Uses lstat, so a symbolic link is not followed to its target. The mask keeps the permission bits
// with setuid, setgid and sticky. A path that cannot be read gives 0, which equals none of the
// expected modes, so a missing file fails its check.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// The built program, signed in on a home of its own that an earlier version left
// readable to all: its folders end 0700 and its files 0600, those it made (the logs,
// the call history) and those it found; what other programs read keeps its mode.
TEST(FileModesAppTest, TheProgramsFilesUnderTheHomeFolderAreTheUsersAlone) {
    // Clears the folder first, so that files left by an interrupted run are not counted as made by
    // this one.
    const QString root = TestSupport::homeDirectory() + QStringLiteral("/file-modes");
    QDir(root).removeRecursively();
    const QString data = root + QStringLiteral("/share");
    const QString config = root + QStringLiteral("/config");
    const QString runtime = root + QStringLiteral("/run");
    const QString own = data + QStringLiteral("/Lorimel");
    ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/Logs")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/applications")));
    ASSERT_TRUE(QDir().mkpath(config));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    // The modes are set explicitly because those mkpath gives depend on the umask. The runtime
    // folder is not in this list: by the XDG convention it belongs to its user alone, hence 0700.
    for (const QString& folder :
         {data, own, own + QStringLiteral("/Logs"), data + QStringLiteral("/applications"), config}) {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    const QString earlierLog = own + QStringLiteral("/Logs/earlier.log");
    const QString otherEntry = data + QStringLiteral("/applications/other.desktop");
    for (const QString& path : {earlierLog, otherEntry}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\n");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }

    QProcess program;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QString::fromUtf8(lorimelAppPath), {QStringLiteral("--sign-in-as"), QStringLiteral("alice")});
    ASSERT_TRUE(program.waitForStarted(5000));
    const QString callLog = own + QStringLiteral("/CallLogs.sqlite");
    // Leaves out the log planted above, which would otherwise end the wait before the program had
    // written anything.
    const auto newLogs = [&] {
        QStringList logs = QDir(own + QStringLiteral("/Logs")).entryList({QStringLiteral("*.log")}, QDir::Files);
        logs.removeAll(QStringLiteral("earlier.log"));
        return logs;
    };
    // Also stops waiting when the program has ended, so a failed start is reported at once and not
    // after 60 seconds. For that reason the files are checked again below.
    const bool written = TestSupport::runUntil(
        [&] { return (QFile::exists(callLog) && !newLogs().isEmpty()) || program.state() == QProcess::NotRunning; },
        60000);
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(written && QFile::exists(callLog) && !newLogs().isEmpty()) << program.readAll().toStdString();

    int files = 0;
    // Hidden entries are included, so dot files count too. The walk yields what is inside the
    // folder but not the folder itself, which gets its own check afterwards.
    for (QDirIterator it(own, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isSymLink()) {
            continue;
        }
        EXPECT_EQ(modeOf(entry.filePath()), entry.isDir() ? 0700u : 0600u) << entry.filePath().toStdString();
        files += entry.isFile() ? 1 : 0;
    }
    // At least the planted log, the call history and one new log, so the walk cannot pass by
    // finding nothing.
    EXPECT_GE(files, 3);
    EXPECT_EQ(modeOf(own), 0700u);
    EXPECT_EQ(modeOf(callLog), 0600u);
    EXPECT_EQ(modeOf(earlierLog), 0600u);
    for (const QString& plist : QDir(config).entryList({QStringLiteral("com.vornu.lorimel*.plist")}, QDir::Files)) {
        EXPECT_EQ(modeOf(config + QLatin1Char('/') + plist), 0600u) << plist.toStdString();
    }
    // Shared folders and what other programs read.
    EXPECT_EQ(modeOf(data), 0755u);
    EXPECT_EQ(modeOf(config), 0755u);
    EXPECT_EQ(modeOf(data + QStringLiteral("/applications")), 0755u);
    EXPECT_EQ(modeOf(otherEntry), 0644u);
    for (const QString& entry :
         QDir(data + QStringLiteral("/applications")).entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
        EXPECT_EQ(modeOf(data + QStringLiteral("/applications/") + entry), 0644u) << entry.toStdString();
    }
    QDir(root).removeRecursively();
}
