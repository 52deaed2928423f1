/*
 * Turns the pane's scroll position into table rows, and the unread messages of those rows into
 * batched read requests. readMessagesInRange queues a message and enters its id as pending;
 * updateTimer later hands the queue to the messaging manager and stamps each id with the current
 * tick. The id stays pending until forgetReadMessages finds the message read or enough ticks have
 * passed. Queue and pending ids belong together, which is why clear empties both.
 */
#include "VQX3ConversationReadMarker.h"

#include "VQX3ConversationViewController.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Core/VQX3Timer.h"

#include "Platform/KXU/VQX3Log.h"

#include <QListView>
#include <QScrollBar>

using Pane = VQX3ConversationViewController;

VQX3ConversationReadMarker::VQX3ConversationReadMarker(VQX3ConversationViewController& pane) : m_pane(pane) {}

VQX3ConversationReadMarker::~VQX3ConversationReadMarker() = default;

void VQX3ConversationReadMarker::startTimer(const std::weak_ptr<VQX3ConversationViewController>& pane) {
    // The callback reaches the marker through the locked pane, so a tick after the pane is gone
    // does nothing.
    m_readMessagesTimer = VQX3Timer::scheduledTimerWithTimeInterval(Pane::ReadTimerInterval, true, [pane] {
        if (auto self = pane.lock()) {
            self->reading().updateTimer();
        }
    });
}

void VQX3ConversationReadMarker::stopTimer() {
    if (m_readMessagesTimer) {
        m_readMessagesTimer->stopTimer();
    }
}

// m_readTicks runs on, since only differences between ticks matter.
void VQX3ConversationReadMarker::clear() {
    m_messagesToRead.clear();
    m_pendingMarkAsReadRequests.clear();
}

// --- Scroll position ------------------------------------------------------------------

int VQX3ConversationReadMarker::offsetFromBottom() const {
    const QScrollBar* bar = m_pane.messageTable()->verticalScrollBar();
    // With a maximum of 500 and a value of 495 the offset is 5, which isAtBottom still accepts;
    // 494 gives 6, which it does not.
    return bar->maximum() - bar->value();
}

bool VQX3ConversationReadMarker::isAtBottom() const { return offsetFromBottom() <= 5; }

std::pair<int, int> VQX3ConversationReadMarker::visibleRows() const {
    auto* provider = m_pane.messagesDataProvider();
    const int rows = provider->numberOfRows();
    if (rows == 0) {
        return {0, 0};
    }
    const QListView* table = m_pane.messageTable();
    const QRect area = table->viewport()->rect();
    const QModelIndex top = table->indexAt(QPoint(area.center().x(), area.top()));
    const QModelIndex bottom = table->indexAt(QPoint(area.center().x(), area.bottom()));
    // Row numbers grow upwards, so the top edge has the higher row: top row 9 and bottom row 4
    // give {4, 6}. Where an edge has no item under it, the oldest row stands in at the top and row
    // 0 at the bottom.
    const int topRow = top.isValid() ? provider->tableRowForIndex(top) : rows - 1;
    const int bottomRow = bottom.isValid() ? provider->tableRowForIndex(bottom) : 0;
    return {bottomRow, topRow - bottomRow + 1};
}

// --- Read marking ---------------------------------------------------------------------

QSet<QString> VQX3ConversationReadMarker::messagesToRead() const {
    QSet<QString> ids;
    for (const auto& message : m_messagesToRead) {
        ids.insert(message->messageId());
    }
    return ids;
}

QSet<QString> VQX3ConversationReadMarker::pendingMarkAsReadRequests() const {
    const auto keys = m_pendingMarkAsReadRequests.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

void VQX3ConversationReadMarker::readMessagesInRange(int firstRow, int count) {
    const auto& conversation = m_pane.messagingConversation();
    auto* provider = m_pane.messagesDataProvider();
    // A range that runs past the end is refused whole, not cut: with 10 rows, first row 8 and
    // count 3 queue nothing.
    if (!conversation || count <= 0 || firstRow < 0 || firstRow + count > provider->numberOfRows() ||
        !conversation->hasUnreadMessages()) {
        return;
    }
    auto queue = [this](const std::shared_ptr<KXMessage>& message) {
        if (!message || message->isFromMe() || message->isRead() ||
            m_pendingMarkAsReadRequests.contains(message->messageId()) || !message->markAsReadCapability()->allowed()) {
            return;
        }
        m_messagesToRead.append(message);
        // The value -1 means queued but not yet handed over; updateTimer does not age such
        // entries.
        m_pendingMarkAsReadRequests.insert(message->messageId(), -1);
    };
    for (int row = firstRow; row < firstRow + count; ++row) {
        const auto message = provider->messageAtRow(row);
        // A row message that is already read is not skipped here, because messages coalesced with
        // it may still be unread. The queue lambda turns the read one away.
        if (!message || message->isFromMe() || m_pendingMarkAsReadRequests.contains(message->messageId())) {
            continue;
        }
        for (const auto& coalesced : conversation->unreadCoalescedMessagesSinceMessage(message)) {
            queue(coalesced);
        }
        // If the coalesced list already held this message, the pending check in queue stops a
        // second entry.
        queue(message);
    }
}

void VQX3ConversationReadMarker::updateTimer() {
    ++m_readTicks;
    // A request the server did not answer with the message read within a few ticks is
    // given up, so the message is queued again when it is seen.
    for (auto it = m_pendingMarkAsReadRequests.begin(); it != m_pendingMarkAsReadRequests.end();) {
        // With a stamp of 10, the entry is dropped at tick 10 + PendingReadTicks. Erasing returns
        // the next iterator, so the loop must not advance as well.
        if (it.value() >= 0 && m_readTicks - it.value() >= Pane::PendingReadTicks) {
            it = m_pendingMarkAsReadRequests.erase(it);
        } else {
            ++it;
        }
    }
    if (m_messagesToRead.isEmpty()) {
        return;
    }
    for (const auto& message : m_messagesToRead) {
        VQX3Log::debug(QStringLiteral("[%@] Message will be marked as read. Message ID=%@"), Pane::ClassName,
                       message->messageId());
        // Replaces the -1 from queueing, so ageing starts at the handover.
        m_pendingMarkAsReadRequests.insert(message->messageId(), m_readTicks);
    }
    if (auto owner = m_pane.messagingManager()) {
        owner->markMessagesAsRead(m_messagesToRead);
    }
    // Emptied even when there is no manager; the stamped ids then expire and the messages can be
    // queued again.
    m_messagesToRead.clear();
}

void VQX3ConversationReadMarker::forgetReadMessages() {
    // Call this only while the pane shows a conversation, as the pointer is used untested.
    for (const auto& message : m_pane.messagingConversation()->messagesArray()) {
        if (message && message->isRead()) {
            m_pendingMarkAsReadRequests.remove(message->messageId());
        }
    }
}
