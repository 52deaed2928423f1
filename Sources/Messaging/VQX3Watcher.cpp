#include "VQX3Watcher.h"

VQX3Watcher::VQX3Watcher(ChangeHandler changeHandler)
    : m_changeHandler(std::move(changeHandler)), m_watcher(std::make_shared<KXConversationWatcher>()) {}

std::shared_ptr<VQX3Watcher> VQX3Watcher::create(ChangeHandler changeHandler) {
    auto watcher = std::make_shared<VQX3Watcher>(std::move(changeHandler));
    watcher->m_watcher->addDelegate(watcher);
    return watcher;
}

// Gone from the SDK watcher's delegates: its reference to this one has expired by now.
VQX3Watcher::~VQX3Watcher() { m_watcher->removeDelegate(nullptr); }

void VQX3Watcher::dataRetrievalWatcherContentsDidChange(const std::shared_ptr<KXConversationWatcher>&,
                                                        KXDataRetrievalChangeType changeType,
                                                        const QList<std::shared_ptr<KXMessagingConversation>>& items) {
    if (m_changeHandler) {
        m_changeHandler(changeType, items);
    }
}

void VQX3Watcher::dataRetrievalWatcherDidComplete(const std::shared_ptr<KXConversationWatcher>&) {
    if (m_changeHandler) {
        m_changeHandler(KXDataRetrievalChangeType::Added, {});
    }
}
