/*
 * Exercises the feature items, which carry the state and the actions of the panel's rows, against
 * the simulated server. The tests put server state in place, let it settle, build an item through
 * the static factories of VQX3CallFeatureItem and compare what the item reports with what the
 * server holds and how many requests it counted. A recording delegate catches pushes to the row,
 * and a completion probe catches how a request ended.
 */
#include "CallFeaturesFixture.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/CallFeatures/VQX3BusyIndicatorCallFeatureItem.h"
#include "Sources/CallFeatures/VQX3CallFeatureItem.h"
#include "Sources/CallFeatures/VQX3CallFeatureItemViewDelegate.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3HuntGroupCallFeatureItem.h"

using Request = SimulatedCallFeatures::Request;

namespace {

// Takes the place of a row view. It keeps counts and statuses instead of drawing, so a test can
// show that an update stayed away as well as that one came.
class RowRecorder : public VQX3CallFeatureItemViewDelegate {
public:
    int updates = 0;
    QList<std::shared_ptr<KXFeatureStatusParameters>> pickupStates;
    void updateFeatureState() override { ++updates; }
    void updateCallPickUpFeature(const std::shared_ptr<KXFeatureStatusParameters>& status) override {
        pickupStates << status;
    }
};

// Counts the calls of a completion and keeps the last error.
struct CompletionProbe {
    int calls = 0;
    std::optional<Error> error;
    // The handler holds a pointer to this probe, so the probe has to outlive the request; the
    // tests settle before it leaves scope. A success resets the error to empty, and a count of 1
    // shows that the completion ran neither twice nor not at all.
    VQX3CallFeatureItem::Completion handler() {
        return [this](const std::optional<Error>& e) {
            ++calls;
            error = e;
        };
    }
};

} // namespace

TEST_F(CallFeaturesTest, OnlyTheFiveFixedFeaturesMakeItemsByType) {
    for (qint64 type : {8, 9, 11, 12, 16}) {
        auto item = VQX3CallFeatureItem::callFeatureItemWithType(manager, type);
        ASSERT_TRUE(item) << type;
        EXPECT_EQ(item->featureType(), type);
        EXPECT_FALSE(item->title().isEmpty());
    }
    // An unsupported type yields an empty pointer, so a caller has to test the result before using
    // it.
    for (qint64 type : {0, 1, 19, 20, 21, 23}) {
        EXPECT_FALSE(VQX3CallFeatureItem::callFeatureItemWithType(manager, type)) << type;
    }
    EXPECT_TRUE(VQX3CallFeatureItem::callFeatureItemWithType(manager, 11)->isCallPickUpCapabilityAllowed());
}

TEST_F(CallFeaturesTest, UnparkBringsTheParkedCallBackOnceAndARefusalReachesTheCaller) {
    provision({KXCallFeatureService::CallUnpark});
    auto calls = std::make_shared<CreatedCalls>();
    user->callService()->setDelegate(calls);
    auto unpark = VQX3CallFeatureItem::callFeatureItemWithType(manager, 8);

    features().parkCall(QStringLiteral("alice"), QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"));
    CompletionProbe probe;
    unpark->unparkCallAtExtension(QStringLiteral(" "), probe.handler());
    settle();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.error);
    ASSERT_EQ(calls->created.size(), 1) << "a blank extension unparks on the own line";
    EXPECT_EQ(calls->created.first()->state(), KXCallState::Established);
    EXPECT_FALSE(features().hasParkedCall(QStringLiteral("alice")));

    features().parkCall(QStringLiteral("2002"), QStringLiteral("dave@elsewhere.test"), QStringLiteral("Dave"));
    CompletionProbe refused;
    // The third character is the letter o and not a zero, so the text fails the extension check
    // before a request is made.
    unpark->unparkCallAtExtension(QStringLiteral("20o2"), refused.handler());
    settle();
    EXPECT_EQ(refused.calls, 1);
    EXPECT_TRUE(refused.error) << "not an extension";
    // The count is still the 1 left by the blank-extension unpark above.
    EXPECT_EQ(features().requestCount(Alice, Request::Unpark), 1) << "nothing was sent";

    // This time the extension is well formed and the server refuses it. The error code reaches the
    // completion unchanged, and the call stays parked.
    features().setRequestFailure(Alice, Request::Unpark, KXErrorRejected);
    CompletionProbe failed;
    unpark->unparkCallAtExtension(QStringLiteral("2002"), failed.handler());
    settle();
    EXPECT_EQ(failed.calls, 1);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code(), KXErrorRejected);
    EXPECT_TRUE(features().hasParkedCall(QStringLiteral("2002")));
    EXPECT_EQ(openAlerts(), 0) << "the row shows the alert";
}

TEST_F(CallFeaturesTest, AnAutodialLabelIsEditedAndItsFixedNumberKept) {
    features().setAutodials(Alice, {{4, QStringLiteral("Reception"), QStringLiteral("100"), false}});
    settle();
    auto autodials = manager->autodials();
    ASSERT_EQ(autodials.size(), 1);
    auto item = VQX3CallFeatureItem::autodialCallFeatureItem(manager, autodials.first());
    EXPECT_TRUE(item->isTitleEditable());
    EXPECT_FALSE(item->isNumberStringEditable());

    CompletionProbe probe;
    // The number argument has no effect on an item whose number is fixed: 999 goes in, and both
    // the item and the server still hold 100 afterwards.
    item->updateFeatureItemWithTitle(QStringLiteral("Front desk"), QStringLiteral("999"), probe.handler());
    settle();
    EXPECT_EQ(probe.calls, 1);
    EXPECT_FALSE(probe.error);
    EXPECT_EQ(item->title(), QStringLiteral("Front desk"));
    EXPECT_EQ(item->numberString(), QStringLiteral("100"));
    EXPECT_EQ(features().autodials(Alice).first().label, QStringLiteral("Front desk"));
    EXPECT_EQ(features().autodials(Alice).first().extension, QStringLiteral("100"));

    // The next update is refused, so the title has to remain the last one the server accepted and
    // not the one asked for.
    features().setRequestFailure(Alice, Request::UpdateAutodial, KXErrorRejected);
    CompletionProbe failed;
    item->updateFeatureItemWithTitle(QStringLiteral("Lobby"), QString(), failed.handler());
    settle();
    EXPECT_EQ(failed.calls, 1);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(item->title(), QStringLiteral("Front desk")) << "unchanged after a refusal";
}

TEST_F(CallFeaturesTest, AHuntGroupBusyPositionTogglesAndFollowsItsOwnGroup) {
    // Button 1 covers group 7 and has no label, so its title is built from the group number.
    // Button 2 covers group 8 and is labelled Sales.
    features().setFeatureButtons(
        Alice, {{1, KXCallFeatureService::HuntGroupBusyPosition, QString(), QString(), 7, false},
                {2, KXCallFeatureService::HuntGroupBusyPosition, QString(), QStringLiteral("Sales"), 8, false}});
    settle();
    const auto groups = manager->huntGroups();
    ASSERT_EQ(groups.size(), 2);
    // The cast is unchecked and relies on the factory building the hunt group class for a hunt
    // group button; isBusy and the status change are reached through it.
    auto seven = std::static_pointer_cast<VQX3HuntGroupCallFeatureItem>(
        VQX3CallFeatureItem::huntGroupsCallFeatureItem(manager, groups.at(0)));
    auto row = std::make_shared<RowRecorder>();
    seven->setDelegate(row);
    EXPECT_EQ(seven->title(), QStringLiteral("Hunt Group 7"));
    EXPECT_FALSE(seven->isBusy());

    // Empty until the completion runs, which tells a completion that never came from one that
    // reported false.
    std::optional<bool> success;
    seven->huntGroupChangeStatusOnCompletion([&](bool ok) { success = ok; });
    settle();
    ASSERT_TRUE(success);
    EXPECT_TRUE(*success);
    EXPECT_TRUE(seven->isBusy());
    EXPECT_EQ(features().huntGroupStatus(Alice, 7), 1);
    EXPECT_EQ(seven->stateImage(), QStringLiteral("checkbox-orange-on"));

    // Taken after the row's own change has settled, so a difference later on could come only from
    // what happens to group 8.
    const int updates = row->updates;
    auto eight = VQX3CallFeatureItem::huntGroupsCallFeatureItem(manager, groups.at(1));
    std::optional<bool> other;
    eight->huntGroupChangeStatusOnCompletion([&](bool ok) { other = ok; });
    settle();
    EXPECT_TRUE(seven->isBusy());
    EXPECT_EQ(row->updates, updates) << "another group's change does not reach this row";

    features().setRequestFailure(Alice, Request::HuntGroupBusyPosition, KXErrorRejected);
    // success still holds true from the first toggle, so reading false below also shows that this
    // second completion ran.
    seven->huntGroupChangeStatusOnCompletion([&](bool ok) { success = ok; });
    settle();
    EXPECT_FALSE(*success);
    EXPECT_TRUE(seven->isBusy());
}

TEST_F(CallFeaturesTest, ABusyLampFollowsItsOwnButtonOnly) {
    features().setBusyIndicators(Alice, {{1, QStringLiteral("2002"), false}, {2, QStringLiteral("2003"), false}});
    settle();
    const auto indicators = manager->busyIndicators();
    ASSERT_EQ(indicators.size(), 2);
    auto lamp = std::static_pointer_cast<VQX3BusyIndicatorCallFeatureItem>(
        VQX3CallFeatureItem::busyIndicatorCallFeatureItem(manager, indicators.at(0)));
    auto row = std::make_shared<RowRecorder>();
    lamp->setDelegate(row);
    EXPECT_EQ(lamp->stateTitle(), QStringLiteral("Idle"));

    // The other button's extension changes first. The count of 0 then shows that the lamp filters
    // by extension, and the count of 1 after the next change shows that it does listen.
    features().setExtensionBusy(QStringLiteral("2003"), true);
    settle();
    EXPECT_EQ(row->updates, 0);
    features().setExtensionBusy(QStringLiteral("2002"), true);
    settle();
    EXPECT_EQ(row->updates, 1);
    EXPECT_TRUE(lamp->isBusy());
    EXPECT_EQ(lamp->stateImage(), QStringLiteral("presence-on-a-call"));
}

TEST_F(CallFeaturesTest, PickupTextsAreTrimmedAndDigitsOnly) {
    provision({KXCallFeatureService::ExtendedGroupCallPickup, KXCallFeatureService::DirectedCallPickup});
    auto extended = VQX3CallFeatureItem::callFeatureItemWithType(manager, 12);
    auto directed = VQX3CallFeatureItem::callFeatureItemWithType(manager, 16);
    // sent says whether the text should cost a request. " 12 " is trimmed to 12 and goes out,
    // while "20 02" keeps its inner blank and is refused. A blank text is refused here too, unlike
    // for unpark, where it means the own line.
    struct Case {
        std::shared_ptr<VQX3CallFeatureItem> item;
        QString text;
        Request request;
        bool sent;
    };
    const QList<Case> cases = {{extended, QStringLiteral("12a"), Request::PickupCallForGroup, false},
                               {extended, QStringLiteral("abc"), Request::PickupCallForGroup, false},
                               {extended, QStringLiteral(" 12 "), Request::PickupCallForGroup, true},
                               {directed, QStringLiteral("  "), Request::PickupCallAtExtension, false},
                               {directed, QStringLiteral("20 02"), Request::PickupCallAtExtension, false},
                               {directed, QStringLiteral(" 2002 "), Request::PickupCallAtExtension, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The cases share one account and its counters, so each is measured as a difference: the
        // second text sent for a request type must not be charged with the first.
        const int before = features().requestCount(Alice, c.request);
        CompletionProbe probe;
        c.item->pickupCallWithExtension(c.text, probe.handler());
        settle();
        // A refused text and a request that finds no call both end in one completion with an
        // error, so the request count is what tells them apart.
        EXPECT_EQ(probe.calls, 1);
        EXPECT_TRUE(probe.error) << "nothing rings there either way";
        EXPECT_EQ(features().requestCount(Alice, c.request) - before, c.sent ? 1 : 0);
    }
}

TEST_F(CallFeaturesTest, ThePickupItemHearsTheGroupsPickupAlertOnly) {
    auto pickup = VQX3CallFeatureItem::callFeatureItemWithType(manager, 11);
    auto row = std::make_shared<RowRecorder>();
    pickup->setDelegate(row);
    SimulatedPickupAlert alert;
    alert.callId = QStringLiteral("c1");
    features().sendPickupAlert(Alice, alert);
    settle();
    ASSERT_EQ(row->pickupStates.size(), 1);
    EXPECT_EQ(row->pickupStates.first()->status(), KXFeatureStatus::Alerting);
    // The notification carries a feature type. It names 12, the extended pickup, while the item
    // under test has type 11, so the list must stay at one status.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureDidChangeCallPickupAlertStatusNotification, qint64(12));
    EXPECT_EQ(row->pickupStates.size(), 1);
}
