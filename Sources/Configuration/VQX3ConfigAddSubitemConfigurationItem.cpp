/*
 * Runs the add row's stored completion handler on a click, or the base class's click handling when
 * none is set.
 */
#include "VQX3ConfigAddSubitemConfigurationItem.h"

void VQX3ConfigAddSubitemConfigurationItem::buttonClicked(QObject* sender) {
    // Works on a copy taken under the lock, so the handler can replace itself without deadlocking.
    const auto handler = completionHandler();
    if (handler) {
        handler();
        return;
    }
    VQX3XSDConfigurationItem::buttonClicked(sender);
}

std::function<void()> VQX3ConfigAddSubitemConfigurationItem::completionHandler() const {
    std::lock_guard lock(m_mutex);
    return m_completionHandler;
}

void VQX3ConfigAddSubitemConfigurationItem::setCompletionHandler(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_completionHandler = std::move(handler);
}
