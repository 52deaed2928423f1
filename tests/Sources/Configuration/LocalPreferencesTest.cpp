// Local preferences, their factory and the published configuration state.

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigKeyValueCoding.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Configuration/VQX3NexboardSettingsModel.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Core/VQX3FileManager.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/DamagedFile.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Reads the property list from disk on every call, past any VQX3Config object, so tests can tell
// what was written from what is merely held in memory. A value that is no map comes back as an
// empty map.
QVariantMap fileContents() { return PropertyList::readFile(VQX3FileManager().configurationFilePath()).toMap(); }

// Both flags go in as text, which lets callers try spellings such as YES, off or an empty string.
// The library path says muteMic where the local key says muteMicrophone, so the sync has to map
// one to the other.
std::shared_ptr<VQXLXSDConfigurationData> libraryWith(const QString& mute, const QString& block) {
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    data->setValueForKeyPath(QStringLiteral("userPreferences.muteMicWhenJoiningMeeting"), mute);
    data->setValueForKeyPath(QStringLiteral("userPreferences.blockCameraWhenJoiningMeeting"), block);
    return data;
}

} // namespace

TEST(LocalPreferencesTest, AbsentKeysAndRoundTrip) {
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    VQX3Config empty{QVariantMap()};
    EXPECT_TRUE(empty.application().emojisAnimation());
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_TRUE(empty.application().engagementBarEdge().has_value());
    EXPECT_EQ(*empty.application().engagementBarEdge(), 3);
    EXPECT_TRUE(empty.application().nexboardSettings().isEmpty());
    VQX3Config badDashboard{QVariantMap{{VQX3Config::NexboardSettingsKey, QStringLiteral("x")}}};
    EXPECT_TRUE(badDashboard.application().nexboardSettings().isEmpty());
    // Each user's dashboard is read as its model: what the model does not hold (a stray
    // key, a section that is no dictionary) is not written back.
    const QVariantMap oddLayout{{VQX3NexboardSettingsModel::UserExtensionKey, QStringLiteral("1001")},
                                {VQX3NexboardSettingsModel::SectionModelsKey, QVariantList{QStringLiteral("x")}},
                                {QStringLiteral("stray"), 7}};
    VQX3Config oddDashboard{
        QVariantMap{{VQX3Config::NexboardSettingsKey, QVariantMap{{QStringLiteral("1001"), oddLayout}}}}};
    const QVariantMap read = oddDashboard.application().nexboardSettings().value(QStringLiteral("1001")).toMap();
    // The expected value comes from the model's own dictionary, so this holds whatever the model
    // writes for sections it cannot read.
    EXPECT_EQ(read, VQX3NexboardSettingsModel(oddLayout).dictionary());
    EXPECT_FALSE(read.contains(QStringLiteral("stray")));
    EXPECT_EQ(read.value(VQX3NexboardSettingsModel::UserExtensionKey), QVariant(QStringLiteral("1001")));

    // Sets a few values and leaves others alone, so the saved file shows both how set values are
    // stored and what happens to untouched ones.
    VQX3Config config;
    config.devices().setSpeaker(QStringLiteral("Desk speaker"));
    config.application().setFirstLogIn(true);
    config.calls().setSharedControlMode(2);
    config.devices().setMaxVideoResolution(5);
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant(false));
    ASSERT_TRUE(config.save());

    const QVariantMap file = fileContents();
    EXPECT_EQ(file.value(QStringLiteral("microphone")), QVariant(QString()));
    // Shows that the microphone was written as an empty text, not left out. callAsBLAExtensions
    // has no value and gets no key at all.
    EXPECT_TRUE(file.contains(QStringLiteral("microphone")));
    EXPECT_FALSE(file.contains(QStringLiteral("callAsBLAExtensions")));
    EXPECT_TRUE(file.value(QStringLiteral("applicationFirstLogIn")).toBool());
    // The flag is stored under applicationFirstLogIn; the accessor's own name must not turn up as
    // a second key.
    EXPECT_FALSE(file.contains(QStringLiteral("firstLogIn")));

    VQX3Config back{file};
    EXPECT_EQ(back.devices().microphone(), QString(QLatin1String("")));
    // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
    // apart. This check can.
    EXPECT_FALSE(back.devices().microphone().isNull());
    EXPECT_EQ(back.devices().speaker(), QStringLiteral("Desk speaker"));
    EXPECT_TRUE(back.application().firstLogIn());
    EXPECT_EQ(back.calls().sharedControlMode(), 2u);
    EXPECT_EQ(back.devices().maxVideoResolution(), 5);
    EXPECT_TRUE(back.calls().callAsBLAExtension().isNull());
    // The map records that the user changed the setting, not its value: the item was set to false,
    // and the entry is still true.
    EXPECT_TRUE(back.configurationsWithChanges().value(VQX3Config::MuteMicrophoneWhenJoiningMeetingKey).toBool());
    EXPECT_EQ(back.toDictionary(), config.toDictionary());
}

// One config object goes through all the steps, so each step starts from the values and change
// records the previous one left. Reordering them alters what the later expectations prove.
TEST(LocalPreferencesTest, SoftResetKeepsUserChangesFullResetAppliesLibrary) {
    VQX3Config config;
    // The user turned muting off and blocking on; the library says mute, do not block.
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant(false));
    config.setBlockCameraWhenJoiningMeetingItem(QVariant(true));
    // Both flags carry a user change here. A soft reset must therefore keep mute at false although
    // the library says true, and block at true although the library text is empty.
    config.syncVQXItemsAndSoftResetValuesWithVQXLConfig(libraryWith(QStringLiteral("true"), QString()));
    EXPECT_FALSE(config.muteMicrophoneWhenJoiningMeeting());
    EXPECT_TRUE(config.blockCameraWhenJoiningMeeting()) << "an empty library value does not override the user";

    config.syncVQXItemsAndResetValuesWithVQXLConfig(libraryWith(QStringLiteral("true"), QString()));
    EXPECT_TRUE(config.muteMicrophoneWhenJoiningMeeting());
    EXPECT_FALSE(config.blockCameraWhenJoiningMeeting()) << "the default fills in on a full reset";
    // The full reset also forgets the user's change. Without that, the soft resets below would go
    // on keeping the local value and ignore the library.
    EXPECT_FALSE(config.configurationsWithChanges().value(VQX3Config::MuteMicrophoneWhenJoiningMeetingKey).toBool());
    // The test never calls save, so this counts on the reset itself writing the preferences.
    EXPECT_FALSE(fileContents().value(QStringLiteral("muteMicrophoneWhenJoiningMeeting")).isNull());

    // Values the user never changed follow the library on a soft reset, any letter case.
    for (const auto& [text, expected] : std::vector<std::pair<QString, bool>>{
             {"YES", true}, {"no", false}, {"True", true}, {"1", true}, {"0", false}}) {
        // Both flags get the same text, and the expected values run true, false, true, true,
        // false. The last round leaves both at false for the steps that follow.
        config.syncVQXItemsAndSoftResetValuesWithVQXLConfig(libraryWith(text, text));
        EXPECT_EQ(config.muteMicrophoneWhenJoiningMeeting(), expected) << text.toStdString();
        EXPECT_EQ(config.blockCameraWhenJoiningMeeting(), expected) << text.toStdString();
    }
    // Unknown and empty text take different paths: off keeps the false left by the last round,
    // while the empty text brings in the default, which is also false.
    config.syncVQXItemsAndSoftResetValuesWithVQXLConfig(libraryWith(QStringLiteral("off"), QString()));
    EXPECT_FALSE(config.muteMicrophoneWhenJoiningMeeting()) << "an unknown text changes nothing";
    EXPECT_FALSE(config.blockCameraWhenJoiningMeeting()) << "an unchanged value takes the default";

    // Only the mute item gets locked, so the two checks below show that the lock is carried over
    // for each item separately.
    auto locked = libraryWith(QStringLiteral("yes"), QStringLiteral("no"));
    locked->itemForKeyPath(QStringLiteral("userPreferences.muteMicWhenJoiningMeeting"))->setLocked(true);
    config.syncVQXItemsAndSoftResetValuesWithVQXLConfig(locked);
    EXPECT_TRUE(config.muteMicrophoneWhenJoiningMeetingItem()->locked());
    EXPECT_FALSE(config.blockCameraWhenJoiningMeetingItem()->locked());
}

// Compares two factories that hear the same notification: one has a function that returns a
// client, the other has none. Only the first one's config may take over the library's values and
// lock.
TEST(LocalPreferencesTest, ALibraryUpdateFollowsTheConfigurationOfTheFactorysClient) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto data = libraryWith(QStringLiteral("no"), QStringLiteral("yes"));
    data->itemForKeyPath(QStringLiteral("userPreferences.muteMicWhenJoiningMeeting"))->setLocked(true);
    // The library data must be in place before the notification is posted, because the update
    // reads the configuration from the client at that point.
    client->configurationManager()->setConfigurationData(data);
    VQX3ConfigFactory factory(std::make_shared<VQX3FileManager>(), [client] { return client; });
    const auto followed = factory.currentConfig();
    VQX3ConfigFactory unbound(std::make_shared<VQX3FileManager>());
    const auto kept = unbound.currentConfig();
    // Remembers the values before the notification, so the check for the unbound config does not
    // depend on what the template contains.
    const bool templateMute = kept->muteMicrophoneWhenJoiningMeeting();
    const bool templateBlock = kept->blockCameraWhenJoiningMeeting();

    // The checks follow directly, so the observers must have run by the time post returns.
    NotificationCenter::defaultCenter().post(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification);
    EXPECT_FALSE(followed->muteMicrophoneWhenJoiningMeeting());
    EXPECT_TRUE(followed->muteMicrophoneWhenJoiningMeetingItem()->locked());
    EXPECT_TRUE(followed->blockCameraWhenJoiningMeeting());
    EXPECT_EQ(kept->muteMicrophoneWhenJoiningMeeting(), templateMute) << "no client: nothing is mirrored";
    EXPECT_EQ(kept->blockCameraWhenJoiningMeeting(), templateBlock);
    EXPECT_FALSE(kept->muteMicrophoneWhenJoiningMeetingItem()->locked());
    // Clears the file away, as the next test expects none to exist after its first read.
    EXPECT_TRUE(factory.removeConfigFile());
}

// Follows one factory from a start without a file, through a save and a reload, to library updates
// that reach several config objects at once.
TEST(LocalPreferencesTest, FactoryCurrentObjectTemplateAndLevelSeven) {
    auto files = std::make_shared<VQX3FileManager>();
    VQX3ConfigFactory factory(files);
    const QString path = files->configurationFilePath();

    auto first = factory.currentConfig();
    EXPECT_TRUE(first->application().firstLogIn()) << "the template's values";
    EXPECT_FALSE(QFile::exists(path));
    // Repeated calls hand out the same object until reloadCurrentConfig is called. Merely asking
    // for it writes no file, and removing a file that is not there still counts as success.
    EXPECT_EQ(factory.currentConfig(), first);
    EXPECT_TRUE(factory.removeConfigFile());

    // Level 7 can be set and saved, but it is lowered when the file is read again. The new object
    // shows 6, and the file is corrected to 6 as well.
    first->devices().setMaxVideoResolution(7);
    ASSERT_TRUE(first->save());
    factory.reloadCurrentConfig();
    auto second = factory.currentConfig();
    // The test still holds the first object, so the new one cannot happen to share its address.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->devices().maxVideoResolution(), 6);
    EXPECT_EQ(fileContents().value(VQX3Config::MaxVideoResolutionKey).toLongLong(), 6);

    // A library update reaches only the current object; the earlier one does not write.
    first->setMuteMicrophoneWhenJoiningMeeting(false);
    first->devices().setCamera(QStringLiteral("stale"));
    second->devices().setCamera(QStringLiteral("current"));
    // Three cameras are in play: stale in the replaced object, current in the live one and later
    // template in the default one. Only current may ever reach the file when an update is posted.
    NotificationCenter::defaultCenter().post(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification);
    EXPECT_EQ(fileContents().value(VQX3Config::CameraKey).toString(), QStringLiteral("current"));
    factory.defaultConfig()->devices().setCamera(QStringLiteral("template"));
    NotificationCenter::defaultCenter().post(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification);
    EXPECT_EQ(fileContents().value(VQX3Config::CameraKey).toString(), QStringLiteral("current"));

    EXPECT_TRUE(factory.removeConfigFile());
    EXPECT_FALSE(QFile::exists(path));
}

// Saves one good file, derives damaged variants from its bytes and reads each through savedConfig.
// Every damaged variant must yield the readable entries, one report, one untouched copy and a
// repaired file.
TEST(LocalPreferencesTest, ADamagedFileKeepsWhatStillReadsAndIsKeptAsideOnce) {
    auto files = std::make_shared<VQX3FileManager>();
    VQX3ConfigFactory factory(files);
    const QString path = files->configurationFilePath();
    const QDir folder = QFileInfo(path).dir();
    // Lists folders and hidden entries too, because a damaged item may itself be a folder and is
    // then kept as one.
    const auto damagedCopies = [&] {
        return folder.entryList({QStringLiteral("Config.damaged-*")}, QDir::AllEntries | QDir::Hidden);
    };
    const auto removeCopies = [&] {
        for (const QString& name : damagedCopies()) {
            QFileInfo(folder.filePath(name)).isDir() ? QDir(folder.filePath(name)).removeRecursively()
                                                     : QFile::remove(folder.filePath(name));
        }
    };
    // This is the value expected wherever the speaker's own entry is lost.
    const QString templateSpeaker = factory.defaultConfig()->devices().speaker();
    QByteArray good;
    {
        VQX3Config config(files);
        config.devices().setCamera(QStringLiteral("Desk camera"));
        config.devices().setSpeaker(QStringLiteral("Desk speaker"));
        // Level 7, which is never handed out, before the damage (keys are written sorted).
        config.devices().setMaxVideoResolution(7);
        ASSERT_TRUE(config.save());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        good = file.readAll();
    }
    // The damage lands on the speaker's entry; the camera's comes before it.
    const qsizetype speakerAt = good.indexOf("<key>speaker</key>");
    // The flipped and truncated cases expect the camera to survive, which makes sense only if its
    // entry stands before the damage.
    ASSERT_GT(speakerAt, good.indexOf("<key>camera</key>"));
    QByteArray flipped = good;
    // The opening tag and the word speaker fill offsets 0 to 11, so offset 15 falls inside the
    // closing tag, which then no longer matches its opening one.
    flipped[speakerAt + 15] = 'j'; // "</jey>"
    QByteArray withNul = good;
    // Lands between Desk and the space. The expected speaker is the full text, so the NUL is
    // dropped and nothing after it is lost.
    withNul.insert(good.indexOf("Desk speaker") + 4, '\0');

    // A null byte array and an empty one mean different things here: null asks for a folder at the
    // file's path, empty for a file of zero length.
    struct Case {
        const char* name;
        QByteArray bytes; // a folder when null
        QString camera;
        QString speaker;
    };
    // The truncated row keeps 8 bytes from the speaker's entry, which ends the file at <key>spe.
    // In the last two rows nothing can be recovered, so the camera is empty and the speaker comes
    // from the template.
    const QList<Case> cases = {
        {"undamaged", good, QStringLiteral("Desk camera"), QStringLiteral("Desk speaker")},
        {"a flipped byte", flipped, QStringLiteral("Desk camera"), templateSpeaker},
        {"a truncated file", good.left(speakerAt + 8), QStringLiteral("Desk camera"), templateSpeaker},
        {"a NUL", withNul, QStringLiteral("Desk camera"), QStringLiteral("Desk speaker")},
        {"no bytes", QByteArray(""), QString(), templateSpeaker},
        {"a folder", QByteArray(), QString(), templateSpeaker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeCopies();
        // Throws away reports from the previous row, so that the count below belongs to this row
        // alone.
        DamagedFile::takeReports();
        QFile::remove(path);
        if (c.bytes.isNull()) {
            // The inner folder gives the damaged item some content, by which it can be recognised
            // after it was set aside.
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }

        const auto config = factory.savedConfig();
        EXPECT_EQ(config->devices().camera(), c.camera);
        EXPECT_EQ(config->devices().speaker(), c.speaker);
        // The saved level 7 is lowered to 6. In the rows without any readable bytes there is no
        // saved level, and 6 is expected all the same.
        EXPECT_EQ(config->devices().maxVideoResolution(), 6);
        const auto reports = DamagedFile::takeReports();
        // An intact file must cause neither a report nor a copy, and the checks for repaired files
        // do not apply to it.
        if (c.bytes == good) {
            EXPECT_TRUE(reports.empty());
            EXPECT_TRUE(damagedCopies().isEmpty());
            continue;
        }
        // Told once; the damaged file is kept as it was, and the file now holds what was recovered.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports.front().path, path);
        ASSERT_EQ(damagedCopies(), QStringList{QFileInfo(reports.front().damagedCopyPath).fileName()});
        EXPECT_TRUE(damagedCopies().front().endsWith(QStringLiteral(".plist")));
        if (c.bytes.isNull()) {
            EXPECT_TRUE(QFileInfo::exists(reports.front().damagedCopyPath + QStringLiteral("/inside")));
        } else {
            QFile copy(reports.front().damagedCopyPath);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), c.bytes);
        }
        EXPECT_EQ(fileContents().value(VQX3Config::CameraKey).toString(), c.camera);
        EXPECT_EQ(fileContents().value(VQX3Config::MaxVideoResolutionKey).toLongLong(), 6);
        // A second read finds the repaired file, so it gives the same speaker and adds no further
        // report.
        EXPECT_EQ(factory.savedConfig()->devices().speaker(), c.speaker);
        EXPECT_TRUE(DamagedFile::takeReports().empty());
    }
    removeCopies();
    EXPECT_TRUE(factory.removeConfigFile());
}

// Drives the shared state manager through its states and reloads the published file after each
// one. What gets published depends on the state, the client's configuration and the connection
// together.
TEST(LocalPreferencesTest, ConfigurationStatePublishesOnEveryChange) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"), true);
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("sip.example.org"));
    data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.httpUaEnabled"), true);
    client->configurationManager()->setConfigurationData(data);

    auto manager = VQX3ConfigurationStateManager::sharedInstance();
    manager->setClientBlock([client] { return client; });
    VQX3ConnectionState connection = VQX3ConnectionState::Disconnected;
    // Captured by reference, so assigning to connection below changes what the manager sees
    // without setting the block again.
    manager->setConnectionStateBlock([&connection] { return connection; });
    EXPECT_EQ(manager->state(), VQX3ConfigurationState::Checked);

    VQX3PublishedConfiguration published;
    // The published object holds only what it last loaded, so it must be reloaded before each
    // group of checks.
    auto reload = [&published] { EXPECT_TRUE(published.loadFromFile()); };

    TestSupport::LogCapture log;
    manager->setState(VQX3ConfigurationState::Changed);
    // The stored text is lower case, while the log line names the same state with a capital
    // letter.
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ConfigurationState")),
              QStringLiteral("changed"));
    EXPECT_TRUE(log.contains(QStringLiteral("Configuration state changed from 'Checked' to 'Changed'")));
    reload();
    EXPECT_EQ(published.SIPDomain(), QStringLiteral("sip.example.org"));
    EXPECT_TRUE(published.razuruCapable());
    EXPECT_FALSE(published.SIPReady()) << "not connected yet";

    connection = VQX3ConnectionState::Connected;
    // Setting the same state again adds no second log line, hence the count of 1, but the file is
    // written anew. That is how the new connection shows up as SIPReady.
    manager->setState(VQX3ConfigurationState::Changed);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) { return line.second.contains(QStringLiteral("state changed")); }),
              1);
    reload();
    EXPECT_TRUE(published.SIPReady()) << "the same state still republishes";

    // The connection is still up here, so the empty domain and the lost readiness come from the
    // Invalid state alone.
    manager->setState(VQX3ConfigurationState::Invalid);
    reload();
    EXPECT_TRUE(published.SIPDomain().isEmpty());
    EXPECT_FALSE(published.SIPReady());
    EXPECT_FALSE(published.razuruCapable());
    EXPECT_TRUE(published.isRazuRuOnly());

    connection = VQX3ConnectionState::Disconnected;
    manager->setState(VQX3ConfigurationState::Checked);
    // Checked is stored by having no entry at all, so the changed text from before must be gone.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(QStringLiteral("ConfigurationState")));
    reload();
    EXPECT_FALSE(published.SIPReady()) << "a saved check is not a live registration";
    connection = VQX3ConnectionState::Connected;
    manager->setState(VQX3ConfigurationState::Checked);
    reload();
    EXPECT_TRUE(published.SIPReady()) << "registered now";
    EXPECT_TRUE(QFileInfo(published.executablePath()).isAbsolute()) << published.executablePath().toStdString();

    manager->removeTemporaryPublishedConfiguration();
    EXPECT_TRUE(QFile::exists(published.persistentFilePath())) << "a non-temporary file stays";
    // A temporary file is removed; when the default meet-me data cannot be read, the
    // previous file stays as it was.
    manager->publishTemporaryRazuRuOnlyConfiguration();
    reload();
    // Accepts either outcome, as the default data may or may not be readable. In the second case
    // the error is logged and the SIPReady published earlier must still be there.
    if (published.isTemporary()) {
        manager->removeTemporaryPublishedConfiguration();
        EXPECT_FALSE(QFile::exists(published.persistentFilePath()));
    } else {
        EXPECT_TRUE(
            log.contains(QStringLiteral("Failed to load default RazuRuOnly configuration"), KXULogLevel::Error));
        EXPECT_TRUE(published.SIPReady());
    }
    // Marks the configuration as temporary by hand, so that the removal is tested whichever branch
    // ran above.
    published.setTemporary(true);
    ASSERT_TRUE(published.saveToFile());
    manager->removeTemporaryPublishedConfiguration();
    EXPECT_FALSE(QFile::exists(published.persistentFilePath()));
    // There is no file left at this point; the repeated call has to cope with that.
    manager->removeTemporaryPublishedConfiguration();
}

TEST(LocalPreferencesTest, AFullDiskKeepsTheFileWholeAndTheChangeIsSavedOnceThereIsRoom) {
    // The body needs the surroundings set up by SmallDisk. Outside them the test only starts
    // itself again inside and returns.
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    // The small disk is mounted over the home directory before the file manager and the factory
    // are created, so that the preferences are written to it.
    SmallDisk disk(TestSupport::homeDirectory(), 128);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    auto files = std::make_shared<VQX3FileManager>();
    VQX3ConfigFactory factory(files);
    auto config = factory.currentConfig();
    config->devices().setCamera(QStringLiteral("before"));
    ASSERT_TRUE(config->save());
    QFile file(files->configurationFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed here and opened again later, so that the second read starts afresh from whatever then
    // lies at the path.
    file.close();

    disk.fill();
    config->devices().setCamera(QStringLiteral("after"));
    config->devices().setMaxVideoResolution(7);
    // A failed save must report false and leave the old file byte for byte as it was, with no
    // partly written text.
    EXPECT_FALSE(config->save());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_EQ(fileContents().value(VQX3Config::CameraKey).toString(), QStringLiteral("before"));
    // The preferences waiting for room read as saved, level 7 as 6 there too.
    const auto waiting = factory.savedConfig();
    // The disk still says before, so this value can come only from the preferences that are
    // waiting to be written.
    EXPECT_EQ(waiting->devices().camera(), QStringLiteral("after"));
    EXPECT_EQ(waiting->devices().maxVideoResolution(), 6);

    disk.free();
    // Writes what was waiting without another save call on the config. The level was set to 7, yet
    // 6 is what reaches the disk.
    EXPECT_TRUE(AtomicFile::savePending());
    EXPECT_EQ(fileContents().value(VQX3Config::CameraKey).toString(), QStringLiteral("after"));
    EXPECT_EQ(fileContents().value(VQX3Config::MaxVideoResolutionKey).toLongLong(), 6);
}

// Covers two ways in: setValueForKey can swap the whole item, while the setter changes the value
// inside the present item. Only the second, and only when it takes effect, counts as a user
// change.
TEST(LocalPreferencesTest, AMeetingItemTakesAWholeItemOfAnyKindAFlagOrNothing) {
    using VQX3ConfigKeyValueCoding::setValueForKey;
    const QString key = VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector;
    const QString changed = VQX3Config::MuteMicrophoneWhenJoiningMeetingKey;
    VQX3Config config;

    // A library item replaces the local one, whatever its kind, and records no change.
    auto text = std::make_shared<VQXLXSDConfigItemString>();
    text->setValue(QStringLiteral("yes"));
    // The cast to the base item type makes the variant hold the same type for text and boolean
    // items; a variant of the derived pointer would be a different type.
    ASSERT_TRUE(setValueForKey(config, key, QVariant::fromValue(std::shared_ptr<VQXLXSDConfigItem>(text))));
    // Compares pointers, so the config must hold this very item and not a copy.
    EXPECT_EQ(config.muteMicrophoneWhenJoiningMeetingItem(), text);
    EXPECT_FALSE(config.configurationsWithChanges().contains(changed));

    // A number goes only into a boolean item; a text item keeps its value.
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant(false));
    EXPECT_EQ(text->value().toString(), QStringLiteral("yes"));
    EXPECT_FALSE(config.configurationsWithChanges().contains(changed));

    auto flag = std::make_shared<VQXLXSDConfigItemBool>();
    ASSERT_TRUE(setValueForKey(config, key, QVariant::fromValue(std::shared_ptr<VQXLXSDConfigItem>(flag))));
    // The number 1 counts as true for a boolean item and, unlike the attempt on the text item, is
    // recorded as a change.
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant(1));
    EXPECT_TRUE(config.muteMicrophoneWhenJoiningMeeting());
    EXPECT_TRUE(config.configurationsWithChanges().value(changed).toBool());

    // Anything else is ignored; no value removes the item.
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant(QStringLiteral("no")));
    // The text no would mean false in a library configuration, but the setter does not interpret
    // text, so the flag stays true.
    EXPECT_TRUE(config.muteMicrophoneWhenJoiningMeeting());
    config.setMuteMicrophoneWhenJoiningMeetingItem(QVariant());
    EXPECT_EQ(config.muteMicrophoneWhenJoiningMeetingItem(), nullptr);
    // With the item gone, the getter must answer false instead of reading through a null pointer.
    EXPECT_FALSE(config.muteMicrophoneWhenJoiningMeeting());
}
