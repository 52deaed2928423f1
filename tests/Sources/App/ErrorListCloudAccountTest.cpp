// The error list asks the application's cloud-account manager whether a cloud
// account exists, through the hooks the application installs.

#include "Sources/App/VQX3ApplicationHooks.h"
#include "Sources/App/VQX3UserSession.h"

#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives the first row showing an entry of this type, or -1 when the list has none. It reloads the
// list first, so that an entry added just before is taken into account without waiting for the
// list's own refresh.
int rowOf(VQX3ErrorCenterViewController& list, qint64 type) {
    list.reloadData();
    for (int row = 0; row < list.numberOfRows(); ++row) {
        if (list.errorNotificationAtRow(row)->type() == type) {
            return row;
        }
    }
    return -1;
}

} // namespace

// Without a cloud account (none discovered, or the service not enabled) a refused
// cloud password is not listed.
TEST(ErrorListCloudAccountTest, CloudCredentialsAreNotListedWithoutACloudAccount) {
    // This container has to be the default before the session is built, because the session and
    // its hooks are made over whatever container is the default at that moment.
    auto container =
        VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3CloudManager>>(
            QStringLiteral("cloudManager"), TestSupport::makerOverDefaultContainer<VQX3CloudManager>())});
    container->makeDefault();
    VQX3ApplicationHooks::install(std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()));
    VQX3ErrorCenterViewController list(VQX3AlertHandler::sharedInstance(), VQX3ErrorCenter::sharedInstance());
    auto cache = std::make_shared<VQXLCredentialCache>("VornuPrukService", std::weak_ptr<VQXLCredentialMediator>());
    VQXLAuthenticationChallenge refused;
    // One failure makes this a password that was already refused, not a first request for one.
    refused.setFailureCount(1);
    auto challenge = std::make_shared<VQXLChallenge>(cache, refused, QVariantMap());
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(107, std::make_shared<VQX3CredentialErrorData>(
                                    VQX3CredentialErrorData{challenge, [](int, const QString&, const QString&) {}}));
    EXPECT_EQ(rowOf(list, 107), -1);
    // Discovered, but the configuration does not enable cloud accounts.
    container->template component<VQX3CloudManager>()->setAccountExists(true);
    // The entry is added again after the account was marked as existing, so the list judges it
    // under the new state. An existing account alone is not enough for it to be listed.
    center.addNotification(107, std::make_shared<VQX3CredentialErrorData>(
                                    VQX3CredentialErrorData{challenge, [](int, const QString&, const QString&) {}}));
    EXPECT_EQ(rowOf(list, 107), -1);
    // An entry that does not depend on the cloud account has to appear. This shows that the -1
    // results above come from leaving out type 107 and not from a list that shows nothing.
    center.addNotification(22, QVariant());
    EXPECT_NE(rowOf(list, 22), -1) << "the list still shows other entries";
    // Later tests get the usual default container back, not the one assembled here.
    VQX3Container::resetDefaultContainer();
}
