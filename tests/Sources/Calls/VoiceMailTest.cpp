#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"

#include "support/TestSupport.h"

namespace {

class VoiceMailTestButton : public VQX3VoiceMailManagerUIDelegate {
public:
    void setVoiceMailControlState(bool waiting) override { states << waiting; }
    QList<bool> states;
};

} // namespace

class VoiceMailTest : public CallEngineTest {};

TEST_F(VoiceMailTest, MessageWaitingTurnsTheStateOnAndOff) {
    auto voiceMail =
        VQX3VoiceMailManager::create(user->voiceMessagingService(), TestSupport::defaultContainerCallsSession());
    auto button = std::make_shared<VoiceMailTestButton>();
    voiceMail->setUIdelegate(button);
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3VoiceMailNewMessageAvailable,
                                                                 [&](const Notification&) { ++posted; });
    mainWindow->hide(); // the user is elsewhere: the notification goes out
    server->setMessageWaiting(Alice, true, 2);
    ASSERT_TRUE(TestSupport::runUntil([&] { return voiceMail->messageWaiting(); }));
    EXPECT_EQ(voiceMail->messageWaitingString(), QStringLiteral("New messages"));
    EXPECT_EQ(posted, 1);
    server->setMessageWaiting(Alice, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !voiceMail->messageWaiting(); }));
    EXPECT_EQ(voiceMail->messageWaitingString(), QStringLiteral("No new messages"));
    EXPECT_EQ(button->states, QList<bool>({true, false}));
    EXPECT_EQ(posted, 1) << "no messages, no notification";
}

TEST_F(VoiceMailTest, TheServiceNumberWinsOverTheProvisionedOnes) {
    auto voiceMail =
        VQX3VoiceMailManager::create(user->voiceMessagingService(), TestSupport::defaultContainerCallsSession());
    configuration.insert(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("+4930800"));
    configuration.insert(QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber"), QStringLiteral("900"));
    EXPECT_EQ(voiceMail->voicemailNumberString(), QStringLiteral("900"));
    configuration.insert(QStringLiteral("sipConfiguration.enableMirrowel"), true);
    EXPECT_EQ(voiceMail->voicemailNumberString(), QStringLiteral("+4930800"));
    // The mailbox number the server hands out at registration.
    server->setVoicemailNumber(Alice, QStringLiteral("8000"));
    user->stop();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !user->isRegistered(); }));
    user->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return voiceMail->voicemailNumberString() == QStringLiteral("8000"); }));
}
