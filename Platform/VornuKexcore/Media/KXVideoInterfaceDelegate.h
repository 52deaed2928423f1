#pragma once

#include <QtGlobal>

#include <memory>

class KXVideoInterface;

// A received video channel stopped or resumed. Called on any thread.
class KXVideoInterfaceDelegate {
public:
    virtual ~KXVideoInterfaceDelegate() = default;
    virtual void videoInterfaceOnVideoInactiveForChannelId(const std::shared_ptr<KXVideoInterface>&, qint32) {}
    virtual void videoInterfaceOnVideoResumedForChannelId(const std::shared_ptr<KXVideoInterface>&, qint32) {}
};
