// Configuration items, key paths, deep copies and our settings-file format.

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLSettingsFile.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapScope.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSchema.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"
#include "Platform/VQXLibrary/VQXLXSDVideoConfiguration.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(ConfigurationItemTest, ValuesOfTheWrongKindAreRefusedAndTheOldValueKept) {
    struct Case {
        std::shared_ptr<VQXLXSDConfigItem> item;
        QVariant accepted;
        QVariant expected;
        QVariant refused;
    };
    const Case cases[] = {
        {std::make_shared<VQXLXSDConfigItemBool>(), QStringLiteral("yes"), true, QStringLiteral("maybe")},
        {std::make_shared<VQXLXSDConfigItemBool>(), QStringLiteral("0"), false, QVariantList{}},
        {std::make_shared<VQXLXSDConfigItemInt>(), QStringLiteral(" 42 "), qint64(42), QStringLiteral("4x")},
        {std::make_shared<VQXLXSDConfigItemInt>(), 7.0, qint64(7), 7.5},
        {std::make_shared<VQXLXSDConfigItemLdapScope>(), 1, 1, 9},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.item->setValue(c.accepted)) << c.item->className().toStdString();
        EXPECT_EQ(c.item->value(), c.expected) << c.item->className().toStdString();
        EXPECT_FALSE(c.item->setValue(c.refused));
        EXPECT_EQ(c.item->value(), c.expected);
        EXPECT_EQ(c.item->source(), VQXLXSDConfigItem::SourceDefault);
    }
}

TEST(ConfigurationDataTest, ReflectionKeyPathsAndDeepCopy) {
    VQXLXSDConfigurationData data;
    EXPECT_TRUE(VQXLXSDConfigurationData::configurationKeys().contains(QStringLiteral("sipConfiguration")));
    EXPECT_EQ(VQXLXSDConfigurationData::classForConfigurationKey(QStringLiteral("videoConfiguration")),
              VQXLXSDVideoConfiguration::ClassName);
    EXPECT_TRUE(VQXLXSDConfigurationData::classForConfigurationKey(QStringLiteral("nothing")).isNull());
    EXPECT_EQ(data.sipConfiguration()->classForConfigurationKey(QStringLiteral("sipControllerList")),
              VQXLXSDSipControllerList::ClassName);
    EXPECT_TRUE(data.itemForKeyPath(QStringLiteral("sipConfiguration.sipPassword"))->obscured());
    for (const QString& bad : {QString(), QStringLiteral("sipConfiguration"), QStringLiteral(".x"),
                               QStringLiteral("sipConfiguration."), QStringLiteral("none.sipEnabled")}) {
        EXPECT_EQ(data.itemForKeyPath(bad), nullptr) << bad.toStdString();
    }

    auto copy = data.copy();
    ASSERT_TRUE(copy->setValueForKeyPath(QStringLiteral("userPreferences.autoAwayTime"), 30));
    EXPECT_EQ(data.valueForKeyPath(QStringLiteral("userPreferences.autoAwayTime")).toLongLong(), 15);
    EXPECT_EQ(copy->valueForKeyPath(QStringLiteral("userPreferences.autoAwayTime")).toLongLong(), 30);
    EXPECT_TRUE(copy->updated());
    EXPECT_FALSE(data.updated());
    EXPECT_EQ(copy->itemForKeyPath(QStringLiteral("userPreferences.autoAwayTime"))->source(),
              VQXLXSDConfigItem::SourceUser);
    EXPECT_EQ(copy->differingKeyPaths(data), QStringList{QStringLiteral("userPreferences.autoAwayTime")});
    copy->clearUpdatedFlags();
    EXPECT_FALSE(copy->updated());
}

TEST(ConfigurationDataTest, SettingsFileReadsItemsFlagsAndListsAndSkipsBadValues) {
    const QByteArray file = R"({"lorimelSettings": 1, "sections": {
        "sipConfiguration": {"sipUsername": "1001", "sipEnabled": {"value": "no", "locked": true},
                             "sipControllerList": ["sip.example.test:5061:4", {"hostname": "b.test", "port": 5060, "transportType": 2}]},
        "userPreferences": {"autoAwayTime": "soon"},
        "futureSection": {"futureItem": 3}}})";
    Error error;
    const auto data = VQXLXSDConfigurationData::ConfigurationDataFromData(file, &error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")), QStringLiteral("1001"));
    const auto enabled = data->itemForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"));
    EXPECT_FALSE(enabled->value().toBool());
    EXPECT_TRUE(enabled->locked());
    EXPECT_EQ(enabled->source(), VQXLXSDConfigItem::SourceServer);
    const auto servers =
        data->sipConfiguration()->itemOfClass<VQXLXSDSipControllerList>(QStringLiteral("sipControllerList"));
    ASSERT_EQ(servers->values().size(), 2);
    EXPECT_EQ(servers->values().at(0).port, 5061);
    EXPECT_EQ(servers->values().at(1).transportType, 2);
    EXPECT_EQ(data->valueForKeyPath(QStringLiteral("userPreferences.autoAwayTime")).toLongLong(), 15);
    EXPECT_EQ(data->valueForKeyPath(QStringLiteral("futureSection.futureItem")).toLongLong(), 3);

    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"sections": {}})"), QByteArray("[]")}) {
        EXPECT_EQ(VQXLXSDConfigurationData::ConfigurationDataFromData(bad, &error), nullptr);
        EXPECT_EQ(error.domain(), VQXLConfigurationRetrieverErrorDomain);
    }
}

TEST(ConfigurationDataTest, WrittenFileKeepsFlagsButNeverPasswords) {
    VQXLXSDConfigurationData data;
    data.setValueForKeyPath(QStringLiteral("sipConfiguration.sipPassword"), QStringLiteral("s3cret"));
    data.itemForKeyPath(QStringLiteral("videoConfiguration.enableVideo"))->setLocked(true);
    const QByteArray written = VQXLSettingsFile::write(data);
    EXPECT_FALSE(written.contains("s3cret"));
    VQXLXSDConfigurationData back;
    ASSERT_TRUE(VQXLSettingsFile::read(written, back, VQXLXSDConfigItem::SourceServer));
    EXPECT_TRUE(back.itemForKeyPath(QStringLiteral("videoConfiguration.enableVideo"))->locked());
    EXPECT_TRUE(back.valueForKeyPath(QStringLiteral("sipConfiguration.sipPassword")).toString().isEmpty());
}

TEST(VideoConfigurationTest, ResolutionFollowsTheBandwidth) {
    EXPECT_EQ(VQXLXSDVideoConfiguration::adjustVideoResolution(0, 64), 0);
    EXPECT_EQ(VQXLXSDVideoConfiguration::adjustVideoResolution(5, 4096), 5);
    EXPECT_EQ(VQXLXSDVideoConfiguration::adjustVideoResolution(5, 1024), 3);
    EXPECT_EQ(VQXLXSDVideoConfiguration::adjustVideoResolution(4, 10), 1);
}

// The README's "Using your own servers" names every SIP setting a provider's user may
// give in a settings file (the deployment's own switches aside).
TEST(ReadmeSettingsTest, UsingYourOwnServersNamesEverySipSetting) {
    const QString resources = qEnvironmentVariable("LORIMEL_RESOURCES_DIR");
    if (resources.isEmpty()) {
        GTEST_SKIP() << "LORIMEL_RESOURCES_DIR names no source tree";
    }
    QFile readme(resources + QStringLiteral("/../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << readme.fileName().toStdString();
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(QStringLiteral("## Using your own servers"));
    ASSERT_GE(start, 0);
    const qsizetype end = text.indexOf(QStringLiteral("\n## "), start + 1);
    const QString section = text.mid(start, end < 0 ? -1 : end - start);
    const QStringList deploymentOnly{QStringLiteral("sipEnabled"), QStringLiteral("sipSso"),
                                     QStringLiteral("enableMirrowel")};
    const auto sip = VQXLXSDConfigurationSchema::makeSection(QStringLiteral("sipConfiguration"));
    ASSERT_TRUE(sip);
    for (const QString& key : sip->configurationKeys()) {
        if (!deploymentOnly.contains(key)) {
            EXPECT_TRUE(section.contains(QLatin1Char('`') + key + QLatin1Char('`'))) << key.toStdString();
        }
    }
}
