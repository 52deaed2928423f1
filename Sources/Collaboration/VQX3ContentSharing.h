/*
 * Declares the object that stands between one SDK sharing object and the application. Commands and
 * queries come in through its public methods, and the SDK's events arrive through the two delegate
 * interfaces it implements. It keeps its own copy of the state (active, paused, receiving,
 * presenter, remote control), which many of the getters return without asking the SDK. Two weakly
 * held delegates, one for the collaboration and one for the presenter's window, are its way out.
 * Instances come from initWithFrame, because callbacks need an object already owned by a
 * shared_ptr.
 */
#pragma once

#include "Sources/Collaboration/VQX3ContentSharingDelegate.h"
#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharingDelegate.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXContentSharing;
class KXParticipant;
class KXScreenSharingListener;
class KXSharingApplicationWindow;
class KXSharingDisplay;
class VQX3Alert;
class VQX3AlertHandler;
class VQX3CallSessionManager;
class VQX3CallsSession;
class VQX3CollaborationManager;

// The names are inline variables, so all source files that include this header share one object
// per name instead of each building its own copy.
inline const QString VQX3ContentSharingDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3ContentSharingDidChangeCapabilitiesNotification");
inline const QString VQX3ContentSharingDidRequestRemoteControlNotification =
    QStringLiteral("VQX3ContentSharingDidRequestRemoteControlNotification");
inline const QString VQX3ContentSharingDidFailRequestRemoteControlNotification =
    QStringLiteral("VQX3ContentSharingDidFailRequestRemoteControlNotification");
inline const QString VQX3RemoteControlDidStartNotification = QStringLiteral("VQX3RemoteControlDidStartNotification");
inline const QString VQX3RemoteControlDidEndNotification = QStringLiteral("VQX3RemoteControlDidEndNotification");

// Only declared here, which is enough for the return type of pauseOutcome. Code that calls or
// defines that function needs the full definition.
template <typename Owner>
struct VQX3OperationOutcome;

// The application's side of one call's SDK content sharing: the local user presenting a
// display, a region or another application's window (in one call at a time), someone
// else's sharing received, and remote control on both sides. Main thread only.
class VQX3ContentSharing : public KXContentSharingDelegate,
                           public KXContentSharingRemoteControlDelegate,
                           public std::enable_shared_from_this<VQX3ContentSharing> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContentSharing");
    using Participant = std::shared_ptr<KXParticipant>;
    using Sharing = std::shared_ptr<KXContentSharing>;
    using Completion = std::function<void(const std::optional<Error>& error)>;

    // Sharing modes.
    enum class Mode : int { FullScreen = 0, ScreenRegion = 1, ApplicationWindow = 2 };
    // Remote-control states.
    enum class RemoteControlState : qint64 { None = 0, Pending = 1, Established = 2, Ending = 3 };

    // The sharing of one of the session's calls; the manager's other collaborations end
    // their presenting when this one starts.
    static std::shared_ptr<VQX3ContentSharing> initWithFrame(const QRect& frame,
                                                             std::shared_ptr<KXContentSharing> contentSharing,
                                                             std::shared_ptr<VQX3CallsSession> session,
                                                             std::weak_ptr<VQX3CollaborationManager> manager,
                                                             VQX3AlertHandler& alerts);
    ~VQX3ContentSharing() override;

    // Held weakly: the sharing does not keep its listener alive, and a listener that owns this
    // object forms no reference cycle through it.
    void setContentSharingDelegate(std::weak_ptr<VQX3ContentSharingDelegate> delegate) {
        m_contentSharingDelegate = std::move(delegate);
    }
    // Null when no delegate was set or when it has been destroyed. Keep the result in a local
    // variable and test it; the local also keeps the delegate alive for the length of the call.
    std::shared_ptr<VQX3ContentSharingDelegate> contentSharingDelegate() const {
        return m_contentSharingDelegate.lock();
    }
    // Set separately from the collaboration's delegate, so either one can be absent while the
    // other is present.
    void setContentSharingWindowDelegate(std::weak_ptr<VQX3ContentSharingWindowDelegate> delegate) {
        m_contentSharingWindowDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3ContentSharingWindowDelegate> contentSharingWindowDelegate() const {
        return m_contentSharingWindowDelegate.lock();
    }

    // --- Presenting -------------------------------------------------------------------
    void startFullScreenSharingWithDisplayId(int displayId);
    // The rectangle in the display's own coordinates; fractions are dropped.
    void startSharingRegionWithDisplayId(int displayId, const QRectF& frame);
    void startShraingApplicationWindow(const std::shared_ptr<KXSharingApplicationWindow>& window);
    void pauseSharing();
    void resumeSharing();
    // The default handler is an empty std::function, and calling an empty one throws
    // std::bad_function_call, so it has to be tested before use.
    void endSharingWithCompletionHandler(Completion completion = {});
    Completion startSharingCompletionHandlerForType(Mode mode);
    void endRecivingContent();

    // No field stores whether the user presents or in which mode. These answers are worked out on
    // each call, unlike the inline getters further down, which return stored flags.
    bool isPresenting() const;
    bool isSharingFullScreen() const;
    bool isSharingPortionOfScreen() const;
    bool isSharingApplicationWindow() const;
    QRect sharingFrame() const;
    std::shared_ptr<KXSharingApplicationWindow> sharingApplicationWindow() const;
    std::shared_ptr<KXContentSharing> contentSharingObject() const { return m_contentSharing; }
    std::shared_ptr<KXScreenSharingListener> screenSharingListener() const { return m_screenSharingListener; }
    // Returns the flag kept here, not the SDK's own answer, so it is only as fresh as the last
    // method that set it. The same goes for the paused and receiving getters.
    bool isContentSharingActive() const { return m_contentSharingActive; }
    bool isContentSharingPaused() const { return m_contentSharingPaused; }
    bool isReceivingContent() const { return m_receivingContent; }
    // Optional because any int, 0 included, could be a display id; an empty value is the only sign
    // that no display is recorded.
    std::optional<int> currentDisplayId() const { return m_currentDisplayId; }
    Participant currentPresenter() const { return m_currentPresenter; }
    bool portionSharingStartedFromMenuNode() const { return m_portionSharingStartedFromMenuNode; }
    void setPortionSharingStartedFromMenuNode(bool value) { m_portionSharingStartedFromMenuNode = value; }
    // Until a size is set this is a default QSizeF, which is -1 by -1 and fails isValid(). Check
    // that before dividing by it or scaling with it.
    QSizeF lastFrameSize() const { return m_lastFrameSize; }
    void setLastFrameSize(const QSizeF& size) { m_lastFrameSize = size; }

    // A QMap is walked in ascending order of its int key. Where the order shown to the user
    // matters, take the sorted list instead of relying on the map.
    QMap<int, std::shared_ptr<KXSharingDisplay>> availableDisplays() const;
    QList<std::shared_ptr<KXSharingDisplay>> sortedAvailableDisplays() const;
    // Other applications' windows, without the application's own unshareable ones.
    QList<std::shared_ptr<KXSharingApplicationWindow>> availableAppWindows() const;
    QImage thumbnailForDisplay(int displayId, const QSize& size) const;
    // Hands out the set itself, not a copy. Callers add and remove ids in place and the class gets
    // no signal of the change, so nothing derived earlier from the set is refreshed. The reference
    // must not outlive this object.
    QSet<quint32>& unshareableWindowsIDs() { return m_unshareableWindowsIDs; }

    void startScrapingWindow(quint32 windowId, quint32 zOrder);
    void stopScrapingWindow(quint32 windowId);
    void stopScrapingAllWindows();
    // Takes a string identifier, unlike the scraping calls above, which take the numeric window
    // id; the two are not interchangeable.
    void deminiaturizeWindowWithIdentifier(const QString& identifier);

    // --- Remote control -----------------------------------------------------------------
    void initiateRemoteControl();
    void requestRemoteControl();
    void startRemoteControl();
    void declineRemoteControl();
    void endRemoteControl();
    // Granting and denying name the participant being answered, while requesting, starting,
    // declining and ending take no participant.
    void grantRemoteControl(const Participant& participant);
    void denyRemoteControl(const Participant& participant);
    RemoteControlState remoteControlState() const { return m_remoteControlState; }
    // Backed by its own flag and not derived from remoteControlState(), so a change to the
    // remote-control flow has to keep both fields in step.
    bool isRemoteControlActive() const { return m_cachedRemoteControlActive; }
    bool isRemoteControlLocal() const;
    QString remoteControllerDisplayName() const;
    Participant cachedRemoteController() const { return m_cachedRemoteController; }
    bool isRequestRemoteControlAllowed() const;
    bool isOfferRemoteControlAllowed() const;
    // The collected alerts are weak references, so some of them may already be gone when this
    // runs.
    void closeRemoteDesktopControlAlerts();

    QString description() const;

    // --- The SDK's events -----------------------------------------------------------------
    void contentSharingDidStartByParticipant(const Sharing&, const Participant&) override;
    void contentSharingDidEnd(const Sharing&) override;
    void contentSharingDidPause(const Sharing&) override;
    void contentSharingDidResume(const Sharing&) override;
    void contentSharingDidReceiveCursorPosition(const Sharing&, const QPointF& position) override;
    void contentSharingDidReceiveSharingFrame(const Sharing&, const QSizeF& size) override;
    // Carries a rectangle with position and size, whereas contentSharingDidReceiveSharingFrame
    // above delivers only a size.
    void contentSharingDidChangeSharingFrame(const Sharing&, const QRect& frame) override;
    void contentSharingDidChangeApplicationWindowState(const Sharing&, KXApplicationWindowState state) override;
    void contentSharingDidChangeCapabilities(const Sharing&) override;

    void contentSharingDidReceiveRemoteControlRequest(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlOffer(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlGrant(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlStart(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlDeny(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlDecline(const Sharing&, const Participant&) override;
    void contentSharingDidReceiveRemoteControlEnd(const Sharing&, const Participant&) override;

private:
    // A private type used as a key: std::make_shared needs a public constructor, yet outside code
    // cannot name Token, which steers creation to initWithFrame.
    struct Token {};

public:
    // No shared_ptr owns the object while this runs: weak_from_this() is empty and
    // shared_from_this() throws. Any step that hands out a pointer to this object, such as
    // registering as the SDK's delegate, has to wait until construction is over.
    VQX3ContentSharing(Token, const QRect& frame, std::shared_ptr<KXContentSharing> contentSharing,
                       std::shared_ptr<VQX3CallsSession> session, std::weak_ptr<VQX3CollaborationManager> manager,
                       VQX3AlertHandler& alerts);

private:
    std::shared_ptr<VQX3CallSessionManager> callSessions() const;
    // Const and shared: the session stays the same and stays alive for as long as this object
    // does.
    const std::shared_ptr<VQX3CallsSession> m_session;
    // Weak, so the manager can go away first; lock it at each use and allow for null.
    const std::weak_ptr<VQX3CollaborationManager> m_collaborations;
    // The remote-control questions and failures, and a sharing that cannot start.
    VQX3AlertHandler& m_alerts;
    // What a pause or a resume logs and, once it succeeded, changes.
    static VQX3OperationOutcome<VQX3ContentSharing> pauseOutcome(const QString& verb, bool active);
    void activate();
    void handleEndOfSharing();
    void collectAlert(const std::shared_ptr<VQX3Alert>& alert);
    quint64 callId() const;
    void postRemoteControl(const QString& name);

    std::shared_ptr<KXContentSharing> m_contentSharing;
    std::shared_ptr<KXScreenSharingListener> m_screenSharingListener;
    std::weak_ptr<VQX3ContentSharingDelegate> m_contentSharingDelegate;
    std::weak_ptr<VQX3ContentSharingWindowDelegate> m_contentSharingWindowDelegate;
    std::optional<int> m_currentDisplayId;
    Participant m_currentPresenter;
    Participant m_cachedRemoteController;
    // Holds the application's own window ids that availableAppWindows() leaves out. It is filled
    // from outside through unshareableWindowsIDs().
    QSet<quint32> m_unshareableWindowsIDs;
    // Does not keep the alerts alive. An entry whose alert has gone stays in the list as an
    // expired pointer until it is removed, so lock each one and skip nulls.
    QList<std::weak_ptr<VQX3Alert>> m_remoteDesktopControlAlertCollection;
    QSizeF m_lastFrameSize;
    RemoteControlState m_remoteControlState = RemoteControlState::None;
    // Receiving, active and paused are independent booleans, and no type rules out a contradictory
    // mix. Each path that starts, ends, pauses or resumes a sharing has to set all the flags it
    // affects.
    bool m_receivingContent = false;
    bool m_contentSharingActive = false;
    bool m_contentSharingPaused = false;
    bool m_portionSharingStartedFromMenuNode = false;
    bool m_cachedRemoteControlActive = false;
    // The sharing was running when its window was minimised (a restore resumes only then).
    bool m_activeBeforeMinimise = false;
};
