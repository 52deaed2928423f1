// The menu bar's Features menu following the user's call features on the simulated
// call server.

#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallUI/VQX3FeaturesMainMenuController.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>

namespace {

using Feature = KXCallFeatureService::FeatureType;

// Adds a feature manager and a Features menu to the signed-in user of the base fixture. The
// controller reaches back into the test through a small Services object, so a test steers it by
// changing mode, answer or the server's feature buttons, and judges it by the actions the menu
// then holds.
class FeaturesMainMenuTest : public CallEngineTest {
protected:
    // The base set-up has to run first, because the feature manager is built from the call feature
    // service of the user created there.
    void SetUp() override {
        CallEngineTest::SetUp();
        features = VQX3CallFeatureManager::create(user->callFeatureService(), VQX3AlertHandler::sharedInstance(),
                                                  VQX3AudioHelper::sharedInstance(),
                                                  TestSupport::defaultContainerCallsSession());
        // The menu's answers come from the fixture.
        struct Services final : VQX3FeaturesMainMenuController::Services {
            // Holds a reference, not copies, so a test that changes mode or answer later is heard
            // at the next question without building a new controller.
            explicit Services(FeaturesMainMenuTest& test) : test(test) {}
            std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() override { return test.features; }
            std::optional<VQXLApplicationMode> applicationMode() override { return test.mode; }
            // Records the title whether or not there is an answer. With answer unset, done is not
            // called, as when a prompt is left open; an empty string counts as an answer and is
            // passed on. done runs before this method returns.
            void showForwardingPrompt(const QString& title, std::function<void(const QString&)> done) override {
                test.prompts << title;
                if (test.answer) {
                    done(*test.answer);
                }
            }
            FeaturesMainMenuTest& test;
        };
        menu = std::make_unique<QMenu>(QStringLiteral("Features"));
        controller = new VQX3FeaturesMainMenuController(std::make_shared<Services>(*this), menu.get());
        controller->attachToMenu(menu.get());
    }
    // Takes things down in the reverse of SetUp: the menu, then the feature manager, and last, in
    // the base, the user and server beneath them.
    void TearDown() override {
        menu.reset();
        features.reset();
        CallEngineTest::TearDown();
    }
    // Gives Alice one button per type, at locations counted from 1: three types land at 1, 2 and
    // 3. A failed wait leaves only this helper, since ASSERT_TRUE returns from the function it
    // stands in.
    void provision(const QList<int>& types) {
        QList<SimulatedFeatureButton> buttons;
        int location = 1;
        for (const int type : types) {
            buttons.append({location++, type, QString(), QString(), 0, true});
        }
        server->callFeatures().setFeatureButtons(Alice, buttons);
        // The service becomes available some time after the buttons are set, and settle() then
        // lets the work this started finish before a test reads the menu.
        ASSERT_TRUE(TestSupport::runUntil([&] { return user->callFeatureService()->isAvailable(); }));
        settle();
    }
    // Lists the visible actions in menu order by object name, with a star after a checked one,
    // such as "sendAllCallsMenuItem*". Hidden actions are skipped.
    QStringList shownItems() const {
        QStringList shown;
        for (QAction* item : menu->actions()) {
            if (item->isVisible()) {
                shown << item->objectName() + (item->isChecked() ? QStringLiteral("*") : QString());
            }
        }
        return shown;
    }

    std::shared_ptr<VQX3CallFeatureManager> features;
    std::optional<VQXLApplicationMode> mode = VQXLApplicationMode::Full;
    // Unset leaves the prompt unanswered; a set but empty string is an answer without a
    // destination.
    std::optional<QString> answer;
    QStringList prompts;
    std::unique_ptr<QMenu> menu;
    VQX3FeaturesMainMenuController* controller = nullptr;
};

// A feature the server does not offer is not in the menu at all: a screen reader, which
// reads every entry a menu holds, hears no disabled "QV900" there.
TEST_F(FeaturesMainMenuTest, AFeatureNotOfferedIsNotAnEntryOfTheMenu) {
    provision({Feature::SendAllCalls});
    QStringList entries;
    // Collects every action whatever its visibility, unlike shownItems(), so an entry that is
    // merely hidden would still be found here.
    for (QAction* item : menu->actions()) {
        entries << item->objectName();
    }
    EXPECT_FALSE(entries.contains(QStringLiteral("qv900MenuItem"))) << entries.join(',').toStdString();
    EXPECT_FALSE(entries.contains(QStringLiteral("transferToVoicemailMenuItem")));
    EXPECT_TRUE(entries.contains(QStringLiteral("sendAllCallsMenuItem")));
}

TEST_F(FeaturesMainMenuTest, TheItemsShowTheAllowedFeaturesAndCheckTheOnesThatAreOn) {
    provision({Feature::SendAllCalls, Feature::CallForwarding, Feature::QV900});
    // The menu keeps its own order rather than that of the provisioned types, and
    // extendCallMenuItem shows up without having been provisioned. No name has a star, so nothing
    // is on yet.
    EXPECT_EQ(shownItems(),
              (QStringList{QStringLiteral("callForwardMenuItem"), QStringLiteral("qv900MenuItem"),
                           QStringLiteral("sendAllCallsMenuItem"), QStringLiteral("extendCallMenuItem")}));

    // A click asks the server; the check mark follows its answer.
    controller->sendAllCallsMenuItem()->trigger();
    EXPECT_FALSE(controller->sendAllCallsMenuItem()->isChecked()) << "not before the server answered";
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->sendAllCallsMenuItem()->isChecked(); }));
    EXPECT_TRUE(server->callFeatures().sendAllCalls(Alice));
    server->callFeatures().setRequestFailure(Alice, SimulatedCallFeatures::Request::QV900, 500);
    controller->qv900MenuItem()->trigger();
    // A refusal changes nothing that could be waited for, so the test lets pending work run out
    // and then looks at the mark.
    settle();
    EXPECT_FALSE(controller->qv900MenuItem()->isChecked()) << "a refused switch leaves the mark as it was";

    // Forwarding asks for the destination; an empty one switches nothing.
    answer = QString();
    controller->callForwardMenuItem()->trigger();
    settle();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Forward all incoming calls to:")});
    EXPECT_TRUE(server->callFeatures().callForwarding(Alice).isEmpty());
    answer = QStringLiteral("5006");
    controller->callForwardMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->callForwardMenuItem()->isChecked(); }));
    EXPECT_EQ(server->callFeatures().callForwarding(Alice), QStringLiteral("5006"));
    // On: a click switches it off at once, without a prompt.
    controller->callForwardMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->callForwardMenuItem()->isChecked(); }));
    // The two clicks that found forwarding off prompted once each; a third title would mean that
    // switching off had asked too.
    EXPECT_EQ(prompts.size(), 2);

    // The service goes: the items follow the manager's answers.
    server->callFeatures().setFeatureButtons(Alice, {});
    user->callFeatureService()->delegate()->callFeatureServiceDidBecomeUnavailable(user->callFeatureService());
    settle();
    EXPECT_EQ(shownItems(), QStringList{QStringLiteral("extendCallMenuItem")});
    EXPECT_FALSE(controller->extendCallMenuItem()->isEnabled());
}

TEST_F(FeaturesMainMenuTest, TheMenuIsShownInTheFullClientOnly) {
    struct Row {
        std::optional<VQXLApplicationMode> mode;
        bool shown;
    };
    // Full comes last, so the menu has to come back after three modes that hide it.
    for (const Row& row : {Row{VQXLApplicationMode::Guest, false}, Row{VQXLApplicationMode::NamedMeetingOnly, false},
                           Row{std::nullopt, false}, Row{VQXLApplicationMode::Full, true}}) {
        mode = row.mode;
        // Assigning mode tells nobody, so the notification is posted before looking. Nothing is
        // settled in between: the visibility has to follow within the post.
        NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientReceivedNewConfiguration"));
        EXPECT_EQ(controller->featuresMenuItem()->isVisible(), row.shown)
            << (row.mode ? static_cast<int>(*row.mode) : -1);
    }
}

} // namespace
