/*
 * Saves the published configuration, reads it back and checks the stored values, the client
 * information JSON and the messages logged. Where values have to survive, one object sets and
 * saves them and a second one reads the file, so what is checked has passed through the disk. The
 * objects share one path in the home folder's .config, which means that a file saved by one is
 * what the next one reads.
 */
#include "Sources/Launch/VQX3PublishedConfiguration.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The block made here holds a pointer to this object, so a Recorded has to stay where it is and
// outlive the configuration it made. Declaring it first, as the tests do, ensures that.
struct Recorded {
    QStringList messages;
    VQX3PublishedConfiguration make() {
        return VQX3PublishedConfiguration([this](const QString& message) { messages.append(message); });
    }
};

QJsonObject parseJSON(const QString& text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

QVariantMap storedFile(const VQX3PublishedConfiguration& configuration) {
    return PropertyList::readFile(configuration.persistentFilePath()).toMap();
}

} // namespace

TEST(PublishedConfigurationTest, LivesInTheConfigFolderUnderTheGroupIdentifier) {
    VQX3PublishedConfiguration configuration;
    EXPECT_EQ(configuration.persistentFilePath(),
              TestSupport::homeDirectory() + QStringLiteral("/.config/com.vornu.lorimel.shared.plist"));
}

TEST(PublishedConfigurationTest, WithoutAFileReadersGetTheBuiltInDefault) {
    Recorded log;
    auto configuration = log.make();
    ASSERT_TRUE(configuration.loadFromFile());
    EXPECT_EQ(configuration.appName(), QStringLiteral("Vornu Lorimel 3.6.4"));
    EXPECT_EQ(configuration.appVersion(), QStringLiteral("3.6.4.31.3"));
    EXPECT_TRUE(configuration.videoCapable());
    EXPECT_TRUE(configuration.razuruCapable());
    EXPECT_FALSE(configuration.SIPReady());
    EXPECT_TRUE(configuration.isRazuRuOnly());
    EXPECT_EQ(configuration.logDirectory(), QString(""));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Switching to default configuration")));

    // The default names no executable: every capability is 0 unless the check is skipped.
    const QJsonObject checked = parseJSON(configuration.getClientInfoJSON());
    // The fallback of -1 tells a missing key from a capability reported as 0.
    EXPECT_EQ(checked.value(QStringLiteral("razuruCapable")).toInt(-1), 0);
    EXPECT_EQ(checked.value(QStringLiteral("videoCapable")).toInt(-1), 0);
    EXPECT_TRUE(log.messages.contains(
        QStringLiteral("[VQX3PublishedConfiguration] Failed to find Vornu Lorimel executable: Path is empty")));
    const QString skipped = configuration.getClientInfoJSONWithSkipSearch(true);
    // Compared as parsed objects, so the order of the keys does not matter. SIPready stays 0 even
    // with the check skipped because the default is not ready for SIP.
    EXPECT_EQ(parseJSON(skipped), parseJSON(QStringLiteral(
                                      "{\"appName\":\"Vornu Lorimel 3.6.4\",\"appVersion\":\"3.6.4.31.3\","
                                      "\"isRazuRuOnly\":true,\"razuruCapable\":1,\"videoCapable\":1,\"SIPready\":0}")));
    EXPECT_FALSE(skipped.contains(QLatin1String(": ")) || skipped.contains(QLatin1String(", ")));
    EXPECT_FALSE(skipped.contains(QLatin1Char('\n')));
}

TEST(PublishedConfigurationTest, ClientInformationFollowsTheFlagsTheExecutableAndSIPReady) {
    struct Case {
        const char* name;
        QString executable;
        bool sipReady;
        bool skip;
        int expectedCapability;
        bool expectDomain;
    };
    const QString program = QCoreApplication::applicationFilePath();
    // A capability needs its flag and, unless the check is skipped, a path to an existing file. In
    // the plain folder row the flags are all true, yet videoCapable, razuruCapable and SIPready
    // come out as 0 and SIPDomain is left out; skipping the check gives 1 for the same path.
    const Case cases[] = {
        {"existing executable", program, true, false, 1, true},
        {"SIP not ready", program, false, false, 1, false},
        {"executable is a folder", TestSupport::homeDirectory(), true, false, 0, false},
        {"folder but check skipped", TestSupport::homeDirectory(), true, true, 1, true},
        {"missing executable", TestSupport::homeDirectory() + QStringLiteral("/gone"), true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQX3PublishedConfiguration writer;
        writer.setAppName(QStringLiteral("Vornu Lorimel 1.0"));
        writer.setAppVersion(QStringLiteral("1.0.0.1"));
        writer.setSIPDomain(QStringLiteral("sip.example.com"));
        writer.setExecutablePath(c.executable);
        writer.setVideoCapable(true);
        writer.setRazuruCapable(true);
        writer.setSIPReady(c.sipReady);
        writer.setRazuRuOnly(false);
        ASSERT_TRUE(writer.saveToFile());

        // A fresh object without a call to loadFromFile: asking for the client information reads
        // the saved file by itself.
        VQX3PublishedConfiguration reader;
        const QJsonObject info = parseJSON(reader.getClientInfoJSONWithSkipSearch(c.skip));
        EXPECT_EQ(info.value(QStringLiteral("videoCapable")).toInt(-1), c.expectedCapability);
        EXPECT_EQ(info.value(QStringLiteral("razuruCapable")).toInt(-1), c.expectedCapability);
        EXPECT_EQ(info.value(QStringLiteral("SIPready")).toInt(-1), c.sipReady ? c.expectedCapability : 0);
        EXPECT_EQ(info.value(QStringLiteral("isRazuRuOnly")), QJsonValue(false));
        EXPECT_EQ(info.contains(QStringLiteral("SIPDomain")), c.expectDomain);
    }
}

TEST(PublishedConfigurationTest, SavingAfterClearWritesOnlyTheFlags) {
    VQX3PublishedConfiguration configuration;
    configuration.setAppName(QStringLiteral("x"));
    configuration.clear();
    ASSERT_TRUE(configuration.saveToFile());
    const QVariantMap inner = storedFile(configuration).value(QStringLiteral("PublishedConfiguration")).toMap();
    // Unset texts such as the name are left out, while the flags are written with their cleared
    // values. The keys come sorted, capitals before small letters, as QMap keeps them.
    EXPECT_EQ(inner.keys(), (QStringList{"RazuruCapable", "SIPReady", "VideoCapable", "isRazuRuOnly", "isTemporary"}));
    EXPECT_EQ(inner.value(QStringLiteral("isRazuRuOnly")), QVariant(true));
    // The type is checked as well, since a stored number 0 would also convert to false.
    EXPECT_EQ(inner.value(QStringLiteral("isTemporary")).typeId(), QMetaType::Bool);
}

TEST(PublishedConfigurationTest, AStoredFileWithoutTheMeetingsOnlyFlagReadsAsNo) {
    VQX3PublishedConfiguration configuration;
    ASSERT_TRUE(PropertyList::writeFile(configuration.persistentFilePath(),
                                        QVariantMap{{"PublishedConfiguration", QVariantMap{{"AppName", "A"}}}}));
    ASSERT_TRUE(configuration.loadFromFile());
    EXPECT_EQ(configuration.appName(), QStringLiteral("A"));
    // The answer for a missing flag differs from the built-in default and from a cleared object,
    // where it is true. A file that was read but lacks the flag does not take the default.
    EXPECT_FALSE(configuration.isRazuRuOnly());
    EXPECT_EQ(configuration.SIPDomain(), QString(""));
}

TEST(PublishedConfigurationTest, AFileWithoutTheMemberOrUnreadableFallsBackToTheDefault) {
    // The empty array stands for a second case: a valid property list that has "Other" but no
    // PublishedConfiguration.
    for (const QByteArray& content : {QByteArray("not a property list"), QByteArray()}) {
        VQX3PublishedConfiguration configuration;
        QFile file(configuration.persistentFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.isEmpty() ? PropertyList::toXml(QVariantMap{{"Other", 1}}) : content);
        // Closed here so that the buffered bytes are written out before loadFromFile reads them.
        file.close();
        ASSERT_TRUE(configuration.loadFromFile());
        EXPECT_EQ(configuration.appVersion(), QStringLiteral("3.6.4.31.3"));
    }
}

TEST(PublishedConfigurationTest, RemovingWorksWithAndWithoutAFile) {
    VQX3PublishedConfiguration configuration;
    EXPECT_TRUE(configuration.removeFile());
    ASSERT_TRUE(configuration.saveToFile());
    EXPECT_TRUE(QFileInfo::exists(configuration.persistentFilePath()));
    EXPECT_TRUE(configuration.removeFile());
    EXPECT_FALSE(QFileInfo::exists(configuration.persistentFilePath()));
}

TEST(PublishedConfigurationTest, VersionRefreshRewritesOnlyNameAndVersion) {
    VQX3PublishedConfiguration old;
    old.setAppName(QStringLiteral("Vornu Lorimel 0.9"));
    old.setAppVersion(QStringLiteral("0.9.0.1"));
    old.setSIPDomain(QStringLiteral("sip.example.com"));
    old.setLogDirectory(QStringLiteral("/var/log/x"));
    old.setSIPReady(true);
    old.setTemporary(true);
    ASSERT_TRUE(old.saveToFile());

    Recorded log;
    auto configuration = log.make();
    // Called without loading first: the refresh takes the stored values from the file itself and
    // changes the two that depend on the bundle. The domain, log folder and flags set above must
    // come through unchanged.
    configuration.updateVersionIfNeeded();
    const Bundle& bundle = Bundle::mainBundle();
    VQX3PublishedConfiguration reread;
    ASSERT_TRUE(reread.loadFromFile());
    EXPECT_EQ(reread.appName(), bundle.bundleName() + QLatin1Char(' ') + bundle.shortVersionString());
    EXPECT_EQ(reread.appVersion(), bundle.bundleVersion());
    EXPECT_EQ(reread.SIPDomain(), QStringLiteral("sip.example.com"));
    EXPECT_EQ(reread.logDirectory(), QStringLiteral("/var/log/x"));
    EXPECT_TRUE(reread.SIPReady());
    EXPECT_TRUE(reread.isTemporary());
    EXPECT_TRUE(log.messages.contains(
        QStringLiteral("App bundleVersion inconsistent with configutaion! Updating configuration file.")));

    // Up to date now: nothing more is written.
    log.messages.clear();
    configuration.updateVersionIfNeeded();
    EXPECT_FALSE(log.messages.join(QLatin1Char('\n')).contains(QLatin1String("successfully saved")));
}

TEST(PublishedConfigurationTest, APreferencesPathThatIsAFileMakesEveryOperationFail) {
    const QString config = TestSupport::homeDirectory() + QStringLiteral("/.config");
    // A folder of that name has to go first, or the blocking file could not be opened for writing.
    QDir(config).removeRecursively();
    QFile blocker(config);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Recorded log;
    auto configuration = log.make();
    configuration.setAppName(QStringLiteral("kept"));
    // The path is null when its folder cannot be had, and saving and removing both fail then. A
    // merely absent file is different: removing that succeeds.
    EXPECT_TRUE(configuration.persistentFilePath().isNull());
    EXPECT_FALSE(configuration.saveToFile());
    EXPECT_FALSE(configuration.removeFile());
    EXPECT_TRUE(log.messages.contains(QStringLiteral(
        "Failed to create persistent storage: Expected a folder to store application logs, found a file")));
    // Otherwise a later test in the same home folder could not have its .config folder.
    blocker.remove();
}
