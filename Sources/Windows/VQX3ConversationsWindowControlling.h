#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3QIBMessagingManager;

// The messaging window's controller as the window manager holds it: its window, the
// capture sheet it places over that window, and the hook through which the window
// manager hears that the window closes. The messaging layer provides it.
class VQX3ConversationsWindowControlling {
public:
    virtual ~VQX3ConversationsWindowControlling() = default;
    virtual QWidget* window() const = 0;
    // Shows the window and brings it to the front.
    virtual void showWindow() = 0;
    // Closes the window without asking (a close by the user asks first while media is
    // captured); the close clean-up runs and the will-close handler hears it.
    virtual void closeWindow() = 0;
    virtual void setWindowWillCloseHandler(std::function<void()> handler) = 0;
    // The capture sheet: a capture in progress (a recording runs or a recorded file
    // waits), stopping the recording, whether the sheet is shown, closing it.
    virtual bool isMediaCaptureActive() const = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecordingWindowVisible() const = 0;
    virtual void closeRecordingWindow() = 0;
};

// The window manager as messaging reaches it: it makes the one messaging window,
// shows and closes it, and forwards the capture-sheet questions to its controller
// (no capture and nothing shown while there is no messaging window).
class VQX3ConversationsWindowManaging {
public:
    virtual ~VQX3ConversationsWindowManaging() = default;
    virtual void
    showConversationsWindowForMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) = 0;
    virtual std::shared_ptr<VQX3ConversationsWindowControlling> conversationsWindowController() const = 0;
    virtual void closeConversationsWindow() = 0;
    virtual bool isMediaCaptureActive() const = 0;
    virtual void stopRecording() = 0;
    virtual bool isRecordingWindowVisible() const = 0;
    virtual void closeRecordingWindow() = 0;
};
