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
        defaults.setObject("name2", QVariant());
        ASSERT_TRUE(defaults.synchronize());
        EXPECT_TRUE(defaults.filePath().endsWith("/.config/com.example.test.plist"));
    }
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

TEST(UserDefaultsTest, MalformedFileStartsEmptyAndIsReplacedOnSave) {
    const QString path = TestSupport::homeDirectory() + "/.config/com.example.bad.plist";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage");
    file.close();
    UserDefaults defaults("com.example.bad");
    EXPECT_FALSE(defaults.contains("anything"));
    defaults.setBool("ok", true);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_TRUE(PropertyList::readFile(path).toMap().value("ok").toBool());
}

TEST(UserDefaultsTest, AFileWithANulInAStringStartsEmptyAndIsLeftAsItIs) {
    const QString path = TestSupport::homeDirectory() + "/.config/com.example.nul.plist";
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray corrupt = QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x") +
                               QByteArray(1, '\0') + QByteArray("y</string></dict></plist>");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(corrupt);
    file.close();
    UserDefaults defaults("com.example.nul");
    EXPECT_FALSE(defaults.contains("a"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), corrupt);
}

TEST(UserDefaultsTest, StandardStoreSavesOnTheEventLoop) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject("VQX3Something", QStringLiteral("v"));
    const QString path = defaults.filePath();
    EXPECT_TRUE(TestSupport::runUntil([&] { return QFileInfo::exists(path); }));
    EXPECT_EQ(PropertyList::readFile(path).toMap().value("VQX3Something").toString(), "v");
}
