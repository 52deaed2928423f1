#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/URLEventCenter.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(DesktopEntryTest, ExecArgumentsSurviveQuotingAndKeysAreReplacedInTheMainGroupOnly) {
    for (const QString& path :
         {QStringLiteral("/opt/lorimel/bin/LorimelApp"), QStringLiteral("/home/a b/100%/\"x\"$`\\")}) {
        SCOPED_TRACE(path.toStdString());
        const QString exec = DesktopEntry::quoteExecArgument(path) + QStringLiteral(" %u");
        const QString text = DesktopEntry::withKey(QStringLiteral("[Desktop Entry]\nName=A\n"), "Exec", exec);
        EXPECT_EQ(DesktopEntry::execProgram(DesktopEntry::parse(text).value("Exec")), path);
    }
    const QString text = QStringLiteral("[Desktop Entry]\nExec=old\n\n[Desktop Action x]\nExec=action\n");
    const QString replaced = DesktopEntry::withKey(DesktopEntry::withKey(text, "Exec", "new"), "MimeType", "a;");
    DesktopEntry::KeyFile entry;
    ASSERT_TRUE(entry.loadText(replaced));
    EXPECT_EQ(entry.keys(), (QStringList{"Exec", "MimeType"}));
    EXPECT_EQ(entry.string("Exec"), QStringLiteral("new"));
    EXPECT_EQ(entry.keys("Desktop Action x"), QStringList{"Exec"});
    EXPECT_EQ(entry.string("Exec", "Desktop Action x"), QStringLiteral("action"));
}

TEST(DesktopEntryTest, KeysAreReadAsTheKeyFileFormatWritesThem) {
    DesktopEntry::KeyFile entry;
    ASSERT_TRUE(entry.loadText(QStringLiteral("# comment\n"
                                              "[Desktop Entry]\n"
                                              "Name=Phone\n"
                                              "Name[de]=Telefon\n"
                                              "Name[de_CH]=Telefon (CH)\n"
                                              "Comment=Line one\\nLine two\\tTabbed\\\\\n"
                                              "GenericName=\\sLeading space\n"
                                              "MimeType=x-scheme-handler/a;x-scheme-handler/b\\;c;;\n"
                                              "Hidden=true\n"
                                              "InitialPreference=7\n"
                                              "Exec=first\n"
                                              "[Desktop Action dial]\n"
                                              "Exec=action\n")));
    const QList<std::pair<QString, QString>> locales = {
        {"de", "Telefon"}, {"de_DE", "Telefon"}, {"de_CH.UTF-8", "Telefon (CH)"}, {"fr", "Phone"}};
    for (const auto& [locale, name] : locales) {
        EXPECT_EQ(entry.localeString("Name", locale), name) << locale.toStdString();
    }
    EXPECT_EQ(entry.string("Name"), QStringLiteral("Phone")) << "a translation never stands in for the key";
    EXPECT_EQ(entry.string("Comment"), QStringLiteral("Line one\nLine two\tTabbed\\"));
    EXPECT_EQ(entry.string("GenericName"), QStringLiteral(" Leading space"));
    EXPECT_EQ(entry.stringList("MimeType"), (QStringList{"x-scheme-handler/a", "x-scheme-handler/b;c"}));
    EXPECT_TRUE(entry.boolean("Hidden"));
    EXPECT_FALSE(entry.boolean("NoDisplay"));
    EXPECT_EQ(entry.integer("InitialPreference"), 7);
    EXPECT_EQ(entry.string("Exec"), QStringLiteral("first"));
    EXPECT_EQ(entry.string("Exec", "Desktop Action dial"), QStringLiteral("action"));
    EXPECT_EQ(DesktopEntry::parse(entry.text()).value("Name[de_CH]"), QStringLiteral("Telefon (CH)"));

    // Setting a key keeps the translations, the comments and the other groups.
    const QString rewritten = DesktopEntry::withKey(entry.text(), "Name", "Calls; and more");
    DesktopEntry::KeyFile again;
    ASSERT_TRUE(again.loadText(rewritten));
    EXPECT_EQ(again.string("Name"), QStringLiteral("Calls; and more"));
    EXPECT_EQ(again.localeString("Name", "de"), QStringLiteral("Telefon"));
    EXPECT_EQ(again.string("Exec", "Desktop Action dial"), QStringLiteral("action"));
    EXPECT_TRUE(rewritten.startsWith(QStringLiteral("# comment\n")));

    // What is not a key file is refused with the parser's reason; reading it gives nothing.
    for (const QString& broken :
         {QStringLiteral("Name=before any group\n[Desktop Entry]\n"), QStringLiteral("[Desktop Entry\nName=x\n"),
          QStringLiteral("[Desktop Entry]\nno equals sign\n")}) {
        DesktopEntry::KeyFile file;
        QString error;
        EXPECT_FALSE(file.loadText(broken, &error)) << broken.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(DesktopEntry::parse(broken).isEmpty());
        EXPECT_TRUE(file.string("Name").isEmpty());
    }
    QString error;
    EXPECT_FALSE(DesktopEntry::readFile(TestSupport::homeDirectory() + "/missing.desktop", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(URLEventCenterTest, LaterStartsHandTheirURLsToTheListeningInstance) {
    const QString identifier = QStringLiteral("lorimel-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", TestSupport::homeDirectory().toUtf8());
    QStringList received;
    URLEventCenter& center = URLEventCenter::shared();
    center.setHandler([&received](const QString& text) { received.append(text); });
    QList<qsizetype> refused;
    center.setRefusalHandler([&refused](qsizetype length) { refused.append(length); });

    std::optional<bool> nobody;
    URLEventCenter::forward(
        identifier, {QStringLiteral("vornu://nobody")}, [&](bool ok) { nobody = ok; }, 500);
    EXPECT_FALSE(nobody.has_value()) << "the answer comes later";
    ASSERT_TRUE(TestSupport::runUntil([&] { return nobody.has_value(); }));
    EXPECT_FALSE(*nobody);
    ASSERT_TRUE(center.listen(identifier));
    EXPECT_EQ(URLEventCenter::socketPath(identifier), TestSupport::homeDirectory() + "/" + identifier + ".urls");

    std::optional<bool> forwarded;
    URLEventCenter::forward(identifier, {QStringLiteral("vornu://a?x=1"), QStringLiteral("tel:+1\n555")},
                            [&](bool ok) { forwarded = ok; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return received.size() == 2 && forwarded.has_value(); }));
    EXPECT_TRUE(*forwarded);
    EXPECT_EQ(received, (QStringList{"vornu://a?x=1", "tel:+1555"}));

    // A sender that floods the socket without a line end is cut off; nothing reaches the handler.
    std::unique_ptr<QThread> flood(QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(URLEventCenter::socketPath(identifier));
        if (socket.waitForConnected(2000)) {
            socket.write(QByteArray(URLEventCenter::MaximumLength * 2, 'x'));
            socket.waitForBytesWritten(2000);
            socket.waitForDisconnected(2000);
        }
    }));
    flood->start();
    TestSupport::runUntil([&] { return flood->isFinished(); });
    flood->wait();
    EXPECT_EQ(received.size(), 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !refused.isEmpty(); })) << "the refusal is told";
    EXPECT_GT(refused.first(), URLEventCenter::MaximumLength);
    refused.clear();

    // The length limit holds on every path, the program's own arguments too.
    received.clear();
    const QString longest = QStringLiteral("vornu://x?") + QString(URLEventCenter::MaximumLength - 10, u'a');
    center.post(longest + QLatin1Char('a'));
    center.post(QString(2 * URLEventCenter::MaximumLength, u'b'));
    center.post(longest);
    EXPECT_EQ(received, QStringList{longest});
    EXPECT_EQ(refused, (QList<qsizetype>{URLEventCenter::MaximumLength + 1, 2 * URLEventCenter::MaximumLength}));
    // A start without links reaches the running instance as well, and hands nothing.
    received.clear();
    std::optional<bool> empty;
    URLEventCenter::forward(identifier, {}, [&](bool ok) { empty = ok; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return empty.has_value(); }));
    EXPECT_TRUE(*empty);
    TestSupport::processEvents();
    EXPECT_TRUE(received.isEmpty());
    center.close();
    center.setRefusalHandler({});
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}

namespace {
constexpr uid_t OtherUser = 65534;

// Runs, as another user, a process that connects to the socket, sends a link and waits
// for the server to drop it: true when the server closed the connection on it.
bool otherUserIsDropped(const QString& socketPath) {
    const QByteArray path = socketPath.toLocal8Bit();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(OtherUser) != 0 || setuid(OtherUser) != 0) {
            _exit(3);
        }
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            _exit(2);
        }
        const char link[] = "vornu://stolen?session_id=1\n";
        if (write(fd, link, sizeof(link) - 1) < 0) {
            _exit(0); // already dropped
        }
        // A server that keeps the connection open lets the time run out.
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 5000) != 1) {
            _exit(1);
        }
        char byte;
        _exit(read(fd, &byte, 1) <= 0 ? 0 : 1);
    }
    int status = 0;
    TestSupport::runUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 10000);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: it could not connect, 1: it was not dropped";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

TEST(URLEventCenterTest, OtherUsersConnectionsAreDroppedAndTheirSocketsAreNeverSpokenTo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const QString identifier = QStringLiteral("lorimel-test-") + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temporary = qgetenv("TMPDIR");
    // A folder the other user can pass through to reach the socket once it is opened.
    QTemporaryDir outer(QDir::tempPath() + QStringLiteral("/lorimel-peer-XXXXXX"));
    ASSERT_TRUE(outer.isValid());
    ASSERT_EQ(chmod(outer.path().toLocal8Bit().constData(), 0711), 0);
    const QString folder = outer.filePath(QStringLiteral("run"));
    QDir().mkpath(folder);
    QDir().mkpath(TestSupport::homeDirectory() + QStringLiteral("/tmp-peer"));
    qputenv("XDG_RUNTIME_DIR", folder.toUtf8());
    qputenv("TMPDIR", (TestSupport::homeDirectory() + QStringLiteral("/tmp-peer")).toUtf8());
    EXPECT_EQ(URLEventCenter::runtimeFolder(identifier), folder);
    struct stat info {};
    ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the user's own runtime folder is narrowed to 0700";
    QStringList received;
    URLEventCenter& center = URLEventCenter::shared();
    center.setHandler([&received](const QString& text) { received.append(text); });
    ASSERT_TRUE(center.listen(identifier));
    const QString socket = URLEventCenter::socketPath(identifier);
    const QByteArray folderName = folder.toLocal8Bit();
    const QByteArray socketName = socket.toLocal8Bit();

    // Open the way to the socket, as a careless setup would: the server still refuses
    // every process of another user.
    ASSERT_EQ(chmod(folderName.constData(), 0711), 0);
    ASSERT_EQ(chmod(socketName.constData(), 0777), 0);
    EXPECT_TRUE(otherUserIsDropped(socket));
    TestSupport::processEvents();
    EXPECT_TRUE(received.isEmpty());
    ASSERT_EQ(chmod(folderName.constData(), 0700), 0);

    // A socket file of another user gets nothing from a later start.
    ASSERT_EQ(lchown(socketName.constData(), OtherUser, OtherUser), 0);
    std::optional<bool> toOther;
    URLEventCenter::forward(identifier, {QStringLiteral("vornu://a?session_id=2")}, [&](bool ok) { toOther = ok; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return toOther.has_value(); }));
    EXPECT_FALSE(*toOther);
    TestSupport::processEvents();
    EXPECT_TRUE(received.isEmpty());

    // The user's own starts still hand their links over.
    ASSERT_EQ(lchown(socketName.constData(), 0, 0), 0);
    std::optional<bool> forwarded;
    URLEventCenter::forward(identifier, {QStringLiteral("vornu://b")}, [&](bool ok) { forwarded = ok; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return forwarded.has_value() && !received.isEmpty(); }));
    EXPECT_TRUE(*forwarded);
    EXPECT_EQ(received, QStringList{QStringLiteral("vornu://b")});

    // A runtime folder of another user is not taken for the user's own.
    ASSERT_EQ(chown(folderName.constData(), OtherUser, OtherUser), 0);
    EXPECT_EQ(URLEventCenter::runtimeFolder(identifier),
              QStringLiteral("%1/tmp-peer/%2-0").arg(TestSupport::homeDirectory(), identifier));
    ASSERT_EQ(chown(folderName.constData(), 0, 0), 0);
    temporary.isEmpty() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", temporary);
    center.close();
    center.setHandler({});
    runtime.isEmpty() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", runtime);
}
