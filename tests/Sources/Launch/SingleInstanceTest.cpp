#include "Sources/Launch/VQX3SingleInstance.h"

#include "Platform/Desktop/URLEventCenter.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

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
              (QStringList{QStringLiteral("tel:1002"), QStringLiteral("SIP:bob@x"),
                           QStringLiteral("tel:") + QString(URLEventCenter::MaximumLength, u'1')}));
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(SingleInstanceTest, OnlyALockThatARunningProcessHoldsKeepsTheNextStartOut) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/run-held");
    QDir().mkpath(folder);
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    const QString identifier = QStringLiteral("com.example.held");
    const QString path = VQX3SingleInstance::lockPath(identifier);

    // What a run that crashed left, naming a process that runs now (its id came back, or
    // is this very one): the file alone holds nothing.
    QFile left(path);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
               QFile::encodeName(QCoreApplication::applicationName()) + '\n' + QSysInfo::machineHostName().toUtf8() +
               '\n');
    left.close();
    {
        VQX3SingleInstance first(identifier);
        EXPECT_EQ(first.claim({}, 300), VQX3SingleInstance::Outcome::First);
    }
    EXPECT_FALSE(QFile::exists(path)) << "given up with the instance";

    // Another process holds the lock: the start asks in vain, then ends; once that
    // process is killed, whatever it left, the next start is the program.
    QProcess holder;
    // The lock is flock's own (-o): what it runs holds none, so killing flock frees it.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), path, QStringLiteral("-c"), QStringLiteral("echo held; exec sleep 5")});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    {
        VQX3SingleInstance later(identifier);
        EXPECT_EQ(later.claim({}, 300), VQX3SingleInstance::Outcome::Refused);
    }
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    VQX3SingleInstance again(identifier);
    EXPECT_EQ(again.claim({}, 300), VQX3SingleInstance::Outcome::First);
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(SingleInstanceTest, ALaterStartWithoutLinksAsksTheRunningInstanceToShowItselfWithItsActivationToken) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/run-show");
    QDir().mkpath(folder);
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    const QString identifier = QStringLiteral("com.example.show");
    QStringList links;
    QStringList shows;
    URLEventCenter::shared().setHandler([&](const QString& text) { links << text; });
    URLEventCenter::shared().setShowHandler([&](const QString& token) { shows << token; });
    {
        VQX3SingleInstance first(identifier);
        ASSERT_EQ(first.claim({}), VQX3SingleInstance::Outcome::First);
        ASSERT_TRUE(first.receive({}));
        struct Case {
            const char* xdgToken;    // nullptr: not set
            const char* startupId;   // nullptr: not set
            const char* handedToken; // what the running instance hears
        };
        const Case cases[] = {
            {"wl-token/1+=", "x11-id_TIME42", "wl-token/1+="}, // Wayland's token comes first
            {nullptr, "desk-1-host-_TIME1234", "desk-1-host-_TIME1234"},
            {"with blank", nullptr, ""}, // no usable token: shown all the same
            {nullptr, nullptr, ""},
        };
        for (const Case& c : cases) {
            c.xdgToken ? qputenv("XDG_ACTIVATION_TOKEN", c.xdgToken) : qunsetenv("XDG_ACTIVATION_TOKEN");
            c.startupId ? qputenv("DESKTOP_STARTUP_ID", c.startupId) : qunsetenv("DESKTOP_STARTUP_ID");
            shows.clear();
            VQX3SingleInstance later(identifier);
            EXPECT_EQ(later.claim({}), VQX3SingleInstance::Outcome::HandedOver);
            ASSERT_TRUE(TestSupport::runUntil([&] { return !shows.isEmpty(); })) << c.handedToken;
            EXPECT_EQ(shows, QStringList{QString::fromLatin1(c.handedToken)});
        }
        // A start with links hands the links over and asks for nothing more.
        shows.clear();
        VQX3SingleInstance withLink(identifier);
        EXPECT_EQ(withLink.claim({QStringLiteral("sip:1002@demo.lorimel.test")}),
                  VQX3SingleInstance::Outcome::HandedOver);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !links.isEmpty(); }));
        EXPECT_EQ(links, QStringList{QStringLiteral("sip:1002@demo.lorimel.test")});
        EXPECT_TRUE(shows.isEmpty());

        // A link longer than any of ours reaches the running instance, which refuses it
        // (and the program tells why), not a start that says nothing.
        QList<qsizetype> refused;
        URLEventCenter::shared().setRefusalHandler([&](qsizetype length) { refused << length; });
        links.clear();
        VQX3SingleInstance withLongLink(identifier);
        const QString longLink = QStringLiteral("tel:") + QString(URLEventCenter::MaximumLength, u'1');
        withLongLink.claim(VQX3SingleInstance::linkArguments({QStringLiteral("/bin/app"), longLink}));
        ASSERT_TRUE(TestSupport::runUntil([&] { return !refused.isEmpty(); }));
        EXPECT_GT(refused.first(), URLEventCenter::MaximumLength);
        EXPECT_TRUE(links.isEmpty());
        URLEventCenter::shared().setRefusalHandler({});
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    URLEventCenter::shared().setHandler({});
    URLEventCenter::shared().setShowHandler({});
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}

TEST(SingleInstanceTest, WhatOthersLeftUnderTheSharedTemporaryNameNeitherBlocksTheProgramNorGetsItsLinks) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to make another user's files";
    }
    constexpr uid_t OtherUser = 65534;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temporary = qgetenv("TMPDIR");
    const QString tmp = TestSupport::homeDirectory() + QStringLiteral("/tmp-states");
    QDir().mkpath(tmp);
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", tmp.toUtf8());
    const auto owned = [&](const QString& path) {
        return lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser) == 0;
    };
    enum class State { Nothing, OtherUsersFolder, LinkToOtherUsersFolder, FolderOpenToAll, PlainFile };
    const struct {
        State state;
        const char* name;
    } cases[] = {
        {State::Nothing, "nothing there"},
        {State::OtherUsersFolder, "another user's folder"},
        {State::LinkToOtherUsersFolder, "a link to another user's folder"},
        {State::FolderOpenToAll, "a folder open to all"},
        {State::PlainFile, "a plain file"},
    };
    QStringList links;
    URLEventCenter::shared().setHandler([&](const QString& text) { links << text; });
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString identifier = QStringLiteral("com.example.state%1").arg(++index);
        const QString shared = QStringLiteral("%1/%2-%3").arg(tmp, identifier).arg(getuid());
        // Where another user waits with a held lock and a listening socket.
        const QString trap = c.state == State::LinkToOtherUsersFolder ? shared + QStringLiteral("-target") : shared;
        std::unique_ptr<QLockFile> heldLock;
        QLocalServer listener;
        int stolen = 0;
        QObject::connect(&listener, &QLocalServer::newConnection, [&] { ++stolen; });
        if (c.state == State::PlainFile) {
            QFile file(shared);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(owned(shared));
        } else if (c.state != State::Nothing) {
            ASSERT_TRUE(QDir().mkpath(trap));
            ASSERT_EQ(chmod(QFile::encodeName(trap).constData(), c.state == State::FolderOpenToAll ? 0777 : 0700), 0);
            heldLock = std::make_unique<QLockFile>(trap + QLatin1Char('/') + identifier + QStringLiteral(".lock"));
            ASSERT_TRUE(heldLock->tryLock(0));
            ASSERT_TRUE(listener.listen(trap + QLatin1Char('/') + identifier + QStringLiteral(".urls")));
            ASSERT_TRUE(owned(listener.fullServerName()));
            ASSERT_TRUE(owned(heldLock->fileName()));
            if (c.state != State::FolderOpenToAll) {
                ASSERT_TRUE(owned(trap));
            }
            if (c.state == State::LinkToOtherUsersFolder) {
                ASSERT_TRUE(QFile::link(trap, shared));
            }
        }
        const QString folder = URLEventCenter::runtimeFolder(identifier);
        EXPECT_EQ(folder == shared, c.state == State::Nothing) << folder.toStdString();
        if (c.state != State::Nothing) {
            // Not a folder of this start's own: every later start (another process) finds
            // the same one, so that it hands its links over rather than run beside.
            EXPECT_EQ(folder, QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                                  .filePath(identifier + QStringLiteral("-run")));
        }
        struct stat info {};
        ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 07777) == 0700);

        links.clear();
        VQX3SingleInstance first(identifier);
        ASSERT_EQ(first.claim({QStringLiteral("vornu://join?session_id=1")}, 1000), VQX3SingleInstance::Outcome::First);
        ASSERT_TRUE(first.receive({}));
        VQX3SingleInstance later(identifier);
        EXPECT_EQ(later.claim({QStringLiteral("vornu://join?session_id=2")}), VQX3SingleInstance::Outcome::HandedOver);
        ASSERT_TRUE(TestSupport::runUntil([&] { return !links.isEmpty(); }));
        EXPECT_EQ(links, QStringList{QStringLiteral("vornu://join?session_id=2")});
        EXPECT_EQ(stolen, 0);
        EXPECT_FALSE(listener.hasPendingConnections());
    }
    URLEventCenter::shared().setHandler({});
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
    temporary.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temporary);
}
