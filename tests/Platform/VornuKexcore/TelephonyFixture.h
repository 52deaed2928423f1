/*
 * Declares one object that listens on five delegate interfaces, and the gtest fixture that sets up
 * the world it listens to. Each callback ends in record(), so tests compare plain string lists
 * instead of writing a mock per interface; details that a word drops, such as the call or the
 * error, are partly kept in public fields. signIn() attaches the recorder to the registration and
 * the call service, while dial() and the incoming-call callback attach it to single calls. Derived
 * fixtures extend SetUp() and must call the base version first, because the helpers use the clock
 * and server it creates.
 */
#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXDataSetDelegate.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserRegistrationDelegate.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Hears everything a signed-in user's SDK objects say, in order, as short words.
class TelephonyRecorder : public KXUserRegistrationDelegate,
                          public KXCallServiceDelegate,
                          public KXCallDelegate,
                          public KXConferenceDelegate,
                          public KXDataSetDelegate,
                          public std::enable_shared_from_this<TelephonyRecorder> {
public:
    // Reading this directly leaves the words in place; take() removes them.
    QStringList events;
    // Holds the latest incoming call and keeps it alive. A test with several calls must reset it
    // between them, or a call left from an earlier step looks like a new one.
    std::shared_ptr<KXCall> incoming;
    // The latest call the service reported as created, replaced by the next one.
    std::shared_ptr<KXCall> created;
    // Shared by registration and call failures, and not cleared by take(), so it may date from an
    // earlier step. A failed unregistration records its code but does not touch this.
    std::optional<Error> lastError;
    bool lastWillRetry = false;
    // Starts true and turns false at the first word recorded off the application's main thread.
    bool onMainThreadOnly = true;
    std::shared_ptr<KXCallDelegate> callDelegate() {
        // shared_from_this() needs the recorder to be owned by a shared_ptr, so create it with
        // make_shared; on a stack object it throws std::bad_weak_ptr. The result shares ownership
        // with the recorder.
        return std::static_pointer_cast<KXCallDelegate>(shared_from_this());
    }

    // May be called from any thread; the word is kept even when the thread is the wrong one.
    void record(const QString& event);
    // Returns the words since the last take() and starts a new list. Call it just before the step
    // under test to compare that step's words alone.
    QStringList take();

    // Registration.
    void userDidStartRegistrationWithServer(const User&, const Server&) override { record("registering"); }
    void userDidRegisterWithServer(const User&, const Server&) override { record("registered"); }
    void userDidFailToRegisterWithServer(const User&, const Server&, const Error& error) override;
    void userDidRegisterWithAllServers(const User&) override { record("registeredAll"); }
    void userDidFailToRegisterWithAllServers(const User&, bool willRetry) override;
    void userDidUnregisterWithServer(const User&, const Server&) override { record("unregistered"); }
    void userDidCompleteUnregistrationWithAllServers(const User&) override { record("unregisteredAll"); }
    void userDidFailToUnregisterWithServer(const User&, const Server&, const Error& error) override {
        record(QStringLiteral("unregisterFailed:%1").arg(error.code()));
    }

    // Call service.
    void callServiceDidCreateCall(const KXCallServiceDelegate::Service&,
                                  const KXCallServiceDelegate::Call& call) override;
    void callServiceDidReceiveIncomingCall(const KXCallServiceDelegate::Service&,
                                           const KXCallServiceDelegate::Call& call) override;
    void callServiceDidRemoveCall(const KXCallServiceDelegate::Service&, const KXCallServiceDelegate::Call&) override {
        // Means that the call left the service's list. It is a separate word from "end:…", which
        // comes from the call itself.
        record("removed");
    }

    // Calls.
    void callDidStart(const KXCallDelegate::Call&) override { record("start"); }
    // The flag is dropped, so the word reads the same for both of its values.
    void callDidBeginRemoteAlerting(const KXCallDelegate::Call&, bool) override { record("remoteAlerting"); }
    void callDidEstablish(const KXCallDelegate::Call&) override { record("establish"); }
    void callDidHold(const KXCallDelegate::Call&) override { record("hold"); }
    void callDidUnhold(const KXCallDelegate::Call&) override { record("unhold"); }
    void callDidRemoteHold(const KXCallDelegate::Call&) override { record("remoteHold"); }
    void callDidRemoteUnhold(const KXCallDelegate::Call&) override { record("remoteUnhold"); }
    void callWasIgnored(const KXCallDelegate::Call&) override { record("ignored"); }
    void callDidDeny(const KXCallDelegate::Call&) override { record("deny"); }
    void callDidTransfer(const KXCallDelegate::Call&) override { record("transfer"); }
    void callDidEnd(const KXCallDelegate::Call&, KXCallEndReason reason) override;
    void callDidFailWithError(const KXCallDelegate::Call&, const Error& error) override;
    void callDidMuteAudio(const KXCallDelegate::Call&, bool muted) override { record(muted ? "muted" : "unmuted"); }
    void callDidUpdateVideoChannels(const KXCallDelegate::Call&,
                                    const QList<std::shared_ptr<KXVideoChannel>>& channels) override;
    void callDidReceiveVideoAddRequest(const KXCallDelegate::Call&) override { record("videoAddRequest"); }
    void callDidChangeRemoteAddress(const KXCallDelegate::Call&, const QString&, const QString& displayName) override {
        // Records the new display name but not the address, so two addresses with one name give
        // the same word.
        record(QStringLiteral("remote:%1").arg(displayName));
    }
    void callDidChangeConferenceStatus(const KXCallDelegate::Call&, bool conference) override {
        record(conference ? "conference" : "notConference");
    }

    // Conference.
    void conferenceDidStart(const Conference&) override { record("conferenceStart"); }
    void conferenceParticipantsDidChange(const Conference&, ChangeType type, const Participants& changed) override;
    void conferencePendingParticipantsDidChange(const Conference&, ChangeType type,
                                                const Participants& changed) override;
    void conferenceDidRequirePasscode(const Conference&, bool moderator) override {
        record(moderator ? "moderatorPasscode?" : "passcode?");
    }
    void conferenceDidRequirePermissionToEnter(const Conference&) override { record("permission?"); }
    void conferenceWaitingToStart(const Conference&) override { record("waitingToStart"); }
    void conferenceDidChangeEntryExitToneStatus(const Conference&, bool on) override {
        // The bool is formatted as a number: "tone:1" for on, "tone:0" for off.
        record(QStringLiteral("tone:%1").arg(on));
    }
    void conferenceDidChangeContinuationStatus(const Conference&, bool on) override {
        record(QStringLiteral("continuation:%1").arg(on));
    }
    void conferenceDidChangeStreamingStatus(const Conference&, KXConferenceStreamingStatus status) override {
        // Enum values are recorded as their integers, so reordering the enum changes the expected
        // strings.
        record(QStringLiteral("streaming:%1").arg(int(status)));
    }
    void conferenceDidChangeRecordingStatus(const Conference&, KXConferenceRecordingStatus status) override {
        record(QStringLiteral("recording:%1").arg(int(status)));
    }

    // Data sets.
    void dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType type,
                          const QList<int>& indexes) override;
    void dataSetInvalidated(const std::shared_ptr<KXDataSet>&) override { record("ds:invalidated"); }

private:
    // Guards the word list and the thread flag inside record() and take(). It is needed because a
    // callback on a wrong thread, the very case the flag looks for, may overlap with the main
    // thread.
    std::mutex m_mutex;
};

// Every test: a manual clock, the shared simulated server with two accounts and a few
// scripted far ends.
class TelephonyTest : public ::testing::Test {
protected:
    // Used both to sign in and as an address to dial, so it must match the account added in
    // SetUp().
    inline static const QString Alice = QStringLiteral("alice@lorimel.test");
    inline static const QString Bob = QStringLiteral("bob@lorimel.test");

    void SetUp() override;
    void TearDown() override;

    // Lets queued main-thread work run, with time standing still.
    void settle();
    // Moves the far ends' time forward, then lets the work that fell due run.
    void advance(double seconds);

    // Builds the user against the fixture's server but neither attaches delegates nor starts it;
    // signIn() does both.
    std::shared_ptr<KXUser> makeUser(const QString& address, const QString& password);
    // A user that registered, with the recorder as every delegate; its events are cleared.
    std::shared_ptr<KXUser> signIn(const QString& address, const QString& password,
                                   const std::shared_ptr<TelephonyRecorder>& recorder);
    // The call comes back with its delegate set but not started, so a test can still change it
    // before start().
    std::shared_ptr<KXCall> dial(const std::shared_ptr<KXUser>& user, const QString& address,
                                 const std::shared_ptr<TelephonyRecorder>& recorder);

    // The same object is the process-wide current clock; time stands still until advance() moves
    // it.
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimulatedCallServer> server;
};
