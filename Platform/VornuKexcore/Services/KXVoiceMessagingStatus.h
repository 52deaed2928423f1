#pragma once

// The mailbox: whether messages wait, and how many are new.
class KXVoiceMessagingStatus {
public:
    KXVoiceMessagingStatus(bool messageWaiting, int newMessageCount)
        : m_waiting(messageWaiting), m_count(newMessageCount) {}
    bool isMessageWaiting() const { return m_waiting; }
    int newMessageCount() const { return m_count; }

private:
    bool m_waiting = false;
    int m_count = 0;
};
