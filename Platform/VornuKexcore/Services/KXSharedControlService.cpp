#include "KXSharedControlService.h"

#include "KXControllableEndpoint.h"
#include "KXSharedControlDelegate.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"

KXSharedControlService::KXSharedControlService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server)
    : m_user(std::move(user)), m_server(std::move(server)) {}

void KXSharedControlService::setAvailable(bool available) {
    if (available) {
        deskPhonesChanged();
    } else {
        m_endpoints.clear();
        m_connected.reset();
        m_found = false;
    }
}

void KXSharedControlService::deskPhonesChanged() {
    auto user = m_user.lock();
    if (!user || !user->isRegistered()) {
        return;
    }
    QList<std::shared_ptr<KXControllableEndpoint>> available;
    for (const auto& phone : m_server->deskPhones(user->address())) {
        if (!phone.available) {
            continue;
        }
        std::shared_ptr<KXControllableEndpoint> kept;
        for (const auto& endpoint : m_endpoints) {
            if (endpoint->URI() == phone.uri) {
                kept = endpoint;
            }
        }
        available.append(kept ? kept : std::make_shared<KXControllableEndpoint>(phone.displayName, phone.uri));
    }
    const bool first = !m_found;
    m_found = true;
    m_endpoints = available;
    std::shared_ptr<KXControllableEndpoint> lost;
    if (m_connected && !m_endpoints.contains(m_connected)) {
        lost = m_connected;
        m_connected.reset();
    }
    std::shared_ptr<KXControllableEndpoint> regained;
    if (!m_connected && !m_wantedUri.isEmpty()) {
        for (const auto& endpoint : m_endpoints) {
            if (endpoint->URI() == m_wantedUri) {
                regained = endpoint;
            }
        }
        if (regained) {
            m_connected = regained;
            m_server->setSharedControl(user->address(), m_wantedUri);
        }
    }
    std::weak_ptr<KXSharedControlService> weak = weak_from_this();
    dispatchMain([weak, available, first, lost, regained] {
        auto self = weak.lock();
        auto delegate = self ? self->sharedControlDelegate() : nullptr;
        if (!delegate) {
            return;
        }
        if (lost) {
            delegate->sharedControlServiceDidDisconnectFromEndpoint(self, lost, KXMakeError(803));
        }
        if (available.isEmpty() && !first) {
            delegate->sharedControlServiceDidDetectAllControllableEndpointsUnavailable(self);
        } else if (first) {
            delegate->sharedControlServiceDidFindControllableEndpoints(self, available);
        } else {
            delegate->sharedControlServiceDidUpdateControllableEndpoints(self, available);
        }
        if (regained) {
            delegate->sharedControlServiceDidConnectToEndpoint(self, regained);
        }
    });
}

void KXSharedControlService::activateSharedControlWithControllableEndpoint(
    const std::shared_ptr<KXControllableEndpoint>& endpoint, KXCompletionHandler completionHandler) {
    std::optional<Error> error;
    if (!endpoint || !m_endpoints.contains(endpoint)) {
        error = KXMakeError(KXErrorSharedControlConnectionError);
    } else if (m_connected) {
        error = KXMakeError(KXErrorSharedControlInvalidStateError);
    } else {
        m_connected = endpoint;
        m_wantedUri = endpoint->URI();
        if (auto user = m_user.lock()) {
            m_server->setSharedControl(user->address(), m_wantedUri);
        }
    }
    std::weak_ptr<KXSharedControlService> weak = weak_from_this();
    dispatchMain([weak, endpoint, error, completionHandler] {
        auto self = weak.lock();
        if (auto delegate = self ? self->sharedControlDelegate() : nullptr) {
            if (error) {
                delegate->sharedControlServiceDidFailToConnectToEndpoint(self, endpoint, *error);
            } else {
                delegate->sharedControlServiceDidConnectToEndpoint(self, endpoint);
            }
        }
        if (completionHandler) {
            completionHandler(error);
        }
    });
}

void KXSharedControlService::deactivateSharedControlWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto endpoint = std::move(m_connected);
    m_connected.reset();
    m_wantedUri.clear();
    if (auto user = m_user.lock()) {
        m_server->setSharedControl(user->address(), QString());
    }
    std::weak_ptr<KXSharedControlService> weak = weak_from_this();
    dispatchMain([weak, endpoint, completionHandler] {
        auto self = weak.lock();
        auto delegate = self ? self->sharedControlDelegate() : nullptr;
        if (delegate && endpoint) {
            // Disconnected on the user's request.
            delegate->sharedControlServiceDidDisconnectFromEndpoint(self, endpoint, KXMakeError(801));
        }
        if (completionHandler) {
            completionHandler(endpoint ? std::nullopt
                                       : std::optional(KXMakeError(KXErrorSharedControlInvalidStateError)));
        }
    });
}
