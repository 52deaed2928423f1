// The call stack's decisions as plain functions: which row a call gets, the list's
// height, a row's content, the held row's gap, a dragged call's id and the drop alert.

#include "Sources/CallUI/VQX3CallStackRules.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace R = VQX3CallStackRules;

TEST(CallStackRulesTest, TheRowFollowsTheNotificationAndWhatTheCallAlreadyHas) {
    using K = R::RowKind;
    using E = R::ExistingRow;
    struct Case {
        const char* notification;
        R::CallFacts facts;
        K row;
    };
    const Case cases[] = {
        {"VQX3CallSessionManagerDidCreateCallNotification", {}, K::Plain},
        {"VQX3IncomingCall", {.callState = 2, .canAutoAnswer = true}, K::None},
        {"VQX3IncomingCall", {.callState = 2}, K::Plain},
        {"VQX3CallDidStartNotification", {.existing = E::Plain}, K::None},
        {"VQX3CallDidHoldNotification", {.callState = 6, .existing = E::Active}, K::Plain},
        {"VQX3NotificationCallDidEstablish", {.callState = 4, .existing = E::Plain}, K::Active},
        {"VQX3NotificationCallDidEstablish", {.callState = 4}, K::None},
        {"VQX3NotificationCallDidEstablish", {.callState = 4, .canAutoAnswer = true}, K::Active},
        {"VQX3NotificationCallDidEstablish", {.callState = 4, .sharedControlConnected = true}, K::Active},
        {"VQX3CallDidUnholdNotification", {.callState = 4, .existing = E::Plain}, K::Active},
        {"VQX3CallDidUnholdNotification", {.callState = 4, .callIsRemote = true, .existing = E::Active}, K::Plain},
        {"VQX3NotificationEscalationToConference", {.callState = 6, .existing = E::Plain}, K::None},
        {"VQX3NotificationEscalationToConference", {.callState = 4, .existing = E::Plain}, K::Active},
        {"VQX3NotificationCallTransferDidFail", {.callState = 4, .isBLACall = true, .existing = E::Active}, K::Active},
        {"VQX3TCCallDidStartNotification", {.otherPhoneActive = true}, K::Active},
        {"VQX3CallDidEndNotification", {.existing = E::Plain}, K::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(R::rowForNotification(QString::fromLatin1(c.notification), c.facts), c.row)
            << c.notification << " existing " << int(c.facts.existing);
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
        int state;
        C content;
        bool unexpected;
    };
    const Case cases[] = {
        {true, false, 4, C::Remote, false},        {true, true, 2, C::Incoming, false},
        {true, false, 2, C::Outgoing, true},       {false, true, 3, C::Incoming, false},
        {false, false, 4, C::Outgoing, false},     {false, false, 6, C::OnHold, false},
        {false, false, 9, C::Transferring, false}, {false, true, 11, C::Ignored, false},
        {false, false, 12, C::Outgoing, false},    {false, false, 13, C::Outgoing, true},
    };
    for (const Case& c : cases) {
        bool unexpected = false;
        EXPECT_EQ(R::contentForCall(c.remote, c.incoming, c.state, &unexpected), c.content) << c.state;
        EXPECT_EQ(unexpected, c.unexpected) << c.state;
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
