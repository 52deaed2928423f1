/*
 * Posts links and runs scheme registrations, then checks what the protocol handler passes on, logs
 * and leaves as the default handler. Links go from URLEventCenter to the handler, which buffers
 * while paused and delivers once started; the fixture's blocks record both. Registrations answer
 * later through a completion block, so the helpers wait for the answer and hand it back as a plain
 * bool. The registration tests also look at XdgMime and the desktop files in the home folder,
 * independently of the handler's own answer.
 */
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include "support/LaunchTestSupport.h"
#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/XdgMime.h"
#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

#include <gtest/gtest.h>

namespace {

class ProtocolHandlerTest : public testing::Test {
protected:
    // The handler is a shared instance, so its three blocks are replaced to write into this test's
    // own lists. The clock stands still unless a test advances it, which lets arrival dates be
    // compared for equality.
    void SetUp() override {
        LaunchTestSupport::useGenericDesktop();
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        handler = VQX3ProtocolHandler::sharedInstance();
        handler->setLoggerBlock([this](const QString& message) { messages.append(message); });
        handler->setEventBlock([this](const QUrl& url, const QDateTime& date) { delivered.append({url, date}); });
        handler->setBufferBlock([this](const QUrl& url) { buffered.append(url); });
    }
    // The current clock is global; without this a later test could still find this one's manual
    // clock.
    void TearDown() override { Clock::setCurrent(nullptr); }

    // Runs one registration operation until it answers; it never answers inside the call.
    bool run(const std::function<void(VQX3ProtocolHandler::CompletionBlock)>& operation) {
        // Empty until the answer comes, which tells "no answer yet" from an answer of false.
        std::optional<bool> result;
        operation([&result](bool answer) { result = answer; });
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        // A missing answer fails the test here; the value_or below then turns it into false, so
        // the caller goes on with a defined value.
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }, 3 * XdgMime::ToolTimeoutMs));
        return result.value_or(false);
    }
    bool registerFor(const QString& scheme) {
        return run([&](auto completion) { handler->registerForURLScheme(scheme, completion); });
    }
    bool unregisterFrom(const QString& scheme) {
        return run([&](auto completion) { handler->unregisterFromURLScheme(scheme, completion); });
    }
    bool isRegisteredFor(const QString& scheme) {
        return run([&](auto completion) { handler->isRegisteredForURLScheme(scheme, completion); });
    }
    bool isRegisteredForAll() {
        return run([&](auto completion) { handler->isRegisteredForAllSupportedURLSchemes(completion); });
    }
    // Asks XdgMime directly rather than the handler under test. An empty result means that the
    // scheme has no default handler, so a missing answer gets a text of its own, "(no answer)",
    // that cannot pass for it.
    static QString defaultHandler(const QString& scheme) {
        std::optional<QString> found;
        XdgMime::defaultSchemeHandler(scheme, [&found](const QString& id) { found = id; });
        EXPECT_FALSE(found.has_value()) << "answered inside the call";
        EXPECT_TRUE(TestSupport::runUntil([&] { return found.has_value(); }, 2 * XdgMime::ToolTimeoutMs));
        return found.value_or(QStringLiteral("(no answer)"));
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<VQX3ProtocolHandler> handler;
    QStringList messages;
    QList<QPair<QUrl, QDateTime>> delivered;
    QList<QUrl> buffered;
};

} // namespace

TEST_F(ProtocolHandlerTest, KeepsOnlyTheLastURLWhilePausedAndDeliversItWithItsArrivalDate) {
    EXPECT_TRUE(handler->isPaused());
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingID=1"));
    clock->advance(5);
    // With the first post at 0, the second arrives at 5 and start comes at 10. The date delivered
    // has to be that of 5, so it is the arrival that is kept, not the moment of delivery.
    const QDateTime secondArrival = clock->now();
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingID=2"));
    clock->advance(5);
    EXPECT_EQ(buffered.size(), 2);
    EXPECT_TRUE(delivered.isEmpty());

    handler->start();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.at(0).first, QUrl(QStringLiteral("vornu://call?MeetingID=2")));
    EXPECT_EQ(delivered.at(0).second, secondArrival);
    EXPECT_TRUE(handler->bufferURL().isEmpty());
    EXPECT_TRUE(messages.contains(QStringLiteral("Clearing buffer")));

    // Running: delivered at once with the current date; a second start only warns.
    URLEventCenter::shared().post(QStringLiteral("callto://4711"));
    ASSERT_EQ(delivered.size(), 2);
    // The expected value comes from urlFromEventText because a plain QUrl would read 4711 as a
    // host and turn it into 0.0.18.103.
    EXPECT_EQ(delivered.at(1).first, VQX3ProtocolHandler::urlFromEventText(QStringLiteral("callto://4711")));
    EXPECT_EQ(delivered.at(1).second, clock->now());
    handler->start();
    EXPECT_EQ(delivered.size(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("WARNING: Trying to start ProtocolHandler when it's not paused!"));
}

TEST_F(ProtocolHandlerTest, StartWithoutABufferedURLCallsNothingAndBadTextsAreDropped) {
    // The bracket of the IPv6 address is never closed, so QUrl rejects the text and nothing
    // reaches the buffer.
    URLEventCenter::shared().post(QStringLiteral("http://[::1"));
    EXPECT_TRUE(buffered.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("Failed to decode URL from event descriptor"));
    handler->start();
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("There is no URL buffered"));
    handler->pause();
    handler->pause();
    EXPECT_EQ(messages.count(QStringLiteral("Paused")), 1);
}

TEST_F(ProtocolHandlerTest, LogsLinksWithTheirQueryValuesMasked) {
    URLEventCenter::shared().post(QStringLiteral("vornu://call?MeetingPasscode=4321&session_id=secret"));
    const QString all = messages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String("4321")));
    EXPECT_FALSE(all.contains(QLatin1String("secret")));
    EXPECT_TRUE(all.contains(QLatin1String("New URL received: 'vornu://call?MeetingPasscode=*****&session_id=*****'")));
}

TEST(ProtocolHandlerURLTest, ATelephoneLinkKeepsItsNumberWhereAHostWouldStand) {
    struct Case {
        const char* text;
        const char* decoded; // the URL's text with its escapes decoded
        const char* host;
    };
    const Case cases[] = {
        {"callto://4711", "callto://4711", ""},
        {"TEL:///+15551234;ext=1", "tel:///+15551234;ext=1", ""},
        {"callto:/4711", "callto:/4711", ""},
        {"tel:+1555%20123", "tel:+1555 123", ""},
        {"vornu://call?MeetingID=1", "vornu://call?MeetingID=1", "call"},
        {"https://4711/", "https://0.0.18.103/", "0.0.18.103"}, // other links are parsed as they are
    };
    for (const Case& c : cases) {
        const QUrl url = VQX3ProtocolHandler::urlFromEventText(QString::fromLatin1(c.text));
        EXPECT_TRUE(url.isValid()) << c.text;
        // Decoding first lets the check accept slashes or spaces whether they stand escaped or
        // literal in the encoded URL.
        EXPECT_EQ(QUrl::fromPercentEncoding(url.toEncoded()), QString::fromLatin1(c.decoded)) << c.text;
        EXPECT_EQ(url.host(), QString::fromLatin1(c.host)) << c.text;
    }
}

TEST(ProtocolHandlerLogDescriptionTest, MasksEveryQueryValueAndBarePiecesWhole) {
    // The query is cut at '&' and each piece at its first '='. In "MeetingID=1&pin=&&x=a=b" the
    // names stay, the empty pin is masked like a filled one, the empty piece between the two '&'
    // stays empty and "a=b" is one value. A piece without '=' may itself be a secret, like 4321,
    // so all of it is masked. User name and password are dropped and a fragment is masked; the
    // path is left readable.
    const struct {
        const char* url;
        const char* logged;
    } cases[] = {
        {"vornu://join?4321&pin", "vornu://join?*****&*****"},
        {"vornu:config?https://prov.example.com/cfg.xml&reset", "vornu:config?*****&*****"},
        {"vornu://call?MeetingID=1&pin=&&x=a=b", "vornu://call?MeetingID=*****&pin=*****&&x=*****"},
        {"https://bob:pw@h.example/p?subject=hi#frag", "https://h.example/p?subject=*****#*****"},
        {"tel:+15551234", "tel:+15551234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ProtocolHandler::logDescription(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.logged))
            << c.url;
    }
}

TEST_F(ProtocolHandlerTest, SchemesComeFromTheBundleAndOthersAreInvalid) {
    EXPECT_EQ(handler->supportedURLSchemes(), (QSet<QString>{"vornu", "tel", "callto", "sip", "sips"}));
    EXPECT_EQ(handler->bundleIdentifier(), QStringLiteral("com.vornu.lorimel"));
    // Schemes are compared as written: "vornu" is supported, yet "VORNU" is refused.
    EXPECT_FALSE(registerFor(QStringLiteral("VORNU")));
    EXPECT_FALSE(registerFor(QString()));
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to register for 'VORNU' scheme. Invalid scheme")));
    EXPECT_TRUE(defaultHandler(QStringLiteral("VORNU")).isEmpty());
    // With no scheme to check or register there is nothing that can fail, so the answer is true,
    // still given after the call returns.
    EXPECT_TRUE(run([&](auto completion) { handler->isRegisteredForURLSchemes({}, completion); }));
    EXPECT_TRUE(run([&](auto completion) { handler->registerForURLSchemes({}, completion); }));
    // A list stops at its first failure.
    messages.clear();
    // "bogus" is not among the supported schemes, so it fails first and "sip" is never begun.
    EXPECT_FALSE(run([&](auto completion) { handler->registerForURLSchemes({"bogus", "sip"}, completion); }));
    EXPECT_FALSE(messages.contains(QStringLiteral("Registering for 'sip' scheme")));
}

TEST_F(ProtocolHandlerTest, RegistersThroughItsDesktopEntryAndGivesTheSchemeBack) {
    EXPECT_FALSE(isRegisteredForAll());
    ASSERT_TRUE(run([&](auto completion) { handler->registerForAllSupportedURLSchemes(completion); }));
    EXPECT_TRUE(isRegisteredForAll());
    EXPECT_TRUE(messages.contains(QStringLiteral("Successfully registered for 'sips' scheme")));
    const QString entry = LaunchTestSupport::readFile(
        TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications/com.vornu.lorimel.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=%1 %u").arg(QCoreApplication::applicationFilePath())));
    EXPECT_TRUE(entry.contains(QLatin1String("x-scheme-handler/sips;")));
    EXPECT_EQ(defaultHandler(QStringLiteral("sip")), QStringLiteral("com.vornu.lorimel.desktop"));

    // The only handler of a scheme cannot give it away.
    EXPECT_FALSE(unregisterFrom(QStringLiteral("callto")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Failed to unregister from 'callto' scheme")));
    EXPECT_TRUE(isRegisteredFor(QStringLiteral("callto")));

    // With others, the last listed one that can be set takes over.
    LaunchTestSupport::installApplication(QStringLiteral("aaa-phone.desktop"), {"sip"});
    LaunchTestSupport::installApplication(QStringLiteral("zzz-phone.desktop"), {"sip"});
    // Three entries now handle sip. The program's own is passed over, and of aaa-phone and
    // zzz-phone the latter is listed last.
    EXPECT_TRUE(unregisterFrom(QStringLiteral("sip")));
    EXPECT_EQ(defaultHandler(QStringLiteral("sip")), QStringLiteral("zzz-phone.desktop"));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Successfully registered 'zzz-phone' as new default handler for 'sip' scheme")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Successfully unregistered from 'sip' scheme")));

    // Not the default handler any more: nothing to do.
    messages.clear();
    EXPECT_TRUE(unregisterFrom(QStringLiteral("sip")));
    EXPECT_TRUE(messages.contains(QStringLiteral("Application is not registered for 'sip' scheme")));
    EXPECT_EQ(defaultHandler(QStringLiteral("sip")), QStringLiteral("zzz-phone.desktop"));
}

// Installed, the program keeps to the desktop entry of its installation: it writes none
// of its own, and drops one left by a run from elsewhere that would hide it.
TEST_F(ProtocolHandlerTest, AnInstalledProgramRegistersThroughTheInstalledEntry) {
    const QString userEntry =
        TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications/com.vornu.lorimel.desktop");
    const QString systemFolder = TestSupport::homeDirectory() + QStringLiteral("/system/share/applications");
    const QString systemEntry = systemFolder + QStringLiteral("/com.vornu.lorimel.desktop");
    QDir().mkpath(systemFolder);
    const auto writeSystemEntry = [&](const QString& program) {
        QFile file(systemEntry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Lorimel\nExec=%1 %u\n"
                                  "MimeType=x-scheme-handler/sip;\n")
                       .arg(program)
                       .toUtf8());
    };

    // The system's entry starts another program: this one is not the installed one.
    writeSystemEntry(QStringLiteral("/bin/true"));
    ASSERT_TRUE(registerFor(QStringLiteral("sip")));
    EXPECT_TRUE(LaunchTestSupport::readFile(userEntry).contains(QCoreApplication::applicationFilePath()));

    // It starts this one: the user's entry left by a run from elsewhere (a build folder)
    // goes, and the installed entry serves.
    writeSystemEntry(QCoreApplication::applicationFilePath());
    LaunchTestSupport::installApplication(QStringLiteral("com.vornu.lorimel.desktop"), {"sip"});
    // Read before registering, so that the comparison below shows that the system's file was not
    // rewritten.
    const QString installed = LaunchTestSupport::readFile(systemEntry);
    ASSERT_TRUE(registerFor(QStringLiteral("sip")));
    EXPECT_FALSE(QFileInfo::exists(userEntry));
    EXPECT_EQ(LaunchTestSupport::readFile(systemEntry), installed);
    EXPECT_EQ(defaultHandler(QStringLiteral("sip")), QStringLiteral("com.vornu.lorimel.desktop"));
    EXPECT_TRUE(isRegisteredFor(QStringLiteral("sip")));

    // The user's own copy of the installed entry (a menu editor's) stays.
    LaunchTestSupport::installApplication(QStringLiteral("com.vornu.lorimel.desktop"), {"sip"},
                                          QCoreApplication::applicationFilePath() + QStringLiteral(" %u"));
    // This user entry has the same file name as the one removed above; what saves it is that its
    // Exec starts this program.
    ASSERT_TRUE(registerFor(QStringLiteral("sip")));
    EXPECT_TRUE(QFileInfo::exists(userEntry));
    // Left in place, it would make a later test that shares this folder take the program for an
    // installed one.
    QFile::remove(systemEntry);
}

TEST_F(ProtocolHandlerTest, WhenAnotherHandlerCannotBeSetTheNextOneIsTried) {
    ASSERT_TRUE(registerFor(QStringLiteral("sip")));
    LaunchTestSupport::installApplication(QStringLiteral("aaa-phone.desktop"), {"sip"});
    LaunchTestSupport::installApplication(QStringLiteral("zzz-phone.desktop"), {"sip"});
    // An xdg-mime that refuses to make zzz-phone a default handler.
    const QString realTool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // The real tool's path has to be looked up before the fake is installed. Otherwise the search
    // could find the fake, and its exec would start itself again without end.
    ASSERT_FALSE(realTool.isEmpty());
    // The script exits with 5 for "default zzz-phone.desktop" and hands any other call with its
    // arguments to the real tool, so queries and the setting of aaa-phone still work.
    TestSupport::installFakeTool(
        QStringLiteral("xdg-mime"),
        QStringLiteral(
            "#!/bin/sh\n[ \"$1\" = default ] && [ \"$2\" = zzz-phone.desktop ] && exit 5\nexec '%1' \"$@\"\n")
            .arg(realTool));
    messages.clear();
    EXPECT_TRUE(unregisterFrom(QStringLiteral("sip")));
    EXPECT_EQ(defaultHandler(QStringLiteral("sip")), QStringLiteral("aaa-phone.desktop"));
    const QStringList expected{
        "Unregistering from 'sip' scheme VQX3ProtocolHandler",
        "Failed to register 'zzz-phone' as new default handler for 'sip' scheme",
        "Successfully registered 'aaa-phone' as new default handler for 'sip' scheme",
        "Successfully unregistered from 'sip' scheme",
    };
    // The messages are compared whole and in order, which shows that zzz-phone was tried before
    // aaa-phone and that its failure did not end the search.
    EXPECT_EQ(messages, expected);
}
