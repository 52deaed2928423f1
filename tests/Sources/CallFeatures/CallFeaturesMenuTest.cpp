#include "CallFeaturesFixture.h"

#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/CallFeatures/VQX3IncomingCallFeaturesMenuDelegate.h"

#include <QAction>
#include <QMenu>

namespace {

// A host with a destination prompt that answers at once.
class PromptingHost : public VQX3IncomingCallFeaturesMenuDelegate {
public:
    QString answer;
    QStringList titles;
    bool showCallForwardingPopupWithTitle(const QString& title,
                                          std::function<void(const QString&)> completion) override {
        titles << title;
        completion(answer);
        return true;
    }
};

QStringList visibleEntries(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions()) {
        if (action->isVisible()) {
            names << action->objectName() + (action->isChecked() ? QStringLiteral("*") : QString());
        }
    }
    return names;
}

} // namespace

TEST_F(CallFeaturesTest, TheClosedMenuNamesTheFirstFeatureThatIsOn) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding,
               KXCallFeatureService::EnhancedCallForwarding, KXCallFeatureService::QV900});
    struct Case {
        bool sendAll;
        bool forwarding;
        bool enhanced;
        bool qv900;
        QString title;
    };
    const QList<Case> cases = {{false, false, false, false, "Select a feature..."},
                               {true, true, false, false, "Send All Calls"},
                               {false, true, true, false, "Enhanced Call Forwarding is ON"},
                               {false, true, false, true, "Call Forward"},
                               {false, false, false, true, "QV900"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        features().setSendAllCalls(Alice, QString(), c.sendAll);
        features().setCallForwarding(Alice, QString(), c.forwarding, QStringLiteral("5000"));
        SimulatedEnhancedForwarding enhanced;
        enhanced.enabled = c.enhanced;
        features().setEnhancedForwarding(Alice, QString(), enhanced);
        features().setQV900(Alice, c.qv900);
        settle();
        auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), {});
        EXPECT_EQ(menu->placeholderTitle(), c.title);
    }
}

TEST_F(CallFeaturesTest, AMenuWithoutOfferedFeaturesHoldsOnlyTheHiddenTitleItem) {
    auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    EXPECT_TRUE(visibleEntries(menu->optionsMenu()).isEmpty());
    EXPECT_EQ(menu->optionsMenu()->actions().size(), 1);
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_EQ(menu->placeholderImageName(), QStringLiteral("icf-default-n"));

    provision({KXCallFeatureService::CallForwarding, KXCallFeatureService::SendAllCalls});
    EXPECT_EQ(visibleEntries(menu->optionsMenu()), QStringList({"VQX3SendAllCallsItem", "VQX3CallForwardingItem"}))
        << "rebuilt when the offered features change, in the menu's order";
}

TEST_F(CallFeaturesTest, WhileTheMenuIsOpenTheCheckMarksFollowAndTheTitleWaitsForTheClose) {
    provision({KXCallFeatureService::SendAllCalls, KXCallFeatureService::CallForwarding});
    auto host = std::make_shared<PromptingHost>();
    host->answer = QStringLiteral("6000");
    auto menu = VQX3CallFeaturesMenuController::create(manager, QString(), host);
    menu->menuWillOpen();
    menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->trigger();
    EXPECT_FALSE(menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked())
        << "the click alone changes nothing";
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice));
    EXPECT_TRUE(menu->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Select a feature..."));
    menu->menuDidClose();
    EXPECT_EQ(menu->placeholderTitle(), QStringLiteral("Send All Calls"));

    menu->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_EQ(host->titles, QStringList{"Forward all incoming calls to:"});
    EXPECT_EQ(features().callForwarding(Alice), QStringLiteral("6000"));
    EXPECT_TRUE(menu->isDescriptionVisibleForItemType(VQX3CallFeaturesMenuController::CallForwardingItem));
    EXPECT_EQ(menu->descriptionForItemType(VQX3CallFeaturesMenuController::CallForwardingItem), QStringLiteral("6000"));
    menu->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_TRUE(features().callForwarding(Alice).isEmpty()) << "on goes off without a prompt";
    EXPECT_EQ(host->titles.size(), 1);

    // A host without a prompt: choosing forwarding while it is off does nothing.
    auto silent = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    silent->menuItemViewForFeatureType(KXCallFeatureService::CallForwarding)->trigger();
    settle();
    EXPECT_TRUE(features().callForwarding(Alice).isEmpty());
}

TEST_F(CallFeaturesTest, AnotherExtensionsChangeReachesOnlyItsOwnMenu) {
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::SendAllCalls, QString(), QString(), 0, false},
                {2, KXCallFeatureService::SendAllCalls, QStringLiteral("2002"), QString(), 0, false},
                {3, KXCallFeatureService::SendAllCalls, QStringLiteral("2003"), QString(), 0, false}});
    settle();
    auto own = VQX3CallFeaturesMenuController::create(manager, QString(), {});
    auto bobs = VQX3CallFeaturesMenuController::create(manager, QStringLiteral("2002"), {});
    auto carols = VQX3CallFeaturesMenuController::create(manager, QStringLiteral("2003"), {});
    ASSERT_TRUE(bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls));

    bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->trigger();
    settle();
    EXPECT_TRUE(features().sendAllCalls(Alice, QStringLiteral("2002")));
    EXPECT_EQ(bobs->placeholderTitle(), QStringLiteral("Send All Calls"));
    EXPECT_TRUE(bobs->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    EXPECT_EQ(carols->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_FALSE(carols->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    EXPECT_EQ(own->placeholderTitle(), QStringLiteral("Select a feature..."));
    EXPECT_FALSE(own->menuItemViewForFeatureType(KXCallFeatureService::SendAllCalls)->isChecked());
    EXPECT_EQ(VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(4),
              QStringLiteral("VQX3EnhancedCallForwardngItem"));
    EXPECT_EQ(VQX3CallFeaturesMenuController::stringWithVQX3CallFeatureMenuItemType(9), QStringLiteral("Unknown"));
}
