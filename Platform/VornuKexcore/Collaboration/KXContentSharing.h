#pragma once

#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>

#include <memory>

class InputInjector;
class KXCapability;
class KXCollaborationParticipants;
class KXContentSharingDelegate;
class KXContentSharingRemoteControlDelegate;
class KXParticipant;
class ScreenCapture;
struct SimulatedSharingEvent;

// The content sharing of one call's collaboration. As presenter the local user shares
// a display, a region of it or another application's window: the screen is captured
// from the X11 display off the main thread and sent to the far end at the rate it
// asks. As viewer it follows the far end's sharing. It runs remote control both ways:
// a controller's pointer and keys reach the display only while the local user's grant
// stands and the sharing runs. Every answer comes later, on the main thread.
class KXContentSharing : public std::enable_shared_from_this<KXContentSharing> {
    struct Token {};

public:
    using Participant = std::shared_ptr<KXParticipant>;
    using ParticipantCompletion = std::function<void(const std::optional<Error>& error)>;

    KXContentSharing(Token, qint64 callId, std::shared_ptr<KXCollaborationParticipants> participants);
    ~KXContentSharing();
    static std::shared_ptr<KXContentSharing> make(qint64 callId,
                                                  std::shared_ptr<KXCollaborationParticipants> participants);

    void setDelegate(std::weak_ptr<KXContentSharingDelegate> delegate) { m_delegate = std::move(delegate); }
    void setRemoteControlDelegate(std::weak_ptr<KXContentSharingRemoteControlDelegate> delegate) {
        m_remoteControlDelegate = std::move(delegate);
    }
    void setScreenSharingListener(std::shared_ptr<KXScreenSharingListener> listener) {
        m_listener = std::move(listener);
    }
    std::shared_ptr<KXScreenSharingListener> screenSharingListener() const { return m_listener; }

    // --- Presenting ------------------------------------------------------------------
    void startSharingFullScreenWithScreenId(int screenId, KXCompletionHandler completionHandler);
    void startSharingScreenRegionWithScreenId(int screenId, int posX, int posY, int width, int height,
                                              KXCompletionHandler completionHandler);
    void startSharingApplicationWindowWithWindow(const std::shared_ptr<KXSharingApplicationWindow>& window,
                                                 KXCompletionHandler completionHandler);
    void pauseWithCompletionHandler(KXCompletionHandler completionHandler);
    void resumeWithCompletionHandler(KXCompletionHandler completionHandler);
    void endWithCompletionHandler(KXCompletionHandler completionHandler);

    bool isPresenting() const { return m_presenting; }
    bool isPaused() const { return m_paused; }
    bool isSharingFullScreen() const { return m_presenting && m_mode == CaptureMode::FullScreen; }
    bool isSharingScreenRegion() const { return m_presenting && m_mode == CaptureMode::ScreenRegion; }
    bool isSharingApplicationWindow() const { return m_presenting && m_mode == CaptureMode::ApplicationWindow; }
    // The shared area in desktop coordinates.
    QRect sharingFrame() const { return m_sharingFrame; }
    std::shared_ptr<KXSharingApplicationWindow> sharedApplicationWindow() const { return m_sharedWindow; }
    Participant currentPresenter() const { return m_currentPresenter; }
    Participant remoteController() const { return m_remoteController; }

    // The displays by id and the other applications' windows, as the X11 display has
    // them; both empty without a display.
    QMap<int, std::shared_ptr<KXSharingDisplay>> availableDisplays() const;
    QList<std::shared_ptr<KXSharingApplicationWindow>> availableAppWindows() const;
    // A picture of the display's current contents; null without a display.
    QImage thumbnailOfDisplay(int displayId, const QSize& size) const;

    std::shared_ptr<KXCapability> shareFullScreenCapability() const;
    std::shared_ptr<KXCapability> sharedScreenRegionCapability() const;
    std::shared_ptr<KXCapability> shareApplicationWindowCapability() const;
    std::shared_ptr<KXCapability> requestRemoteControlCapability() const;
    std::shared_ptr<KXCapability> offerRemoteControlCapability() const;

    // The application's own windows in the shared picture. On X11 they are on the
    // screen and so in the capture already; the set is kept for the far end's sake.
    void startScrapingWindow(quint32 windowId, quint32 zOrder);
    void stopScrapingWindow(quint32 windowId);
    void stopScrapingAllWindows();
    QList<quint32> scrapedWindows() const { return m_scraped.keys(); }

    // --- Remote control ------------------------------------------------------------------
    void requestRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler);
    void startRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler);
    void endRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler);
    void declineRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler);
    void grantRemoteControlWithParticipant(const Participant& participant, KXCompletionHandler completionHandler);
    void denyRemoteControlWithParticipant(const Participant& participant, KXCompletionHandler completionHandler);
    void sendClipboardEvent(const std::shared_ptr<KXClipboardEvent>& event);
    // The local controller's pointer and keys over the received picture; sent only
    // while the local user holds control.
    void sendControllerPointer(const QPoint& position, int button, bool pressed);
    void sendControllerKey(quint32 keysym, bool pressed);
    bool isLocalControlling() const { return m_localControls; }
    // Whether the local user's grant to a controller stands.
    bool isControlGranted() const { return m_controlGranted; }
    // Input of the controller that was not applied (no grant, paused, not presenting).
    int refusedInputCount() const { return m_refusedInputs; }

    qint64 callId() const { return m_callId; }

    // The far end's doings, from the simulated deployment.
    void handleEvent(const SimulatedSharingEvent& event);

private:
    // What the running capture takes.
    enum class CaptureMode { FullScreen, ScreenRegion, ApplicationWindow };
    void startCapture(CaptureMode mode, const QRect& area, quint32 window, KXCompletionHandler completionHandler);
    void stopPresenting();
    void complete(KXCompletionHandler handler, std::optional<Error> error);
    std::optional<Error> injectedFailure(int operation) const;
    void notify(std::function<void(KXContentSharingDelegate&, const std::shared_ptr<KXContentSharing>&)> callback);
    void notifyRemoteControl(
        std::function<void(KXContentSharingRemoteControlDelegate&, const std::shared_ptr<KXContentSharing>&)> callback);
    void applyInput(const SimulatedSharingEvent& event);

    qint64 m_callId = 0;
    std::shared_ptr<KXCollaborationParticipants> m_participants;
    std::weak_ptr<KXContentSharingDelegate> m_delegate;
    std::weak_ptr<KXContentSharingRemoteControlDelegate> m_remoteControlDelegate;
    std::shared_ptr<KXScreenSharingListener> m_listener;
    std::unique_ptr<ScreenCapture> m_capture;
    std::unique_ptr<InputInjector> m_injector;
    std::shared_ptr<KXSharingApplicationWindow> m_sharedWindow;
    Participant m_currentPresenter;
    Participant m_remoteController;
    QMap<quint32, quint32> m_scraped;
    QRect m_sharingFrame;
    CaptureMode m_mode = CaptureMode::FullScreen;
    int m_refusedInputs = 0;
    bool m_presenting = false;
    // The server refuses requests for remote control (the simulation's capability change).
    bool m_remoteControlRequestsRefused = false;
    bool m_paused = false;
    bool m_controlGranted = false;
    bool m_localControls = false;
};
