#pragma once

#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class KXVideoSink;
class KXVideoFrame;
class ScheduledTimer;

// The far end's picture on one received video channel. While the channel is active,
// frames flow to the sink set here at the source's frame rate (timed by the current
// Clock); each one is drawn and delivered on the media thread, never on the main
// thread. A frame that would queue up behind too many undelivered ones is dropped.
// A call whose media runs in a SIP user agent feeds the source with the pictures it
// decodes instead, on the agent's own media thread.
class KXVideoSource : public std::enable_shared_from_this<KXVideoSource> {
public:
    static constexpr double DefaultFramesPerSecond = 15.0;
    static constexpr int MaximumFramesInFlight = 30;

    KXVideoSource(qint32 channelId, QString label);
    ~KXVideoSource();

    qint32 channelId() const { return m_channelId; }
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }

    void setVideoSink(std::weak_ptr<KXVideoSink> sink);
    std::shared_ptr<KXVideoSink> videoSink() const;

    // The picture's size and rate (the simulation's control; 640 x 360 at 15 a second).
    void setFrameFormat(QSize size, double framesPerSecond);
    quint64 framesDelivered() const { return m_delivered; }
    // The pictures come from the call's media engine from now on; none are drawn here.
    void takeFramesFromEngine();
    bool isFedByEngine() const { return m_fedByEngine; }
    // A decoded picture of the far end (any thread but the main one); it reaches the
    // sink while the channel is active.
    void deliverEngineFrame(const KXVideoFrame& frame);
    quint64 framesDropped() const { return m_dropped; }

private:
    friend class KXVideoInterface;
    void setActive(bool active);
    void stop();
    void run();
    void tick();

    qint32 m_channelId = -1;
    QString m_label;
    std::atomic<bool> m_active{true};
    std::atomic<bool> m_fedByEngine{false};
    // Held while an engine's picture is handed on, so that the blank of a stream that
    // went quiet comes after the last one.
    std::mutex m_engineMutex;
    quint64 m_frameNumber = 0;
    QSize m_size{640, 360};
    double m_framesPerSecond = DefaultFramesPerSecond;
    mutable std::mutex m_sinkMutex;
    std::weak_ptr<KXVideoSink> m_sink;
    std::shared_ptr<ScheduledTimer> m_timer;
    std::atomic<int> m_inFlight{0};
    std::atomic<quint64> m_delivered{0};
    std::atomic<quint64> m_dropped{0};
};
