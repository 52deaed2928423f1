/*
 * Opens the main, settings and signed-out windows through a window manager and checks what each
 * shows and reports, and separately which links yield a number to dial. Each window test builds
 * its manager over the default container's session, drives it by calls or a posted notification,
 * then reads back windows, counters and request counts. The clock and the default container are
 * shared by the whole process, so a test that replaces one puts it back at its end, after the
 * scope holding the window manager has closed.
 */
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3StagingAreaViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QLabel>
#include <QWidget>

#include <QTest>

#include <gtest/gtest.h>

TEST(WindowManagerMainWindow, AControllerWithoutAWindowOpensNothingAndPostsNothing) {
    // Installed before the window manager exists, so that a delayed show step would be timed by a
    // clock that moves only through advance().
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    int opened = 0;
    // Locals go in reverse order, so the token is destroyed before the counter its handler writes
    // to.
    ObserverToken token =
        NotificationCenter::defaultCenter().addObserver(VQX3MainWindowDidOpen, [&](const Notification&) { ++opened; });
    {
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        // Never composed: it has no window to show.
        windows.setMainWindowController(
            std::make_shared<VQX3MainWindowController>(TestSupport::defaultContainerMainWindowSession(),
                                                       VQX3MainWindowController::WindowNibName, QString(), QString()));
        windows.showMainWindow();
        // Gives a delayed show step its chance to run. Without the advance and the event
        // processing, a count of zero would say nothing about a notification posted later.
        clock->advance(0.1);
        TestSupport::processEvents();
        EXPECT_FALSE(windows.isMainWindowOpen());
        EXPECT_FALSE(windows.canShowSettingsWindow());
        EXPECT_EQ(opened, 0);
    }
    // Comes after the scope, so the window manager is destroyed while the manual clock is still in
    // place.
    Clock::setCurrent(nullptr);
}

TEST(FullModeCallLinks, OnlyAPlainNumberWithinTheLengthCapIsTakenFromATelephoneLink) {
    struct Case {
        const char* url;
        const char* number; // nullptr: refused
    };
    // The scheme is matched in either case, percent escapes are decoded and the text from the
    // semicolon on is dropped: "tel:+1555%20123;phone-context=x" gives "+1555 123", while
    // "tel:;ext=1" has nothing left and is refused. An escaped line feed (%0A) refuses the whole
    // link instead of joining or cutting the two numbers. The two callto addresses taken here
    // contain a digit; "tel:nodigits" has none.
    const Case cases[] = {
        {"tel:5000", "5000"},
        {"TEL:+1%20555%200100", "+1 555 0100"},
        {"callto:5551234;phone-context=example.test", "5551234"},
        {"callto://5551234", "5551234"},
        {"tel:+1555%20123;phone-context=x", "+1555 123"},
        {"callto://bob5@example.test", "bob5@example.test"},
        {"callto:alice2@example.test", "alice2@example.test"},
        {"tel:", nullptr},
        {"tel:;ext=1", nullptr},
        {"tel:nodigits", nullptr},
        {"tel:5000%0A5001", nullptr},
        {"https://example.test/5000", nullptr},
        {"CallTo:5002", "5002"},
        // Only telephone links carry a number: a SIP address is not one.
        {"sip:1002@demo.lorimel.test", nullptr},
        {"sip:5000", nullptr},
        {"SIPS:bob@example.test;transport=tls", nullptr},
    };
    // Each link as the program receives it.
    for (const Case& c : cases) {
        const QString number = VQX3StagingAreaViewController::dialStringFromURL(
            VQX3ProtocolHandler::urlFromEventText(QString::fromLatin1(c.url)));
        // A null and an empty QString compare equal, so a refusal may come back as either. The
        // link is printed to tell which row failed.
        EXPECT_EQ(number, c.number ? QString::fromLatin1(c.number) : QString()) << c.url;
    }
    // Parsed elsewhere, a number where a host stands has become an address: refused,
    // not staged as another number.
    EXPECT_TRUE(VQX3StagingAreaViewController::dialStringFromURL(QUrl(QStringLiteral("callto://4711"))).isEmpty());
    // The cap is inclusive: exactly MaximumLinkNumberLength digits are taken whole.
    const QString longest(VQX3StagingAreaViewController::MaximumLinkNumberLength, QLatin1Char('5'));
    EXPECT_EQ(VQX3StagingAreaViewController::dialStringFromURL(QUrl(QStringLiteral("tel:") + longest)), longest);
    // One digit more refuses the link outright; the number is not cut down to the cap.
    EXPECT_TRUE(VQX3StagingAreaViewController::dialStringFromURL(QUrl(QStringLiteral("tel:5") + longest)).isEmpty());
}

// The handler belongs to the first showing alone. The second request answers it and brings none of
// its own, so the later shutdown has nobody left to answer.
TEST(WindowManagerSettings, TheSettingsWindowOpensAtItsCategoryIsFoundByIdentifierAndAnswersOnce) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    EXPECT_FALSE(windows.windowWithIdentifier(VQX3ConfigurationWindowIdentifier));
    int answered = 0;
    // The handler runs inside the second request, not here. It checks the result itself, so being
    // answered with another code fails the test wherever that happens.
    windows.showConfigurationWindowWithSelectedCategoryKey(QStringLiteral("VQX3AudioVideoCategory"), QString(),
                                                           VQXLApplicationMode::Full, [&](int result, const auto&) {
                                                               EXPECT_EQ(result, 3);
                                                               ++answered;
                                                           });
    QWidget* settings = windows.windowWithIdentifier(VQX3ConfigurationWindowIdentifier);
    // Stops the test on null, as the pointer is dereferenced from here on.
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    // Saves a picture of the window when the variable names a folder. The folder must exist
    // already, and a failed save does not fail the test.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        settings->grab().save(folder + QStringLiteral("/settings-window.png"));
    }

    // A second request answers the first one's handler at once.
    windows.showConfigurationWindow();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(windows.windowWithIdentifier(VQX3ConfigurationWindowIdentifier), settings) << "one settings window";
    // The window pointer is read again after this call, so shutdown has to hide the settings
    // window and not delete it.
    windows.shutdown();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(answered, 1) << "the plain showing has no handler";
    // Counts requests, not windows: the second one reused the window and still brings the count to
    // 2.
    EXPECT_EQ(windows.configurationWindowRequests(), 2);
}

// "View" on a toast of several follow requests opens the settings where it points (here
// a page this signed-out configuration shows; the toast's own keys are the presence
// manager's test).
TEST(WindowManagerSettings, AFollowerToastOpensTheSettingsAtItsCategory) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    // The window manager has to exist before the post, as it is what reacts to it. No events are
    // processed in between, so the window must open during the post itself.
    NotificationCenter::defaultCenter().post(
        VQX3PresenceManager::ShowConfigurationWindowNotification, QVariant(),
        {{QStringLiteral("category"), QStringLiteral("servicesCategoryTitleKey")},
         {QStringLiteral("subcategory"), QStringLiteral("phoneServiceCategoryTitleKey")}});
    ASSERT_TRUE(windows.configurationWindowController());
    QWidget* settings = windows.windowWithIdentifier(VQX3ConfigurationWindowIdentifier);
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(windows.configurationWindowController()->selectedCategoryKey(),
              QStringLiteral("servicesCategoryTitleKey"));
    EXPECT_EQ(windows.configurationWindowController()->selectedSubcategoryKey(),
              QStringLiteral("phoneServiceCategoryTitleKey"));
    // The notification goes through the same counted request as a direct call, and exactly once.
    EXPECT_EQ(windows.configurationWindowRequests(), 1);
    windows.shutdown();
}

TEST(WindowManagerSignedOut, TheSignedOutWindowNamesTheUserWhoSignedOut) {
    auto contacts = std::make_shared<VQX3ContactsManager>();
    // Made the default before the window manager is built over the default container's session, so
    // that the signed-out window finds this contacts manager and the user set on it.
    VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                               QStringLiteral("contactsManager"), contacts)})
        ->makeDefault();
    // First and last name are stored apart; the window joins them with a space into "Alice
    // Archer".
    contacts->userDetailsProvider()->setUserDetails(
        std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact, QStringLiteral("Alice"),
                                          QStringLiteral("Archer"), QString(), QString(), QImage()));
    {
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        // Signing out shows the window while the user is still known...
        windows.signInWindows().showLogoutWindow(false);
        ASSERT_TRUE(windows.signInWindows().logoutWindowController());
        EXPECT_EQ(windows.signInWindows().logoutWindowController()->nameTextField()->accessibleName(),
                  QStringLiteral("Alice Archer"));
        // ...and the contacts forgetting the user at its end changes nothing there.
        contacts->setContactService(nullptr);
        // Showing the window a second time must keep the name it has and not refresh it from
        // contacts that no longer know the user.
        windows.signInWindows().showLogoutWindow(false);
        EXPECT_EQ(windows.signInWindows().logoutWindowController()->nameTextField()->accessibleName(),
                  QStringLiteral("Alice Archer"));
        // Without a menu bar of its own, the quit keys ask to quit as closing it does.
        int shutdowns = 0;
        windows.setShutdownHandler([&shutdowns] { ++shutdowns; });
        QWidget* signedOut = windows.signInWindows().logoutWindowController();
        // Qt matches a window's shortcuts only while that window is active, so the key press has
        // to wait for the activation. The test stops if it does not come.
        signedOut->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(signedOut));
        QTest::keyClick(signedOut, Qt::Key_Q, Qt::ControlModifier);
        // One key press gives one request; two would mean the keys are handled in two places.
        EXPECT_EQ(shutdowns, 1);
        windows.signInWindows().closeLogoutWindow();
    }
    VQX3Container::resetDefaultContainer();
}

// The window shows the user's own picture and name and nothing in their place: no
// stand-in picture, and not the account last used when the user has no name.
TEST(WindowManagerSignedOut, TheSignedOutWindowShowsOnlyWhatTheUserDetailsHold) {
    auto contacts = std::make_shared<VQX3ContactsManager>();
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    // Gives the window an address it could wrongly fall back to. Without it, the empty name field
    // below would prove nothing.
    client->configurationManager()->setLastEmailAddress(QStringLiteral("alice@example.com"));
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(QStringLiteral("contactsManager"),
                                                                               contacts),
         std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client)})
        ->makeDefault();
    // The user details exist but hold no names and a null picture, which is a different case from
    // having no user details.
    contacts->userDetailsProvider()->setUserDetails(std::make_shared<VQX3UserDetails>(
        VQX3UserDetailsSource::KXSDKSelfContact, QString(), QString(), QString(), QString(), QImage()));
    {
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        windows.signInWindows().showLogoutWindow(false);
        VQX3LogoutWindowController* window = windows.signInWindows().logoutWindowController();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->nameTextField()->text().isEmpty()) << window->nameTextField()->text().toStdString();
        EXPECT_TRUE(window->avatarImageView()->image().isNull());

        QImage picture(48, 48, QImage::Format_ARGB32);
        // A new QImage starts with uninitialised pixels; filling it gives the comparison below
        // defined content.
        picture.fill(Qt::darkCyan);
        contacts->userDetailsProvider()->setUserDetails(
            std::make_shared<VQX3UserDetails>(VQX3UserDetailsSource::KXSDKSelfContact, QStringLiteral("Alice"),
                                              QStringLiteral("Archer"), QString(), QString(), picture));
        // The window is already showing, so it is told to read the replaced details instead of
        // being opened again.
        window->updateUserDetails();
        EXPECT_EQ(window->nameTextField()->text(), QStringLiteral("Alice Archer"));
        // QImage compares by content, so a copy passes while a scaled or recoloured picture does
        // not.
        EXPECT_EQ(window->avatarImageView()->image(), picture);
        windows.signInWindows().closeLogoutWindow();
    }
    VQX3Container::resetDefaultContainer();
}
