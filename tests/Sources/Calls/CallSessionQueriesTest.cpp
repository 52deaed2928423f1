// The call session's answers that come from outside the call engine: the user's call
// features, the remote party's contact, and the desk-phone errors of shared control.

#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/CallSessionAnswers.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXControllableEndpoint.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallMenuFeatureIdentifiers.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "support/TestSupport.h"

namespace {

// The resets run in the destructor, so an ASSERT that leaves the test early still takes its
// answers down. Tests declare it first, which makes it the last local destroyed, after the session
// and whatever the installed answers refer to.
struct QueriesReset {
    ~QueriesReset() {
        CallSessionAnswers::reset<VQX3CallSessionHosts::CallFeatures>();
        CallSessionAnswers::reset<VQX3CallSessionHosts::Contacts>();
    }
};

// Extension allowed and pending, exclusion not allowed but on as the test says,
// automatic callback allowed, and the features the test lists.
struct TestCallFeatures final : VQX3CallSessionHosts::CallFeatures {
    // The object binds to the test's own variables and copies neither, so both must outlive every
    // query that reaches it.
    TestCallFeatures(const bool& exclusionOn, const QList<std::pair<int, int>>& features)
        : exclusionOn(exclusionOn), features(features) {}
    bool isExtendActiveCallAllowed() const override { return true; }
    bool isExtendActiveCallRequestPending() const override { return true; }
    bool isExclusionAllowed() const override { return false; }
    bool isExclusionEnabled() const override { return exclusionOn; }
    bool isAutomaticCallbackAllowed() const override { return true; }
    QList<std::pair<int, int>> availableFeatures() const override { return features; }
    // A reference lets the test flip its flag after the object is installed; a copy would freeze
    // the value at construction and defeat the check that queries are asked afresh.
    const bool& exclusionOn;
    const QList<std::pair<int, int>>& features;
};

} // namespace

using CallSessionQueriesTest = CallEngineTest;

TEST_F(CallSessionQueriesTest, TheCallMenusFeatureMapsAnswerEveryListedItemFromTheCallFeatures) {
    QueriesReset reset;
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    // Every item the menus refresh has its query; the states likewise.
    for (const QString& identifier : VQX3CallMenuFeatures::featuresToDisable()) {
        EXPECT_TRUE(VQX3CallMenuFeatures::featuresToDisableSelectorMap().count(identifier)) << identifier.toStdString();
    }
    for (const QString& identifier : VQX3CallMenuFeatures::featureStatesToUpdate()) {
        if (identifier != VQX3AddCollaborationFeatureIdentifier) { // shown, but no state of its own
            EXPECT_TRUE(VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap().count(identifier))
                << identifier.toStdString();
        }
    }
    // Each value in the map is a callable that takes the session, so the query runs again at every
    // call. The later expectations rely on this, because they change the features between two
    // calls of the same lambda.
    const auto enabled = [&](const QString& identifier) {
        return VQX3CallMenuFeatures::featuresToDisableSelectorMap().at(identifier)(*session);
    };
    const auto on = [&](const QString& identifier) {
        return VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap().at(identifier)(*session);
    };
    // Without the call-feature manager nothing is allowed or on.
    for (const QString& identifier : {VQX3ExtendCallFeatureIdentifier, VQX3ExclusionFeatureIdentifier,
                                      VQX3AutomaticCallbackFeatureIdentifier, VQX3CallParkFeatureIdentifier}) {
        // These checks have to come before the install below, since they show what the session
        // answers with no provider of call features in place.
        EXPECT_FALSE(enabled(identifier)) << identifier.toStdString();
    }
    bool exclusionOn = true;
    QList<std::pair<int, int>> features{{7, 1}, {2, 2}, {7, 2}};
    // The session already exists at this point: a provider installed later must still be picked up
    // by a running call.
    VQX3CallSessionHosts::install(std::make_shared<TestCallFeatures>(exclusionOn, features));
    EXPECT_TRUE(enabled(VQX3ExtendCallFeatureIdentifier));
    EXPECT_TRUE(on(VQX3ExtendCallFeatureIdentifier)) << "a pending extension shows on";
    // Allowed and on are separate answers. Exclusion is forbidden here but switched on, so its
    // item is disabled and still shows its state.
    EXPECT_FALSE(enabled(VQX3ExclusionFeatureIdentifier));
    EXPECT_TRUE(on(VQX3ExclusionFeatureIdentifier));
    EXPECT_TRUE(enabled(VQX3AutomaticCallbackFeatureIdentifier));
    // Pairs starting with 7 count as park. In {7, 1}, {2, 2}, {7, 2} the last of them ends in 2,
    // which enables the item; the pair starting with 2 plays no part.
    EXPECT_TRUE(enabled(VQX3CallParkFeatureIdentifier)) << "the last park feature is available";
    // Same two park pairs in the other order: the last is now {7, 1}, so the {7, 2} before it no
    // longer helps.
    features = {{7, 2}, {7, 1}};
    EXPECT_FALSE(enabled(VQX3CallParkFeatureIdentifier)) << "the last park feature decides";
    features = {{2, 2}};
    EXPECT_FALSE(enabled(VQX3CallParkFeatureIdentifier)) << "no park feature";
    exclusionOn = false;
    EXPECT_FALSE(on(VQX3ExclusionFeatureIdentifier)) << "asked afresh each time";
    session->endCall();
}

TEST_F(CallSessionQueriesTest, TheRemoteContactNamesTheCallAndEveryAnswerOfTheLookupIsAnnounced) {
    QueriesReset reset;
    struct Case {
        const char* name;
        // Three outcomes are kept apart: no value makes the lookup report an error, a null string
        // is a successful lookup without a name, and a text is a contact found.
        std::optional<QString> contactName; // nothing: the lookup fails
        bool contactNamesTheCall;
        int announcements;
    };
    const Case cases[] = {
        {"a contact", QStringLiteral("Dana Dunn"), true, 1},
        {"nobody found", QString(), false, 1},
        {"the lookup fails", std::nullopt, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList asked;
        // Each pass installs a new lookup whose lambda refers to that pass's locals. It answers
        // before returning, so the session must cope with a completion that runs inside its own
        // request.
        VQX3CallSessionHosts::install(
            CallSessionAnswers::contacts([&](const QString& address, VQX3CallSession::ContactResolution completion) {
                asked << address;
                if (!c.contactName) {
                    completion(std::nullopt, Error(KXErrorDomain, 1));
                } else {
                    completion(VQX3CallSession::ResolvedContact{*c.contactName, nullptr}, std::nullopt);
                }
            }));
        int announced = 0;
        // Observed before the call is placed, because the lookup answers at once and the
        // announcement may come while the call is still being started.
        auto token = NotificationCenter::defaultCenter().addObserver(VQX3CallDisplayNameChanged,
                                                                     [&](const Notification&) { ++announced; });
        auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
        ASSERT_TRUE(session);
        settle();
        // One call means one lookup; a repeated request would show up as a second address.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked.first().contains(AnswersNumber)) << "the number dialled";
        EXPECT_EQ(session->identity().remoteDisplayName() == QStringLiteral("Dana Dunn"), c.contactNamesTheCall);
        // Whatever the lookup says, the call keeps some name to show, also when nobody was found
        // or the lookup failed.
        EXPECT_FALSE(session->identity().remoteDisplayName().isEmpty());
        EXPECT_EQ(announced, c.announcements);
        session->endCall();
        // Lets the ended call's events drain before this pass's lambda targets go out of scope.
        settle();
    }
}

TEST_F(CallSessionQueriesTest, EveryDeskPhoneErrorIsShownWhereItsTableSays) {
    auto sharedControl = VQX3SharedControlManager::create(user->sharedControlService(), configFactory(),
                                                          VQX3ErrorCenter::sharedInstance());
    struct Row {
        int code;
        bool alert;
        qint64 errorCenterType; // 0: none
    };
    // 800 and 807 are alerts of their own, 802 and 805 offer to switch to the
    // computer, 806 only while connected; three codes have an error-center entry.
    const Row rows[] = {{800, true, 0},  {801, false, 0}, {802, true, 7},  {803, false, 0},
                        {804, false, 0}, {805, true, 8},  {806, false, 0}, {807, true, 0},
                        {808, false, 0}, {809, false, 0}, {810, false, 0}, {811, false, 9}};
    auto& alerts = VQX3AlertHandler::sharedInstance();
    auto& center = VQX3ErrorCenter::sharedInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        alerts.closeAllAlerts();
        // The failure is handed straight to the manager's callback, with no endpoint, so each code
        // is tested without a desk phone being connected. That is also why 806 shows no alert
        // here.
        sharedControl->sharedControlServiceDidFailToConnectToEndpoint(user->sharedControlService(), nullptr,
                                                                      Error(KXErrorDomain, row.code));
        settle();
        EXPECT_EQ(!alerts.openAlerts().isEmpty(), row.alert);
        // A row with 0 demands that all three entries are absent, while 802 demands type 7 and the
        // absence of the others. The loop closes alerts but does not clear the error center
        // itself, so 803 also checks that the entry from 802 is gone.
        for (qint64 type :
             {VQX3SharedControlManager::EndpointInUseErrorType, VQX3SharedControlManager::EndpointUnavailableErrorType,
              VQX3SharedControlManager::ConnectionLostErrorType}) {
            EXPECT_EQ(center.notification(type) != nullptr, type == row.errorCenterType) << type;
        }
    }
    alerts.closeAllAlerts();
    sharedControl.reset();
}

TEST_F(CallSessionQueriesTest, OnlyACallOnABridgedLineNamesTheLinesOwner) {
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_FALSE(session->identity().isBLACall());
    QStringList answers;
    // A null name is written out as "(null)" because Qt compares a null string equal to an empty
    // one. Collecting into a list also shows how often the handler ran.
    session->identity().resolveBridgedLineOwnerDisplayNameWithCompletionHandler(
        [&](const QString& name) { answers << (name.isNull() ? QStringLiteral("(null)") : name); });
    settle();
    EXPECT_EQ(answers, QStringList({QStringLiteral("(null)")})) << "answered once, with nothing";
    TestSupport::LogCapture log;
    // With an empty handler there is nobody to answer, so the request must end in a warning and
    // not in a call of the handler.
    session->identity().resolveBridgedLineOwnerDisplayNameWithCompletionHandler({});
    EXPECT_TRUE(log.contains(QStringLiteral("without specifying the completion handler"), KXULogLevel::Warn));
    session->endCall();
    settle();
}
