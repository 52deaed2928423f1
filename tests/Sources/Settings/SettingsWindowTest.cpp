// The settings window over the shipped layout: navigation, the right pane's rows,
// keyboard order, Done with its re-sign-in decision, reset, service sign-in and the
// client identity import.

#include "fixtures/ComponentAssembly/DefaultContainerSettingsSession.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/ScriptedSettingsSources.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Settings/VQX3CellWithClientIdentityCertificate.h"
#include "Sources/Settings/VQX3CellWithCredentials.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Settings/VQX3ConfigurationWindow.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Sources/Settings/VQX3SettingsCells.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/SignIn/VQX3GimloAccountDiscoverer.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/DeviceUI/VQX3CellWithCheckBox.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QtTest/qtestspontaneevent.h>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QAccessible>
#include <QTest>
#include <QtTest/qtestkeyboard.h>

#include <gtest/gtest.h>

namespace {

using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

// Runs the real settings window over scripted sources and fake hosts. SetUp prepares the client
// and its configuration, then the sources, then the hosts, and builds the window last because it
// may ask them from its first moment. The fakes answer from the fixture's fields and write down
// there what the window asks for, so a test sets a field, drives the window through open(),
// controller(), right() and table(), and reads the records. Questions stay open until the test
// replies through answer() or calls the kept function.
class SettingsWindowTest : public ::testing::Test {
protected:
    // The order matters: the sources and hosts refer to the client and the lists, and the window
    // refers to the sources and hosts.
    void SetUp() override {
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        auto data = std::make_shared<VQXLXSDConfigurationData>();
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"), true);
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("sip.example.org"));
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipUsername"), QString());
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipPassword"), QString());
        // These values are the starting point and not an edit. Their updated marks are cleared so
        // that none is left to count as a change when a test asks whether a new sign-in is needed.
        data->clearUpdatedFlags();
        client->configurationManager()->setConfigurationData(data);

        sources = ScriptedSettingsSources::make();
        auto& provider = sources->fields();
        // The answers are functions that read the fixture when called, so a test can change a
        // field, or replace a whole answer as the certificate test does, and the next opening sees
        // it.
        provider.client = [this] { return client; };
        // Nobody's presence: the lists have no presence manager.
        const auto none = [] { return VQX3PresenceManagerPtr(); };
        // The three lists are kept by the fixture so that a test can feed them through
        // processWatchers() as if the server had answered. Until that happens they count as
        // loading.
        following = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Allowed, none);
        blocked = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Blocked, none);
        pending = VQX3ConfigFollowersProvider::providerForType(VQX3ConfigFollowersProvider::Pending, none);
        // The labels offered by an other phone's drop-down. Both prepared phones carry a label
        // from this list; a later test adds one that does not.
        const QStringList labels{QStringLiteral("Home"), QStringLiteral("Mobile")};
        QList<ItemPtr> phoneItems{VQX3ConfigurationItemTelecommuter::itemWithLabel(
                                      QStringLiteral("Home"), QStringLiteral("+44 20 7946 0000"), labels),
                                  VQX3ConfigurationItemTelecommuter::itemWithLabel(
                                      QStringLiteral("Mobile"), QStringLiteral("07700 900000"), labels)};
        phones->setSubitems(phoneItems);
        // A new configuration is taken from the factory at each call, and the fixture's own lists
        // are attached to it again. Without this a reopened or rebuilt window would show lists
        // that the test has no hold on.
        provider.savedConfig = [this] {
            auto config = factory->savedConfig();
            config->setSubitemsProvider(VQX3ConfigFollowersProvider::FollowingMeConfigKey, following);
            config->setSubitemsProvider(VQX3ConfigFollowersProvider::BlockedByMeConfigKey, blocked);
            config->setSubitemsProvider(VQX3ConfigFollowersProvider::PendingByMeConfigKey, pending);
            config->setSubitemsProvider(QStringLiteral("otherPhonesProviderConfig"), phones);
            return config;
        };
        provider.allowOtherPhones = [] { return true; };
        provider.launchOnLogin = [] { return false; };
        provider.analyticsManualOptOut = [] { return true; };
        provider.certificates = [] { return QList<QSslCertificate>(); };
        provider.cloudAccountExists = [] { return false; };
        provider.presenceACLPolicy = [] { return 2; };

        installHosts();

        window = std::make_unique<VQX3ConfigurationWindowController>(sources);
        // A fixed size keeps the widths and wrapping comparable between tests; those that resize
        // the window for a check use this size as their wide case or go back to it.
        window->window()->resize(720, 560);
    }

    // The window goes first, since while it lives it can still call the hosts. The hosts go next,
    // as they hold a reference to this fixture.
    void TearDown() override {
        window.reset();
        removeHosts();
    }

    // The application as this window sees it, one table for each library that answers:
    // answers from the fixture, records what the window asks.
    class Configuration final : public VQX3SettingsHosts::DefaultConfiguration {
    public:
        explicit Configuration(SettingsWindowTest& test)
            : DefaultConfiguration(TestSupport::defaultContainerSettingsSession()), t(test) {}
        std::shared_ptr<VQXLClient> client() override { return t.client; }
        std::shared_ptr<VQX3ConfigFactory> configFactory() override { return t.factory; }
        std::shared_ptr<VQX3SignInFlags> signInFlags() override { return t.flags; }
        // The request is counted and nothing is reset, so the test can tell that Cancel left the
        // count at 0 and Reset raised it to 1.
        void resetConfiguration() override { ++t.resets; }

    private:
        SettingsWindowTest& t;
    };
    class Alerts final : public VQX3SettingsHosts::DefaultAlerts {
    public:
        explicit Alerts(SettingsWindowTest& test) : t(test) {}
        // Records the alert and keeps its handler without calling it. The window therefore stays
        // in the state of an asked question, which a test can inspect before it replies with
        // answer().
        void showAlert(const VQX3SettingsAlert& alert, VQX3SettingsHosts::ButtonHandler handler) override {
            t.alerts << alert;
            t.handlers.push_back(std::move(handler));
        }
        // Hands back the function that closes the progress alert. The count rises when the window
        // calls it, and the window's own completion runs after that, if it gave one; so
        // progressClosed tells that the progress was taken down and not just shown.
        std::function<void()> showProgressAlert(const QString& message, const QString&,
                                                VQX3SettingsHosts::Completion closed) override {
            t.progressMessages << message;
            return [this, closed] {
                ++t.progressClosed;
                if (closed) {
                    closed();
                }
            };
        }
        // A test that sets passwordPrompt takes over the question and may hold on to the done
        // function to answer later. Otherwise the default host handles it.
        void showPasswordPrompt(const VQX3SettingsPasswordPrompt& prompt,
                                VQX3SettingsHosts::PasswordHandler done) override {
            if (t.passwordPrompt) {
                t.passwordPrompt(prompt, std::move(done));
            } else {
                DefaultAlerts::showPasswordPrompt(prompt, std::move(done));
            }
        }

    private:
        SettingsWindowTest& t;
    };
    class Application final : public VQX3SettingsHosts::NeutralApplication {
    public:
        explicit Application(SettingsWindowTest& test) : t(test) {}
        // The positive answer is stored and not run, so the question stays open: the window must
        // still be visible and nothing saved until the test calls reloginPositive().
        void reloginWithCustomDialog(const QString& title, const QString&, const QString&, const QString&,
                                     VQX3SettingsHosts::Completion positive) override {
            t.reloginTitles << title;
            t.reloginPositive = std::move(positive);
        }
        void startInteractiveConfiguration(int method) override { t.methods << method; }
        // Signing out completes at once, so the steps that follow a sign-out run inside the same
        // click.
        void logoutWithCompletionHandler(VQX3SettingsHosts::Completion done) override { done(); }

    private:
        SettingsWindowTest& t;
    };
    class Reporting final : public VQX3SettingsHosts::DefaultReporting {
    public:
        explicit Reporting(SettingsWindowTest& test) : t(test) {}
        void setAnalyticsManualOptOut(bool optOut) override { t.analyticsOptOut = optOut; }

    private:
        SettingsWindowTest& t;
    };
    class MainWindow final : public VQX3SettingsHosts::NeutralMainWindow {
    public:
        explicit MainWindow(SettingsWindowTest& test) : t(test) {}
        void setAutoAwayTimeout(qint64 seconds) override { t.autoAwaySeconds << seconds; }

    private:
        SettingsWindowTest& t;
    };
    class Portal final : public VQX3SettingsHosts::Portal {
    public:
        explicit Portal(SettingsWindowTest& test) : t(test) {}
        int unifiedPortalLastErrorCode() override { return t.portalErrorCode; }
        void retrieveUnifiedPortalResources() override { ++t.portalRetrievals; }

    private:
        SettingsWindowTest& t;
    };
    // One counter drives three of the answers. With calls at 1 there is one call, an active call
    // and a call that a log-out would affect; at 0 there is none. Held calls are denied in both
    // cases, and the argument about preparative calls is not looked at.
    class Calls final : public VQX3SettingsHosts::DefaultCalls {
    public:
        explicit Calls(SettingsWindowTest& test)
            : DefaultCalls(TestSupport::defaultContainerSettingsSession()), t(test) {}
        int numberOfCallsIncludingPreparativeCalls(bool) override { return t.calls; }
        bool isSharedControlEnabled() override { return false; }
        bool logoutAffectingCallsExist() override { return t.calls > 0; }
        bool hasActiveCall() override { return t.calls > 0; }
        bool hasHeldCalls() override { return false; }
        bool allowsChangeCameraSettings() override { return false; }
        bool allowsSettingsCameraPreview() override { return false; }

    private:
        SettingsWindowTest& t;
    };
    // Saving and clearing device settings do nothing here, so pressing Done in a test leaves the
    // device settings as they are.
    class Devices final : public VQX3SettingsHosts::DefaultDevices {
    public:
        Devices() : DefaultDevices(TestSupport::defaultContainerSettingsSession()) {}
        bool isRecording() override { return false; }
        void saveDevicesSettings() override {}
        void clearTempDevicesSettings() override {}
    };
    // No feed of updates is offered. Under this answer the layout test expects the row with
    // checkApplicationUpdatesTitleKey to shrink to height 1.
    class Updates final : public VQX3SettingsHosts::DefaultUpdates {
    public:
        bool updatesFeedAvailable() override { return false; }
    };

    // Each host has its own slot, picked by the type passed to install(). A fake added here needs
    // its partner in removeHosts(), or it stays installed with a reference to a destroyed fixture.
    void installHosts() {
        VQX3SettingsHosts::install(std::make_shared<Configuration>(*this));
        VQX3SettingsHosts::install(std::make_shared<Alerts>(*this));
        VQX3SettingsHosts::install(std::make_shared<Application>(*this));
        VQX3SettingsHosts::install(std::make_shared<Reporting>(*this));
        VQX3SettingsHosts::install(std::make_shared<MainWindow>(*this));
        VQX3SettingsHosts::install(std::make_shared<Portal>(*this));
        VQX3SettingsHosts::install(std::make_shared<Calls>(*this));
        VQX3SettingsHosts::install(std::make_shared<Devices>());
        VQX3SettingsHosts::install(std::make_shared<Updates>());
    }
    // The fakes hold this fixture: none outlives it.
    void removeHosts() {
        // An empty pointer of the host's own type clears that slot. The type has to be spelled
        // out, since a bare nullptr would not say which of the overloads is meant.
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Configuration>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Alerts>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Application>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Reporting>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::MainWindow>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Portal>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Calls>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Devices>());
        VQX3SettingsHosts::install(std::shared_ptr<VQX3SettingsHosts::Updates>());
    }

    // Opens the window in the full mode and notes the answer its opener gets. The answer comes
    // when the window closes or when another opening takes its place, so calling open() twice puts
    // the first opening's answer into results. The pending events are run so that rows and cells
    // exist when the test looks at them.
    void open(const QString& category, const QString& subcategory = QString()) {
        window->showWindow(category, subcategory, VQXLApplicationMode::Full, [this](int result, const auto& data) {
            results << result;
            resultData = data;
        });
        TestSupport::processEvents();
    }

    // These three look the object up at each use instead of keeping it, because some tests replace
    // the whole window and a kept reference would then point into the old one.
    VQX3ConfigurationViewController& controller() { return *window->configurationViewController(); }
    VQX3ConfigurationRightSettingDataSource& right() { return *controller().rightSettingsDataSource(); }
    VQX3ConfigurationMenuTableView& table() { return *controller().rightMenuTableView(); }

    // Finds the first row of the right pane that shows the item with this key, or -1. Rows without
    // an item, such as the status row of an empty list, are passed over. The number holds until
    // the rows change, so tests ask again after expanding a list or reopening.
    int rowWithTitleKey(const QString& key) {
        const auto rows = right().rows();
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].item && rows[row].item->titleKey() == key) {
                return row;
            }
        }
        return -1;
    }

    // Replies to the newest open question with the index of a button: for the buttons Reset and
    // Cancel, 0 is Reset and 1 is Cancel. The alert itself stays in the alerts list, so that list
    // can be longer than the list of handlers.
    void answer(int index) {
        ASSERT_FALSE(handlers.empty());
        // The handler is taken out before it runs, because running it can raise a further alert,
        // which adds its own handler to the same vector.
        auto handler = handlers.back();
        handlers.pop_back();
        if (handler) {
            handler(index);
        }
        TestSupport::processEvents();
    }

    // Saves a picture of the window for a person to look at, if the environment names a folder.
    // Without the variable it does nothing, not even run events, so a check must not depend on it.
    void grab(const QString& name) {
        if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
            TestSupport::processEvents();
            window->window()->grab().save(folder + QLatin1Char('/') + name);
        }
    }

    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<VQX3ConfigFactory> factory = std::make_shared<VQX3ConfigFactory>();
    std::shared_ptr<VQX3SignInFlags> flags = std::make_shared<VQX3SignInFlags>();
    std::shared_ptr<ScriptedSettingsSources> sources;
    std::shared_ptr<VQX3ConfigFollowersProvider> following;
    std::shared_ptr<VQX3ConfigFollowersProvider> blocked;
    std::shared_ptr<VQX3ConfigFollowersProvider> pending;
    // Shared by the configurations that savedConfig hands out. A test that wants other phones sets
    // its own sub-items here before it opens the window.
    std::shared_ptr<VQX3ConfigSubitemsProvider> phones = std::make_shared<VQX3ConfigSubitemsProvider>();
    std::unique_ptr<VQX3ConfigurationWindowController> window;
    // Grows with each alert and is not shortened by answer(), so its size counts the questions
    // asked since a test last cleared it.
    QList<VQX3SettingsAlert> alerts;
    std::vector<VQX3SettingsHosts::ButtonHandler> handlers;
    QStringList reloginTitles;
    std::function<void()> reloginPositive;
    // The answers given to the openers, in order. In these tests a plain close or a replaced
    // opening gives 3, while Done, a reset and a reconfiguration give 0.
    QList<int> results;
    // The data that came with the last answer. It is empty after a plain close and holds the
    // edited configuration after a reset.
    std::shared_ptr<VQXLXSDConfigurationData> resultData;
    QList<int> methods;
    int resets = 0;
    QStringList progressMessages;
    int progressClosed = 0;
    int calls = 0;
    // Unset until the window reports a choice, so a test can tell "not reported" from "reported as
    // false".
    std::optional<bool> analyticsOptOut;
    QList<qint64> autoAwaySeconds;
    int portalErrorCode = 0;
    int portalRetrievals = 0;
    // The password question of a certificate import, where a test answers it.
    std::function<void(const VQX3SettingsPasswordPrompt&, VQX3SettingsHosts::PasswordHandler)> passwordPrompt;
};

} // namespace

// Follows the opening, the way back and the answer to the opener. Presence lies below the services
// category, so it opens as a second screen on top of it, and Back has somewhere to go.
TEST_F(SettingsWindowTest, OpensAtServicesAndPresenceGoesBackAndAnswersItsOpenerOnce) {
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey"));
    EXPECT_EQ(window->selectedCategoryKey(), QStringLiteral("servicesCategoryTitleKey"));
    EXPECT_EQ(window->selectedSubcategoryKey(), QStringLiteral("presenceCategoryTitleKey"));
    EXPECT_TRUE(controller().backButton()->isVisible());
    EXPECT_GT(table().numberOfRows(), 0);
    grab(QStringLiteral("settings-presence.png"));

    controller().backButton()->click();
    TestSupport::processEvents();
    // One screen left means that the category itself is shown, and with nothing under it the back
    // button disappears.
    ASSERT_EQ(right().settingsScreenConfigurationItemsCount(), 1);
    EXPECT_FALSE(controller().backButton()->isVisible());
    EXPECT_EQ(controller().configurationTitleLabel()->text(), right().lastSettingsScreenConfigurationItem()->title());

    // A subcategory no sub-item carries shows the category alone; an unknown category keeps the row shown.
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("noSuchKey"));
    EXPECT_EQ(right().settingsScreenConfigurationItemsCount(), 1);
    EXPECT_EQ(results, QList<int>{3}) << "the second opening answers the first";
    open(QStringLiteral("noSuchCategory"));
    EXPECT_EQ(window->selectedCategoryKey(), QStringLiteral("servicesCategoryTitleKey"));

    window->close();
    // Three openings give three answers: the second opening answered the first, the opening with
    // the unknown category answered the second, and this close answers the third. The second close
    // below has no opener left to answer.
    EXPECT_EQ(results, (QList<int>{3, 3, 3}));
    EXPECT_FALSE(resultData);
    window->close();
    EXPECT_EQ(results.size(), 3) << "answered once";
}

// Two kinds of notification are told apart here by comparing pointers. A configuration update
// replaces the whole model, while a presence change puts new presence parts into the model being
// edited, so edits elsewhere in it can survive.
TEST_F(SettingsWindowTest, AConfigurationUpdateRebuildsAShownWindowAndAPolicyChangeOnlyItsPresenceRows) {
    auto& center = NotificationCenter::defaultCenter();
    // Walks from the current model down to the presence item at each call, so the result after a
    // notification is what the model holds now. A different pointer means that the item was
    // replaced, even if it looks the same.
    const auto presenceItem = [this] {
        const auto services = VQX3ConfigurationUtils::configItemWithTitle(
            QStringLiteral("servicesCategoryTitleKey"), controller().settingsModel()->viewModel()->subItems());
        return services ? VQX3ConfigurationUtils::configItemWithTitle(QStringLiteral("presenceCategoryTitleKey"),
                                                                      services->subItems())
                        : nullptr;
    };
    open(QStringLiteral("advancedCategoryTitleKey"));
    const auto shown = controller().settingsModel();
    ASSERT_TRUE(presenceItem());

    // A hidden window ignores the update; a shown one edits a model rebuilt at the same category.
    window->window()->hide();
    center.post(VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification);
    TestSupport::processEvents();
    EXPECT_EQ(controller().settingsModel(), shown);
    window->window()->show();
    center.post(VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification);
    TestSupport::processEvents();
    const auto rebuilt = controller().settingsModel();
    EXPECT_NE(rebuilt, shown);
    EXPECT_EQ(window->selectedCategoryKey(), QStringLiteral("advancedCategoryTitleKey"));
    EXPECT_TRUE(results.isEmpty()) << "the opener is answered when the window closes, not on a refresh";

    // A followers update without a policy change leaves the presence rows; with one they are replaced.
    const auto presence = presenceItem();
    const auto presenceSection = rebuilt->vqxlSettingsModel()->presenceConfiguration();
    ASSERT_TRUE(presenceSection);
    // Two ways to say that the policy did not change: no entry at all, and an entry that is false.
    // Both must leave the presence item alone, so a missing entry must not be read as true.
    center.post(VQX3PresenceManager::FollowersUpdatedNotification);
    center.post(VQX3PresenceManager::FollowersUpdatedNotification, QVariant(),
                {{QStringLiteral("VQX3PolicyDidChangeNotificationKey"), false}});
    TestSupport::processEvents();
    EXPECT_EQ(presenceItem(), presence);
    center.post(VQX3PresenceManager::FollowersUpdatedNotification, QVariant(),
                {{QStringLiteral("VQX3PolicyDidChangeNotificationKey"), true}});
    TestSupport::processEvents();
    EXPECT_NE(presenceItem(), presence);
    EXPECT_EQ(controller().settingsModel(), rebuilt) << "only the presence parts are taken";
    EXPECT_NE(controller().settingsModel()->vqxlSettingsModel()->presenceConfiguration(), presenceSection)
        << "the edited data takes the fresh presence settings";
    // The item has just been replaced, so the new one is the starting point for the next
    // comparison. Becoming available needs no policy entry to bring fresh rows.
    const auto policyPresence = presenceItem();
    center.post(VQX3PresenceManager::DidBecomeAvailableNotification);
    TestSupport::processEvents();
    EXPECT_NE(presenceItem(), policyPresence);

    // A closed window no longer follows presence.
    window->close();
    // Taken after the close, so the comparison shows that the notification itself changes nothing
    // in the model that the closed window still holds.
    const auto closedPresence = presenceItem();
    center.post(VQX3PresenceManager::DidBecomeAvailableNotification);
    TestSupport::processEvents();
    EXPECT_EQ(presenceItem(), closedPresence);
    EXPECT_EQ(results, QList<int>{3});
}

// Signs out through the real button in both modes and lists what is left. signIn() fills the
// places again before each sign-out, so the second part does not profit from anything the first
// part removed. The caches are filled in memory without being saved; the Secret Service side has a
// test of its own.
TEST_F(SettingsWindowTest, LoggingOutOfTheNamedMeetingOnlyModeLeavesNoMeetingDataOrUserTokens) {
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
         std::make_shared<TestSupport::ComponentAssembly<VQX3CloudManager>>(
             QStringLiteral("cloud"), TestSupport::makerOverDefaultContainer<VQX3CloudManager>()),
         std::make_shared<TestSupport::ComponentAssembly<VQX3OAuthManager>>(
             QStringLiteral("oAuth"), TestSupport::makerOverDefaultContainer<VQX3OAuthManager>())})
        ->makeDefault();
    const auto manager = client->configurationManager();
    const auto mediator = client->credentialMediator();
    // Fills seven places that left() reports: the meeting portal, the cloud token, the OAuth
    // token, three credential caches and the flag of the cloud account. A place added here needs
    // its check in left().
    const auto signIn = [&](VQXLApplicationMode mode) {
        manager->setApplicationMode(mode);
        manager->setGimloCloudInUse(true);
        const auto data = manager->configurationData();
        data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"),
                                 QStringLiteral("https://portal.example.org"));
        data->setValueForKeyPath(QStringLiteral("prukConfiguration.vornuCloudPassword"), QStringLiteral("cloud-token"));
        data->setValueForKeyPath(QStringLiteral("oAuthConfiguration.oAuthToken"), QStringLiteral("oauth-token"));
        for (const QString& service : {VQXLCredentialServiceNames::Pruk, VQXLCredentialServiceNames::OAuth,
                                       VQXLCredentialServiceNames::UnifiedPortal}) {
            mediator->credentialCacheForService(service)->setPassword(service + QStringLiteral("-secret"));
        }
        VQX3AccountDefaults::setPrukAccountExists(true);
    };
    // Names what is still there, so a failure says which item survived and not just how many.
    const auto left = [&] {
        const auto data = manager->configurationData();
        QStringList kept;
        // The flag for the cloud in use and the portal address count as one entry. Either of them
        // is enough to report it, so it goes only when both are cleared.
        if (manager->isGimloCloudInUse() ||
            !data->valueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"))
                 .toString()
                 .isEmpty()) {
            kept << QStringLiteral("meeting portal");
        }
        if (!data->prukConfiguration()->stringValue(QStringLiteral("vornuCloudPassword")).isEmpty()) {
            kept << QStringLiteral("cloud token");
        }
        if (!data->oAuthConfiguration()->stringValue(QStringLiteral("oAuthToken")).isEmpty()) {
            kept << QStringLiteral("OAuth token");
        }
        for (const QString& service : {VQXLCredentialServiceNames::Pruk, VQXLCredentialServiceNames::OAuth,
                                       VQXLCredentialServiceNames::UnifiedPortal}) {
            if (!mediator->credentialCacheForService(service)->password().isEmpty()) {
                kept << service;
            }
        }
        if (VQX3AccountDefaults::prukAccountExists()) {
            kept << QStringLiteral("cloud account flag");
        }
        return kept;
    };

    // The Accounts page's Sign Out button, pressed as a person presses it.
    const auto signOut = [&](VQXLApplicationMode mode) {
        signIn(mode);
        client->setState(VQXLClientState::SignedIn);
        window->showWindow(QStringLiteral("accountsCategoryTitleKey"), QString(), mode, {});
        TestSupport::processEvents();
        const auto item = right().configItemForRow(rowWithTitleKey(QStringLiteral("signOutTitleKey")));
        ASSERT_TRUE(item);
        auto* button = window->window()->findChild<QAbstractButton*>(item->controlAccessibilityDescription());
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        TestSupport::processEvents();
    };
    signOut(VQXLApplicationMode::Full);
    // Seven is the full list: one portal entry, two tokens, three caches and the account flag. In
    // this mode the page itself removes none of them, as the sign-out host of this fixture just
    // reports completion.
    EXPECT_EQ(left().size(), 7) << "a full client's log-out leaves its data to the sign-out itself";

    signOut(VQXLApplicationMode::NamedMeetingOnly);
    // Joined into one string, so a failure prints the names of what was left behind.
    EXPECT_EQ(left().join(QStringLiteral(", ")).toStdString(), "");
    // The default container is shared by the whole process and holds this test's client, so it is
    // emptied before the next test.
    VQX3Container::resetDefaultContainer();
}

// Measures the title as it is painted instead of comparing colour settings, so a wrong background
// shows up as well as a wrong text colour.
TEST_F(SettingsWindowTest, ThePageTitleReadsClearlyInTheLightAndTheDarkTheme) {
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? TestSupport::darkPalette() : light);
        // Built again after the palette is set, so the window is made under the theme being
        // tested. The assignment constructs the new window before it destroys the old one.
        window = std::make_unique<VQX3ConfigurationWindowController>(sources);
        window->window()->resize(720, 560);
        open(QStringLiteral("servicesCategoryTitleKey"));
        QLabel* title = controller().configurationTitleLabel();
        ASSERT_FALSE(title->text().isEmpty());
        const QImage shot = window->window()->grab().toImage();
        // The title's place is turned into the window's coordinates, because the picture is of the
        // whole window; only the pixels under the title are measured.
        const QRect area(title->mapTo(window->window(), QPoint(0, 0)), title->size());
        EXPECT_GE(TestSupport::inkContrast(shot, area), 4.5) << (dark ? "dark" : "light");
        grab(dark ? QStringLiteral("settings-dark.png") : QStringLiteral("settings-light.png"));
        window->window()->close();
    }
    // The palette belongs to the application and would otherwise stay dark for later tests.
    QApplication::setPalette(light);
}

TEST_F(SettingsWindowTest, EveryRowOfTheLayoutGetsTheHeightOfItsKindAndItsCell) {
    // Walk every screen of the layout: each row has its height, and rows with a height
    // above 1 have a cell.
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    const auto top = controller().masterSettingsDataSource()->settings();
    int rowsSeen = 0;
    QSet<qint64> kinds;
    for (int category = 0; category < top.size(); ++category) {
        controller().showMasterSettingsForRow(category);
        const auto screen = right().lastSettingsScreenConfigurationItem();
        // The start at -1 stands for the category's own screen; from 0 on, the index picks a
        // sub-item. With three sub-items of which the second is a category, the passes check the
        // category's screen and then that one sub-screen.
        for (int sub = -1; sub < int(screen->subItems().size()); ++sub) {
            if (sub >= 0) {
                if (screen->subItems()[sub]->itemType() != VQX3XSDConfigurationItem::TypeCategory) {
                    continue;
                }
                // Goes back to the category first. The sub-item's index counts on the category's
                // screen, and the pass before may have left another sub-screen on top.
                controller().showMasterSettingsForRow(category);
                controller().showSubSettingsForRow(sub);
            }
            const auto rows = right().rows();
            // The table and the data source must agree on the number of rows, since the loop uses
            // one index for both.
            ASSERT_EQ(table().numberOfRows(), rows.size());
            for (int row = 0; row < rows.size(); ++row) {
                ++rowsSeen;
                const int height = right().heightForRow(rows[row]);
                EXPECT_EQ(table().heightOfRow(row), height);
                if (rows[row].item) {
                    kinds.insert(rows[row].item->itemType());
                    // Height 1 marks a row that is as good as hidden and may do without a cell.
                    // Licence rows are left out here and are examined in the test of the read-only
                    // cells.
                    if (height > 1 && rows[row].item->itemType() != VQX3XSDConfigurationItem::TypeLicense) {
                        EXPECT_TRUE(table().viewAtRow(row)) << rows[row].item->titleKey().toStdString();
                    }
                    // A screen reader reads what the row shows, never its automation identifier.
                    if (QWidget* view = table().viewAtRow(row)) {
                        for (QWidget* part : view->findChildren<QWidget*>()) {
                            EXPECT_FALSE(part->accessibleName().startsWith(QLatin1String("VQX3Automation")))
                                << rows[row].item->titleKey().toStdString() << ": "
                                << part->accessibleName().toStdString();
                        }
                    }
                }
            }
        }
    }
    // A lower bound that guards the walk itself: if it stopped finding screens, the checks inside
    // the loops would pass without having looked at anything.
    EXPECT_GT(rowsSeen, 60);
    // The kinds the shipped layout is expected to contain. Kinds 7, 13, 15 and 16 are not asked
    // for here; their heights are checked with made-up items below.
    for (qint64 kind : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14}) {
        EXPECT_TRUE(kinds.contains(kind)) << "kind " << kind;
    }

    // The fixed heights, by kind, from a few items made here.
    struct Case {
        qint64 type;
        const char* titleKey;
        int height;
    };
    // The height follows from the kind, but some title keys override it. A row of kind 8 is 38
    // high, yet the one for application updates has height 1; a label of kind 2 is 40 high, yet
    // the about label gets 60.
    const Case cases[] = {{0, "", 1},
                          {1, "x", 40},
                          {2, "aboutLabelTitleKey", 60},
                          {2, "", 40},
                          {7, "x", 40},
                          {8, "x", 38},
                          {8, "checkApplicationUpdatesTitleKey", 1},
                          {10, "x", 81},
                          {11, "x", 190},
                          {12, "x", 40},
                          {13, "x", 310},
                          {14, "x", 250},
                          {15, "x", 86},
                          {16, "x", 81}};
    for (const Case& c : cases) {
        auto item = std::make_shared<VQX3XSDConfigurationItem>();
        item->setItemType(c.type);
        item->setTitleKey(QString::fromLatin1(c.titleKey));
        EXPECT_EQ(right().heightForRow({item, nullptr}), c.height) << c.type << " " << c.titleKey;
    }
    // A row with no item is the status row of a list, which has its own height of 60.
    EXPECT_EQ(right().heightForRow({nullptr, nullptr}), 60);
    // An empty title and one that fits a line keep the height of 40 that is passed in; a title
    // that wraps at a width of 120 grows beyond it.
    EXPECT_EQ(VQX3ConfigurationRightSettingDataSource::textCellHeightForTitle(QString(), 220, 40), 40);
    EXPECT_EQ(VQX3ConfigurationRightSettingDataSource::textCellHeightForTitle(QStringLiteral("Short"), 220, 40), 40);
    EXPECT_GT(
        VQX3ConfigurationRightSettingDataSource::textCellHeightForTitle(
            QStringLiteral("A title long enough to wrap over three lines at this narrow width of the row"), 120, 40),
        40);
    // The height depends on whether the organisation's name wraps: the short "Co" keeps 40, the
    // long name goes to 50.
    EXPECT_EQ(VQX3ConfigurationRightSettingDataSource::certificateCategoryCellHeightForConfigurationItem(
                  QStringLiteral("/O=Co/CN=a")),
              40);
    EXPECT_EQ(VQX3ConfigurationRightSettingDataSource::certificateCategoryCellHeightForConfigurationItem(
                  QStringLiteral("/O=An organisation whose name wraps at a hundred points/CN=a")),
              50);
}

TEST_F(SettingsWindowTest, TheReadOnlyCellsShowTheAboutTextLicencesAndCertificateRow) {
    open(QStringLiteral("supportCategoryTitleKey"));
    grab(QStringLiteral("settings-support.png"));
    const auto support = right().lastSettingsScreenConfigurationItem();
    // Gives the position among the sub-items of the support screen, which is what
    // showSubSettingsForRow() takes. It is valid only while that screen is on top, hence the step
    // back before the second lookup is used.
    const auto indexOf = [&support](const char* key) {
        for (int i = 0; i < support->subItems().size(); ++i) {
            if (support->subItems()[i]->titleKey() == QLatin1String(key)) {
                return i;
            }
        }
        return -1;
    };
    controller().showSubSettingsForRow(indexOf("aboutCategoryTitleKey"));
    auto* about = qobject_cast<VQX3CellWithLabel*>(table().viewAtRow(0));
    ASSERT_TRUE(about);
    const QStringList lines = about->labelTextField()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("Vornu Lorimel"));
    EXPECT_EQ(lines[1], QStringLiteral("Version 1.0.0.1"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Copyright")));

    controller().backActionButton();
    controller().showSubSettingsForRow(indexOf("legalTitleKey"));
    const auto rows = right().rows();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].item->itemType(), VQX3XSDConfigurationItem::TypeLicense);
    EXPECT_GT(right().heightForRow(rows[0]), 20) << "the licence text as HTML";
    // Laid out and measured at the scroll view's width less 20, also while the table
    // is too low for it and shows its scroll bar.
    window->window()->resize(720, 120);
    TestSupport::processEvents();
    // The cells are made again at the new size, so the measurements below belong to the low window
    // and not to the one before.
    table().reloadData();
    TestSupport::processEvents();
    auto* licence = qobject_cast<QTextEdit*>(
        table().viewAtRow(0)->findChild<QWidget*>(VQX3AutomationConfigurationEULATextViewIdentifier));
    ASSERT_TRUE(licence);
    // Taken from the whole width of the table and not from its viewport, whose width shrinks when
    // the scroll bar appears.
    EXPECT_EQ(licence->width(), table().width() - 20);
    EXPECT_EQ(right().heightForRow(rows[0]), int(licence->document()->size().height()))
        << "the row is as high as the text it shows";
    window->window()->resize(720, 560);
    // An unknown licence gives empty contents instead of an error.
    EXPECT_TRUE(
        VQX3ConfigurationRightSettingDataSource::licenseContentsFromFile(QStringLiteral("NoSuchLicence")).isEmpty());

    open(QStringLiteral("advancedCategoryTitleKey"));
    grab(QStringLiteral("settings-advanced.png"));
    const int identityRow = rowWithTitleKey(QStringLiteral("clientIdentityCertificateTitleKey"));
    ASSERT_GE(identityRow, 0);
    auto* identityCell = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(identityRow));
    ASSERT_TRUE(identityCell);
    EXPECT_EQ(identityCell->descriptionLabel()->text(), QStringLiteral("NOT INSTALLED"));

    // The descriptions' own looks: values in the bold font, counts and names small in mid grey.
    const QFont bold = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    EXPECT_EQ(identityCell->descriptionLabel()->font(), bold);
    EXPECT_EQ(identityCell->descriptionLabel()->width(), 160);
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey"));
    const int followers = rowWithTitleKey(QStringLiteral("presenceFollowingMeCategoryTitleKey"));
    ASSERT_GE(followers, 0);
    auto* followersCell = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(followers));
    ASSERT_TRUE(followersCell);
    // The list rows have a cell kind of their own. Its identifier is what separates the small grey
    // count from the bold value of an ordinary menu row.
    EXPECT_EQ(VQX3ConfigurationMenuTableView::identifierOfView(followersCell),
              QStringLiteral("VQX3MenuFollowersProviderTableCellViewIdentifier"));
    EXPECT_EQ(followersCell->descriptionLabel()->font(),
              VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    EXPECT_EQ(followersCell->descriptionLabel()->textColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
}

// The three lists share one kind of follower cell, and what the drop-down shows must come from the
// list the follower is in. The lists are handled in turn within one opening, and those already
// handled stay expanded.
TEST_F(SettingsWindowTest, EachFollowerRowShowsItsListsStateInTheFollowerCell) {
    // One follower in each list: the row's drop-down shows the state of the list it is in.
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey"));
    // The optional value is what the list is fed with: true for allowed, false for blocked and
    // unset for a request that nobody has decided. The undecided state is shown in italics.
    const struct {
        const char* listKey;
        std::shared_ptr<VQX3ConfigFollowersProvider> provider;
        std::optional<bool> value;
        const char* shown;
        bool italic;
    } cases[] = {
        {"presenceFollowingMeCategoryTitleKey", following, true, "Allowed", false},
        {"presenceBlockedCategoryTitleKey", blocked, false, "Blocked", false},
        {"presencePendingCategoryTitleKey", pending, std::nullopt, "Pending", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listKey);
        // Looked up again in each pass, since a list expanded earlier has added its follower as a
        // further row and moved the lists below it down.
        const int listRow = rowWithTitleKey(QString::fromLatin1(c.listKey));
        ASSERT_GE(listRow, 0);
        // Expanded before the follower arrives, so the new entry becomes a row of its own directly
        // under the list's row, at listRow + 1.
        right().configItemForRow(listRow)->setSectionExpanded(true);
        c.provider->processWatchers(QList<KXPresenceWatcherPtr>{std::make_shared<KXPresenceWatcher>(
                                        QStringLiteral("sip:dave@lorimel.test"), QStringLiteral("<b>Dave</b>"))},
                                    c.value);
        TestSupport::processEvents();
        const auto rows = right().rows();
        ASSERT_GT(rows.size(), listRow + 1);
        ASSERT_TRUE(rows[listRow + 1].item);
        EXPECT_EQ(rows[listRow + 1].item->title(), QStringLiteral("<b>Dave</b>"));
        auto* cell = qobject_cast<VQX3CellWithPopUpButton*>(table().viewAtRow(listRow + 1));
        ASSERT_TRUE(cell);
        // A remote name is shown as written, markup and all.
        EXPECT_EQ(cell->menuItemLabel()->text(), QStringLiteral("<b>Dave</b>"));
        // Plain text is required explicitly, because a QLabel otherwise guesses the format and
        // would take the tags for markup.
        EXPECT_EQ(cell->menuItemLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(cell->objectName(), VQX3AutomationCellPresenceFollowerIdentifier);
        EXPECT_EQ(table().heightOfRow(listRow + 1), 30);
        auto* box = cell->customComboBox();
        EXPECT_EQ(box->titleTextField()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(box->titleTextField()->font().italic(), c.italic);
        EXPECT_EQ(box->selectedItemTitle(), QString::fromLatin1(c.shown));
    }
}

// Goes from the count on the advanced page through the expanded list to the details of one
// certificate, with certificates made on the spot so that their names and dates are known.
TEST_F(SettingsWindowTest, TheCertificateRowsCountTheInstalledOnesAndShowEachOnesNamesAndDates) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Makes a self-signed certificate, so its subject and issuer are the same name; the details
    // are later expected to show a.example.org for both. If openssl fails or the file cannot be
    // read, the result is a null certificate, which the assertion after the two calls catches.
    const auto makeCertificate = [&folder](const QString& name) {
        const QString path = folder.filePath(name + QStringLiteral(".pem"));
        const int made = QProcess::execute(QStringLiteral("openssl"),
                                           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                                            QStringLiteral("-keyout"), folder.filePath(name + QStringLiteral(".key")),
                                            QStringLiteral("-out"), path, QStringLiteral("-days"), QStringLiteral("30"),
                                            QStringLiteral("-subj"), QStringLiteral("/O=Example Corp/CN=") + name});
        QFile file(path);
        return made == 0 && file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll(), QSsl::Pem)
                                                           : QSslCertificate();
    };
    const QList<QSslCertificate> installed{makeCertificate(QStringLiteral("a.example.org")),
                                           makeCertificate(QStringLiteral("b.example.org"))};
    ASSERT_FALSE(installed[0].isNull() || installed[1].isNull());
    // A missing row gives a text that no real description has, so the comparison fails with a
    // readable message instead of a crash.
    const auto description = [this] {
        const int row = rowWithTitleKey(QStringLiteral("sslCertificateCategoryTitleKey"));
        auto* cell = row >= 0 ? qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(row)) : nullptr;
        return cell ? cell->descriptionLabel()->text() : QStringLiteral("(no row)");
    };

    open(QStringLiteral("advancedCategoryTitleKey"));
    EXPECT_EQ(description(), QStringLiteral("SYSTEM")) << "only the system's own authorities are trusted";

    // Two places have to agree: the list used by the retriever and the one the settings read. The
    // page is opened again because the count belongs to the model made at opening.
    VQXLConfigurationRetriever::setAdditionalCaCertificates(installed);
    sources->fields().certificates = [installed] { return installed; };
    open(QStringLiteral("advancedCategoryTitleKey"));
    EXPECT_EQ(description(), QStringLiteral("2 INSTALLED"));

    // A press with the pointer on the row's cell is the table's click on the row.
    QWidget* certificates = table().viewAtRow(rowWithTitleKey(QStringLiteral("sslCertificateCategoryTitleKey")));
    ASSERT_TRUE(certificates);
    // A screen reader finds the row among the table's children.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&table());
    ASSERT_TRUE(list);
    bool listed = false;
    // The accessible children are compared with the parent of the cell, as the table wraps each
    // cell in a row container and that container is what it lists.
    for (int i = 0; i < list->childCount(); ++i) {
        listed = listed || list->child(i)->object() == certificates->parentWidget();
    }
    EXPECT_TRUE(listed);
    QTest::mouseClick(certificates, Qt::LeftButton, {}, QPoint(20, certificates->height() / 2));
    TestSupport::processEvents();
    // The click has expanded the list. The certificate rows are recognised by the certificate
    // information they carry and not by a title key.
    QList<int> certificateRows;
    const auto rows = right().rows();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows[row].item && rows[row].item->certificateInfo()) {
            certificateRows << row;
        }
    }
    ASSERT_EQ(certificateRows.size(), 2);
    auto* first = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(certificateRows[0]));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->descriptionLabel()->text(), QStringLiteral("a.example.org"));

    table().clickRow(certificateRows[0]);
    TestSupport::processEvents();
    EXPECT_EQ(controller().configurationTitleLabel()->text(), QStringLiteral("Security Certificate"));
    grab(QStringLiteral("settings-certificate.png"));
    auto* details = qobject_cast<VQX3CellWithCertificate*>(table().viewAtRow(0));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->subjectTextField()->accessibleName(), QStringLiteral("Subject name: a.example.org"));
    EXPECT_EQ(details->issuerTextField()->accessibleName(), QStringLiteral("Issuer name: a.example.org"));
    const std::pair<QLabel*, QDateTime> dates[] = {{details->startDateTextField(), installed[0].effectiveDate()},
                                                   {details->endDateTextField(), installed[0].expiryDate()}};
    // The year is taken in local time, as the label shows local dates. The percent sign would
    // betray a placeholder that was left unfilled in the text.
    for (const auto& [label, when] : dates) {
        const QString text = label->accessibleName();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Not Valid ")) &&
                    text.contains(QString::number(when.toLocalTime().date().year())) &&
                    !text.contains(QLatin1Char('%')))
            << text.toStdString();
    }
    // The additional certificates are set through a static function and would stay for later
    // tests.
    VQXLConfigurationRetriever::setAdditionalCaCertificates({});
}

// One switch stands for two values, the library's setting and the local one, and a second switch
// depends on it. The test follows an edit from the cell into both models and on through Done to
// the client.
TEST_F(SettingsWindowTest, TheMailAddInSwitchSetsTheLibrarySettingAndLocksCallingFromMailWhenOff) {
    const auto data = client->configurationManager()->configurationData();
    data->setValueForKeyPath(QStringLiteral("ewsConfiguration.ewsEnabled"), true);
    data->setValueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"), true);
    // The two values above are the state before the user does anything, so they must not count as
    // changes of this session.
    data->clearUpdatedFlags();
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("desktopIntegrationCategoryTitleKey"));
    const int outlookRow = rowWithTitleKey(QStringLiteral("outlookCategoryTitleKey"));
    ASSERT_GE(outlookRow, 0);
    auto* outlook = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(outlookRow));
    ASSERT_TRUE(outlook);
    EXPECT_EQ(outlook->descriptionLabel()->text(), QStringLiteral("ON")) << "the add-in as the library has it";

    table().clickRow(outlookRow);
    TestSupport::processEvents();
    // Finds the switch anew at each call, since a toggle can rebuild the rows and leave an older
    // pointer dangling. A missing row or cell gives null, which the callers check where they first
    // rely on it.
    const auto switchOf = [this](const char* key) {
        const int row = rowWithTitleKey(QString::fromLatin1(key));
        QWidget* cell = row >= 0 ? table().viewAtRow(row) : nullptr;
        return cell ? cell->findChild<VQX3Switch*>() : nullptr;
    };
    VQX3Switch* addIn = switchOf("outlookAddonTitleKey");
    ASSERT_TRUE(addIn && switchOf("outlookCallContactTitleKey"));
    EXPECT_TRUE(addIn->checked());
    EXPECT_TRUE(switchOf("outlookCallContactTitleKey")->isEnabled());
    addIn->toggleByUser();
    TestSupport::processEvents();
    // The model being edited, not the client's own data: before Done the change is expected here,
    // and afterwards in the client's configuration.
    const auto edited = controller().settingsModel()->vqxlSettingsModel();
    EXPECT_FALSE(
        edited->valueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon")).toBool());
    EXPECT_FALSE(controller().settingsModel()->localSettingsModel()->outlookAddon()->value().toBool());
    ASSERT_TRUE(switchOf("outlookCallContactTitleKey"));
    EXPECT_FALSE(switchOf("outlookCallContactTitleKey")->isEnabled()) << "no calling from mail without the add-in";
    {
        // A disabled switch row dims its title too, and every switch row has its line.
        auto* row = qobject_cast<VQX3CellWithCheckBox*>(
            table().viewAtRow(rowWithTitleKey(QStringLiteral("outlookCallContactTitleKey"))));
        ASSERT_TRUE(row);
        EXPECT_FALSE(row->menuItemLabel()->isEnabled());
        QColor dimmed = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
        dimmed.setAlphaF(0.4);
        EXPECT_EQ(row->menuItemLabel()->palette().color(QPalette::Disabled, QPalette::WindowText), dimmed);
        EXPECT_FALSE(row->rowSeparatorView()->isHidden());
    }
    // On and off again: the first toggle shows that the dependent switch comes back, the second
    // leaves the add-in off so that Done has a change to report.
    switchOf("outlookAddonTitleKey")->toggleByUser();
    TestSupport::processEvents();
    EXPECT_TRUE(switchOf("outlookCallContactTitleKey")->isEnabled());
    switchOf("outlookAddonTitleKey")->toggleByUser();
    TestSupport::processEvents();

    // Done tells the user when the mail program takes the change, and hands it to the library.
    alerts.clear();
    controller().doneActionButton();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.last().message,
              QStringLiteral("Outlook Add-In will be disabled once you restart your Outlook software"));
    answer(0);
    EXPECT_FALSE(client->configurationManager()
                     ->configurationData()
                     ->valueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"))
                     .toBool());
}

// Covers two switches with side effects: one asks before it takes effect and must be able to go
// back, the other enables or disables a different row.
TEST_F(SettingsWindowTest, TheMeetingPortalSwitchAsksBeforeItGoesOffAndVideoCallingLocksTheCameraChoice) {
    const auto data = client->configurationManager()->configurationData();
    data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), true);
    data->setValueForKeyPath(QStringLiteral("videoConfiguration.enableVideo"), true);
    data->clearUpdatedFlags();
    const auto switchOf = [this](const char* key) {
        const int row = rowWithTitleKey(QString::fromLatin1(key));
        QWidget* cell = row >= 0 ? table().viewAtRow(row) : nullptr;
        return cell ? cell->findChild<VQX3Switch*>() : nullptr;
    };

    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("meetingsCategoryTitleKey"));
    // Reads the item from the model at each use, so that value and updated mark are current after
    // each answer.
    const auto portal = [this] {
        return controller().settingsModel()->vqxlSettingsModel()->itemForKeyPath(
            QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"));
    };
    VQX3Switch* toggle = switchOf("meetingsCategoryTitleKey");
    ASSERT_TRUE(toggle && toggle->checked());
    // The switch has moved at this point and the question is open. The user's decision comes with
    // answer(): 1 is Cancel and 0 is OK.
    toggle->toggleByUser();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Are you sure you want to log out from the Meeting Portal?"));
    EXPECT_EQ(alerts.last().buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    EXPECT_EQ(alerts.last().preferredWindowIdentifier, QStringLiteral("VQX3ConfigurationWindowIdentifier"));
    answer(1);
    EXPECT_TRUE(toggle->checked()) << "Cancel turns the switch back on";
    EXPECT_TRUE(portal()->value().toBool());
    // Restoring the value is not enough. If the updated mark stayed, an undone switch would still
    // look like a change to the decision about signing in again.
    EXPECT_FALSE(portal()->updated()) << "back as it was, so nothing asks for a new sign-in";
    toggle->toggleByUser();
    answer(0);
    EXPECT_FALSE(portal()->value().toBool()) << "OK keeps the portal off";
    toggle->toggleByUser();
    // Three toggles asked nothing new beyond two alerts: the two that switched the portal off were
    // asked about, the one that switched it on was not.
    EXPECT_EQ(alerts.size(), 2) << "switching it on asks nothing";

    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("audioVideoCategoryTitleKey"));
    ASSERT_TRUE(switchOf("enableVideoTitleKey") && switchOf("blockCameraWhenJoiningMeetingTitleKey"));
    EXPECT_TRUE(switchOf("blockCameraWhenJoiningMeetingTitleKey")->isEnabled());
    switchOf("enableVideoTitleKey")->toggleByUser();
    TestSupport::processEvents();
    EXPECT_FALSE(switchOf("blockCameraWhenJoiningMeetingTitleKey")->isEnabled()) << "no camera choice without video";
    switchOf("enableVideoTitleKey")->toggleByUser();
    TestSupport::processEvents();
    EXPECT_TRUE(switchOf("blockCameraWhenJoiningMeetingTitleKey")->isEnabled());
}

// Checks the search for the next row by itself first, with plain numbers, and then in the real
// window, where the fields that take part depend on the cells.
TEST_F(SettingsWindowTest, TabMovesThroughTheEnabledFieldsAndWrapsAround) {
    // The rule itself.
    struct Case {
        int start, count;
        bool reverse;
        QList<int> navigable;
        int expected;
    };
    // The search leaves the start row and wraps. From 3 of 4 going forward it tries 0, then 1,
    // which is navigable. From 0 going back it tries 3, then 2. With row 2 as the sole candidate
    // it comes round to 2 again. With no candidate it ends at the start row, which the second
    // function accepts, and with no rows at all the answer is -1.
    const Case cases[] = {{0, 1, false, {0}, 0},    {0, 4, false, {2}, 2},   {2, 4, false, {2}, 2},
                          {3, 4, false, {1, 3}, 1}, {0, 4, true, {1, 2}, 2}, {1, 3, false, {}, 1},
                          {0, 0, false, {}, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3SettingsKeyNavigation::closestNavigableRow(
                      c.start, c.count, c.reverse, [&c](int row) { return c.navigable.contains(row); },
                      [&c](int row) { return c.navigable.contains(row) || row == c.start; }),
                  c.expected)
            << c.start << "/" << c.count;
    }
    // Single steps wrap at both ends of five rows: before 0 comes 4, after 4 comes 0.
    EXPECT_EQ(VQX3SettingsKeyNavigation::previousRow(0, 5), 4);
    EXPECT_EQ(VQX3SettingsKeyNavigation::nextRow(4, 5), 0);

    // In the window: the phone service screen's fields, in order, then back to the first.
    window->window()->show();
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("phoneServiceCategoryTitleKey"));
    QList<QWidget*> fields;
    // Collects the fields in row order from the cells that take part in key navigation and are
    // enabled for it. The cast skips rows without a view as well as cells of other kinds.
    for (int row = 0; row < table().numberOfRows(); ++row) {
        if (auto* cell = dynamic_cast<VQX3TabKeyNavigatable*>(table().viewAtRow(row));
            cell && cell->keyNavigationEnabled()) {
            fields << cell->firstKeyView();
        }
    }
    ASSERT_GE(fields.size(), 2);
    fields.first()->setFocus();
    // Runs one step more than there are gaps, so the last step checks the wrap: with three fields,
    // step 3 expects fields[3 % 3], the first.
    for (int step = 1; step <= fields.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), fields[step % fields.size()]) << "step " << step;
    }

    // A category row is reached from the keyboard and opens with Space.
    open(QStringLiteral("supportCategoryTitleKey"));
    const int about = rowWithTitleKey(QStringLiteral("aboutCategoryTitleKey"));
    ASSERT_GE(about, 0);
    QWidget* row = table().rowContainer(about);
    // The focus sits on the row's container and not on the cell, because a category row has no
    // field of its own that could take it.
    EXPECT_EQ(row->focusPolicy(), Qt::TabFocus);
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    TestSupport::processEvents();
    EXPECT_EQ(window->selectedSubcategoryKey(), QStringLiteral("aboutCategoryTitleKey"));
}

// Changes one local preference and one library setting, since Done sends them different ways: the
// first into the property list on disk, the second into the client's configuration.
TEST_F(SettingsWindowTest, DoneWritesThePreferencesAndHandsTheConfigurationToTheClient) {
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    auto model = controller().settingsModel();
    model->localSettingsModel()->application().setAutoAwayTime(30);
    model->vqxlSettingsModel()->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"),
                                                   QStringLiteral("edited.example.org"));
    // The mark is set by hand, as the value is put straight into the model here and no cell has
    // recorded an edit.
    model->vqxlSettingsModel()->itemForKeyPath(QStringLiteral("sipConfiguration.sipDomain"))->setUpdated(true);
    int configDidChange = 0;
    // The observer counts notifications, so the test can require exactly one for the save, not one
    // for each changed value.
    auto token = NotificationCenter::defaultCenter().addObserver(QStringLiteral("VQX3ConfigDidChange"),
                                                                 [&](const Notification&) { ++configDidChange; });
    controller().doneButton()->click();
    TestSupport::processEvents();

    EXPECT_TRUE(reloginTitles.isEmpty()) << "not signed in: no question";
    EXPECT_EQ(results, QList<int>{0});
    ASSERT_TRUE(resultData);
    EXPECT_EQ(configDidChange, 1);
    EXPECT_EQ(client->configurationManager()->configurationData()->valueForKeyPath(
                  QStringLiteral("sipConfiguration.sipDomain")),
              QStringLiteral("edited.example.org"));
    // An outside reader of property lists sees the saved value.
    const QString found = VQX3FileManager().configurationFilePath();
    ASSERT_TRUE(QFile::exists(found)) << "Config.plist written";
    QProcess reader;
    // Python's plistlib reads the file independently of the program's own code, so a mistake that
    // writer and reader share would still be noticed. It prints the single key that was edited.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys; print(plistlib.load(open(sys.argv[1],'rb'))['autoAwayTime'])"),
                  found});
    ASSERT_TRUE(reader.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), QStringLiteral("30"));
}

// Closing the window by the user's hand (Escape, the close button) never drops a change
// without a word: with changes it asks, Save keeps them as Done does, Don't Save closes
// without them and Cancel keeps the window with its edits; the program's own close and
// a window without changes close at once.
TEST_F(SettingsWindowTest, ClosingWithUnsavedChangesAsksAndSaveKeepsThemAsDoneDoes) {
    // Reads the saved configuration through the factory and not the model in the window, so an
    // edit that has not been saved does not show here.
    const auto savedAwayTime = [this] { return factory->savedConfig()->application().autoAwayTime(); };
    const auto edit = [this](int minutes) {
        controller().settingsModel()->localSettingsModel()->application().setAutoAwayTime(minutes);
    };

    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    QTest::keyClick(window->window(), Qt::Key_Escape);
    TestSupport::processEvents();
    EXPECT_TRUE(alerts.isEmpty()) << "nothing changed: nothing to ask";
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(results, QList<int>{3});

    // The answer is the index of the button: 0 Save, 1 Don't Save, 2 Cancel. A saved value of 0
    // means that the stored time must be what it was before. Save comes last on purpose: had 42
    // been stored earlier, editing to 42 would no longer be a change and the other cases would
    // have nothing to ask about.
    const struct {
        const char* name;
        bool byKeys; // Escape, else the title bar's close button
        int answer;  // -1: not asked
        bool open;
        qint64 saved;
    } cases[] = {{"Cancel keeps the window and its edits", true, 2, true, 0},
                 {"Don't Save closes without the change", false, 1, false, 0},
                 {"Save keeps the change", true, 0, false, 42}};
    for (const auto& c : cases) {
        results.clear();
        alerts.clear();
        handlers.clear();
        open(QStringLiteral("userPreferencesCategoryTitleKey"));
        const qint64 before = savedAwayTime();
        edit(42);
        if (c.byKeys) {
            QTest::keyClick(window->window(), Qt::Key_Escape);
        } else {
            // The title bar's close button: the close comes from the desktop.
            QCloseEvent byTheDesktop;
            // Qt tells a close by the window system from one by the program through the
            // spontaneous flag. The Qt Test helper sets it, as an application has no public way to
            // do so.
            QSpontaneKeyEvent::setSpontaneous(&byTheDesktop);
            QCoreApplication::instance()->notify(window->window(), &byTheDesktop); // keeps it spontaneous
            EXPECT_FALSE(byTheDesktop.isAccepted()) << c.name << ": the close is held back";
        }
        TestSupport::processEvents();
        ASSERT_EQ(alerts.size(), 1) << c.name;
        EXPECT_EQ(alerts.first().buttons, (QStringList{"Save", "Don't Save", "Cancel"})) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name << ": held open while asking";
        // While the question is open the opener must not have been answered; otherwise Cancel
        // could not keep the same session going.
        EXPECT_TRUE(results.isEmpty()) << c.name;
        answer(c.answer);
        EXPECT_EQ(window->isVisible(), c.open) << c.name;
        EXPECT_EQ(savedAwayTime(), c.saved ? c.saved : before) << c.name;
        if (c.open) {
            EXPECT_EQ(controller().settingsModel()->localSettingsModel()->application().autoAwayTime(), 42)
                << c.name << ": the edits stay";
            // Cancel left the window open with its edit. It is closed here by the program, which
            // must not raise a second question even though the change is still unsaved.
            window->close();
            TestSupport::processEvents();
            EXPECT_FALSE(window->isVisible()) << "the program's own close does not ask";
            EXPECT_EQ(alerts.size(), 1);
        } else {
            // Save answers as Done does, with 0; Don't Save answers as a plain close does, with 3.
            EXPECT_EQ(results, QList<int>{c.saved ? 0 : 3}) << c.name;
        }
    }
}

// At a large system font (14 points) the window still fits a laptop's 1280 pixels with
// Done in sight, in every category and every screen below one.
TEST_F(SettingsWindowTest, AtALargeSystemFontTheWindowFitsALaptopScreenWithDoneInSight) {
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSizeF(14);
    QApplication::setFont(large);
    // Built after the font is set, so the sizes taken from the font while the window is made are
    // those of the large one.
    window = std::make_unique<VQX3ConfigurationWindowController>(sources);
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    const auto categories = controller().masterSettingsDataSource()->settings();
    ASSERT_FALSE(categories.isEmpty());
    int widest = 0;
    for (int row = 0; row < categories.size(); ++row) {
        controller().showMasterSettingsForRow(row);
        TestSupport::processEvents();
        // Both the layout's hint and an explicitly set minimum can stop a window from shrinking,
        // so the larger of the two counts.
        widest = std::max(widest, window->window()->minimumSizeHint().width());
        widest = std::max(widest, window->window()->minimumWidth());
        // The count is taken on the category's own screen. Each sub-screen opened in the loop is
        // left again with the back action, so the index keeps its meaning.
        const int rows = int(right().rows().size());
        for (int sub = 0; sub < rows; ++sub) {
            const auto item = right().rows()[sub].item;
            if (!item || item->subItems().isEmpty()) {
                continue;
            }
            controller().showSubSettingsForRow(sub);
            TestSupport::processEvents();
            widest = std::max(widest, window->window()->minimumSizeHint().width());
            controller().backActionButton();
            TestSupport::processEvents();
        }
    }
    // 80 pixels are held back from the 1280, so the limit is 1200 and not the bare width of the
    // display.
    EXPECT_LE(widest, 1280 - 80) << "wider than a laptop's screen";
    window->window()->resize(std::min(window->window()->width(), 1280 - 80), 700);
    TestSupport::processEvents();
    QWidget* done = controller().doneButton();
    const QRect doneRect(done->mapTo(window->window(), QPoint(0, 0)), done->size());
    // The button's rectangle is compared in the window's own coordinates. A layout wider than the
    // window would push it partly outside, and contains() would then fail.
    EXPECT_TRUE(window->window()->rect().contains(doneRect)) << "Done in sight";
    grab(QStringLiteral("settings-large-font.png"));
    window->window()->close();
    // The font belongs to the application, so the later tests need the earlier one back.
    QApplication::setFont(before);
}

// Runs one edit per case through the decision and through Done, and expects both to agree: a case
// that needs a new sign-in raises the question and keeps the window, the others save and close.
TEST_F(SettingsWindowTest, ReloginIsAskedExactlyForTheChangesThatNeedIt) {
    client->setState(VQXLClientState::SignedIn);
    struct Case {
        const char* name;
        std::function<void(VQX3SettingsModel&)> edit;
        bool relogin;
    };
    // Builds an edit for the table: it puts a value into the library's settings and marks the item
    // as updated, as the mark would be after an edit in a cell.
    const auto setLibrary = [](const char* path, const QVariant& value) {
        return [path, value](VQX3SettingsModel& model) {
            model.vqxlSettingsModel()->setValueForKeyPath(QString::fromLatin1(path), value);
            model.vqxlSettingsModel()->itemForKeyPath(QString::fromLatin1(path))->setUpdated(true);
        };
    };
    // Near pairs show where the line runs: a password does not need a new sign-in but the user
    // name and the domain do, and switching video off matters only while there are calls. Two of
    // the names state a condition, SIP SSO being off, that holds here because the fixture leaves
    // it at its default.
    const Case cases[] = {
        {"nothing", [](VQX3SettingsModel&) {}, false},
        {"SIP password", setLibrary("sipConfiguration.sipPassword", QStringLiteral("secret")), false},
        {"directory password", setLibrary("ldapConfiguration.dirPassword", QStringLiteral("secret")), false},
        {"SSO user id while SIP SSO is off", setLibrary("unifiedLoginConfiguration.ssoUserId", QStringLiteral("me")),
         false},
        {"SIP user name while SIP SSO is off", setLibrary("sipConfiguration.sipUsername", QStringLiteral("me")), true},
        {"SIP domain", setLibrary("sipConfiguration.sipDomain", QStringLiteral("other.example.org")), true},
        {"video off without calls", setLibrary("videoConfiguration.enableVideo", false), false},
        {"local contacts",
         [](VQX3SettingsModel& model) {
             model.localSettingsModel()->contacts().setUseLocalContacts(
                 !model.localSettingsModel()->contacts().useLocalContacts());
         },
         true},
    };
    for (const Case& c : cases) {
        reloginTitles.clear();
        results.clear();
        open(QStringLiteral("userPreferencesCategoryTitleKey"));
        // Cleared a second time because opening can itself add an answer. After a case that asked,
        // the window is still open, and the next opening answers the old opener with 3.
        results.clear();
        c.edit(*controller().settingsModel());
        EXPECT_EQ(controller().settingsRequireRelogin(), c.relogin) << c.name;
        controller().doneAction();
        TestSupport::processEvents();
        EXPECT_EQ(reloginTitles.size(), c.relogin ? 1 : 0) << c.name;
        if (c.relogin) {
            EXPECT_EQ(reloginTitles.first(), QStringLiteral("Relogin required"));
            EXPECT_TRUE(window->isVisible()) << c.name << ": the window stays behind the question";
            EXPECT_TRUE(results.isEmpty());
        } else {
            EXPECT_EQ(results, QList<int>{0}) << c.name;
        }
    }

    // Video switched off while a call runs asks; the positive answer saves.
    calls = 1;
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    setLibrary("videoConfiguration.enableVideo", false)(*controller().settingsModel());
    reloginTitles.clear();
    int reloginPosted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3ReloginAfterSaveSettingsNotification,
                                                                 [&](const Notification&) { ++reloginPosted; });
    controller().doneAction();
    ASSERT_EQ(reloginTitles.size(), 1);
    // The notification comes with the question and not with the answer, so it is counted before
    // reloginPositive() is called.
    EXPECT_EQ(reloginPosted, 1) << "posted when the question is shown";
    ASSERT_TRUE(reloginPositive);
    reloginPositive();
    EXPECT_FALSE(client->configurationManager()
                     ->configurationData()
                     ->valueForKeyPath(QStringLiteral("videoConfiguration.enableVideo"))
                     .toBool());
}

// Takes the two ways that leave the settings for good, the reset and the new configuration,
// through Cancel and through consent.
TEST_F(SettingsWindowTest, ResetAndReconfigurationCloseTheWindowAndAnswerTheOpenerWithTheEditedData) {
    open(QStringLiteral("supportCategoryTitleKey"));
    controller().performFactoryReset();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.last().preferredWindowIdentifier, QStringLiteral("VQX3ConferenceWindowIdentifier"));
    EXPECT_EQ(alerts.last().buttons, (QStringList{QStringLiteral("Reset"), QStringLiteral("Cancel")}));
    // Cancel first: the window stays and nothing is counted, which makes the later count of 1
    // belong to the second question alone.
    answer(1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(resets, 0);
    controller().performFactoryReset();
    answer(0);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(results, QList<int>{0});
    // Compared as pointers: the opener receives the very data the window was editing and not
    // another set with the same values.
    EXPECT_EQ(resultData, controller().settingsModel()->vqxlSettingsModel()) << "the opener gets the edited data";

    // Reconfiguration while signed out closes at once; signed in with a call it asks first.
    results.clear();
    open(QStringLiteral("supportCategoryTitleKey"));
    // The number goes through to the application unchanged. Without a signed-in client there is
    // nothing to confirm, so the steps start inside this call.
    controller().startClientReconfigurationWithMethod(3);
    EXPECT_EQ(methods, QList<int>{3});
    EXPECT_EQ(results, QList<int>{0});
    EXPECT_TRUE(flags->isReconfiguring() && flags->isConfigurationCancellable());
    EXPECT_FALSE(flags->loginAfterCancelledConfiguration());

    // Signed in and with a call, the same request has to ask. The first answer is Cancel, which
    // must not add to methods.
    client->setState(VQXLClientState::SignedIn);
    calls = 1;
    results.clear();
    open(QStringLiteral("supportCategoryTitleKey"));
    controller().startClientReconfigurationWithMethod(1);
    ASSERT_EQ(alerts.last().title, QStringLiteral("Logout required"));
    answer(1);
    EXPECT_TRUE(window->isVisible());
    controller().startClientReconfigurationWithMethod(1);
    answer(0);
    EXPECT_EQ(methods, (QList<int>{3, 1}));
    // Now true, unlike in the signed-out case: the client was signed in before, so giving up the
    // new configuration should lead back to a sign-in.
    EXPECT_TRUE(flags->loginAfterCancelledConfiguration());
    EXPECT_FALSE(window->isVisible());
}

// Takes one credentials row through its states by acting as the server: required, ready,
// connecting, rejected, connected and at last idle. The state comes from the pending challenge,
// from what is typed and from the client's notifications, and the row's height and parts follow
// it.
TEST_F(SettingsWindowTest, CredentialRowsFollowTheChallengeFromRequiredToConnected) {
    client->setState(VQXLClientState::SignedIn);
    const auto mediator = client->credentialMediator();
    const auto cache = mediator->credentialCacheForService(QStringLiteral("VornuSipService"));
    QStringList answered;
    // The open challenge is what makes the row ask. Its handler receives the action with the name
    // and password, which shows that Connect really answers the challenge and does not just store
    // the fields.
    auto challenge = std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
    mediator->addPendingChallenge(challenge, [&](int action, const QString& user, const QString& password) {
        answered << QString::number(action) << user << password;
    });
    window->window()->show();
    open(QStringLiteral("accountsCategoryTitleKey"));
    grab(QStringLiteral("settings-accounts.png"));
    const int row = rowWithTitleKey(QStringLiteral("phoneServiceCategoryTitleKey"));
    ASSERT_GE(row, 0);
    const auto item = right().configItemForRow(row);
    ASSERT_EQ(item->credentials().credentialsType(), VQX3XSDConfigurationCredentialsType::Sip);
    EXPECT_EQ(right().credentialsStateForConfigurationItem(*item), VQX3CredentialState::CredentialsRequired);
    EXPECT_EQ(right().heightForRow({item, nullptr}), 160);
    auto* cell = dynamic_cast<VQX3CellWithCredentials*>(table().viewAtRow(row));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->errorMessage()->text(), QStringLiteral("Username and password are required"));

    // Typing goes through the real fields, key by key, so the state must follow the edits without
    // a reload. It becomes ready once both fields have text.
    QTest::keyClicks(cell->loginTextField(), QStringLiteral("1001"));
    QTest::keyClicks(cell->passwordTextField(), QStringLiteral("pw"));
    EXPECT_EQ(right().credentialsStateForConfigurationItem(*item), VQX3CredentialState::ReadyToConnect);
    EXPECT_EQ(cell->credentialState(), VQX3CredentialState::ReadyToConnect);
    // isVisibleTo() asks whether the part would show inside its cell, so the check does not depend
    // on the window being on screen.
    EXPECT_TRUE(cell->connectButton()->isVisibleTo(cell));
    // The connect button's own look; the password row is 40 high while not connected.
    EXPECT_EQ(cell->connectButton()->normalBackgroundColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    EXPECT_EQ(cell->connectButton()->normalTitleColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    EXPECT_EQ(cell->connectButton()->layerCornerRadius(), 12.5);
    EXPECT_EQ(cell->connectButton()->titleBaselineOffset(), 1.0);
    EXPECT_EQ(cell->passwordContainerView()->height(), 40);
    cell->connectButton()->click();
    EXPECT_EQ(answered, (QStringList{QStringLiteral("0"), QStringLiteral("1001"), QStringLiteral("pw")}));
    EXPECT_TRUE(cell->connectingPopupView()->isVisibleTo(cell));
    grab(QStringLiteral("settings-connecting.png"));
    // The connecting spinner turns through its pictures.
    const QImage firstFrame = cell->connectingImageView()->pixmap().toImage();
    ASSERT_FALSE(firstFrame.isNull());
    // The spinner is driven by time, so the test waits for the second picture and then compares it
    // with the first. Equal pictures would mean a counter that runs while the image stands still.
    ASSERT_TRUE(TestSupport::runUntil([&] { return cell->spinnerFrame() == 1; }));
    EXPECT_NE(cell->connectingImageView()->pixmap().toImage(), firstFrame);

    // Asked again with the same credentials: rejected. Accepted: connected.
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidRequestCredentialNotification"));
    TestSupport::processEvents();
    EXPECT_EQ(right().credentialsStateForConfigurationItem(*right().configItemForRow(row)),
              VQX3CredentialState::Rejected);
    // The cell is fetched again after the notification, as the row may have been rebuilt and the
    // earlier pointer may no longer be the cell in the table.
    cell = dynamic_cast<VQX3CellWithCredentials*>(table().viewAtRow(row));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->errorMessage()->text(), QStringLiteral("Invalid username or password"));
    EXPECT_EQ(cell->errorBorderWidth(), 2);
    // The order counts: the mediator has to know the result before the notification makes the row
    // read it.
    mediator->resolveChallenge(challenge, VQXLCredentialMediator::StateAccepted);
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidAcceptCredentialNotification"));
    TestSupport::processEvents();
    cell = dynamic_cast<VQX3CellWithCredentials*>(table().viewAtRow(row));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->credentialState(), VQX3CredentialState::Connected);
    EXPECT_EQ(cell->loginLabelTextField()->text(), QStringLiteral("Connected as"));
    EXPECT_FALSE(cell->passwordContainerView()->isVisibleTo(cell));
    // Without the password part the row falls from the 160 it had while asking to 85.
    EXPECT_EQ(right().heightForRow({right().configItemForRow(row), nullptr}), 85);

    // Signed out, every row is idle.
    client->setState(VQXLClientState::Initial);
    EXPECT_EQ(right().credentialsStateForConfigurationItem(*right().configItemForRow(row)), VQX3CredentialState::Idle);
}

namespace {

// A PKCS #12 file with the password, made by openssl.
QString makePkcs12(const QString& folder, const QString& password) {
    const QString key = folder + QStringLiteral("/key.pem");
    const QString cert = folder + QStringLiteral("/cert.pem");
    // The ending is in capitals, so the import also has to recognise the file type regardless of
    // case.
    const QString p12 = folder + QStringLiteral("/identity.P12");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                   QStringLiteral("/O=Example Corp/CN=Test Identity")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return QString();
    }
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), key,
                   QStringLiteral("-in"), cert, QStringLiteral("-out"), p12, QStringLiteral("-passout"),
                   QStringLiteral("pass:") + password});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return QString();
    }
    return p12;
}

} // namespace

// Follows a client identity from the file through a wrong password, a declined and an accepted
// installation to its use and removal. The point kept throughout is that the store changes only
// after the user has agreed.
TEST_F(SettingsWindowTest, APkcs12ImportAsksForItsPasswordAndStoresNothingUntilInstalled) {
    QTemporaryDir folder;
    const QString p12 = makePkcs12(folder.path(), QStringLiteral("right"));
    ASSERT_FALSE(p12.isEmpty());
    QList<VQX3SettingsPasswordPrompt> prompts;
    std::function<void(int, const QString&)> promptAnswer;
    // The prompt's done function is kept and not called, so the test can look at a prompt before
    // answering it. A retry comes in as a new prompt with its own function, which replaces the
    // kept one.
    passwordPrompt = [&](const VQX3SettingsPasswordPrompt& prompt, std::function<void(int, const QString&)> done) {
        prompts << prompt;
        promptAnswer = std::move(done);
    };
    open(QStringLiteral("advancedCategoryTitleKey"), QStringLiteral("clientIdentityCertificateTitleKey"));
    ASSERT_TRUE(right().cellWithClientIdentityCertificate());
    // Reads the identities from the manager each time; a failure to load counts as an empty list
    // here.
    const auto stored = [this] { return client->identityManager()->loadIdentities().value_or(QList<QVariantMap>()); };
    ASSERT_TRUE(stored().isEmpty());

    // No password, then a wrong one, then the right one; Cancel at the install question.
    right().importClientCertificateFromFile(p12, std::nullopt);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].message, QStringLiteral("Enter password for your identity certificate: identity.P12"));
    EXPECT_EQ(prompts[0].completeButton, QStringLiteral("Next"));
    promptAnswer(0, QStringLiteral("wrong"));
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].retrying);
    EXPECT_EQ(prompts[1].message, QStringLiteral("Password is incorrect. Please try again."));
    EXPECT_EQ(prompts[1].completeButton, QStringLiteral("Retry"));
    EXPECT_EQ(prompts[1].password, QStringLiteral("wrong"));
    promptAnswer(0, QStringLiteral("right"));
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().message, QStringLiteral("Do you want to install new identity certificate?"));
    answer(1);
    EXPECT_TRUE(stored().isEmpty()) << "Cancel leaves nothing in the store";
    EXPECT_TRUE(right().selectedClientIdentity().isEmpty());

    // Install: stored, with its key in the Secret Service, and chosen.
    right().importClientCertificateFromFile(p12, QStringLiteral("right"));
    answer(0);
    // The installation ends later than the click, since the key goes to the Secret Service, so the
    // selection is waited for.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !right().selectedClientIdentity().isEmpty(); }));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(right().selectedClientIdentity().value(VQXLKeychainUtilitiesIdentityCertificateCMKey).toString(),
              QStringLiteral("Test Identity"));
    EXPECT_EQ(
        right().cellWithClientIdentityCertificate()->installedCertificateFile()->certificateFileTextField()->text(),
        QStringLiteral("Test Identity"));
    // The stored identity holds a reference to its key, and that reference is the account name
    // under which the secret is found.
    EXPECT_TRUE(SecretStoreTesting::lookup(VQXLClientIdentityManager::SecretService,
                                           stored().first().value(VQXLKeychainUtilitiesIdentityKey).toString()));
    // The choice counts as a change that needs a new sign-in, and saving makes it the identity in use.
    EXPECT_TRUE(controller().settingsRequireRelogin());
    // Until the save the choice lives in the window; only afterwards does the manager's own
    // identity compare equal to it, shown by the result 0.
    controller().saveSettings();
    EXPECT_EQ(
        VQXLKeychainUtilities::compareIdentity(client->identityManager()->identity(), right().selectedClientIdentity()),
        0);

    // A file of another kind is refused.
    QFile other(folder.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    // An empty text file is refused before a password is asked for or an installation offered; the
    // error emblem marks the alert as a failure.
    right().importClientCertificateFromFile(other.fileName(), std::nullopt);
    EXPECT_EQ(alerts.last().message,
              QStringLiteral("The file you are trying to use is corrupted or is not valid certificate"));
    EXPECT_TRUE(alerts.last().errorEmblem);

    // The keychain list shows the selection; the empty entry asks to remove it, Cancel puts
    // the list back, and Remove leaves no identity, no remove and no Details button.
    open(QStringLiteral("advancedCategoryTitleKey"), QStringLiteral("clientIdentityCertificateTitleKey"));
    auto* identityCell = right().cellWithClientIdentityCertificate();
    ASSERT_TRUE(identityCell);
    QComboBox* list = identityCell->keychainCertificatesList()->selectionButton();
    // Two entries: the empty one at 0 and the installed identity at 1, which is the current one.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(identityCell->removeButton()->isVisibleTo(identityCell));
    // The alerts have piled up over the test, so the new question is counted from here and not
    // against a fixed number.
    const qsizetype asked = alerts.size();
    list->setCurrentIndex(0);
    ASSERT_EQ(alerts.size(), asked + 1);
    EXPECT_EQ(alerts.last().message, QStringLiteral("Do you want to remove current identity certificate?"));
    answer(1);
    // The cell is asked for again through right(), as the answer may have rebuilt it. Cancel has
    // to move the list back from 0 to 1, otherwise it would show "none" while the identity is
    // still installed.
    EXPECT_EQ(
        right().cellWithClientIdentityCertificate()->keychainCertificatesList()->selectionButton()->currentIndex(), 1);
    // The remove button leads to the same question as the empty entry; this time it is accepted.
    right().cellWithClientIdentityCertificate()->removeButton()->click();
    answer(0);
    identityCell = right().cellWithClientIdentityCertificate();
    EXPECT_TRUE(right().selectedClientIdentity().isEmpty());
    EXPECT_EQ(identityCell->installedCertificateFile()->certificateFileTextField()->text(),
              QStringLiteral("No identity certificate is installed"));
    EXPECT_FALSE(identityCell->removeButton()->isVisibleTo(identityCell));
    EXPECT_FALSE(identityCell->installedCertificateDetails()->isVisibleTo(identityCell));
    EXPECT_EQ(identityCell->keychainCertificatesList()->selectionButton()->currentIndex(), 0);
    grab(QStringLiteral("settings-client-identity.png"));
}

// The setting counts as consent only when it is true. A value that was never set is treated like a
// refusal, so the opt-out is reported as true for it too.
TEST_F(SettingsWindowTest, AnalyticsStaysOffUntilTheUserTurnsItOn) {
    struct Case {
        QVariant value;
        bool optOut;
    };
    const Case cases[] = {{QVariant(), true}, {false, true}, {true, false}};
    for (const Case& c : cases) {
        // Emptied before each case, so the value checked afterwards was reported by this save and
        // is not left over from the case before.
        analyticsOptOut.reset();
        open(QStringLiteral("advancedCategoryTitleKey"));
        const auto item = controller().settingsModel()->vqxlSettingsModel()->itemForKeyPath(
            QStringLiteral("administrationConfiguration.analyticsEnabled"));
        ASSERT_TRUE(item);
        item->setValue(c.value);
        item->setUpdated(true);
        controller().saveSettings();
        ASSERT_TRUE(analyticsOptOut.has_value());
        EXPECT_EQ(*analyticsOptOut, c.optOut) << c.value.toString().toStdString();
    }
}

// Goes through the rows whose number or look depends on state: loading and empty lists, a switch
// with rows below it, other phones and a pop-up.
TEST_F(SettingsWindowTest, ListsAndSectionsShapeTheRowsOfAScreen) {
    // Followers: loading shows the spinner and no count, then the count.
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey"));
    const int followingRow = rowWithTitleKey(QStringLiteral("presenceFollowingMeCategoryTitleKey"));
    ASSERT_GE(followingRow, 0);
    auto* followingCell = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(followingRow));
    ASSERT_TRUE(followingCell);
    EXPECT_TRUE(following->isLoading());
    EXPECT_FALSE(followingCell->descriptionLabel()->isVisibleTo(followingCell));
    // The answer of the server is played by feeding the list directly. Two watchers turn the
    // loading state into the text for two users.
    following->processWatchers(
        QList<KXPresenceWatcherPtr>{
            std::make_shared<KXPresenceWatcher>(QStringLiteral("sip:bob@lorimel.test"), QStringLiteral("Bob")),
            std::make_shared<KXPresenceWatcher>(QStringLiteral("sip:carol@lorimel.test"), QStringLiteral("Carol"))},
        true);
    TestSupport::processEvents();
    followingCell = qobject_cast<VQX3MenuTableCellView*>(table().viewAtRow(followingRow));
    ASSERT_TRUE(followingCell);
    EXPECT_EQ(followingCell->descriptionLabel()->text(), QStringLiteral("2 Users"));
    EXPECT_TRUE(followingCell->descriptionLabel()->isVisibleTo(followingCell));

    // An expanded list that has loaded nothing keeps one status row.
    const int pendingRow = rowWithTitleKey(QStringLiteral("presencePendingCategoryTitleKey"));
    ASSERT_GE(pendingRow, 0);
    right().configItemForRow(pendingRow)->setSectionExpanded(true);
    // An empty answer still counts as loaded. The expanded section would have no rows at all, so a
    // row without an item takes their place and tells the user why.
    pending->processWatchers(QList<KXPresenceWatcherPtr>{}, std::nullopt);
    TestSupport::processEvents();
    const auto rows = right().rows();
    ASSERT_GT(rows.size(), pendingRow + 1);
    EXPECT_FALSE(rows[pendingRow + 1].item);
    auto* status = qobject_cast<VQX3CellWithSpinner*>(table().viewAtRow(pendingRow + 1));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->labelTextField()->text(), QStringLiteral("No requests to display"));
    // The status spinner keeps turning while hidden and shows turning again.
    EXPECT_TRUE(status->spinner()->isAnimating());
    // Hiding must not stop the animation, or the spinner would come back standing still.
    status->setSpinnerVisibility(false);
    EXPECT_TRUE(status->spinner()->isHidden());
    EXPECT_TRUE(status->spinner()->isAnimating());
    status->setSpinnerVisibility(true);
    EXPECT_FALSE(status->spinner()->isHidden());
    EXPECT_TRUE(status->spinner()->isAnimating());
    EXPECT_EQ(table().heightOfRow(pendingRow + 1), 60);

    // The unified-login switch shows or hides the rows below it.
    open(QStringLiteral("servicesCategoryTitleKey"));
    const int toggleRow = rowWithTitleKey(QStringLiteral("unifiedLoginCategoryTitleKey"));
    ASSERT_GE(toggleRow, 0);
    const auto toggle = right().configItemForRow(toggleRow);
    const bool expanded = toggle->isSectionExpanded();
    const int before = table().numberOfRows();
    // The toggle is the last row exactly when its section is collapsed, so the number of rows is
    // compared with toggleRow + 1. Written this way the check holds whichever state the screen
    // opens in.
    EXPECT_EQ(before == toggleRow + 1, !expanded);
    auto* checkBox = table().viewAtRow(toggleRow)->findChild<VQX3Switch*>();
    ASSERT_TRUE(checkBox);
    // Called on the item with its switch, as a click would do, and with the opposite of the
    // present state.
    toggle->checkBoxClicked(!expanded, checkBox);
    TestSupport::processEvents();
    EXPECT_EQ(toggle->isSectionExpanded(), !expanded);
    EXPECT_EQ(table().numberOfRows() == toggleRow + 1, expanded) << before << " -> " << table().numberOfRows();

    // Other phones: one row per phone with its label and number; letters are refused.
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("otherPhonesCategoryTitleKey"));
    ASSERT_GE(table().numberOfRows(), 2);
    auto* phone = qobject_cast<VQX3CellWithTCDevice*>(table().viewAtRow(0));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->deviceNrLabel()->text(), QStringLiteral("+44 20 7946 0000"));
    EXPECT_EQ(phone->customComboBox()->selectedItemTitle(), QStringLiteral("Home"));
    EXPECT_EQ(table().heightOfRow(0), 40);
    phone->deviceNrLabel()->setFocus();
    // Moves the insertion point to the end without selecting, as typing over a selection would
    // replace the number.
    phone->deviceNrLabel()->end(false);
    // Two keys, of which one arrives: the digit is appended and the letter dropped, so the number
    // grows by exactly one character.
    QTest::keyClicks(phone->deviceNrLabel(), QStringLiteral("1x"));
    EXPECT_EQ(phone->deviceNrLabel()->text(), QStringLiteral("+44 20 7946 00001"));
    // The label list ends with "Custom..." and "Remove Phone" below lines; "Remove Phone"
    // is a centred red text that never carries the selection mark.
    auto* list = phone->customComboBox()->comboBoxMenu();
    const auto labels = *list->itemsArray();
    ASSERT_GE(labels.size(), 3);
    const auto remove = labels.last();
    EXPECT_EQ(remove->titleValue(), QStringLiteral("Remove Phone"));
    // Counted from the end, because the labels before these two entries can vary in number.
    EXPECT_TRUE(remove->showTopSeparator() && labels[labels.size() - 2]->showTopSeparator());
    EXPECT_TRUE(remove->ignoreSelectionIndicator());
    // The menu makes its row views on reload; without it there might be no view for the last entry
    // to look at yet.
    list->reloadData();
    auto* removeRow = list->rowView(labels.size() - 1);
    ASSERT_TRUE(removeRow);
    EXPECT_FALSE(removeRow->selectionIndicator());
    EXPECT_EQ(removeRow->titleTextField()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(removeRow->titleTextField()->textColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
    // The counterpart to the red entry: an ordinary label carries no style of its own.
    EXPECT_FALSE(labels.first()->titleStyle());

    // A pop-up row shows the choice of its current value.
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("generalCategoryTitleKey"));
    const int awayRow = rowWithTitleKey(QStringLiteral("presenceAutoAwayTitleKey"));
    ASSERT_GE(awayRow, 0);
    auto* away = qobject_cast<VQX3CellWithPopUpButton*>(table().viewAtRow(awayRow));
    ASSERT_TRUE(away);
    EXPECT_FALSE(away->customComboBox()->selectedItemTitle().isEmpty());
    EXPECT_EQ(table().heightOfRow(awayRow), 67);
}

// An other phone whose label is none of the menu's shows the first label; a number the
// call server refused takes the focus with the insertion point at its end, to be
// corrected, and its mark is cleared.
TEST_F(SettingsWindowTest, AnOtherPhoneWithAnUnknownLabelShowsTheFirstAndARefusedNumberTakesTheFocus) {
    const QStringList labels{QStringLiteral("Home"), QStringLiteral("Mobile")};
    auto work = VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Work"),
                                                                 QStringLiteral("+44 20 7946 0101"), labels);
    auto refused = VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Mobile"),
                                                                    QStringLiteral("07700 900001"), labels);
    refused->setInvalid(true);
    QList<ItemPtr> items{work, refused};
    phones->setSubitems(items);
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("otherPhonesCategoryTitleKey"));
    ASSERT_GE(table().numberOfRows(), 2);
    auto* workRow = qobject_cast<VQX3CellWithTCDevice*>(table().viewAtRow(0));
    auto* refusedRow = qobject_cast<VQX3CellWithTCDevice*>(table().viewAtRow(1));
    ASSERT_TRUE(workRow && refusedRow);
    EXPECT_EQ(workRow->customComboBox()->selectedItemTitle(), QStringLiteral("Home"));
    EXPECT_EQ(workRow->customComboBox()->titleTextField()->text(), QStringLiteral("Home"));
    EXPECT_EQ(refusedRow->customComboBox()->selectedItemTitle(), QStringLiteral("Mobile"));
    QLineEdit* number = refusedRow->deviceNrLabel();
    // The focus is given after the page has been laid out, so the test waits for the mark to go
    // and then checks the field.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !refused->isInvalid(); }));
    EXPECT_TRUE(number->hasFocus());
    EXPECT_TRUE(number->selectedText().isEmpty());
    // The insertion point sits behind the last digit and nothing is selected, so the first key
    // typed corrects the number instead of wiping it.
    EXPECT_EQ(number->cursorPosition(), number->text().size());
    EXPECT_TRUE(workRow->deviceNrLabel()->selectedText().isEmpty());
}

// Checks the geometry as it is painted, at the usual width and at a narrow one, for both titles of
// the same pop-up.
TEST_F(SettingsWindowTest, APopUpShowsEveryOneOfItsTitlesWholeInANarrowWindow) {
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("generalCategoryTitleKey"));
    const int closeRow = rowWithTitleKey(QStringLiteral("mainWindowCloseTitleKey"));
    ASSERT_GE(closeRow, 0);
    auto* cell = qobject_cast<VQX3CellWithPopUpButton*>(table().viewAtRow(closeRow));
    ASSERT_TRUE(cell);
    VQX3CustomComboBox* box = cell->customComboBox();
    const QStringList titles{QStringLiteral("Minimize to the taskbar"), QStringLiteral("Exit Application")};
    for (const int width : {720, 420}) {
        window->window()->resize(width, 560);
        TestSupport::processEvents();
        for (const QString& title : titles) {
            // A copy of the list, so the iterators from the search stay good whatever the menu
            // does when the selection changes.
            const auto items = *box->comboBoxMenu()->itemsArray();
            const auto item =
                std::find_if(items.begin(), items.end(), [&](const auto& i) { return i->titleValue() == title; });
            ASSERT_NE(item, items.end()) << title.toStdString();
            // Selecting without notifying changes what is shown and leaves the setting alone, so
            // the loop does not change how the main window closes.
            box->setSelectedItemWithoutNotifyingDelegate(*item);
            TestSupport::processEvents();
            // The text as shown is compared and not the text as set, since a shortened title would
            // still have its whole text set.
            EXPECT_EQ(box->titleTextField()->shownText().toStdString(), title.toStdString())
                << "at " << width << " the pop-up shows it whole";
            EXPECT_LE(box->titleTextField()->geometry().right(), box->arrowImage()->geometry().left())
                << "clear of the arrow at " << width;
        }
        EXPECT_LE(cell->menuItemLabel()->geometry().right(), box->geometry().left()) << "the label stays beside it";
        EXPECT_LE(box->mapTo(table().viewport(), QPoint(box->width(), 0)).x(), table().viewport()->width())
            << "and the window is never so narrow that the list cuts it off, at " << width;
    }
}

// Builds a screen of its own with a single row, so the check for services can be driven without
// depending on where the layout puts it. The button has to follow the address, the calls and the
// pointer, and the results come as alerts.
TEST_F(SettingsWindowTest, CheckForServicesFollowsTheAddressAndCallsAndReportsNoNewServices) {
    open(QStringLiteral("supportCategoryTitleKey"));
    auto screen = std::make_shared<VQX3XSDConfigurationItem>();
    screen->setItemType(VQX3XSDConfigurationItem::TypeCategory);
    auto check = std::make_shared<VQX3XSDConfigurationItem>();
    check->setItemType(VQX3XSDConfigurationItem::TypeTextFieldWithButton);
    check->setOnClickActionType(VQX3XSDConfigurationItem::ActionContinueCheckForServices);
    check->setTitle(QStringLiteral("E-mail address"));
    screen->setSubItems({check});
    // Pushed on top of the support screen as a page would be; the table shows it after the reload.
    right().addSettingsScreenConfigurationItem(screen);
    table().reloadData();
    EXPECT_EQ(table().heightOfRow(0), 86);
    VQX3CellWithTextFieldAndButton* cell = right().checkForServiceCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->actionButton()->isEnabled()) << "no address yet";
    EXPECT_EQ(cell->actionButton()->disabledTitleColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    // The pointer lightens only an enabled button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cell, &enter);
    EXPECT_EQ(cell->buttonOpacity(), 1.0);
    cell->setTextFieldValue(QStringLiteral("not an address"));
    EXPECT_FALSE(cell->actionButton()->isEnabled());
    cell->setTextFieldValue(QStringLiteral("nobody@unknown.test"));
    EXPECT_TRUE(cell->actionButton()->isEnabled());
    QApplication::sendEvent(cell, &enter);
    EXPECT_DOUBLE_EQ(cell->buttonOpacity(), 0.7);
    QApplication::sendEvent(cell, &leave);
    EXPECT_DOUBLE_EQ(cell->buttonOpacity(), 1.0);
    // The count changes before the notification is posted, as the cell looks at the calls when it
    // is told of a change and would otherwise find the old number.
    calls = 1;
    NotificationCenter::defaultCenter().post(VQX3NotificationCallDidEstablish);
    EXPECT_FALSE(cell->actionButton()->isEnabled()) << "disabled while on a call";
    calls = 0;
    NotificationCenter::defaultCenter().post(VQX3CallDidEndNotification);
    EXPECT_TRUE(cell->actionButton()->isEnabled());

    cell->actionButton()->click();
    EXPECT_EQ(progressMessages, QStringList{QStringLiteral("Checking for service")});
    // The lookup of the address ends later; the alert marks its end, and by then the progress must
    // have been closed once.
    ASSERT_TRUE(TestSupport::runUntil([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(progressClosed, 1);
    EXPECT_EQ(alerts.last().title, QStringLiteral("No New Services Found"));
    EXPECT_EQ(alerts.last().message, QStringLiteral("Please try again or enter a different address."));
    EXPECT_EQ(alerts.last().buttons, QStringList{QStringLiteral("Dismiss")});
    answer(0);

    // An address with a service: Configure signs out first, to configure it.
    int signOuts = 0;
    // Stands in for the client that the account discoverer signs out. It counts and completes at
    // once, so after the answer the number is already final.
    struct SigningOut : VQX3GimloAccountDiscoverer::ClientDelegate {
        explicit SigningOut(int& signOuts) : signOuts(signOuts) {}
        void logoutWithCompletionHandler(std::function<void()> done) override {
            ++signOuts;
            done();
        }
        void relogin() override {}
        int& signOuts;
    };
    VQX3GimloAccountDiscoverer::installClientDelegate(std::make_shared<SigningOut>(signOuts));
    // The domain is the one the simulated provisioning knows, so the lookup finds a service where
    // the earlier address found none.
    cell->setTextFieldValue(QStringLiteral("alice@") + SimulatedProvisioning::DemoDomain);
    alerts.clear();
    cell->actionButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([this] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.last().title, QStringLiteral("New Service Found!"));
    EXPECT_EQ(alerts.last().message, QStringLiteral("Vornu Lorimel need to signout to configure your service."));
    EXPECT_EQ(alerts.last().buttons, (QStringList{QStringLiteral("Configure"), QStringLiteral("Cancel")}));
    answer(1);
    EXPECT_EQ(signOuts, 0) << "Cancel changes nothing";
    cell->actionButton()->click();
    // The alerts were cleared before the first click and answering does not shorten the list, so
    // the second question is the one that makes the size 2.
    ASSERT_TRUE(TestSupport::runUntil([this] { return alerts.size() == 2; }));
    answer(0);
    EXPECT_EQ(signOuts, 1);
    // Taken out before the test ends, because the delegate refers to the local counter.
    VQX3GimloAccountDiscoverer::installClientDelegate(nullptr);
}

TEST_F(SettingsWindowTest, TheSignInServicePageOffersItsChoiceAndTheConfigurationStepsAgain) {
    window->window()->show();
    open(QStringLiteral("accountsCategoryTitleKey"), QStringLiteral("signinServiceTitleKey"));
    grab(QStringLiteral("settings-signin-service.png"));
    // Two screens on the stack: the accounts category and the sign-in service group opened from
    // it.
    ASSERT_EQ(right().settingsScreenConfigurationItemsCount(), 2);
    // The choice shares the group's title key; only the group could be hidden.
    const int choice = rowWithTitleKey(QStringLiteral("signinServiceTitleKey"));
    ASSERT_GE(choice, 0);
    EXPECT_GT(right().heightForRow({right().configItemForRow(choice), nullptr}), 1);
    ASSERT_TRUE(table().viewAtRow(choice));
    EXPECT_TRUE(table().viewAtRow(choice)->isVisible());

    // Each way to configure again, here and on the Auto Configure screen, starts the steps while signed out.
    struct Case {
        QString category;
        QString subcategory;
        QString key;
        int method;
    };
    // The same two choices appear on two pages and must lead to the same method: e-mail to 3 and
    // web address to 1, wherever they are pressed.
    const Case cases[] = {
        {QStringLiteral("accountsCategoryTitleKey"), QStringLiteral("signinServiceTitleKey"),
         QStringLiteral("configureWithEmailTitleKey"), 3},
        {QStringLiteral("accountsCategoryTitleKey"), QStringLiteral("signinServiceTitleKey"),
         QStringLiteral("configureWithWebAddressTitleKey"), 1},
        {QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey"),
         QStringLiteral("configureWithEmailTitleKey"), 3},
        {QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey"),
         QStringLiteral("configureWithWebAddressTitleKey"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.subcategory + QLatin1Char(' ') + c.key).toStdString());
        methods.clear();
        // Starting the steps closes the window, so it has to be shown again for the next case.
        window->window()->show();
        open(c.category, c.subcategory);
        const int row = rowWithTitleKey(c.key);
        ASSERT_GE(row, 0);
        QWidget* cell = table().viewAtRow(row);
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->isEnabled());
        EXPECT_FALSE(cell->accessibleName().isEmpty());
        // The click is delivered to the data source as the table's delegate would get it, with the
        // row's number.
        right().tableViewDidClickedRow(table(), row);
        EXPECT_EQ(methods, QList<int>{c.method});
        EXPECT_FALSE(window->isVisible());
    }
}

// Fills in a phone account by hand, from an empty list of servers on. The edits are checked in the
// model being edited, since Done is not pressed here.
TEST_F(SettingsWindowTest, ThePhoneServiceTakesAServerTransportAuthenticationNameAndDisplayName) {
    // An account found through its domain has no server yet: the address typed becomes its first.
    auto held = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(
        client->configurationManager()->configurationData()->itemForKeyPath(
            QStringLiteral("sipConfiguration.sipControllerList")));
    ASSERT_TRUE(held);
    // Emptied in the client's own data before the window opens, because the model shown is made
    // from it at that moment.
    held->setValues({});
    window->window()->show();
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("phoneServiceCategoryTitleKey"));
    auto data = controller().settingsModel()->vqxlSettingsModel();
    auto servers = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(
        data->itemForKeyPath(QStringLiteral("sipConfiguration.sipControllerList")));
    ASSERT_TRUE(servers);
    ASSERT_TRUE(servers->values().isEmpty());
    const int addressRow = rowWithTitleKey(QStringLiteral("serverAddressTitleKey"));
    ASSERT_GE(addressRow, 0);
    auto* address = qobject_cast<VQX3CellWithTextField*>(table().viewAtRow(addressRow));
    ASSERT_TRUE(address);
    // There is no entry to edit, so typing has to create one. Size 1 after fifteen keys shows that
    // the first key makes the server and the others extend its name instead of adding more.
    QTest::keyClicks(address->configurationTextField(), QStringLiteral("sip.example.org"));
    ASSERT_EQ(servers->values().size(), 1);
    EXPECT_EQ(servers->values().first().hostname, QStringLiteral("sip.example.org"));

    // The transport is one of UDP, TCP and TLS, shown as the list holds it and chosen into it.
    controller().refreshTableViewsWithSelectedCategoryKey(QStringLiteral("servicesCategoryTitleKey"),
                                                          QStringLiteral("phoneServiceCategoryTitleKey"));
    TestSupport::processEvents();
    const int transportRow = rowWithTitleKey(QStringLiteral("transportTitleKey"));
    ASSERT_GE(transportRow, 0);
    auto* transport = qobject_cast<VQX3CellWithPopUpButton*>(table().viewAtRow(transportRow));
    ASSERT_TRUE(transport);
    EXPECT_EQ(transport->menuItemLabel()->text(), QStringLiteral("Transport"));
    VQX3CustomComboBox* box = transport->customComboBox();
    // TLS is expected although nobody chose a transport: it is what the server created by typing
    // starts with.
    EXPECT_EQ(box->selectedItemTitle(), QStringLiteral("TLS"));
    QStringList titles;
    std::shared_ptr<VQX3CustomComboBoxMenuItem> udp;
    for (const auto& item : *box->comboBoxMenu()->itemsArray()) {
        titles << item->titleValue();
        if (item->titleValue() == QStringLiteral("UDP")) {
            udp = item;
        }
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("UDP"), QStringLiteral("TCP"), QStringLiteral("TLS")}));
    ASSERT_TRUE(udp);
    // Unlike the selection in the narrow-window test, this one notifies the delegate, and that is
    // how the choice reaches the list of servers.
    box->setSelectedItem(udp);
    EXPECT_EQ(servers->values().first().transportType, int(VQXLXSDSipController::TransportTypeUdp));
    // Changing the transport must edit the entry in place; a replaced entry would have lost the
    // address.
    EXPECT_EQ(servers->values().first().hostname, QStringLiteral("sip.example.org"));

    // The authentication name and the display name go into the account's settings.
    struct Case {
        const char* titleKey;
        const char* keyPath;
        QString text;
    };
    for (const Case& c : {Case{"authenticationNameTitleKey", "sipConfiguration.sipAuthUsername", "alice-auth"},
                          Case{"sipDisplayNameTitleKey", "sipConfiguration.sipDisplayName", "Alice Archer"}}) {
        // Found by key for each case, and the typed text is compared with the value at the key
        // path, which ties each field to its own setting.
        const int row = rowWithTitleKey(QString::fromLatin1(c.titleKey));
        ASSERT_GE(row, 0) << c.titleKey;
        auto* cell = qobject_cast<VQX3CellWithTextField*>(table().viewAtRow(row));
        ASSERT_TRUE(cell) << c.titleKey;
        QTest::keyClicks(cell->configurationTextField(), c.text);
        EXPECT_EQ(data->valueForKeyPath(QString::fromLatin1(c.keyPath)).toString(), c.text) << c.keyPath;
    }
    grab(QStringLiteral("settings-phone-service.png"));
}

// Tests the fitting of a header title without a window: the text comes back with its line break
// and, where needed, the ellipsis already in it.
TEST(SettingsHeaderTest, ATitleTakesTwoLinesAtMostAndTheSecondEndsInAnEllipsisWhenMoreIsLeft) {
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    // Wide enough for three known words and four pixels more, so the breaks below can be foreseen
    // whatever font the system provides.
    const int width = metrics.horizontalAdvance(QStringLiteral("Presence Following Me")) + 4;
    struct Case {
        QString title;
        int lines;
        bool cut;
    };
    // "Presence Following Me" fills the first line, so "Blocked" goes to the second and nothing is
    // cut. The long sentence fills both lines and ends in an ellipsis. The single long word has no
    // place to break, so it is cut on its first line.
    const QList<Case> cases{
        {QStringLiteral("Phone Service"), 1, false},
        {QStringLiteral("Presence Following Me Blocked"), 2, false},
        {QStringLiteral("Presence Following Me and everyone else who asked to watch your status"), 2, true},
        {QStringLiteral("Supercalifragilisticexpialidociousandmorestill"), 1, true},
        {QString(), 1, false},
    };
    for (const Case& c : cases) {
        const QString shown = VQX3ConfigurationViewWithSettings::fittedTitle(c.title, font, width);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(shown.count(QLatin1Char('\n')) + 1, c.lines);
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut);
        // Measured line by line with the same metrics, the ellipsis included, so a line may not
        // become too wide through the character added at its end.
        for (const QString& line : shown.split(QLatin1Char('\n'))) {
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        }
        if (!c.cut) {
            // A title that was not cut must come back whole: with the line break turned into a
            // space it equals the original.
            EXPECT_EQ(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), c.title);
        }
    }
}

// The controller's accessors and those of the views must lead to the same widgets; a second button
// or label would be one that the other side does not control.
TEST_F(SettingsWindowTest, TheWindowAndItsHeaderAreTheSettingsOwnViews) {
    window->window()->show();
    open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey"));
    EXPECT_TRUE(dynamic_cast<VQX3ConfigurationWindow*>(window->window()));
    EXPECT_EQ(window->window()->objectName(), QStringLiteral("VQX3ConfigurationWindowIdentifier"));
    auto* root = dynamic_cast<VQX3ConfigurationView*>(controller().view());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->doneButton(), controller().doneButton());
    EXPECT_EQ(root->backButton(), controller().backButton());
    auto* header = controller().configurationViewWithSettings();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->configurationTitleLabel(), controller().configurationTitleLabel());
    EXPECT_TRUE(header->lineView()->isVisible());
    // A narrow window cuts a long title on its second line; the whole text is still read out.
    window->window()->resize(420, 560);
    const QString longTitle = QStringLiteral("A title far longer than the header has room for on two lines of its own "
                                             "at this narrow width of the settings window");
    // Set directly on the header, since no title of the layout is surely too long. The label then
    // carries the cut text, while the accessible name and the tool tip keep the whole.
    header->setTitle(longTitle);
    TestSupport::processEvents();
    EXPECT_TRUE(header->configurationTitleLabel()->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(header->configurationTitleLabel()->accessibleName(), longTitle);
    EXPECT_EQ(header->configurationTitleLabel()->toolTip(), longTitle);
    grab(QStringLiteral("settings-long-title.png"));
}

// Cells are made by identifier, so a kind that is not registered would leave its rows without a
// cell. The left list is compared exactly; for the right one the listed kinds must be there, and
// others may be.
TEST_F(SettingsWindowTest, EachListMakesItsCellsFromTheKindsRegisteredUnderTheirIdentifiers) {
    const QStringList left = controller().leftMenuTableView()->registeredCellIdentifiers();
    // Compared as sets, so the order of registration does not matter.
    EXPECT_EQ(QSet<QString>(left.begin(), left.end()), (QSet<QString>{QStringLiteral("VQX3MenuTableCellViewIdentifier"),
                                                                      QStringLiteral("VQX3MenuTableButtonCellView")}));
    for (const char* identifier :
         {"VQX3MenuTableCellViewIdentifier", "VQX3TextFieldCellIdentifier", "VQX3SecureTextFieldCellIdentifier",
          "VQX3HyperlinkTextFieldCellIdentifier", "VQX3PopUpButtonCellIdentifier", "VQX3PopUpRightButtonCellIdentifier",
          "VQX3CellPresenceFollowerIdentifier", "VQX3CellWithTCDeviceIdentifier", "VQX3CheckBoxCellIdentifier",
          "VQX3LabelCellIdentifier", "VQX3CredentialsCellIdentifier", "VQX3AudioDeviceCellIdentifier",
          "VQX3MutedAudioDeviceCellIdentifier", "VQX3VideoDeviceCellIdentifier", "VQX3CertificateCellIdentifier",
          "VQX3CellWithTextFieldAndButton", "VQX3CellWithSpinnerIdentifier",
          "VQX3MenuFollowersProviderTableCellViewIdentifier"}) {
        EXPECT_TRUE(table().hasCellWithIdentifier(QString::fromLatin1(identifier))) << identifier;
    }
    EXPECT_FALSE(table().makeViewWithIdentifier(QStringLiteral("noSuchCell")));

    // The rows of a screen are the registered kinds: the speaker row is the muted kind,
    // the category rows of the left list the plain menu kind.
    open(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("audioVideoCategoryTitleKey"));
    QStringList kinds;
    for (int row = 0; row < table().numberOfRows(); ++row) {
        // Rows without a view are skipped, as a row of height 1 may have none.
        if (QWidget* view = table().viewAtRow(row)) {
            kinds << VQX3ConfigurationMenuTableView::identifierOfView(view);
        }
    }
    EXPECT_TRUE(kinds.contains(QStringLiteral("VQX3AudioDeviceCellIdentifier"))) << kinds.join(' ').toStdString();
    EXPECT_TRUE(kinds.contains(QStringLiteral("VQX3MutedAudioDeviceCellIdentifier"))) << kinds.join(' ').toStdString();
    EXPECT_EQ(VQX3ConfigurationMenuTableView::identifierOfView(controller().leftMenuTableView()->viewAtRow(0)),
              QStringLiteral("VQX3MenuTableCellViewIdentifier"));
}

// The first half shows that asking the question is free of side effects; the second that a save
// applies just what was edited.
TEST_F(SettingsWindowTest, TheDecisionLeavesTheMarksAsTheyWereAndASaveAppliesOnlyWhatChanged) {
    client->setState(VQXLClientState::SignedIn);
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    auto data = controller().settingsModel()->vqxlSettingsModel();
    for (const char* path :
         {"sipConfiguration.sipPassword", "videoConfiguration.enableVideo", "unifiedLoginConfiguration.ssoUserId"}) {
        // The text stands in for values of different types, even for the video switch; what is
        // examined here is the updated mark and not the value.
        data->setValueForKeyPath(QString::fromLatin1(path), QStringLiteral("x"));
        data->itemForKeyPath(QString::fromLatin1(path))->setUpdated(true);
    }
    EXPECT_FALSE(controller().settingsRequireRelogin());
    for (const char* path :
         {"sipConfiguration.sipPassword", "videoConfiguration.enableVideo", "unifiedLoginConfiguration.ssoUserId"}) {
        // The decision leaves these changes out of account, but it must not do so by clearing
        // their marks: the save that follows still needs them.
        EXPECT_TRUE(data->itemForKeyPath(QString::fromLatin1(path))->updated()) << path;
    }

    // Configuring with no library change: the client hears the configuration is complete
    // and keeps its own data; an auto-away time of 5 minutes is 300 seconds, and an
    // unchanged one is not applied.
    client->setState(VQXLClientState::Configuring);
    int notified = 0;
    client->configurationManager()->setChangeHandler([&](int) { ++notified; });
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    // Compared as a pointer after Done. With no library change the client must keep this same
    // object, although it is told once that the configuration is complete.
    const auto before = client->configurationManager()->configurationData();
    controller().settingsModel()->localSettingsModel()->application().setAutoAwayTime(5);
    controller().doneAction();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(client->configurationManager()->configurationData(), before);
    // 5 minutes times 60 gives the 300 seconds that reach the main window.
    EXPECT_EQ(autoAwaySeconds, QList<qint64>{300});
    open(QStringLiteral("userPreferencesCategoryTitleKey"));
    controller().doneAction();
    // The second Done had no edit before it, so the list still has its one entry; applying the
    // time again would have added another 300.
    EXPECT_EQ(autoAwaySeconds, QList<qint64>{300});
}

// The portal row answers a challenge as the phone row does, but has two more duties: the new
// credentials go into the cache, and the portal's resources are fetched again.
TEST_F(SettingsWindowTest, ThePortalRowThePortalRefusedStoresTheNewCredentialsAndReloadsThePortal) {
    client->setState(VQXLClientState::SignedIn);
    client->configurationManager()->configurationData()->setValueForKeyPath(
        QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), true);
    const auto mediator = client->credentialMediator();
    const auto portal = mediator->credentialCacheForService(QStringLiteral("VornuUnifiedPortalService"));
    QStringList answered;
    auto challenge = std::make_shared<VQXLChallenge>(portal, VQXLAuthenticationChallenge(), QVariantMap());
    mediator->addPendingChallenge(challenge, [&](int action, const QString& user, const QString& password) {
        answered << QString::number(action) << user << password;
    });
    // Set before the page opens, so the row finds the portal's refusal when it works out its
    // state.
    portalErrorCode = 7;
    window->window()->show();
    open(QStringLiteral("accountsCategoryTitleKey"));
    const int row = rowWithTitleKey(QStringLiteral("meetingsCategoryTitleKey"));
    ASSERT_GE(row, 0);
    const auto item = right().configItemForRow(row);
    // Tells the page that the item's credentials changed, as the row's own item would; the cell is
    // fetched after that, because the row may have been rebuilt.
    right().configurationItemDidUpdateCredentials(*item);
    auto* cell = dynamic_cast<VQX3CellWithCredentials*>(table().viewAtRow(row));
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell->loginTextField(), QStringLiteral("host"));
    QTest::keyClicks(cell->passwordTextField(), QStringLiteral("pw"));
    ASSERT_TRUE(cell->connectButton()->isVisibleTo(cell));
    cell->connectButton()->click();
    EXPECT_EQ(answered, (QStringList{QStringLiteral("0"), QStringLiteral("host"), QStringLiteral("pw")}));
    EXPECT_EQ(portal->account(), QStringLiteral("host"));
    // Read from the cache's dump and unwrapped from its password type, so this checks what the
    // cache holds and not what the field shows.
    EXPECT_EQ(portal->dump().value(VQXLCredentialCacheDumpPasswordKey).value<VQXLPasswordString>().string(),
              QStringLiteral("pw"));
    EXPECT_EQ(portalRetrievals, 1);
}

// The address cell has two parts for one value, an edit field and a link. Which one shows depends
// on whether the field can be edited, but the link's text has to be right in both cases.
TEST_F(SettingsWindowTest, AnAddressFieldShowsItsTextAsALinkAndOnlyALinkWhileLocked) {
    client->configurationManager()->configurationData()->setValueForKeyPath(
        QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), true);
    // Opens the page anew at each call, so the cell reflects the client's data at that moment. A
    // cell from an earlier call belongs to the page before and should not be used after the next
    // call.
    const auto cellOfPortalAddress = [this]() -> VQX3CellWithTextField* {
        open(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("meetingsCategoryTitleKey"));
        const int row = rowWithTitleKey(QStringLiteral("portalAddressTitleKey"));
        return row >= 0 ? dynamic_cast<VQX3CellWithTextField*>(table().viewAtRow(row)) : nullptr;
    };
    const QString path = QStringLiteral("conferenceConfiguration.conferencePortalUri");
    client->configurationManager()->configurationData()->setValueForKeyPath(
        path, QStringLiteral("https://portal.example.org"));
    VQX3CellWithTextField* cell = cellOfPortalAddress();
    ASSERT_TRUE(cell);
    EXPECT_EQ(VQX3ConfigurationMenuTableView::identifierOfView(cell),
              QStringLiteral("VQX3HyperlinkTextFieldCellIdentifier"));
    ASSERT_TRUE(cell->hyperlinkTextField());
    EXPECT_EQ(cell->hyperlinkTextField()->stringValue(), QStringLiteral("https://portal.example.org"));
    EXPECT_FALSE(cell->hyperlinkTextField()->accessibleName().isEmpty());

    // Editable, the field edits and the link follows; locked, only the link shows.
    if (cell->configurationTextField()->isEnabled()) {
        EXPECT_FALSE(cell->hyperlinkTextField()->isVisibleTo(cell));
        // Selecting everything makes the typed address replace the old one instead of being added
        // to it.
        cell->configurationTextField()->selectAll();
        QTest::keyClicks(cell->configurationTextField(), QStringLiteral("https://other.example.org"));
        EXPECT_EQ(cell->hyperlinkTextField()->stringValue(), QStringLiteral("https://other.example.org"));
    }
    // Locked in the client's data and not in the open model, so it takes effect with the reopening
    // in the next step.
    client->configurationManager()->configurationData()->itemForKeyPath(path)->setLocked(true);
    cell = cellOfPortalAddress();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->configurationTextField()->isVisibleTo(cell));
    EXPECT_TRUE(cell->hyperlinkTextField()->isVisibleTo(cell));
}
