#include "Platform/VornuKexcore/Services/KXCallForwardingStatus.h"
#include "Platform/VornuKexcore/Services/KXEnhancedCallForwardingStatus.h"
#include "Platform/VornuKexcore/Services/KXFeatureStatusParameters.h"
#include "Sources/CallFeatures/VQX3CallForwardingStatus.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingStatus.h"
#include "Sources/CallFeatures/VQX3IncomingCallFeatureSet.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<KXFeatureStatusParameters> status(int type, int state, const QString& destination = QString()) {
    return std::make_shared<KXFeatureStatusParameters>(1, type, KXFeatureStatus(state), QStringLiteral("2002"),
                                                       destination, destination, QString(), false, nullptr, 0);
}

} // namespace

TEST(CallFeatureRecordsTest, AFeatureSetKeepsTheLatestStateOfItsFourFeatures) {
    VQX3IncomingCallFeatureSet set(QStringLiteral("2002"));
    EXPECT_FALSE(set.sendAllCallsFeature().available());
    set.updateFeatureStatus(status(2, 1, QStringLiteral("5000")), true);
    set.updateFeatureStatus(status(2, 2), false);
    EXPECT_FALSE(set.forwardAllCallsFeature().enabled()) << "the second update wins";
    EXPECT_FALSE(set.forwardAllCallsFeature().available());
    set.updateFeatureStatus(status(18, 1), true);
    EXPECT_TRUE(set.enhancedForwardCallsFeature().enabled());
    set.updateFeatureStatus(status(5, 1), true);
    EXPECT_EQ(set.featureForType(5), nullptr) << "QV900 is not a feature of another extension";
    EXPECT_FALSE(set.sendAllCallsFeature().enabled());
    EXPECT_FALSE(set.forwardBusyNoAnswerCallsFeature().enabled());
}

TEST(CallFeatureRecordsTest, AbsentAndEmptyTextsCompareAlike) {
    struct Case {
        const char* name;
        QString ours;
        QString theirs;
        bool flagsDiffer;
        bool equal;
    };
    const QList<Case> cases = {{"both absent", QString(), QString(), false, true},
                               {"absent and empty", QString(), QString(""), false, true},
                               {"same destination", "5000", "5000", false, true},
                               {"other destination", "5000", "5001", false, false},
                               {"other flags", QString(), QString(), true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VQX3CallForwardingStatus ours;
        ours.setEnabledForInternalCalls(true);
        ours.setDestinationForInternalCalls(c.ours);
        auto theirs = std::make_shared<KXCallForwardingStatus>(true, c.flagsDiffer, c.theirs, QString());
        EXPECT_EQ(ours.isEqualToKXCallForwardingStatus(theirs), c.equal);
    }

    auto off =
        std::make_shared<KXEnhancedCallForwardingStatus>(KXFeatureStatus::Off, QString(), nullptr, nullptr, nullptr);
    VQX3EnhancedCallForwardingStatus converted(off);
    EXPECT_FALSE(converted.featureEnabled());
    EXPECT_EQ(converted.kxsdkEnhancedCallForwardingStatus()->status(), KXFeatureStatus::Off);
    converted.setOwnerExtension(QString(""));
    converted.setFeatureEnabled(true);
    EXPECT_TRUE(converted.isEqualToKXEnhancedCallForwardingStatus(converted.kxsdkEnhancedCallForwardingStatus()));
    EXPECT_TRUE(converted.isEqualToKXEnhancedCallForwardingStatus(off)) << "the switch alone is not compared";
    converted.setOwnerExtension(QStringLiteral("2002"));
    EXPECT_FALSE(converted.isEqualToKXEnhancedCallForwardingStatus(off));
}
