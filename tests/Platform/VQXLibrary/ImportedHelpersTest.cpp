// Digests, errno errors, the portal address converter, identity preferences and the user agent.

#include "support/TestSupport.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLAppVersion.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLErrorUtilities.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLNSStringDigest.h"
#include "Platform/VQXLibrary/VQXLUserAgentInfoGenerator.h"
#include "Platform/VQXLibrary/VQXLVerdakDesktopServerURLConverter.h"

#include <QUrl>

#include <gtest/gtest.h>

TEST(ImportedHelpersTest, DigestsOfUtf8Text) {
    EXPECT_EQ(VQXLNSStringDigest::MD5String(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(VQXLNSStringDigest::SHA1String(QStringLiteral("abc")),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(VQXLNSStringDigest::SHA256String(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(VQXLNSStringDigest::MD5String(QString()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_NE(VQXLNSStringDigest::MD5String(QStringLiteral("é")), VQXLNSStringDigest::MD5String(QStringLiteral("e")));
}

TEST(ImportedHelpersTest, ErrnoErrorsKeepTheirNumbersAndDetails) {
    const Error cancelled = VQXLErrorUtilities::errorWithErrno(89);
    EXPECT_EQ(cancelled.domain(), VQXLPOSIXErrorDomain);
    EXPECT_EQ(cancelled.code(), 89);
    EXPECT_EQ(cancelled.localizedDescription(), QStringLiteral("Operation canceled"));
    const Error unzip = VQXLErrorUtilities::errorWithErrno(85, QStringLiteral("bad archive"));
    EXPECT_EQ(unzip.code(), 85);
    EXPECT_EQ(unzip.userInfo().value(VQXLErrorUtilitiesDetailsKey).toString(), QStringLiteral("bad archive"));
    EXPECT_FALSE(VQXLErrorUtilities::errorWithErrno(2).localizedDescription().isEmpty());
}

TEST(ImportedHelpersTest, PortalAddressReplacesTheOldServerAddress) {
    const QString old = QStringLiteral("https://Verdak.Example.com/");
    EXPECT_TRUE(VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR(old).isEmpty());
    VQXLVerdakDesktopServerURLConverter::storeVerdakURL(old, QStringLiteral("https://portal.example.com"));
    VQXLVerdakDesktopServerURLConverter::storeVerdakURL(QStringLiteral("https://other.example"), QString());
    EXPECT_EQ(VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR(
                  QStringLiteral("https://verdak.example.com")),
              QStringLiteral("https://portal.example.com"));
    EXPECT_TRUE(
        VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR(QStringLiteral("https://other.example"))
            .isEmpty());
}

TEST(ImportedHelpersTest, IdentityPreferencePerServerIsRemoved) {
    const QVariantMap identity{{VQXLKeychainUtilitiesIdentityKey, QStringLiteral("abc123")}};
    const QUrl url(QStringLiteral("https://ews.example.com/EWS/Exchange.asmx"));
    ASSERT_TRUE(VQXLKeychainUtilities::setClientIdentityPreferenceForURL(identity, url));
    EXPECT_EQ(
        VQXLKeychainUtilities::clientIdentityPreferenceForURL(QUrl(QStringLiteral("https://EWS.example.com:443/"))),
        QStringLiteral("abc123"));
    EXPECT_TRUE(VQXLKeychainUtilities::removeClientIdentityPreferenceForURL(url));
    EXPECT_TRUE(VQXLKeychainUtilities::clientIdentityPreferenceForURL(url).isEmpty());
    EXPECT_TRUE(VQXLKeychainUtilities::removeClientIdentityPreferenceForURL(url)); // none is fine
    std::optional<Error> error;
    EXPECT_FALSE(VQXLKeychainUtilities::removeClientIdentityPreferenceForURL(QUrl(), &error));
    EXPECT_TRUE(error.has_value());
}

TEST(ImportedHelpersTest, UserAgentNameComesFromTheDeviceData) {
    auto device = std::make_shared<VQXLDeviceData>();
    device->setAppVersion(
        std::make_shared<VQXLAppVersion>(QStringLiteral("App"), QStringLiteral("Agent Name"), QString()));
    VQXLClient client(device);
    EXPECT_EQ(client.configurationManager()->userAgentInfoGenerator()->userAgentName(), QStringLiteral("Agent Name"));
    VQXLClient bare(std::make_shared<VQXLDeviceData>());
    EXPECT_TRUE(bare.configurationManager()->userAgentInfoGenerator()->userAgentName().isEmpty());
}
