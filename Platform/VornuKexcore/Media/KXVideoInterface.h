#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class KXVideoInterfaceDelegate;
class KXVideoSink;
class KXVideoSource;

// The video streams of the calls: a source per received channel, a sink per sent
// channel, and the delegate told when a received channel goes quiet or resumes.
class KXVideoInterface : public std::enable_shared_from_this<KXVideoInterface> {
public:
    std::shared_ptr<KXVideoInterfaceDelegate> delegate() const;
    void setDelegate(std::weak_ptr<KXVideoInterfaceDelegate> delegate);

    // The source of a received channel; nothing for an unknown channel.
    std::shared_ptr<KXVideoSource> getRemoteVideoSource(qint32 channelId) const;
    // Where the camera's frames go for a sent channel.
    std::shared_ptr<KXVideoSink> getLocalVideoSink(qint32 channelId);

    // The far end paused (false) or resumed (true) its video on the channel.
    void setRemoteVideoActive(qint32 channelId, bool active);

private:
    friend class KXCall;
    void registerRemoteChannel(qint32 channelId, const QString& label);
    void unregisterRemoteChannel(qint32 channelId);

    mutable std::mutex m_delegateMutex;
    std::weak_ptr<KXVideoInterfaceDelegate> m_delegate;
    QHash<qint32, std::shared_ptr<KXVideoSource>> m_sources;
    QHash<qint32, std::shared_ptr<KXVideoSink>> m_localSinks;
};
