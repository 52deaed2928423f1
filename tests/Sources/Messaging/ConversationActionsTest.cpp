#include "ConversationFixture.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {
std::shared_ptr<VQX3Contact> contactWithIM(const QString& address) {
    KXContactData data;
    data.contactId = address;
    data.displayName = address.section(QLatin1Char('@'), 0, 0);
    data.IMAddresses = {KXContactIMAddressField{address, QStringLiteral("work")}};
    return VQX3Contact::create(KXContact::create(data), false);
}

QStringList bodies(const std::vector<std::shared_ptr<KXMessage>>& messages) {
    QStringList result;
    for (const auto& message : messages) {
        result.append(message->body());
    }
    return result;
}
} // namespace

using ConversationActionsTest = ConversationFixture;

// Newer pages follow the newest loaded message, as after the window around a found
// message: 15 at a time, once per anchor until a page fails.
TEST_F(ConversationActionsTest, PagesNewerMessagesOncePerAnchorUntilAFailure) {
    auto conversation = conversationFromBob({}, 100);
    ASSERT_TRUE(conversation);
    auto view = std::make_shared<ConversationViewRecorder>();
    conversation->setMessagingDelegate(view);
    ASSERT_EQ(conversation->messagesArray().size(), 15u); // Message 85 to 99
    const auto stored = server().conversation(conversation->conversationId())->messages;
    auto kx = conversation->conversation();
    conversation->searchMessagesResultForMessage(kx->messageWithId(stored.at(40).messageId));
    ASSERT_TRUE(runUntil([&] { return !conversation->startLoadingSearchMessages(); }));
    ASSERT_EQ(conversation->messagesArray().size(), 21u); // Message 30 to 50
    processEvents();

    const auto anchor = conversation->messagesArray().front();
    conversation->fetchMessagesLaterThanMessage(anchor, 15);
    conversation->fetchMessagesLaterThanMessage(anchor, 15);
    conversation->fetchMessagesLaterThanMessage(nullptr, 15);
    EXPECT_EQ(view->loadingAfter, 1);
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 36u; }));
    processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 36u);
    const auto shown = bodies(conversation->messagesArray());
    EXPECT_TRUE(shown.contains(QStringLiteral("Message 51")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Message 65")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Message 66")));
    const auto& messages = conversation->messagesArray();
    for (size_t i = 1; i < messages.size(); ++i) {
        ASSERT_GT(messages[i - 1]->receivedDate(), messages[i]->receivedDate()) << i;
    }

    // A failed page frees its anchor.
    server().setFailure(SimulatedMessagingOperation::Retrieve, KXErrorTimeout);
    const auto second = conversation->messagesArray().front();
    conversation->fetchMessagesLaterThanMessage(second, 15);
    processEvents(10);
    EXPECT_EQ(conversation->messagesArray().size(), 36u);
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    conversation->fetchMessagesLaterThanMessage(second, 15);
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 51u; }));
    EXPECT_EQ(view->loadingAfter, 3);
}

// An older page is loading from its request until the next retrieval completes; the
// whole history is in once the oldest loaded message was paged from and nothing came.
TEST_F(ConversationActionsTest, AnOlderPageLoadsUntilTheNextRetrievalCompletesAndThenTheHistoryIsWhole) {
    auto conversation = conversationFromBob({}, 20);
    ASSERT_TRUE(conversation);
    auto view = std::make_shared<ConversationViewRecorder>();
    conversation->setMessagingDelegate(view);
    ASSERT_EQ(conversation->messagesArray().size(), 15u);
    EXPECT_FALSE(conversation->historicalMessagesDownloaded()) << "a short first load is no older page";
    EXPECT_FALSE(conversation->hasDownloadedWholeHistory());

    conversation->fetchMessagesEarlierThanLastMessage();
    EXPECT_TRUE(conversation->historicalMessagesDownloaded());
    EXPECT_FALSE(conversation->hasDownloadedWholeHistory());
    ASSERT_TRUE(runUntil([&] { return !conversation->historicalMessagesDownloaded(); }));
    EXPECT_EQ(conversation->messagesArray().size(), 20u);
    EXPECT_FALSE(conversation->hasDownloadedWholeHistory()) << "the new oldest message was not paged from";
    conversation->fetchMessagesEarlierThanLastMessage();
    EXPECT_TRUE(conversation->historicalMessagesDownloaded());
    ASSERT_TRUE(runUntil([&] { return !conversation->historicalMessagesDownloaded(); }));
    EXPECT_EQ(conversation->messagesArray().size(), 20u);
    EXPECT_TRUE(conversation->hasDownloadedWholeHistory());
    conversation->fetchMessagesEarlierThanLastMessage();
    EXPECT_FALSE(conversation->historicalMessagesDownloaded()) << "each anchor is paged from once";
    EXPECT_EQ(view->loadingBefore, 2);

    // The window around a found message asks for older messages too; a newer page does not.
    const auto stored = server().conversation(conversation->conversationId())->messages;
    conversation->searchMessagesResultForMessage(conversation->conversation()->messageWithId(stored.at(3).messageId));
    EXPECT_TRUE(conversation->historicalMessagesDownloaded());
    ASSERT_TRUE(runUntil([&] { return !conversation->startLoadingSearchMessages(); }));
    EXPECT_FALSE(conversation->historicalMessagesDownloaded());
    processEvents();
    conversation->fetchMessagesLaterThanMessage(conversation->messagesArray().front(), 15);
    EXPECT_FALSE(conversation->historicalMessagesDownloaded());
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 20u; }));

    // A failure frees the anchors: the history may be paged again.
    server().setFailure(SimulatedMessagingOperation::Retrieve, KXErrorTimeout);
    conversation->fetchMessagesLaterThanMessage(conversation->messagesArray().back(), 15);
    processEvents(10);
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    EXPECT_FALSE(conversation->historicalMessagesDownloaded());
    EXPECT_FALSE(conversation->hasDownloadedWholeHistory());
}

TEST_F(ConversationActionsTest, ASubjectChangeBecomesTheNameAndARefusalIsShown) {
    auto conversation = conversationFromBob({carol});
    ASSERT_TRUE(conversation);
    auto view = std::make_shared<ConversationViewRecorder>();
    conversation->setMessagingDelegate(view);
    ASSERT_TRUE(conversation->canChangeSubject());

    conversation->changecConversationSubject(QStringLiteral("Plans"));
    ASSERT_TRUE(runUntil([&] { return conversation->messagingConversationName() == QStringLiteral("Plans"); }));
    EXPECT_EQ(server().conversation(conversation->conversationId())->subject, QStringLiteral("Plans"));
    ASSERT_TRUE(runUntil([&] { return !view->subjects.isEmpty(); }));
    EXPECT_EQ(view->subjects, QStringList{QStringLiteral("Plans")});
    ASSERT_TRUE(runUntil([&] { return !conversation->messagesArray().empty(); }));
    EXPECT_EQ(conversation->messagesArray().front()->type(), KXMessageType::SubjectChanged);
    EXPECT_EQ(conversation->messagesArray().front()->subject(), QStringLiteral("Plans"));
    EXPECT_TRUE(shownErrors.isEmpty());

    server().setFailure(SimulatedMessagingOperation::ChangeSubject, KXErrorNotAllowed);
    conversation->changecConversationSubject(QStringLiteral("Other"));
    ASSERT_TRUE(runUntil([&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QList<qint64>{KXErrorNotAllowed});
    EXPECT_EQ(conversation->messagingConversationName(), QStringLiteral("Plans"));
    EXPECT_EQ(server().conversation(conversation->conversationId())->subject, QStringLiteral("Plans"));
}

TEST_F(ConversationActionsTest, TheServerAddsByAddressEvenWhenContactsAreGiven) {
    auto conversation = conversationFromBob();
    ASSERT_TRUE(conversation);
    auto view = std::make_shared<ConversationViewRecorder>();
    conversation->setMessagingDelegate(view);
    QList<std::shared_ptr<KXMessagingParticipant>> added;
    bool answered = false;
    conversation->addParticipantsWithAddresses(
        {carol}, {contactWithIM(QStringLiteral("dave@demo.lorimel.test"))},
        [&](const QList<std::shared_ptr<KXMessagingParticipant>>& participants, const std::optional<Error>& error) {
            added = participants;
            answered = !error;
        });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first()->address(), carol);
    EXPECT_EQ(server().conversation(conversation->conversationId())->participants, (QStringList{bob, alice, carol}));
    ASSERT_TRUE(runUntil([&] { return view->participantChanges > 0; }));
    EXPECT_TRUE(conversation->isActiveParticipantForAddress(carol));
    EXPECT_TRUE(shownErrors.isEmpty());

    // A refused request is shown once and handed on.
    server().setFailure(SimulatedMessagingOperation::AddParticipants, KXErrorNotAllowed);
    std::optional<Error> refusal;
    conversation->addParticipantsWithAddresses(
        {QStringLiteral("erin@demo.lorimel.test")}, {},
        [&](const auto&, const std::optional<Error>& error) { refusal = error; });
    ASSERT_TRUE(runUntil([&] { return refusal.has_value(); }));
    EXPECT_EQ(refusal->code(), KXErrorNotAllowed);
    EXPECT_EQ(shownErrors, QList<qint64>{KXErrorNotAllowed});
}

TEST_F(ConversationActionsTest, TheCloudAddsContactsOneByOneAndReportsAFailureInTheMiddle) {
    auto conversation = conversationFromBob({}, 0, 1);
    ASSERT_TRUE(conversation);
    ASSERT_EQ(conversation->providerType(), 1u);
    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    const QString erin = QStringLiteral("erin@demo.lorimel.test");
    const QString frank = QStringLiteral("frank@demo.lorimel.test");
    server().setParticipantRefused(erin, KXErrorUserNotFound);

    QStringList added;
    std::optional<Error> outcome;
    bool answered = false;
    conversation->addParticipantsWithAddresses(
        {QStringLiteral("ignored@demo.lorimel.test")}, {contactWithIM(dave), contactWithIM(erin), contactWithIM(frank)},
        [&](const QList<std::shared_ptr<KXMessagingParticipant>>& participants, const std::optional<Error>& error) {
            for (const auto& participant : participants) {
                added.append(participant->address());
            }
            outcome = error;
            answered = true;
        });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    // All three were asked for in order; the one refused in the middle is reported.
    EXPECT_EQ(added, (QStringList{dave, frank}));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->code(), KXErrorUserNotFound);
    EXPECT_EQ(shownErrors, QList<qint64>{KXErrorUserNotFound});
    EXPECT_EQ(server().conversation(conversation->conversationId())->participants,
              (QStringList{bob, alice, dave, frank}));
}

TEST_F(ConversationActionsTest, ReadMarkingAsksOnceAtATimeAndShowsAtMostThreeFailuresInARow) {
    auto conversation = conversationFromBob({}, 3);
    ASSERT_TRUE(conversation);
    auto view = std::make_shared<ConversationViewRecorder>();
    conversation->setMessagingDelegate(view);
    server().setFailure(SimulatedMessagingOperation::MarkRead, KXErrorTimeout);

    conversation->markAllContentAsRead();
    EXPECT_TRUE(conversation->markingAllContentAsRead());
    conversation->markAllContentAsRead(); // still under way: not asked again
    ASSERT_TRUE(runUntil([&] { return !conversation->markingAllContentAsRead(); }));
    processEvents();
    EXPECT_EQ(shownErrors.size(), 1);
    for (int i = 0; i < 3; ++i) {
        conversation->markAllContentAsRead();
        ASSERT_TRUE(runUntil([&] { return !conversation->markingAllContentAsRead(); }));
    }
    EXPECT_EQ(shownErrors.size(), 3);
    EXPECT_EQ(conversation->numberOfRetriesAfterMarkAllReadError(), 3);

    server().setFailure(SimulatedMessagingOperation::MarkRead, 0);
    conversation->markAllContentAsRead();
    ASSERT_TRUE(runUntil([&] { return view->markedRead == 1; }));
    EXPECT_EQ(conversation->numberOfRetriesAfterMarkAllReadError(), 0);
    EXPECT_EQ(conversation->unreadMessageCount(), 0);

    // Nothing unread: no request at all.
    server().setFailure(SimulatedMessagingOperation::MarkRead, KXErrorTimeout);
    conversation->markAllContentAsRead();
    EXPECT_FALSE(conversation->markingAllContentAsRead());

    // A new message, and after the success a failure is shown again.
    ASSERT_EQ(server().postMessage(conversation->conversationId(), bob, QStringLiteral("More"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return conversation->unreadMessageCount() == 1; }));
    conversation->markAllContentAsRead();
    ASSERT_TRUE(runUntil([&] { return shownErrors.size() == 4; }));
}

TEST_F(ConversationActionsTest, ADraftIsGivenUpLocallyAndAStartedOneLeftOnTheServer) {
    // A conversation the server would not start stays a draft.
    server().setFailure(SimulatedMessagingOperation::Create, KXErrorFailed);
    auto draft = manager->startMessaging(0, {carol});
    ASSERT_TRUE(draft);
    ASSERT_TRUE(runUntil([&] { return draft->remoteParticipantAddresses() == QStringList{carol}; }));
    processEvents(10);
    server().setFailure(SimulatedMessagingOperation::Create, 0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    ASSERT_TRUE(draft->isDraft());
    const QString draftId = draft->conversationId();
    // Giving it up can fail; then it stays and the failure is shown.
    server().setFailure(SimulatedMessagingOperation::RemoveConversation, KXErrorFailed);
    draft->leaveConversation();
    ASSERT_TRUE(runUntil([&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QList<qint64>{KXErrorFailed});
    EXPECT_EQ(manager->conversationWithId(draftId), draft);
    // Through the manager the caller hears the refusal, not a success.
    std::optional<std::optional<Error>> answer;
    manager->leaveConversation(draft, [&](const std::optional<Error>& error) { answer = error; });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->code(), KXErrorFailed);
    shownErrors.clear();
    server().setFailure(SimulatedMessagingOperation::RemoveConversation, 0);
    answer.reset();
    manager->leaveConversation(draft, [&](const std::optional<Error>& error) { answer = error; });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    EXPECT_FALSE(manager->conversationWithId(draftId));
    EXPECT_FALSE(server().conversation(draftId).has_value());
    EXPECT_TRUE(shownErrors.isEmpty());

    // A new conversation is started without a message and exists on the server from
    // then on; it cannot be started twice.
    auto started = manager->startMessaging(0, {bob});
    ASSERT_TRUE(runUntil([&] { return !started->isDraft(); }));
    EXPECT_FALSE(started->startAllowed());
    ASSERT_TRUE(server().conversation(started->conversationId()).has_value());
    EXPECT_TRUE(server().conversation(started->conversationId())->messages.isEmpty());

    // The last access is recorded; its failure is only logged.
    started->updateLastEntryTimeStamp();
    ASSERT_TRUE(runUntil([&] { return server().conversation(started->conversationId())->lastAccess.contains(alice); }));
    server().setFailure(SimulatedMessagingOperation::UpdateLastAccess, KXErrorTimeout);
    started->updateLastEntryTimeStamp();
    processEvents(10);
    EXPECT_TRUE(shownErrors.isEmpty());

    // A refused leave is shown and the conversation stays.
    server().setFailure(SimulatedMessagingOperation::Leave, KXErrorNotAllowed);
    started->leaveConversation();
    ASSERT_TRUE(runUntil([&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QList<qint64>{KXErrorNotAllowed});
    EXPECT_TRUE(server().conversation(started->conversationId())->participants.contains(alice));
}

TEST_F(ConversationActionsTest, AClosedConversationSaysWhyAndTakesNoMoreMessages) {
    const struct {
        int reasonType;
        const char* text;
    } cases[] = {{2, "Conversation has been automatically closed due to inactivity."},
                 {0, "Conversation has been closed by administrator!"}};
    for (const auto& c : cases) {
        auto conversation = conversationFromBob();
        auto view = std::make_shared<ConversationViewRecorder>();
        conversation->setMessagingDelegate(view);
        ASSERT_EQ(server().closeConversation(conversation->conversationId(), c.reasonType), 0);
        ASSERT_TRUE(runUntil([&] { return !view->closedStates.isEmpty(); }));
        EXPECT_EQ(view->closedStates, QList<bool>{true});
        EXPECT_TRUE(conversation->isClosed());
        ASSERT_TRUE(runUntil([&] { return conversation->lastMessageString() == QString::fromLatin1(c.text); }));
        EXPECT_FALSE(conversation->canChangeSubject());
        EXPECT_FALSE(conversation->canAddParticipants());
        EXPECT_FALSE(conversation->messageToSend()); // no new draft
        EXPECT_NE(server().postMessage(conversation->conversationId(), bob, QStringLiteral("Late"), {}, nullptr), 0);
    }
}
