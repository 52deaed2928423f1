// The directory configuration takes the configured kind of LDAP server.

#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLDirectoryConfiguration.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryServerTypeTest, TheConfiguredTypeSelectsTheServerKind) {
    const auto cache = std::make_shared<VQXLCredentialCache>(VQXLCredentialServiceNames::Ldap,
                                                             std::weak_ptr<VQXLCredentialMediator>());
    VQXLXSDConfigurationData data;
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirEnabled"), true);
    data.setValueForKeyPath(QStringLiteral("ldapConfiguration.dirServerAddress"), QStringLiteral("dir.example.com"));
    EXPECT_EQ(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).serverKind, KXDirectoryServerKind::Generic);
    const struct {
        QVariant configured;
        KXDirectoryServerKind kind;
    } cases[] = {
        {0, KXDirectoryServerKind::Generic},
        {1, KXDirectoryServerKind::ActiveDirectory},
        {2, KXDirectoryServerKind::OpenLDAP},
    };
    for (const auto& c : cases) {
        data.setValueForKeyPath(QStringLiteral("ldapConfiguration.ldapType"), c.configured);
        EXPECT_EQ(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).serverKind, c.kind)
            << c.configured.toInt();
    }
    // A type out of range is refused by the item and the last one stays.
    EXPECT_FALSE(data.setValueForKeyPath(QStringLiteral("ldapConfiguration.ldapType"), 3));
    EXPECT_EQ(VQXLDirectoryConfiguration::fromConfiguration(data, *cache).serverKind, KXDirectoryServerKind::OpenLDAP);
}

} // namespace
