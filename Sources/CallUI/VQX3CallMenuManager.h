#pragma once

#include <tuple>

#include "Platform/Foundation/Notifications.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The automation identifiers of the call menus' entries (a format's %1 is the entry's call,
// minutes or title).
inline const QString VQX3AutomationCallMenuAddSomeoneIdentifier =
    QStringLiteral("VQX3AutomationCallMenuAddSomeoneIdentifier");
inline const QString VQX3AutomationCallMenuAutomaticCallbackIdentifier =
    QStringLiteral("VQX3AutomationCallMenuAutomaticCallbackIdentifier");
inline const QString VQX3AutomationCallMenuCallStatisticsIdentifier =
    QStringLiteral("VQX3AutomationCallMenuCallStatisticsIdentifier");
inline const QString VQX3AutomationCallMenuEndCallIdentifier =
    QStringLiteral("VQX3AutomationCallMenuEndCallIdentifier");
inline const QString VQX3AutomationCallMenuExclusionIdentifier =
    QStringLiteral("VQX3AutomationCallMenuExclusionIdentifier");
inline const QString VQX3AutomationCallMenuExtendCallIdentifier =
    QStringLiteral("VQX3AutomationCallMenuExtendCallIdentifier");
inline const QString VQX3AutomationCallMenuHoldResumeIdentifier =
    QStringLiteral("VQX3AutomationCallMenuHoldResumeIdentifier");
inline const QString VQX3AutomationCallMenuMergeCallIdentifier =
    QStringLiteral("VQX3AutomationCallMenuMergeCallIdentifier");
inline const QString VQX3AutomationCallMenuMergeWithIdentifierFormat =
    QStringLiteral("VQX3AutomationCallMenuMergeWith%1Identifier");
inline const QString VQX3AutomationCallMenuParkCallIdentifier =
    QStringLiteral("VQX3AutomationCallMenuParkCallIdentifier");
inline const QString VQX3AutomationCallMenuStartSharingIdentifier =
    QStringLiteral("VQX3AutomationCallMenuStartSharingIdentifier");
inline const QString VQX3AutomationCallMenuTransferCallIdentifier =
    QStringLiteral("VQX3AutomationCallMenuTransferCallIdentifier");
inline const QString VQX3AutomationCallMenuTransferToIdentifierFormat =
    QStringLiteral("VQX3AutomationCallMenuTransferTo%1Identifier");
inline const QString VQX3AutomationCallMenuTransferToNumberIdentifier =
    QStringLiteral("VQX3AutomationCallMenuTransferToNumberIdentifier");
inline const QString VQX3AutomationConferenceMenuBecomeModeratorIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuBecomeModeratorIdentifier");
inline const QString VQX3AutomationConferenceMenuControlCameraIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuControlCameraIdentifier");
inline const QString VQX3AutomationConferenceMenuDialInIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuDialInIdentifier");
inline const QString VQX3AutomationConferenceMenuDropLastParticipantIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuDropLastParticipantIdentifier");
inline const QString VQX3AutomationConferenceMenuEndMeetingForEveryoneIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuEndMeetingForEveryoneIdentifier");
inline const QString VQX3AutomationConferenceMenuExtendMeetingIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuExtendMeetingIdentifier");
inline const QString VQX3AutomationConferenceMenuExtendMeetingIdentifierFormat =
    QStringLiteral("VQX3AutomationConferenceMenuExtendMeeting%1Identifier");
inline const QString VQX3AutomationConferenceMenuIdentifierFormat =
    QStringLiteral("VQX3AutomationConferenceMenu%1Identifier");
inline const QString VQX3AutomationConferenceMenuLeaveMeetingIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuLeaveMeetingIdentifier");
inline const QString VQX3AutomationConferenceMenuModeratorControlsIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuModeratorControlsIdentifier");
inline const QString VQX3AutomationConferenceMenuMuteEveryoneIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuMuteEveryoneIdentifier");
inline const QString VQX3AutomationConferenceMenuRecordingIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuRecordingIdentifier");
inline const QString VQX3AutomationConferenceMenuUnmuteEveryoneIdentifier =
    QStringLiteral("VQX3AutomationConferenceMenuUnmuteEveryoneIdentifier");

inline const QString VQX3AutomationVideoWindowCallMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationVideoWindowCallMenuWindowIdentifier");

class KXActiveParticipant;
class KXCapability;
class KXConference;
class VQX3AlertHandler;
class VQX3CallFeatureManager;
class VQX3CallSession;
class VQX3CallSessionManager;
class VQX3MainWindowSession;
class QMenu;
class QWidget;
class VQX3MenuNode;

inline const QString VQX3MidCallMenuMenuDidUpdateNotification =
    QStringLiteral("VQX3MidCallMenuMenuDidUpdateNotification");
// The merge entry's identifier: never refreshed, it changes only when rebuilt.
inline const QString VQX3MergeFeatureIdentifier = QStringLiteral("VQX3MergeFeatureIdentifier");

// The menus a call offers while it is in progress: per call id the call ("more")
// menu, the conference menu, the participant-side conference menu, the moderator
// controls (a node of the conference menu) and the latest video-window menu. Trees are
// built on first request and cached; their entries' enabled and on/off flags follow
// the call session's queries at every refresh. Main thread only.
class VQX3CallMenuManager : public std::enable_shared_from_this<VQX3CallMenuManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallMenuManager");
    using NodePtr = std::shared_ptr<VQX3MenuNode>;

    // The conference window's dialogs and panels that the entries open, answered by the
    // conference window's library; while none is installed nothing opens, and each
    // answers whether it took the request (the entry then does its plain form). The
    // become-moderator passcode window is the call engine's to ask for
    // (VQX3CallWindowServices::ConferenceWindows).
    class ConferenceWindows {
    public:
        virtual ~ConferenceWindows() = default;
        virtual void showDialInInformation(qint64 callId) = 0;
        // The call's dial-in information window, fetched (made on the first request, one
        // per call) when the entry is built: what shows that window on a click. Unless
        // answered, the click shows the window of whatever is installed then.
        virtual std::function<void()> dialInInfoWindowForCallId(qint64 callId);
        virtual void showCameraControl(qint64 callId, const std::shared_ptr<KXActiveParticipant>& participant) = 0;
        virtual void showAddParticipantWindow(qint64 callId) = 0;
        // The dialog that names a recording before it starts.
        virtual bool showStartRecordingDialog(qint64 callId) = 0;
        // The conference window's own dial pad, for adding a participant when the main
        // window has no dial bar; false when it did not open (the main window's pad then).
        virtual bool showConferenceDialPad(qint64 callId) = 0;
    };
    class NeutralConferenceWindows : public ConferenceWindows {
    public:
        void showDialInInformation(qint64) override {}
        void showCameraControl(qint64, const std::shared_ptr<KXActiveParticipant>&) override {}
        void showAddParticipantWindow(qint64) override {}
        bool showStartRecordingDialog(qint64) override { return false; }
        bool showConferenceDialPad(qint64) override { return false; }
    };
    // What to share in a call whose collaboration runs, answered by the sharing windows;
    // false while none is installed (the entry then adds a collaboration).
    class Sharing {
    public:
        virtual ~Sharing() = default;
        virtual bool openCollaborationOptions(qint64 callId) = 0;
    };
    // The two-party call's statistics window, answered by the video windows.
    class Statistics {
    public:
        virtual ~Statistics() = default;
        virtual void showCallStatistics(qint64 callId) = 0;
        // The call's statistics window, fetched (made on the first request, one per
        // call) when the entry is built: what shows that window on a click. Unless
        // answered, the click shows the window of whatever is installed then.
        virtual std::function<void()> callStatisticsWindowForCallId(qint64 callId);
    };
    static ConferenceWindows& conferenceWindows();
    static Sharing& sharing();
    static Statistics& statistics();
    // Each install answers the one it replaced; one reset of the shared instances
    // removes them all.
    static std::shared_ptr<ConferenceWindows> install(std::shared_ptr<ConferenceWindows> answers);
    static std::shared_ptr<Sharing> install(std::shared_ptr<Sharing> answers);
    static std::shared_ptr<Statistics> install(std::shared_ptr<Statistics> answers);

    // The user's call menus, over the session's call sessions, connection and windows;
    // made by the session at its first ask (observing the calls from then on).
    static std::shared_ptr<VQX3CallMenuManager> make(std::weak_ptr<VQX3MainWindowSession> session);
    explicit VQX3CallMenuManager(std::weak_ptr<VQX3MainWindowSession> session);
    ~VQX3CallMenuManager();

    // The main window's dial pad, bound to the call: mode 1 is the video window's pad,
    // mode 3 adds the typed number, mode 4 transfers to it; a second request closes the
    // open pad. Nothing opens without a full main window or a call.
    void toggleDialPad(int mode, qint64 callId);
    // A network path to the call server (true while no monitor tells otherwise).
    bool networkReachable() const;
    // The user's call features: the connection manager's, unless one is given here.
    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const;
    void setCallFeatureManager(std::shared_ptr<VQX3CallFeatureManager> manager);

    NodePtr callMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr conferenceCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr participantConferenceCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr meetingsConferenceMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    // A new tree on every request; the latest is kept.
    NodePtr videoWindowCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session);

    // Refreshes the call's conference, meeting-controls and call menus (each made first
    // when missing); the video-window menu is refreshed where it is built.
    void updateAllMenusForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    void updateAllMenus();
    static void updateMenuItemsWithRootNode(const NodePtr& node, const VQX3CallSession& session);
    void updateParticipantListMenuForCameraControlWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    // Rebuilds the call menu of every call (refreshed at once) and posts the update.
    void setupCallMenu();
    void removeMenuForCallSession(qint64 callId);
    // Parks the user's talking call; a failure offers to try again.
    void parkCall();

    // The builders of whole trees.
    // The call's tree from the cache, made and kept on the first request.
    using TreeMaker = NodePtr (VQX3CallMenuManager::*)(const std::shared_ptr<VQX3CallSession>&);
    NodePtr cachedTree(QHash<qint64, NodePtr>& trees, const std::shared_ptr<VQX3CallSession>& session, TreeMaker make);
    NodePtr callMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr conferenceMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr participantConferenceMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr videoCallMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);

    // A tree as a menu of the menu bar: a submenu for an entry with children, a tick
    // for an on/off entry that is on; choosing an entry runs its click handler.
    static void fillMenuWithTree(QMenu* menu, const NodePtr& tree);
    static void addRecordingPauseAction(QMenu* menu, const NodePtr& recording);
    // The menu window of a tree next to a control; one at a time.
    static void showTreeNextToWidget(const NodePtr& tree, QWidget* anchor);

    QList<int> extendMeetingMinutesArray() const { return {15, 30, 60}; }
    bool hasCachedTreesForCallId(qint64 callId) const;

private:
    using WeakSession = std::weak_ptr<VQX3CallSession>;
    void observe();
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    // Whether the user's calls are on a desk phone the client controls.
    bool sharedControlEnabled() const;

    // Entries of the call and video-window menus.
    NodePtr holdResumeCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr transferCallMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr handOffToCellularMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr exclusionMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr dialNewParticipantMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr startSharingMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr mergeCallMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr autoCallbackMenuNode(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr parkCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr callStatisticsMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session, qint64 type);
    NodePtr endCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    QList<NodePtr> initializeTransferControls(const std::shared_ptr<VQX3CallSession>& session);
    QList<NodePtr> initializeMergeControlsWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    // Entries of the conference menus.
    NodePtr meetingControlsMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    QList<NodePtr> initializeModeratorControls(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr dropLastParticipantMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr extenMeetingMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr cameraControlMenuNodeWithCallSession(const std::shared_ptr<VQX3CallSession>& session);
    QList<NodePtr> cameraControlParticipants(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr dialInMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session, qint64 itemType);
    NodePtr becomeModeratorNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr leaveMettingNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session);
    // The conference settings a moderator toggles.
    enum class ConferenceSetting : int { LectureMode = 0, EntryTones = 1, Continuation = 2, Lock = 3 };
    // A moderator toggle: asks the conference for the opposite of its state and shows
    // the state the conference then reports.
    NodePtr conferenceToggle(const std::shared_ptr<VQX3CallSession>& session, const QString& key, const QString& title,
                             const QString& descriptionKey, const QString& description, const QString& identifier,
                             const QString& icon, ConferenceSetting which);
    // The moderator controls' groups, in menu order.
    QList<NodePtr> muteEveryoneNodes(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr recordingNode(const std::shared_ptr<VQX3CallSession>& session);
    QList<NodePtr> conferenceToggles(const std::shared_ptr<VQX3CallSession>& session);
    NodePtr endMeetingForEveryoneNode(const std::shared_ptr<VQX3CallSession>& session);
    // A toggle's state, the capability that allows changing it, and the change asked of
    // the conference from the clicked entry.
    static bool conferenceSettingState(const KXConference& conference, ConferenceSetting which);
    static std::shared_ptr<KXCapability> conferenceSettingCapability(const KXConference& conference,
                                                                     ConferenceSetting which);
    static void toggleConferenceSetting(const std::weak_ptr<KXConference>& weakConference, ConferenceSetting which,
                                        const NodePtr& clicked, VQX3AlertHandler& alerts);

    QHash<qint64, NodePtr> m_callMenuNodesToCallIdMap;
    QHash<qint64, NodePtr> m_conferenceMenuNodesToCallIdMap;
    QHash<qint64, NodePtr> m_participantConferenceMenuNodesToCallIdMap;
    QHash<qint64, NodePtr> m_meetingMenuNodesToCallIdMap;
    QHash<qint64, NodePtr> m_videoCallMenuNodesToCallIdMap;
    // Weak: the session owns the manager.
    const std::weak_ptr<VQX3MainWindowSession> m_session;
    // The session's alert presenter, which the menus' confirmations and failures show on.
    VQX3AlertHandler* const m_alerts;
    std::shared_ptr<VQX3CallFeatureManager> m_givenCallFeatureManager;
    std::vector<ObserverToken> m_tokens;
};
