#include "Sources/Notifications/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3ErrorDomains.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Texts = VQX3ErrorCenterViewController;

VQX3ErrorNotificationPtr entry(qint64 type, const QVariant& data = QVariant()) {
    return std::make_shared<VQX3ErrorNotification>(type, data);
}

QVariant credentialFor(const QString& service, bool emptyPasswordAllowed) {
    auto cache = std::make_shared<VQXLCredentialCache>(service, std::weak_ptr<VQXLCredentialMediator>());
    cache->setEmptyPasswordAllowed(emptyPasswordAllowed);
    auto challenge = std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
    return QVariant::fromValue(std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{challenge, {}}));
}

TEST(ErrorCenterTexts, TitlesAndDescriptionsByType) {
    struct Case {
        qint64 type;
        QVariant data;
        QString title;
        QString description;
    };
    const Case cases[] = {
        {0, QVariant::fromValue(Error(KXErrorDomain, 7)), "Phone Service", "Invalid username or password"},
        {0, QVariant::fromValue(Error(KXErrorDomain, 8)), "VoIP Service Limited",
         "VoIP phone service is currently available with limited service"},
        {70, credentialFor("VornuSipService", true), "Phone Service", "Username is required"},
        {70, {}, "Phone Service", "Username and password are required"},
        {3, {}, "Phone Service", "Invalid username or password"},
        {104, {}, "Lorimel Meeting Services Sign In Problem", "Incorrect username or password for your Meeting Room."},
        {13, {}, "Contact Service Unavailable", "Contact service is currently unavailable"},
        {21, QVariant(QStringLiteral("2007")), "Exchange Version Unsupported",
         "Exchange server 2007 is not supported. Please contact your support team."},
        {106,
         {},
         "",
         "Call history could not be updated. The local call log will be used but may be out of date. Try "
         "signing out and back in again later to update the call records."},
        {64,
         QVariantMap{{VQX3ErrorCenterCertificateErrorTitleKey, "T"},
                     {VQX3ErrorCenterCertificateErrorDescriptionKey, "D"}},
         "T", "D"},
        {1, {}, "Brindlemarch", "Invalid username or password"},
        {110, {}, "", ""},
    };
    for (const auto& c : cases) {
        const auto text = Texts::textForNotification(entry(c.type, c.data));
        EXPECT_EQ(text.title, c.title) << c.type;
        EXPECT_EQ(text.description, c.description) << c.type;
    }
    EXPECT_FALSE(Texts::textForNotification(entry(23, 1)).title.isEmpty());
    EXPECT_FALSE(Texts::attributedDescriptionForNotification(entry(106)).contains("<br>"));
    EXPECT_TRUE(Texts::attributedDescriptionForNotification(entry(13)).contains("<br>"));
}

TEST(ErrorCenterTexts, OAuthServicesPhrase) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    VQX3ErrorCenter::sharedInstance().setClient(client);
    auto data = client->configurationManager()->configurationData();
    EXPECT_EQ(Texts::textForNotification(entry(111)).description, "Invalid username or password");
    client->credentialMediator()->setOAuthInUse(true);
    EXPECT_EQ(Texts::textForNotification(entry(111)).description, "Sign in is required for Auto-Configuration.");
    data->setValueForKeyPath("qibConfiguration.esmEnabled", true);
    data->setValueForKeyPath("vornuKexcoreConfiguration.vyrEnabled", true);
    EXPECT_EQ(Texts::textForNotification(entry(111)).description,
              "Sign in is required for Auto-Configuration, Multimedia Messaging and Device Services.");
    EXPECT_EQ(Texts::textForNotification(entry(112)).title, "Vornu Authorization Unavailable");
}

} // namespace
