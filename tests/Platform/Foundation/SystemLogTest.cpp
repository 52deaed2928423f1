#include "Platform/Foundation/SystemLog.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// How often the message reached the file: first one message while the standard error
// stream is a terminal, then the stream moved onto the file, as the program does at
// start-up, then the message.
int copiesAfterMovingFromATerminal(const char* file, const QString& message) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        return -1;
    }
    const int other = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    const int log = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (other < 0 || log < 0 || dup2(other, STDERR_FILENO) < 0) {
        return -1;
    }
    SystemLog::writeWithConsoleCopy(QStringLiteral("on the terminal"));
    dup2(log, STDERR_FILENO);
    SystemLog::writeWithConsoleCopy(message);
    QFile written(QString::fromUtf8(file));
    return written.open(QIODevice::ReadOnly) ? static_cast<int>(written.readAll().count(message.toUtf8())) : -1;
}

} // namespace

TEST(SystemLogTest, TheConsoleCopyIsWrittenOnceAfterTheStreamLeavesTheTerminal) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray file = folder.filePath("Console.log").toUtf8();
    // In a fresh process: the system log is opened at the first message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(copiesAfterMovingFromATerminal(file.constData(), QStringLiteral("after the move")) + 10),
                ::testing::ExitedWithCode(11), "");
}
