/*
 * Looks up the online-meetings portal of an e-mail address through the library and later
 * reconfigures or resets the client with the result. The discovery stores the portal in the
 * object, and configure() reads it from inside the sign-out's completion, so the discovery has to
 * come first for a portal to be passed on. Signing out and in again goes through one delegate
 * shared by all instances, while the configuration work uses the client given at construction.
 */
#include "VQX3GimloAccountDiscoverer.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLGimloAccountDiscoverer.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/Foundation/SharedInstances.h"

namespace {

std::shared_ptr<VQX3GimloAccountDiscoverer::ClientDelegate>& installedClientDelegate() {
    static SharedSlot<std::shared_ptr<VQX3GimloAccountDiscoverer::ClientDelegate>> slot;
    return *slot;
}

} // namespace

void VQX3GimloAccountDiscoverer::installClientDelegate(std::shared_ptr<ClientDelegate> delegate) {
    installedClientDelegate() = std::move(delegate);
}

VQX3GimloAccountDiscoverer::VQX3GimloAccountDiscoverer(QString emailAddress, std::shared_ptr<VQXLClient> client)
    : m_client(std::move(client)), m_emailAddress(std::move(emailAddress)),
      m_accountDiscoverer(std::make_unique<VQXLGimloAccountDiscoverer>()) {}

VQX3GimloAccountDiscoverer::~VQX3GimloAccountDiscoverer() = default;

QString VQX3GimloAccountDiscoverer::lorimelMeetingAccountDiscoveryURL() const {
    // The client, its manager and the configuration data may each be missing; the address is then
    // an empty string and the discovery goes ahead with it.
    const auto& library = m_client;
    auto manager = library ? library->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(QStringLiteral("conferenceConfiguration.lorimelMeetingAccountDiscoveryURL"))
                      .toString()
                : QString();
}

void VQX3GimloAccountDiscoverer::discoverAccountWithCompletionHandler(Completion completion) {
    // The library discoverer belongs to this one and drops its answer when it goes.
    m_accountDiscoverer->discoverConferencePortalURIWithEmailAddress(
        m_emailAddress, lorimelMeetingAccountDiscoveryURL(),
        [this, completion](const QUrl& portal, std::optional<Error> error) {
            VQX3Log::info("[%@] Discoverer finish searching portal URL. Url: %@, error:%@", ClassName,
                          portal.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo),
                          error ? error->localizedDescription() : QStringLiteral("(null)"));
            // Tested after the log line, so a cancelled search is still logged but neither stores
            // a portal nor calls back.
            if (m_discoveryCanceled) {
                return;
            }
            // An error or an empty answer leaves the portal of an earlier search in place.
            if (!error && !portal.isEmpty()) {
                m_portalURL = portal;
            }
            if (completion) {
                completion(error);
            }
        });
}

void VQX3GimloAccountDiscoverer::configure() {
    const auto delegate = installedClientDelegate();
    if (!delegate) {
        VQX3Log::warn("[%@] No sign-out is available; the configuration does not start.", ClassName);
        return;
    }
    // Held weakly because the sign-out can end after this object is gone; the configuration then
    // does not start.
    std::weak_ptr<VQX3GimloAccountDiscoverer> weak = weak_from_this();
    delegate->logoutWithCompletionHandler([weak] {
        auto self = weak.lock();
        const auto library = self ? self->m_client : nullptr;
        if (library) {
            library->startCloudGimloConfigurationWithEmailAddress(self->m_emailAddress, self->m_portalURL);
        }
    });
}

void VQX3GimloAccountDiscoverer::removeGimloCache() {
    const auto& library = m_client;
    auto manager = library ? library->configurationManager() : nullptr;
    if (!manager) {
        return;
    }
    // Asked before the clearing, which may change the answer that decides on the relogin below.
    const bool inUse = manager->isGimloCloudInUse();
    manager->clearGimloConfigurationData();
    if (!inUse) {
        return;
    }
    if (const auto& delegate = installedClientDelegate()) {
        delegate->relogin();
    }
    NotificationCenter::defaultCenter().post(VQX3ReloginAfterSaveSettingsNotification);
}
