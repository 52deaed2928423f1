#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLAuthenticationChallenge.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/SignIn/VQX3CertificateDetailsWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginURLNotifications.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3CustomButton.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSslCertificate>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

using Utils = VQX3LoginConfigurationUtils;

// One sign-in window over a client that is not started; each test builds steps into
// it and records what they answer.
class SignInStepsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Utils::resetEnvironment();
        client = std::make_shared<VQXLClient>(nullptr);
        window = std::make_unique<VQX3LoginConfigurationWindowController>(client);
        window->setSignInFlags(flags);
        window->show();
    }
    void TearDown() override {
        window.reset();
        Utils::resetEnvironment();
        TestSupport::processEvents();
    }

    std::shared_ptr<VQXLChallenge> challenge(const QString& service, const QVariantMap& options = {},
                                             const QString& account = QString(), bool retrying = false,
                                             bool emptyPasswordAllowed = false) {
        auto cache = client->credentialMediator()->credentialCacheForService(service);
        cache->setAccount(account);
        cache->setPassword(QString());
        cache->setRetrying(retrying);
        cache->setEmptyPasswordAllowed(emptyPasswordAllowed);
        return std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), options);
    }
    void show(int type, const QVariantMap& options = {}) {
        Utils::configureWindowController(window.get(), type, client, options,
                                         [this](int code, const QVariantMap& values) {
                                             answers.append(code);
                                             lastValues = values;
                                         });
        TestSupport::processEvents();
    }
    QString header() const { return window->loginHeaderView()->labelTextField()->text(); }
    QLineEdit* field(const QString& name) const { return window->contentContainerView()->findChild<QLineEdit*>(name); }
    bool visible(QWidget* widget) const { return widget->isVisibleTo(window.get()); }
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }

    std::shared_ptr<VQX3SignInFlags> flags = std::make_shared<VQX3SignInFlags>();
    std::shared_ptr<VQXLClient> client;
    std::unique_ptr<VQX3LoginConfigurationWindowController> window;
    QList<int> answers;
    QVariantMap lastValues;
};

struct ButtonCase {
    const char* name;
    bool skipAllowed, backAllowed, cancelAllowed;
    bool forceHideSkip, forceHideBack, forceShowCancel;
    bool skipShown, backCancelShown;
    const char* backCancelTitle;
    int backCancelCode;
};

} // namespace

TEST_F(SignInStepsTest, CredentialButtonsFollowTheChallengeAndThePromptOptions) {
    const ButtonCase cases[] = {
        {"nothing allowed", false, false, false, false, false, false, false, false, "", -1},
        {"skip and back", true, true, false, false, false, false, true, true, "Back", 2},
        {"back and cancel: cancel wins", false, true, true, false, false, false, false, true, "Cancel", 3},
        {"forced hidden skip and back", true, true, false, true, true, false, false, false, "", -1},
        {"forced cancel", false, false, false, false, false, true, false, true, "Cancel", 3},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        answers.clear();
        const QVariantMap challengeOptions{{VQXLChallengeOptionIsSkipAllowedKey, c.skipAllowed},
                                           {VQXLChallengeOptionIsBackAllowedKey, c.backAllowed},
                                           {VQXLChallengeOptionIsCancelAllowedKey, c.cancelAllowed}};
        show(Utils::Credentials,
             {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuLdapService"), challengeOptions))},
              {VQX3ChallengeForceHideSkipButtonKey, c.forceHideSkip},
              {VQX3ChallengeForceHideBackButtonKey, c.forceHideBack},
              {VQX3ChallengeForceShowCancelButtonKey, c.forceShowCancel}});
        EXPECT_EQ(visible(window->skipButton()), c.skipShown);
        EXPECT_EQ(visible(window->backCancelButton()), c.backCancelShown);
        if (c.backCancelShown) {
            EXPECT_EQ(window->backCancelButton()->text(), QString::fromLatin1(c.backCancelTitle));
            window->backCancelButton()->click();
            EXPECT_EQ(answers, QList<int>{c.backCancelCode});
            EXPECT_TRUE(window->loginButton()->isEnabled() ||
                        field(VQX3AutomationLoginTextFieldIdentifier)->text().isEmpty())
                << "back and cancel leave the window as it is";
        }
        if (c.skipShown) {
            answers.clear();
            window->skipButton()->click();
            EXPECT_EQ(answers, QList<int>{1});
            EXPECT_EQ(header(), QStringLiteral("CONNECTING"));
            EXPECT_FALSE(window->skipButton()->isEnabled()) << "skip disables the window first";
        }
    }
}

TEST_F(SignInStepsTest, CredentialsNeedAPasswordUnlessAnEmptyOneIsAllowed) {
    show(Utils::Credentials, {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuSipService"), {},
                                                                               QStringLiteral("1001")))}});
    EXPECT_EQ(header(), QStringLiteral("Enter your phone details"));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(window->loginHeaderView()->labelTextField());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Enter your phone details")) << "the status is read";
    EXPECT_EQ(status->text(QAccessible::Description), QStringLiteral("Sign-in status"));
    EXPECT_EQ(window->contentContainerView()->findChild<QLabel*>(VQX3AutomationLoginLabelIdentifier)->text(),
              QStringLiteral("EXTENSION"));
    EXPECT_EQ(field(VQX3AutomationLoginTextFieldIdentifier)->text(), QStringLiteral("1001"));
    EXPECT_EQ(field(VQX3AutomationLoginPasswordTextFieldIdentifier)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(window->loginButton()->isEnabled());
    QTest::keyClicks(field(VQX3AutomationLoginPasswordTextFieldIdentifier), QStringLiteral("pw"));
    EXPECT_TRUE(window->loginButton()->isEnabled());
    QTest::keyClick(field(VQX3AutomationLoginPasswordTextFieldIdentifier), Qt::Key_Backspace);
    QTest::keyClick(field(VQX3AutomationLoginPasswordTextFieldIdentifier), Qt::Key_Backspace);
    EXPECT_FALSE(window->loginButton()->isEnabled());

    show(Utils::Credentials, {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuSipService"), {},
                                                                               QStringLiteral("1001"), false, true))},
                              {VQX3ChallengeCustomLoadingMessageKey, QStringLiteral("CHECKING FOR UPDATES")}});
    ASSERT_TRUE(window->loginButton()->isEnabled());
    window->loginButton()->click();
    EXPECT_EQ(answers, QList<int>{0});
    EXPECT_EQ(lastValues.value(QStringLiteral("user")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(lastValues.value(QStringLiteral("password")).toString(), QString());
    EXPECT_EQ(header(), QStringLiteral("CHECKING FOR UPDATES"));
    EXPECT_FALSE(window->loginButton()->isEnabled()) << "pressed once, the window waits for the library";
}

TEST_F(SignInStepsTest, AnotherUserNameTakesTheStoredPasswordAwayAndATypedOneStays) {
    const auto stored = [&] {
        auto made = challenge(QStringLiteral("VornuAutoConfig"), {}, QStringLiteral("alice@demo.lorimel.test"));
        made->credentialCache()->setPassword(QStringLiteral("alice-demo"));
        return made;
    };
    QLineEdit* user = nullptr;
    QLineEdit* password = nullptr;
    const auto showStored = [&] {
        show(Utils::Credentials, {{VQX3ChallengeKey, QVariant::fromValue(stored())}});
        user = field(VQX3AutomationLoginTextFieldIdentifier);
        password = field(VQX3AutomationLoginPasswordTextFieldIdentifier);
        ASSERT_TRUE(user && password);
        ASSERT_EQ(password->text(), QStringLiteral("alice-demo")) << "offered for the stored account";
    };

    // The stored account answers with its stored password.
    ASSERT_NO_FATAL_FAILURE(showStored());
    window->loginButton()->click();
    EXPECT_EQ(lastValues.value(QStringLiteral("password")).toString(), QStringLiteral("alice-demo"));

    // Another user's name, typed or put in at once, empties the password field.
    ASSERT_NO_FATAL_FAILURE(showStored());
    QTest::keyClick(user, Qt::Key_Backspace);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(window->loginButton()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(showStored());
    user->setText(QStringLiteral("bob@demo.lorimel.test"));
    EXPECT_TRUE(password->text().isEmpty());
    QTest::keyClicks(password, QStringLiteral("bob-demo"));
    // A password the user typed stays when the name is corrected afterwards.
    user->setText(QStringLiteral("bob@demo.lorimel.test "));
    EXPECT_EQ(password->text(), QStringLiteral("bob-demo"));
    window->loginButton()->click();
    EXPECT_EQ(lastValues.value(QStringLiteral("user")).toString().trimmed(), QStringLiteral("bob@demo.lorimel.test"));
    EXPECT_EQ(lastValues.value(QStringLiteral("password")).toString(), QStringLiteral("bob-demo"));

    // The step comes again once the typed password's watch has gone (a later sign-in in
    // the same window): the stored password is offered and watched anew.
    TestSupport::processEvents();
    ASSERT_NO_FATAL_FAILURE(showStored());
    QTest::keyClick(user, Qt::Key_Backspace);
    EXPECT_TRUE(password->text().isEmpty());
}

TEST_F(SignInStepsTest, ReturnInAFieldGoesOnOnlyWhileNextIsOffered) {
    show(Utils::Credentials, {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuSipService"), {},
                                                                               QStringLiteral("1001")))}});
    QLineEdit* password = field(VQX3AutomationLoginPasswordTextFieldIdentifier);
    ASSERT_TRUE(password);
    ASSERT_FALSE(window->loginButton()->isEnabled());
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(answers.isEmpty()) << "no password yet: Return does nothing";
    QTest::keyClicks(password, QStringLiteral("pw"));
    QTest::keyClick(password, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(answers, QList<int>{0}) << "the keypad's Enter goes on as NEXT does";
    EXPECT_EQ(lastValues.value(QStringLiteral("password")).toString(), QStringLiteral("pw"));
    QTest::keyClick(field(VQX3AutomationLoginTextFieldIdentifier), Qt::Key_Return);
    EXPECT_EQ(answers, QList<int>{0}) << "once pressed, the window waits for the library";
}

TEST_F(SignInStepsTest, TheInputContainerLaysOutLabelFieldClearButtonAndTheLineUnderTheLabel) {
    show(Utils::Credentials, {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuSipService"), {},
                                                                               QStringLiteral("1001")))}});
    QLineEdit* password = field(VQX3AutomationLoginPasswordTextFieldIdentifier);
    ASSERT_TRUE(password);
    auto* container = qobject_cast<VQX3LoginInputView*>(password->parentWidget());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->inputTextField(), password);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(container->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).size(), 1)
        << "the field handed in replaces the container's own";
    password->setText(QStringLiteral("secret"));
    container->setLabel(QStringLiteral("PASSWORD"), QStringLiteral("secret"));
    container->resize(300, 30);
    TestSupport::processEvents();
    const QRect label = container->labelTextField()->geometry();
    const QRect input = password->geometry();
    const QRect clear = container->clearTextButton()->geometry();
    EXPECT_EQ(label.left(), 0);
    EXPECT_EQ(input.left(), label.right() + 1 + 7) << "the field 7 points after the label";
    EXPECT_EQ(clear.left(), input.right() + 1) << "the clear button follows the field directly";
    EXPECT_EQ(clear.right(), container->width() - 1);
    EXPECT_EQ(clear.size(), QSize(16, 16));
    for (const QRect& part : {label, input, clear}) {
        EXPECT_LE(std::abs(part.center().y() - container->rect().center().y()), 1) << "centred vertically";
    }
    VQX3LineView* line = container->separatorView();
    ASSERT_TRUE(line);
    EXPECT_EQ(container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly),
              QList<QWidget*>({container->labelTextField(), password, container->clearTextButton(), line}));
    EXPECT_EQ(line->geometry(), QRect(0, label.bottom() + 1, 300, 1)) << "1 high, its top on the label's bottom";
    EXPECT_EQ(line->backgroundColor(), VQX3ColorExtension::colorForKeyPath("VQX3AlertSeparatorLineColor"));
    password->setFocus();
    TestSupport::processEvents();
    EXPECT_EQ(line->geometry().height(), 1) << "the focus does not change the line";
}

TEST_F(SignInStepsTest, TwoProfilesAreRowViewsInCapitalsAndAClickOnARowChoosesItsProfile) {
    show(Utils::DiscoveryProfile, {{VQX3AutoDiscoveryProfilesKey, QStringList{"west", "East"}}});
    auto* table =
        window->contentContainerView()->findChild<VQX3ClickableTableView*>(VQX3AutomationLoginTableIdentifier);
    ASSERT_TRUE(table);
    QStringList shown;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        auto* rowView = qobject_cast<VQX3LoginRowView*>(table->indexWidget(table->model()->index(row, 0)));
        ASSERT_TRUE(rowView) << row;
        EXPECT_EQ(rowView->property(VQX3LoginRowView::IdentifierProperty).toString(),
                  QStringLiteral("VQX3LoginRowViewIdentifier"));
        EXPECT_EQ(rowView->height(), 35);
        EXPECT_EQ(rowView->contentsRect(), QRect(0, 0, rowView->width(), 30)) << "30 points above the spacing";
        EXPECT_LE(std::abs(rowView->labelTextField()->geometry().center().y() - 14), 1);
        shown.append(rowView->labelTextField()->text());
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("EAST"), QStringLiteral("WEST")}));
    auto* second = table->indexWidget(table->model()->index(1, 0));
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    TestSupport::processEvents();
    EXPECT_EQ(answers, QList<int>{0});
    EXPECT_EQ(lastValues.value(QStringLiteral("profileName")).toString(), QStringLiteral("west"));
}

TEST_F(SignInStepsTest, PromptAndErrorTextsByService) {
    const struct {
        const char* service;
        QVariant cloud;
        const char* prompt;
        const char* error;
    } cases[] = {
        {"VornuAutoConfig",
         {},
         "Enter your credentials for auto-configuration",
         "Check your auto-configuration credentials and try again"},
        {"VornuUnifiedPortalService", true, "Enter your credentials\nfor Lorimel Meetings Online",
         "Invalid Username or Password"},
        {"VornuUnifiedPortalService", QStringLiteral("1"), "Enter your credentials\nfor Lorimel Meeting Service",
         "Check your Lorimel Meeting Service credentials and try again"},
        {"VornuUnifiedPortalService",
         {},
         "Enter your credentials\nfor Lorimel Meeting Service",
         "Check your Lorimel Meeting Service credentials and try again"},
        {"VornuUnifiedLogin",
         {},
         "Enter your credentials for unified login",
         "Check your unified login credentials and try again"},
        {"VornuSipService", {}, "Enter your phone details", "Check your phone credentials and try again"},
        {"VornuQibService",
         {},
         "Enter your credentials for multimedia messaging",
         "Check your multimedia messaging credentials and try again"},
        {"VornuVyrService",
         {},
         "Enter your credentials for Vornu kexcore",
         "Check your Vornu Kexcore credentials and try again"},
        {"VornuLdapService",
         {},
         "Enter your credentials for enterprise directory",
         "Check your enterprise directory credentials and try again"},
        {"VornuEwsService",
         {},
         "Enter your credentials for Exchange Web Services",
         "Check your Exchange Calendar credentials and try again"},
        // The cloud flag belongs to the meeting service only.
        {"VornuSipService", true, "Enter your phone details", "Check your phone credentials and try again"},
        {"VornuSomethingElse", {}, "", "Check your credentials and try again"},
        {"VornuSomethingElse", true, "", "Check your credentials and try again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service);
        QVariantMap options;
        if (c.cloud.isValid()) {
            options.insert(VQXLChallengeOptionIsGimloCloudChallengeKey, c.cloud);
        }
        const auto request = challenge(QString::fromLatin1(c.service), options);
        EXPECT_EQ(Utils::credentialsLabelForChallenge(*request), QString::fromUtf8(c.prompt));
        EXPECT_EQ(Utils::credentialsErrorMessageForChallenge(*request), QString::fromUtf8(c.error));
    }
    // Retrying: the error in the header and "RETRY" on the primary button.
    show(Utils::Credentials,
         {{VQX3ChallengeKey, QVariant::fromValue(challenge(QStringLiteral("VornuUnifiedPortalService"),
                                                           {{VQXLChallengeOptionIsGimloCloudChallengeKey, true}},
                                                           QStringLiteral("a"), true))}});
    EXPECT_EQ(header(), QStringLiteral("Invalid Username or Password"));
    EXPECT_EQ(window->loginButton()->title(), QStringLiteral("RETRY"));
}

TEST_F(SignInStepsTest, TheFrameAndALinkThatOnlyFillsTheAddress) {
    client->configurationProcessManager()->setConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress);
    show(Utils::WebAddress, {{VQX3LastAddressKey, QStringLiteral("https://evil.example/settings")},
                             {VQXLConfigurationForceNext, true},
                             {VQXLConfigurationBackAllowed, true}});
    EXPECT_TRUE(answers.isEmpty()) << "a link never submits the step by itself";
    EXPECT_TRUE(header().contains(QStringLiteral("evil.example")));
    EXPECT_TRUE(window->loginButton()->isEnabled());
    EXPECT_EQ(window->loginHeaderHeightConstraint(), 50);
    EXPECT_TRUE(visible(window->settingsButton()));
    EXPECT_EQ(window->backCancelButton()->text(), QStringLiteral("Back"));
    window->backCancelButton()->click();
    EXPECT_EQ(answers, QList<int>{2});
    EXPECT_EQ(header(), QStringLiteral("SETTING UP YOUR APP"));

    // While reconfiguring the chooser is hidden and Cancel replaces Back.
    flags->setReconfiguring(true);
    flags->setConfigurationCancellable(true);
    show(Utils::EmailAddress, {{VQXLConfigurationBackAllowed, true}});
    EXPECT_FALSE(visible(window->settingsButton()));
    EXPECT_EQ(window->backCancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->loginButton()->isEnabled());

    // An unknown type leaves the bare frame.
    show(10);
    EXPECT_TRUE(window->contentContainerView()->rows().isEmpty());
    EXPECT_EQ(window->loginButton()->title(), QStringLiteral("NEXT"));
    EXPECT_FALSE(visible(window->backCancelButton()));
}

TEST_F(SignInStepsTest, ProfilePopUpFromThreeProfilesSelectsTheLastOneInAnyCase) {
    show(Utils::DiscoveryProfile, {{VQX3AutoDiscoveryProfilesKey, QStringList{"west", "East", "north"}},
                                   {VQX3LastProfileKey, QStringLiteral("north")}});
    auto* popUp = window->contentContainerView()->findChild<QComboBox*>(VQX3AutomationLoginPopUpIdentifier);
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("NORTH"));
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("EAST"));
    shoot(QStringLiteral("00-profile-popup"));
    window->loginButton()->click();
    EXPECT_EQ(answers, QList<int>{0});
    EXPECT_EQ(lastValues.value(QStringLiteral("profileIndex")).toInt(), 2);
    EXPECT_EQ(lastValues.value(QStringLiteral("profileName")).toString(), QStringLiteral("north"));
}

// Once signed in the window is hidden with its header still loading: its spinner stops
// then, and turns again when the window comes back.
TEST_F(SignInStepsTest, TheHeadersSpinnerTurnsOnlyWhileTheWindowShows) {
    show(Utils::ManualConfiguration);
    auto* header = window->loginHeaderView();
    header->showLoadingMessage(QStringLiteral("SETTING UP YOUR APP"));
    EXPECT_TRUE(header->isRotating());
    window->hide();
    EXPECT_FALSE(header->isRotating());
    window->show();
    EXPECT_TRUE(header->isRotating());
    header->showMessage(QStringLiteral("Enter your account's settings"));
    EXPECT_FALSE(header->isRotating());
    window->hide();
    header->showLoadingMessage(QStringLiteral("SETTING UP YOUR APP"));
    EXPECT_FALSE(header->isRotating()) << "a hidden window's spinner does not start";
    window->show();
    EXPECT_TRUE(header->isRotating());
}

TEST_F(SignInStepsTest, SuccessStepHasNoHeaderAndAnswersOnLetsGo) {
    show(Utils::OnlineMeetingsSuccess);
    shoot(QStringLiteral("09-success"));
    EXPECT_EQ(window->loginHeaderHeightConstraint(), 0);
    EXPECT_EQ(window->loginButton()->title(), QStringLiteral("LET'S GO!"));
    ASSERT_TRUE(window->loginButton()->isEnabled());
    window->loginButton()->click();
    EXPECT_EQ(answers, QList<int>{0});
}

TEST_F(SignInStepsTest, TheManualStepTakesTheAccountsSettingsAndAnswersThemOnNext) {
    // After a step with a field and its buttons.
    show(Utils::EmailAddress);
    client->configurationProcessManager()->setConfigurationMethod(VQXLConfigurationProcessManager::MethodManual);
    show(Utils::ManualConfiguration);
    ASSERT_TRUE(field(VQX3AutomationLoginManualSipServerFieldIdentifier));
    QWidget* form = field(VQX3AutomationLoginManualSipServerFieldIdentifier)->parentWidget();
    for (QLineEdit* earlier : window->contentContainerView()->findChildren<QLineEdit*>()) {
        if (!form->isAncestorOf(earlier)) {
            EXPECT_FALSE(visible(earlier)) << "no field of the earlier step";
        }
    }
    EXPECT_FALSE(visible(window->settingsButton())) << "no other method to choose while configuring manually";
    ASSERT_TRUE(visible(window->loginButton()));
    const auto typeInto = [this](const QString& name, const QString& text) {
        QLineEdit* target = field(name);
        ASSERT_TRUE(target) << name.toStdString();
        EXPECT_TRUE(visible(target));
        EXPECT_FALSE(target->accessibleName().isEmpty());
        QTest::keyClicks(target, text);
    };
    // Nothing typed: the step says what is missing and answers nothing.
    window->loginButton()->click();
    TestSupport::processEvents();
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(header(), QStringLiteral("Enter your user name"));
    EXPECT_TRUE(window->loginButton()->isEnabled()) << "the user can go on typing and try again";

    typeInto(VQX3AutomationLoginManualSipServerFieldIdentifier, QStringLiteral("sip.corp.example"));
    typeInto(VQX3AutomationLoginManualSipPortFieldIdentifier, QStringLiteral("5062"));
    auto* transport =
        window->contentContainerView()->findChild<QComboBox*>(VQX3AutomationLoginManualSipTransportPopUpIdentifier);
    ASSERT_TRUE(transport);
    transport->setCurrentIndex(transport->findText(QStringLiteral("UDP")));
    typeInto(VQX3AutomationLoginManualSipUserFieldIdentifier, QStringLiteral("7001@corp.example"));
    typeInto(VQX3AutomationLoginManualSipAuthUserFieldIdentifier, QStringLiteral("auth7001"));
    typeInto(VQX3AutomationLoginManualSipPasswordFieldIdentifier, QStringLiteral("pw"));
    typeInto(VQX3AutomationLoginManualDisplayNameFieldIdentifier, QStringLiteral("Gwen Ito"));
    typeInto(VQX3AutomationLoginManualDirectoryServerFieldIdentifier, QStringLiteral("ldap.corp.example"));
    typeInto(VQX3AutomationLoginManualDirectorySearchRootFieldIdentifier, QStringLiteral("dc=corp,dc=example"));
    typeInto(VQX3AutomationLoginManualCalendarDomainFieldIdentifier, QStringLiteral("corp.example"));
    EXPECT_EQ(field(VQX3AutomationLoginManualSipPasswordFieldIdentifier)->echoMode(), QLineEdit::Password);
    shoot(QStringLiteral("07-manual"));
    window->loginButton()->click();
    TestSupport::processEvents();
    EXPECT_EQ(answers, QList<int>{0});
    EXPECT_EQ(header(), QStringLiteral("CONFIGURING MANUALLY"));
    EXPECT_EQ(window->loginHeaderView()->displayState(), VQX3LoginHeaderView::DisplayState::Loading);
    const QVariantMap settings = lastValues.value(QStringLiteral("configuration")).toMap();
    const QVariantMap expected{
        {QStringLiteral("sipConfiguration.sipEnabled"), true},
        {QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("7001")},
        {QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("corp.example")},
        {QStringLiteral("sipConfiguration.sipAuthUsername"), QStringLiteral("auth7001")},
        {QStringLiteral("sipConfiguration.sipPassword"), QStringLiteral("pw")},
        {QStringLiteral("sipConfiguration.sipDisplayName"), QStringLiteral("Gwen Ito")},
        {QStringLiteral("sipConfiguration.sipControllerList"),
         QVariantList{QVariantMap{{QStringLiteral("hostname"), QStringLiteral("sip.corp.example")},
                                  {QStringLiteral("port"), 5062},
                                  {QStringLiteral("transportType"), 1}}}},
        {QStringLiteral("ldapConfiguration.dirEnabled"), true},
        {QStringLiteral("ldapConfiguration.dirServerAddress"), QStringLiteral("ldap.corp.example")},
        {QStringLiteral("ldapConfiguration.dirSearchRoot"), QStringLiteral("dc=corp,dc=example")},
        {QStringLiteral("ewsConfiguration.ewsEnabled"), true},
        {QStringLiteral("ewsConfiguration.ewsDomain"), QStringLiteral("corp.example")},
    };
    EXPECT_EQ(settings, expected);

    // Cancel leaves the step.
    answers.clear();
    show(Utils::ManualConfiguration);
    ASSERT_TRUE(visible(window->backCancelButton()));
    window->backCancelButton()->click();
    EXPECT_EQ(answers, QList<int>{3});
}

TEST(ManualConfigurationSettingsTest, WhatAnEntryMakesAndWhatItLacks) {
    using Entry = VQX3LoginConfigurationUtils::ManualEntry;
    struct Case {
        const char* name;
        Entry entry;
        QString error; // empty: settings are made
        QString domain;
        QVariantList servers;
    };
    const auto server = [](const char* host, int port, int transport) {
        return QVariantMap{{QStringLiteral("hostname"), QString::fromLatin1(host)},
                           {QStringLiteral("port"), port},
                           {QStringLiteral("transportType"), transport}};
    };
    const QList<Case> cases{
        {"no user", {.server = "sip.example"}, "Enter your user name", {}, {}},
        {"neither server nor domain", {.user = "alice"}, "Enter the server address or the domain", {}, {}},
        {"port not a number",
         {.server = "sip.example", .port = "50x", .user = "alice"},
         "The server port is a number from 1 to 65535",
         {},
         {}},
        {"port out of range",
         {.server = "sip.example", .port = "70000", .user = "alice"},
         "The server port is a number from 1 to 65535",
         {},
         {}},
        // Only a domain: no server list, the domain's service records name the servers.
        {"domain only", {.domain = "example.org", .user = "alice"}, {}, "example.org", {}},
        {"domain in the user field", {.user = "alice@example.org"}, {}, "example.org", {}},
        // Only a server: it is the domain too; no port is the transport's default.
        {"server only",
         {.server = " pbx.example ", .transportType = 2, .user = "alice"},
         {},
         "pbx.example",
         {server("pbx.example", 0, 2)}},
        {"unknown transport is TLS",
         {.server = "pbx.example", .transportType = 3, .user = "alice"},
         {},
         "pbx.example",
         {server("pbx.example", 0, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QVariantMap settings = VQX3LoginConfigurationUtils::manualConfigurationSettings(c.entry, &error);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(settings.isEmpty());
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_EQ(settings.value(QStringLiteral("sipConfiguration.sipUsername")), QStringLiteral("alice"));
        EXPECT_EQ(settings.value(QStringLiteral("sipConfiguration.sipDomain")).toString(), c.domain);
        EXPECT_EQ(settings.value(QStringLiteral("sipConfiguration.sipControllerList")).toList(), c.servers);
        EXPECT_FALSE(settings.contains(QStringLiteral("ldapConfiguration.dirEnabled")));
        EXPECT_FALSE(settings.contains(QStringLiteral("ewsConfiguration.ewsEnabled")));
        EXPECT_FALSE(settings.contains(QStringLiteral("sipConfiguration.sipPassword")));
    }
}

TEST(LinkAddressDisplayTest, TheWholeAddressShowsWithoutItsPasswordOrHiddenCharacters) {
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://provisioning.example.com/s.xml", "https://provisioning.example.com/s.xml"},
        {"https://user:secret@evil.example:8443/a/s.xml?p=1", "https://user@evil.example:8443/a/s.xml?p=1"},
        {"provisioning.example.com/lorimel/settings", "https://provisioning.example.com/lorimel/settings"},
        {"localhost/settings", "https://localhost/settings"},
        {"https://good.example\x1b[8m.evil.example/s.xml", nullptr},
    };
    for (const auto& c : cases) {
        const QString shown = Utils::linkAddressForDisplay(QString::fromUtf8(c.address));
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.address;
        }
        EXPECT_FALSE(shown.contains(QChar(0x1b))) << c.address;
        EXPECT_FALSE(shown.contains(QStringLiteral("secret"))) << c.address;
    }
}

TEST_F(SignInStepsTest, LinksWhileTheModeIsAskedActOnlyWhenTheUserConfirms) {
    QStringList asked;
    bool confirm = true;
    QList<QPair<QString, bool>> configured;
    // The questions answered as the test says, the configurations recorded, the buffered link the test's.
    struct Links : Utils::Environment {
        Links(QStringList& asked, bool& confirm, QList<QPair<QString, bool>>& configured)
            : asked(asked), confirm(confirm), configured(configured) {}
        void confirmLink(QWidget*, const QString&, const QString& message, AnswerHandler answer) override {
            asked << message;
            answer(confirm);
        }
        void configureWithWebAddress(const QString& address, bool reset) override {
            configured.append({address, reset});
        }
        QUrl bufferedURL() override { return buffered; }
        QStringList& asked;
        bool& confirm;
        QList<QPair<QString, bool>>& configured;
        QUrl buffered;
    };
    const auto e = std::make_shared<Links>(asked, confirm, configured);
    Utils::installEnvironment(e);
    const auto post = [](const char* url) {
        NotificationCenter::defaultCenter().post(
            VQX3ProtocolHandlerDidAddURLToBufferNotification, QVariant(),
            {{VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey, QUrl(QString::fromLatin1(url))}});
    };

    // A meeting link buffered before the step: confirmed, it answers meeting-only.
    e->buffered = QUrl(QStringLiteral("VORNU://meet.example.com/j/42"));
    show(Utils::ApplicationMode);
    EXPECT_EQ(answers, QList<int>{1});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("meet.example.com")));
    EXPECT_FALSE(window->zrModeButton()->isEnabled());
    // The choices are the program's hover buttons: rounded, paler while disabled, their
    // white titles kept white while disabled.
    auto* full = qobject_cast<VQX3HoverButton*>(window->zrModeButton());
    ASSERT_TRUE(full);
    EXPECT_TRUE(std::dynamic_pointer_cast<VQX3TextColorButtonCell>(full->buttonCell()));
    EXPECT_EQ(full->layerCornerRadius(), 16);
    EXPECT_EQ(full->horizontalTitleMargin(), 8);
    EXPECT_FALSE(full->alternateDisabledMode());
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    EXPECT_EQ(full->shownTitleColor(), white);
    QColor paler = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    paler.setAlphaF(0.4);
    EXPECT_EQ(full->layerBackgroundColor(), paler);
    EXPECT_EQ(full->accessibleName(), QStringLiteral("Configure my account"));
    shoot(QStringLiteral("05-mode-disabled"));

    // Another scheme is ignored; a configuration link with reset starts only when confirmed.
    answers.clear();
    asked.clear();
    e->buffered = QUrl();
    show(Utils::ApplicationMode);
    post("https://meet.example.com/j/42");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(window->hasProtocolHandler());
    // A settings address over plain http is refused at once with its reason, and the
    // step goes on waiting.
    confirm = true;
    post("vornu:config?http://provisioning.example.com/s.xml&reset");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(configured.isEmpty());
    EXPECT_TRUE(window->hasProtocolHandler());
    EXPECT_EQ(window->loginHeaderView()->displayState(), VQX3LoginHeaderView::DisplayState::Error);
    EXPECT_TRUE(window->loginHeaderView()->labelTextField()->text().contains(
        QStringLiteral("http://provisioning.example.com/s.xml")))
        << window->loginHeaderView()->labelTextField()->text().toStdString();
    confirm = false;
    post("vornu:config?https://provisioning.example.com/s.xml&reset");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains(QStringLiteral("https://provisioning.example.com/s.xml")))
        << "the whole address the program would be configured from: " << asked.first().toStdString();
    EXPECT_TRUE(configured.isEmpty());
    EXPECT_TRUE(answers.isEmpty());

    show(Utils::ApplicationMode);
    confirm = true;
    post("vornu:config?https://provisioning.example.com/s.xml&reset");
    ASSERT_EQ(configured.size(), 1);
    EXPECT_EQ(configured.first().second, true);
    EXPECT_TRUE(answers.isEmpty()) << "the configuration answers, not this step";
    post("vornu:config?https://other.example.com/s.xml");
    EXPECT_EQ(configured.size(), 1) << "one link per step";

    show(Utils::ApplicationMode);
    shoot(QStringLiteral("05-mode"));
    window->zrModeButton()->click();
    EXPECT_EQ(answers, QList<int>{0});
    EXPECT_FALSE(window->hasProtocolHandler());
}

// Links while signed out: a configuration link is offered and then configures (with
// reset when it asks for it) without signing in first; one whose settings address is
// plain http is refused with its reason and nothing asked; any other link of the
// program signs in while the client is idle.
TEST(SignedOutWindowLinks, ConfigureOnlyFromHttpsAndSignInOnAnyOtherLink) {
    struct Links : Utils::Environment {
        void confirmLink(QWidget*, const QString&, const QString& message, AnswerHandler answer) override {
            asked << message;
            answer(true);
        }
        void configureWithWebAddress(const QString& address, bool reset) override {
            configured.append({address, reset});
        }
        QStringList asked;
        QList<QPair<QString, bool>> configured;
    };
    const struct {
        const char* link;
        const char* configured; // nullptr: nothing configured
        bool reset;
        bool refused;
        int logins;
    } cases[] = {
        {"vornu:config?https://provisioning.example.com/s.xml&reset", "https://provisioning.example.com/s.xml", true,
         false, 0},
        {"vornu:config?provisioning.example.com/s.xml", "https://provisioning.example.com/s.xml", false, false, 0},
        {"vornu:config?http://provisioning.example.com/s.xml&reset", nullptr, false, true, 0},
        {"vornu:config?HTTP://provisioning.example.com/s.xml", nullptr, false, true, 0},
        {"vornu://meet.example.com/j/42", nullptr, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const auto links = std::make_shared<Links>();
        Utils::installEnvironment(links);
        auto client = std::make_shared<VQXLClient>(nullptr);
        ASSERT_EQ(client->state(), VQXLClientState::Initial);
        VQX3LogoutWindowController window(client, nullptr);
        int logins = 0;
        window.setLoginButtonHandler([&logins] { ++logins; });
        window.showWindow();
        NotificationCenter::defaultCenter().post(
            VQX3ProtocolHandlerDidAddURLToBufferNotification, QVariant(),
            {{VQX3ProtocolHandlerDidAddURLToBufferNotificationURLKKey, QUrl(QString::fromLatin1(c.link))}});
        EXPECT_EQ(logins, c.logins);
        if (c.configured) {
            ASSERT_EQ(links->asked.size(), 1);
            EXPECT_TRUE(links->asked.first().contains(QString::fromLatin1(c.configured)))
                << links->asked.first().toStdString();
            ASSERT_EQ(links->configured.size(), 1);
            EXPECT_EQ(links->configured.first().first, QString::fromLatin1(c.configured));
            EXPECT_EQ(links->configured.first().second, c.reset);
        } else {
            EXPECT_TRUE(links->asked.isEmpty());
            EXPECT_TRUE(links->configured.isEmpty());
        }
        const QString header = window.headerView()->labelTextField()->text();
        EXPECT_EQ(window.headerView()->displayState() == VQX3LoginHeaderView::DisplayState::Error, c.refused)
            << header.toStdString();
        if (c.refused) {
            EXPECT_TRUE(header.contains(QStringLiteral("provisioning.example.com/s.xml"))) << header.toStdString();
            EXPECT_TRUE(window.loginButton()->isEnabled()) << "a refused link leaves the controls as they were";
        }
        window.hide();
        Utils::resetEnvironment();
    }
}

// The sign-in button is the program's hover button: orange, paler under the pointer and
// while disabled, its white title unchanged in every state. Signing in disables the
// controls; showing the window again after an error clears it and enables them.
TEST(SignedOutWindowButton, TheHoverButtonLookAndTheControlsStates) {
    VQX3LogoutWindowController window(std::make_shared<VQXLClient>(nullptr), nullptr);
    window.showWindow();
    VQX3HoverButton* button = window.loginButton();
    EXPECT_EQ(button->buttonTitle(), QStringLiteral("SIGN IN"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("SIGN IN"));
    EXPECT_DOUBLE_EQ(button->layerCornerRadius(), 12.5);
    EXPECT_DOUBLE_EQ(button->titleBaselineOffset(), 1);
    EXPECT_FALSE(button->alternateDisabledMode());
    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    EXPECT_EQ(button->layerBackgroundColor(), orange);
    EXPECT_EQ(button->shownTitleColor(), white);
    button->handleMouseEntered();
    EXPECT_NEAR(button->layerBackgroundColor().alphaF(), 0.7, 0.01);
    EXPECT_EQ(button->shownTitleColor(), white);
    button->handleMouseExited();

    window.performLogin(); // no sign-in action: nothing changes
    EXPECT_TRUE(button->isEnabled());
    int logins = 0;
    window.setLoginButtonHandler([&logins] { ++logins; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(window.settingsButton()->isEnabled());
    EXPECT_EQ(window.headerView()->labelTextField()->text(), QStringLiteral("SIGNING IN"));
    EXPECT_NEAR(button->layerBackgroundColor().alphaF(), 0.4, 0.01);
    EXPECT_EQ(button->shownTitleColor(), white);

    window.showLogoutError(Error(QStringLiteral("NSURLErrorDomain"), 7));
    EXPECT_EQ(window.headerView()->displayState(), VQX3LoginHeaderView::DisplayState::Error);
    EXPECT_FALSE(button->isEnabled()) << "an error leaves the controls as they were";
    window.showWindow();
    EXPECT_TRUE(window.headerView()->labelTextField()->text().isEmpty());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(window.settingsButton()->isEnabled());
    window.hide();
}

TEST(LinkAddressSecurityTest, OnlyHttpsAddressesGiveSettings) {
    const struct {
        const char* address;
        bool secure;
    } cases[] = {
        {"https://provisioning.example.com/s.xml", true},
        {"HTTPS://provisioning.example.com/s.xml", true},
        {"provisioning.example.com/s.xml", true}, // fetched over https
        {"http://provisioning.example.com/s.xml", false},
        {"ftp://provisioning.example.com/s.xml", false},
        {"https:///s.xml", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::isSecureLinkAddress(QString::fromLatin1(c.address)), c.secure) << c.address;
    }
}

// The certificate file chooser: a modeless panel over the sign-in window for one
// existing file, in which no folder is made; closing it answers an empty path.
TEST_F(SignInStepsTest, TheCertificateFileChooserIsAModelessPanelForOneFile) {
    QStringList paths;
    Utils::environment().selectClientCertificateFileWithCompletionHandler(
        window.get(), [&](const QString& path) { paths.append(path); });
    auto* chooser = window->findChild<QFileDialog*>(VQX3AutomationClientCertificateFileChooserIdentifier);
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::NonModal);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(chooser->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(chooser->labelText(QFileDialog::Accept), QStringLiteral("Choose file"));
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Vornu Lorimel - Choose certificate file"));
    chooser->reject();
    EXPECT_EQ(paths, QStringList{QString()});
}

TEST_F(SignInStepsTest, ControlsFactoryReusesItsFieldsAndRows) {
    auto* provider = window->viewsProvider();
    auto* first = provider->textFieldWithLabel(QStringLiteral("A"), QStringLiteral("1"));
    auto* second = provider->textFieldWithLabel(QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->labelTextField()->text(), QStringLiteral("B"));
    EXPECT_NE(provider->passwordTextFieldWithLabel(QStringLiteral("P"), QString()), first);
    int pressed = 0;
    auto* row = provider->certificateButtonViewWithText(QStringLiteral("x"), [] {});
    EXPECT_NE(provider->certificateButtonViewWithText(QStringLiteral("y"), [] {}), row);
    EXPECT_EQ(provider->certificateButtonViewWithText(QStringLiteral("x"), [&] { ++pressed; }), row);
    row->button()->click();
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(provider->certificatesListViewWithIdentities(std::nullopt, {}, {}, {}));
    EXPECT_FALSE(provider->certificatesListView());
    EXPECT_FALSE(provider->certificateFileViewWithFile(QString(), {}));
    // An input container around any field, made anew each time.
    auto* own = new QLineEdit();
    auto* container = provider->textFieldContainerViewWithInpuTextField(own);
    EXPECT_EQ(container->inputTextField(), own);
    EXPECT_NE(provider->textFieldContainerViewWithInpuTextField(new QLineEdit()), container);
    provider->setTextFieldContainerView(container);
    EXPECT_EQ(provider->textFieldWithLabel(QStringLiteral("C"), QString()), container);
}

TEST(CertificateDetailsTest, NamesAndThumbprintsAndOneWindowPerCertificate) {
    using W = VQX3CertificateDetailsWindowController;
    EXPECT_EQ(W::formatStringWithData(QStringLiteral("a1b2c3")), QStringLiteral("A1 B2 C3"));
    EXPECT_EQ(W::formatStringWithData(QStringLiteral("0a1b")), QStringLiteral("0A 1B"));
    EXPECT_EQ(W::formatStringWithData(QStringLiteral("ab")), QStringLiteral("ab"));
    EXPECT_EQ(W::formatStringWithData(QStringLiteral("abc")), QStringLiteral("AB C"));
    EXPECT_EQ(W::stringWithKeyUsage(0), QString());
    EXPECT_EQ(W::stringWithKeyUsage(5), QStringLiteral("Digital signature, Key Encipherment"));
    EXPECT_EQ(W::humanReadableAlgorithmName(QStringLiteral("1.2.840.113549.1.1.11")),
              QStringLiteral("SHA-256 with RSA Encryption"));
    EXPECT_EQ(W::humanReadableAlgorithmName(QStringLiteral("1.2.3.4")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(W::humanReadableExtendedKeyUsage(QStringLiteral("2B 06 01 05 05 07 03 08")),
              QStringLiteral("2B 06 01 05 05 07 03 08"));
    EXPECT_FALSE(W::showCertificateDetails(QByteArray("not a certificate")));

    QTemporaryDir folder;
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString der = folder.filePath(QStringLiteral("cert.der"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("req"),
                                                      QStringLiteral("-x509"),
                                                      QStringLiteral("-newkey"),
                                                      QStringLiteral("rsa:2048"),
                                                      QStringLiteral("-nodes"),
                                                      QStringLiteral("-keyout"),
                                                      key,
                                                      QStringLiteral("-outform"),
                                                      QStringLiteral("DER"),
                                                      QStringLiteral("-out"),
                                                      der,
                                                      QStringLiteral("-days"),
                                                      QStringLiteral("2"),
                                                      QStringLiteral("-subj"),
                                                      QStringLiteral("/C=NL/O=Lorimel Test/CN=Dana Client"),
                                                      QStringLiteral("-addext"),
                                                      QStringLiteral("keyUsage=digitalSignature,keyEncipherment"),
                                                      QStringLiteral("-addext"),
                                                      QStringLiteral("extendedKeyUsage=clientAuth,timeStamping"),
                                                      QStringLiteral("-addext"),
                                                      QStringLiteral("basicConstraints=critical,CA:TRUE,pathlen:2"),
                                                      QStringLiteral("-set_serial"),
                                                      QStringLiteral("0x0a1b2c")}),
        0);
    QFile file(der);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray certificate = file.readAll();
    ASSERT_TRUE(W::showCertificateDetails(certificate));
    const QString sha1 = QString::fromLatin1(QCryptographicHash::hash(certificate, QCryptographicHash::Sha1).toHex());
    auto* shown = W::existingController(sha1);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(W::showCertificateDetails(certificate));
    EXPECT_EQ(W::existingController(sha1), shown) << "one window per certificate";
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Dana Client - Certificate details"));
    // What the window shows, row by row.
    const auto shownText = [shown](const QString& name) {
        const auto* label = shown->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<no row %1>").arg(name);
    };
    const QList<QPair<QString, QString>> rows{
        {VQX3AutomationCertificateDetailsCommonNameValueIdentifier, QStringLiteral("Dana Client")},
        {VQX3AutomationCertificateDetailsSubjectNameCountryValueIdentifier, QStringLiteral("NL")},
        {VQX3AutomationCertificateDetailsSubjectNameOrganizationValueIdentifier, QStringLiteral("Lorimel Test")},
        {VQX3AutomationCertificateDetailsSubjectNameOrganizationUnitValueIdentifier, QString()},
        {VQX3AutomationCertificateDetailsIssuerNameCommonNameValueIdentifier, QStringLiteral("Dana Client")},
        {VQX3AutomationCertificateDetailsSerialNumberValueIdentifier, QStringLiteral("0A 1B 2C")},
        {VQX3AutomationCertificateDetailsIssuerNameSerialNumberValueIdentifier, QStringLiteral("0A 1B 2C")},
        {VQX3AutomationCertificateDetailsIssuerNameVersionValueIdentifier, QStringLiteral("3")},
        {VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmValueIdentifier,
         QStringLiteral("SHA-256 with RSA Encryption")},
        {VQX3AutomationCertificateDetailsIssuerNameSignatureAlgorithmParametersValueIdentifier, QString()},
        {VQX3AutomationCertificateDetailsBasicConstraintsValueIdentifier,
         QStringLiteral("Certificate Authority: Yes, Path Length Constraint: 2")},
        {VQX3AutomationCertificateDetailsKeyUsageExtensionsValueIdentifier,
         QStringLiteral("Digital signature, Key Encipherment")},
        // A purpose outside the table shows the bytes of its OID.
        {VQX3AutomationCertificateDetailsExtendedKeyUsageValueIdentifier,
         QStringLiteral("Client Authentication, 2B 06 01 05 05 07 03 08")},
        {VQX3AutomationCertificateDetailsThumbprintSHA1ValueIdentifier, W::formatStringWithData(sha1)},
    };
    for (const auto& [name, text] : rows) {
        EXPECT_EQ(shownText(name), text) << name.toStdString();
    }
    QStringList labels;
    for (const QLabel* label : shown->findChildren<QLabel*>()) {
        labels << label->text();
    }
    for (const char* label : {"Subject Name", "Organization Unit:", "Not Valid After:", "Thumbprint", "SHA1:", "MD5:",
                              "Subject Alternative Name", "Key Usage Extensions", "Extended Key Usage"}) {
        EXPECT_TRUE(labels.contains(QString::fromLatin1(label))) << label;
    }
    const QSslCertificate parsed(certificate, QSsl::Der);
    EXPECT_EQ(shownText(VQX3AutomationCertificateDetailsValidityPeriodNoAfterValueIdentifier),
              QLocale().toString(parsed.expiryDate().toLocalTime(), QLocale::LongFormat));
    const QString folderName = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
    if (!folderName.isEmpty()) {
        shown->grab().save(folderName + QStringLiteral("/certificate-details.png"));
    }
    shown->close();
    TestSupport::processEvents();
    EXPECT_FALSE(W::existingController(sha1));
    ASSERT_TRUE(W::showCertificateDetails(certificate));
    ASSERT_TRUE(W::existingController(sha1));
    W::existingController(sha1)->close();
    TestSupport::processEvents();
}
