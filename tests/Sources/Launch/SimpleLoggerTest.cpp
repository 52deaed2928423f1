#include "Sources/Launch/VQX3SimpleLogger.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString home(const QString& name) { return TestSupport::homeDirectory() + QLatin1Char('/') + name; }

QStringList linesOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void writeBytes(const QString& path, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(size, 'x'));
}

} // namespace

TEST(SimpleLoggerTest, AppendsOneTimeStampedLinePerMessageAndKeepsFormatsLiteral) {
    const QString path = home(QStringLiteral("im.log"));
    writeBytes(path, 0);
    {
        QFile old(path);
        old.open(QIODevice::Append);
        old.write("earlier line\n");
    }
    VQX3SimpleLogger logger(path);
    logger.log(QStringLiteral("first %@ %d message"));
    logger.log(QString());
    const QStringList lines = linesOf(path);
    // The announcement of the switch went to the system log, the only log there was.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0), QStringLiteral("earlier line"));
    static const QRegularExpression form(
        QStringLiteral("^\\[\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] (.*)$"));
    const auto match = form.match(lines.at(1));
    ASSERT_TRUE(match.hasMatch()) << lines.at(1).toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("first %@ %d message"));
}

TEST(SimpleLoggerTest, SwitchesFilesOnlyOnARealChangeAndAnnouncesItInTheOldFile) {
    const QString first = home(QStringLiteral("a.log"));
    const QString second = home(QStringLiteral("b.log"));
    VQX3SimpleLogger logger(first);
    logger.setPath(first);
    logger.setPath(second);
    logger.log(QStringLiteral("in b"));
    logger.setPath(QString());
    logger.setPath(QString());
    logger.log(QStringLiteral("system log only"));
    EXPECT_EQ(logger.path(), QString());
    const QStringList a = linesOf(first);
    ASSERT_EQ(a.size(), 1);
    EXPECT_TRUE(a.at(0).endsWith(QStringLiteral("Redirecting log file to: '%1'").arg(second)));
    const QStringList b = linesOf(second);
    ASSERT_EQ(b.size(), 2);
    EXPECT_TRUE(b.at(0).endsWith(QStringLiteral("] in b")));
    EXPECT_TRUE(b.at(1).endsWith(QStringLiteral("] [VQX3SimpleLogger] Removing log file")));
}

TEST(SimpleLoggerTest, AnUnwritablePathLeavesTheLoggerOnTheSystemLog) {
    const QString folder = home(QStringLiteral("locked"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    const QString path = folder + QStringLiteral("/x.log");
    VQX3SimpleLogger logger(path);
    const bool root = ::geteuid() == 0; // root writes anywhere
    EXPECT_EQ(logger.path(), root ? path : QString());
    logger.log(QStringLiteral("still works"));
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

TEST(SimpleLoggerTest, PreparedPathKeepsAFileOfTheLimitAndDeletesALargerOne) {
    const QString folder = home(QStringLiteral("logs/deep"));
    const QString path = VQX3SimpleLogger::logPath(folder, QStringLiteral("im.log"), 4194304, true);
    EXPECT_EQ(path, folder + QStringLiteral("/im.log"));
    EXPECT_TRUE(QDir(folder).exists());

    writeBytes(path, 4194304);
    EXPECT_EQ(VQX3SimpleLogger::logPath(folder, QStringLiteral("im.log"), 4194304, true), path);
    EXPECT_EQ(QFileInfo(path).size(), 4194304);
    writeBytes(path, 4194305);
    EXPECT_EQ(VQX3SimpleLogger::logPath(folder, QStringLiteral("im.log"), 4194304, true), path);
    EXPECT_FALSE(QFileInfo::exists(path));

    // Without the create flag the disk is not looked at.
    EXPECT_EQ(VQX3SimpleLogger::logPath(home(QStringLiteral("none")), QStringLiteral("x.log"), 1, false),
              home(QStringLiteral("none/x.log")));
    EXPECT_FALSE(QDir(home(QStringLiteral("none"))).exists());
}

TEST(SimpleLoggerTest, PreparedPathRefusesBadArgumentsAndFilesInTheWay) {
    EXPECT_TRUE(VQX3SimpleLogger::logPath(QString(), QStringLiteral("x.log"), 1, true).isNull());
    EXPECT_TRUE(VQX3SimpleLogger::logPath(home(QStringLiteral("f")), QString(), 1, true).isNull());
    writeBytes(home(QStringLiteral("file")), 1);
    EXPECT_TRUE(VQX3SimpleLogger::logPath(home(QStringLiteral("file")), QStringLiteral("x.log"), 1, true).isNull());
    EXPECT_TRUE(VQX3SimpleLogger::logPath(home(QStringLiteral("file/logs")), QStringLiteral("x.log"), 1, true).isNull())
        << "a folder that cannot be made";
    QDir().mkpath(home(QStringLiteral("d/x.log")));
    EXPECT_TRUE(VQX3SimpleLogger::logPath(home(QStringLiteral("d")), QStringLiteral("x.log"), 1, true).isNull());
}

TEST(SimpleLoggerTest, MessagesFromSeveralThreadsWhileTheFileChangesStayWholeLines) {
    const QString first = home(QStringLiteral("t1.log"));
    const QString second = home(QStringLiteral("t2.log"));
    VQX3SimpleLogger logger(first);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&logger, t] {
            for (int i = 0; i < 200; ++i) {
                logger.log(QStringLiteral("thread %1 message %2").arg(t).arg(i));
            }
        }));
        threads.back()->start();
    }
    for (int i = 0; i < 50; ++i) {
        logger.setPath(i % 2 ? first : second);
    }
    for (auto& thread : threads) {
        thread->wait();
    }
    static const QRegularExpression form(QStringLiteral(
        "^\\[[^\\]]{23}\\] (thread \\d message \\d+|\\[VQX3SimpleLogger\\] Redirecting log file to: '.*')$"));
    int messages = 0;
    for (const QString& path : {first, second}) {
        for (const QString& line : linesOf(path)) {
            EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
            messages += line.contains(QLatin1String("] thread ")) ? 1 : 0;
        }
    }
    EXPECT_EQ(messages, 800);
}
