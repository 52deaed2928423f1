#include "KXVoiceMessagingService.h"

#include "KXVoiceMessagingServiceDelegate.h"
#include "KXVoiceMessagingStatus.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"

#include <utility>

KXVoiceMessagingService::KXVoiceMessagingService(std::weak_ptr<KXUser> user,
                                                 std::shared_ptr<SimulatedCallServer> server)
    : m_user(std::move(user)), m_server(std::move(server)),
      m_status(std::make_shared<KXVoiceMessagingStatus>(false, 0)) {}

void KXVoiceMessagingService::setAvailable(bool available) {
    if (available == m_available) {
        return;
    }
    m_available = available;
    auto user = m_user.lock();
    const QString number = available && user ? m_server->voicemailNumber(user->address()) : QString();
    const bool numberChanged = number != m_number;
    m_number = number;
    // A mailbox report that came before the service was available follows the news that
    // it is.
    const auto held = available && m_heldStatus ? std::exchange(m_heldStatus, nullptr) : nullptr;
    std::weak_ptr<KXVoiceMessagingService> weak = weak_from_this();
    dispatchMain([weak, available, numberChanged, number, held] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (!delegate) {
            return;
        }
        if (available) {
            delegate->voiceMessagingServiceDidBecomeAvailable(self);
        } else {
            delegate->voiceMessagingServiceDidBecomeUnavailable(self);
        }
        if (numberChanged) {
            delegate->voiceMessagingServiceDidChangeVoicemailNumber(self, number);
        }
        if (held) {
            delegate->voiceMessagingServiceDidChangeVoiceMessagingStatus(self, held);
        }
    });
}

void KXVoiceMessagingService::messageWaitingChanged(bool waiting, int newMessages) {
    m_status = std::make_shared<KXVoiceMessagingStatus>(waiting, newMessages);
    auto status = m_status;
    if (!m_available) {
        m_heldStatus = status;
        return;
    }
    std::weak_ptr<KXVoiceMessagingService> weak = weak_from_this();
    dispatchMain([weak, status] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) {
            delegate->voiceMessagingServiceDidChangeVoiceMessagingStatus(self, status);
        }
    });
}
