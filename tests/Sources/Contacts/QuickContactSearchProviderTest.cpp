// The quick contact search: one SDK resolve request per search, one watcher per query,
// one report per request, with the watchers driven by hand.

#include "Sources/Contacts/Model/VQX3QuickContactSearchProvider.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Found = QHash<QString, QList<std::shared_ptr<KXContact>>>;
using Failed = QHash<QString, Error>;

// Only the id and the Enterprise source are set. The tests compare the shared pointers themselves,
// so the other contact data can stay at its defaults.
std::shared_ptr<KXContact> sdkContact(const QString& id) {
    KXContactData data;
    data.contactId = id;
    data.contactSources = {KXContactSourceType::Enterprise};
    return KXContact::create(data);
}

class QuickContactSearchProviderTest : public testing::Test {
protected:
    // A service that is never started: it answers nothing by itself before the test
    // has driven the watchers.
    std::shared_ptr<KXContactService> service = KXContactService::create(
        QStringLiteral("alice@demo.lorimel.test"), TestSupport::homeDirectory() + QStringLiteral("/quick.sqlite"));
    // Built from service, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    std::shared_ptr<VQX3QuickContactSearchProvider> provider = VQX3QuickContactSearchProvider::create(service);
    // Counts the reports, while found and failed keep just the latest one, because the handler
    // overwrites them. A test that searches a second time sets calls back to 0 first.
    int calls = 0;
    Found found;
    Failed failed;

    // Starts a search whose handler writes its report into the fixture. The handler may run before
    // search returns, as it does for an empty set of queries, so a test can read calls straight
    // after this call.
    std::shared_ptr<VQX3QuickContactSearchProvider::Request> search(const QSet<QString>& queries) {
        auto request = provider->search(queries, KXContactResolveContactsScope::Number, KXContactSearchLocation::All,
                                        [this](const Found& f, const Failed& e) {
                                            ++calls;
                                            found = f;
                                            failed = e;
                                        });
        // The concrete type gives the tests searches(), contacts() and errors(). The cast gives
        // null both for a null request and for one of another type, so a single ASSERT_TRUE covers
        // both.
        return std::dynamic_pointer_cast<VQX3QuickContactSearchProvider::Request>(request);
    }
    // Looks through the request's searches for the one with this query string. A query that was
    // not part of the search gives null, and callers use the result unchecked, so they must ask
    // only for queries they passed to search.
    static std::shared_ptr<KXContactDataRetrievalWatcher> watcherOf(const VQX3QuickContactSearchProvider::Request& r,
                                                                    const QString& query) {
        for (const auto& pair : r.searches()) {
            if (pair->queryString() == query) {
                return pair->dataRetrievalWatcher();
            }
        }
        return nullptr;
    }
};

TEST_F(QuickContactSearchProviderTest, EveryQueryGetsItsContactsOrItsErrorInOneReport) {
    // No queries: the report comes at once, empty.
    const auto empty = search({});
    ASSERT_TRUE(empty);
    // The count is already 1 with no event processed in between, so the report was made inside the
    // search call itself.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(found.isEmpty() && failed.isEmpty());
    EXPECT_TRUE(empty->started() && empty->completed());
    EXPECT_EQ(provider->requestsCount(), 0);

    calls = 0;
    // One query for each outcome: 1001 finds a contact, 1002 fails and 1003 finishes with nobody
    // found.
    auto request = search({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")});
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->started());
    const auto bob = sdkContact(QStringLiteral("bob"));
    // The contact is added before complete(), since completing is what closes the query with the
    // contacts gathered so far.
    watcherOf(*request, QStringLiteral("1001"))->add({bob});
    watcherOf(*request, QStringLiteral("1001"))->complete();
    watcherOf(*request, QStringLiteral("1002"))->fail(Error(QStringLiteral("KXErrorDomain"), 5, QStringLiteral("x")));
    // Two of the three queries are done, but nothing is reported while 1003 is open.
    EXPECT_EQ(calls, 0);
    // The caller may let go of the request: the provider holds it until it reports.
    const auto last = watcherOf(*request, QStringLiteral("1003"));
    // The last watcher was fetched beforehand, because watcherOf needs the request that is given
    // up here.
    request.reset();
    last->complete(); // nobody found
    EXPECT_EQ(calls, 1);
    // List equality compares the shared pointers, so this asks for the very object that was added,
    // not for a contact with equal data.
    EXPECT_EQ(found.value(QStringLiteral("1001")), QList<std::shared_ptr<KXContact>>{bob});
    // value() returns an empty list for a missing key too, so only this check tells "searched,
    // nobody found" from "not reported".
    EXPECT_TRUE(found.contains(QStringLiteral("1003")));
    EXPECT_TRUE(found.value(QStringLiteral("1003")).isEmpty());
    EXPECT_EQ(failed.keys(), QStringList{QStringLiteral("1002")});
    EXPECT_EQ(provider->requestsCount(), 0);
    TestSupport::processEvents(); // the unstarted service's own late failures change nothing
    EXPECT_EQ(calls, 1);
}

// Calls the watcher callbacks on the request directly, so that one query reports several times.
// 1002 stays open meanwhile, which holds back the report and leaves the intermediate contacts and
// errors readable.
TEST_F(QuickContactSearchProviderTest, TheLatestReportOfAQueryDecidesBetweenContactsAndError) {
    const auto request = search({QStringLiteral("1001"), QStringLiteral("1002")});
    const auto first = watcherOf(*request, QStringLiteral("1001"));
    const Error error(QStringLiteral("KXErrorDomain"), 5, QStringLiteral("x"));
    first->complete();
    request->dataRetrievalWatcherDidFailWithError(first, error);
    EXPECT_TRUE(request->errors().contains(QStringLiteral("1001")));
    EXPECT_FALSE(request->contacts().contains(QStringLiteral("1001")));
    // The query moves back: its error is removed as its contacts return, so it is never in both at
    // once.
    request->dataRetrievalWatcherDidComplete(first);
    EXPECT_FALSE(request->errors().contains(QStringLiteral("1001")));
    EXPECT_TRUE(request->contacts().contains(QStringLiteral("1001")));
    EXPECT_EQ(calls, 0);
    // Closing the last open query sends the one report, and failed is empty because the latest
    // word on 1001 was success.
    watcherOf(*request, QStringLiteral("1002"))->complete();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed.isEmpty());
}

TEST_F(QuickContactSearchProviderTest, CancelAndTeardownGiveTheCancellationErrorOnlyToOpenQueries) {
    const auto request = search({QStringLiteral("1001"), QStringLiteral("1002")});
    const auto bob = sdkContact(QStringLiteral("bob"));
    watcherOf(*request, QStringLiteral("1001"))->add({bob});
    watcherOf(*request, QStringLiteral("1001"))->complete();
    request->cancel();
    // The second cancel finds the request already reported and must not call the handler again,
    // hence one call below.
    request->cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(found.value(QStringLiteral("1001")), QList<std::shared_ptr<KXContact>>{bob});
    ASSERT_EQ(failed.keys(), QStringList{QStringLiteral("1002")});
    EXPECT_EQ(failed.value(QStringLiteral("1002")).code(), 89);
    EXPECT_TRUE(watcherOf(*request, QStringLiteral("1002"))->isCancelled());
    EXPECT_FALSE(watcherOf(*request, QStringLiteral("1001"))->isCancelled());

    // A provider that goes away reports its running requests as cancelled, once each.
    calls = 0;
    const auto running = search({QStringLiteral("1003")});
    // Drops the fixture's reference to the provider, and the report comes before reset returns.
    // The test's own pointer keeps the request alive, so its completed state can still be read.
    provider.reset();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failed.value(QStringLiteral("1003")).code(), 89);
    EXPECT_TRUE(running->completed());
}

TEST_F(QuickContactSearchProviderTest, MissingArgumentsMakeNothing) {
    // Has to exist before the calls below, whose messages it collects.
    TestSupport::LogCapture log;
    EXPECT_FALSE(VQX3QuickContactSearchProvider::create(nullptr));
    EXPECT_FALSE(provider->search({QStringLiteral("1001")}, KXContactResolveContactsScope::Number,
                                  KXContactSearchLocation::All, {}));
    EXPECT_FALSE(VQX3QuickContactSearchProvider::Request::create({}, KXContactResolveContactsScope::Number,
                                                                 KXContactSearchLocation::All, nullptr, [](auto&) {}));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3QuickContactSearchProvider] initWithContactService: Invalid "
                                            "parameter not satisfying: contactService"),
                             KXULogLevel::Error));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3QuickContactSearchProvider] search:scope:location:"
                                            "completionHandler: Invalid parameter not satisfying: completionHandler"),
                             KXULogLevel::Error));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3QuickContactSearchRequest] initWithQueries:scope:location:"
                                            "contactService:completionHandler: Invalid parameter not satisfying: "
                                            "contactService"),
                             KXULogLevel::Error));
}

} // namespace
