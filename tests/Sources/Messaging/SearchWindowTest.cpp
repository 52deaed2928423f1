#include "ConversationFixture.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {
class SearchViewRecorder : public ConversationViewRecorder {
public:
    void didStartLoadingSearchResults() override { ++started; }
    void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64 id) override { finishedIds.append(id); }
    int started = 0;
    QList<qint64> finishedIds;
};

QStringList shownBodiesOf(const std::vector<std::shared_ptr<KXMessage>>& messages) {
    QStringList result;
    for (const auto& message : messages) {
        result.append(message->body());
    }
    return result;
}
} // namespace

using SearchWindowTest = ConversationFixture;

TEST_F(SearchWindowTest, AFoundMessageOpensWithTenMessagesOnEachSide) {
    auto conversation = conversationFromBob({}, 60);
    ASSERT_TRUE(conversation);
    manager->searchPhrase(QStringLiteral("Message 3"));
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto found = manager->searchedConversations().first();
    EXPECT_EQ(found->searchedPhrase(), QStringLiteral("Message 3"));
    ASSERT_TRUE(runUntil([&] { return found->searchConversationWatcher()->completed(); }));
    // "Message 3" and "Message 30" to "Message 39": oldest first, the newest current.
    ASSERT_EQ(found->numberOfSearchResults(), 11);
    EXPECT_EQ(found->searchResults().first()->body(), QStringLiteral("Message 3"));
    EXPECT_EQ(found->currentSearchMessage()->body(), QStringLiteral("Message 39"));
    EXPECT_EQ(found->currentSearchMessageNumber(), 11);

    // The registered conversation shows the window around the selected message.
    auto view = std::make_shared<SearchViewRecorder>();
    conversation->setMessagingDelegate(view);
    const auto selected = found->searchResults().at(5); // "Message 34"
    ASSERT_EQ(selected->body(), QStringLiteral("Message 34"));
    conversation->searchMessagesResultForMessage(selected);
    EXPECT_TRUE(conversation->startLoadingSearchMessages());
    EXPECT_EQ(view->started, 1);
    ASSERT_TRUE(runUntil([&] { return !conversation->startLoadingSearchMessages(); }));
    const auto shown = shownBodiesOf(conversation->messagesArray());
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown.first(), QStringLiteral("Message 44"));
    EXPECT_EQ(shown.at(10), QStringLiteral("Message 34"));
    EXPECT_EQ(shown.last(), QStringLiteral("Message 24"));
    EXPECT_EQ(conversation->currentSearchMessage(), selected);
    // Both halves finish; the window was cut when the first did, and the view finds the
    // message with the second, the window's request.
    ASSERT_TRUE(runUntil([&] { return view->finishedIds.size() == 2; }));
    EXPECT_EQ(view->finishedIds.last(), conversation->lastDataRetrivalRequestedId());

    // Near the newest end the window is shorter; a failure keeps what is shown.
    server().setFailure(SimulatedMessagingOperation::Retrieve, KXErrorTimeout);
    conversation->searchMessagesResultForMessage(found->searchResults().first());
    ASSERT_TRUE(runUntil([&] { return !conversation->startLoadingSearchMessages(); }));
    EXPECT_EQ(shownBodiesOf(conversation->messagesArray()), shown);
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    const auto newest = conversation->conversation()->messageWithId(
        server().conversation(conversation->conversationId())->messages.at(57).messageId);
    conversation->searchMessagesResultForMessage(newest);
    ASSERT_TRUE(runUntil([&] { return !conversation->startLoadingSearchMessages(); }));
    const auto nearEnd = shownBodiesOf(conversation->messagesArray());
    ASSERT_EQ(nearEnd.size(), 13);
    EXPECT_EQ(nearEnd.first(), QStringLiteral("Message 59"));
    EXPECT_EQ(nearEnd.last(), QStringLiteral("Message 47"));
}

namespace {
class SearchListRecorder : public VQX3MessagingManagerConversationDelegate {
public:
    void didUpdateConversation() override { ++updates; }
    int updates = 0;
};
} // namespace

// The search form asks its search conversation for the found messages through a watcher
// and gathers them when it completes; a failed retrieval leaves it empty.
TEST_F(SearchWindowTest, TheSearchFormGathersTheFoundMessagesWhenItsWatcherCompletes) {
    auto conversation = conversationFromBob({}, 20);
    ASSERT_TRUE(conversation);
    const auto loaded = conversation->messagesArray();
    ASSERT_GE(loaded.size(), 3u);
    // Newest first, as the server reports them; one of them twice.
    auto search = std::make_shared<KXMessagingSearchConversation>(
        conversation->conversation(), QList<std::shared_ptr<KXMessage>>{loaded[0], loaded[2], loaded[0]});
    int gathered = 0;
    auto form = VQX3MessagingConversation::createForSearch(search, [&] { ++gathered; });
    ASSERT_TRUE(form && form->searchConversationWatcher());
    EXPECT_TRUE(form->searchActive());
    EXPECT_FALSE(form->startLoadingSearchMessages());
    EXPECT_EQ(form->numberOfSearchResults(), 0) << "nothing is gathered before the watcher completes";
    ASSERT_TRUE(runUntil([&] { return gathered == 1; }));
    ASSERT_EQ(form->numberOfSearchResults(), 2);
    EXPECT_EQ(form->searchResults(), (QList{loaded[2], loaded[0]}));
    EXPECT_EQ(form->currentSearchMessage(), loaded[0]);
    // A completion heard again adds nothing twice; another watcher is not listened to.
    form->searchConversationWatcher()->completeAgain();
    auto other = std::make_shared<KXMessageWatcher>();
    other->add({loaded[1]});
    form->dataRetrievalWatcherDidComplete(other);
    EXPECT_EQ(form->numberOfSearchResults(), 2);
    // Going away ends the watcher.
    const auto watcher = form->searchConversationWatcher();
    form.reset();
    EXPECT_TRUE(watcher->isCancelled());

    // Through the manager: the list hears of the search's start, its end and, once the
    // found messages are in, again.
    auto list = std::make_shared<SearchListRecorder>();
    manager->setSearchDelegate(list);
    manager->searchPhrase(QStringLiteral("Message 1"));
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto found = manager->searchedConversations().first();
    ASSERT_TRUE(runUntil([&] { return found->searchConversationWatcher()->completed(); }));
    EXPECT_EQ(found->numberOfSearchResults(), 11);
    EXPECT_EQ(list->updates, 3);
    manager->cancelSearch();

    // The server finds the messages but cannot give them: the form stays empty.
    server().setFailure(SimulatedMessagingOperation::Retrieve, KXErrorTimeout);
    manager->searchPhrase(QStringLiteral("Message 1"));
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto failed = manager->searchedConversations().first();
    ASSERT_TRUE(runUntil([&] { return failed->searchConversationWatcher()->completed(); }));
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    processEvents();
    EXPECT_EQ(failed->numberOfSearchResults(), 0);
    EXPECT_FALSE(failed->currentSearchMessage());
    manager->cancelSearch();
}
