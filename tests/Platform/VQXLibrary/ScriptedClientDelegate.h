/*
 * Answers a client's questions from values that a test fills in beforehand, and keeps a log of the
 * callbacks for the test to check afterwards. A web address, email address or credential question
 * takes one entry from the front of its queue. When that queue is empty the question is logged but
 * its completion is not called, so the flow stays at that step. The remaining questions are
 * answered at once, from a single field or with a fixed value. Replies are given inside the
 * callback itself, so the script has to be in place before the client gets to ask.
 */
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLAutoDiscoveryProfile.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientDelegate.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"

#include <QStringList>

#include <deque>
#include <tuple>

// A client delegate that answers from a script and records what it was told.
class ScriptedClientDelegate : public VQXLClientDelegate {
public:
    // One reply to a credential question, handed on unchanged. The sign-in tests use action 0 to
    // give the user and password, 1 to skip the service and 3 to cancel.
    struct CredentialAnswer {
        int action = 0;
        QString user;
        QString password;
    };
    // Plain values copied when the question arrives. The challenge itself is shared with the
    // client, so reading it later could show a different count.
    struct SeenChallenge {
        QString service;
        int failureCount = 0;
        bool retrying = false;
    };

    // The first member is the code given to the completion and the second is the address. The
    // tests pair 0 with an address and use 3 to cancel.
    std::deque<std::pair<int, QString>> webAddresses;
    std::deque<std::pair<int, QString>> emailAddresses;
    // Compared with the name of each offered profile. If none matches, the reply is code 3 with a
    // null profile.
    QString profileToChoose;
    std::deque<CredentialAnswer> credentials;
    // Left null, the manual configuration question is answered with code 3 instead of 0.
    std::shared_ptr<VQXLXSDConfigurationData> manualConfiguration;
    bool meetingOnly = false;

    // Entries in order of arrival, so tests can compare positions as well as presence. Credential
    // entries carry the service after a colon, as in "accepted:VornuSipService". The preferences,
    // relogin and save-permission questions leave no entry.
    QStringList events;
    QList<SeenChallenge> challenges;
    // Holds the names up to and including the chosen one, because the search stops at the match.
    QStringList profileNames;
    QList<Error> processErrors;
    // Overwritten by each web address question, so only the latest options remain.
    QVariantMap lastWebAddressOptions;
    bool signedIn = false;
    std::shared_ptr<KXUser> signedInUser;
    // Set by a logout, and also when a client starts while the user is still signed out.
    bool finishedLogout = false;

    // Matches a whole entry, so a credential event has to be named with its service.
    bool saw(const QString& event) const { return events.contains(event); }

    void clientDidStartConfiguration(VQXLClient&) override { events << QStringLiteral("startConfiguration"); }
    void clientDidRequestProfile(VQXLClient&, const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                 const QString&, ProfileCompletion completion) override {
        events << QStringLiteral("profile");
        for (const auto& profile : profiles) {
            profileNames << profile->name();
            if (profile->name() == profileToChoose) {
                completion(0, profile);
                return;
            }
        }
        completion(3, nullptr);
    }
    void clientDidRequestCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge,
                                    CredentialCompletion completion) override {
        events << QStringLiteral("credential:") + challenge->credentialCache()->service();
        // Recorded before the script is consulted, so a question left unanswered is counted too.
        challenges.append({challenge->credentialCache()->service(), challenge->challenge().failureCount(),
                           challenge->credentialCache()->isRetrying()});
        if (credentials.empty()) {
            return; // left unanswered
        }
        // Copied and removed before the completion runs: if that call leads straight to another
        // question, the next entry is already in front.
        const CredentialAnswer answer = credentials.front();
        credentials.pop_front();
        completion(answer.action, answer.user, answer.password);
    }
    void clientDidAcceptCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge) override {
        events << QStringLiteral("accepted:") + challenge->credentialCache()->service();
    }
    void clientDidRequestWebAddress(VQXLClient&, const QString&, const QVariantMap& options,
                                    AddressCompletion completion) override {
        events << QStringLiteral("webAddress");
        lastWebAddressOptions = options;
        answer(webAddresses, completion);
    }
    void clientDidRequestEmailAddress(VQXLClient&, const QString&, const QVariantMap&,
                                      AddressCompletion completion) override {
        events << QStringLiteral("emailAddress");
        answer(emailAddresses, completion);
    }
    void clientDidRequestClientIdentity(VQXLClient&, const QVariantMap&, const Error*,
                                        IdentityCompletion completion) override {
        events << QStringLiteral("identity");
        // Declines with code 2 and an empty identity, so no test depends on a client certificate
        // being picked.
        completion(2, {});
    }
    void clientDidRequestManualConfiguration(VQXLClient&, ManualConfigurationCompletion completion) override {
        events << QStringLiteral("manual");
        completion(manualConfiguration ? 0 : 3, manualConfiguration);
    }
    void clientDidRequestApplicationMode(VQXLClient&, BoolCompletion completion) override {
        events << QStringLiteral("applicationMode");
        completion(meetingOnly);
    }
    void clientDidRequestSuccessConfirmation(VQXLClient&, CodeCompletion completion) override {
        events << QStringLiteral("successConfirmation");
        completion(0);
    }
    void clientDidRequestUserPreferences(VQXLClient&, PreferencesCompletion completion) override {
        completion({{QStringLiteral("googleAnalyticsManualOptOut"), false}});
    }
    void clientDidRequestRelogin(VQXLClient&, BoolCompletion completion) override { completion(true); }
    void clientDidRequestPermissionToSaveConfiguration(VQXLClient&, const QVariantMap&,
                                                       BoolCompletion completion) override {
        completion(false);
    }
    void clientDidReceiveConfigurationProcessError(VQXLClient&, const Error& error) override {
        events << QStringLiteral("processError");
        processErrors.append(error);
    }
    void clientDidFinishConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData>) override {
        events << QStringLiteral("finishConfiguration");
    }
    void clientDidCancelConfiguration(VQXLClient&) override { events << QStringLiteral("cancelConfiguration"); }
    void clientDidStopConfiguration(VQXLClient&, const Error&) override {
        events << QStringLiteral("stopConfiguration");
    }
    void clientDidStartLogin(VQXLClient&) override { events << QStringLiteral("startLogin"); }
    void clientDidFinishLogin(VQXLClient&, std::shared_ptr<KXUser> user) override {
        events << QStringLiteral("finishLogin");
        signedInUser = user;
        signedIn = true;
    }
    void clientDidStopLogin(VQXLClient&, const Error&) override { events << QStringLiteral("stopLogin"); }
    void clientDidFinishLogout(VQXLClient&) override {
        events << QStringLiteral("finishLogout");
        finishedLogout = true;
    }
    void clientDidFinishShutdown(VQXLClient&) override { events << QStringLiteral("finishShutdown"); }

private:
    // Shared by both address questions. The entry leaves the queue before the completion is
    // called, for the same reason as with credentials.
    static void answer(std::deque<std::pair<int, QString>>& queue, const AddressCompletion& completion) {
        if (queue.empty()) {
            return;
        }
        const auto next = queue.front();
        queue.pop_front();
        completion(next.first, next.second);
    }
};
