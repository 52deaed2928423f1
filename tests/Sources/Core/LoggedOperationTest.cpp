/*
 * Checks the completion that VQX3LoggedOperation builds from a description of an operation's
 * outcome. Called with an error it logs, runs the owner's follow-up, posts and alerts; called
 * without one it takes the success branch, and in both cases the caller's own callback comes last.
 * The completion is given the owner as a weak pointer, so the whole chain falls silent once the
 * owner is gone. Owners, observers and callbacks write to one shared events list, so a single
 * comparison checks both what ran and in which order.
 */
#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An owner as the helper expects one: a class name, a description and its own posting.
struct OperationOwner {
    // Fills the first %@ of the formats, while description() fills the "Called from" part at their
    // end.
    inline static const QString ClassName = QStringLiteral("Owner");
    QString description() const { return QStringLiteral("owner#7"); }
    // The observers print this 7 back from the notification's object, which shows that the post
    // went through the owner.
    void post(const QString& name) const { NotificationCenter::defaultCenter().post(name, 7); }
    // Points at the fixture's list without owning it, and has to be set before a follow-up writes
    // through it.
    QStringList* events = nullptr;
};

const QString OperationFailed = QStringLiteral("OwnerOperationDidFail");
const QString OperationDone = QStringLiteral("OwnerOperationDidFinish");

struct LoggedOperationFixture : ::testing::Test {
    std::shared_ptr<OperationOwner> owner = std::make_shared<OperationOwner>();
    QStringList events;
    TestSupport::LogCapture log;
    ObserverToken failed;
    ObserverToken done;

    void SetUp() override {
        owner->events = &events;
        failed = NotificationCenter::defaultCenter().addObserver(OperationFailed, [this](const Notification& n) {
            events << QStringLiteral("posted failure to %1").arg(n.object.toInt());
        });
        done = NotificationCenter::defaultCenter().addObserver(OperationDone, [this](const Notification& n) {
            events << QStringLiteral("posted success to %1").arg(n.object.toInt());
        });
    }

    // Fills both branches but leaves out errorWithDomain and then, which keep their defaults.
    // Designated initializers have to stay in the order in which the fields are declared.
    VQX3OperationOutcome<OperationOwner> everything() {
        // The markers are filled from left to right: the class name, the arguments given to
        // completion(), the error text, the owner's description. With "chair" and 3 this gives
        // "[Owner] Move chair to 3 error: no space. { Called from: owner#7 }". The success format
        // has no marker for an error.
        return {.failureFormat = QStringLiteral("[%@] Move %@ to %d error: %@. { Called from: %@ }"),
                .onFailure = [](OperationOwner& o,
                                const Error& e) { *o.events << QStringLiteral("follow-up ") + e.domain(); },
                .failureNotification = OperationFailed,
                .alert = [this](const Error& e) { events << QStringLiteral("alert %1").arg(e.code()); },
                .successFormat = QStringLiteral("[%@] Moved %@ to %d. { Called from: %@ }"),
                .successLevel = KXULogLevel::Info,
                .onSuccess = [](OperationOwner& o) { *o.events << QStringLiteral("follow-up"); },
                .successNotification = OperationDone};
    }
};

TEST_F(LoggedOperationFixture, AFailureIsLoggedFollowedUpPostedAndAlertedInThatOrder) {
    auto completion =
        VQX3LoggedOperation::completion(std::weak_ptr<OperationOwner>(owner), everything(), QStringLiteral("chair"), 3);
    completion(Error(QStringLiteral("Room"), 42, QStringLiteral("no space")));

    EXPECT_TRUE(log.contains(QStringLiteral("[Owner] Move chair to 3 error: no space. { Called from: owner#7 }"),
                             KXULogLevel::Error));
    EXPECT_EQ(events, (QStringList{QStringLiteral("follow-up Room"), QStringLiteral("posted failure to 7"),
                                   QStringLiteral("alert 42")}));
}

TEST_F(LoggedOperationFixture, ASuccessIsLoggedAtItsLevelFollowedUpAndPosted) {
    auto completion =
        VQX3LoggedOperation::completion(std::weak_ptr<OperationOwner>(owner), everything(), QStringLiteral("chair"), 3);
    completion(std::nullopt);

    // The Info level comes from successLevel; failures are logged as errors without naming a
    // level.
    EXPECT_TRUE(log.contains(QStringLiteral("[Owner] Moved chair to 3. { Called from: owner#7 }"), KXULogLevel::Info));
    EXPECT_EQ(events, (QStringList{QStringLiteral("follow-up"), QStringLiteral("posted success to 7")}));
}

TEST_F(LoggedOperationFixture, NothingHappensOnceTheOwnerIsGoneOrWhenTheOutcomeIsEmpty) {
    auto orphaned =
        VQX3LoggedOperation::completion(std::weak_ptr<OperationOwner>(owner), everything(), QStringLiteral("x"), 1);
    // Here the owner is alive and the outcome is what is empty: with no formats, callbacks or
    // notification names, both branches must pass without a trace.
    auto quiet =
        VQX3LoggedOperation::completion(std::weak_ptr<OperationOwner>(owner), VQX3OperationOutcome<OperationOwner>{});
    quiet(Error(QStringLiteral("Room"), 1, QStringLiteral("no")));
    quiet(std::nullopt);
    // Drops the last strong reference, so both calls to orphaned find no owner although their
    // outcome is fully filled in.
    owner.reset();
    orphaned(Error(QStringLiteral("Room"), 1, QStringLiteral("no")));
    orphaned(std::nullopt);

    EXPECT_TRUE(events.isEmpty());
    // The formats begin with the bracketed class name, so this one search covers failure and
    // success lines alike.
    EXPECT_FALSE(log.contains(QStringLiteral("[Owner]")));
}

TEST_F(LoggedOperationFixture, TheCalledMethodLineNamesTheOwnerAndTheOperation) {
    VQX3LoggedOperation::logCalledMethod(*owner, QStringLiteral("moveChair"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[Owner] Called method: moveChair. { Called from: owner#7 }"), KXULogLevel::Debug));
}

// An owner that posts nothing.
struct QuietOwner {
    // With no post() here, the test also proves at compile time that the helper accepts an owner
    // that cannot post.
    inline static const QString ClassName = QStringLiteral("Quiet");
    QString description() const { return QStringLiteral("quiet#1"); }
    QStringList* events = nullptr;
};

TEST_F(LoggedOperationFixture, TheCallerHearsLastEitherWayButNotOnceTheOwnerIsGone) {
    auto quiet = std::make_shared<QuietOwner>();
    quiet->events = &events;
    // Builds a new outcome for each completion, since the test needs three of them.
    const auto outcome = [this] {
        return VQX3OperationOutcome<QuietOwner>{
            .failureFormat = QStringLiteral("[%@] Pause error %@"),
            .onFailure = [](QuietOwner& o, const Error&) { *o.events << QStringLiteral("follow-up"); },
            .alert = [this](const Error&) { events << QStringLiteral("alert"); },
            .successFormat = QStringLiteral("[%@] Pause success"),
            .onSuccess = [](QuietOwner& o) { *o.events << QStringLiteral("done"); },
            .errorWithDomain = true,
            .then =
                [this](const std::optional<Error>& e) {
                    // One callback serves both branches: it gets the error after a failure and an
                    // empty optional after a success.
                    events << (e ? QStringLiteral("caller: %1").arg(e->code()) : QStringLiteral("caller: ok"));
                }};
    };
    VQX3LoggedOperation::completion(std::weak_ptr<QuietOwner>(quiet),
                                    outcome())(Error(QStringLiteral("Room"), 42, QStringLiteral("no space")));
    VQX3LoggedOperation::completion(std::weak_ptr<QuietOwner>(quiet), outcome())(std::nullopt);
    // Both runs share the list: the first three entries come from the failure, the last two from
    // the success.
    EXPECT_EQ(events, (QStringList{QStringLiteral("follow-up"), QStringLiteral("alert"), QStringLiteral("caller: 42"),
                                   QStringLiteral("done"), QStringLiteral("caller: ok")}));
    // errorWithDomain puts the domain and code into the text, where the plain form would be just
    // "no space".
    EXPECT_TRUE(
        log.contains(QStringLiteral("[Quiet] Pause error Error Domain=Room Code=42 \"no space\""), KXULogLevel::Error));
    // No successLevel was given, so the line appears at the default, Debug.
    EXPECT_TRUE(log.contains(QStringLiteral("[Quiet] Pause success"), KXULogLevel::Debug));

    events.clear();
    auto orphaned = VQX3LoggedOperation::completion(std::weak_ptr<QuietOwner>(quiet), outcome());
    // The completion was built while the owner lived, yet even the caller's callback stays silent
    // now. A caller therefore cannot count on an answer after the owner has gone.
    quiet.reset();
    orphaned(std::nullopt);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
