// Messaging providers, the conference dial list and the configuration name tables.

#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Configuration/VQXLXSDConfigItemConferenceFqdnSipDialList+Extension.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItemConferenceFqdnSipDialList.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <gtest/gtest.h>

namespace Ext = VQX3VQXLXSDConfigurationDataExtensions;
namespace Dial = VQX3VQXLXSDConfigItemConferenceFqdnSipDialListExtension;

// Runs through the four combinations of two switches. The first adds provider 0 and the second
// provider 1, so both together give {0, 1}, and "any enabled" must agree with whether the set is
// empty.
TEST(ConfigurationExtensionsTest, EnabledProviderTypes) {
    struct Case {
        bool esm;
        bool cloud;
        QSet<int> expected;
    };
    for (const Case& c :
         {Case{false, false, {}}, Case{true, false, {0}}, Case{false, true, {1}}, Case{true, true, {0, 1}}}) {
        VQXLXSDConfigurationData data;
        data.setValueForKeyPath(QStringLiteral("qibConfiguration.esmEnabled"), c.esm);
        data.setValueForKeyPath(QStringLiteral("prukConfiguration.enableVornuCloudAccounts"), c.cloud);
        EXPECT_EQ(Ext::enabledProviderTypes(data), c.expected);
        EXPECT_EQ(Ext::isAnyMessagingProviderEnabled(data), !c.expected.isEmpty());
    }
}

// A host matches only a whole entry, whatever its case. Listing example.org does not admit
// video.example.org, so this is no test for subdomains.
TEST(ConfigurationExtensionsTest, ContainsHostMatchesWholeNamesWithoutRegardToCase) {
    VQXLXSDConfigItemConferenceFqdnSipDialList item;
    // Asked before any values are set: an empty list, like the null one on the next line, contains
    // no host and must not crash.
    EXPECT_FALSE(Dial::containsHost(&item, QStringLiteral("meet.example.com")));
    EXPECT_FALSE(Dial::containsHost(nullptr, QStringLiteral("meet.example.com")));
    item.setValues({QStringLiteral("meet.example.com"), QStringLiteral("example.org")});
    EXPECT_TRUE(Dial::containsHost(&item, QStringLiteral("MEET.Example.COM")));
    EXPECT_FALSE(Dial::containsHost(&item, QStringLiteral("video.example.org")));
    EXPECT_FALSE(Dial::containsHost(&item, QString()));
    // An empty name is refused even when the list itself holds an empty entry.
    EXPECT_FALSE(Dial::isDomainName(QString(), {QString()}));
}

// Checks the tables in both directions, mostly at their edges, where a shifted or missing entry
// would show.
TEST(ConfigurationExtensionsTest, NameTables) {
    EXPECT_EQ(stringFromVQX3AudioDeviceType(4), QStringLiteral("NotificationDevice"));
    EXPECT_TRUE(stringFromVQX3AudioDeviceType(5).isNull());
    EXPECT_EQ(VQX3AudioDeviceTypeFromString(QStringLiteral("InputDevice")), 1);
    // Unlike the host names above, these names are case-sensitive, and an unknown one falls back
    // to 0.
    EXPECT_EQ(VQX3AudioDeviceTypeFromString(QStringLiteral("inputdevice")), 0);
    EXPECT_EQ(stringFromVQX3XSDConfigurationCredentialsType(10), QStringLiteral("OAuth"));
    EXPECT_TRUE(stringFromVQX3XSDConfigurationCredentialsType(-1).isNull());
    EXPECT_EQ(VQX3XSDConfigurationCredentialsTypeFromString(QStringLiteral("UnifiedPortal")),
              VQX3XSDConfigurationCredentialsType::UnifiedPortal);
    EXPECT_EQ(VQX3XSDConfigurationCredentialsTypeFromString(QStringLiteral("Nothing")),
              VQX3XSDConfigurationCredentialsType::Unknown);
    EXPECT_EQ(serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum(1), QStringLiteral("VornuSipService"));
    EXPECT_EQ(serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum(10), QStringLiteral("VornuOAuthService"));

    TestSupport::LogCapture log;
    // These are the neighbours of 1 and 10, which do have service names. The type's number is part
    // of the message, so the second pass can't be satisfied by the entry that the first one
    // logged.
    for (int type : {0, 11}) {
        EXPECT_TRUE(serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum(type).isNull());
        EXPECT_TRUE(log.contains(QStringLiteral("serviceNameFromVQX3XSDConfigurationCredentialsTypeEnum service enum "
                                                "value %1 is not mapped to any serviceName")
                                     .arg(type),
                                 KXULogLevel::Error));
    }
}
