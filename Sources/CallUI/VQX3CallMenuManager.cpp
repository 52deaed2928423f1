/*
 * Builds, caches and refreshes the trees of menu nodes offered for a call or conference, and
 * carries out what their entries do. Trees are kept in maps keyed by call id, one map for each
 * kind of tree, and are built when first asked for. A manager obtained through make() also listens
 * to notifications: some events rebuild the call trees, others set the enabled and on/off flags of
 * existing nodes again, and the end of a call drops its trees. An entry's flags are a snapshot
 * taken at build or refresh time, so many click handlers look up the live objects again before
 * acting. A finished tree is shown either as a plain QMenu or in a menu window beside a widget.
 */
#include "VQX3CallMenuManager.h"

#include "Platform/Foundation/InstalledAnswers.h"

#include "VQX3CallStackRules.h"
#include "VQX3CallMenuRecordingState.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallMenuFeatureIdentifiers.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Row types of the menu views.
constexpr qint64 PlainRow = 0;
constexpr qint64 IconRow = 1;
constexpr qint64 CapabilityRow = 4;
// In a plain menu, fillMenuWithTree makes rows of this type, of CapabilityRow and of RecordingRow
// checkable, with the tick taken from the node's represented-feature flag. PlainRow and IconRow
// become ordinary actions without a tick.
constexpr qint64 OnOffRow = 5;
// Besides being checkable, a row of this type makes fillMenuWithTree add a second line beneath it
// for pausing or resuming.
constexpr qint64 RecordingRow = 14;

// Its false answer tells the start-sharing handler that no options were opened, so the handler
// goes on to add a collaboration itself.
class NeutralSharing final : public VQX3CallMenuManager::Sharing {
public:
    bool openCollaborationOptions(qint64) override { return false; }
};

// With this answer in place, a click on Call Statistics is logged and has no other effect.
class NeutralStatistics final : public VQX3CallMenuManager::Statistics {
public:
    void showCallStatistics(qint64) override {}
};

// The recording entry: a conference that lets the moderator name recordings asks for
// the name first (in the conference window's dialog); otherwise the recording stops,
// or starts without a name.
void startOrStopRecording(const std::shared_ptr<VQX3CallSession>& session) {
    // The recording entry passes the result of a weak lock, which is null once the session is
    // gone.
    if (!session) {
        return;
    }
    // The dialog call stands last so that it runs just when naming is allowed and no recording is
    // active or paused. A true answer means the dialog has taken over, and toggling here as well
    // would act twice. With a recording already running, the second test fails and the click goes
    // straight to the toggle, which stops it.
    if (session->moderation().assignRecordingNameCapabilityAllowed() &&
        !session->moderation().isConferenceRecordingActiveOrPaused() &&
        VQX3CallMenuManager::conferenceWindows().showStartRecordingDialog(session->callId())) {
        return;
    }
    session->moderation().toggleConferenceRecording();
}

using VQX3CallStackRules::fill;

// Takes a pointer to one of the conference's capability getters, so one helper serves the mute,
// unmute, recording and end-meeting entries. A null conference ends the test before the getter is
// called, which leaves the entry disabled.
bool conferenceAllows(const std::shared_ptr<KXConference>& conference,
                      std::shared_ptr<KXCapability> (KXConference::*capability)() const) {
    return conference && KXCapability::isAllowed(((*conference).*capability)());
}

// Lets entries be written as designated initializers: members left out keep the defaults of
// VQX3MenuNode::Values. The language requires the named members to appear in their declaration
// order, so a new member must be placed accordingly in each initializer that uses it.
VQX3CallMenuManager::NodePtr node(VQX3MenuNode::Values values) { return VQX3MenuNode::make(std::move(values)); }

// What a submenu entry naming another call does with the two calls once confirmed.
struct CallPairChoice {
    QString title;
    QString automationIdentifier;
    QString alertTitle;
    // The question, filled with the two calls' names (either may be gone by then).
    QString (*question)(const VQX3CallSession* call, const VQX3CallSession* other);
    // Asked again when OK is pressed, since either call may have changed while the alert was open.
    // Here and in carryOut the clicked call is read only, while the other call is the one whose
    // methods are used to act.
    bool (*stillAllowed)(const VQX3CallSession& call, VQX3CallSession& other);
    void (*carryOut)(const VQX3CallSession& call, VQX3CallSession& other);
};

// A click asks OK / Cancel in the menu's window; OK carries the choice out only when both
// calls are still there and the choice still holds.
VQX3CallMenuManager::NodePtr callPairNode(const std::weak_ptr<VQX3CallSession>& weakCall,
                                          const std::weak_ptr<VQX3CallSession>& weakOther, CallPairChoice choice,
                                          VQX3AlertHandler& alerts) {
    // Both strings are copied before choice is moved into the shared state below. Reading them
    // from choice after the move would find strings in an unspecified state.
    const QString title = choice.title;
    const QString automationIdentifier = choice.automationIdentifier;
    // The click handler and the alert's callback both run after this function has returned, so
    // they share one heap copy. An entry may be clicked repeatedly, which is why nothing is moved
    // out of that copy.
    auto shared = std::make_shared<CallPairChoice>(std::move(choice));
    return node({.title = title,
                 .automationIdentifier = automationIdentifier,
                 .onClickHandler = [weakCall, weakOther, shared,
                                    alerts = &alerts](const VQX3CallMenuManager::NodePtr& clicked) {
                     // These locked pointers serve the question's text and are released when the
                     // click handler returns. The alert's callback captures the weak ones instead,
                     // so an alert left open does not keep either session alive.
                     auto call = weakCall.lock();
                     auto other = weakOther.lock();
                     alerts->showAlertWithTitle(
                         shared->alertTitle, shared->question(call.get(), other.get()),
                         QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonOk.title", "OK"),
                                     VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                         clicked ? clicked->menuNodeWindowIdentifier() : QString(), QString(),
                         [weakCall, weakOther, shared](qint64 index) {
                             auto call = weakCall.lock();
                             auto other = weakOther.lock();
                             // Index 0 is OK, the first of the two button titles; any other index
                             // leaves both calls as they are. The two presence tests must stay
                             // ahead of stillAllowed, because its arguments dereference the
                             // pointers.
                             if (index == 0 && call && other && shared->stillAllowed(*call, *other)) {
                                 shared->carryOut(*call, *other);
                             }
                         });
                 }});
}

// Accepts null because a question can be put together after one of the calls has gone; that call
// then contributes an empty name.
QString nameOf(const VQX3CallSession* session) { return session ? session->identity().remoteDisplayName() : QString(); }

} // namespace

// The entries call this at the moment of use and do not store the reference, so answers installed
// later also reach trees that were built earlier.
VQX3CallMenuManager::ConferenceWindows& VQX3CallMenuManager::conferenceWindows() {
    return InstalledAnswers::current<ConferenceWindows, NeutralConferenceWindows>();
}

VQX3CallMenuManager::Sharing& VQX3CallMenuManager::sharing() {
    return InstalledAnswers::current<Sharing, NeutralSharing>();
}

// This default fetches nothing yet. The returned function holds just the id and asks for the
// current answers when it is run: for call 7 it calls showDialInInformation(7) on whatever is
// installed at the click. An override may return a function bound to a particular window, or an
// empty one, which the entry tests for.
std::function<void()> VQX3CallMenuManager::ConferenceWindows::dialInInfoWindowForCallId(qint64 callId) {
    return [callId] { conferenceWindows().showDialInInformation(callId); };
}

// Follows the same pattern as the dial-in function: the id is captured by value, and the
// statistics answers are looked up when the entry is clicked rather than when its tree is built.
std::function<void()> VQX3CallMenuManager::Statistics::callStatisticsWindowForCallId(qint64 callId) {
    return [callId] { statistics().showCallStatistics(callId); };
}

VQX3CallMenuManager::Statistics& VQX3CallMenuManager::statistics() {
    return InstalledAnswers::current<Statistics, NeutralStatistics>();
}

// The overloads differ just in the interface they take, so the pointer's type selects what is
// installed. A bare nullptr would fit each of them equally well and does not compile; it has to be
// given as a typed shared_ptr.
std::shared_ptr<VQX3CallMenuManager::ConferenceWindows>
VQX3CallMenuManager::install(std::shared_ptr<ConferenceWindows> answers) {
    return InstalledAnswers::install(std::move(answers));
}

std::shared_ptr<VQX3CallMenuManager::Sharing> VQX3CallMenuManager::install(std::shared_ptr<Sharing> answers) {
    return InstalledAnswers::install(std::move(answers));
}

std::shared_ptr<VQX3CallMenuManager::Statistics> VQX3CallMenuManager::install(std::shared_ptr<Statistics> answers) {
    return InstalledAnswers::install(std::move(answers));
}

namespace {

// The transfer pad of a main window without a dial bar (the limited-mode window): the
// shared dial pad, shown over the main window, whose Transfer moves the bound call to
// the typed number as the full window's pad does.
class BarlessTransferPad final : public VQX3DialPadWindowDelegate {
public:
    static BarlessTransferPad& shared() {
        // Kept to the end of the program: the shared pad may name it as its delegate.
        static auto* pad = new BarlessTransferPad;
        return *pad;
    }
    void toggle(std::weak_ptr<VQX3CallSessionManager> sessions, VQX3WindowManager& windows,
                VQX3MainWindowController& controller, qint64 callId) {
        // Stored at each toggle because this one object serves whichever menus opened the pad
        // last. The reference is weak, since the object itself lives to the end of the program and
        // would otherwise keep the call sessions alive with it.
        m_sessions = std::move(sessions);
        controller.switchToContactsWithSearchFocus(false);
        VQX3DialPadWindowController* pad = windows.dialPadWindowController();
        // A second press closes the pad when two things agree: this delegate has been told that
        // the pad was shown, and the pad reports itself open. A pad that is open without this
        // delegate having seen it shown is put into transfer mode instead of being closed.
        if (m_opened && pad->dialPadOpened()) {
            pad->hideDialPad();
            return;
        }
        pad->showDialPadWindowOfType(VQX3DialPadWindowController::MainWindowType,
                                     VQX3DialPadWindowController::TransferMode, nullptr, QRect(), this);
        // The pad is shared, so the call it works for must be set at each showing; otherwise it
        // could still carry the id of the call it served before.
        pad->setBoundCallId(callId);
        // Next to no view: in the middle of the main window.
        if (QWidget* window = controller.mainWindow()) {
            // move() takes the top-left corner, so half of the pad's size is subtracted from the
            // window's centre. With the centre at (800, 500) and a pad of 240 by 360, the pad goes
            // to (680, 320).
            pad->move(window->frameGeometry().center() - QPoint(pad->width() / 2, pad->height() / 2));
        }
    }
    // Digits and audio calls are ignored because the pad is opened through this delegate for
    // transfers. The show and hide callbacks below do matter, as toggle() relies on the flag they
    // keep.
    void dialPadDidSelectDialButton(int) override {}
    void audioCallWithNumber(const QString&) override {}
    void dialPadDidShow() override { m_opened = true; }
    void dialPadDidHide() override { m_opened = false; }
    // Runs when the number has been typed, possibly long after the pad was opened, so the call is
    // looked up again by its id. If the session manager or the call is gone by then, nothing
    // happens.
    void transferCallWithNumberToCallWithId(const QString& number, qint64 callId) override {
        auto sessions = m_sessions.lock();
        auto call = sessions ? sessions->callSessionWithID(callId) : nullptr;
        if (!call) {
            return;
        }
        // The kind of call is also tested here rather than when the pad was opened, because a call
        // may have become a conference in the meantime. The refusal is logged and the user is
        // shown nothing.
        if (call->isConference()) {
            VQX3Log::error("[%@] transferCallWithNumber - Attempt to transfer conference",
                           VQX3CallMenuManager::ClassName);
            return;
        }
        call->transfers().transferToExtension(number);
    }

private:
    bool m_opened = false;
    // The call sessions of the menus that opened the pad last.
    std::weak_ptr<VQX3CallSessionManager> m_sessions;
};

} // namespace

// Resolves the window through the main-window session at each use, since any link of that chain
// may be null. An id of 0 counts as no call. A full-mode window handles the given mode with its
// own pad; with another controller the shared pad opens for TransferMode alone, and other modes do
// nothing.
void VQX3CallMenuManager::toggleDialPad(int mode, qint64 callId) {
    auto session = m_session.lock();
    auto windows = session ? session->windowManager() : nullptr;
    auto controller = windows ? windows->mainWindowController() : nullptr;
    if (!controller || callId == 0) {
        return;
    }
    if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(controller)) {
        full->dialPad().showTransferDialPad(callId, mode);
    } else if (mode == VQX3DialPadWindowController::TransferMode) {
        BarlessTransferPad::shared().toggle(session->callSessionManager(), *windows, *controller, callId);
    }
}

// A missing session, connection or monitor counts as reachable, so that the lack of information
// does not disable the merge entry. The answer is false just when a monitor exists and reports
// some other status.
bool VQX3CallMenuManager::networkReachable() const {
    auto session = m_session.lock();
    auto connection = session ? session->connectionManager() : nullptr;
    auto* monitor = connection ? connection->networkMonitor() : nullptr;
    return !monitor || monitor->currentNetworkStatus() == VQX3NetworkStatus::Reachable;
}

// A manager set through setCallFeatureManager takes precedence over the connection's. Otherwise
// the lookup is repeated at each call and may return null, which the entry builders treat as a
// feature that is not allowed.
std::shared_ptr<VQX3CallFeatureManager> VQX3CallMenuManager::callFeatureManager() const {
    if (m_givenCallFeatureManager) {
        return m_givenCallFeatureManager;
    }
    auto session = m_session.lock();
    auto connection = session ? session->connectionManager() : nullptr;
    return connection ? connection->callFeatureManager() : nullptr;
}

// Passing null brings back the lookup through the connection. Trees built earlier are not touched:
// the click handlers of their entries keep the manager they were built with until the tree is
// built again.
void VQX3CallMenuManager::setCallFeatureManager(std::shared_ptr<VQX3CallFeatureManager> manager) {
    m_givenCallFeatureManager = std::move(manager);
}

// Answers false when there is no session manager, so the extra condition that shared control puts
// on adding a participant then does not apply.
bool VQX3CallMenuManager::sharedControlEnabled() const {
    auto calls = callSessionManager();
    return calls && calls->isSharedControlEnabled();
}

// Observing has to wait until a shared_ptr owns the object: inside the constructor
// weak_from_this() would give an empty pointer and the observers would never find their manager.
// An instance created without this function receives no notifications until observe() is called.
std::shared_ptr<VQX3CallMenuManager> VQX3CallMenuManager::make(std::weak_ptr<VQX3MainWindowSession> session) {
    auto manager = std::make_shared<VQX3CallMenuManager>(std::move(session));
    manager->observe();
    return manager;
}

VQX3CallMenuManager::VQX3CallMenuManager(std::weak_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)), m_alerts([this] {
          // The session must be alive during construction, because its alert handler is taken by
          // address here and used later by the entries. The lambda reads m_session, and members
          // are initialized in the order of their declaration, so m_session has to be declared
          // before m_alerts.
          auto owner = m_session.lock();
          Q_ASSERT(owner);
          return &owner->alertHandler();
      }()) {}
VQX3CallMenuManager::~VQX3CallMenuManager() = default;

void VQX3CallMenuManager::observe() {
    // The manager keeps the observer tokens, so callbacks that owned the manager would keep it
    // alive for good. Through a weak pointer, a notification arriving after its destruction is
    // ignored.
    std::weak_ptr<VQX3CallMenuManager> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    // Wraps each piece of work so that the manager is locked while it runs; it cannot be destroyed
    // halfway even if its last outside owner lets go during the work.
    const auto on = [&](const QString& name, std::function<void(VQX3CallMenuManager&, const Notification&)> work) {
        m_tokens.push_back(center.addObserver(name, [weak, work](const Notification& notification) {
            if (auto self = weak.lock()) {
                work(*self, notification);
            }
        }));
    };
    // The notification's object carries the call id. An object that does not convert to a number
    // is passed on as 0, which rebuilds the call trees without dropping any call's entries; an
    // object of 42 also removes the trees of call 42.
    const auto remove = [](VQX3CallMenuManager& self, const Notification& n) {
        bool ok = false;
        const qint64 callId = n.object.toLongLong(&ok);
        self.removeMenuForCallSession(ok ? callId : 0);
    };
    // One call may arrive here twice, first when its end is requested and again when it has ended.
    // The second pass matters, because another call's event in between can rebuild a tree for a
    // call that is still listed.
    on(VQX3CallDidEndNotification, remove);
    on(VQX3CallEndRequestedNotification, remove);
    // These events change the calls or their hold state, and with them which calls are offered for
    // transfer and merge. A flag refresh cannot add or remove such child entries, so the call
    // trees are built anew.
    for (const QString& name : {VQX3NotificationCallDidEstablish, VQX3NotificationRemoteCallJoinDidFinish,
                                VQX3CallDidUnholdNotification, VQX3CallDidHoldNotification}) {
        on(name, [](VQX3CallMenuManager& self, const Notification&) { self.setupCallMenu(); });
    }
    // For these events the node objects stay in place and have their flags set again, so a holder
    // of a cached tree sees the change without having to fetch another one.
    for (const QString& name :
         {VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification,
          VQX3CallFeatureManagerDidFailExtendActiveCallNotification,
          VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification,
          VQX3CollaborationServiceDidCreateCollaborationNotification,
          VQX3CollaborationServiceDidChangeCapabilitiesNotification, VQX3ConferenceDidUpdateCapabilitiesNotification,
          VQX3CallDidChangeCapabilitiesNotification, VQX3NetworkDidBecomeUnavailableNotification,
          VQX3NetworkDidBecomeAvailableNotification}) {
        on(name, [](VQX3CallMenuManager& self, const Notification&) { self.updateAllMenus(); });
    }
}

std::shared_ptr<VQX3CallSessionManager> VQX3CallMenuManager::callSessionManager() const {
    auto session = m_session.lock();
    return session ? session->callSessionManager() : nullptr;
}

// Uses contains() on each map, so asking builds and inserts nothing, in contrast to the getters
// that return a tree.
bool VQX3CallMenuManager::hasCachedTreesForCallId(qint64 callId) const {
    return m_callMenuNodesToCallIdMap.contains(callId) || m_conferenceMenuNodesToCallIdMap.contains(callId) ||
           m_participantConferenceMenuNodesToCallIdMap.contains(callId) ||
           m_meetingMenuNodesToCallIdMap.contains(callId) || m_videoCallMenuNodesToCallIdMap.contains(callId);
}

// --- Cached trees -------------------------------------------------------------------------------

VQX3CallMenuManager::NodePtr VQX3CallMenuManager::cachedTree(QHash<qint64, NodePtr>& trees,
                                                             const std::shared_ptr<VQX3CallSession>& session,
                                                             TreeMaker make) {
    if (!session) {
        return nullptr;
    }
    // For an unknown id operator[] inserts an empty pointer, and the maker's result is then
    // written through the reference. A maker must not add to this same map while it runs, since
    // the map may move its entries and leave the reference dangling. A tree found here is returned
    // as it is, without a refresh.
    auto& slot = trees[session->callId()];
    if (!slot) {
        slot = (this->*make)(session);
    }
    return slot;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::callMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    return cachedTree(m_callMenuNodesToCallIdMap, session, &VQX3CallMenuManager::callMenuNodeForCallSession);
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::conferenceCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    return cachedTree(m_conferenceMenuNodesToCallIdMap, session,
                      &VQX3CallMenuManager::conferenceMenuNodeForCallSession);
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::participantConferenceCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    return cachedTree(m_participantConferenceMenuNodesToCallIdMap, session,
                      &VQX3CallMenuManager::participantConferenceMenuNodeForCallSession);
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::meetingsConferenceMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    if (!session) {
        return nullptr;
    }
    // value() returns null for an unknown id without inserting one, so a failed search leaves no
    // empty slot in the map.
    if (auto found = m_meetingMenuNodesToCallIdMap.value(session->callId())) {
        return found;
    }
    const QString title = VQX3LocalizedString("VQX3ConferenceMenu.title.moderatorControls", "Moderator Controls");
    // Asking for the conference tree builds it when needed. The node found is the very object
    // inside that tree and not a copy, so setting its flags through either menu changes both.
    for (const auto& child : conferenceCallMenuForCallSession(session)->children()) {
        // The entry is recognized by its localized title because it is built without an
        // identifier. The key and default text used here must therefore stay equal to those in
        // meetingControlsMenuWithCallSession; if they differ, the search ends in null and this
        // menu cannot be shown.
        if (child->title() == title) {
            m_meetingMenuNodesToCallIdMap.insert(session->callId(), child);
            return child;
        }
    }
    return nullptr;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::videoWindowCallMenuForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    if (!session) {
        return nullptr;
    }
    // Storing the new tree replaces the map's reference to the previous one, so whoever shows a
    // tree has to hold its own pointer. The earlier tree is left unchanged.
    auto tree = videoCallMenuNodeForCallSession(session);
    m_videoCallMenuNodesToCallIdMap.insert(session->callId(), tree);
    return tree;
}

// --- Refresh ------------------------------------------------------------------------------------

void VQX3CallMenuManager::updateMenuItemsWithRootNode(const NodePtr& root, const VQX3CallSession& session) {
    if (!root) {
        return;
    }
    // Both maps lead from a feature identifier to a query on the session. The first kind of query
    // gives the enabled flag, the second the on/off flag that appears as a tick.
    const auto& disable = VQX3CallMenuFeatures::featuresToDisableSelectorMap();
    const auto& states = VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap();
    for (const auto& child : root->children()) {
        const QString identifier = child->identifier();
        // Entries without an identifier, such as End Call and Call Statistics, keep the flags they
        // were built with. For the others the identifier must be in the feature list and also have
        // a usable query in the map; if either is lacking, that flag stays as it was. The two
        // flags are decided separately.
        if (!identifier.isEmpty()) {
            if (VQX3CallMenuFeatures::featuresToDisable().contains(identifier)) {
                if (auto query = disable.find(identifier); query != disable.end() && query->second) {
                    child->setEnabled(query->second(session));
                }
            }
            if (VQX3CallMenuFeatures::featureStatesToUpdate().contains(identifier)) {
                if (auto query = states.find(identifier); query != states.end() && query->second) {
                    child->setRepresentedFeatureEnabled(query->second(session));
                }
            }
        }
        // The descent does not depend on the parent having an identifier. Moderator Controls has
        // none, yet its children, such as Mute Everyone and Recording, must still be refreshed.
        if (child->hasChildren()) {
            updateMenuItemsWithRootNode(child, session);
        }
    }
}

void VQX3CallMenuManager::updateAllMenusForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("updateAllMenusForCallSession:"));
    if (!session) {
        return;
    }
    // The getters build what is missing, so a refresh also fills the cache for calls whose menus
    // have not been opened. The moderator menu is a branch of the conference tree, so the next
    // step sets the same nodes a second time, with the same queries.
    updateMenuItemsWithRootNode(conferenceCallMenuForCallSession(session), *session);
    updateMenuItemsWithRootNode(meetingsConferenceMenuForCallSession(session), *session);
    updateMenuItemsWithRootNode(callMenuForCallSession(session), *session);
    // The video-window menu is built anew, and refreshed, by whoever asks for it to show
    // it; one built here would be reached by nobody, and refreshing the one last handed
    // out would change a menu that is open as it stands.
}

void VQX3CallMenuManager::updateAllMenus() {
    auto sessions = callSessionManager();
    if (!sessions) {
        return;
    }
    for (const auto& session : sessions->sortedCallSessions()) {
        updateAllMenusForCallSession(session);
    }
}

void VQX3CallMenuManager::setupCallMenu() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("setupCallMenu:"));
    if (auto sessions = callSessionManager()) {
        // The trees of all listed calls are replaced, not just that of the call that changed,
        // because each tree names the other calls as transfer and merge targets.
        for (const auto& session : sessions->sortedCallSessions()) {
            auto tree = callMenuNodeForCallSession(session);
            // A new tree carries the flags it was built with; the session's answers
            // hold from the first moment it can be shown.
            updateMenuItemsWithRootNode(tree, *session);
            // insert() overwrites the tree stored for this id. A menu still showing the old one
            // keeps working on the old nodes, which no later refresh will reach.
            m_callMenuNodesToCallIdMap.insert(session->callId(), tree);
        }
    }
    // Sent after the new trees are in the map, so a listener that fetches a tree in response gets
    // the new one. It is sent even when there is no session manager or no call, which lets
    // listeners react to an empty list.
    NotificationCenter::defaultCenter().post(VQX3MidCallMenuMenuDidUpdateNotification);
}

void VQX3CallMenuManager::removeMenuForCallSession(qint64 callId) {
    // The rebuild has to come first: it stores a tree for each call still listed, which can
    // include the one that is ending, and would bring back an entry removed before it. It also
    // runs for id 0, since the remaining calls' transfer and merge targets may have changed.
    setupCallMenu();
    if (callId == 0) {
        return;
    }
    // The maps are cleared together. The moderator menu, for instance, is a node of the conference
    // tree, and leaving it behind would keep that branch and its handlers alive after the call.
    m_callMenuNodesToCallIdMap.remove(callId);
    m_conferenceMenuNodesToCallIdMap.remove(callId);
    m_participantConferenceMenuNodesToCallIdMap.remove(callId);
    m_meetingMenuNodesToCallIdMap.remove(callId);
    m_videoCallMenuNodesToCallIdMap.remove(callId);
}

void VQX3CallMenuManager::updateParticipantListMenuForCameraControlWithCallSession(
    const std::shared_ptr<VQX3CallSession>& session) {
    auto tree = conferenceCallMenuForCallSession(session);
    if (!tree) {
        return;
    }
    for (const auto& child : tree->children()) {
        // The camera entry is found by its identifier among the direct children and just its own
        // children are replaced. The rest of the cached tree stays, so pointers to it held
        // elsewhere remain valid while participants come and go.
        if (child->identifier() == VQX3CameraControlIdentifier) {
            child->setChildren(cameraControlParticipants(session));
            return;
        }
    }
}

// --- Trees --------------------------------------------------------------------------------------

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::callMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto root = std::make_shared<VQX3MenuNode>();
    // The list order is the order on screen. The session must not be null, because several of
    // these builders read it without a test; the getters check for null before they come here.
    root->setChildren({transferCallMenuWithCallSession(session), handOffToCellularMenuWithCallSession(session),
                       exclusionMenuWithCallSession(session), dialNewParticipantMenuWithCallSession(session),
                       startSharingMenuWithCallSession(session), mergeCallMenuWithCallSession(session),
                       autoCallbackMenuNode(session), parkCallWithCallSession(session),
                       callStatisticsMenuWithCallSession(session, OnOffRow), endCallWithCallSession(session)});
    return root;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::videoCallMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto root = std::make_shared<VQX3MenuNode>();
    // Matches the call tree except that Hold or Resume comes first and End Call is left out.
    root->setChildren({holdResumeCallWithCallSession(session), transferCallMenuWithCallSession(session),
                       handOffToCellularMenuWithCallSession(session), exclusionMenuWithCallSession(session),
                       dialNewParticipantMenuWithCallSession(session), startSharingMenuWithCallSession(session),
                       mergeCallMenuWithCallSession(session), autoCallbackMenuNode(session),
                       parkCallWithCallSession(session), callStatisticsMenuWithCallSession(session, OnOffRow)});
    return root;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::conferenceMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto root = std::make_shared<VQX3MenuNode>();
    // Moderator Controls and the camera entry must remain direct children of this root: other
    // methods look for them at this level and do not search any deeper.
    root->setChildren({meetingControlsMenuWithCallSession(session), dialNewParticipantMenuWithCallSession(session),
                       dropLastParticipantMenuWithCallSession(session), extenMeetingMenuWithCallSession(session),
                       exclusionMenuWithCallSession(session), handOffToCellularMenuWithCallSession(session),
                       parkCallWithCallSession(session), cameraControlMenuNodeWithCallSession(session),
                       dialInMenuWithCallSession(session, OnOffRow),
                       callStatisticsMenuWithCallSession(session, OnOffRow)});
    return root;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::participantConferenceMenuNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto root = std::make_shared<VQX3MenuNode>();
    // The last two entries take the plain row type here, whereas the conference tree gives them
    // the on/off type. In a plain menu they therefore appear without a tick.
    root->setChildren({becomeModeratorNodeForCallSession(session), leaveMettingNodeForCallSession(session),
                       dialInMenuWithCallSession(session, PlainRow),
                       callStatisticsMenuWithCallSession(session, PlainRow)});
    return root;
}

// --- Call menu entries --------------------------------------------------------------------------

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::holdResumeCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    // Read once, so that the title and the capability that enables the entry always belong to the
    // same state.
    const bool held = session->callState() == KXCallState::Held;
    WeakSession weakSession = session;
    return node({.title = held ? VQX3LocalizedString("VQX3VideoWindow.message.unholdCall", "Resume call")
                               : VQX3LocalizedString("VQX3VideoWindow.message.holdCall", "Hold call"),
                 .identifier = VQX3HoldFeatureIdentifier,
                 .automationIdentifier = VQX3AutomationCallMenuHoldResumeIdentifier,
                 .type = IconRow,
                 .enabled = held ? session->unholdCapabilityAllowed() : session->holdCapabilityAllowed(),
                 .drawSeparator = true,
                 .onClickHandler = [weakSession](const NodePtr&) {
                     // The state is read again because the tree may be older than the last hold or
                     // resume. An entry built as Hold call thus resumes the call if it has been
                     // held since, and the matching capability is tested once more before either
                     // step.
                     auto call = weakSession.lock();
                     if (!call) {
                         return;
                     }
                     if (call->callState() == KXCallState::Held) {
                         if (call->unholdCapabilityAllowed()) {
                             VQX3Log::info("[%@] Menu Item - Unhold Call", ClassName);
                             call->unholdCall();
                         }
                     } else if (call->holdCapabilityAllowed()) {
                         call->holdCall();
                         VQX3Log::info("[%@] Menu Item - hold Call", ClassName);
                     }
                 }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::transferCallMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto entry = node({.title = VQX3LocalizedString("VQX3CallMenu.title.transferCall", "Transfer Call"),
                       .description = VQX3LocalizedString("VQX3CallMenu.description.transferCall",
                                                          "Transfers the call to another number"),
                       .identifier = VQX3TransferCallFeatureIdentifier,
                       .automationIdentifier = VQX3AutomationCallMenuTransferCallIdentifier,
                       .type = OnOffRow});
    // There is always at least one child, since the entry for a typed number is added in every
    // case. In a plain menu this entry is therefore a submenu.
    entry->setChildren(initializeTransferControls(session));
    return entry;
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::initializeTransferControls(const std::shared_ptr<VQX3CallSession>& session) {
    QList<NodePtr> children;
    WeakSession weakCall = session;
    if (auto sessions = callSessionManager()) {
        for (const auto& other : sessions->sortedCallSessions()) {
            // The call itself is skipped by its id, and each remaining call is asked whether it
            // accepts this one. With calls 1, 2 and 3, the menu of call 1 offers call 2 if it
            // agrees, leaves out call 3 if it does not, and ends with the entry for a number.
            if (other->callId() == session->callId() || !other->transfers().callCanBeTransferedToCall(*session)) {
                continue;
            }
            children << callPairNode(
                weakCall, other,
                {.title = fill(VQX3LocalizedString("VQX3VideoWindow.message.transferCallTitle", "To %@"),
                               other->identity().remoteDisplayName()),
                 .automationIdentifier = VQX3AutomationCallMenuTransferToIdentifierFormat.arg(other->callId()),
                 .alertTitle = VQX3LocalizedString(
                     "VQX3MainWindowController.MergeTransferCallsAlert.TransferButtonTitle", "TRANSFER"),
                 .question =
                     [](const VQX3CallSession* call, const VQX3CallSession* target) {
                         return fill(VQX3LocalizedString("VQX3MainWindowController.TransferCallAlert.Text",
                                                         "Do you want to transfer %@ to %@?"),
                                     nameOf(call), nameOf(target));
                     },
                 .stillAllowed =
                     [](const VQX3CallSession& call, VQX3CallSession& target) {
                         return target.transfers().callCanBeTransferedToCall(call);
                     },
                 .carryOut = [](const VQX3CallSession& call,
                                VQX3CallSession& target) { target.transfers().transferToCall(call); }},
                *m_alerts);
        }
    }
    // Added last and even without a session manager; when the capability is missing it is shown
    // disabled rather than left out. The handler takes a weak pointer to the manager, which is
    // needed at the click to find the window whose pad is to open.
    children << node(
        {.title = VQX3LocalizedString("VQX3CallMenu.title.toANumber", "To a number"),
         .description = VQX3LocalizedString("VQX3CallMenu.description.toANumber", "Transfers the call to an extension"),
         .identifier = VQX3TransferToExtensionCallFeatureIdentifier,
         .automationIdentifier = VQX3AutomationCallMenuTransferToNumberIdentifier,
         .enabled = session->transfers().callCanBeTransferedToExtension(),
         .onClickHandler = [weakCall, weakSelf = weak_from_this()](const NodePtr&) {
             auto call = weakCall.lock();
             auto self = weakSelf.lock();
             if (call && self) {
                 self->toggleDialPad(4, call->callId());
             }
         }});
    return children;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::handOffToCellularMenuWithCallSession(const std::shared_ptr<VQX3CallSession>&) {
    // The session parameter is unnamed because extending concerns the active call as the feature
    // manager knows it, not the call in whose menu the entry appears. Without a feature manager
    // the entry is built disabled.
    auto features = callFeatureManager();
    std::weak_ptr<VQX3CallFeatureManager> weakFeatures = features;
    auto entry = node({.title = VQX3LocalizedString("VQX3CallMenu.title.extendCall", "Extend Call"),
                       .description = VQX3LocalizedString("VQX3CallMenu.description.extendCall",
                                                          "Moves the call to your mobile phone"),
                       .identifier = VQX3ExtendCallFeatureIdentifier,
                       .automationIdentifier = VQX3AutomationCallMenuExtendCallIdentifier,
                       .type = OnOffRow,
                       .enabled = features && features->isExtendActiveCallAllowed(),
                       .representedFeatureEnabled = features && features->isExtendActiveCallRequestPending(),
                       .onClickHandler = [weakFeatures](const NodePtr& clicked) {
                           VQX3Log::info("[%@] extend call call menu item", ClassName);
                           auto features = weakFeatures.lock();
                           if (!features) {
                               return;
                           }
                           // One entry both starts and cancels: a click during a pending request
                           // withdraws it, and otherwise a new request begins.
                           if (features->isExtendActiveCallRequestPending()) {
                               features->cancelExtendingActiveCall();
                           } else {
                               features->extendActiveCall();
                           }
                           if (clicked) {
                               // The flag is read back from the feature manager instead of being
                               // inverted, so a request that did not get under way leaves the
                               // entry off. The outcome arrives later through the extend
                               // notifications, which trigger a refresh.
                               clicked->setRepresentedFeatureEnabled(features->isExtendActiveCallRequestPending());
                           }
                       }});
    entry->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3CallMenuExtendCallDisabledTooltip",
                                   "The call can not be extended when exclusion is enabled");
    });
    // Evaluated whenever it is asked, so the tooltip follows the current exclusion state and not
    // the state at build time. Once the feature manager is gone the condition is false.
    entry->setCustomTooltipConditionBlock([weakFeatures] {
        auto features = weakFeatures.lock();
        return features && features->isExclusionEnabled();
    });
    return entry;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::exclusionMenuWithCallSession(const std::shared_ptr<VQX3CallSession>&) {
    auto features = callFeatureManager();
    std::weak_ptr<VQX3CallFeatureManager> weakFeatures = features;
    std::weak_ptr<VQX3CallMenuManager> weakSelf = weak_from_this();
    return node({.title = VQX3LocalizedString("VQX3CallMenu.title.exclusion", "Exclusion"),
                 .description = VQX3LocalizedString("VQX3CallMenu.description.exclusion", "Toggle exclusion"),
                 .identifier = VQX3ExclusionFeatureIdentifier,
                 .automationIdentifier = VQX3AutomationCallMenuExclusionIdentifier,
                 .type = OnOffRow,
                 .enabled = features && features->isExclusionAllowed(),
                 .representedFeatureEnabled = features && features->isExclusionEnabled(),
                 .onClickHandler = [weakFeatures, weakSelf](const NodePtr&) {
                     VQX3Log::info("[%@] exclusion call menu item", ClassName);
                     auto features = weakFeatures.lock();
                     if (!features) {
                         return;
                     }
                     // The wanted state is the opposite of the state at the click, not of what the
                     // entry showed. Completion refreshes the menus on failure as well, so that
                     // the entries show what really holds.
                     features->enableExclusion(!features->isExclusionEnabled(),
                                               [weakSelf](const std::optional<Error>&) {
                                                   if (auto self = weakSelf.lock()) {
                                                       self->updateAllMenus();
                                                   }
                                               });
                 }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::dialNewParticipantMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    // Mirrowel rules the entry out altogether. With the dial capability the entry is enabled,
    // unless shared control is on, when the add-YQ capability is needed too; without the dial
    // capability, add-YQ alone decides. So dial allowed, shared control on and add-YQ refused
    // gives a disabled entry.
    bool enabled = false;
    if (!session->callEngineSettings().isMirrowelEnabled()) {
        if (session->transfers().dialNewParticipantCapabilityAllowed()) {
            enabled = sharedControlEnabled() ? session->transfers().addNewYQParticipantCapabilityAllowed() : true;
        } else {
            enabled = session->transfers().addNewYQParticipantCapabilityAllowed();
        }
    }
    WeakSession weakCall = session;
    return node(
        {.title = VQX3LocalizedString("VQX3CallMenu.title.addSomeoneToCall", "Add Someone to Call…"),
         .description = VQX3LocalizedString("VQX3CallMenu.description.addSomeoneToCall", "Calls someone into the call"),
         .identifier = VQX3DialNewParticipantFeatureIdentifier,
         .automationIdentifier = VQX3AutomationCallMenuAddSomeoneIdentifier,
         .type = OnOffRow,
         .enabled = enabled,
         .onClickHandler = [weakCall, weakSelf = weak_from_this()](const NodePtr&) {
             VQX3Log::info("[%@] add someone to call menu item", ClassName);
             auto call = weakCall.lock();
             if (!call) {
                 return;
             }
             // The routes are tried in a fixed order and the first whose capability holds is
             // taken, based on the call's state at the click. If none holds any longer, the click
             // does nothing.
             if (call->moderation().addTerminalIPAddressViaDialoutCapabilityAllowed()) {
                 conferenceWindows().showAddParticipantWindow(call->callId());
             } else if (call->transfers().dialNewParticipantCapabilityAllowed()) {
                 // The conference window gets the first chance to show its own pad. Just when it
                 // answers false does the main window's pad open, so two pads do not appear for
                 // one click.
                 if (conferenceWindows().showConferenceDialPad(call->callId())) {
                     return;
                 }
                 if (auto self = weakSelf.lock()) {
                     self->toggleDialPad(3, call->callId());
                 }
             } else if (call->transfers().addNewYQParticipantCapabilityAllowed()) {
                 call->transfers().addYqParticipantWithContactNumber(QString());
             }
         }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::startSharingMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    const bool canAdd = session->sharing().addCollaborationCapabilityAllowed();
    const bool bfcp = session->sharing().canStartBFCPSharingInP2PCall();
    // A setting without a value converts to false, so sharing is blocked just when the
    // configuration says so.
    const bool receiveOnly =
        session->callEngineSettings()
            .configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
            .toBool();
    const bool mirrowel = session->callEngineSettings().isMirrowelEnabled();
    // One of the two ways to share is enough, but Mirrowel or the receive-only setting overrides
    // both. With canAdd false, bfcp true and neither block in force the entry is enabled; turning
    // receive-only on disables it whatever the capabilities are.
    const bool enabled = !mirrowel && (canAdd || bfcp) && !receiveOnly;
    VQX3Log::info("[%@] Start sharing: Mirrowel %hhd, allows collaboration %hhd, BFCP %hhd, receive only %hhd, "
                  "presentation only %hhd, enabled %hhd",
                  ClassName, mirrowel, canAdd, bfcp, receiveOnly, session->meeting().presentationOnlyMode(), enabled);
    WeakSession weakCall = session;
    return node(
        {.title = VQX3LocalizedString("VQX3CallMenu.title.startSharing", "Start Sharing…"),
         .description = VQX3LocalizedString("VQX3CallMenu.description.startSharing", "Shares your screen in the call"),
         .identifier = VQX3AddCollaborationFeatureIdentifier,
         .automationIdentifier = VQX3AutomationCallMenuStartSharingIdentifier,
         .type = OnOffRow,
         .enabled = enabled,
         .onClickHandler = [weakCall](const NodePtr&) {
             VQX3Log::info("[%@] start sharing menu item", ClassName);
             auto call = weakCall.lock();
             if (!call) {
                 return;
             }
             // A two-party call whose collaboration runs over BFCP offers what to share in
             // its video window; any other call gets a collaboration added.
             const bool running =
                 call->sharing().collaborationState().exists && call->sharing().canStartBFCPSharingInP2PCall();
             // The plain sharing() is this class's own interface to the windows, whereas
             // call->sharing() belongs to the call. The options are asked for just when a
             // collaboration is running over BFCP, and a false answer still ends in adding a
             // collaboration, so the click is not lost.
             if (!running || !sharing().openCollaborationOptions(call->callId())) {
                 call->sharing().addCollaboration();
             }
         }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::mergeCallMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    // Computed first because both the enabled flag and the submenu depend on it. Without
    // candidates the entry has no children and becomes a disabled plain item; with candidates but
    // no network it is a disabled submenu.
    const QList<NodePtr> candidates = initializeMergeControlsWithCallSession(session);
    auto entry = node(
        {.title = VQX3LocalizedString("VQX3VideoWindow.message.mergeCall", "Merge call"),
         .description = VQX3LocalizedString("VQX3CallMenu.description.mergeCall", "Merges the calls into a conference"),
         .identifier = VQX3MergeFeatureIdentifier,
         .automationIdentifier = VQX3AutomationCallMenuMergeCallIdentifier,
         .type = OnOffRow,
         .enabled = !candidates.isEmpty() && networkReachable()});
    if (!candidates.isEmpty()) {
        entry->setChildren(candidates);
    }
    return entry;
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::initializeMergeControlsWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    QList<NodePtr> children;
    auto sessions = callSessionManager();
    if (!sessions) {
        return children;
    }
    WeakSession weakCall = session;
    for (const auto& other : sessions->sortedCallSessions()) {
        // The question goes to the joining call with the clicked one as its argument, the same
        // direction that stillAllowed and addToCall use below. For the menu of call A and the
        // entry for call B, the alert asks whether to merge B with A.
        if (!other->transfers().callCanBeAddedToCall(*session)) {
            continue;
        }
        children << callPairNode(
            weakCall, other,
            {.title = fill(VQX3LocalizedString("VQX3VideoWindow.message.mergeCallTitle", "with %@"),
                           other->identity().remoteDisplayName()),
             .automationIdentifier = VQX3AutomationCallMenuMergeWithIdentifierFormat.arg(other->callId()),
             .alertTitle =
                 VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.MergeButtonTitle", "MERGE"),
             .question =
                 [](const VQX3CallSession* call, const VQX3CallSession* joining) {
                     return fill(VQX3LocalizedString("VQX3MainWindowController.MergeCallsAlert.Text",
                                                     "Do you want to merge the call %@ with %@?"),
                                 nameOf(joining), nameOf(call));
                 },
             .stillAllowed = [](const VQX3CallSession& call,
                                VQX3CallSession& joining) { return joining.transfers().callCanBeAddedToCall(call); },
             .carryOut = [](const VQX3CallSession& call,
                            VQX3CallSession& joining) { joining.transfers().addToCall(call); }},
            *m_alerts);
    }
    return children;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::autoCallbackMenuNode(const std::shared_ptr<VQX3CallSession>& session) {
    auto features = callFeatureManager();
    WeakSession weakCall = session;
    return node({.title = VQX3LocalizedString("VQX3CallMenu.title.automaticCallback", "Automatic Callback"),
                 .description = VQX3LocalizedString("VQX3CallMenu.description.automaticCallback",
                                                    "Calls back a busy line once it is free"),
                 .identifier = VQX3AutomaticCallbackFeatureIdentifier,
                 .automationIdentifier = VQX3AutomationCallMenuAutomaticCallbackIdentifier,
                 .type = OnOffRow,
                 .enabled = features && features->isAutomaticCallbackAllowed(),
                 .representedFeatureEnabled = features && features->isAutomaticCallbackEnabled(),
                 .drawSeparator = true,
                 .onClickHandler = [features, weakCall, alerts = m_alerts](const NodePtr& clicked) {
                     VQX3Log::info("[%@] automatic callback menu item", ClassName);
                     auto service = features ? features->callFeatureService() : nullptr;
                     if (!service) {
                         return;
                     }
                     // The wanted value is fixed at the click and captured, so the log, the
                     // entry's flag and the decision to end the call all refer to the same
                     // request, even if the setting changes before the answer comes.
                     const bool enable = !features->isAutomaticCallbackEnabled();
                     // The answer sets the entry it was asked from, whatever became of the menu.
                     service->setAutoCallbackEnabled(enable, [enable, weakCall, entry = clicked,
                                                              alerts](const std::optional<Error>& error) {
                         if (error) {
                             VQX3Log::debug("[%@] Set Automatic Callback Enabled to: %hhd failure", ClassName, enable);
                             alerts->handleError(*error);
                             return;
                         }
                         VQX3Log::debug("[%@] Set Automatic Callback Enabled to: %hhd sucess", ClassName, enable);
                         if (entry) {
                             entry->setRepresentedFeatureEnabled(enable);
                         }
                         // Switching the callback on also ends this call, while switching it off
                         // leaves the call alone. A failed request has returned above, so the call
                         // is not dropped without the callback having been set.
                         if (auto call = weakCall.lock(); call && enable) {
                             call->endCall();
                         }
                     });
                 }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::parkCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    std::weak_ptr<VQX3CallMenuManager> weakSelf = weak_from_this();
    return node({.title = VQX3LocalizedString("VQX3CallMenu.title.parkCall", "Park Call"),
                 .description = VQX3LocalizedString("VQX3CallMenu.description.parkCall", "Parks the call"),
                 .identifier = VQX3CallParkFeatureIdentifier,
                 .automationIdentifier = VQX3AutomationCallMenuParkCallIdentifier,
                 .type = OnOffRow,
                 .enabled = session->callFeatures().callParkCapabilityAllowed(),
                 .drawSeparator = true,
                 .onClickHandler = [weakSelf](const NodePtr&) {
                     VQX3Log::info("[%@] call park menu item", ClassName);
                     // The manager is reached through a weak pointer, since the entry is stored in
                     // the manager's own map and a strong one would make the two keep each other
                     // alive.
                     if (auto self = weakSelf.lock()) {
                         self->parkCall();
                     }
                 }});
}

// Acts on no particular call: the feature service decides what is parked. It also serves as the
// retry step, so the service is looked up anew at each attempt.
void VQX3CallMenuManager::parkCall() {
    auto features = callFeatureManager();
    auto service = features ? features->callFeatureService() : nullptr;
    if (!service) {
        VQX3Log::error("[%@] Call park error: %@", ClassName, QStringLiteral("no call-feature service"));
        return;
    }
    // The strong reference keeps the manager alive until the service has answered and, after a
    // failure, for as long as the alert's callback exists. The callback needs it to call
    // parkCall() again.
    auto self = shared_from_this();
    service->parkCallWithCompletionHandler([self](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] Call park error: %@", ClassName, error->localizedDescription());
            // The label's default text is in capitals and is turned into a capitalized word: RETRY
            // becomes retry and then Retry. A translation may be empty, so the length is tested
            // before the first character is touched.
            QString retry = VQX3LocalizedString("VQX3RetryButton", "RETRY").toLower();
            if (!retry.isEmpty()) {
                retry[0] = retry[0].toUpper();
            }
            self->m_alerts->showAlertWithMessage(
                VQX3LocalizedString("VQX3FeaturesManagerParkCallErrorMessage", "The call could not be parked."),
                VQX3AlertImageType(999),
                QStringList{retry, VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                VQX3MainWindowIdentifier, [self](qint64 index) {
                    // Index 0 is the retry button. There is no limit on the attempts: each further
                    // failure shows the alert again until another button is chosen.
                    if (index == 0) {
                        self->parkCall();
                    }
                });
            // Each attempt is reported separately, so a failure followed by a successful retry
            // gives two reports. A null pointer stands for success.
            VQX3Analytics::reportParkCallResult(&*error);
            return;
        }
        VQX3Log::info("[%@] Call park succeeded.", ClassName);
        VQX3Analytics::reportParkCallResult(nullptr);
    });
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::callStatisticsMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session, qint64 type) {
    // The call's statistics window is fetched now; the click shows that window.
    auto window = statistics().callStatisticsWindowForCallId(session->callId());
    return node({.title = VQX3LocalizedString("VQX3CallMenu.title.callStatistics", "Call Statistics"),
                 .automationIdentifier = VQX3AutomationCallMenuCallStatisticsIdentifier,
                 .type = type,
                 .onClickHandler = [window](const NodePtr&) {
                     VQX3Log::info("[%@] Show call statistic.", ClassName);
                     // An installed answer may return an empty function, and calling an empty
                     // std::function throws an exception. In that case the click is just logged.
                     if (window) {
                         window();
                     }
                 }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::endCallWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    WeakSession weakCall = session;
    const QString icon = QStringLiteral("roster-media-drop-call-n");
    return node({.title = VQX3LocalizedString("VQX3CallMenu.title.endCall", "End Call"),
                 .description = VQX3LocalizedString("VQX3CallMenu.description.endCall", "Ends the call"),
                 .automationIdentifier = VQX3AutomationCallMenuEndCallIdentifier,
                 .activeIconName = icon,
                 .disabledIconName = icon,
                 .highlightedIconName = icon,
                 .type = IconRow,
                 .onClickHandler = [weakCall](const NodePtr&) {
                     VQX3Log::info("[%@] end call menu item", ClassName);
                     // The session can outlive its underlying call, so both are tested before the
                     // call is ended. The entry has no identifier and is given no enabled flag,
                     // hence a refresh does not change it.
                     if (auto call = weakCall.lock(); call && call->call()) {
                         call->call()->end();
                     }
                 }});
}

// --- Conference menu entries --------------------------------------------------------------------

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::meetingControlsMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto entry = node(
        {.title = VQX3LocalizedString("VQX3ConferenceMenu.title.moderatorControls", "Moderator Controls"),
         .description = VQX3LocalizedString("VQX3ConferenceMenu.description.meetingControls", "The meeting's controls"),
         .automationIdentifier = VQX3AutomationConferenceMenuModeratorControlsIdentifier,
         .type = OnOffRow,
         .drawSeparator = true});
    entry->setChildren(initializeModeratorControls(session));
    entry->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3CallMenu.title.controlsSharedControlTooltip",
                                   "Moderator controls are disabled in current mode");
    });
    // The entry owns the condition block, so capturing the entry strongly there would form a cycle
    // and the whole branch would never be freed.
    std::weak_ptr<VQX3MenuNode> weakEntry = entry;
    entry->setCustomTooltipConditionBlock([weakEntry, weakSelf = weak_from_this()] {
        auto entry = weakEntry.lock();
        auto self = weakSelf.lock();
        // The tooltip explains a submenu in which nothing can be used because of shared control.
        // Outside shared control, or as soon as one child is enabled, the condition is false and
        // the message is not wanted.
        if (!entry || !self || !self->sharedControlEnabled()) {
            return false;
        }
        for (const auto& child : entry->children()) {
            if (child->enabled()) {
                return false;
            }
        }
        return true;
    });
    return entry;
}

// Lock is handled by the default branch, here as well as in conferenceSettingCapability and
// toggleConferenceSetting. A new setting needs its own case in all three, or it would read and
// change the lock.
bool VQX3CallMenuManager::conferenceSettingState(const KXConference& c, ConferenceSetting which) {
    switch (which) {
    case ConferenceSetting::LectureMode:
        return c.isLectureModeActive();
    case ConferenceSetting::EntryTones:
        return c.isEntryExitToneActive();
    case ConferenceSetting::Continuation:
        return c.isContinuationActive();
    default:
        return c.isLocked();
    }
}

// Gives the capability to change the setting, which decides whether the entry is enabled;
// conferenceSettingState gives the value, which decides whether it is ticked. The two are
// independent, so a setting can be on and yet not changeable.
std::shared_ptr<KXCapability> VQX3CallMenuManager::conferenceSettingCapability(const KXConference& c,
                                                                               ConferenceSetting which) {
    switch (which) {
    case ConferenceSetting::LectureMode:
        return c.updateLectureModeCapability();
    case ConferenceSetting::EntryTones:
        return c.updateEntryExitToneStatusCapability();
    case ConferenceSetting::Continuation:
        return c.updateContinuationStatusCapability();
    default:
        return c.updateLockCapability();
    }
}

void VQX3CallMenuManager::toggleConferenceSetting(const std::weak_ptr<KXConference>& weakConference,
                                                  ConferenceSetting which, const NodePtr& clicked,
                                                  VQX3AlertHandler& alerts) {
    auto conference = weakConference.lock();
    if (!conference) {
        return;
    }
    // Derived from the conference's present state and not from the entry's flag, which may be out
    // of date when somebody else has changed the setting.
    const bool wanted = !conferenceSettingState(*conference, which);
    // The answer shows the conference's state on the entry it was asked from.
    auto done = [weakConference, entry = clicked, which, alerts = &alerts](const std::optional<Error>& error) {
        // Indexed by the numeric value of the setting, so the messages must keep the order in
        // which the enumerators are declared. A new enumerator needs a message at its own
        // position.
        static const char* const failures[] = {"[%@] Set lecture mode active error: %@",
                                               "[%@] Set entry exit tone active error: %@",
                                               "[%@] Set continuation active error: %@", "[%@] Set locked error: %@"};
        if (error) {
            VQX3Log::error(QString::fromLatin1(failures[int(which)]), ClassName, error->localizedDescription());
            alerts->handleError(*error);
        } else if (which == ConferenceSetting::LectureMode) {
            VQX3Log::debug("[%@] Lecture mode updated successfully.", ClassName);
        } else if (which == ConferenceSetting::Continuation) {
            VQX3Log::debug("[%@] Update continuation status success.", ClassName);
        }
        // The conference is locked again because the answer may come after the meeting has ended.
        // The flag is set after an error too, and always from the conference itself, so a refused
        // change leaves the entry showing the real state.
        auto conference = weakConference.lock();
        if (entry && conference) {
            entry->setRepresentedFeatureEnabled(conferenceSettingState(*conference, which));
        }
    };
    switch (which) {
    case ConferenceSetting::LectureMode:
        conference->setLectureModeActive(wanted, done);
        break;
    case ConferenceSetting::EntryTones:
        conference->setEntryExitToneActive(wanted, done);
        break;
    case ConferenceSetting::Continuation:
        conference->setContinuationActive(wanted, done);
        break;
    default:
        conference->setLocked(wanted, done);
        break;
    }
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::conferenceToggle(const std::shared_ptr<VQX3CallSession>& session, const QString& key,
                                      const QString& title, const QString& descriptionKey, const QString& description,
                                      const QString& identifier, const QString& icon, ConferenceSetting which) {
    auto conference = session->conference();
    std::weak_ptr<KXConference> weakConference = conference;
    // Used for the separator below: Lock is the last of the toggles, and the line that sets it
    // apart from End Meeting for Everyone is drawn just when that entry can be used.
    const bool endAllowed = conference && KXCapability::isAllowed(conference->endConferenceCapability());
    // The automation identifier is made from the untranslated title without its spaces, so Lecture
    // Mode gives LectureMode in any language; rewording the English title changes it. The icon
    // names come from one stem: lecture_mode gives dd_lecture_mode_normal, with _disabled and
    // _hover for the other two states.
    return node({.title = VQX3LocalizedString(key, title),
                 .description = VQX3LocalizedString(descriptionKey, description),
                 .identifier = identifier,
                 .automationIdentifier =
                     VQX3AutomationConferenceMenuIdentifierFormat.arg(QString(title).remove(QLatin1Char(' '))),
                 .activeIconName = QStringLiteral("dd_%1_normal").arg(icon),
                 .disabledIconName = QStringLiteral("dd_%1_disabled").arg(icon),
                 .highlightedIconName = QStringLiteral("dd_%1_hover").arg(icon),
                 .type = CapabilityRow,
                 .enabled = conference && KXCapability::isAllowed(conferenceSettingCapability(*conference, which)),
                 .representedFeatureEnabled = conference && conferenceSettingState(*conference, which),
                 .drawSeparator = which == ConferenceSetting::Lock && endAllowed,
                 .onClickHandler = [weakConference, which, alerts = m_alerts](const NodePtr& clicked) {
                     toggleConferenceSetting(weakConference, which, clicked, *alerts);
                 }});
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::initializeModeratorControls(const std::shared_ptr<VQX3CallSession>& session) {
    // The order here is the order on screen. Without a conference the same entries are still
    // built, all of them disabled, so a later refresh has nodes whose flags it can set.
    QList<NodePtr> children = muteEveryoneNodes(session);
    children << recordingNode(session);
    children << conferenceToggles(session);
    children << endMeetingForEveryoneNode(session);
    return children;
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::muteEveryoneNodes(const std::shared_ptr<VQX3CallSession>& session) {
    auto conference = session->conference();
    std::weak_ptr<KXConference> weakConference = conference;
    QList<NodePtr> children;
    // This handler holds the session itself, so a cached conference tree keeps the session alive
    // until removeMenuForCallSession drops the tree.
    children << node(
        {.title = VQX3LocalizedString("VQX3ConferenceMenu.title.muteEveryone", "Mute Everyone"),
         .description = VQX3LocalizedString("VQX3ConferenceMenu.description.muteEveryone", "Mutes everyone"),
         .identifier = VQX3MuteEveryoneFeatureIdentifier,
         .automationIdentifier = VQX3AutomationConferenceMenuMuteEveryoneIdentifier,
         .enabled = conferenceAllows(conference, &KXConference::muteAllParticipantsCapability),
         .onClickHandler = [session](const NodePtr&) {
             session->moderation().conferenceModeratorMuteAllParticipants();
         }});
    children << node(
        {.title = VQX3LocalizedString("VQX3ConferenceMenu.title.unmuteEveryone", "Unmute Everyone"),
         .description = VQX3LocalizedString("VQX3ConferenceMenu.description.unmuteEveryone", "Unmutes everyone"),
         .identifier = VQX3UnmuteEveryoneFeatureIdentifier,
         .automationIdentifier = VQX3AutomationConferenceMenuUnmuteEveryoneIdentifier,
         .enabled = conferenceAllows(conference, &KXConference::unmuteAllParticipantsCapability),
         .drawSeparator = true,
         .onClickHandler = [weakConference, alerts = m_alerts](const NodePtr&) {
             auto conference = weakConference.lock();
             if (!conference) {
                 return;
             }
             // Unmuting goes directly to the conference, not through the session's moderation as
             // muting does, so its failure is logged and shown here. The alert handler is captured
             // for that purpose, as the answer may come later than the click.
             conference->unmuteAllParticipantsWithCompletionHandler([alerts](const std::optional<Error>& error) {
                 if (error) {
                     VQX3Log::error("[%@] Unmute all participants error: %@", ClassName, error->localizedDescription());
                     alerts->handleError(*error);
                     return;
                 }
                 // Posted after a successful answer alone, since listeners would otherwise take
                 // the participants to be unmuted after a refused request.
                 NotificationCenter::defaultCenter().post(VQX3NotificationConferenceDidChangeMuteAllStatus);
             });
         }});
    return children;
}

VQX3CallMenuManager::NodePtr VQX3CallMenuManager::recordingNode(const std::shared_ptr<VQX3CallSession>& session) {
    auto conference = session->conference();
    WeakSession weakSession = session;
    const bool recording = conference && conference->isRecordingActive();
    // Which capability counts depends on the state: a running recording must be stoppable and an
    // idle one startable. During a recording that may be stopped the entry is thus enabled, even
    // if starting is not allowed at that moment.
    const bool recordingEnabled = recording ? conferenceAllows(conference, &KXConference::stopRecordingCapability)
                                            : conferenceAllows(conference, &KXConference::startRecordingCapability);
    if (!recordingEnabled) {
        VQX3Log::warn("[%@] Recording disabled for call with ID %li, isRecordingActive? %hhd", ClassName,
                      session->callId(), recording);
    }
    // The recording state attached to the node is where addRecordingPauseAction later gets the
    // session from. Without it, the plain menu would have no pause or resume line.
    return node({.title = VQX3LocalizedString("VQX3ConferenceMenu.title.recording", "Recording"),
                 .description = VQX3LocalizedString("VQX3ConferenceMenu.description.recording", "Records the meeting"),
                 .identifier = VQX3RecordingFeatureIdentifier,
                 .automationIdentifier = VQX3AutomationConferenceMenuRecordingIdentifier,
                 .type = RecordingRow,
                 .enabled = recordingEnabled,
                 .representedFeatureEnabled = recording,
                 .onClickHandler = [weakSession](const NodePtr&) { startOrStopRecording(weakSession.lock()); },
                 .callSession = VQX3CallMenuRecordingState::make(session)});
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::conferenceToggles(const std::shared_ptr<VQX3CallSession>& session) {
    struct Toggle {
        QString key, title, descriptionKey, description, identifier, icon;
        ConferenceSetting which;
    };
    // The English titles serve as default texts and also as the source of the automation
    // identifiers, so translation is left to conferenceToggle. Lock has to stay last, because its
    // separator closes the group.
    const Toggle toggles[] = {
        {QStringLiteral("VQX3ConferenceMenu.title.lectureMode"), QStringLiteral("Lecture Mode"),
         QStringLiteral("VQX3ConferenceMenu.description.lectureMode"), QStringLiteral("Lets only the lecturer speak"),
         VQX3LecturerModeFeatureIdentifier, QStringLiteral("lecture_mode"), ConferenceSetting::LectureMode},
        {QStringLiteral("VQX3ConferenceMenu.title.entryTones"), QStringLiteral("Entry Tones"),
         QStringLiteral("VQX3ConferenceMenu.description.entryTones"), QStringLiteral("Plays a tone when someone joins"),
         VQX3EntryTonesFeatureIdentifier, QStringLiteral("entrytones"), ConferenceSetting::EntryTones},
        {QStringLiteral("VQX3ConferenceMenu.title.continuation"), QStringLiteral("Continuation"),
         QStringLiteral("VQX3ConferenceMenu.description.continuation"),
         QStringLiteral("Keeps the meeting going when the host leaves"), VQX3ContinuationFeatureIdentifier,
         QStringLiteral("continuation"), ConferenceSetting::Continuation},
        {QStringLiteral("VQX3ConferenceMenu.title.lockMeeting"), QStringLiteral("Lock Meeting"),
         QStringLiteral("VQX3ConferenceMenu.description.lockMeeting"), QStringLiteral("Lets nobody else join"),
         VQX3LockMeetingFeatureIdentifier, QStringLiteral("locked"), ConferenceSetting::Lock},
    };
    QList<NodePtr> children;
    for (const Toggle& toggle : toggles) {
        children << conferenceToggle(session, toggle.key, toggle.title, toggle.descriptionKey, toggle.description,
                                     toggle.identifier, toggle.icon, toggle.which);
    }
    return children;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::endMeetingForEveryoneNode(const std::shared_ptr<VQX3CallSession>& session) {
    auto conference = session->conference();
    std::weak_ptr<KXConference> weakConference = conference;
    return node(
        {.title = VQX3LocalizedString("VQX3ConferenceMenu.title.endMeetingForEveryone", "End Meeting for Everyone"),
         .description = VQX3LocalizedString("VQX3ConferenceMenu.description.endMeetingForEveryone",
                                            "Ends the meeting for everyone"),
         .identifier = VQX3TerminateConferenceFeatureIdentifier,
         .automationIdentifier = VQX3AutomationConferenceMenuEndMeetingForEveryoneIdentifier,
         .enabled = conferenceAllows(conference, &KXConference::endConferenceCapability),
         .onClickHandler = [session, weakConference, alerts = m_alerts](const NodePtr&) {
             // The session supplies just the alert's heading. The conference is captured weakly
             // and looked up again on End, as the meeting may be over by the time the question is
             // answered.
             alerts->showAlertWithTitle(
                 session->identity().remoteDisplayName(),
                 VQX3LocalizedString("VQX3ConferenceMenu.endMeetingForEveryone.confirmMsg",
                                     "Are you sure you want to end meeting for everyone?"),
                 QStringList{VQX3LocalizedString("VQX3ConferenceMenu.endMeetingForEveryone.confirm", "End"),
                             VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
                 VQX3ConferenceWindowIdentifier, QString(), [weakConference, alerts](qint64 index) {
                     auto conference = weakConference.lock();
                     // Index 0 is End, the first button. Any other answer, or a conference that
                     // has gone in the meantime, ends here without a message.
                     if (index != 0 || !conference) {
                         return;
                     }
                     conference->endConferenceWithCompletionHandler([alerts](const std::optional<Error>& error) {
                         if (error) {
                             VQX3Log::error("[%@] Terminate conference error: %@", ClassName,
                                            error->localizedDescription());
                             alerts->handleError(*error);
                             return;
                         }
                         VQX3Log::info("[%@] Conference terminated successfully", ClassName);
                     });
                 });
         }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::dropLastParticipantMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    std::weak_ptr<VQX3CallMenuManager> weakSelf = weak_from_this();
    return node(
        {.title = VQX3LocalizedString("VQX3ConferenceMenu.dropLastParticipant.title", "Drop Last Participant"),
         .description = VQX3LocalizedString("VQX3ConferenceMenu.dropLastParticipant.description",
                                            "Drops the participant who joined last"),
         .identifier = VQX3DropLastParticipantFeatureIdentifier,
         .automationIdentifier = VQX3AutomationConferenceMenuDropLastParticipantIdentifier,
         .type = OnOffRow,
         .enabled = session->transfers().dropLastYQParticipantCapabilityAllowed(),
         .onClickHandler = [session, weakSelf, alerts = m_alerts](const NodePtr&) {
             alerts->showAlertWithTitle(
                 QString(),
                 VQX3LocalizedString("VQX3ConferenceMenu.dropLastParticipant.confirmMsg",
                                     "Drop last participant from this meeting?"),
                 QStringList{VQX3LocalizedString(
                                 "VQX3SelectedParticipantsContextMenuController.drop.confirmation.accept", "DROP"),
                             VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
                 VQX3ConferenceWindowIdentifier, QString(), [session, weakSelf](qint64 index) {
                     // The lock serves purely as a test: when the manager is gone before the
                     // question is answered, the confirmed drop is not carried out.
                     if (index == 0 && weakSelf.lock()) {
                         session->transfers().dropLastParticipantFromYQConference();
                     }
                 });
         }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::extenMeetingMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto entry =
        node({.title = VQX3LocalizedString("VQX3ConferenceMenuExtendMeetingTitle", "Extend Meeting"),
              .description = VQX3LocalizedString("VQX3ConferenceMenuExtendMeetingDescritpion", "Extends the meeting"),
              .identifier = VQX3ExtendMeetingFeatureIdentifier,
              .automationIdentifier = VQX3AutomationConferenceMenuExtendMeetingIdentifier,
              .type = OnOffRow,
              .enabled = session->moderation().extendMeetingCapablityAllowed()});
    QList<NodePtr> minutes;
    // shared_from_this() throws if no shared_ptr owns the manager, so a conference tree cannot be
    // built from the constructor or for an instance on the stack.
    auto self = shared_from_this();
    for (int value : extendMeetingMinutesArray()) {
        // One child is made for each offered duration. For a value of 15 the text becomes 15
        // minutes, and the number also goes into the automation identifier, which keeps the
        // children distinguishable. The value is captured by copy, so each handler keeps its own.
        minutes << node(
            {.title = VQX3LocalizedString("VQX3ConferenceMenuExtendMeetingItemMinutesWithNumberTitle", "%@ minutes")
                          .replace(QStringLiteral("%@"), QString::number(value)),
             .automationIdentifier = VQX3AutomationConferenceMenuExtendMeetingIdentifierFormat.arg(value),
             .type = OnOffRow,
             .onClickHandler = [session, self, value](const NodePtr&) {
                 session->moderation().extendMeetingWithMinutes(value);
             }});
    }
    entry->setChildren(minutes);
    return entry;
}

QList<VQX3CallMenuManager::NodePtr>
VQX3CallMenuManager::cameraControlParticipants(const std::shared_ptr<VQX3CallSession>& session) {
    // With no suitable participant the list stays empty, and the entry that receives it is a plain
    // item without a submenu. The handlers hold the participant itself, so a list must be replaced
    // when participants leave; updateParticipantListMenuForCameraControlWithCallSession does this.
    QList<NodePtr> children;
    const qint64 callId = session->callId();
    for (const auto& participant : session->participants().conferenceParticipantsWithControlableCamera()) {
        children << node({.title = participant->displayName(),
                          .type = OnOffRow,
                          .onClickHandler = [callId, participant](const NodePtr&) {
                              conferenceWindows().showCameraControl(callId, participant);
                          }});
    }
    return children;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::cameraControlMenuNodeWithCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto conference = session->conference();
    auto entry = node({.title = VQX3LocalizedString("VQX3CameraControlTitle", "Control Camera"),
                       .identifier = VQX3CameraControlIdentifier,
                       .automationIdentifier = VQX3AutomationConferenceMenuControlCameraIdentifier,
                       .type = OnOffRow,
                       .enabled = conference && session->moderation().conferenceActiveParticipantsCount() > 0,
                       .drawSeparator = true});
    entry->setChildren(cameraControlParticipants(session));
    return entry;
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::dialInMenuWithCallSession(const std::shared_ptr<VQX3CallSession>& session, qint64 itemType) {
    // The call's dial-in information window is fetched now; the click shows that window.
    auto window = conferenceWindows().dialInInfoWindowForCallId(session->callId());
    return node({.title = VQX3LocalizedString("VQX3DialInMenuItemTitle", "Dial-in information"),
                 .identifier = VQX3DialInInformationIdentifier,
                 .automationIdentifier = VQX3AutomationConferenceMenuDialInIdentifier,
                 .type = itemType,
                 .enabled = session->moderation().isDialInformationRetrievalAllowed(),
                 .onClickHandler = [window](const NodePtr&) {
                     VQX3Log::info("[%@] Show dial-in information.. { Called from: %@ }", ClassName, ClassName);
                     // An empty function from an installed answer is possible, as with the
                     // statistics window, and leaves just the log line.
                     if (window) {
                         window();
                     }
                 }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::becomeModeratorNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    auto conference = session->conference();
    return node(
        {.title = VQX3LocalizedString("VQX3CallMenuBecomeModerator", "Become moderator"),
         .description = VQX3LocalizedString("VQX3ConferenceMenuDescriptionBecomeModerator", "Become moderator"),
         .automationIdentifier = VQX3AutomationConferenceMenuBecomeModeratorIdentifier,
         .enabled = conference && KXCapability::isAllowed(conference->requestToBecomeModeratorCapability()),
         .onClickHandler = [session](const NodePtr&) {
             // The conference is fetched again because it may have changed since the tree was
             // built. The window is asked for just when a PIN is required; if none is required, or
             // the window is not shown, the request goes out directly, so the click is not lost.
             auto conference = session->conference();
             if (!conference || !conference->isPinRequiredToBecomeModerator() ||
                 !VQX3CallWindowServices::conferenceWindows().showBecomeModeratorWindowForCallId(session->callId())) {
                 session->moderation().requestToBecomeModeratorWithPasscode(QString());
             }
         }});
}

VQX3CallMenuManager::NodePtr
VQX3CallMenuManager::leaveMettingNodeForCallSession(const std::shared_ptr<VQX3CallSession>& session) {
    WeakSession weakCall = session;
    // Ends just this user's own call, in contrast to End Meeting for Everyone, which ends the
    // conference itself. That is why no question is asked first.
    return node({.title = VQX3LocalizedString("VQX3CallMenuLeaveMeeting", "Leave meeting"),
                 .description = VQX3LocalizedString("VQX3ConferenceMenuDescriptionLeaveMeeting", "Leave meeting"),
                 .automationIdentifier = VQX3AutomationConferenceMenuLeaveMeetingIdentifier,
                 .drawSeparator = true,
                 .onClickHandler = [weakCall](const NodePtr&) {
                     if (auto call = weakCall.lock(); call && call->call()) {
                         call->call()->end();
                     }
                 }});
}

// --- Shown elsewhere ----------------------------------------------------------------------------

// The second line of the recording entry in a plain menu: Pause while the recording
// may be paused, Resume while it may be resumed.
void VQX3CallMenuManager::addRecordingPauseAction(QMenu* menu, const NodePtr& recording) {
    // The session comes from the state attached by recordingNode. When it is gone, or the
    // recording can be neither paused nor resumed, no second line is added.
    auto session = VQX3CallMenuRecordingState::sessionOf(*recording);
    if (!session || (!session->moderation().pauseRecordingCapabilityAllowed() &&
                     !session->moderation().resumeRecordingCapabilityAllowed())) {
        return;
    }
    // Pause wins if both capabilities should be allowed at once. The choice sets the title and the
    // object name only; the click calls the same toggle in either case, so it follows the
    // recording's state at that time.
    const bool pause = session->moderation().pauseRecordingCapabilityAllowed();
    QAction* action = menu->addAction(pause ? VQX3LocalizedString("VQX3ConferenceMenuRecordingPauseTitle", "Pause")
                                            : VQX3LocalizedString("VQX3ConferenceMenuRecordingResumeTitle", "Resume"));
    action->setObjectName(recording->automationIdentifier() +
                          (pause ? QStringLiteral(".pause") : QStringLiteral(".resume")));
    WeakSession weak = session;
    // The menu is the context object, so the connection ends with the menu. The session is held
    // weakly, and a click after the call has gone does nothing.
    QObject::connect(action, &QAction::triggered, menu, [weak] {
        if (auto call = weak.lock()) {
            call->moderation().togglePauseConferenceRecording();
        }
    });
}

void VQX3CallMenuManager::fillMenuWithTree(QMenu* menu, const NodePtr& tree) {
    if (!menu || !tree) {
        return;
    }
    for (const auto& child : tree->children()) {
        // A node with children becomes a submenu and is filled by the same method, so trees of any
        // depth work. Its own click handler and tick are not used, as just the leaves become
        // actions.
        if (child->hasChildren()) {
            QMenu* sub = menu->addMenu(child->title());
            sub->setEnabled(child->enabled());
            sub->menuAction()->setObjectName(child->automationIdentifier());
            fillMenuWithTree(sub, child);
        } else {
            QAction* action = menu->addAction(child->title());
            action->setObjectName(child->automationIdentifier());
            action->setEnabled(child->enabled());
            if (child->type() == OnOffRow || child->type() == CapabilityRow || child->type() == RecordingRow) {
                // A checkable QAction flips its own tick when clicked, while the node's flag
                // follows the answer of the call engine. The tick is taken from the node just
                // here, so a menu has to be filled again to show a later change.
                action->setCheckable(true);
                action->setChecked(child->representedFeatureEnabled());
            }
            if (child->type() == RecordingRow) {
                // Added straight after the recording action, which keeps the pause or resume line
                // directly beneath it and above a possible separator.
                addRecordingPauseAction(menu, child);
            }
            // The action does not own its node. Whoever fills a menu must keep the tree alive
            // while the menu is in use, or the clicks have no effect. The node is passed to its
            // handler, which may set its flag or ask it for the window an alert belongs to.
            std::weak_ptr<VQX3MenuNode> weak = child;
            QObject::connect(action, &QAction::triggered, menu, [weak] {
                if (auto node = weak.lock(); node && node->onClickHandler()) {
                    node->onClickHandler()(node);
                }
            });
        }
        // The separator follows the entry that carries the flag, so the flag means a line below it
        // and not above.
        if (child->drawSeparator()) {
            menu->addSeparator();
        }
    }
}

void VQX3CallMenuManager::showTreeNextToWidget(const NodePtr& tree, QWidget* anchor) {
    // Kept between calls, so at most one of these menu windows is current in the whole program.
    // QPointer turns null by itself when the window is deleted, which makes the test below valid
    // even if the window has gone by another route.
    static QPointer<VQX3MenuWindow> shown;
    static std::shared_ptr<VQX3MenuFlowController> flow;
    if (shown) {
        shown->closeMenuWindow();
        // Deletion waits for the event loop, because this method may be reached from a handler of
        // the very window being closed.
        shown->deleteLater();
    }
    // Tested after the old window has been closed, so a call without a tree or an anchor serves to
    // dismiss the menu.
    if (!tree || !anchor) {
        return;
    }
    flow = VQX3MenuFlowController::make();
    shown = new VQX3MenuWindow(flow, tree);
    shown->setObjectName(VQX3AutomationVideoWindowCallMenuWindowIdentifier);
    // The rectangle is in the anchor's own coordinates and starts at (0, 0); the anchor is passed
    // along so that it can be related to a place on the screen.
    shown->showRelativeToRect(QRectF(anchor->rect()), anchor);
}
