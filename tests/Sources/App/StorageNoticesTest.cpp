// What happened to stored data reaches the user as an alert over the main window, once
// for each event.

#include "MainWindowForAlerts.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLStoragePaths.h"
#include "Platform/VornuKexcore/Internal/KXSQLiteFile.h"
#include "Sources/App/VQX3StorageNotices.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

QStringList alertTitles(const QWidget& window) {
    QStringList titles;
    for (const auto* alert : window.findChildren<VQX3AlertView*>()) {
        if (alert->titleLabel()) {
            titles << alert->titleLabel()->text();
        }
    }
    return titles;
}

} // namespace

TEST(StorageNoticesTest, DamagedSettingsAReplacedStoreAndAnUnavailableKeyringAreEachToldOnce) {
    auto window = showMainWindowForAlerts();
    // A settings file with a NUL in it, read at this start.
    const QString path = UserDefaults::standardUserDefaults().filePath();
    // The settings folder may not exist yet in this home directory, and QFile does not create
    // missing parents, so without mkpath the open below would fail.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The NUL is added as a one-byte QByteArray because a QByteArray built from a C string ends at
    // the first NUL; written inside the literal, it would cut off the rest of the file instead of
    // landing in it.
    file.write(QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x") +
               QByteArray(1, '\0') + "</string></dict></plist>");
    file.close();
    // Asking for the path above already created the shared defaults, before the damage was on
    // disk. Dropping that object makes the next use start from the file just written.
    UserDefaults::resetStandardUserDefaults();
    SecretStore::resetFailureNotice();

    auto notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    // The alert is waited for rather than read at once, because it reaches the window while events
    // are processed.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 1; }));
    EXPECT_EQ(alertTitles(*window), QStringList{QStringLiteral("Settings were damaged")});
    // A second start of the notices (a sign-in again) does not tell it again.
    notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    // The wait used above would end at once here, since one alert is already showing. Processing
    // events instead gives a second alert the chance to appear before the count is checked.
    TestSupport::processEvents();
    EXPECT_EQ(alertTitles(*window).size(), 1);

    // Damaged preferences read later are told as they are read, once.
    const QString configPath = VQX3FileManager().configurationFilePath();
    QDir().mkpath(QFileInfo(configPath).absolutePath());
    // The temporary QFile creates or empties the file and closes it at the end of the statement,
    // which leaves zero bytes: a file that exists but holds no property list.
    ASSERT_TRUE(QFile(configPath).open(QIODevice::WriteOnly | QIODevice::Truncate));
    VQX3ConfigFactory factory;
    // Both calls read the same damaged file. The expected total is 2, one alert from the settings
    // file and one from here; if the second read were told as well, it would be 3.
    factory.savedConfig();
    factory.savedConfig();
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 2; }));
    TestSupport::processEvents();
    // Both files are reported under the same title, so the count is what tells the two events
    // apart in this list.
    EXPECT_EQ(alertTitles(*window), QStringList(2, QStringLiteral("Settings were damaged")));

    // These two events are posted by hand instead of being caused. Nothing in this test creates
    // the files that the paths name.
    auto& center = NotificationCenter::defaultCenter();
    center.post(KXSQLiteFile::DidReplaceDamagedStoreNotification, QVariant(),
                {{KXSQLiteFile::PathKey, QStringLiteral("/data/CallLogs.sqlite")},
                 {KXSQLiteFile::DamagedCopyPathKey, QStringLiteral("/data/CallLogs.damaged-1.sqlite")}});
    center.post(SecretStore::DidFailToStoreNotification, QVariant(),
                {{SecretStore::ErrorTextKey, QStringLiteral("locked")}});
    // Two alerts for settings, one for the store and one for the keyring make 4. The titles are
    // printed on failure because the count alone would not show which one is absent.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 4; }))
        << alertTitles(*window).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(alertTitles(*window).contains(QStringLiteral("Stored data was damaged")));
    EXPECT_TRUE(alertTitles(*window).contains(QStringLiteral("Passwords cannot be kept")));
    // alertTitles sees titles only, so the message text is checked by calling the function that
    // builds it. The person needs the name of the damaged copy to find it.
    EXPECT_TRUE(VQX3StorageNotices::replacedStoreMessage(QStringLiteral("/data/CallLogs.sqlite"),
                                                         QStringLiteral("/data/CallLogs.damaged-1.sqlite"))
                    .contains(QStringLiteral("CallLogs.damaged-1.sqlite")));
}

TEST(StorageNoticesTest, SettingsThatCannotBeSavedOnAFullDiskAreToldOnce) {
    // Outside the small disk's surroundings this pass only hands the test on and returns. The part
    // below runs when inside() is true.
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    auto window = showMainWindowForAlerts();
    // The disk is put over the home directory before the defaults are dropped, so that the
    // defaults created next work on it and not on the folder underneath.
    SmallDisk disk(TestSupport::homeDirectory(), 128);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    UserDefaults::resetStandardUserDefaults();
    auto notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    // The disk is filled only after the notices exist, so that they are already there when the
    // first write fails.
    disk.fill();
    auto& defaults = UserDefaults::standardUserDefaults();
    // Each round stores a new value and fails to write it, which makes three failures for the
    // single alert expected below.
    for (int volume : {1, 2, 3}) {
        defaults.setObject(QStringLiteral("volume"), volume);
        EXPECT_FALSE(defaults.synchronize());
    }
    ASSERT_TRUE(TestSupport::runUntil([&] { return !alertTitles(*window).isEmpty(); }));
    // The wait above ends with the first alert. This lets any further ones arrive, so that the
    // comparison with a one-element list can catch them.
    TestSupport::processEvents();
    EXPECT_EQ(alertTitles(*window), QStringList{QStringLiteral("The disk is full")});
    EXPECT_TRUE(VQX3StorageNotices::diskFullMessage().contains(
        QStringLiteral("Settings cannot be saved while the disk is full")));
    // The defaults are dropped while the disk is still mounted, because the disk goes away at the
    // end of the scope and this process's shared defaults would otherwise outlive it.
    disk.free();
    UserDefaults::resetStandardUserDefaults();
}

// Done in the settings on a full disk: the person hears of it even after an earlier
// full-disk alert was read, the changed setting stays what the settings read back,
// also once the edited copy is gone, and it is written as soon as there is room.
TEST(StorageNoticesTest, ASettingSavedOnAFullDiskIsToldKeptAndWrittenOnceThereIsRoom) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    auto window = showMainWindowForAlerts();
    SmallDisk disk(TestSupport::homeDirectory(), 256);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    auto notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    VQX3ConfigFactory factory;
    // This save, made while there is room, leaves a good file behind. The later failure is then
    // about replacing a file and not about creating the first one.
    ASSERT_TRUE(factory.savedConfig()->save());
    // The test flips whatever value it finds instead of assuming a default, so it holds for either
    // starting value.
    const bool before = factory.savedConfig()->application().applicationAutoStart();
    disk.fill();
    // The first full-disk alert comes from a file that has nothing to do with the settings.
    EXPECT_FALSE(AtomicFile::write(TestSupport::homeDirectory() + QStringLiteral("/other"), "x"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 1; }));
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        alert->close(0);
    }
    // The first alert has to be gone from the window before the setting is saved; otherwise the
    // count of 1 below could be met by the old alert.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).isEmpty(); }));

    auto edited = factory.savedConfig();
    edited->application().setApplicationAutoStart(!before);
    // The save reports failure although the value is kept. With a starting value of false, the
    // edit sets true, save returns false, and a fresh savedConfig still has to read true.
    EXPECT_FALSE(edited->save());
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 1; }));
    EXPECT_EQ(alertTitles(*window), QStringList{QStringLiteral("The disk is full")});
    edited.reset();
    EXPECT_EQ(factory.savedConfig()->application().applicationAutoStart(), !before);

    disk.free();
    // The order matters: room is made first, then the pending values are written, then nothing may
    // be left over as unsaved for this path. The last read therefore has to find the new value
    // without help from unsaved values.
    EXPECT_TRUE(AtomicFile::savePending());
    EXPECT_FALSE(VQX3Config::unsavedValues(VQX3FileManager().configurationFilePath()));
    EXPECT_EQ(factory.savedConfig()->application().applicationAutoStart(), !before);
}

// What made this start ask again or fall back to defaults is said: the keyring of the
// last run, sign-in details that could not be read, a settings file this user may not
// read (another user's: run without the capabilities that let root read anything).
TEST(StorageNoticesTest, AStartSaysWhyItAsksAgainOrStartsFromDefaults) {
    // The variable marks the second run of this test. Without it the child would start a child of
    // its own, and so on without end.
    constexpr char withoutOverride[] = "LORIMEL_STORAGE_NOTICES_WITHOUT_DAC_OVERRIDE";
    if (::geteuid() != 0) {
        GTEST_SKIP() << "Giving a file to another user needs root";
    }
    if (qgetenv(withoutOverride) != "1") {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(withoutOverride), QStringLiteral("1"));
        // The child must run exactly this test, whatever the parent was told. With shard 2 of 4
        // inherited, the one selected test would have number 0, belong to shard 0, and not run at
        // all.
        for (const char* name :
             {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_FILTER"}) {
            environment.remove(QString::fromLatin1(name));
        }
        child.setProcessEnvironment(environment);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Both sets are reduced because a program started by root gets its capabilities from the
        // inheritable and the bounding set together; leaving the two in either one would give them
        // back. The child is still user 0, so it passes the root check above.
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--inh-caps=-dac_override,-dac_read_search"),
                     QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                     QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name())});
        // This is also false when setpriv cannot be started, not only when the time runs out.
        ASSERT_TRUE(child.waitForFinished(TestSupport::scaledTimeout(60000)));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough: a skipped test also ends with 0, but then the summary
        // counts 0 tests as passed.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    auto window = showMainWindowForAlerts();
    // This stands for the last run, which left word that the keyring was locked. It is set before
    // the notices are created, since they are what has to find it at the start.
    UserDefaults::standardUserDefaults().setObject(SecretStore::NotKeptDefaultsKey, QStringLiteral("locked"));
    const QString accounts = VQXLStoragePaths::dataFolder() + QStringLiteral("/credential-accounts.json");
    QDir().mkpath(QFileInfo(accounts).absolutePath());
    QFile damaged(accounts);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text stops in the middle of a string, so it is not complete JSON and cannot be parsed.
    damaged.write("{\"https://x\": \"al");
    damaged.close();
    // Config.plist of another user, readable to nobody else.
    const QString config = VQX3FileManager().configurationFilePath();
    QDir().mkpath(QFileInfo(config).absolutePath());
    // The content is a valid property list, so the only thing that can go wrong when it is read is
    // the permission.
    ASSERT_TRUE(PropertyList::writeFile(config, QVariantMap{{QStringLiteral("x"), 1}}));
    // The owner changes first and the mode after it. Root may still change the mode of another
    // user's file, because only the two capabilities that get round read and write permissions
    // were taken away.
    ASSERT_EQ(::chown(QFile::encodeName(config).constData(), 65534, 65534), 0) << "needs root before its run";
    ::chmod(QFile::encodeName(config).constData(), 0);

    auto notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    bool loaded = false;
    VQXLCredentialMediator::create()->load([&] { loaded = true; });
    VQX3ConfigFactory factory;
    factory.savedConfig();
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 3; }))
        << alertTitles(*window).join(QStringLiteral(", ")).toStdString();
    QStringList titles = alertTitles(*window);
    // The three causes may be told in any order, so the titles are sorted. The expected list is
    // alphabetical: "Settings" comes before "Sign-in" because e comes before i.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Passwords were not kept"), QStringLiteral("Settings cannot be read"),
                                   QStringLiteral("Sign-in details were damaged")}));
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(SecretStore::NotKeptDefaultsKey)) << "said once";
    EXPECT_FALSE(QFileInfo::exists(accounts)) << "moved aside";
    // Exactly one copy has to be there: none would mean that the damaged details were lost, and
    // two that they were moved aside twice.
    EXPECT_EQ(QDir(QFileInfo(accounts).absolutePath())
                  .entryList({QStringLiteral("credential-accounts.damaged-*.json")}, QDir::Files)
                  .size(),
              1);
    // A file written anew in its place would belong to the user running the test, so the unchanged
    // owner shows that the unreadable file was left alone.
    EXPECT_EQ(QFileInfo(config).ownerId(), 65534u) << "not written over";
}

// The start window closes before the main window is there: the alert the program had to
// close comes back on the main window once it is shown, and stays until dismissed.
TEST(StorageNoticesTest, AnAlertWhoseWindowClosedComesBackOnTheNextWindowUntilRead) {
    auto start = std::make_unique<VQX3BaseWindow>();
    start->setObjectName(QStringLiteral("StartWindow"));
    start->resize(320, 240);
    start->show();
    // The active window is set by hand so that the test does not depend on the window system
    // giving the focus to it.
    QApplication::setActiveWindow(start.get());
    auto notices = std::make_unique<VQX3StorageNotices>(VQX3AlertHandler::sharedInstance());
    NotificationCenter::defaultCenter().post(
        KXSQLiteFile::DidReplaceDamagedStoreNotification, QVariant(),
        {{KXSQLiteFile::PathKey, QStringLiteral("/data/CallLogs.sqlite")},
         {KXSQLiteFile::DamagedCopyPathKey, QStringLiteral("/data/CallLogs.damaged-1.sqlite")}});
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*start).size() == 1; }));
    start->close();
    // The alert's view is a descendant of the window, which is how alertTitles finds it, so it is
    // destroyed together with the window.
    start.reset();
    // Nothing to show it on for longer than the alert handler looks for a window.
    ASSERT_TRUE(TestSupport::runUntil([] { return VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }, 5000));

    auto window = showMainWindowForAlerts();
    QApplication::setActiveWindow(window.get());
    // The event was posted once, while the start window was there. An alert on this window can
    // therefore only be the one that was kept.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alertTitles(*window).size() == 1; }, 5000));
    EXPECT_EQ(alertTitles(*window), QStringList{QStringLiteral("Stored data was damaged")});
    // Dismissed by the person, it is gone for good.
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        // This close is made on the alert itself, unlike the earlier one, where the window went
        // away under it. The difference decides whether the alert may come back.
        alert->close(0);
    }
    auto other = std::make_unique<VQX3BaseWindow>();
    other->show();
    QApplication::setActiveWindow(other.get());
    // There is no condition to wait for when nothing should happen, so events are processed once
    // to let a returning alert show itself.
    TestSupport::processEvents();
    EXPECT_TRUE(alertTitles(*other).isEmpty());
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
}
