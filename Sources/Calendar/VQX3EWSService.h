#pragma once

#include "VQX3EWSConfiguration.h"
#include "VQX3EWSConnectionInfo.h"
#include "VQX3EWSError.h"
#include "VQX3EWSMeetingsCache.h"
#include "VQX3EWSStreamingRequests.h"
#include "VQX3EWSSubscriptionInfo.h"
#include "VQX3EWSURLSession.h"

#include "Platform/Foundation/Error.h"
#include "Sources/Core/VQX3NetworkMonitor.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ScheduledTimer;
class VQX3EWSAppManifest;
class VQX3EWSConnectionManager;
class VQX3EWSResponse;
class VQX3EWSService;
class VQX3OutlookAddOnProvider;
class VQX3Timer;
class VQXLClient;

// 0 not started or stopped, 1 stopping, 2 started but not connected, 3 looking for the
// server, 4 loading calendars and meetings, 5 connected and streaming.
enum class VQX3EWSServiceState : int {
    Stopped = 0,
    Stopping = 1,
    Offline = 2,
    Discovering = 3,
    Retrieving = 4,
    Online = 5,
};

// What the service tells its one owner, on the main thread. Every operation is optional.
class VQX3EWSServiceDelegate {
public:
    virtual ~VQX3EWSServiceDelegate() = default;
    virtual void ewsServiceAvailable(VQX3EWSService&) {}
    virtual void ewsServiceUnavailable(VQX3EWSService&) {}
    // A failure that is not retried within the next half minute.
    virtual void ewsServiceDidFailWithErrors(VQX3EWSService&, const QList<Error>&) {}
    virtual void ewsServiceDidChangeStateTo(VQX3EWSService&, VQX3EWSServiceState) {}
    virtual void ewsServiceDidAddMeetings(VQX3EWSService&, const VQX3EWSMeetingList&) {}
    virtual void ewsServiceDidRemoveMeetings(VQX3EWSService&, const VQX3EWSMeetingList&) {}
    // New calendar folders; the answer names those the user has selected.
    virtual void ewsServiceDidAddCalendars(VQX3EWSService&, const VQX3EWSCalendarList& calendars,
                                           std::function<void(const VQX3EWSCalendarList&)> completion) {
        completion(calendars);
    }
    virtual void ewsServiceDidRemoveCalendars(VQX3EWSService&, const VQX3EWSCalendarList&) {}
};

// The application's one way to the user's calendar server: finds the server, loads the
// calendar folders and the coming week's meetings into the meetings cache, keeps them
// current through a streaming subscription, and comes back by itself after failures
// (quick retries, then a delayed connection) and system events (sleep and wake, clock
// changes, network changes, an invalid session, a changed user name, expired records).
// Everything runs on the main thread; every callback holds the service weakly.
class VQX3EWSService : public VQX3EWSMeetingsCacheDelegate,
                       public VQX3EWSGetStreamingEventsResponseDelegate,
                       public VQX3EWSURLSessionDelegate,
                       public VQX3NetworkMonitorDelegate,
                       public VQX3EWSConnectionInfoDelegate,
                       public VQX3EWSSubscriptionInfoDelegate,
                       public std::enable_shared_from_this<VQX3EWSService> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSService");
    using ErrorCompletion = std::function<void(const std::optional<Error>& error)>;
    using DiscoveryCompletion =
        std::function<void(const std::shared_ptr<VQX3EWSConnectionInfo>& info, const QList<Error>& errors)>;

    static constexpr double QuickRetryDelay = 30;
    static constexpr quint32 MaximumQuickRetryCount = 6;
    static constexpr double DelayedConnectionInterval = 600;
    static constexpr quint32 SearchMaximumResults = 100;
    static constexpr quint32 StreamingTimeout = 30;

    // The client is the one whose provisioned configuration a start without one reads;
    // the add-in is the user's mail add-in, run when the mailbox is found (none: not run).
    static std::shared_ptr<VQX3EWSService> make(std::weak_ptr<VQX3EWSServiceDelegate> delegate,
                                                std::weak_ptr<VQXLClient> client = {},
                                                std::shared_ptr<VQX3OutlookAddOnProvider> addOn = nullptr);
    ~VQX3EWSService() override;
    VQX3EWSService(const VQX3EWSService&) = delete;
    VQX3EWSService& operator=(const VQX3EWSService&) = delete;

    // Without a configuration the client library's is read. The completion tells only
    // whether the start was accepted.
    void startWithConfiguration(std::optional<VQX3EWSConfiguration> configuration, ErrorCompletion completionHandler);
    void stopWithCompletionHandler(ErrorCompletion completionHandler);
    // Applied at once while online; otherwise kept and applied on coming online.
    void selectCalendars(const std::optional<VQX3EWSCalendarList>& calendars);

    VQX3EWSServiceState state() const { return m_state; }
    bool isAvailable() const { return m_state == VQX3EWSServiceState::Online; }
    static QString stringWithState(int state);
    static QSet<int> retryConnectionErrors();

    std::shared_ptr<VQX3EWSMeetingsCache> meetingsCache() const { return m_meetingsCache; }
    std::shared_ptr<VQX3EWSConnectionInfo> connectionInfo() const { return m_connectionInfo; }
    std::shared_ptr<VQX3EWSSubscriptionInfo> subscriptionInfo() const { return m_subscriptionInfo; }
    std::shared_ptr<VQX3EWSURLSession> session() const { return m_session; }
    std::shared_ptr<VQX3EWSConnectionManager> connectionManager() const { return m_connectionManager; }
    quint32 connectionRetryCount() const { return m_connectionRetryCount; }
    bool isDelayedConnectionScheduled() const;
    bool isQuickRetryScheduled() const;

    // Where the network's reachability is read (the service's network monitor unless set).
    void setNetworkReachableTest(std::function<bool()> test);
    // Extra hosts that may receive the account's credentials in the runs that follow.
    void setAdditionalCredentialDomains(const QStringList& domains) { m_additionalCredentialDomains = domains; }

    // --- The discovery step ------------------------------------------------------------
    void autodiscoverWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                        const QString& email, const VQX3EWSConfiguration& configuration,
                                        DiscoveryCompletion completionHandler);

    // --- Failures and reconnection ---------------------------------------------------
    void failWithCode(VQX3EWSErrorCode code);
    void failWithError(const Error& error);
    void failWithErrors(const QList<Error>& errors);
    void forceReconnect();
    void startDelayedConnectionTimer();

    // --- System events ------------------------------------------------------------------
    void receivedSleepNotification();
    void receivedWakeNotification();
    void receivedClockDidChangeNotification();
    void networkDidBecomeUnavailable() override;
    void networkDidBecomeAvailable() override;
    void networkDidChangeAddress() override;
    void ewsSessionDidBecomeInvalidWithError(VQX3EWSURLSession& session, const Error& error) override;
    void ewsSessionDidDetectUsernameChange(VQX3EWSURLSession& session, const QString& username) override;
    void ewsConnectionInfoDidBecomeInvalid(VQX3EWSConnectionInfo& info) override;
    void ewsSubscriptionInfoDidBecomeInvalid(VQX3EWSSubscriptionInfo& info) override;

    // --- Meetings cache and streaming events -----------------------------------------
    void ewsMeetingsCacheDidAddMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& meetings) override;
    void ewsMeetingsCacheDidRemoveMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& meetings) override;
    void ewsMeetingsCacheDidRemoveCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars) override;
    void
    ewsMeetingsCacheDidAddCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
                                    std::function<void(const std::optional<VQX3EWSCalendarList>&)> completion) override;
    void ewsMeetingsCacheDidRequestMeetings(VQX3EWSMeetingsCache&, const QList<VQX3EWSId>& meetingIDs,
                                            std::function<void(const VQX3EWSMeetingList&)> completion) override;
    void ewsMeetingsCacheDidRequestMeetingIDs(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
                                              std::function<void(const QList<VQX3EWSId>&)> completion) override;
    void ewsGetStreamingEventsResponseDidReceiveData(VQX3EWSGetStreamingEventsResponse& response,
                                                     const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
                                                     const QString& subscriptionId, bool connectionClosed) override;

    // --- Mail add-in operations (no state needed; results go to the callbacks only) ---
    void installOutlookAddon(const QString& manifest,
                             std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    void retrieveOutlookAddonManifestWithCompletionHandler(
        std::function<void(const std::shared_ptr<VQX3EWSAppManifest>&)> completionHandler);
    void uninstallOutlookAddon(const QString& identifier,
                               std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    void retrieveOutlookMessageItems(std::function<void(const QList<VQX3EWSId>&)> completionHandler);
    void retrieveOutlookExtendedProperties(const VQX3EWSId& item,
                                           std::function<void(const QByteArray&)> completionHandler);
    void
    updateOutlookExtendedProperties(const VQX3EWSId& item, const QString& extendedProperties,
                                    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    void deleteOutlookItem(const VQX3EWSId& item,
                           std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    void createOutlookMessageItem(std::function<void(const std::optional<VQX3EWSId>&)> completionHandler);
    void checkServerVersionSupported(quint32 version, std::function<void(bool)> completionHandler);

    VQX3EWSService();

private:
    void setUp(std::weak_ptr<VQX3EWSServiceDelegate> delegate, std::weak_ptr<VQX3OutlookAddOnProvider> addOn);
    void setState(VQX3EWSServiceState state);
    void connect(const QString& caller);
    void retrieve();
    void retrieveCalendarMeetings(const VQX3EWSCalendarList& all, const VQX3EWSCalendarList& selected);
    void retrieveMeetingsWithCalendars(const VQX3EWSCalendarList& calendars,
                                       std::function<void(const QList<VQX3EWSId>&)> completionHandler);
    void retrieveMeetingsWithIDs(const QList<VQX3EWSId>& meetingIDs,
                                 std::function<void(const VQX3EWSMeetingList&)> completionHandler);
    void subscribeWithCalendars(const VQX3EWSCalendarList& calendars);
    void unsubscribeWithCompletionHandler(std::function<void()> completionHandler);
    void clearAccountInformationWithCompletionHandler(std::function<void()> completionHandler);
    void disconnectWithCompletionHandler(std::function<void()> completionHandler);
    void disconnectAndConnect(const QString& caller);
    void setConnectionInfo(std::shared_ptr<VQX3EWSConnectionInfo> info);
    void setSubscriptionInfo(std::shared_ptr<VQX3EWSSubscriptionInfo> info);
    void stopDelayedConnectionTimer();
    void cancelQuickRetry();
    void invalidateRecords();
    void connectAfterDiscovery(const std::shared_ptr<VQX3EWSConnectionInfo>& info, bool replaceable);
    // The end of a discovery of this run: a failure adds the configuration error to the
    // discovery's own; a connection found goes on, replacing the current one where
    // mayReplace holds and it is of the same account and server.
    DiscoveryCompletion discoveryCompletion(quint64 generation, bool mayReplace);
    bool networkReachable() const;
    bool runIsActive(quint64 generation) const { return generation == m_generation; }
    // Ends the current run (its answers are dropped, its operations cancelled) and goes
    // offline; false, doing nothing, while the service is stopping or stopped.
    bool endRunOffline();
    // A step of the run `generation`: `step` takes the service and the answer while the
    // service lives and no newer run replaced this one; otherwise the answer is dropped.
    template <class Step>
    auto inRun(quint64 generation, Step step);
    // The same for an answer of a value and an error: an error fails the service.
    template <class Step>
    auto inRunOrFail(quint64 generation, Step step);
    bool isStoppingOrStopped() const;
    // Logs that an event is not acted on in this state when ignore holds.
    bool ignoring(bool ignore) const;
    bool actsInStates2To5(const QString& logFormat);
    // Fails with code and drops the records, unless the service is stopping or stopped.
    void failAndInvalidateRecordsUnlessStopped(VQX3EWSErrorCode code);
    // Logs the event with the state; connects again from Offline only.
    void connectWhenOffline(const QString& logFormat, const QString& caller);
    bool configurationIsUsable() const;
    template <class Operation>
    void tellDelegate(Operation operation);

    VQX3EWSServiceState m_state = VQX3EWSServiceState::Stopped;
    std::weak_ptr<VQX3EWSServiceDelegate> m_delegate;
    std::weak_ptr<VQXLClient> m_client;
    // The user's mail add-in, run once the mailbox is found; the session owns it.
    std::weak_ptr<VQX3OutlookAddOnProvider> m_outlookAddOn;
    std::shared_ptr<VQX3EWSMeetingsCache> m_meetingsCache;
    std::unique_ptr<VQX3NetworkMonitor> m_networkMonitor;
    std::function<bool()> m_networkReachableTest;
    std::optional<VQX3EWSConfiguration> m_configuration;
    std::shared_ptr<VQX3EWSURLSession> m_session;
    std::shared_ptr<VQX3EWSConnectionManager> m_connectionManager;
    std::shared_ptr<VQX3EWSConnectionInfo> m_connectionInfo;
    std::shared_ptr<VQX3EWSSubscriptionInfo> m_subscriptionInfo;
    quint32 m_connectionRetryCount = 0;
    std::unique_ptr<VQX3Timer> m_delayedConnectionTimer;
    std::shared_ptr<ScheduledTimer> m_quickRetry;
    // Moves on whenever the running attempt is abandoned (failure, disconnect, stop),
    // so that answers to an abandoned attempt change nothing.
    quint64 m_generation = 0;
    // A selection asked for while not online, applied on coming online.
    std::optional<std::optional<VQX3EWSCalendarList>> m_wantedSelection;
    QStringList m_additionalCredentialDomains;
    std::shared_ptr<void> m_screenSubscription;
    std::shared_ptr<void> m_clockSubscription;
};
