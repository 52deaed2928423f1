/*
 * Exercises a store of typed settings kept in one property list file per identifier, in .config
 * under the home directory. Setters change the values in memory; synchronize() writes them out,
 * and for the standard store the event loop does so too. A new UserDefaults for the same
 * identifier loads the file, which is how several tests check what was saved. From a file that
 * does not read whole it recovers what it can and keeps the damaged bytes beside the new file.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/PropertyList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

TEST(UserDefaultsTest, TypedValuesPersistAcrossInstances) {
    {
        UserDefaults defaults("com.example.test");
        // A missing key gives false, 0 or a null string, not an error.
        EXPECT_FALSE(defaults.boolForKey("flag"));
        EXPECT_EQ(defaults.integerForKey("count"), 0);
        EXPECT_TRUE(defaults.stringForKey("name").isNull());
        defaults.setBool("flag", true);
        defaults.setInteger("count", 7);
        defaults.setDouble("x", 1.25);
        defaults.setObject("name", QStringLiteral("Ada"));
        defaults.setObject("list", QStringList{"a", "b"});
        defaults.setObject("map", QVariantMap{{"k", 1}});
        defaults.setObject("gone", 1);
        defaults.removeObject("gone");
        defaults.setObject("name2", QStringLiteral("x"));
        // Setting an invalid QVariant removes the key, as removeObject() does.
        defaults.setObject("name2", QVariant());
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(defaults.filePath().endsWith("/.config/com.example.test.plist"));
    }
    // The first object is gone at the end of the block above, so this one has to load what
    // synchronize() wrote.
    UserDefaults again("com.example.test");
    EXPECT_TRUE(again.boolForKey("flag"));
    EXPECT_EQ(again.integerForKey("count"), 7);
    EXPECT_DOUBLE_EQ(again.doubleForKey("x"), 1.25);
    EXPECT_EQ(again.stringForKey("name"), "Ada");
    EXPECT_EQ(again.stringArrayForKey("list"), QStringList({"a", "b"}));
    EXPECT_EQ(again.dictionaryForKey("map").value("k").toInt(), 1);
    EXPECT_FALSE(again.contains("gone"));
    EXPECT_FALSE(again.contains("name2"));
    // a value of another type reads as the getter's empty value
    EXPECT_TRUE(again.stringForKey("count").isNull());
    EXPECT_TRUE(again.arrayForKey("name").isEmpty());
}

TEST(UserDefaultsTest, AValueSetAsItStandsWritesNothingAndAnotherTypeIsSaved) {
    UserDefaults defaults("com.example.same");
    defaults.setObject("volumes", QVariantMap{{"Speaker", 1.0}});
    defaults.setInteger("count", 1);
    ASSERT_TRUE(defaults.synchronize());
    const QString path = defaults.filePath();
    // With the file gone, a save that should not happen would show by making it again.
    ASSERT_TRUE(QFile::remove(path));
    // The same values again: nothing is left to save, so the file is not written.
    defaults.setObject("volumes", QVariantMap{{"Speaker", 1.0}});
    defaults.setInteger("count", 1);
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(QFileInfo::exists(path));
    // An equal number of another type is a change: it is kept as set.
    defaults.setDouble("count", 1.0);
    // QVariant compares 1 and 1.0 as equal, so values alone would miss this change; the types must
    // be compared too.
    ASSERT_TRUE(defaults.synchronize());
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("count").typeId(), QMetaType::Double);
    EXPECT_EQ(defaults.objectForKey("count").typeId(), QMetaType::Double);
}

TEST(UserDefaultsTest, MalformedFileStartsEmptyAndIsReplacedOnSave) {
    const QString path = TestSupport::homeDirectory() + "/.config/com.example.bad.plist";
    // QFile does not create missing folders, so open() below would fail without this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    // Closing flushes the bytes before the constructor below reads the file.
    file.close();
    UserDefaults defaults("com.example.bad");
    EXPECT_FALSE(defaults.contains("anything"));
    defaults.setBool("ok", true);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(PropertyList::readFile(path).toMap().value("ok").toBool());
}

TEST(UserDefaultsTest, ADamagedFileKeepsWhatStillReadsAndIsKeptAsideOnce) {
    // The damaged XML cases start with this one good pair, so first must be among their kept keys
    // whatever follows.
    const QByteArray head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>first</key><integer>1</integer>";
    struct Case {
        const char* name;
        QByteArray bytes;
        QVariantMap kept;
    };
    // What is kept shows how far the damage reaches: the NUL is dropped and x and y join; the
    // cut-off value takes its own key with it; the unknown element costs only the key bad; plain
    // garbage leaves nothing.
    const QList<Case> cases = {
        {"a NUL in a string",
         head + "<key>a</key><string>x" + QByteArray(1, '\0') + "y</string><key>last</key><true/></dict></plist>",
         {{"first", 1}, {"a", QStringLiteral("xy")}, {"last", true}}},
        {"a truncated file",
         head + "<key>second</key><string>two</string><key>third</key><str",
         {{"first", 1}, {"second", QStringLiteral("two")}}},
        {"one unreadable value",
         head + "<key>bad</key><frob/><key>last</key><string>z</string></dict></plist>",
         {{"first", 1}, {"last", QStringLiteral("z")}}},
        {"no property list at all", "garbage", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A name per case, so that no file or damaged copy of an earlier case is in the way.
        const QString identifier = QStringLiteral("com.example.damaged%1").arg(++n);
        const QDir folder(TestSupport::homeDirectory() + "/.config");
        folder.mkpath(".");
        const QString path = folder.filePath(identifier + ".plist");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();

        UserDefaults defaults(identifier);
        EXPECT_EQ(defaults.dictionaryRepresentation(), c.kept);
        // The damaged bytes stay beside the new file, which already holds what was recovered.
        const auto report = defaults.takeDamageReport();
        ASSERT_TRUE(report);
        // Taking the report clears it: the first call returns it, the second returns nothing.
        EXPECT_FALSE(defaults.takeDamageReport());
        EXPECT_EQ(report->recoveredKeyCount, c.kept.size());
        EXPECT_EQ(QFileInfo(report->damagedCopyPath).dir(), folder);
        EXPECT_TRUE(QFileInfo(report->damagedCopyPath).fileName().startsWith(identifier + ".damaged-"));
        QFile copy(report->damagedCopyPath);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), c.bytes);
        // Read before any call of synchronize() in this round: loading itself has already written
        // the recovered values.
        EXPECT_EQ(PropertyList::readFile(path).toMap(), c.kept);

        // Saving goes on into the new file; a second start reads it and reports nothing.
        defaults.setBool("ok", true);
        EXPECT_TRUE(defaults.synchronize());
        UserDefaults again(identifier);
        EXPECT_TRUE(again.boolForKey("ok"));
        EXPECT_FALSE(again.damageReport());
    }
}

TEST(UserDefaultsTest, StandardStoreSavesOnTheEventLoop) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject("VQX3Something", QStringLiteral("v"));
    const QString path = defaults.filePath();
    // synchronize() is not called; the change alone must lead to a save once the event loop runs.
    EXPECT_TRUE(TestSupport::runUntil([&] { return QFileInfo::exists(path); }));
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("VQX3Something").toString(), "v");
}
