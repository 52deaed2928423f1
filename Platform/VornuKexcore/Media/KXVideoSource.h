#pragma once

#include <QString>

#include <memory>

class KXVideoSink;
class ScheduledTimer;

// The far end's picture on one received video channel. Frames flow to the sink set
// here while the channel is active (fifteen a second, timed by the current Clock).
class KXVideoSource : public std::enable_shared_from_this<KXVideoSource> {
public:
    KXVideoSource(qint32 channelId, QString label);
    ~KXVideoSource();

    qint32 channelId() const { return m_channelId; }
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }

    void setVideoSink(std::weak_ptr<KXVideoSink> sink);
    std::shared_ptr<KXVideoSink> videoSink() const { return m_sink.lock(); }

private:
    friend class KXVideoInterface;
    void setActive(bool active);
    void stop();
    void run();
    void deliverFrame();

    qint32 m_channelId = -1;
    QString m_label;
    bool m_active = true;
    quint64 m_frameNumber = 0;
    std::weak_ptr<KXVideoSink> m_sink;
    std::shared_ptr<ScheduledTimer> m_timer;
};
