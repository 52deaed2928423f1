/*
 * Drives the sign-in window of a launched application with key presses and mouse clicks, and
 * checks what each step shows until the client reports it is signed in. A test first changes the
 * shared simulated deployment or installs its own dialog answers, then launches, then waits for a
 * step's header before it types into that step's fields. The answers come from simulated
 * provisioning, a loopback identity provider driven through the sign-in browser, or a real SIP
 * server with a small HTTPS settings server. Login notifications are counted from before the
 * launch, so a test can tell a first sign-in from a second. Much of the state belongs to the
 * process (deployment, extra certificates, environment variables, keyring), so several tests put
 * it back before an assertion can end them.
 */
#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Provisioning/SimulatedIdentityProvider.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/Toolkit/VQX3WebView.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/SignIn/VQX3ConfigurationMethodViewController.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginTooltipPopupViewController.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Settings/VQX3ConfigurationMenuTableView.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Settings/VQX3CellWithCredentials.h"
#include "Sources/Settings/VQX3SettingsCells.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/ConfigurationUI/VQX3CredentialAlertCustomView.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"

#include "Platform/VornuKexcore/KamailioServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include "Sources/Toolkit/VQX3Tables.h"
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// The alerts open over the sign-in window.
int shadesOfSignInWindow() {
    // Counts just the alerts that name the sign-in window as their preferred window; an alert
    // meant for another window adds 0.
    int shades = 0;
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        shades += alert->preferredWindowIdentifier() == VQX3LoginWindowIdentifier ? 1 : 0;
    }
    return shades;
}

// The launched application with the real sign-in window, walked like a user would:
// typing into its fields and pressing its buttons, against the simulated deployment.
class SignInWindowTest : public ::testing::Test {
protected:
    // Starts from the default dialog answers and listens for logins before any launch, so the
    // first sign-in of a test is counted too.
    void SetUp() override {
        VQX3LoginConfigurationUtils::resetEnvironment();
        signedIn = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQXLClientDidLoginNotification, [this](const Notification&) { ++logins; }));
    }

    // The default answers return first, because an environment installed by a test can hold
    // references to variables of the test body, which have ended by the time this runs.
    void TearDown() override {
        VQX3LoginConfigurationUtils::resetEnvironment();
        // There is no application when a test ended before its launch, for instance when it was
        // skipped or was run again inside the loopback namespace.
        if (app) {
            app->windowManager()->shutdown();
        }
        // The observer captures this fixture, so it goes before the remaining events run; a login
        // posted by them no longer reaches the counter.
        signedIn.reset();
        TestSupport::processEvents();
    }

    // Performs the two start-up phases by hand, in the order a normal start has them, with the
    // instance set before either runs. Tests prepare domains, users and dialog answers before
    // calling it, so that the sign-in meets them from its first step.
    void launch() {
        app = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(app);
        app->applicationWillFinishLaunching();
        app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    }

    // Provisions a user whose settings come from auto-configuration with the given
    // password, starts the program and enters the user's address.
    void launchAndEnterAddressOfAutoConfigUser(const QString& email, const QString& password) {
        // The address doubles as the account name of the auto-configuration service, so the
        // credentials step later takes the same address together with this password.
        SimulatedUser user;
        user.email = email;
        user.credentials.insert(SimulatedProvisioning::AutoConfigService, {email, password});
        SimulatedProvisioning::shared().addUser(user);
        launch();
        // A failed assertion here returns from this helper and not from the test; the caller
        // notices because it goes on to wait for the step or prompt that should follow.
        ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
        type(userField(), email);
        pressNext();
    }

    // Asks the window manager each time instead of keeping a pointer, and gives null before the
    // launch, which the polling helper relies on.
    VQX3LoginConfigurationWindowController* window() const {
        return app ? app->windowManager()->signInWindows().loginWindowController() : nullptr;
    }
    // Needs an existing window; the polling helper tests for one, and for its visibility, before
    // it reads the header.
    QString header() const { return window()->loginHeaderView()->labelTextField()->text(); }
    // Polls until the visible window has exactly this header. A header that is already on screen
    // passes at the first look, so the call proves a change of step only when the text differs
    // from the one before.
    bool showsHeader(const QString& text) {
        return TestSupport::runUntil([&] { return window() && window()->isVisible() && header() == text; });
    }
    // Searches by object name in the part of the window that holds the current step, and gives
    // null when the step has no such field. Tests ask again at each step instead of keeping the
    // pointer.
    QLineEdit* field(const QString& name) const {
        return window()->contentContainerView()->findChild<QLineEdit*>(name);
    }
    QLineEdit* userField() const { return field(VQX3AutomationLoginTextFieldIdentifier); }
    QLineEdit* passwordField() const { return field(VQX3AutomationLoginPasswordTextFieldIdentifier); }
    // Clears the field with key events rather than by setting the text, so the window reacts as it
    // does to a person. Selecting first makes the new text replace the old: after a refused
    // "wrong-one", typing "p12-secret" leaves just "p12-secret".
    void type(QLineEdit* target, const QString& text) {
        ASSERT_TRUE(target);
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Backspace);
        QTest::keyClicks(target, text);
    }
    // Checks the button before clicking, because a click on a disabled button does nothing and the
    // failure would only surface later as a wait that ran out. Either kind of visibility will do,
    // since some of the buttons pressed sit in a popover and not in the sign-in window itself.
    void press(QAbstractButton* button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisibleTo(window()) || button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void pressNext() { press(window()->loginButton()); }
    // Null while no browser is open; tests use that both to wait for the browser and to see that
    // it has closed.
    VQX3BrowserWindowController* browserWindow() const {
        return app->windowManager()->signInWindows().browserWindowController();
    }
    // Runs a script in the sign-in browser's page and waits for its answer (empty when
    // the browser closes first).
    QString browserScript(const QString& text) const {
        // The page answers later through a callback, so a separate flag tells an empty answer from
        // one that has not come yet. Without a browser the result is empty at once, which lets
        // callers poll with a script before the browser has opened.
        QString value;
        bool done = false;
        if (!browserWindow()) {
            return value;
        }
        browserWindow()->webView()->runJavaScript(text, [&](const QVariant& result) {
            value = result.toString();
            done = true;
        });
        // Waiting also ends when the browser goes away, since a submitted login form can close it
        // before the script's answer arrives.
        TestSupport::runUntil([&] { return done || !browserWindow(); }, 10000);
        return value;
    }
    // A picture of the window for looking at, when LORIMEL_SCREENSHOT_DIR names a folder.
    void shoot(QWidget* widget, const QString& name) {
        // Does nothing unless the variable is set, so ordinary runs write no pictures. Pending
        // events run first, so that layout and painting are done before the grab; the name
        // "03-email" becomes 03-email.png in the folder.
        const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
        if (!folder.isEmpty() && widget) {
            QDir().mkpath(folder);
            TestSupport::processEvents();
            widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Needs both a counted login and the client's signed-in state. The count is not reset during a
    // test, so a test that signs in twice waits for the exact count instead.
    bool waitForSignIn() {
        return TestSupport::runUntil([&] { return logins > 0 && app->client()->state() == VQXLClientState::SignedIn; },
                                     8000);
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::unique_ptr<ObserverToken> signedIn;
    // Login notifications since the set-up of this test; a refused attempt leaves it unchanged.
    int logins = 0;
};

// The demo user's address, which is also his account name in the credentials step.
const QString Bob = QStringLiteral("bob@demo.lorimel.test");

// A loopback HTTPS identity provider with a certificate made for this run, named as the
// deployment's own; the codes it hands out sign in "<user>@<domain>".
std::unique_ptr<SimulatedIdentityProvider> startIdentityProvider(const QString& user, const QString& password,
                                                                 const QString& domain) {
    // Chromium will not start its sandbox for the root user, as in many containers, so the web
    // engine gets flags to run without it. They must be in the environment before the engine first
    // starts, and flags already set by the caller are left alone.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    }
    // Static, so the folder lasts for the process and is removed at its end; a second call writes
    // its key and certificate over the first ones.
    static QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = folder.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Makes a self-signed certificate with an unencrypted key, so nothing prompts for a
    // passphrase. The subject alternative name carries the loopback IP address, because TLS
    // clients compare the address they connect to with that entry.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Null stands for a certificate that could not be made, whether openssl is absent, fails or
    // takes longer than 30 seconds; callers assert on the pointer.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return nullptr;
    }
    QFile certificateFile(certificatePath);
    QFile keyFile(keyPath);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QSslCertificate certificate(certificateFile.readAll(), QSsl::Pem);
    auto provider = std::make_unique<SimulatedIdentityProvider>(certificate, QSslKey(keyFile.readAll(), QSsl::Rsa));
    provider->addUser(user, password);
    provider->setIssueHandler([domain](const QString& code, const QString& who) {
        SimulatedProvisioning::shared().addOAuthCode(code, who + QLatin1Char('@') + domain);
    });
    if (!provider->start()) {
        return nullptr;
    }
    // The client accepts the self-signed certificate only once it is named here. The setting
    // belongs to the process and outlives the provider, so callers set it back to an empty list
    // after the sign-in.
    VQXLConfigurationRetriever::setAdditionalCaCertificates({certificate});
    return provider;
}

} // namespace

// Walks the plain path with one refused password in the middle, and checks that the refusal keeps
// the account, offers a retry and posts no login of its own.
TEST_F(SignInWindowTest, EmailAddressAWrongPasswordAndItsRetryThenSignedIn) {
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    shoot(window(), QStringLiteral("03-email"));
    EXPECT_TRUE(window()->loginHeaderView()->infoButton()->isVisibleTo(window()));
    EXPECT_FALSE(window()->loginButton()->isEnabled()) << "nothing typed yet";
    EXPECT_EQ(window()->loginButton()->title(), QStringLiteral("NEXT"));
    EXPECT_EQ(userField()->accessibleName(), QStringLiteral("Email Address"));
    type(userField(), Bob);
    EXPECT_TRUE(window()->loginButton()->isEnabled());
    pressNext();

    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    EXPECT_EQ(window()->contentContainerView()->findChild<QLabel*>(VQX3AutomationLoginLabelIdentifier)->text(),
              QStringLiteral("USERNAME"));
    type(userField(), Bob);
    type(passwordField(), QStringLiteral("not-it"));
    shoot(window(), QStringLiteral("01-credentials"));
    pressNext();
    // Read straight after the click, with no wait in between: the loading state is set by the
    // click itself and would be replaced once the deployment's answer arrives.
    EXPECT_EQ(window()->loginHeaderView()->displayState(), VQX3LoginHeaderView::DisplayState::Loading);
    EXPECT_EQ(header(), QStringLiteral("SETTING UP YOUR APP"));

    ASSERT_TRUE(showsHeader(QStringLiteral("Check your auto-configuration credentials and try again")));
    shoot(window(), QStringLiteral("01-credentials-retry"));
    EXPECT_EQ(window()->loginHeaderView()->displayState(), VQX3LoginHeaderView::DisplayState::Error);
    EXPECT_EQ(window()->loginButton()->title(), QStringLiteral("RETRY"));
    EXPECT_EQ(userField()->text(), Bob) << "the refused account stays";
    // Only the password is typed again, since the retry form still holds the account that was
    // entered before.
    type(passwordField(), QStringLiteral("bob-demo"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());
    // The sign-in window stays while the main window waits for its delay and goes when
    // it shows.
    EXPECT_TRUE(window()->isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] { return app->windowManager()->isMainWindowShown(); }, 8000));
    EXPECT_FALSE(window()->isVisible());
    // Exactly one notification, so the refused attempt was not announced as a login.
    EXPECT_EQ(logins, 1);
}

// Opens both popovers of the first step and compares their place with the button that opened them:
// the info one lies above its button, the settings one below.
TEST_F(SignInWindowTest, TheInfoAndSettingsPopoversOpenAtTheirButtonsInTheTheme) {
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    // QColor compares the alpha channel too, so a popover has to be this navy and 90 percent
    // opaque to match.
    QColor navy = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.9);
    // Checks what both popovers share. The two rectangles are compared in screen coordinates, and
    // only horizontally, because the vertical side differs between the popovers and is checked
    // separately.
    const auto atButton = [&](VQX3Popover* popover, QWidget* button) {
        const QRect frame = popover->frameGeometry();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        EXPECT_TRUE(frame.left() <= centre.x() && centre.x() <= frame.right()) << "the arrow reaches the button";
        EXPECT_EQ(popover->popoverBackgroundColor(), navy);
        EXPECT_EQ(popover->arrowBackgroundColor(), navy);
        EXPECT_TRUE(popover->closesWhenResignsKey());
    };

    QWidget* info = window()->loginHeaderView()->infoButton();
    press(window()->loginHeaderView()->infoButton());
    VQX3Popover* infoPopover = window()->infoButtonPopover();
    ASSERT_TRUE(infoPopover);
    ASSERT_TRUE(TestSupport::runUntil([&] { return infoPopover->isVisible(); }, 2000));
    auto* tooltip = qobject_cast<VQX3LoginTooltipPopupViewController*>(infoPopover->subViewController());
    ASSERT_TRUE(tooltip);
    QLabel* text = tooltip->descriptionTextField();
    // Finding the same label by its identifier shows that automation can reach the text under that
    // name.
    ASSERT_EQ(text, infoPopover->findChild<QLabel*>(VQX3AutomationLoginTooltipPopupDescriptionTextFieldIdentifier));
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Automatic configuration by email may not work")));
    EXPECT_TRUE(text->isVisible());
    atButton(infoPopover, info);
    // The arrow's tip reaches 2 points over the button's edge.
    EXPECT_LE(infoPopover->frameGeometry().bottom(), info->mapToGlobal(QPoint(0, 0)).y() + 2) << "above the button";
    shoot(infoPopover, QStringLiteral("popover-info"));
    infoPopover->closePopover();

    press(window()->settingsButton());
    VQX3Popover* methodPopover = window()->configurationMethodPopover();
    ASSERT_TRUE(methodPopover);
    ASSERT_TRUE(TestSupport::runUntil([&] { return methodPopover->isVisible(); }, 2000));
    atButton(methodPopover, window()->settingsButton());
    // The same 2 points of overlap as above, on the other side: with the button's lower edge at
    // 340, the popover's top may be at 338 or lower on the screen.
    EXPECT_GE(methodPopover->frameGeometry().top() + 2,
              window()->settingsButton()->mapToGlobal(QPoint(0, window()->settingsButton()->height())).y())
        << "below the gear";
    shoot(methodPopover, QStringLiteral("popover-settings"));
    methodPopover->closePopover();
    press(window()->settingsButton());
    EXPECT_EQ(window()->configurationMethodPopover(), methodPopover) << "made once, shown again";
    ASSERT_TRUE(TestSupport::runUntil([&] { return methodPopover->isVisible(); }, 2000));
    // Hiding the window has to take the popover along at once, as the next check does not wait.
    window()->hide();
    EXPECT_FALSE(methodPopover->isVisible()) << "the popover goes with its window";
}

// Switches from the email step to the web address by the chooser in the popover, then signs in
// with the demo's address and credentials.
TEST_F(SignInWindowTest, TheGearSwitchesToTheWebAddressWhichSignsIn) {
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    ASSERT_TRUE(window()->settingsButton()->isVisibleTo(window()));
    press(window()->settingsButton());
    ASSERT_TRUE(window()->configurationMethodPopover());
    // The chooser is looked up by type inside the popover, which exists only after the settings
    // button has been pressed.
    auto* chooser = window()->configurationMethodPopover()->findChild<VQX3ConfigurationMethodViewController*>();
    ASSERT_TRUE(chooser);
    shoot(window()->configurationMethodPopover(), QStringLiteral("chooser"));
    EXPECT_EQ(chooser->automaticConfigurationButton()->buttonTitle(), QStringLiteral("Use a web address"));
    // Both choices are hover buttons in the theme's orange that turn white on blue-gray
    // under the pointer, with no looks of their own.
    for (VQX3HoverButton* choice : {chooser->automaticConfigurationButton(), chooser->manualConfigurationButton()}) {
        EXPECT_EQ(choice->normalTitleColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        EXPECT_EQ(choice->hoverTitleColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        EXPECT_EQ(choice->hoverBackgroundColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
        EXPECT_TRUE(choice->styleSheet().isEmpty());
    }
    EXPECT_EQ(chooser->manualConfigurationButton()->accessibleName(),
              QStringLiteral("Manually configure (Expert mode)"));
    press(chooser->automaticConfigurationButton());
    // The client knows the chosen method as soon as the click returns; the window's new header is
    // waited for afterwards.
    EXPECT_EQ(app->client()->configurationProcessManager()->configurationMethod(),
              VQXLConfigurationProcessManager::MethodWebAddress);

    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your web address")));
    shoot(window(), QStringLiteral("02-web-address"));
    // The info button belongs to the email step, where it is visible, and has to be hidden here.
    EXPECT_FALSE(window()->loginHeaderView()->infoButton()->isVisibleTo(window()));
    type(userField(), QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings"));
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), QStringLiteral("alice@demo.lorimel.test"));
    type(passwordField(), QStringLiteral("alice-demo"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());
}

// A domain with two profiles adds a step between the address and the credentials. The test covers
// the order of the rows, the way back, a click beside the rows and a click on one.
TEST_F(SignInWindowTest, ProfilesAreRowsInPlainOrderBackReturnsAndARowChoosesTheProfile) {
    SimulatedDomain domain;
    domain.name = QStringLiteral("branches.test");
    // Given in the order beta, Zeta so that sorting has to change something. Compared by character
    // code, "Z" (90) comes before "b" (98), so Zeta moves to the top; a sort that ignored case
    // would leave beta first.
    domain.profiles = {{QStringLiteral("beta"), {}}, {QStringLiteral("Zeta"), {}}};
    SimulatedProvisioning::shared().addDomain(domain);
    const QString userEmail = QStringLiteral("dana@branches.test");
    launchAndEnterAddressOfAutoConfigUser(userEmail, QStringLiteral("pw"));
    ASSERT_TRUE(showsHeader(QStringLiteral("Choose your environment")));
    shoot(window(), QStringLiteral("00-profile"));
    auto* table =
        window()->contentContainerView()->findChild<VQX3ClickableTableView*>(VQX3AutomationLoginTableIdentifier);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->model()->rowCount(), 2);
    // Rows are widgets set on the table's cells, so the title is read from the widget; an empty
    // string stands for a row without one. Titles are shown in capitals, while the profile keeps
    // its own spelling.
    auto rowTitle = [&](int row) {
        auto* rowView = qobject_cast<VQX3LoginRowView*>(table->indexWidget(table->model()->index(row, 0)));
        return rowView ? rowView->labelTextField()->text() : QString();
    };
    EXPECT_EQ(rowTitle(0), QStringLiteral("ZETA")) << "capitals sort before small letters";
    EXPECT_EQ(rowTitle(1), QStringLiteral("BETA"));
    EXPECT_EQ(table->rowHeight(0), 35) << "rows of 30 points, 5 apart";
    // There is no button to press in this step, since the click on a row is the whole answer.
    EXPECT_FALSE(window()->loginButton()->isVisibleTo(window()));

    press(window()->backCancelButton());
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    type(userField(), userEmail);
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Choose your environment")));
    // Going back and forward may have built the step anew, so the table is looked up again and the
    // earlier pointer is not used.
    table = window()->contentContainerView()->findChild<VQX3ClickableTableView*>(VQX3AutomationLoginTableIdentifier);
    ASSERT_TRUE(table);
    // A click below the rows chooses nothing; one on a row chooses its profile.
    const QRect lastRow = table->visualRect(table->model()->index(1, 0));
    // Item views take mouse events on their viewport, and the row's rectangle is in the same
    // coordinates. The point lies 10 pixels under the last row, still in its middle column.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(lastRow.center().x(), lastRow.bottom() + 10));
    EXPECT_TRUE(showsHeader(QStringLiteral("Choose your environment")));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, lastRow.center());
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    // The stored name is "beta" as the domain spells it, not the "BETA" that the row displays.
    EXPECT_EQ(app->client()->configurationManager()->lastProfileName(), QStringLiteral("beta"));
    type(userField(), userEmail);
    type(passwordField(), QStringLiteral("pw"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());
}

TEST_F(SignInWindowTest, ApplicationModeStepAndAMeetingLinkThatIsOnlyFollowedWhenConfirmed) {
    // Changes the shared demo domain, and does so before the launch, so that the sign-in asks for
    // an application mode after the credentials.
    SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)->asksApplicationMode = true;
    QStringList confirmations;
    bool confirm = false;
    struct Confirming : VQX3LoginConfigurationUtils::Environment {
        // Keeps references to the test's own variables, so the test can read the messages;
        // TearDown removes the environment before another test runs.
        Confirming(QStringList& confirmations, bool& confirm) : confirmations(confirmations), confirm(confirm) {}
        void confirmLink(QWidget*, const QString&, const QString& message, AnswerHandler answer) override {
            // Records the question, then answers it within the same call. The answer stays false
            // in this test, so the link is declined.
            confirmations << message;
            answer(confirm);
        }
        QStringList& confirmations;
        bool& confirm;
    };
    VQX3LoginConfigurationUtils::installEnvironment(std::make_shared<Confirming>(confirmations, confirm));
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    type(userField(), Bob);
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), Bob);
    type(passwordField(), QStringLiteral("bob-demo"));
    pressNext();
    // The button is tested for null first, because it need not exist before the window has reached
    // this step.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return window()->zrModeButton() && window()->zrModeButton()->isVisible(); }));
    shoot(window(), QStringLiteral("08-application-mode"));
    EXPECT_EQ(window()->loginHeaderHeightConstraint(), 30);
    EXPECT_FALSE(window()->loginButton()->isVisibleTo(window()));

    // Stands in for the system handing over a link: it posts the notification with the address in
    // its details.
    const auto link = [](const char* url) {
        NotificationCenter::defaultCenter().post(
            VQX3ProtocolHandlerDidAddURLToBufferNotification, QVariant(),
            {{VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey, QUrl(QString::fromLatin1(url))}});
    };
    link("vornu://meet.demo.lorimel.test/join?MeetingPasscode=1234");
    // No wait is needed, as the notification, the question and its answer all run inside the post.
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_TRUE(confirmations.first().contains(QStringLiteral("meet.demo.lorimel.test")));
    // Gives a delayed reaction to the declined link the chance to show itself before the step is
    // found unchanged.
    TestSupport::processEvents();
    EXPECT_TRUE(window()->zrModeButton()->isEnabled()) << "a declined link answers nothing";
    EXPECT_EQ(logins, 0);

    // The step still accepts an answer after the declined link, and this button's choice ends in
    // the full application mode.
    press(window()->zrModeButton());
    ASSERT_TRUE(waitForSignIn());
    EXPECT_EQ(app->client()->applicationMode(), VQXLClient::ApplicationModeFull);
}

TEST_F(SignInWindowTest, AClientCertificateImportedFromAPkcs12FileAfterAWrongPassword) {
    // Removed with the test body, so the bundle remains on disk until the password step has read
    // it.
    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("cert.pem"));
    // A space and a capital extension in the file name, which the password step's header later has
    // to repeat exactly.
    const QString bundle = folder.filePath(QStringLiteral("Bob Client.P12"));
    // A throw-away identity made for this run.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                 QStringLiteral("-out"), certificate, QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Bob Client")}),
              0);
    // Packs key and certificate into one PKCS#12 file under its own password. The key was written
    // without a passphrase, so openssl has nothing to ask for.
    ASSERT_EQ(QProcess::execute(QStringLiteral("openssl"),
                                {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
                                 QStringLiteral("-in"), certificate, QStringLiteral("-out"), bundle,
                                 QStringLiteral("-passout"), QStringLiteral("pass:p12-secret")}),
              0);
    // Makes the demo domain ask for a client identity after the credentials; it has to be set
    // before the launch below.
    SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)->requiresClientIdentity = true;
    int chooserOpened = 0;
    int chooserShaded = 0;
    // The chooser answers "cancelled" first, then the bundle; it opens over the sign-in
    // window shaded by an alert, which its answer closes.
    struct Choosing : VQX3LoginConfigurationUtils::Environment {
        Choosing(int& opened, int& shaded, QString path) : opened(opened), shaded(shaded), path(std::move(path)) {}
        // Each opening adds the alerts then lying over the sign-in window, so three choosers with
        // one shade each bring the total to 3. The counter rises first, which makes openings 1 and
        // 3 the cancelled ones, answered with an empty path, while opening 2 returns the bundle.
        void selectClientCertificateFileWithCompletionHandler(QWidget*, PathHandler done) override {
            ++opened;
            shaded += shadesOfSignInWindow();
            done(opened == 1 || opened == 3 ? QString() : path);
        }
        int& opened;
        int& shaded;
        QString path;
    };
    VQX3LoginConfigurationUtils::installEnvironment(std::make_shared<Choosing>(chooserOpened, chooserShaded, bundle));
    // Capturing starts before the launch, so the search at the end covers the log lines of the
    // whole sign-in.
    TestSupport::LogCapture log;
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    type(userField(), Bob);
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), Bob);
    type(passwordField(), QStringLiteral("bob-demo"));
    pressNext();

    // The list of certificates may not exist yet, so its presence is tested before its visibility.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return window()->isVisible() &&
               window()->contentContainerView()->findChild<VQX3LoginCertificatesListView*>() != nullptr &&
               window()->contentContainerView()->findChild<VQX3LoginCertificatesListView*>()->isVisible();
    }));
    shoot(window(), QStringLiteral("04-identity-keychain"));
    EXPECT_FALSE(window()->loginButton()->isEnabled()) << "no identity selected";
    auto* fromFile = window()->contentContainerView()->findChild<VQX3LoginCertificateButtonView*>();
    ASSERT_TRUE(fromFile);
    press(fromFile->button());
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(chooserShaded, 1);
    EXPECT_EQ(shadesOfSignInWindow(), 0) << "a cancelled chooser only closes the shade";
    ASSERT_TRUE(window()->contentContainerView()->findChild<VQX3LoginCertificatesListView*>());
    press(fromFile->button());
    EXPECT_EQ(chooserOpened, 2);
    ASSERT_TRUE(showsHeader(QStringLiteral("Selected identity certificate file")));
    shoot(window(), QStringLiteral("05-identity-file"));
    auto* another = window()->contentContainerView()->findChild<VQX3LoginCertificateButtonView*>();
    ASSERT_TRUE(another);
    // The third chooser is cancelled while a file is already selected; the selection and its
    // header have to survive that, and Next then continues with the bundle chosen before.
    press(another->button());
    EXPECT_EQ(chooserOpened, 3);
    EXPECT_EQ(chooserShaded, 3) << "each chooser opens over the shaded sign-in window";
    EXPECT_EQ(shadesOfSignInWindow(), 0);
    EXPECT_EQ(window()->loginHeaderView()->labelTextField()->text(),
              QStringLiteral("Selected identity certificate file"));
    pressNext();

    // The prompt names the file without its folder.
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter password for your identity certificate: Bob Client.P12")));
    shoot(window(), QStringLiteral("06-identity-password"));
    EXPECT_FALSE(window()->loginButton()->isEnabled()) << "an empty password is not accepted here";
    ASSERT_TRUE(passwordField());
    EXPECT_EQ(passwordField()->accessibleName(), QStringLiteral("Password Text Field"));
    type(passwordField(), QStringLiteral("wrong-one"));
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Password is incorrect. Please try again")));
    EXPECT_EQ(passwordField()->text(), QStringLiteral("wrong-one")) << "the refused password is offered again";
    type(passwordField(), QStringLiteral("p12-secret"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());
    // The identity in use is recognised by the common name that the certificate was made with.
    EXPECT_EQ(app->client()->identityManager()->identity().value(
                  QStringLiteral("VQXLKeychainUtilitiesIdentityCertificateCMKey")),
              QStringLiteral("Bob Client"));
    // Neither the right password nor the refused one may appear in a log line; both are looked for
    // because both went through the window.
    for (const auto& line : log.lines()) {
        EXPECT_FALSE(line.second.contains(QStringLiteral("p12-secret"))) << line.second.toStdString();
        EXPECT_FALSE(line.second.contains(QStringLiteral("wrong-one"))) << line.second.toStdString();
    }
}

// After one full sign-in and a logout, the signed-out window has to sign the same user in again
// without typing.
TEST_F(SignInWindowTest, SigningOutShowsTheSignedOutWindowWhoseSignInSignsInAgain) {
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    type(userField(), Bob);
    pressNext();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), Bob);
    type(passwordField(), QStringLiteral("bob-demo"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());

    app->clientDelegate()->logout();
    auto signedOut = [&] { return app->windowManager()->signInWindows().logoutWindowController(); };
    // The logout goes on after the call returns. A click is worth making only when the window is
    // up, the client is back in its initial state and the button is enabled.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return signedOut() && signedOut()->isVisible() && app->client()->state() == VQXLClientState::Initial &&
               signedOut()->loginButton()->isEnabled();
    }));
    shoot(signedOut(), QStringLiteral("signed-out"));
    EXPECT_EQ(signedOut()->loginButton()->title(), QStringLiteral("SIGN IN"));
    QTest::mouseClick(signedOut()->loginButton(), Qt::LeftButton);
    // Read directly after the click: the header changes and the button is disabled before any
    // answer arrives, which blocks a second click.
    EXPECT_EQ(signedOut()->headerView()->labelTextField()->text(), QStringLiteral("SIGNING IN"));
    EXPECT_FALSE(signedOut()->loginButton()->isEnabled());
    // Waits for the second notification, since the count already stands at 1 from the first
    // sign-in.
    ASSERT_TRUE(TestSupport::runUntil([&] { return logins == 2; }, 8000));
    ASSERT_TRUE(TestSupport::runUntil([&] { return app->windowManager()->isMainWindowShown(); }, 8000));
    EXPECT_FALSE(signedOut()->isVisible());
}

TEST_F(SignInWindowTest, AnOAuthDeploymentSignsInThroughTheBrowserAgainstItsIdentityProvider) {
    // The provider has to run first, because the domain below needs the address it listens at.
    auto provider =
        startIdentityProvider(QStringLiteral("oscar"), QStringLiteral("oscar-pw"), QStringLiteral("oauth.test"));
    ASSERT_TRUE(provider);
    SimulatedIdentityProvider& identityProvider = *provider;
    SimulatedDomain domain;
    domain.name = QStringLiteral("oauth.test");
    domain.oAuthAuthorizeUrl = identityProvider.authorizeUrl();
    SimulatedProvisioning::shared().addDomain(domain);
    // This user gets no password in the deployment; the code that the provider issues for "oscar"
    // is what signs him in.
    SimulatedUser oscar;
    oscar.email = QStringLiteral("oscar@oauth.test");
    SimulatedProvisioning::shared().addUser(oscar);

    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    type(userField(), oscar.email);
    pressNext();
    const auto browser = [&] { return browserWindow(); };
    const auto script = [&](const QString& text) { return browserScript(text); };
    // While the browser is still closed the script answers with an empty string, so the loop
    // simply tries again until the login form is in the page. The long limit leaves room for the
    // web engine to start.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return script(QStringLiteral("document.getElementById('login') ? 'yes' : 'no'")) == "yes"; }, 30000));
    EXPECT_FALSE(app->client()->credentialMediator()->isOAuthInUse()) << "not before a token is obtained";
    // Fills in and submits the form in one script. The closing 'sent' gives the script a plain
    // value to return, which the test does not use.
    script(QStringLiteral("document.getElementById('user').value = 'oscar';"
                          "document.getElementById('password').value = 'oscar-pw';"
                          "document.getElementById('login').submit(); 'sent'"));
    // The outcome is kept in a variable so that the extra certificate can be withdrawn before an
    // assertion may end the test.
    const bool signedInNow = waitForSignIn();
    VQXLConfigurationRetriever::setAdditionalCaCertificates({});
    ASSERT_TRUE(signedInNow);
    EXPECT_FALSE(browser()) << "the browser closes with the result";
    // The sign-in has succeeded although the redirect page was not fetched from the provider, so
    // the result was taken from the redirect's address itself.
    EXPECT_FALSE(identityProvider.redirectWasLoaded());
    EXPECT_TRUE(app->client()->credentialMediator()->isOAuthInUse());
    EXPECT_EQ(VQX3AccountDefaults::oAuthLocationURI(), identityProvider.authorizeUrl().toString(QUrl::FullyEncoded))
        << "later checks and updates know the account signs in through the browser";
}

// The domain names a proxy with credentials of its own, which are asked for in an alert before the
// credentials step appears.
TEST_F(SignInWindowTest, ADomainBehindAnAuthenticatingProxyAsksForTheProxyFirst) {
    SimulatedDomain domain;
    domain.name = QStringLiteral("proxied.test");
    domain.proxyHost = QStringLiteral("proxy.proxied.test");
    domain.proxyCredential = {QStringLiteral("pat"), QStringLiteral("proxy-pw")};
    SimulatedProvisioning::shared().addDomain(domain);
    const QString patEmail = QStringLiteral("pat@proxied.test");
    launchAndEnterAddressOfAutoConfigUser(patEmail, QStringLiteral("pat-pw"));
    // Gives the alert only when it is the single one open, so a second prompt beside it counts as
    // a failure and not as a match.
    const auto proxyAlert = [] {
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        return alerts.size() == 1 ? alerts.first() : nullptr;
    };
    ASSERT_TRUE(TestSupport::runUntil([&] { return proxyAlert() && proxyAlert()->isShown(); }));
    auto alert = proxyAlert();
    auto* fields = static_cast<VQX3CredentialAlertCustomView*>(alert->customView());
    ASSERT_TRUE(fields && fields->passwordTextField());
    EXPECT_EQ(fields->passwordTextField()->echoMode(), QLineEdit::Password);
    fields->usernameTextField()->setText(QStringLiteral("pat"));
    fields->passwordTextField()->setText(QStringLiteral("nope"));
    alert->pressButton(0);
    // The refusal comes back to the same prompt, in its retry form.
    TestSupport::processEvents(10);
    // The refusal must reuse the same alert. That is also why the field pointers taken from it
    // above can be used again, with the user name still filled in.
    ASSERT_EQ(proxyAlert(), alert);
    fields->passwordTextField()->setText(QStringLiteral("proxy-pw"));
    alert->pressButton(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return alert->isClosed(); }));
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), patEmail);
    type(passwordField(), QStringLiteral("pat-pw"));
    pressNext();
    ASSERT_TRUE(waitForSignIn());
}

// The demo deployment starts at the web address step with its own address filled in, and one of
// its listed accounts has to sign in.
TEST_F(SignInWindowTest, TheDemoRunAsksWithTheDemoAddressFilledInAndTheListedPasswordSignsIn) {
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment());
    EXPECT_FALSE(VQXLClient::useEmbeddedDemoDeployment(QStringLiteral("mallory"))) << "not a demo user";
    const QStringList accounts = VQXLClient::embeddedDemoAccounts();
    ASSERT_TRUE(accounts.contains(QStringLiteral("alice@demo.lorimel.test  alice-demo")));
    launch();
    // The steps are recorded as booleans and asserted at the end, because the demo run has to be
    // ended whichever step fails. Each later step depends on the one before, so a failure skips
    // the remaining waits.
    const bool asked = showsHeader(QStringLiteral("Enter your web address"));
    if (asked) {
        EXPECT_EQ(userField()->text(), VQXLClient::embeddedDemoSettingsAddress());
        pressNext();
    }
    const bool credentials = asked && showsHeader(QStringLiteral("Enter your credentials for auto-configuration"));
    if (credentials) {
        type(userField(), QStringLiteral("alice@demo.lorimel.test"));
        type(passwordField(), QStringLiteral("alice-demo"));
        pressNext();
    }
    const bool signedInNow = credentials && waitForSignIn();
    SimulatedDeployment::shared().endDemoRun();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(credentials);
    EXPECT_TRUE(signedInNow);
}

// A keyring locked when the person signs in (the real Secret Service): the sign-in goes
// on, the running program says on a window on screen that the password could not be kept,
// and the password stays in memory until a later save, with the keyring unlocked, keeps it.
TEST_F(SignInWindowTest, ALockedKeyringIsToldAtOnceAndThePasswordKeptInMemory) {
    // The keyring is locked before the launch, so the save that follows the sign-in meets it
    // locked.
    ASSERT_TRUE(SecretStoreTesting::lockKeyring());
    // Clears the record that the notice was already given and the stored reason, so that what is
    // found later comes from this run.
    SecretStore::resetFailureNotice();
    UserDefaults::standardUserDefaults().removeObject(SecretStore::NotKeptDefaultsKey);
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment());
    launch();
    // The demo run fills in its settings address, so pressing Next is enough here.
    if (showsHeader(QStringLiteral("Enter your web address"))) {
        pressNext();
    }
    // Returns the name of the window for each visible alert with this title. Two alerts in one
    // window give two entries, so a list of exactly one proves both that the notice was given and
    // that it was not repeated.
    const auto passwordsNotKept = [] {
        QStringList hosts;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (const auto* alert : top->findChildren<VQX3AlertView*>()) {
                if (alert->isVisible() && top->isVisible() && alert->titleLabel() &&
                    alert->titleLabel()->text() == QLatin1String("Passwords cannot be kept")) {
                    hosts << top->objectName();
                }
            }
        }
        return hosts;
    };
    const QString service = SimulatedProvisioning::AutoConfigService;
    // Asks for the cache again at each use; it is called only after a sign-in has succeeded.
    const auto cache = [&] { return app->client()->credentialMediator()->credentialCacheForService(service); };
    const bool asked = showsHeader(QStringLiteral("Enter your credentials for auto-configuration"));
    if (asked) {
        type(userField(), QStringLiteral("alice@demo.lorimel.test"));
        type(passwordField(), QStringLiteral("alice-demo"));
        pressNext();
    }
    const bool signedInNow = asked && waitForSignIn();
    const bool mainShown =
        signedInNow && TestSupport::runUntil([&] { return app->windowManager()->isMainWindowShown(); }, 8000);
    // Told once, on a window on screen (not on the sign-in window that went away).
    const bool told = mainShown && TestSupport::runUntil([&] { return !passwordsNotKept().isEmpty(); }, 10000);
    const QStringList hosts = passwordsNotKept();
    const QString reason =
        UserDefaults::standardUserDefaults().objectForKey(SecretStore::NotKeptDefaultsKey).toString();
    // Read while the keyring is still locked, so the password can only have come from memory.
    const QString inMemory = signedInNow ? cache()->password() : QString();
    const QString account = signedInNow ? cache()->account() : QString();
    // Unlocked, the next save keeps what memory held.
    const bool unlocked = SecretStoreTesting::unlockKeyring();
    // An optional tells a save that has not answered yet from one that answered with a failure.
    std::optional<bool> saved;
    if (signedInNow) {
        app->client()->credentialMediator()->saveCache(cache(), [&](bool succeeded) { saved = succeeded; });
        // Waits 5 seconds longer than the store's own time limit, so that a save which times out
        // can still report it.
        TestSupport::runUntil([&] { return saved.has_value(); }, SecretStore::TimeoutMs + 5000);
    }
    // The demo run is over and the keyring has been unlocked before the first assertion, so a
    // failure does not leave either behind for the next test.
    SimulatedDeployment::shared().endDemoRun();
    ASSERT_TRUE(unlocked);
    ASSERT_TRUE(asked);
    ASSERT_TRUE(signedInNow);
    ASSERT_TRUE(mainShown);
    EXPECT_TRUE(told);
    EXPECT_EQ(hosts.size(), 1) << hosts.join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(hosts.contains(VQX3LoginWindowIdentifier));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(inMemory, QStringLiteral("alice-demo"));
    EXPECT_EQ(saved, std::optional<bool>(true));
    // Looks into the keyring itself, not the cache, to see that the password really arrived there.
    EXPECT_EQ(SecretStoreTesting::lookup(service, account), QStringLiteral("alice-demo"));
    // A successful save also has to remove the stored reason for the earlier failure.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(SecretStore::NotKeptDefaultsKey));
}

// Two sign-ins follow each other with different passwords: "cleo-settings" fetches the settings,
// and "cleo-pw" then goes into the provider's web form.
TEST_F(SignInWindowTest, ACloudAccountDomainAsksForItsWebSignInAfterTheSettings) {
    auto provider =
        startIdentityProvider(QStringLiteral("cleo"), QStringLiteral("cleo-pw"), QStringLiteral("cloud.test"));
    ASSERT_TRUE(provider);
    SimulatedDomain domain;
    domain.name = QStringLiteral("cloud.test");
    domain.cloudAccountUrl = provider->authorizeUrl(true);
    SimulatedProvisioning::shared().addDomain(domain);
    const QString cleoEmail = QStringLiteral("cleo@cloud.test");
    launchAndEnterAddressOfAutoConfigUser(cleoEmail, QStringLiteral("cleo-settings"));
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your credentials for auto-configuration")));
    type(userField(), cleoEmail);
    type(passwordField(), QStringLiteral("cleo-settings"));
    pressNext();
    const auto script = [&](const QString& text) { return browserScript(text); };
    // Keeps the result instead of asserting, so that the extra certificate is withdrawn below even
    // when the form does not appear.
    const bool formShown = TestSupport::runUntil(
        [&] { return script(QStringLiteral("document.getElementById('login') ? 'yes' : 'no'")) == "yes"; }, 30000);
    script(QStringLiteral("document.getElementById('user').value = 'cleo';"
                          "document.getElementById('password').value = 'cleo-pw';"
                          "document.getElementById('login').submit(); 'sent'"));
    const bool signedInNow = formShown && waitForSignIn();
    VQXLConfigurationRetriever::setAdditionalCaCertificates({});
    ASSERT_TRUE(formShown);
    ASSERT_TRUE(signedInNow);
    // What the provider handed out last has to be stored as the password of this service, which
    // ties the web sign-in to the client's credentials.
    EXPECT_EQ(
        app->client()->credentialMediator()->credentialCacheForService(QStringLiteral("VornuPrukService"))->password(),
        provider->lastResult());
}

namespace {

// Answers every request with one settings file over HTTPS, with the private SIP
// server's certificate for "localhost".
class SettingsFileServer {
public:
    // When the certificate or key cannot be opened the constructor returns before listening, and
    // the port stays 0; the test checks for that. The folder has to hold both server.crt and
    // server.key.
    SettingsFileServer(const QString& certificateFolder, QByteArray body) : m_body(std::move(body)) {
        QFile certificate(certificateFolder + QStringLiteral("/server.crt"));
        QFile key(certificateFolder + QStringLiteral("/server.key"));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
        // The key has to be read as an elliptic-curve key; reading it with another algorithm would
        // give a null key and no working TLS.
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, &m_server, [this] {
            // Takes every connection that is waiting, until the server returns null, since one
            // signal need not mean just one connection.
            while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so the bytes are gathered per socket until
                    // the blank line that ends the HTTP headers. "GET /lorimel.json HTTP/1.1"
                    // alone gets no answer yet. The path is not looked at: each request receives
                    // the same body.
                    if (!(m_buffers[socket] += socket->readAll()).contains("\r\n\r\n")) {
                        return;
                    }
                    // The buffer is dropped once the request is complete, so the map does not keep
                    // the key of a socket that is finished.
                    m_buffers.remove(socket);
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    // Qt sends the data still waiting to be written before it closes the
                    // connection, so the answer is not cut short.
                    socket->disconnectFromHost();
                });
            }
        });
        // With no port given the system picks a free one, which the test reads back for the
        // address it types. Listening on the loopback address keeps the server on this machine.
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }
    // Completed requests, counted so a test can see how often the file was fetched.
    int requests = 0;

private:
    QSslServer m_server;
    QByteArray m_body;
    QHash<QSslSocket*, QByteArray> m_buffers;
};

// The private SIP server of the SIP tests, with alice as its user, or the reason it
// cannot be had.
std::unique_ptr<KamailioServer> startSipServer(QString* why) {
    // Null together with a reason in why means the server cannot be had here; the tests then skip
    // themselves with that reason instead of failing.
    if (!KamailioServer::isInstalled()) {
        *why = QStringLiteral("kamailio (with its TLS module) or openssl is not installed");
        return nullptr;
    }
    auto server = std::make_unique<KamailioServer>();
    if (!server->start({{QStringLiteral("alice"), QStringLiteral("alice-secret")}})) {
        *why = QStringLiteral("the SIP server cannot be started: ") + server->error();
        return nullptr;
    }
    return server;
}

} // namespace

TEST_F(SignInWindowTest, AManualConfigurationTypedInRegistersAtARealSipServer) {
    // Outside the namespace the test only starts itself again inside it and returns; the steps
    // below run in that inner run. No application has been launched at this point.
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    QString why;
    const auto sip = startSipServer(&why);
    if (!sip) {
        GTEST_SKIP() << "SIP tests skipped: " << why.toStdString();
    }
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    press(window()->settingsButton());
    ASSERT_TRUE(window()->configurationMethodPopover());
    auto* chooser = window()->configurationMethodPopover()->findChild<VQX3ConfigurationMethodViewController*>();
    ASSERT_TRUE(chooser);
    press(chooser->manualConfigurationButton());
    // The sign-in window says what goes on; the settings window of the full client
    // takes the account's settings.
    ASSERT_TRUE(showsHeader(QStringLiteral("CONFIGURING MANUALLY")));
    auto* settingsWindow = app->windowManager()->configurationWindowController();
    ASSERT_TRUE(settingsWindow && settingsWindow->isVisible());
    VQX3ConfigurationViewController& settings = *settingsWindow->configurationViewController();
    // Opens the page that holds the phone service's rows. Cells can be found only for the page
    // being shown, so events run afterwards to let the table build them.
    settings.refreshTableViewsWithSelectedCategoryKey(QStringLiteral("servicesCategoryTitleKey"),
                                                      QStringLiteral("phoneServiceCategoryTitleKey"));
    TestSupport::processEvents();
    // Finds a cell by the key of its title and not by its position, so added or moved rows do not
    // matter. Gives null when the shown page has no such row.
    const auto cellWithTitleKey = [&](const QString& key) -> QWidget* {
        const auto rows = settings.rightSettingsDataSource()->rows();
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].item && rows[row].item->titleKey() == key) {
                return settings.rightMenuTableView()->viewAtRow(row);
            }
        }
        return nullptr;
    };
    const auto typeInto = [&](const QString& key, const QString& text) {
        auto* cell = qobject_cast<VQX3CellWithTextField*>(cellWithTitleKey(key));
        ASSERT_TRUE(cell) << key.toStdString();
        type(cell->configurationTextField(), text);
    };
    typeInto(QStringLiteral("serverAddressTitleKey"), QStringLiteral("localhost"));
    typeInto(QStringLiteral("portTitleKey"), QString::number(KamailioServer::Port));
    auto* transport = qobject_cast<VQX3CellWithPopUpButton*>(cellWithTitleKey(QStringLiteral("transportTitleKey")));
    ASSERT_TRUE(transport);
    // Chooses the transport by its visible title. If no item had that title the selection would
    // stay as it was, and the check of the port map at the end would tell.
    for (const auto& item : *transport->customComboBox()->comboBoxMenu()->itemsArray()) {
        if (item->titleValue() == QStringLiteral("UDP")) {
            transport->customComboBox()->setSelectedItem(item);
        }
    }
    typeInto(QStringLiteral("domainTitleKey"), QStringLiteral("localhost"));
    typeInto(QStringLiteral("extensionTitleKey"), QStringLiteral("alice"));
    typeInto(QStringLiteral("sipDisplayNameTitleKey"), QStringLiteral("Alice Liddell"));
    shoot(settingsWindow->window(), QStringLiteral("07-manual-filled"));
    // The phone's name and password go in the accounts' page.
    settings.refreshTableViewsWithSelectedCategoryKey(QStringLiteral("accountsCategoryTitleKey"), QString());
    TestSupport::processEvents();
    // The key that opened a category above names a row on the accounts page, and that row holds
    // both the user name and the password.
    auto* credentials =
        dynamic_cast<VQX3CellWithCredentials*>(cellWithTitleKey(QStringLiteral("phoneServiceCategoryTitleKey")));
    ASSERT_TRUE(credentials);
    type(credentials->loginTextField(), QStringLiteral("alice"));
    type(credentials->passwordTextField(), QStringLiteral("alice-secret"));
    // Done closes the settings window within the click and lets the sign-in start with the values
    // typed.
    QTest::mouseClick(settings.doneButton(), Qt::LeftButton);
    EXPECT_FALSE(settingsWindow->isVisible());
    ASSERT_TRUE(waitForSignIn());
    // Signing in and registering are separate: the client can be signed in before the SIP server
    // has accepted the user, so registration gets a wait of its own.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            const auto user = app->connectionManager()->user();
            return user && user->isRegistered();
        },
        20000));
    const auto user = app->connectionManager()->user();
    // Composed from the name and the domain typed above: alice and localhost give alice@localhost.
    EXPECT_EQ(user->address(), QStringLiteral("alice@localhost"));
    EXPECT_EQ(user->displayName(), QStringLiteral("Alice Liddell"));
    // The map must hold exactly one entry, so no transport besides the chosen UDP and its port is
    // offered.
    EXPECT_EQ(user->signalingServer()->transportTypeToPortMap(),
              (QMap<int, int>{{int(KXSipTransport::UDP), KamailioServer::Port}}));
}

// The README's "Using your own servers": its smallest settings file, served over
// HTTPS with a certificate of a private authority that SSL_CERT_FILE names, signs a
// user in from a fresh home and registers at the SIP server.
TEST_F(SignInWindowTest, TheReadmesSmallestSettingsFileSignsInAndRegisters) {
    // As in the test before, the steps run only in the copy started inside the loopback namespace.
    if (!LoopbackNamespace::inside()) {
        LoopbackNamespace::runCurrentTestInside();
        return;
    }
    QString why;
    const auto sip = startSipServer(&why);
    if (!sip) {
        GTEST_SKIP() << "SIP tests skipped: " << why.toStdString();
    }
    // The file carries the SIP name and password itself, so no credentials step follows the web
    // address. The domain and host are "localhost", the name the server's certificate is made for.
    const QByteArray settings = R"({
  "lorimelSettings": 1,
  "sections": {
    "sipConfiguration": {
      "sipUsername": "alice",
      "sipPassword": "alice-secret",
      "sipDomain": "localhost",
      "sipControllerList": [{"hostname": "localhost", "port": 5060, "transportType": 1}]
    }
  }
})";
    // The authority file's folder also contains the server's certificate and key, which the HTTPS
    // server uses as well.
    SettingsFileServer files(QFileInfo(sip->authorityFile()).absolutePath(), settings);
    ASSERT_NE(files.port(), 0);
    // OpenSSL takes its default authorities from this variable, so it is set before the
    // application starts and makes its first HTTPS request.
    qputenv("SSL_CERT_FILE", QFile::encodeName(sip->authorityFile()));
    launch();
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your email address")));
    press(window()->settingsButton());
    auto* chooser = window()->configurationMethodPopover()->findChild<VQX3ConfigurationMethodViewController*>();
    ASSERT_TRUE(chooser);
    press(chooser->automaticConfigurationButton());
    ASSERT_TRUE(showsHeader(QStringLiteral("Enter your web address")));
    type(userField(), QStringLiteral("https://localhost:%1/lorimel.json").arg(files.port()));
    pressNext();
    // Kept in a variable so that the process-wide setting is removed before the assertion can
    // leave the test.
    const bool signedIn = waitForSignIn();
    qunsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(signedIn) << header().toStdString();
    // One fetch has to be enough for the whole sign-in.
    EXPECT_EQ(files.requests, 1);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            const auto user = app->connectionManager()->user();
            return user && user->isRegistered();
        },
        20000));
}
