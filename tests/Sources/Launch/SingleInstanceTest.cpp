#include "Sources/Launch/VQX3SingleInstance.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

TEST(SingleInstanceTest, AKilledInstanceFreesTheLockAndOneThatDoesNotAnswerRefusesTheNextStart) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/run-single");
    QDir().mkpath(folder);
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    const QString identifier = QStringLiteral("com.example.single");

    // The lock of a process that was killed: its id names no running process.
    QFile stale(VQX3SingleInstance::lockPath(identifier));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483000\nLorimelApp\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    {
        VQX3SingleInstance first(identifier);
        EXPECT_EQ(first.claim({}), VQX3SingleInstance::Outcome::First);
        EXPECT_TRUE(first.isFirst());
        // Held but not yet receiving: a later start asks until its time is up, then ends.
        VQX3SingleInstance second(identifier);
        EXPECT_EQ(second.claim({QStringLiteral("tel:1")}, 300), VQX3SingleInstance::Outcome::Refused);
        EXPECT_FALSE(second.isFirst());
    }
    VQX3SingleInstance again(identifier);
    EXPECT_EQ(again.claim({}), VQX3SingleInstance::Outcome::First);

    EXPECT_EQ(VQX3SingleInstance::linkArguments(
                  {QStringLiteral("/bin/app"), QStringLiteral("tel:1002"), QStringLiteral("--sign-in-as"),
                   QStringLiteral("SIP:bob@x"), QStringLiteral("http://x"),
                   QStringLiteral("tel:") + QString(URLEventCenter::MaximumLength, u'1')}),
              (QStringList{QStringLiteral("tel:1002"), QStringLiteral("SIP:bob@x")}));
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}
