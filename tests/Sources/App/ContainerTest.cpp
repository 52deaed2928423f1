/*
 * Checks the dependency container first with small counting types and two sample assemblies, then
 * with the assemblies the application itself starts from. Building a container makes no component;
 * the first fetch loads it, which makes the plain singletons, and after that each definition's
 * scope decides whether a fetch gives an old object or a new one. The tests tell scopes apart by
 * comparing pointers, by a global count of constructions and by weak pointers that show when an
 * object has gone. The default container is state of the whole process, so a test that goes
 * through it installs its own container first.
 */
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Calendar/VQX3EWSService.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/App/VQX3ApplicationAssembly.h"
#include "Sources/App/VQX3ClientLibraryAssembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3ControllersAssembly.h"
#include "Sources/App/VQX3ManagerAssembly.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/App/VQX3UtilsAssembly.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/SignIn/VQX3ProxyAuthenticationManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/UserNotifications/VQX3CustomNotificationWindow.h"
#include "Sources/UserNotifications/VQX3UserNotificationsWindow.h"
#include "Sources/UserNotifications/VQX3CustomNotificationWindowController.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"
#include "Sources/UserNotifications/VQX3UserNotificationsWindowController.h"
#include "Sources/UserNotifications/VQX3WindowNotificationManager.h"

#include "support/TestSupport.h"

#include <QHash>
#include <QWidget>

#include <type_traits>

#include <gtest/gtest.h>

namespace {

// Shared by every test in the process, so SetUp sets it back to zero; without that, absolute
// expectations such as the 2 in the first test would depend on which tests ran before.
int g_made = 0;

// Base of the types whose making is counted. The count sits in the default constructor alone: a
// copy would go through the implicit copy constructor and leave g_made as it was.
struct Counted {
    Counted() { ++g_made; }
};
// The flag is false after construction and turns true through the after-build operation, so a test
// can tell an object that was merely constructed from one whose definition was carried out in
// full.
struct Eager : Counted {
    bool setUp = false;
    void setupMediaInterfaces() { setUp = true; }
};
struct Lazy : Counted {};
struct Weak : Counted {};
struct Part : Counted {};
// Holds two pointers to the same class so that a test can see whether one resolution hands out one
// part or two. It does not derive from Counted, so making a whole raises g_made by its parts
// alone.
struct Whole {
    std::shared_ptr<Part> left;
    std::shared_ptr<Part> right;
};
struct Settings {
    int level = 0;
};
// Numbers its products, so a level tells which call made the object: the first call gives 1, the
// second 2. A repeated level would mean that an earlier product was handed out again or that a
// second factory was made.
struct SettingsFactory {
    int next = 0;
    std::shared_ptr<Settings> currentSettings() {
        auto settings = std::make_shared<Settings>();
        settings->level = ++next;
        return settings;
    }
};
// Its definition's maker fetches Loop again, which makes it the smallest possible dependency
// cycle.
struct Loop {};

// One definition for each behaviour under test. Settings is given by two definitions on purpose: a
// fetch by key finds one of them, a fetch by class alone is ambiguous and must fail.
class SampleAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("SampleAssembly"); }
    // The lambda's parameter tells its role: one that takes the object runs after the object is
    // built, one that takes the resolution makes the object itself. A factory definition names the
    // key of another component and receives that component as its argument.
    QList<VQX3Definition> definitions() const override {
        return {
            VQX3Definition::withClass<Eager>(QStringLiteral("eager"), VQX3Scope::Singleton,
                                             [](Eager& eager) { eager.setupMediaInterfaces(); }),
            VQX3Definition::withClass<Lazy>(QStringLiteral("lazy"), VQX3Scope::LazySingleton),
            VQX3Definition::withClass<Weak>(QStringLiteral("weak"), VQX3Scope::WeakSingleton),
            VQX3Definition::withClass<Part>(QStringLiteral("part"), VQX3Scope::ObjectGraph),
            VQX3Definition::withClass<Whole>(QStringLiteral("whole"), VQX3Scope::ObjectGraph,
                                             [](VQX3Resolution& resolution) {
                                                 auto whole = std::make_shared<Whole>();
                                                 // Fetched by key here and by class on the next line.
                                                 // Both go through the same resolution, so the
                                                 // object-graph scope has to answer the same part
                                                 // twice, whichever way it is asked for.
                                                 whole->left = resolution.component<Part>(QStringLiteral("part"));
                                                 whole->right = resolution.component<Part>();
                                                 return whole;
                                             }),
            VQX3Definition::withClass<SettingsFactory>(QStringLiteral("settingsFactory"), VQX3Scope::LazySingleton),
            VQX3Definition::withFactory<Settings, SettingsFactory>(
                QStringLiteral("defaultSettings"), QStringLiteral("settingsFactory"),
                [](SettingsFactory& factory) { return factory.currentSettings(); }),
            VQX3Definition::withFactory<Settings, SettingsFactory>(
                QStringLiteral("currentSettings"), QStringLiteral("settingsFactory"),
                [](SettingsFactory& factory) { return factory.currentSettings(); }),
            VQX3Definition::withClass<Loop>(QStringLiteral("loop"), VQX3Scope::LazySingleton,
                                            [](VQX3Resolution& resolution) {
                                                // The result is dropped: this inner fetch answers
                                                // null because the definition is already being
                                                // resolved. The maker then returns a Loop all the
                                                // same, which is why the outer fetch succeeds
                                                // although an error is logged.
                                                resolution.component<Loop>();
                                                return std::make_shared<Loop>();
                                            }),
        };
    }
};

// Defines nothing; it is there to be found by its type from the sample assembly.
class OtherAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("OtherAssembly"); }
    QList<VQX3Definition> definitions() const override { return {}; }
};

// Gives each test a newly built container that is also the default one. The class itself serves as
// a component type that no definition gives in the test of bad fetches.
class ContainerTest : public testing::Test {
protected:
    void SetUp() override {
        g_made = 0;
        container = VQX3Container::containerWithAssemblies(
            {std::make_shared<SampleAssembly>(), std::make_shared<OtherAssembly>()});
        // Installing the container does not load it: the first test still finds it unloaded, with
        // nothing made, after this call.
        container->makeDefault();
    }
    // The test's own hold on the container. It keeps the object alive after the default is reset,
    // so the comparison with the new default is made against a live object.
    std::shared_ptr<VQX3Container> container;
};

TEST_F(ContainerTest, SingletonsAreMadeAtTheFirstUseAndRunTheirAfterBuildOperation) {
    EXPECT_FALSE(container->isLoaded());
    EXPECT_EQ(g_made, 0);
    // Fetched through the default container, while the checks below look at the held pointer; they
    // agree only if makeDefault installed this very container.
    auto part = VQX3Container::defaultContainer()->component<Part>();
    ASSERT_TRUE(part);
    EXPECT_TRUE(container->isLoaded());
    // Loading makes Eager, which brings the count from 0 to 1, and the fetch makes the part, which
    // brings it to 2. A lazy or weak singleton made too early would push it higher.
    EXPECT_EQ(g_made, 2) << "the eager singleton and the part, nothing lazy";
    auto eager = container->component<Eager>();
    ASSERT_TRUE(eager);
    EXPECT_TRUE(eager->setUp);
    EXPECT_EQ(eager, container->component<Eager>());
    EXPECT_EQ(g_made, 2);
}

TEST_F(ContainerTest, LazySingletonIsMadeOnceAtItsFirstFetch) {
    // Loads the container beforehand, so that the eager singleton is already counted in the number
    // taken next. With 2 as that number, the first fetch of Lazy gives 3 and the second leaves it
    // at 3.
    container->component<Part>();
    const int before = g_made;
    auto lazy = container->component<Lazy>();
    EXPECT_EQ(g_made, before + 1);
    EXPECT_EQ(lazy, container->component<Lazy>());
    EXPECT_EQ(g_made, before + 1);
}

TEST_F(ContainerTest, ObjectGraphMakesOneObjectPerFetchSharedWithinTheResolution) {
    auto first = container->component<Part>();
    auto second = container->component<Part>();
    // Both pointers are still held here, so two different objects cannot share an address and the
    // comparison is reliable.
    EXPECT_NE(first, second);
    auto whole = container->component<Whole>();
    ASSERT_TRUE(whole && whole->left);
    EXPECT_EQ(whole->left, whole->right);
    // The second whole is a temporary that lives to the end of the statement, while the first
    // still holds its part; the two parts therefore exist together and must differ.
    EXPECT_NE(whole->left, container->component<Whole>()->left);
}

TEST_F(ContainerTest, WeakSingletonLivesWhileSomebodyHoldsIt) {
    auto held = container->component<Weak>();
    EXPECT_EQ(held, container->component<Weak>());
    // Observes the object without holding it. After held lets go, a strong pointer left anywhere,
    // in the container above all, would keep this from expiring.
    std::weak_ptr<Weak> watch = held;
    held.reset();
    EXPECT_TRUE(watch.expired()) << "the container itself must not keep it";
    // An expired entry must lead to a new object, not to null, and while fresh is held that new
    // object is shared again.
    auto fresh = container->component<Weak>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh, container->component<Weak>());
}

TEST_F(ContainerTest, FactoryDefinitionsAskTheFactoryEveryTime) {
    auto current = container->component<Settings>(QStringLiteral("currentSettings"));
    auto again = container->component<Settings>(QStringLiteral("currentSettings"));
    auto byDefault = container->component<Settings>(QStringLiteral("defaultSettings"));
    ASSERT_TRUE(current && again && byDefault);
    // The levels run on over both keys: 1 and 2 from currentSettings, then 3 from defaultSettings.
    // That shows one lazy factory behind both definitions; a factory made per fetch would give 1
    // each time.
    EXPECT_EQ(current->level, 1);
    EXPECT_EQ(again->level, 2);
    EXPECT_EQ(byDefault->level, 3);
}

// A class without a default constructor is defined only with a maker: without one the
// definition does not compile, and an empty one stops the program where it is written.
struct NoDefault {
    // Declaring this constructor removes the implicit default one, which is the property the
    // checks below need.
    explicit NoDefault(int) {}
};
// Turns "does this call compile" into a value. It works because withClass refuses such a type in
// its declaration; a static_assert inside the function's body would not be seen here, and the
// second assertion below would fail.
template <class T>
concept DefinableWithoutMaker = requires { VQX3Definition::withClass<T>(QString(), VQX3Scope::LazySingleton); };
static_assert(DefinableWithoutMaker<Lazy>);
static_assert(!DefinableWithoutMaker<NoDefault>);

TEST(ContainerDefinitionTest, ADefinitionWithAnEmptyMakerStopsTheProgramWhereItIsWritten) {
    // In this style the child process runs the test binary anew up to the death statement instead
    // of going on from a bare fork, which matters when the process may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passing nullptr satisfies the compiler, since a maker argument is present, so the refusal
    // has to come at run time. The pattern is matched against the child's error output; the
    // wildcards around NoDefault leave room for however the class name is spelled there.
    EXPECT_DEATH(VQX3Definition::withClass<NoDefault>(QStringLiteral("none"), VQX3Scope::LazySingleton, nullptr),
                 "Definition none of class .*NoDefault.* has no way to make it");
}

TEST_F(ContainerTest, BadFetchesAreLoggedAndAnswerNothing) {
    // Has to exist before the fetches, as it is the source of the messages the checks look for.
    TestSupport::LogCapture log;
    EXPECT_EQ(container->component<Settings>(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("2 definitions give a component of class"), KXULogLevel::Error));
    // The fixture's own class stands for a type that no definition gives, which is a different
    // error from the ambiguous one above.
    EXPECT_EQ(container->component<ContainerTest>(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("No definition gives a component of class"), KXULogLevel::Error));
    // The key exists but belongs to a Whole, so the requested class does not match and the answer
    // is null rather than a wrongly cast pointer. The next line asks for a key that does not exist
    // at all.
    EXPECT_EQ(container->component<Part>(QStringLiteral("whole")), nullptr);
    EXPECT_EQ(container->component<Part>(QStringLiteral("missing")), nullptr);
    EXPECT_TRUE(container->component<Loop>()) << "the inner fetch of itself answers nothing; the outer one goes on";
    EXPECT_TRUE(
        log.contains(QStringLiteral("Definition loop of SampleAssembly depends on itself"), KXULogLevel::Error));
    EXPECT_TRUE(container->component<Part>()) << "the container still works afterwards";
}

TEST_F(ContainerTest, AssembliesReachEachOtherAndTheDefaultResets) {
    // The lookup goes by exact type and answers the base class; through it the assembly can reach
    // its siblings in the same container.
    auto sample = container->assemblyOfType(typeid(SampleAssembly));
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->assembly<OtherAssembly>());
    EXPECT_EQ(VQX3Container::defaultContainer(), container);
    // After a reset the default is a different container, not null, so a caller can still fetch
    // from it; with no definitions in it, each fetch answers nothing.
    VQX3Container::resetDefaultContainer();
    auto empty = VQX3Container::defaultContainer();
    ASSERT_TRUE(empty);
    EXPECT_NE(empty, container);
    TestSupport::LogCapture log;
    EXPECT_EQ(empty->component<Part>(), nullptr);
    // One failed fetch logs one error, with no second message about the missing default.
    EXPECT_EQ(log.textsAt(KXULogLevel::Error).size(), 1);
}

TEST(UtilsAssemblyTest, FileManagerIsANewObjectPerFetch) {
    // The utilities assembly is enough by itself here: the file manager needs no component from
    // another assembly.
    VQX3Container::containerWithAssemblies({std::make_shared<VQX3UtilsAssembly>()})->makeDefault();
    auto first = VQX3Container::defaultContainer()->component<VQX3FileManager>();
    auto second = VQX3Container::defaultContainer()->component<VQX3FileManager>();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
}

} // namespace

TEST(ApplicationAssembliesTest, TheFiveAssembliesGiveTheApplicationsComponentsWithTheirScopes) {
    // The order of this list is relied on below: utilities at 0, application at 1, client library
    // at 2 and managers at 3. The static casts do not check the type, so a change of order must be
    // carried over to each index.
    const auto assemblies = VQX3AppDelegate::applicationAssemblies();
    auto container = VQX3Container::containerWithAssemblies(assemblies);
    container->makeDefault();
    // The application and manager assemblies hold the assemblies they were built with.
    EXPECT_EQ(std::static_pointer_cast<VQX3ApplicationAssembly>(assemblies[1])->managerAssembly(), assemblies[3]);
    EXPECT_EQ(std::static_pointer_cast<VQX3ManagerAssembly>(assemblies[3])->clientLibraryAssembly(), assemblies[2]);
    EXPECT_EQ(std::static_pointer_cast<VQX3ManagerAssembly>(assemblies[3])->utilsAssembly(), assemblies[0]);
    // The first fetch makes the singletons; the device model attaches to the media
    // services of the client, which is made on the way.
    auto client = container->component<VQXLClient>();
    ASSERT_TRUE(client);
    auto devices = container->component<VQX3Devices>();
    ASSERT_TRUE(devices);
    EXPECT_TRUE(devices->hasMediaInterfaces());
    // The earlier pointers are still held, so these repeat fetches show that loading and later
    // fetches kept to the same objects.
    EXPECT_EQ(container->component<VQXLClient>(), client);
    EXPECT_EQ(container->component<VQX3Devices>(), devices);
    EXPECT_EQ(container->component<VQX3WindowManager>(), container->component<VQX3WindowManager>());
    EXPECT_EQ(container->component<VQX3CallSessionManager>(), container->component<VQX3CallSessionManager>());
    EXPECT_EQ(container->component<VQX3ConnectionManager>(), container->component<VQX3ConnectionManager>());

    // The main window controller lives while somebody holds it.
    auto controller = container->component<VQX3MainWindowController>();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->windowNibName(), QStringLiteral("VQX3MainWindow"));
    EXPECT_EQ(container->component<VQX3MainWindowController>(), controller);
    // Taken before the reset, as the only remaining view of the controller; its expiry shows that
    // neither the container nor another component holds it.
    std::weak_ptr<VQX3MainWindowController> released = controller;
    controller.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(container->component<VQX3MainWindowController>());
}

TEST(ApplicationAssembliesTest, EveryDefinitionHasItsScope) {
    // The complete table of the application's definitions. Adding, removing or rescoping a
    // definition has to be repeated here, because the final comparison covers keys and scopes in
    // both directions.
    const QHash<QString, VQX3Scope> expected = {
        {QStringLiteral("fileManager"), VQX3Scope::ObjectGraph},
        {QStringLiteral("configFactory"), VQX3Scope::LazySingleton},
        {QStringLiteral("defaultConfig"), VQX3Scope::ObjectGraph},
        {QStringLiteral("currentConfig"), VQX3Scope::ObjectGraph},
        {QStringLiteral("notificationCenter"), VQX3Scope::ObjectGraph},
        {QStringLiteral("client"), VQX3Scope::LazySingleton},
        {QStringLiteral("mainWindowController"), VQX3Scope::WeakSingleton},
        {QStringLiteral("callSessionManager"), VQX3Scope::LazySingleton},
        {QStringLiteral("connectionManager"), VQX3Scope::LazySingleton},
        {QStringLiteral("contactsManager"), VQX3Scope::WeakSingleton},
        {QStringLiteral("callLogsManager"), VQX3Scope::WeakSingleton},
        {QStringLiteral("userNotificationManager"), VQX3Scope::Singleton},
        {QStringLiteral("windowManager"), VQX3Scope::Singleton},
        {QStringLiteral("devices"), VQX3Scope::Singleton},
        {QStringLiteral("collaborationManager"), VQX3Scope::Singleton},
        {QStringLiteral("meetingsManager"), VQX3Scope::WeakSingleton},
        {QStringLiteral("cloudManager"), VQX3Scope::LazySingleton},
        {QStringLiteral("oAuthManager"), VQX3Scope::LazySingleton},
        {QStringLiteral("proxyAuthenticationManager"), VQX3Scope::LazySingleton},
    };
    QHash<QString, VQX3Scope> found;
    // Reads the definitions straight from the assemblies, without a container, so no component is
    // made for this check.
    for (const auto& assembly : VQX3AppDelegate::applicationAssemblies()) {
        for (const VQX3Definition& definition : assembly->definitions()) {
            // Checked before the insertion, because insert replaces the value of an existing key:
            // two assemblies defining the same key would otherwise melt into one entry and could
            // still match the table.
            EXPECT_FALSE(found.contains(definition.key())) << definition.key().toStdString();
            found.insert(definition.key(), definition.scope());
        }
    }
    EXPECT_EQ(found, expected);
}

TEST(ApplicationAssembliesTest, TheNotificationWindowsAreNewPerFetchAndTheManagersOnePerContainer) {
    auto container = VQX3Container::containerWithAssemblies(VQX3AppDelegate::applicationAssemblies());
    container->makeDefault();
    // The start-up fetch: it loads the container, whose singletons exist from then on.
    auto notifications = container->component<VQX3WindowNotificationManager>();
    ASSERT_TRUE(notifications);
    EXPECT_TRUE(container->isLoaded());
    ASSERT_TRUE(notifications->downNotificationWindowController());
    ASSERT_TRUE(notifications->customNotificationWindowController());
    auto other = container->component<VQX3WindowNotificationManager>();
    EXPECT_NE(other, notifications);
    // Not just the managers differ but their window controllers too, so two managers never share a
    // window through the graph.
    EXPECT_NE(other->downNotificationWindowController(), notifications->downNotificationWindowController());

    // Showing an empty notification window puts nothing on screen.
    notifications->downNotificationWindowController()->showNotificationsWindow();
    notifications->customNotificationWindowController()->showNotificationsWindow();
    // Being shown is the controller's own state and is separate from the window's visibility: with
    // no notification to display, the first is true and the second false.
    EXPECT_TRUE(notifications->downNotificationWindowController()->isNotificationsWindowShown());
    EXPECT_FALSE(notifications->downNotificationWindowController()->userNotificationsWindow()->isVisible());
    EXPECT_FALSE(notifications->customNotificationWindowController()->upNotificationWindow()->isVisible());

    // The type_identity argument carries the type, as T could not be deduced from the call
    // otherwise. The first object is held during the second fetch, so even a weak singleton would
    // count as the same, and a null answer gives false instead of two equal nulls.
    auto same = [&container]<class T>(std::type_identity<T>) {
        auto first = container->component<T>();
        return first && first == container->component<T>();
    };
    EXPECT_TRUE(same(std::type_identity<VQX3UserNotificationManager>()));
    EXPECT_TRUE(same(std::type_identity<VQX3CollaborationManager>()));
    // The contact list and the call history are the sign-in's: none before anyone has
    // signed in.
    EXPECT_FALSE(container->component<VQX3ContactsManager>());
    EXPECT_FALSE(container->component<VQX3CallLogsManager>());
    EXPECT_FALSE(container->component<VQX3EWSProvider>());
    EXPECT_TRUE(same(std::type_identity<VQX3CloudManager>()));
    EXPECT_TRUE(same(std::type_identity<VQX3OAuthManager>()));
    EXPECT_TRUE(same(std::type_identity<VQX3ProxyAuthenticationManager>()));
}

TEST(ApplicationAssembliesTest, TheSessionOwnsTheUsersManagersAndLetsThemGoWithTheGraph) {
    const auto assemblies = VQX3AppDelegate::applicationAssemblies();
    auto container = VQX3Container::containerWithAssemblies(assemblies);
    container->makeDefault();
    // The session is taken from the manager assembly, not fetched as a component. This pointer and
    // the assemblies list both outlive the container at the end of the test.
    const auto session = std::static_pointer_cast<VQX3ManagerAssembly>(assemblies[3])->userSession();

    // Asked of the session before anything of the graph: the graph's singletons come
    // first, as at every start, then the session's own manager, which the graph answers.
    auto calls = session->callSessionManager();
    ASSERT_TRUE(calls);
    // Asking the session was enough to load the container; no component had been fetched from it
    // directly.
    EXPECT_TRUE(container->isLoaded());
    EXPECT_EQ(container->component<VQX3CallSessionManager>(), calls);
    // Asked of the graph first: the graph's definition answers the session's.
    auto cloud = container->component<VQX3CloudManager>();
    ASSERT_TRUE(cloud);
    EXPECT_EQ(session->cloudManager(), cloud);
    EXPECT_EQ(session->connectionManager(), container->component<VQX3ConnectionManager>());
    // With nobody signed in, the contacts, call history and meetings fetches answer nothing, so
    // for these three the session and the graph have to agree on having none.
    EXPECT_EQ(session->contactsManager(), container->component<VQX3ContactsManager>());
    EXPECT_EQ(session->callLogsManager(), container->component<VQX3CallLogsManager>());
    EXPECT_EQ(session->meetingsManager(), container->component<VQX3EWSProvider>());
    EXPECT_EQ(session->oAuthManager(), container->component<VQX3OAuthManager>());
    // The process's parts stay the graph's.
    EXPECT_EQ(session->windowManager(), container->component<VQX3WindowManager>());
    EXPECT_EQ(session->client(), container->component<VQXLClient>());
    // One call-menu manager for every view that asks: the rows refresh the trees the
    // menu bar shows.
    auto menus = session->callMenuManager();
    ASSERT_TRUE(menus);
    EXPECT_EQ(session->callMenuManager(), menus);
    // One mail add-in for the user, the one the user's mailbox service runs.
    auto addOn = session->outlookAddOnProvider();
    ASSERT_TRUE(addOn);
    EXPECT_EQ(session->outlookAddOnProvider(), addOn);
    // Its mailbox is the sign-in's calendar service: none while nobody is signed in.
    EXPECT_FALSE(addOn->ewsService());

    // The graph ends while the session is still held (by the installed answers, in the
    // program): the managers end with the graph, the cloud sign-in that holds the
    // session among them, and none is made again.
    const std::weak_ptr<VQX3CallSessionManager> endedCalls = calls;
    const std::weak_ptr<VQX3CloudManager> endedCloud = cloud;
    const std::weak_ptr<VQX3CallMenuManager> endedMenus = menus;
    const std::weak_ptr<VQX3OutlookAddOnProvider> endedAddOn = addOn;
    // The test's own strong pointers have to go first; any one of them left would keep its manager
    // alive and the expiry checks below would fail for the wrong reason.
    calls.reset();
    cloud.reset();
    menus.reset();
    addOn.reset();
    // The container has two holders, this pointer and the default. Both must let go before the
    // graph ends, hence the reset of the default on the next line.
    container.reset();
    VQX3Container::resetDefaultContainer();
    EXPECT_TRUE(endedCalls.expired());
    EXPECT_TRUE(endedCloud.expired());
    EXPECT_TRUE(endedMenus.expired());
    EXPECT_TRUE(endedAddOn.expired());
    // The session outlives its managers here, so a late caller must get null; a manager made at
    // this point would belong to a graph that no longer exists.
    EXPECT_FALSE(session->callSessionManager());
    EXPECT_FALSE(session->cloudManager());
    EXPECT_FALSE(session->callMenuManager());
    EXPECT_FALSE(session->outlookAddOnProvider());
}
