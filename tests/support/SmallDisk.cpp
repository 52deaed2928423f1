/*
 * Runs the current test again in a child process under unshare, and gives that child a
 * size-limited tmpfs and read-only files to work with. An environment variable tells the two runs
 * apart: the parent sets it for the child, and inside() reads it. The parent turns the child's
 * exit code and output into its own skip, failure or pass. The mounting calls need the child's
 * private mount namespace, so they belong after an inside() check.
 */
#include "SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
constexpr char InsideVariable[] = "LORIMEL_SMALL_DISK_NAMESPACE";
const QString FillerName = QStringLiteral(".filler");
} // namespace

bool SmallDisk::inside() { return qgetenv(InsideVariable) == "1"; }

void SmallDisk::runCurrentTestInside() {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "Full-disk test skipped: unshare is not installed, so no private mount namespace";
    }
    // Root may make a mount namespace directly; another user needs -r, which maps it to root in a
    // new user namespace and so lets it mount there.
    const QStringList namespaceArguments =
        ::geteuid() == 0 ? QStringList{QStringLiteral("-m")} : QStringList{QStringLiteral("-r"), QStringLiteral("-m")};
    // Tries a real tmpfs mount with the same arguments, so a machine that forbids it gives a skip,
    // not a failure. The mount vanishes with the probe's namespace.
    QProcess probe;
    probe.start(unshare, namespaceArguments + QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                                                          QStringLiteral("mount -t tmpfs -o size=16k tmpfs /mnt")});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0) {
        GTEST_SKIP() << "Full-disk test skipped: no private mount namespace with a tmpfs can be made here ("
                     << probe.readAllStandardError().toStdString() << ")";
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without this the child would find inside() false and start a child of its own, without end.
    environment.insert(QString::fromLatin1(InsideVariable), QStringLiteral("1"));
    // The run inside is this one test, whatever shard of the suite this run is.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"}) {
        environment.remove(QString::fromLatin1(name));
    }
    child.setProcessEnvironment(environment);
    child.start(unshare,
                namespaceArguments +
                    QStringList{QCoreApplication::applicationFilePath(),
                                QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromUtf8(child.readAll());
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "the full-disk run did not finish:\n" << output.toStdString();
    // A test skipped inside also exits with 0, so the marker in its output is what carries the
    // skip out to this run.
    if (output.contains(QStringLiteral("[  SKIPPED ]")) && child.exitCode() == 0) {
        GTEST_SKIP() << output.toStdString();
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 alone proves little: a filter that matches no test gives it too.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

SmallDisk::SmallDisk(const QString& folder, int kilobytes) : m_folder(folder) {
    QDir().mkpath(folder);
    const QByteArray options = QByteArrayLiteral("size=") + QByteArray::number(kilobytes) + 'k';
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    // Only a mount made here is undone; MNT_DETACH works even while files in it are open.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
}

void SmallDisk::fill() {
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(FillerName));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const QByteArray block(4096, 'x');
    // Whole blocks first, then single bytes for what is left of the last one.
    for (qsizetype size = block.size(); size > 0; size /= 2) {
        // Each size is written until a write fails or falls short, then halved: 4096, 2048, down
        // to 1.
        while (::write(fd, block.constData(), static_cast<size_t>(size)) == size) {
        }
    }
    ::close(fd);
}

void SmallDisk::free() { QFile::remove(QDir(m_folder).filePath(FillerName)); }

bool SmallDisk::makeReadOnly(const QString& file, QString* error) {
    const QByteArray path = QFile::encodeName(file);
    // Linux ignores the read-only flag on the first bind, so a second call, a remount, sets it.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void SmallDisk::makeWritableAgain(const QString& file) { ::umount2(QFile::encodeName(file).constData(), MNT_DETACH); }
