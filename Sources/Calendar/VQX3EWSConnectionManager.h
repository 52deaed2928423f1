#pragma once

#include "VQX3EWSId.h"

#include "Platform/Foundation/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQX3EWSAppManifest;
class VQX3EWSAutodiscoverResponse;
class VQX3EWSCalendar;
class VQX3EWSCalendarMeeting;
class VQX3EWSConnectionInfo;
class VQX3EWSCredentialProvider;
class VQX3EWSGetStreamingEventsResponseDelegate;
class VQX3EWSRequest;
class VQX3EWSResponse;
class VQX3EWSServerInfo;
class VQX3EWSSubscriptionInfo;
class VQX3EWSURLSession;

// The calendar client's one way to the calendar server: finds the server for the
// user's address (autodiscover with redirections) or validates a configured one, and
// runs every calendar operation as one request through the HTTP session. It keeps no
// state between operations. Every operation completes exactly once on the main thread
// (a missing argument with "Invalid configuration"), unless cancelled.
class VQX3EWSConnectionManager : public std::enable_shared_from_this<VQX3EWSConnectionManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSConnectionManager");
    using ConnectionCompletion =
        std::function<void(const std::shared_ptr<VQX3EWSConnectionInfo>& info, const std::optional<Error>& error)>;
    using ListCompletion =
        std::function<void(const std::shared_ptr<VQX3EWSConnectionInfo>& info, const QList<Error>& errors)>;
    using ErrorCompletion = std::function<void(const std::optional<Error>& error)>;
    template <class T>
    using Result = std::function<void(const T& result, const std::optional<Error>& error)>;
    using URLsForDomain = std::function<QList<QUrl>(const QString& domain)>;
    // At most this many address redirections are followed from one address.
    static constexpr int MaximumAddressRedirections = 3;
    static constexpr int MaximumURLRedirections = 3;
    // A calendar view cut off at its maximum is read on for at most this many pages.
    static constexpr int MaximumSearchPages = 10;

    // Nothing (logged) without a session or a credential provider. Without a reachability
    // test the network counts as reachable.
    static std::shared_ptr<VQX3EWSConnectionManager>
    make(std::shared_ptr<VQX3EWSURLSession> session, std::function<bool()> networkReachable,
         std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider);

    std::shared_ptr<VQX3EWSURLSession> session() const { return m_session; }
    // Where an address redirection looks for the new domain's server (the six addresses
    // of the configuration by default).
    void setAutodiscoverURLsForDomain(URLsForDomain function) { m_URLsForDomain = std::move(function); }

    // --- Discovery and validation ---------------------------------------------------
    // The e-mail address of the account's credential; empty when there is none, with
    // noCredential true when the account has no user name to give at all.
    void
    requestEmailWithCompletionHandler(std::function<void(const QString& email, bool noCredential)> completionHandler);
    void autodiscoverWithURLs(const QList<QUrl>& URLs, const QString& email, ListCompletion completionHandler);
    void autodiscoverWithURL(const QUrl& URL, const QString& email, ConnectionCompletion completionHandler);
    void validateServerWithStringURL(const QString& stringURL, const QString& email,
                                     ConnectionCompletion completionHandler);
    void checkServerVersionSupported(quint32 version, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                     std::function<void(bool supported)> completionHandler);
    void cancelAllOperations();

    // --- Calendar operations ---------------------------------------------------------
    void getMainCalendarWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                           Result<std::shared_ptr<VQX3EWSCalendar>> completionHandler);
    void findCalendarsWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                         Result<QList<std::shared_ptr<VQX3EWSCalendar>>> completionHandler);
    void findMeetingsWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                        const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars,
                                        const QDateTime& startDate, const QDateTime& endDate, quint32 maxResults,
                                        Result<QList<VQX3EWSId>> completionHandler);
    void getMeetingDetailsWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                             const QList<VQX3EWSId>& meetingIDs,
                                             Result<QList<std::shared_ptr<VQX3EWSCalendarMeeting>>> completionHandler);
    void subscribeWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                     const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars,
                                     Result<std::shared_ptr<VQX3EWSSubscriptionInfo>> completionHandler);
    void getStreamingEventsWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                              const std::shared_ptr<VQX3EWSSubscriptionInfo>& subscriptionInfo,
                                              quint32 timeout,
                                              std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> responseDelegate,
                                              ErrorCompletion completionHandler);
    void unsubscribeWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                       const std::shared_ptr<VQX3EWSSubscriptionInfo>& subscriptionInfo,
                                       ErrorCompletion completionHandler);

    // --- Mail add-in operations -------------------------------------------------------
    // The installed manifest of the system's own add-in, or null (also on failure).
    void retrieveOutlookAddOnManifestWithConnectionInfo(
        const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
        std::function<void(const std::shared_ptr<VQX3EWSAppManifest>&)> completionHandler);
    void retrieveOutlookMessageItemsWithConnectionInfo(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                                       std::function<void(const QList<VQX3EWSId>&)> completionHandler);
    void retrieveOutlookExtendedProperties(const VQX3EWSId& item,
                                           const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                           std::function<void(const QByteArray&)> completionHandler);
    void deleteOutlookItem(const VQX3EWSId& item, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                           std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);

    // The manifest document as downloaded (sent Base64-encoded).
    void requestInstallOutlookAddon(const QByteArray& manifest,
                                    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    void requestUninstallOutlookAddon(const QString& identifier,
                                      const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                      std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);
    // The new settings item's identifier, or nothing on failure.
    void requestCreateOutlookMessageItemWithConnectionInfo(
        const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
        std::function<void(const std::optional<VQX3EWSId>&)> completionHandler);
    void
    updateOutlookExtendedProperties(const VQX3EWSId& item, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                    const QString& extendedProperties,
                                    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);

    // The request gate: with the network down the request fails at once.
    void sendRequest(const std::shared_ptr<VQX3EWSRequest>& request,
                     std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler);

    VQX3EWSConnectionManager(std::shared_ptr<VQX3EWSURLSession> session, std::function<bool()> networkReachable,
                             std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider);

private:
    // Sends a request whose answer is a Response; the handler runs only while this
    // manager is still alive.
    template <class Response>
    void sendAnswered(const std::shared_ptr<VQX3EWSRequest>& request,
                      std::function<void(const std::shared_ptr<Response>&)> handler) {
        std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
        sendRequest(request, [weak, handler = std::move(handler)](const std::shared_ptr<VQX3EWSResponse>& base) {
            if (!weak.expired()) {
                handler(std::static_pointer_cast<Response>(base));
            }
        });
    }
    void autodiscoverWithURLs(QList<QUrl> URLs, const QString& email, QList<Error> errors, int addressRedirections,
                              ListCompletion completionHandler);
    void autodiscoverWithURL(const QUrl& URL, const QString& email, int redirections, int addressRedirections,
                             ConnectionCompletion completionHandler);
    static void followAutodiscoverRedirect(const std::shared_ptr<VQX3EWSConnectionManager>& self,
                                           const VQX3EWSAutodiscoverResponse& answer, const QString& email,
                                           int redirections, int addressRedirections,
                                           const ConnectionCompletion& completion);
    static void finishAutodiscover(const std::shared_ptr<VQX3EWSConnectionManager>& self,
                                   const VQX3EWSAutodiscoverResponse& answer, const QUrl& URL, const QString& email,
                                   const ConnectionCompletion& completion);
    void findMeetingsPage(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                          const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars, const QDateTime& startDate,
                          const QDateTime& endDate, quint32 maxResults, QList<VQX3EWSId> found, int page,
                          Result<QList<VQX3EWSId>> completion);
    // Whether a host belongs to the account's domains (those that may get its credentials).
    bool hostIsOfAccount(const QUrl& URL) const;
    void lookUpAutodiscoverRedirect(const QUrl& URL, const QString& email, int redirections, int addressRedirections,
                                    ConnectionCompletion completion);
    void validateServerWithServicesURL(const QUrl& servicesURL, const QString& email,
                                       ConnectionCompletion completionHandler);
    bool checkArgument(bool present, const QString& operation, const QString& name) const;
    // An operation that answers a response: nothing is sent without a completion handler;
    // without the connection info, or the named argument where there is one, the handler
    // gets a failed response; otherwise the request made for the connection's server goes.
    void sendCheckedRequest(const QString& operation, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                            const std::function<std::shared_ptr<VQX3EWSRequest>(const VQX3EWSServerInfo&)>& makeRequest,
                            std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler,
                            const QString& argumentName = QString(), bool argumentPresent = true);

    std::shared_ptr<VQX3EWSURLSession> m_session;
    std::function<bool()> m_networkReachable;
    std::shared_ptr<VQX3EWSCredentialProvider> m_credentialProvider;
    URLsForDomain m_URLsForDomain;
};
