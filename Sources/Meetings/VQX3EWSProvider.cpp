#include "VQX3EWSProvider.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/VQX3Log.h"

VQX3EWSProvider::VQX3EWSProvider() = default;

VQX3EWSProvider::~VQX3EWSProvider() {
    if (m_stopRetry) {
        m_stopRetry->cancel();
    }
}

void VQX3EWSProvider::stop() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("stop"));
    if (m_state == StateStarting) {
        if (m_stopRetry) {
            m_stopRetry->cancel();
        }
        std::weak_ptr<VQX3EWSProvider> weak = weak_from_this();
        m_stopRetry = Clock::current().schedule(1.0, false, [weak] {
            if (auto self = weak.lock()) {
                self->m_stopRetry.reset();
                self->stop();
            }
        });
        return;
    }
    if (m_state == StateRunning) {
        m_state = StateStopped;
    }
}
