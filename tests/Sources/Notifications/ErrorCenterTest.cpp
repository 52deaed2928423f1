/*
 * Checks the rules of the error center: which entries it keeps, which notifications it posts, and
 * how challenges and certificate errors map to numeric types. A recorder listens to the default
 * notification center and turns each post into a short string, so the tests can compare whole
 * sequences including their order. Small helpers build challenges and credential data without any
 * server. The center is one shared instance, so several expectations depend on it being empty when
 * a test starts.
 */
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/VQX3ErrorDomains.h"

#include <gtest/gtest.h>

namespace {

using Source = VQX3CertificateErrorSource;
using CertType = VQX3CertificateErrorType;

// Records every post of the center as "add:3", "update:3", "remove:70".
struct Recorder {
    QStringList events;
    QList<VQX3ErrorNotificationPtr> objects;
    std::vector<ObserverToken> tokens;
    // Registers one observer per notification name and gives each its own tag. The callbacks
    // capture this, so a recorder must stay where it was created; a copy would leave them writing
    // to the original.
    Recorder() {
        const std::pair<QString, QString> names[] = {{VQX3ErrorCenterDidAddNotification, "add"},
                                                     {VQX3ErrorCenterDidUpdateNotification, "update"},
                                                     {VQX3ErrorCenterDidRemoveNotification, "remove"}};
        for (const auto& name : names) {
            const QString tag = name.second;
            tokens.push_back(NotificationCenter::defaultCenter().addObserver(name.first, [this,
                                                                                          tag](const Notification& n) {
                auto entry = n.userInfo.value(VQX3ErrorCenterNotificationObjectKey).value<VQX3ErrorNotificationPtr>();
                // A post without an entry is recorded as -1, so it shows up in the comparison
                // instead of crashing on a null pointer.
                events << QStringLiteral("%1:%2").arg(tag).arg(entry ? entry->type() : -1);
                objects << entry;
            }));
        }
    }
};

// Only a null password leaves the cache untouched; a string that is empty but not null is still
// stored. This lets a caller tell "no password set" from "empty password set".
std::shared_ptr<VQXLChallenge> challengeFor(const QString& service, const QString& password = QString()) {
    auto cache = std::make_shared<VQXLCredentialCache>(service, std::weak_ptr<VQXLCredentialMediator>());
    if (!password.isNull()) {
        cache->setPassword(password);
    }
    return std::make_shared<VQXLChallenge>(cache, VQXLAuthenticationChallenge(), QVariantMap());
}

// Packs challenge and handler into the shared pointer type that credential entries carry as data.
// Leaving out the handler gives an entry that nobody waits for, which the actionable test uses for
// type 107.
QVariant credentialData(std::shared_ptr<VQXLChallenge> challenge, VQXLChallenge::CompletionHandler handler = {}) {
    return QVariant::fromValue(
        std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{std::move(challenge), std::move(handler)}));
}

TEST(ErrorCenter, AddUpdateRemoveAndCredentialPairs) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    Recorder recorder;

    center.addNotification(70);
    center.addNotification(3);
    // Types 70 and 3 form a pair in which the later 3 replaces the 70, and the removal is posted
    // before the addition.
    EXPECT_EQ(recorder.events, QStringList({"add:70", "remove:70", "add:3"}));
    recorder.events.clear();
    // Both lists are emptied together so that their indexes keep matching: objects[1] belongs to
    // "add:13" and objects[2] to "update:13" below.
    recorder.objects.clear();
    center.addNotification(70); // a missing type never removes the rejected one
    EXPECT_TRUE(center.hasNotification(3));
    EXPECT_TRUE(center.hasNotification(70));

    center.addNotification(13);
    // Four calls for type 13 give just two posts. Repeating the call without data is silent,
    // adding an error is an update, and repeating the equal error is silent again.
    center.addNotification(13);
    const QVariant error = QVariant::fromValue(Error(KXErrorDomain, 5));
    center.addNotification(13, error);
    center.addNotification(13, error);
    EXPECT_EQ(recorder.events, QStringList({"add:70", "add:13", "update:13"}));
    // The same pointer in both posts shows that an update changes the existing entry, so anyone
    // holding it sees the new data.
    EXPECT_EQ(recorder.objects[1], recorder.objects[2]);
    EXPECT_EQ(center.notification(13), recorder.objects[2]);

    recorder.events.clear();
    center.removeNotification(99);
    center.removeNotificationObject(nullptr);
    EXPECT_TRUE(recorder.events.isEmpty());
    EXPECT_EQ(center.notifications().size(), 3);
    center.clearNotifications();
    // The entries were added as 3, 70, 13 and leave in the reverse order, each with its own post.
    EXPECT_EQ(recorder.events, QStringList({"remove:13", "remove:70", "remove:3"}))
        << recorder.events.join(",").toStdString();
}

TEST(ErrorCenter, AnalyticsOnFirstAndLastEntry) {
    // A manual clock makes the measured time exact. It is set as the current clock for everyone,
    // so it is taken out again at the end.
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto& center = VQX3ErrorCenter::sharedInstance();
    QList<qint64> events;
    QList<double> durations;
    center.setServiceUnavailableReporter([&](const Error& e) {
        EXPECT_EQ(e.domain(), "VQX3ErrorNotificationType");
        events << e.code();
    });
    center.setServiceUnavailableDurationReporter([&](double seconds) { durations << seconds; });
    center.addNotification(22);
    EXPECT_EQ(center.firstNotificationDate(), clock->now());
    clock->advance(2.5);
    // Type 106 arrives while 22 is still listed, so it is not reported. Removing 22 does not end
    // the period either; that happens when 106 goes, after 2.5 + 1.5 = 4.0 seconds.
    center.addNotification(106);
    center.removeNotification(22);
    clock->advance(1.5);
    center.removeNotification(106);
    EXPECT_EQ(events, QList<qint64>({22}));
    EXPECT_EQ(durations, QList<double>({4.0}));
    Clock::setCurrent(nullptr);
}

TEST(ErrorCenter, InformationalAndActionableByType) {
    struct Case {
        qint64 type;
        QVariant data;
        bool informational;
        bool actionable;
    };
    const QVariant error = QVariant::fromValue(Error(KXErrorDomain, 1));
    // The values under these keys are plain numbers rather than callbacks, so the expected results
    // depend on the keys being present. Type 11 needs one key to be actionable, while type 12
    // needs both the handler and the options.
    const QVariantMap relogin{{VQX3ReloginIsRequiredToApplyConfigurationUpdateNotificationCompletionHandlerKey, 1}};
    const QVariantMap credentialsHalf{
        {VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey, 1}};
    QVariantMap credentialsBoth = credentialsHalf;
    credentialsBoth.insert(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey, 1);
    const auto challenge = challengeFor("VornuOAuthService");
    const Case cases[] = {
        {0, {}, false, false},
        {0, error, false, true},
        {3, {}, false, true},
        {7, {}, false, false},
        {11, QVariantMap(), true, false},
        {11, relogin, true, true},
        {12, credentialsHalf, true, false},
        {12, credentialsBoth, true, true},
        {22, {}, false, false},
        {46, {}, false, true},
        {69, {}, false, true},
        {70, {}, true, true},
        {106, {}, false, false},
        {107, credentialData(challenge), false, false},
        {111, credentialData(challenge, [](int, const QString&, const QString&) {}), false, true},
        {108, error, true, false},
        {110, {}, false, false},
    };
    for (const auto& c : cases) {
        // Entries are built directly and never enter the center, so the pairing rules cannot
        // disturb the table.
        auto entry = std::make_shared<VQX3ErrorNotification>(c.type, c.data);
        EXPECT_EQ(VQX3ErrorCenter::errorNotificationIsInformational(entry), c.informational) << c.type;
        EXPECT_EQ(entry->isUserActionable(), c.actionable) << c.type;
    }
}

TEST(ErrorCenter, TypeForChallengeAndService) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.setClient(client);
    auto data = client->configurationManager()->configurationData();
    ASSERT_TRUE(data);
    data->setValueForKeyPath("sipConfiguration.sipUsername", "alice");
    data->setValueForKeyPath("sipConfiguration.sipPassword", "");
    EXPECT_EQ(center.errorNotificationForChallenge(challengeFor("VornuSipService")), 70);
    // Changing the configuration between two calls for the same service shows that the service
    // name alone does not decide. With a username and this password configured, the challenge maps
    // to 3.
    data->setValueForKeyPath("sipConfiguration.sipPassword", "secret");
    EXPECT_EQ(center.errorNotificationForChallenge(challengeFor("VornuSipService")), 3);
    EXPECT_EQ(center.errorNotificationForCredentialService("VornuLdapService"), 73);
    EXPECT_EQ(center.errorNotificationForCredentialService("VornuOAuthService"), 111);
    EXPECT_EQ(center.errorNotificationForChallenge(challengeFor("VornuOAuthService", "")), 112);
    EXPECT_EQ(center.errorNotificationForChallenge(challengeFor("VornuPrukService")), 107);
    EXPECT_EQ(center.errorNotificationForChallenge(challengeFor("VornuUnifiedLogin")), 1);
    EXPECT_EQ(center.errorNotificationForCredentialService("SomethingElse"), 1);

    // Type 3 has to come before 70, because adding it later would remove the 70. The recorder is
    // created after this loop and therefore sees removals only.
    for (qint64 type : {3, 70, 108, 107, 1, 112, 111}) {
        center.addNotification(type);
    }
    Recorder recorder;
    center.removeChallengeErrorNotification(challengeFor("VornuSipService"));
    center.removeChallengeErrorNotification(challengeFor("VornuPrukService"));
    center.removeChallengeErrorNotification(challengeFor("VornuOAuthService"));
    center.removeChallengeErrorNotification(challengeFor("VornuUnifiedLogin"));
    // One call can clear a whole group: the SIP service takes 3 and 70, the next two services take
    // 108 with 107 and 112 with 111, and the last removes only 1.
    EXPECT_EQ(recorder.events, QStringList({"remove:3", "remove:70", "remove:108", "remove:107", "remove:112",
                                            "remove:111", "remove:1"}));
}

TEST(ErrorCenter, ReplacedCredentialRequestIsCancelled) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    QList<int> answers;
    center.addNotification(3, credentialData(challengeFor("VornuSipService"),
                                             [&](int action, const QString&, const QString&) { answers << action; }));
    center.addNotification(3,
                           credentialData(challengeFor("VornuSipService"),
                                          [&](int action, const QString&, const QString&) { answers << 10 + action; }));
    EXPECT_EQ(answers, QList<int>({VQXLChallenge::ActionCancel}));
    EXPECT_TRUE(center.notification(3)->credentialErrorData()->completionHandler);
}

TEST(ErrorCenter, CertificateNumbering) {
    struct Case {
        Source source;
        CertType type;
        qint64 expected;
    };
    // The expected numbers fit 28 + 4 × source + type. For EWS as source 4 and Revoked as type 2
    // that is 28 + 16 + 2 = 46, and neighbouring types of one source are one apart, as with 66 and
    // 67.
    const Case cases[] = {{Source::SIP, CertType::Expired, 28},
                          {Source::EWS, CertType::Revoked, 46},
                          {Source::Cloud, CertType::Revoked, 66},
                          {Source::Cloud, CertType::Problem, 67},
                          {Source::AutoConfig, CertType::Missing, 61}};
    auto& center = VQX3ErrorCenter::sharedInstance();
    for (const auto& c : cases) {
        VQX3ErrorCenter::addServerCertificateErrorNotification(c.source, c.type, "(KXErrorDomain:700)");
        auto entry = center.notification(c.expected);
        ASSERT_TRUE(entry) << c.expected;
        const QVariantMap data = entry->data().toMap();
        EXPECT_EQ(data.value(VQX3ErrorCenterCertificateErrorTypeKey).toInt(), static_cast<int>(c.type));
        EXPECT_FALSE(data.value(VQX3ErrorCenterCertificateErrorTitleKey).toString().isEmpty());
        EXPECT_EQ(data.value(VQX3ErrorCenterCertificateErrorCodeKey).toString(), "(KXErrorDomain:700)");
        VQX3ErrorCenter::removeServerCertificateErrorNotification(c.source, c.type);
        EXPECT_FALSE(center.hasNotification(c.expected));
    }
    // A source number outside the known range must add nothing. The center is empty at this point
    // because each round above removed its own entry.
    VQX3ErrorCenter::addServerCertificateErrorNotification(static_cast<Source>(10), CertType::Expired);
    EXPECT_TRUE(center.notifications().isEmpty());
}

TEST(ErrorCenter, ClientCertificateCollectsSources) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    Recorder recorder;
    VQX3ErrorCenter::addClientCertificateErrorNotification(Source::SIP, CertType::Expired);
    // Client certificate errors of the same type share one entry, whatever the source. This second
    // call therefore extends the source list of entry 24 from 0 to 0 and 4 and is posted as an
    // update.
    VQX3ErrorCenter::addClientCertificateErrorNotification(Source::EWS, CertType::Expired, "(KXErrorDomain:736)");
    auto entry = center.notification(24);
    ASSERT_TRUE(entry);
    QVariantMap data = entry->data().toMap();
    EXPECT_EQ(data.value(VQX3ErrorCenterCertificateErrorSourcesKey).toList(), QVariantList({0, 4}));
    EXPECT_EQ(data.value(VQX3ErrorCenterCertificateErrorTitleKey).toString(), "Expired Client Certificate");
    EXPECT_TRUE(data.value(VQX3ErrorCenterCertificateErrorDescriptionKey).toString().contains("Exchange"));

    VQX3ErrorCenter::removeCertificateErrorNotification(Source::SIP);
    // The map is fetched again because the earlier one is a copy. Removing one source shrinks the
    // list and counts as an update; the entry itself goes only when its last source does.
    data = center.notification(24)->data().toMap();
    EXPECT_EQ(data.value(VQX3ErrorCenterCertificateErrorSourcesKey).toList(), QVariantList{QVariant(4)});
    VQX3ErrorCenter::removeClientCertificateErrorNotification(Source::EWS, CertType::Expired);
    EXPECT_FALSE(center.hasNotification(24));
    EXPECT_EQ(recorder.events, QStringList({"add:24", "update:24", "update:24", "remove:24"}));
}

TEST(ErrorCenter, AddCertificateErrorFromSdkError) {
    auto& center = VQX3ErrorCenter::sharedInstance();
    // An error code that is not about certificates, or no error at all, is refused with false and
    // leaves the center unchanged, so a caller can handle it in another way.
    EXPECT_FALSE(VQX3ErrorCenter::addCertificateErrorNotification(Source::SIP, Error(KXErrorDomain, 1)));
    EXPECT_FALSE(VQX3ErrorCenter::addCertificateErrorNotification(Source::SIP, std::nullopt));
    EXPECT_TRUE(center.notifications().isEmpty());
    EXPECT_TRUE(VQX3ErrorCenter::addCertificateErrorNotification(Source::EWS, Error(KXErrorDomain, 702)));
    EXPECT_TRUE(center.hasNotification(44)); // 28 + 16 + expired
    // The error code chooses the kind of entry: 702 became a server entry numbered by its source,
    // while 736 goes to the shared client certificate entry 24.
    EXPECT_TRUE(VQX3ErrorCenter::addCertificateErrorNotification(Source::QIB, Error(KXErrorDomain, 736)));
    EXPECT_TRUE(center.hasNotification(24));
}

} // namespace
