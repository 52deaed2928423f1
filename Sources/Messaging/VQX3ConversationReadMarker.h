#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <utility>

class KXMessage;
class VQX3ConversationViewController;
class VQX3Timer;

// What of the conversation pane's messages is in view, and the reading of them: the
// unread messages of the rows in view are queued, and every few seconds the queue is
// handed to the server in one batch. A message handed over stays pending until the
// server reads it or a few ticks pass; it is not queued twice meanwhile.
class VQX3ConversationReadMarker {
public:
    explicit VQX3ConversationReadMarker(VQX3ConversationViewController& pane);
    ~VQX3ConversationReadMarker();

    // The table rows shown, row 0 the newest: first row and count.
    std::pair<int, int> visibleRows() const;
    // Distance of the visible part from the bottom of the table.
    int offsetFromBottom() const;
    bool isAtBottom() const;
    void readMessagesInRange(int firstRow, int count);
    // One tick of the reading timer: pending requests age, the queue goes to the server.
    void updateTimer();
    VQX3Timer* readMessagesTimer() const { return m_readMessagesTimer.get(); }
    QSet<QString> messagesToRead() const;
    QSet<QString> pendingMarkAsReadRequests() const;

    // The timer holds the pane weakly.
    void startTimer(const std::weak_ptr<VQX3ConversationViewController>& pane);
    void stopTimer();
    // Another conversation shows, or none: nothing is queued or pending.
    void clear();
    // The messages the server reports read are no longer pending.
    void forgetReadMessages();

private:
    VQX3ConversationViewController& m_pane;
    std::unique_ptr<VQX3Timer> m_readMessagesTimer;
    QList<std::shared_ptr<KXMessage>> m_messagesToRead;
    // Message id to the tick at which it was handed to the server.
    QHash<QString, int> m_pendingMarkAsReadRequests;
    int m_readTicks = 0;
};
