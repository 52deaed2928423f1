#pragma once

#include <tuple>

#include "Platform/Foundation/Error.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQXLClient;
class VQXLGimloAccountDiscoverer;

// Posted once the client signs in again after its settings were saved or its service
// changed.
inline const QString VQX3ReloginAfterSaveSettingsNotification =
    QStringLiteral("VQX3ReloginAfterSaveSettingsNotification");

// Finds the online-meetings portal of an e-mail address, then either reconfigures the
// client for that cloud service (after a sign-out) or drops the cached online-meetings
// configuration. The settings window's check for a new service makes one per check;
// the library's error codes 2 and 3 mean no service exists for the address.
class VQX3GimloAccountDiscoverer : public std::enable_shared_from_this<VQX3GimloAccountDiscoverer> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3GimloAccountDiscoverer");
    using Completion = std::function<void(std::optional<Error> error)>;

    // What the discoverer asks of the client delegate; the application installs it, and
    // without it nothing signs out or in again.
    class ClientDelegate {
    public:
        virtual ~ClientDelegate() = default;
        // Signs out through the logout manager (with its confirmation); the completion
        // runs when the sign-out has finished and never when the user declines.
        virtual void logoutWithCompletionHandler(std::function<void()> completion) = 0;
        virtual void relogin() = 0;
    };
    // Held until the shared instances are reset.
    static void installClientDelegate(std::shared_ptr<ClientDelegate> delegate);

    // The client library is the one whose configuration the discovery reads and resets.
    VQX3GimloAccountDiscoverer(QString emailAddress, std::shared_ptr<VQXLClient> client);
    ~VQX3GimloAccountDiscoverer();
    VQX3GimloAccountDiscoverer(const VQX3GimloAccountDiscoverer&) = delete;
    VQX3GimloAccountDiscoverer& operator=(const VQX3GimloAccountDiscoverer&) = delete;

    // The completion gets the library's error unchanged (none when a portal was found);
    // it never runs once the discovery is cancelled or the discoverer is gone.
    void discoverAccountWithCompletionHandler(Completion completion);
    void cancelDiscovery() { setDisoveryCanceled(true); }
    bool isDiscoveryCanceled() const { return m_discoveryCanceled; }
    void setDisoveryCanceled(bool canceled) { m_discoveryCanceled = canceled; }
    VQXLGimloAccountDiscoverer* accountDiscoverer() const { return m_accountDiscoverer.get(); }
    // Signs out, then starts the cloud online-meetings configuration with the address
    // and the portal found.
    void configure();
    // Drops the cached online-meetings configuration; when it was in use the client
    // signs in again and "VQX3ReloginAfterSaveSettingsNotification" is posted.
    void removeGimloCache();

    QString emailAddress() const { return m_emailAddress; }
    QUrl portalURL() const { return m_portalURL; }
    QString lorimelMeetingAccountDiscoveryURL() const;

private:
    const std::shared_ptr<VQXLClient> m_client;
    QString m_emailAddress;
    QUrl m_portalURL;
    std::unique_ptr<VQXLGimloAccountDiscoverer> m_accountDiscoverer;
    bool m_discoveryCanceled = false;
};
