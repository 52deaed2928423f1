/*
 * Declares the object that stands between one SDK collaboration and the user interface. Callers
 * create it through initWithCollaboration, give it a UI delegate, query state and capabilities,
 * and issue commands. The SDK, content sharing and library sharing report back through the three
 * delegate interfaces it implements, and those overrides update the flags and pass the news on.
 */
#pragma once

#include "Sources/Collaboration/VQX3ContentSharingDelegate.h"
#include "Sources/Collaboration/VQX3LibrarySharing.h"
#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Declarations are enough here because the class uses these types through smart pointers and
// references alone, which keeps their headers out of this one.
class VQX3AlertHandler;
class KXCapability;
class KXWhiteboard;
class VQX3CollaborationUiDelegate;
class VQX3ContentSharing;
class VQX3Slider;
class VQX3Whiteboard;
class VQX3CallSession;
class VQX3CallsSession;
class VQX3CollaborationManager;

// The collaboration of one call: its content sharing, whiteboard, library sharing and
// slides, the capabilities the menus ask before offering an action, and the events the
// call's conference window (its UI delegate) is told. Notifications about it carry the
// call id as their object. Main thread only.
class VQX3Collaboration : public VQX3ContentSharingDelegate,
                          public VQX3LibrarySharingDelegate,
                          public KXCollaborationDelegate,
                          public std::enable_shared_from_this<VQX3Collaboration> {
    // Private, so outside code cannot name it. The constructor has to be public for
    // std::make_shared, and this parameter steers creation to initWithCollaboration.
    struct Token {};

public:
    inline static const QString ClassName = QStringLiteral("VQX3Collaboration");
    using Completion = std::function<void(const std::optional<Error>& error)>;

    // The collaboration of one of the session's calls, kept by the manager; its sharing
    // and whiteboard tell their failures through the alert presenter.
    static std::shared_ptr<VQX3Collaboration> initWithCollaboration(std::shared_ptr<VQX3CallsSession> session,
                                                                    std::weak_ptr<VQX3CollaborationManager> manager,
                                                                    std::shared_ptr<KXCollaboration> collaboration,
                                                                    VQX3AlertHandler& alerts);
    // Stores its two arguments and nothing more. The sharing parts stay null and no delegate is
    // registered until initWithCollaboration does so.
    VQX3Collaboration(Token, std::shared_ptr<VQX3CallsSession> session, std::shared_ptr<KXCollaboration> collaboration);
    ~VQX3Collaboration() override;

    // --- Identity ------------------------------------------------------------------------
    quint64 callId() const override;
    // Zero when there is no SDK collaboration, as with callId().
    quint64 collaborationId() const;
    // The content goes over BFCP inside a two-party call.
    bool isBFCPCollaboration() const;

    // --- Capabilities ----------------------------------------------------------------------
    std::shared_ptr<KXCapability> contentSharingCapability() const;
    // Decides whether pausing and resuming may go ahead; both ask it before calling the SDK.
    std::shared_ptr<KXCapability> receivingSharingControlCapability() const;
    std::shared_ptr<KXCapability> shareFullScreenCapability() const;
    std::shared_ptr<KXCapability> shareScreenRegionCapability() const;
    std::shared_ptr<KXCapability> shareApplicationWindowCapability() const;
    std::shared_ptr<KXCapability> whiteboardCapability() const;
    std::shared_ptr<KXCapability> sliderCapability() const;

    // --- State -------------------------------------------------------------------------------
    bool isStarted() const { return m_started; }
    // Changes the flag alone, without calling the SDK or telling the UI delegate. Later start and
    // end events overwrite it.
    void setStarted(bool started) { m_started = started; }
    bool isServiceAvailable() const { return m_serviceAvailable; }
    // Posts no notification, but it affects the next one: after setting false, an unavailable
    // event is taken as already known and posts nothing.
    void setServiceAvailable(bool available) { m_serviceAvailable = available; }
    bool isSharingActive() const;
    bool isReceivingSharingPaused() const;
    bool isWhiteboardActive() const;
    bool isLibrarySharingReceivingContent() const;

    // --- Objects -------------------------------------------------------------------------------
    std::shared_ptr<KXCollaboration> collaboration() const { return m_collaboration; }
    std::shared_ptr<VQX3ContentSharing> contentSharing() const { return m_contentSharing; }
    // Swaps the object without registering this collaboration as its delegate, which
    // initWithCollaboration does for the one it creates. It must not be null while the manager
    // holds the collaboration, because removeCollaborationWithCallId dereferences contentSharing()
    // unchecked.
    void setContentSharing(std::shared_ptr<VQX3ContentSharing> sharing) { m_contentSharing = std::move(sharing); }
    std::shared_ptr<VQX3Whiteboard> collaborationWhiteboard() const { return m_collaborationWhiteboard; }
    void setCollaborationWhiteboard(std::shared_ptr<VQX3Whiteboard> board) {
        m_collaborationWhiteboard = std::move(board);
    }
    std::shared_ptr<VQX3LibrarySharing> librarySharing() const { return m_librarySharing; }
    // Like setContentSharing, this does not register the delegate on the new object.
    void setLibrarySharing(std::shared_ptr<VQX3LibrarySharing> sharing) { m_librarySharing = std::move(sharing); }
    // Made on first use and kept.
    std::shared_ptr<VQX3Slider> slider();
    // The SDK's own whiteboard, in contrast to collaborationWhiteboard(), which returns the
    // wrapper around it.
    std::shared_ptr<KXWhiteboard> whiteboard() const;

    // Locks the weak pointer, so the result is null once the window is gone and otherwise keeps it
    // alive while the caller holds it. Test the result before use.
    std::shared_ptr<VQX3CollaborationUiDelegate> uiDelegate() const { return m_uiDelegate.lock(); }
    void setUiDelegate(std::weak_ptr<VQX3CollaborationUiDelegate> delegate) { m_uiDelegate = std::move(delegate); }

    // --- Commands ------------------------------------------------------------------------------
    void startWithCompletionHandler(Completion completion = {});
    // The completion always hears back: with an error when the capability denies it.
    void pauseReceivingSharingWithCompletionHandler(Completion completion = {});
    void resumeReceivingSharingWithCompletionHandler(Completion completion = {});
    // Takes no completion: success shows in isStarted() and in the UI delegate's
    // didEndCollaboration, a failure goes to the log.
    void end();

    QString description() const;

    // --- The SDK collaboration's events ------------------------------------------------------
    void collaborationDidStart(const Collaboration&) override;
    void collaborationDidEnd(const Collaboration&) override;
    void collaborationServiceDidBecomeAvailable(const Collaboration&) override;
    void collaborationServiceDidBecomeUnavailable(const Collaboration&) override;
    void collaborationDidChangeCapabilities(const Collaboration&) override;
    // Logged, with no change of state and no word to the UI delegate.
    void collaborationDidEjectParticipant(const Collaboration&) override;
    void collaborationDidChangePresenterPrivilege(const Collaboration&) override;
    void collaborationDidChangeModeratorPrivilege(const Collaboration&) override;
    void collaborationDidInitialize(const Collaboration&) override;

    // --- The content sharing's reports ----------------------------------------------------------
    void showContentSharingWindow() override;
    // Calls the window hook and then the UI delegate. collaborationDidEnd calls the same hook
    // itself, so the hook can run twice for one collaboration.
    void removeContentSharingWindow() override;
    void didStartReceiving() override;
    void didChangeReceivedFrame() override;
    // Can replace the UI delegate, when a two-party call moves into a conference window.
    void didInitialReceivingByParticipant(const std::shared_ptr<KXParticipant>& presenter) override;
    void didEndReceiving() override;
    void didPauseReceiving() override;
    void didResumeReceiving() override;

    // --- The library sharing's reports -----------------------------------------------------------
    void didStartLibrarySharingWithPresenter(const std::shared_ptr<KXParticipant>& presenter) override;
    void didEndLibrarySharing() override;

    // The call this collaboration belongs to, among the session's calls; nullptr once
    // it has ended.
    std::shared_ptr<VQX3CallSession> callSession() const;

private:
    // A strong reference, fixed for life: the session cannot be destroyed before this
    // collaboration.
    const std::shared_ptr<VQX3CallsSession> m_session;
    void changeReceiving(bool pause, Completion completion);
    void offerCollaborationOptionsIfTwoParty(bool requireSharingCapability);

    // May be null. The getters then answer with nullptr, 0 or false.
    std::shared_ptr<KXCollaboration> m_collaboration;
    std::shared_ptr<VQX3ContentSharing> m_contentSharing;
    std::shared_ptr<VQX3Whiteboard> m_collaborationWhiteboard;
    std::shared_ptr<VQX3LibrarySharing> m_librarySharing;
    // Empty until slider() is first called.
    std::shared_ptr<VQX3Slider> m_slider;
    // Weak, so the collaboration does not keep a closed window alive.
    std::weak_ptr<VQX3CollaborationUiDelegate> m_uiDelegate;
    bool m_started = false;
    // Remembers the last service event, so that repeated unavailable events are not posted again.
    bool m_serviceAvailable = false;
};
