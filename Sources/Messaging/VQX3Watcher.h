#pragma once

#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QList>

#include <functional>
#include <memory>

// A data-retrieval watcher of conversations with a change block: it holds the SDK watcher
// it makes, is that watcher's delegate while it lives, and hands every change to the
// block; the watcher's completion arrives as change type 0 (added) with no items.
class VQX3Watcher : public KXDataRetrievalWatcherOfDelegate<KXMessagingConversation>,
                    public std::enable_shared_from_this<VQX3Watcher> {
public:
    using ChangeHandler = std::function<void(KXDataRetrievalChangeType changeType,
                                             const QList<std::shared_ptr<KXMessagingConversation>>& items)>;

    // initWithChangeHandler:
    static std::shared_ptr<VQX3Watcher> create(ChangeHandler changeHandler);
    ~VQX3Watcher() override;

    std::shared_ptr<KXConversationWatcher> watcher() const { return m_watcher; }

    void dataRetrievalWatcherContentsDidChange(const std::shared_ptr<KXConversationWatcher>&,
                                               KXDataRetrievalChangeType changeType,
                                               const QList<std::shared_ptr<KXMessagingConversation>>& items) override;
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXConversationWatcher>&) override;

    explicit VQX3Watcher(ChangeHandler changeHandler);

private:
    ChangeHandler m_changeHandler;
    std::shared_ptr<KXConversationWatcher> m_watcher;
};
