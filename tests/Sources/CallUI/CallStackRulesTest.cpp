// The call stack's decisions as plain functions: which row a call gets, the list's
// height, a row's content, the held row's gap, a dragged call's id and the drop alert.

#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallNotifications.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace R = VQX3CallStackRules;

TEST(CallStackRulesTest, TheRowFollowsTheNotificationAndWhatTheCallAlreadyHas) {
    using K = R::RowKind;
    using E = R::ExistingRow;
    using S = KXCallState;
    struct Case {
        const QString& notification;
        R::CallFacts facts;
        K row;
    };
    const Case cases[] = {
        {VQX3CallSessionManagerDidCreateCallNotification, {}, K::Plain},
        {VQX3IncomingCall, {.callState = S::Alerting, .canAutoAnswer = true}, K::None},
        {VQX3IncomingCall, {.callState = S::Alerting}, K::Plain},
        {VQX3CallDidStartNotification, {.existing = E::Plain}, K::None},
        {VQX3CallDidHoldNotification, {.callState = S::Held, .existing = E::Active}, K::Plain},
        {VQX3NotificationCallDidEstablish, {.callState = S::Established, .existing = E::Plain}, K::Active},
        {VQX3NotificationCallDidEstablish, {.callState = S::Established}, K::None},
        {VQX3NotificationCallDidEstablish, {.callState = S::Established, .canAutoAnswer = true}, K::Active},
        {VQX3NotificationCallDidEstablish, {.callState = S::Established, .sharedControlConnected = true}, K::Active},
        {VQX3CallDidUnholdNotification, {.callState = S::Established, .existing = E::Plain}, K::Active},
        {VQX3CallDidUnholdNotification,
         {.callState = S::Established, .callIsRemote = true, .existing = E::Active},
         K::Plain},
        {VQX3NotificationEscalationToConference, {.callState = S::Held, .existing = E::Plain}, K::None},
        {VQX3NotificationEscalationToConference, {.callState = S::Established, .existing = E::Plain}, K::Active},
        {VQX3NotificationCallTransferDidFail,
         {.callState = S::Established, .isBLACall = true, .existing = E::Active},
         K::Active},
        {VQX3TCCallDidStartNotification, {.otherPhoneActive = true}, K::Active},
        {VQX3CallDidEndNotification, {.existing = E::Plain}, K::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::rowForNotification(c.notification, c.facts), c.row)
            << c.notification.toStdString() << " existing " << int(c.facts.existing);
    }
}

TEST(CallStackRulesTest, TheListIsAsHighAsItsRowsUpToTwoBridgedLineRows) {
    EXPECT_EQ(R::listHeight({}, 2), 0);
    EXPECT_EQ(R::listHeight({108}, 2), 110);
    EXPECT_EQ(R::listHeight({44, 0}, 2), 49) << "a row of no height counts as 1";
    EXPECT_EQ(R::listHeight({137, 73, 73}, 2), 214) << "capped at 2 x spacing + 210";
}

TEST(CallStackRulesTest, TheContentFollowsTheCallsStateAndDirection) {
    using C = R::Content;
    struct Case {
        bool remote, incoming;
        KXCallState state;
        C content;
        bool unexpected;
    };
    using S = KXCallState;
    const Case cases[] = {
        {true, false, S::Established, C::Remote, false},         {true, true, S::Alerting, C::Incoming, false},
        {true, false, S::Alerting, C::Outgoing, true},           {false, true, S::RemoteAlerting, C::Incoming, false},
        {false, false, S::Established, C::Outgoing, false},      {false, false, S::Held, C::OnHold, false},
        {false, false, S::Transferring, C::Transferring, false}, {false, true, S::Ignored, C::Ignored, false},
        {false, false, S::Failed, C::Outgoing, false},           {false, false, S::Ending, C::Outgoing, true},
    };
    for (const Case& c : cases) {
        bool unexpected = false;
        EXPECT_EQ(R::contentForCall(c.remote, c.incoming, c.state, &unexpected), c.content) << int(c.state);
        EXPECT_EQ(unexpected, c.unexpected) << int(c.state);
    }
    EXPECT_EQ(R::holdGap(266), 20);
    EXPECT_EQ(R::holdGap(346), 40);
    EXPECT_EQ(R::holdGap(186), 0);
}

TEST(CallStackRulesTest, ADraggedCallIsTakenOnlyFromThisProgramAndOnlyAsEightBytes) {
    QMimeData data;
    data.setData(R::CallIdPasteboardType, R::encodedCallId(0x1234567890LL));
    EXPECT_EQ(R::draggedCallId(&data, true), 0x1234567890LL);
    EXPECT_FALSE(R::draggedCallId(&data, false)) << "another program's drag";
    data.setData(R::CallIdPasteboardType, QByteArray("1234567"));
    EXPECT_FALSE(R::draggedCallId(&data, true)) << "seven bytes";
    data.setData(R::CallIdPasteboardType, QByteArray(9, 'x'));
    EXPECT_FALSE(R::draggedCallId(&data, true)) << "nine bytes";
    EXPECT_FALSE(R::draggedCallId(nullptr, true));
}

TEST(CallStackRulesTest, TheDropAlertOffersWhatIsAllowedAndSaysWhichButtonDoesIt) {
    const auto both = R::dropAlert(true, true, QStringLiteral("Ann"), QStringLiteral("Ben"));
    EXPECT_EQ(both.message, QStringLiteral("Do you want to merge the calls or transfer Ann with Ben?"));
    EXPECT_EQ(both.buttons, QStringList({"MERGE", "TRANSFER", "CANCEL"}));
    EXPECT_EQ(both.mergeIndex, 0);
    EXPECT_EQ(both.transferIndex, 1);
    const auto transfer = R::dropAlert(true, false, QStringLiteral("Ann"), QStringLiteral("Ben"));
    EXPECT_EQ(transfer.message, QStringLiteral("Do you want to transfer the call Ann to Ben?"));
    EXPECT_EQ(transfer.buttons, QStringList({"TRANSFER", "CANCEL"}));
    EXPECT_EQ(transfer.mergeIndex, -1);
    EXPECT_EQ(transfer.transferIndex, 0);
    const auto merge = R::dropAlert(false, true, QStringLiteral("Ann"), QStringLiteral("Ben"));
    EXPECT_EQ(merge.buttons, QStringList({"MERGE", "CANCEL"}));
    EXPECT_EQ(merge.mergeIndex, 0);
    const auto neither = R::dropAlert(false, false, QStringLiteral("Ann"), QStringLiteral("Ben"));
    EXPECT_EQ(neither.buttons, QStringList({"Dismiss"}));
    EXPECT_EQ(neither.mergeIndex, -1);
    EXPECT_EQ(neither.transferIndex, -1);
}

// The rows' texts keep the theme keys they are drawn in wherever those read on the
// rows' background, in both appearances, and take the fallback only where they do not.
TEST(CallStackRulesTest, RowTextsKeepTheirKeysWhereTheyReadAndStayReadableInBothThemes) {
    using A = VQX3ColorExtension::Appearance;
    EXPECT_DOUBLE_EQ(R::contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(R::contrastRatio(QColor(0x1E2935), QColor(0x1E2935)), 1.0);
    const auto colour = [](const char* key, A look) {
        return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key), look);
    };
    struct Case {
        const char* key;
        const char* fallback;
        A look;
        const char* expected;
    };
    const Case cases[] = {
        {"VQX3White", "VQX3DefaultTextFieldTextColor", A::Light, "VQX3White"},
        {"VQX3LightBlue", "VQX3BlueGray", A::Light, "VQX3LightBlue"},
        {"VQX3DefaultTextFieldTextColor", "VQX3White", A::Light, "VQX3White"},
        {"VQX3White", "VQX3DefaultTextFieldTextColor", A::Dark, "VQX3DefaultTextFieldTextColor"},
        {"VQX3LightBlue", "VQX3BlueGray", A::Dark, "VQX3BlueGray"},
        {"VQX3DefaultTextFieldTextColor", "VQX3White", A::Dark, "VQX3DefaultTextFieldTextColor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.look == A::Dark ? " dark" : " light"));
        const QColor shown = R::rowTextColor(QString::fromLatin1(c.key), QString::fromLatin1(c.fallback), c.look);
        EXPECT_EQ(shown, colour(c.expected, c.look));
        EXPECT_GE(R::contrastRatio(shown, colour("VQX3CallStackItemBackgroundColor", c.look)),
                  R::ReadableRowTextContrast);
    }
}
