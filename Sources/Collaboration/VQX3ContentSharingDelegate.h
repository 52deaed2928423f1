#pragma once

#include <QRect>

#include <QtGlobal>

#include <memory>

class KXParticipant;

// What a call's content sharing tells its collaboration.
class VQX3ContentSharingDelegate {
public:
    virtual ~VQX3ContentSharingDelegate() = default;
    // The local presenting became active.
    virtual void showContentSharingWindow() = 0;
    // Someone starts sharing, any sharing ends, or the shared window was destroyed.
    virtual void removeContentSharingWindow() = 0;
    virtual void didStartReceiving() = 0;
    virtual void didChangeReceivedFrame() = 0;
    virtual void didInitialReceivingByParticipant(const std::shared_ptr<KXParticipant>& presenter) = 0;
    virtual void didEndReceiving() = 0;
    virtual void didPauseReceiving() = 0;
    virtual void didResumeReceiving() = 0;
    virtual quint64 callId() const = 0;
};

// What the presenter's sharing window is told of the local user's sharing.
class VQX3ContentSharingWindowDelegate {
public:
    virtual ~VQX3ContentSharingWindowDelegate() = default;
    // The shared area (desktop coordinates, top-left origin).
    virtual void setWindowFrame(const QRect& frame) = 0;
    virtual void updateSharingState() = 0;
    virtual void contentSharingDidPause(bool paused) = 0;
    virtual void didHideWindow() = 0;
    virtual void didShowWindow() = 0;
    virtual void willStartSharingAppWindow() = 0;
};
