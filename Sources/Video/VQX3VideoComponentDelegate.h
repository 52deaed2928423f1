#pragma once

#include <memory>

class QWidget;
class VQX3CallSession;
class VQX3VideoComponentView;

// What the video component's view and its overlays report: every button, and the
// change of a single tile's shape. The view reads the call through it.
class VQX3VideoComponentDelegate {
public:
    virtual ~VQX3VideoComponentDelegate() = default;
    virtual std::shared_ptr<VQX3CallSession> callSession() const = 0;

    virtual void endCallButtonClicked(QWidget*) {}
    virtual void muteButtonClicked(QWidget*) {}
    virtual void blockCameraButtonClicked(QWidget*) {}
    virtual void showMenuButtonClicked(QWidget*) {}
    virtual void audioVideoButtonClicked(QWidget*) {}
    virtual void dialpadButtonClicked(QWidget*) {}
    virtual void detachButtonClicked(QWidget*) {}
    virtual void swapButtonClicked(QWidget*) {}
    virtual void layoutButtonClicked(QWidget*) {}
    virtual void fullscreenButtonClicked(QWidget*) {}
    virtual void closePIPButtonClicked(QWidget*) {}
    virtual void openPIPButtonClicked(QWidget*) {}
    virtual bool videoComponentViewShouldUpdateVideoViewAspectRatio(VQX3VideoComponentView*, double) { return true; }
    virtual void videoComponentViewDidChangeVideoViewAspectRatio(VQX3VideoComponentView*, double) {}
};
