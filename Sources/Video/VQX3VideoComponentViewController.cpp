/*
 * Ties one call to the view that shows its video. The constructor builds the view, registers for
 * notifications and then reads the present state once by hand, because notifications report just
 * the changes that follow. After that the data runs in a circle: a click in the view or its
 * overlay arrives here as a delegate call, changes the call session, and comes back as a
 * notification that updates the view. The session is locked anew in each method that needs it, so
 * a call that has ended turns these methods into no-ops or resets. Names come in two steps, first
 * from the conference and later from the contacts, whose answers may arrive after this object has
 * gone.
 */
#include "VQX3VideoComponentViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoSink.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3NetworkQualityIndicatorManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Video/VQX3MSSLayoutsViewController.h"
#include "Sources/Video/VQX3QofLayoutsViewController.h"
#include "Sources/Video/VQX3TileLayoutView.h"
#include "Sources/Video/VQX3VerdakLayoutsViewController.h"
#include "Sources/Video/VQX3VideoComponentMainOverlayView.h"
#include "Sources/Video/VQX3VideoComponentRosterOverlayView.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Video/VQX3VideoFrameView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include "Platform/VornuKexcore/Media/KXVideoFrame.h"

namespace {

// The newest controller of each call: a newer one ends the older one's observations.
QHash<qint64, QPointer<VQX3VideoComponentViewController>>& controllersByCall() {
    // Built at first use, so it does not depend on the order in which static objects of different
    // sources are set up. The values are QPointers, so an entry whose controller was destroyed
    // reads as null. There is no lock, so use it from one thread.
    static QHash<qint64, QPointer<VQX3VideoComponentViewController>> controllers;
    return controllers;
}

// Tries the media services of the session's call manager first. The result can still be null, and
// videoChannelsUpdated then creates the tiles without connecting their pictures.
std::shared_ptr<KXVideoInterface> videoInterface(VQX3CallsSession& session) {
    auto manager = session.callSessionManager();
    auto services = manager ? manager->mediaServices() : nullptr;
    if (!services) {
        // The SDK's media services stand alone when no library client holds them.
        services = KXMediaServicesInstance::sharedInstance();
    }
    return services ? services->videoInterface() : nullptr;
}

// Keeps the order of the conference's data set, which matters because updateActiveTalker takes the
// first entry as the talker to name. Entries of another type, and null ones, fail the cast and are
// dropped. Without a conference the list is empty.
QList<std::shared_ptr<KXActiveParticipant>> activeTalkers(const VQX3CallSession& session) {
    QList<std::shared_ptr<KXActiveParticipant>> talkers;
    auto conference = session.conference();
    auto dataSet = conference ? conference->activeTalkerParticipants() : nullptr;
    if (!dataSet) {
        return talkers;
    }
    for (const auto& participant : dataSet->array()) {
        if (auto active = std::dynamic_pointer_cast<KXActiveParticipant>(participant)) {
            talkers << active;
        }
    }
    return talkers;
}

void logCalled(const QString& method) {
    VQX3Log::debug("[%@] Called method: %@", VQX3VideoComponentViewController::ClassName, method);
}

} // namespace

// A null call session is accepted: the id becomes 0 and the methods that lock the session find
// nothing to do. Controllers built that way share the entry for id 0, so a newer one stops an
// older one there too. The session and menus parameters are moved from in the initialiser list, so
// the body has to use the members.
VQX3VideoComponentViewController::VQX3VideoComponentViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                                   std::shared_ptr<VQX3CallMenusSession> menus,
                                                                   const std::shared_ptr<VQX3CallSession>& callSession)
    : m_session(std::move(session)), m_menus(std::move(menus)), m_callSession(callSession),
      m_callId(callSession ? callSession->callId() : 0) {
    Q_ASSERT(m_session && m_menus);
    // Only the newest controller of a call follows it.
    if (auto previous = controllersByCall().value(m_callId); previous && previous != this) {
        // The older controller and its view stay alive and merely stop reacting. Without this, two
        // controllers would answer one channel update, and each would point the channel's video
        // source at a sink in its own view.
        previous->stopFollowingCall();
    }
    controllersByCall().insert(m_callId, this);
    // This object is passed twice, as the delegate and as the QObject that guards it, so the view
    // can tell when its delegate has been destroyed.
    m_view = new VQX3VideoComponentView(m_session, this, this);
    m_root = m_view;
    setView(m_view);
    updateNameBanners();
    // Comes after the view is made because the handlers use m_view without testing it, and
    // registering already touches the audio and video button.
    registerNotifications();
    if (callSession) {
        m_videoTitle = callSession->identity().remoteDisplayName();
    }
    // From here on the present state is brought in by hand. The tiles come before the
    // capabilities, so that the server layout step finds the first tile and can mark it.
    videoChannelsUpdated();
    conferenceCapabilitiesChanged();
    m_view->updateCallState();
    updateMenus();
    makeCallMenu(callSession);
    updateNetworkQuality();
}

VQX3VideoComponentViewController::~VQX3VideoComponentViewController() {
    // Ends the observations before anything is torn down, so closing the windows below cannot set
    // off a handler on a half-destroyed controller.
    stopFollowingCall();
    // A newer controller may have taken over this id, and removing its entry would hide it from
    // controllerForCallId. The comparison still works here because a QPointer is cleared by the
    // QObject destructor, which runs after this one.
    if (controllersByCall().value(m_callId) == this) {
        controllersByCall().remove(m_callId);
    }
    if (m_layoutsPopover) {
        m_layoutsPopover->close();
        m_layoutsPopover->deleteLater();
    }
    if (m_menuFlowController && m_menuFlowController->menuOpen()) {
        m_menuFlowController->closeMenu();
    }
    if (m_menuWindow) {
        m_menuWindow->release();
    }
    if (m_deviceSettingsWindow) {
        m_deviceSettingsWindow->close();
        m_deviceSettingsWindow->deleteLater();
    }
    // An overlay placed in a widget has a Qt parent that deletes it. One without a parent belongs
    // to nobody else and has to be deleted here.
    if (m_overlay && !m_overlay->parentWidget()) {
        delete m_overlay.data();
    }
    // The same rule for the view. Deleting it while it sits in a window would pull it out of a
    // hierarchy that deletes it anyway, so it is left to its parent there.
    if (m_root && !m_root->parentWidget()) {
        delete m_root.data();
    }
}

// Gives null for an id without an entry and also for an entry whose controller has been destroyed.
VQX3VideoComponentViewController* VQX3VideoComponentViewController::controllerForCallId(qint64 callId) {
    return controllersByCall().value(callId);
}

void VQX3VideoComponentViewController::stopFollowingCall() {
    // Destroying a token ends its observation, so emptying the two containers is all it takes. The
    // view keeps showing its last state, as nothing here tells it to clear.
    m_tokens.clear();
    m_channelTokens.clear();
}

void VQX3VideoComponentViewController::setDelegate(VQX3VideoComponentViewControllerDelegte* delegate, QObject* guard) {
    m_delegate = delegate;
    m_delegateGuard = guard;
}

void VQX3VideoComponentViewController::updateNameBanners() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    // A call without multiple video channels hides the banners whatever the flag says. The flag
    // makes a difference just for calls that have several channels.
    m_view->setHidesParticipantNameBanners(session->participants().MSSConferenceNameBannersHidden() ||
                                           !session->multipleVideoChannelsEnabled());
}

// For handlers that do not need the notification itself, which is dropped before the work is
// called. The token goes into m_tokens, so the handler lives until stopFollowingCall or
// destruction. Callers pass an empty QVariant where the news is not tied to this call.
void VQX3VideoComponentViewController::observe(const QString& name, std::function<void()> work,
                                               const QVariant& object) {
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        name, [work](const Notification&) { work(); }, this, object));
}

void VQX3VideoComponentViewController::registerNotifications() {
    registerCallStateNotifications();
    registerConferenceViewNotifications();
    registerServiceAndDeviceNotifications();
    // The recording notification tells of changes only, so a recording that is already running has
    // to be read here once. Otherwise the button would stay enabled until that recording ended.
    updateAudioVideoButtonForRecording(m_session->sounds().qibActiveRecording());
}

// The call's and the conference's state: menus, mute, hold, video channels and capabilities.
void VQX3VideoComponentViewController::registerCallStateNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    // Given as the object to observe, so that news about another call does not reach this
    // controller. The same is done in the other two registration methods.
    const QVariant call = QVariant::fromValue(m_callId);
    const auto on = [this](const QString& name, std::function<void()> work, const QVariant& object) {
        observe(name, std::move(work), object);
    };
    for (const QString& name :
         {VQX3NotificationConferencedidChangeEntryExitToneStatus, VQX3NotificationConferencedidChangeContinuationStatus,
          VQX3NotificationConferenceDidChangeRecordingStatus, VQX3NotificationConferenceDidChangeVideoStatus,
          VQX3NotificationConferenceDidChangeLockStatus}) {
        on(
            name, [this] { updateMenus(); }, call);
    }
    on(
        VQX3CallDidChangeMuteStatusNotification, [this] { m_view->refreshMuteButtonState(); }, call);
    on(
        VQX3CallDidHoldNotification, [this] { m_view->showHoldOverlay(); }, call);
    on(
        VQX3CallDidUnholdNotification,
        [this] {
            // QWidget::window returns the widget itself when it has no parent window. The
            // comparison keeps a view that has not been placed in a window from being raised as
            // one.
            if (QWidget* window = m_view->window(); window && window != m_view) {
                window->raise();
            }
            m_view->hideHoldOverlay();
        },
        call);
    on(
        VQX3CallDidUpdateVideoChannelsNotification, [this] { videoChannelsUpdated(); }, call);
    // Registered directly and not through the local helper, because this handler has to read the
    // channel id out of the notification.
    m_tokens.push_back(center.addObserver(
        VQX3CallDidRemoveVideoChannelsNotification,
        [this](const Notification& n) {
            // Without this test an absent key would become 0 through toInt, and the tile of
            // channel 0 would be removed.
            if (!n.userInfo.contains(VQX3CallRemovedVideoChannelIDKey)) {
                return;
            }
            const qint32 id = n.userInfo.value(VQX3CallRemovedVideoChannelIDKey).toInt();
            // The channel's observers go before its tile, so no later news about the channel can
            // act on the view. The tracked list keeps the id until the next videoChannelsUpdated,
            // which compares it with the call's own list.
            m_channelTokens.erase(id);
            m_view->removeVideoChannelWithID(id);
        },
        this, call));
    on(
        VQX3CallDidChangeCapabilitiesNotification,
        [this] {
            m_view->updateCallState();
            updateMenus();
        },
        call);
    on(
        VQX3ConferenceDidUpdateCapabilitiesNotification, [this] { conferenceCapabilitiesChanged(); }, call);
}

// The local camera, the remote name, the call service, the talker and what the window shows.
void VQX3VideoComponentViewController::registerConferenceViewNotifications() {
    const QVariant call = QVariant::fromValue(m_callId);
    const auto on = [this](const QString& name, std::function<void()> work, const QVariant& object) {
        observe(name, std::move(work), object);
    };
    on(
        VQX3DevicesDidStartCameraNotification,
        [this] {
            // A camera can start before the call is up, for instance for a preview, and the
            // self-view is not connected then. connectLocalVideo makes its own check that the call
            // sends video.
            auto session = m_callSession.lock();
            if (session && session->callState() == KXCallState::Established) {
                connectLocalVideo();
            }
        },
        QVariant());
    on(
        VQX3CallDisplayNameChanged,
        [this] {
            // Listens to name changes without regard to the call and simply reads its own session
            // again, so another call's change does no harm. The new title is just stored here and
            // appears at the next updateCallTime.
            if (auto session = m_callSession.lock()) {
                m_videoTitle = session->identity().remoteDisplayName();
            }
        },
        QVariant());
    for (const QString& name :
         {VQX3CallServiceDidBecomeAvailableNotification, VQX3CallServiceDidBecomeUnavailableNotification}) {
        on(
            name,
            [this] {
                m_view->refreshBlockCameraButtonState();
                updateMenus();
            },
            call);
    }
    on(
        VQX3NotificationConferenceDidUpdateActiveTalker, [this] { updateActiveTalker(); }, call);
    on(
        VQX3ConferenceDidChangeActiveVideoParticipant, [this] { refreshTitlesOfTrackedChannels(); }, call);
    on(
        VQX3CallCameraPreviewVisibilityDidChangeNotification,
        [this] {
            // A session that has gone counts as a hidden preview, so the self-view closes in that
            // case too.
            auto session = m_callSession.lock();
            if (session && session->media().cameraPreviewVisible()) {
                m_view->openPIPView();
            } else {
                m_view->closePIPView();
            }
        },
        call);
    on(
        VQX3ConferenceNameBannersVisibilityDidChangeNotification, [this] { updateNameBanners(); }, call);
    on(
        VQX3ConferenceActiveTalkerVisibilityDidChangeNotification,
        [this] {
            // The name has to be cleared here, because updateActiveTalker returns early while the
            // talker is hidden and would leave the old name standing. When the talker becomes
            // visible again, that same method fills the name in.
            auto session = m_callSession.lock();
            if (session && session->participants().conferenceActiveTalkerHidden()) {
                m_view->setActiveTalkerName(QString());
            } else {
                updateActiveTalker();
            }
        },
        call);
    on(
        VQX3ConferenceRosterVisibilityDidChangeNotification,
        [this] {
            // A hidden roster leaves the video alone in its window, which is what Detached stands
            // for here. With the roster on show, or without a session, the mode is Main.
            auto session = m_callSession.lock();
            setVideoComponentMode(session && session->participants().conferenceRosterHidden() ? Mode::Detached
                                                                                              : Mode::Main);
        },
        call);
    // From the conference's local participant as it is now; from any sender without a
    // conference.
    auto session = m_callSession.lock();
    // Read once, at registration. The participant is held weakly, so this handler does not keep it
    // alive after the conference has let it go.
    auto conference = session ? session->conference() : nullptr;
    std::weak_ptr<KXActiveParticipant> local =
        std::dynamic_pointer_cast<KXActiveParticipant>(conference ? conference->localParticipant() : nullptr);
    // Also fixed at registration. If the participant disappears later, the handler does not start
    // to accept news about other participants, as it would if it tested the weak pointer afresh at
    // each notification.
    const bool anySender = local.expired();
    m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
        VQX3ActiveParticipantDidChangeRoleNotification,
        [this, local, anySender](const Notification& n) {
            // Compares the shared pointers, so it asks for the very same participant object and
            // not for one with equal contents.
            if (!anySender && n.object.value<std::shared_ptr<KXActiveParticipant>>() != local.lock()) {
                return;
            }
            m_view->updateCallState();
        },
        this));
    on(
        VQX3ConferenceDidUpdateActiveParticipantsNotification, [this] { m_view->updateCallState(); }, call);
}

// The collaboration service, the cameras, the network quality, the call time and recording.
void VQX3VideoComponentViewController::registerServiceAndDeviceNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    const QVariant call = QVariant::fromValue(m_callId);
    const auto on = [this](const QString& name, std::function<void()> work, const QVariant& object) {
        observe(name, std::move(work), object);
    };
    // Registers two handlers with the same body. The flag is captured by value, so each of them
    // keeps its own answer after the loop has ended.
    for (const bool available : {true, false}) {
        on(
            available ? VQX3CollaborationServiceDidBecomeAvailableNotification
                      : VQX3CollaborationServiceDidBecomeUnavailableNotification,
            [this, available] {
                // isHidden tells whether the button itself was hidden, not whether it can be seen
                // now. A button in a window that is not open yet is therefore still updated, while
                // one that this call does not offer is left alone.
                if (QWidget* share = m_view->collaborationOptionsButton(); share && !share->isHidden()) {
                    share->setEnabled(available);
                }
            },
            QVariant());
    }
    on(
        VQX3CameraDeviceListChanged, [this] { m_view->refreshBlockCameraButtonState(); }, QVariant());
    on(
        VQX3CallDidCahngeNetworkQualityNotification, [this] { updateNetworkQuality(); }, call);
    on(
        VQX3CallDidCahngeCurrentTimeNotification, [this] { updateCallTime(); }, call);
    // The devices cannot be changed while a voice message is being recorded.
    m_tokens.push_back(center.addObserver(
        VQX3AudioHelperActiveRecordingChanged,
        [this](const Notification& n) { updateAudioVideoButtonForRecording(n.object.toBool()); }, this));
}

// The button may be absent, hence the test. Called once at registration with the current state,
// and afterwards with the flag that the recording notification carries as its object.
void VQX3VideoComponentViewController::updateAudioVideoButtonForRecording(bool recording) {
    if (QWidget* button = m_view->audioVideoButton()) {
        button->setEnabled(!recording);
    }
}

// The channel id, not the call id, is the object observed here, so each channel has handlers of
// its own. They live in a table of their own as well, which lets one channel be dropped without
// touching the call's observers.
void VQX3VideoComponentViewController::observeChannel(qint32 channelId) {
    auto& center = NotificationCenter::defaultCenter();
    const QVariant object = QVariant::fromValue(channelId);
    std::vector<ObserverToken> tokens;
    tokens.push_back(center.addObserver(
        VQX3VideoChannelDidBecomeInactiveNotification,
        [this, channelId](const Notification&) {
            m_view->setRemoteVideoChannelInactive(true);
            // The tile no longer shows the last picture.
            if (auto sink = m_view->remoteVideoSinkForChannelID(channelId)) {
                // An empty frame goes through the same sink as real ones, so the tile needs no
                // separate way of being cleared. The sink is looked up at this moment because the
                // tile may have gone since the handler was registered.
                sink->handleVideoFrame(KXVideoFrame());
            }
            m_view->showNoIncomingVideoOverlay();
        },
        this, object));
    tokens.push_back(center.addObserver(
        VQX3VideoChannelDidBecomeActiveNotification,
        [this](const Notification&) {
            m_view->setRemoteVideoChannelInactive(false);
            m_view->hideNoIncomingVideoOverlay();
        },
        this, object));
    // Assigning replaces the channel's earlier tokens and so ends their observations. Calling this
    // twice for one channel therefore does not leave two handlers for the same news.
    m_channelTokens[channelId] = std::move(tokens);
}

QHash<qint32, std::shared_ptr<KXActiveParticipant>>
VQX3VideoComponentViewController::remoteChannelIDToParticipantMap() const {
    // Stays empty for a call without a conference, so tiles of such a call get no participant name
    // by this way. If two participants report the same channel id, the later one in the list
    // replaces the earlier, as QHash::insert does.
    QHash<qint32, std::shared_ptr<KXActiveParticipant>> map;
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    if (!conference) {
        return map;
    }
    for (const auto& participant : conference->activeVideoSourceParticipants()) {
        if (participant) {
            map.insert(participant->videoChannelId(), participant);
        }
    }
    return map;
}

// Brings the tiles in line with the call's list of channels and can be run again at will: tiles
// that stay are kept, while their connections and observers are set anew. It runs from the
// constructor and whenever the call reports a change of channels.
void VQX3VideoComponentViewController::videoChannelsUpdated() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    const QList<qint32> channels = session->videoChannels().remoteVideoChannelIDs();
    QStringList listed;
    for (qint32 id : channels) {
        listed << QString::number(id);
    }
    VQX3Log::info("[%@] New remote channel IDs: %@. { Called from: %@ }", ClassName, listed.join(QStringLiteral(", ")),
                  session->description());
    // With 3 and 5 tracked and 5 and 8 in the new list, 3 loses its observers and its tile, 5
    // loses its observers but keeps its tile, and 8 is not touched yet. The next loop observes 5
    // again and makes the tile for 8.
    for (qint32 id : std::as_const(m_trackedRemoteVideoChannelIDs)) {
        VQX3Log::info("[%@] Unsubscribe notification with video channel id: %@. { Called from: %@ }", ClassName,
                      QString::number(id), session->description());
        m_channelTokens.erase(id);
        if (!channels.contains(id)) {
            VQX3Log::info("[%@] Remove video channel with id: %@ from video coponent view. { Called from: %@ }",
                          ClassName, QString::number(id), session->description());
            m_view->removeVideoChannelWithID(id);
        }
    }
    // Replaced after the loop above, which still needed the old list to find the channels that
    // have gone.
    m_trackedRemoteVideoChannelIDs = channels;
    // Fetched once for all channels. The participants below are likewise collected once, so that
    // each channel costs one lookup and not a walk through the conference.
    auto media = videoInterface(*m_session);
    const auto participants = remoteChannelIDToParticipantMap();
    for (qint32 id : channels) {
        if (!m_view->containsVideoChannelWithID(id)) {
            VQX3Log::info("[%@] Adding new video channel to view componnent with id: %@. { Called from: %@ }",
                          ClassName, QString::number(id), session->description());
            // The tile has to exist before the steps below, since its rendering view, title and
            // sink are all found through the channel id.
            m_view->addVideoChannelWithID(id);
        }
        // Every tile takes pin gestures and roster drops, also one added later.
        if (VQX3VideoRenderingView* rendering = m_view->remoteVideoViewForChannelID(id)) {
            rendering->setDraggingDelegate(this, this);
        }
        if (auto participant = participants.value(id)) {
            updateVideoViewWithChannelID(id, participant);
        }
        if (auto source = media ? media->getRemoteVideoSource(id) : nullptr) {
            // Done for tiles that were kept as well as for new ones, so a source that was replaced
            // behind the same channel id gets the tile's sink too.
            source->setVideoSink(m_view->remoteVideoSinkForChannelID(id));
        }
        observeChannel(id);
    }
    if (session->media().callHasOutgoingVideo()) {
        VQX3Log::info("[%@] Call has outgoing video. Connecting local video sink to device. { Called from: %@ }",
                      ClassName, session->description());
        connectLocalVideo();
    }
    // The server's layouts take pinning on whichever tile shows its picture now.
    if (m_verdakLayoutInitialized && !session->multipleVideoChannelsEnabled() && !channels.isEmpty()) {
        // Covers a tile that arrives after conferenceCapabilitiesChanged has run. That method
        // marks the tile present at the time and does its work once, so a later tile would
        // otherwise stay without pinning.
        if (auto* rendering = m_view->remoteVideoViewForChannelID(channels.first())) {
            rendering->setVerdakLayoutInitialized(true);
        }
    }
    m_view->updateCallState();
}

// Called when the camera starts and when the channels change, because either can be the last thing
// needed for the self-view. It does nothing while the call sends no video, so both callers can
// call it freely.
void VQX3VideoComponentViewController::connectLocalVideo() {
    auto session = m_callSession.lock();
    if (!session || !session->media().callHasOutgoingVideo()) {
        return;
    }
    if (auto devices = m_session->devices()) {
        devices->connectVideoCapturerWithLocalSink(m_view->localVideoSink());
    }
}

// Sets what the conference knows at once and then asks the contacts for a better name. The tile
// thus has a title during the lookup, and keeps it if the lookup finds nothing.
void VQX3VideoComponentViewController::updateVideoViewWithChannelID(
    qint32 channelId, const std::shared_ptr<KXActiveParticipant>& participant) {
    auto session = m_callSession.lock();
    VQX3VideoFrameView* tile = m_view->remoteVideoFrameViewForChannelID(channelId);
    if (!session || !tile || !participant) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("updateVideoViewWithChannelID:withParticipant:"), session->description());
    // Stays false in a call with a single video channel, so no tile is highlighted there and the
    // talker is named in the talker bar by updateActiveTalker.
    bool highlighted = false;
    if (session->multipleVideoChannelsEnabled()) {
        for (const auto& talker : activeTalkers(*session)) {
            // One match among the talkers is enough, as the earlier result is carried along. The
            // comparison goes by channel id, so it does not matter whether the two lists hold the
            // same participant objects.
            highlighted = highlighted || talker->videoChannelId() == participant->videoChannelId();
        }
    }
    VQX3Log::debug("[%@] Setting participant is active talker: %d for video channel with ID: %@. { Called from: %@ }",
                   ClassName, int(highlighted), QString::number(channelId), session->description());
    tile->setHighlighted(highlighted);
    VQX3Log::debug("[%@] Setting participant display name: %@ for video channel with ID: %@. { Called from: %@ }",
                   ClassName, participant->displayName(), QString::number(channelId), session->description());
    // An empty name would wipe a title set earlier, perhaps by the contacts, so it is skipped.
    if (!participant->displayName().isEmpty()) {
        tile->setTitle(participant->displayName());
    }
    auto contacts = m_session->contactsManager();
    if (!contacts || participant->address().isEmpty()) {
        return;
    }
    // The contacts may answer after this controller has been destroyed. The callback therefore
    // captures a QPointer, which is null by then, and not a plain this.
    QPointer<VQX3VideoComponentViewController> guard(this);
    const QString address = participant->address();
    contacts->retrieveContactNameWithAddress(address, [guard, channelId, address](const QString& name) {
        if (!guard) {
            return;
        }
        VQX3Log::debug("[%@] Updated display name: %@ retrvied for participant address %@ video channel with ID: %@. "
                       "{ Called from: %@ }",
                       ClassName, name, address, QString::number(channelId), ClassName);
        // Looked up again by id, because the tile that was there when the question was asked may
        // have been removed meanwhile.
        VQX3VideoFrameView* shown = guard->m_view->remoteVideoFrameViewForChannelID(channelId);
        if (shown && !name.isEmpty()) {
            shown->setTitle(name);
        }
    });
}

// Goes over the tracked ids and not over the participants, so a participant whose channel has no
// tile here is passed by. A tracked channel without a participant keeps the title and highlight it
// has.
void VQX3VideoComponentViewController::refreshTitlesOfTrackedChannels() {
    const auto participants = remoteChannelIDToParticipantMap();
    for (qint32 id : std::as_const(m_trackedRemoteVideoChannelIDs)) {
        if (auto participant = participants.value(id)) {
            updateVideoViewWithChannelID(id, participant);
        }
    }
}

// Takes one of two ways. With multiple video channels the talkers' tiles are highlighted, and
// otherwise one name goes to the talker bar. A call that is no conference leaves both as they are.
void VQX3VideoComponentViewController::updateActiveTalker() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("updateActiveTalker"),
                   session->description());
    if (!session->isConference()) {
        return;
    }
    const auto talkers = activeTalkers(*session);
    if (session->multipleVideoChannelsEnabled()) {
        const QList<qint32> shown = session->videoChannels().remoteVideoChannelIDs();
        QList<qint32> ids;
        for (const auto& talker : talkers) {
            // Talkers whose video is not received have no tile to highlight. With talkers on
            // channels 4 and 9 and channels 4 and 6 on show, the list becomes just 4.
            if (shown.contains(talker->videoChannelId())) {
                ids << talker->videoChannelId();
            }
        }
        QStringList listed;
        for (qint32 id : std::as_const(ids)) {
            listed << QString::number(id);
        }
        VQX3Log::debug("[%@] Updating active talkers channles IDs: %@. { Called from: %@ }", ClassName,
                       listed.join(QStringLiteral(", ")), session->description());
        // Passed on even when it is empty, since that is what tells the view that the last talker
        // has stopped.
        m_view->setActiveTalkerChannelIDs(ids);
        return;
    }
    // The name was already cleared by the handler that reacts to the visibility change, so nothing
    // has to be undone here. Going on would bring the hidden name back.
    if (session->participants().conferenceActiveTalkerHidden()) {
        return;
    }
    if (talkers.isEmpty()) {
        m_view->setActiveTalkerName(QString());
        return;
    }
    const auto& talker = talkers.first();
    auto contacts = m_session->contactsManager();
    if (talker->isLocalUser()) {
        auto details = contacts ? contacts->userDetailsProvider() : nullptr;
        // A display name of Desk 4 gives Desk 4 (Me) when the word is not translated. Without user
        // details the first part is empty and just the bracketed word remains.
        const QString name =
            QStringLiteral("%1 (%2)").arg(details ? details->displayName() : QString(),
                                          VQX3LocalizedString("VQX3VideoComponentViewController.me", "Me"));
        VQX3Log::info("[%@] Updating active name: %@. { Called from: %@ }", ClassName, name, session->description());
        m_view->setActiveTalkerName(name);
        return;
    }
    VQX3Log::info("[%@] Updating active name: %@. { Called from: %@ }", ClassName, talker->displayName(),
                  session->description());
    // Shown before the contacts are asked, so that the bar does not keep the previous talker's
    // name during the lookup.
    m_view->setActiveTalkerName(talker->displayName());
    if (!contacts || talker->address().isEmpty()) {
        return;
    }
    QPointer<VQX3VideoComponentViewController> guard(this);
    const QString address = talker->address();
    contacts->retrieveContactNameWithAddress(address, [guard, address](const QString& name) {
        if (!guard) {
            return;
        }
        VQX3Log::debug("[%@] Active talker name: %@ retrived for address: %@. { Called from: %@ }", ClassName, name,
                       address, ClassName);
        // An empty answer means there is nothing better to show, and the name from the conference
        // stays.
        if (!name.isEmpty()) {
            guard->m_view->setActiveTalkerName(name);
        }
    });
}

void VQX3VideoComponentViewController::conferenceCapabilitiesChanged() {
    auto session = m_callSession.lock();
    // A call that is not a Verdak conference leaves the flag clear, so the next capabilities
    // notification tries again. Once the flag is set, repeated notifications stop here and the
    // self-see request is not sent a second time.
    if (!session || m_verdakLayoutInitialized || !session->meeting().isVerdakConference()) {
        return;
    }
    m_verdakLayoutInitialized = true;
    if (!session->multipleVideoChannelsEnabled()) {
        VQX3Log::info("[%@] Mulitple video channels disabled. Initialize verdak layouts.. { Called from: %@ }",
                      ClassName, session->description());
        const QList<qint32> channels = session->videoChannels().remoteVideoChannelIDs();
        // A call without multiple channels shows the server's picture in its first tile, so that
        // is the one marked. If there is no tile yet, videoChannelsUpdated marks it later with the
        // help of the flag set above.
        if (auto* rendering = channels.isEmpty() ? nullptr : m_view->remoteVideoViewForChannelID(channels.first())) {
            rendering->setVerdakLayoutInitialized(true);
        }
    }
    auto conference = session->conference();
    if (!conference) {
        return;
    }
    // Self-see and the local preview stand in for each other: while the conference already shows
    // the user's own picture, the preview is switched off.
    if (conference->videoSelfSeeActive()) {
        session->media().setCameraPreviewVisible(false);
        return;
    }
    // The answer comes back later, when the controller or the call may be gone. The controller is
    // guarded, and the session is locked again inside the callback, as the one held here belongs
    // to this moment.
    QPointer<VQX3VideoComponentViewController> guard(this);
    conference->setVideoSelfSeeActive(true, [guard](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        auto session = guard->m_callSession.lock();
        if (error) {
            VQX3Log::error("[%@] Setting video self see failed with error: %@", ClassName, error->description());
        } else {
            VQX3Log::debug("[%@] Video self see set succesfully", ClassName);
        }
        if (session) {
            // The argument is true when there was an error. If the request failed the user would
            // see no picture of their own, so the preview is shown; if it succeeded the preview is
            // hidden.
            session->media().setCameraPreviewVisible(error.has_value());
        }
    });
}

// An established call shows its running time and a held one the time on hold. In other states the
// title and time stay as they were, since neither branch applies.
void VQX3VideoComponentViewController::updateCallTime() {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    const KXCallState state = session->callState();
    if (state == KXCallState::Established) {
        m_view->setVideoTitle(m_videoTitle, session->progress().timeCounter().title());
    } else if (state == KXCallState::Held) {
        m_view->setVideoTitle(m_videoTitle, session->progress().holdTimeCounter().title());
    }
}

void VQX3VideoComponentViewController::updateNetworkQuality() {
    QLabel* indicator = m_overlay ? m_overlay->indicatorView() : nullptr;
    // Before the first overlay there is no label to draw on. setVideoComponentMode calls this
    // again once it has made an overlay, so nothing is lost by returning.
    if (!indicator) {
        return;
    }
    auto session = m_callSession.lock();
    auto quality = session ? session->networkQualityIndicatorManager() : nullptr;
    // The indicator is for conferences of either kind, and a quality of 0 is treated like having
    // none. Picture, tooltip and accessible name are cleared together, so that no old text stays
    // behind on an empty label.
    if (!session || !quality || !(session->meeting().isVerdakConference() || session->isConference()) ||
        quality->networkQuality() == 0) {
        indicator->clear();
        indicator->setToolTip(QString());
        indicator->setAccessibleName(QString());
        return;
    }
    indicator->setPixmap(QPixmap::fromImage(quality->imageForConnectionQuality()));
    indicator->setToolTip(quality->tooltipMessageForConnectionQuality());
    indicator->setAccessibleName(quality->tooltipMessageForConnectionQuality());
}

// Hands the call to the shared menu manager, which needs a live session. Once the session has gone
// the menus are left as they are.
void VQX3VideoComponentViewController::updateMenus() {
    if (auto session = m_callSession.lock()) {
        if (auto menus = m_menus->callMenuManager()) {
            menus->updateAllMenusForCallSession(session);
        }
    }
}

// MARK: - Mode, swap and detach

VQX3VideoComponentViewController::Mode VQX3VideoComponentViewController::videoComponentMode() const {
    return m_view->videoComponentMode();
}

void VQX3VideoComponentViewController::setVideoComponentMode(Mode mode) {
    // Nothing to do when the mode is unchanged and already has what it needs: an overlay, or a
    // place after Roster in the enumeration, for which no overlay is made below. The test depends
    // on that order, so a new mode that needs an overlay must not be added after Roster.
    if (mode == m_view->videoComponentMode() && (m_overlay || mode > Mode::Roster)) {
        return;
    }
    if (mode == m_view->videoComponentMode() && mode == Mode::Detached && !m_overlay) {
        // A component that was never given a place (the two-party window) keeps none.
        return;
    }
    VQX3VideoComponentOverlayView* overlay = m_overlay;
    if (mode == Mode::Detached || mode == Mode::Main) {
        // Detached and Main use the same kind of overlay, so going from one to the other keeps the
        // object. qobject_cast gives null for another kind and also for no overlay, and both cases
        // lead to a new one.
        if (!qobject_cast<VQX3VideoComponentMainOverlayView*>(overlay)) {
            overlay = new VQX3VideoComponentMainOverlayView(this, this);
        }
    } else if (mode == Mode::Roster) {
        if (!qobject_cast<VQX3VideoComponentRosterOverlayView*>(overlay)) {
            overlay = new VQX3VideoComponentRosterOverlayView(this, this);
        }
    } else {
        overlay = nullptr;
    }
    if (m_overlay && m_overlay != overlay) {
        // Deleted later and not at once, because this can run inside a click on that overlay's own
        // detach button: detachButtonClicked calls detach, which sets the mode. The button's
        // signal must return before the button goes.
        m_overlay->deleteLater();
    }
    m_overlay = overlay;
    if (overlay) {
        // A new overlay knows nothing of earlier calls to setCanSwap, setCanDetach or setDetached,
        // which reach just the overlay present at the time. Its buttons are therefore set from the
        // remembered values.
        overlay->setSwapButtonEnabled(m_canSwap);
        overlay->setDetachButtonEnabled(canDetach() || isDetached());
        overlay->setDetachButtonState(isDetached());
    }
    m_view->setVideoComponentMode(mode);
    m_view->setButtonsOverlayView(overlay);
    QWidget* window = m_view->window();
    // The top bar appears in full screen, and not for the roster. The comparison with the view
    // again leaves out a view that is its own window.
    if (mode != Mode::Roster && window && window != m_view && window->isFullScreen()) {
        m_view->showTopBar();
    } else {
        m_view->hideTopBar();
    }
    // A new overlay brings a new, blank indicator label, so the present quality has to be drawn
    // into it.
    updateNetworkQuality();
}

void VQX3VideoComponentViewController::setCanSwap(bool canSwap) {
    // Remembered even when there is no overlay, so that one made later starts with the right
    // state.
    m_canSwap = canSwap;
    if (m_overlay) {
        m_overlay->setSwapButtonEnabled(canSwap);
    }
}

void VQX3VideoComponentViewController::setCanDetach(bool canDetach) {
    // The base class goes first, because the button update reads the value back through canDetach.
    // setDetached below follows the same order with isDetached.
    VQX3DetachableViewController::setCanDetach(canDetach);
    updateDetachButtonState();
}

void VQX3VideoComponentViewController::setDetached(bool detached) {
    VQX3DetachableViewController::setDetached(detached);
    updateDetachButtonState();
}

void VQX3VideoComponentViewController::updateDetachButtonState() {
    if (m_overlay) {
        // Enabled for a detached component even when it may not be detached, because the same
        // button then brings it back.
        m_overlay->setDetachButtonEnabled(canDetach() || isDetached());
        m_overlay->setDetachButtonState(isDetached());
    }
}

void VQX3VideoComponentViewController::detach() {
    VQX3DetachableViewController::detach();
    // The base class has the last word on whether the component was detached, so its state is read
    // back before the mode changes. The button is updated afterwards in either case, as setting an
    // unchanged mode returns without doing so.
    if (isDetached()) {
        setVideoComponentMode(Mode::Detached);
    }
    updateDetachButtonState();
}

QWidget* VQX3VideoComponentViewController::brandingView() const { return m_view->brandingView(); }

VQX3TileLayoutView* VQX3VideoComponentViewController::tileLayoutView() const { return m_view->tileView(); }

QLabel* VQX3VideoComponentViewController::networkIndicator() const {
    return m_overlay ? m_overlay->indicatorView() : nullptr;
}

// The swap button is offered by each concrete overlay class, so both are tried in turn. Without an
// overlay the casts give null and so does this; detachButton below works in the same way.
QAbstractButton* VQX3VideoComponentViewController::swapButton() const {
    if (auto* main = qobject_cast<VQX3VideoComponentMainOverlayView*>(m_overlay)) {
        return main->swapButton();
    }
    if (auto* roster = qobject_cast<VQX3VideoComponentRosterOverlayView*>(m_overlay)) {
        return roster->swapButton();
    }
    return nullptr;
}

QAbstractButton* VQX3VideoComponentViewController::detachButton() const {
    if (auto* main = qobject_cast<VQX3VideoComponentMainOverlayView*>(m_overlay)) {
        return main->detachButton();
    }
    if (auto* roster = qobject_cast<VQX3VideoComponentRosterOverlayView*>(m_overlay)) {
        return roster->detachButton();
    }
    return nullptr;
}

void VQX3VideoComponentViewController::showCollaborationOptionsButton() { m_view->showCollaborationOptionsButton(); }

void VQX3VideoComponentViewController::openCollaborationOptions() {
    // There is no clicked button in this case, so null is passed as the sender.
    m_view->collaborationOptionsButtonClicked(nullptr);
}

// MARK: - Buttons

void VQX3VideoComponentViewController::endCallButtonClicked(QWidget*) {
    logCalled(QStringLiteral("endCallButtonClicked:"));
    if (auto session = m_callSession.lock()) {
        session->endCall();
    }
}

void VQX3VideoComponentViewController::muteButtonClicked(QWidget*) {
    logCalled(QStringLiteral("muteButtonClicked:"));
    if (auto session = m_callSession.lock()) {
        session->media().toggleAudioMuted();
    }
    // Refreshed at once, without waiting for the mute notification. This also runs when the
    // session has gone, so the button is brought in line with the call and not left as the click
    // put it.
    m_view->refreshMuteButtonState();
}

void VQX3VideoComponentViewController::blockCameraButtonClicked(QWidget*) {
    logCalled(QStringLiteral("blockCameraButtonClicked:"));
    if (auto session = m_callSession.lock()) {
        session->media().toggleVideoBlocked();
    }
    m_view->refreshBlockCameraButtonState();
}

// Runs once, from the constructor. If the session or the menu manager is not there, m_menuWindow
// stays null, and showMenuButtonClicked tests for that before it uses the menu.
void VQX3VideoComponentViewController::makeCallMenu(const std::shared_ptr<VQX3CallSession>& session) {
    auto menus = m_menus->callMenuManager();
    if (!session || !menus) {
        return;
    }
    m_menuFlowController = VQX3MenuFlowController::make();
    m_menuWindow = new VQX3MenuWindow(m_menuFlowController, menus->videoWindowCallMenuForCallSession(session));
    m_menuWindow->setObjectName(VQX3AutomationVideoComponentCallMenuWindowIdentifier);
    m_menuWindow->setPreferredArrowPosition(0.0);
    m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Left | VQX3PopoverPlacement::Above | VQX3PopoverPlacement::Right);
}

void VQX3VideoComponentViewController::showMenuButtonClicked(QWidget* sender) {
    logCalled(QStringLiteral("showMenuButtonClicked:"));
    auto session = m_callSession.lock();
    auto menus = m_menus->callMenuManager();
    if (!session || !sender || !menus || !m_menuWindow) {
        return;
    }
    // The call's video-window menu as it stands now.
    auto tree = menus->videoWindowCallMenuForCallSession(session);
    // The items are brought up to date on the new tree before it is handed to the flow controller,
    // so the menu does not open with old states.
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *session);
    m_menuFlowController->updateMenuWithRootNode(tree);
    m_menuWindow->showRelativeToRect(QRectF(sender->rect()), sender);
    // Set after the window has been placed. The destructor reads this state to decide whether the
    // menu still has to be closed.
    m_menuFlowController->setMenuOpen(true);
}

void VQX3VideoComponentViewController::audioVideoButtonClicked(QWidget* sender) {
    logCalled(QStringLiteral("audioVideoButtonClicked:"));
    if (!sender) {
        return;
    }
    // The component's own device popover, made at the first click with its video
    // switch bound to this call, shown next to the clicked button at every click.
    if (!m_deviceSettingsWindow) {
        m_deviceSettingsWindow = new VQX3DeviceSettingsWindow(m_session, m_session->alertHandler());
        m_deviceSettingsWindow->deviceSettingsViewController()->configureVideoSwitchWithCallSession(
            m_callSession.lock());
    }
    m_deviceSettingsWindow->showRelativeToRect(QRectF(sender->rect()), sender);
}

void VQX3VideoComponentViewController::dialpadButtonClicked(QWidget*) {
    logCalled(QStringLiteral("dialpadButtonClicked:"));
    if (auto menus = m_menus->callMenuManager()) {
        // Passes the call's id and not its session, so this works without locking the session.
        menus->toggleDialPad(1, m_callId);
    }
}

void VQX3VideoComponentViewController::detachButtonClicked(QWidget*) {
    logCalled(QStringLiteral("detachButtonClicked:"));
    if (isDetached()) {
        // attach leaves the button to its caller, so the state is updated on the next line.
        // detach, in the other branch, updates the button itself.
        attach();
        updateDetachButtonState();
    } else {
        detach();
    }
}

void VQX3VideoComponentViewController::swapButtonClicked(QWidget*) {
    logCalled(QStringLiteral("swapButtonClicked:"));
    if (auto delegate = swapDelegate()) {
        delegate->swapComponents();
    }
}

void VQX3VideoComponentViewController::layoutButtonClicked(QWidget* sender) {
    logCalled(QStringLiteral("layoutButtonClicked:"));
    auto session = m_callSession.lock();
    if (!session || !sender) {
        return;
    }
    // The popover is made at the first click and kept. Later clicks reuse it and exchange its
    // panel only if the call now needs another kind.
    if (!m_layoutsPopover) {
        m_layoutsPopover = new VQX3Popover();
        m_layoutsPopover->setObjectName(VQX3AutomationVideoLayoutsPopoverIdentifier);
        m_layoutsPopover->setClosesWhenResignsKey(false);
        m_layoutsPopover->setClosesWhenOtherWindowsAcceptKey(true);
        m_layoutsPopover->setPopoverBackgroundColor(QColor(Qt::transparent));
        m_layoutsPopover->setArrowHeight(8.0);
        m_layoutsPopover->setArrowWidth(0.0);
        m_layoutsPopover->setEdgeMask(10);
        m_layoutsPopover->setFloatingLevel(true);
    }
    auto call = session->call();
    auto multiStream = call ? call->multiVideoChannelsCapability() : nullptr;
    QWidget* current = m_layoutsPopover->subViewController();
    QWidget* panel = nullptr;
    // Multiple streams are tested first, so a Verdak conference that allows them gets the
    // multi-stream panel. A call that meets neither condition gets the third kind. In each branch
    // the present panel is reused if it is already of that kind.
    if (multiStream && multiStream->allowed()) {
        panel = qobject_cast<VQX3MSSLayoutsViewController*>(current);
        if (!panel) {
            panel = new VQX3MSSLayoutsViewController(session, m_session->alertHandler());
        }
    } else if (session->meeting().isVerdakConference()) {
        panel = qobject_cast<VQX3VerdakLayoutsViewController*>(current);
        if (!panel) {
            panel = new VQX3VerdakLayoutsViewController(session);
        }
    } else {
        panel = qobject_cast<VQX3QofLayoutsViewController*>(current);
        if (!panel) {
            panel = new VQX3QofLayoutsViewController(session);
        }
    }
    if (panel != current) {
        // The ignored windows were set for the previous panel, whose table goes away with it. The
        // list and the margin are reset here so that a panel without a table does not inherit
        // them.
        m_layoutsPopover->windowsIgnoredForClosing().clear();
        m_layoutsPopover->setSpaceMargin(0.0);
        if (auto* verdak = qobject_cast<VQX3VerdakLayoutsViewController*>(panel)) {
            // The panel closes this popover after a choice and opens its table on the
            // same edge; using the table leaves this popover open, with room for it.
            verdak->setOwnPopover(m_layoutsPopover);
            if (VQX3Popover* table = verdak->tableContainerPopover()) {
                m_layoutsPopover->windowsIgnoredForClosing().insert(table);
                const QWidget* tablePanel = table->subViewController();
                // The margin is the table's arrow height plus its panel's width: with 8 and 200 it
                // is 208. A table that has no panel yet counts for its arrow alone.
                m_layoutsPopover->setSpaceMargin(table->arrowHeight() + (tablePanel ? tablePanel->width() : 0));
            }
        }
        // Gives the new panel its natural height, from which the arrow position is worked out
        // further down.
        panel->adjustSize();
        m_layoutsPopover->setSubViewController(panel);
        // Null at the first showing. The old panel is deleted after the new one has taken its
        // place, so the popover is not left without content in between.
        if (current) {
            current->deleteLater();
        }
    }
    if (auto* mss = qobject_cast<VQX3MSSLayoutsViewController*>(panel)) {
        // Runs at each opening, also for a reused panel, and before the height is read below, so
        // that a change of size made while preparing is taken into account.
        mss->viewWillAppear();
    } else if (auto* qof = qobject_cast<VQX3QofLayoutsViewController*>(panel)) {
        qof->viewWillAppear();
    } else if (auto* verdak = qobject_cast<VQX3VerdakLayoutsViewController*>(panel)) {
        verdak->viewWillAppear();
    }
    // At least 1, because the next step divides by it.
    const double panelHeight = qMax(1, panel->height());
    // Puts the arrow half a button's height from one end of the panel. A button 40 high beside a
    // panel 200 high gives 1 - 20 / 200 = 0.9.
    m_layoutsPopover->setPreferredArrowPosition(1.0 - (sender->height() * 0.5) / panelHeight);
    m_layoutsPopover->showRelativeToRect(QRectF(sender->rect()), sender);
    if (auto* mss = qobject_cast<VQX3MSSLayoutsViewController*>(panel)) {
        mss->viewDidAppear();
    }
}

void VQX3VideoComponentViewController::fullscreenButtonClicked(QWidget*) {
    logCalled(QStringLiteral("fullscreenButtonClicked:"));
    QWidget* window = m_view->window();
    // A view that has not been placed in a window is its own window, and it is not made full
    // screen by itself.
    if (!window || window == m_view) {
        return;
    }
    if (window->isFullScreen()) {
        window->showNormal();
    } else {
        window->showFullScreen();
    }
}

void VQX3VideoComponentViewController::openPIPButtonClicked(QWidget*) {
    logCalled(QStringLiteral("openPIPButtonClicked:"));
    if (auto session = m_callSession.lock()) {
        // Changes the call and leaves the view alone. The notification about the preview's
        // visibility then opens the self-view, so a click and a change from elsewhere end in the
        // same handler. Closing works in the same way.
        session->media().setCameraPreviewVisible(true);
    }
}

void VQX3VideoComponentViewController::closePIPButtonClicked(QWidget*) {
    logCalled(QStringLiteral("closePIPButtonClicked:"));
    if (auto session = m_callSession.lock()) {
        session->media().setCameraPreviewVisible(false);
    }
}

bool VQX3VideoComponentViewController::videoComponentViewShouldUpdateVideoViewAspectRatio(VQX3VideoComponentView*,
                                                                                          double) {
    auto session = m_callSession.lock();
    // False only for a conference with multiple video channels, where the ratio of one tile should
    // not reshape the whole grid. Without a session the answer is true.
    return !(session && session->multipleVideoChannelsEnabled() && session->isConference());
}

void VQX3VideoComponentViewController::videoComponentViewDidChangeVideoViewAspectRatio(VQX3VideoComponentView*,
                                                                                       double ratio) {
    // The new ratio is passed on because the size of the surrounding window is not decided here.
    // Without a delegate it is dropped.
    if (auto* target = delegate()) {
        target->videoComponentViewControllerDidChangeVideoViewAspectRatio(this, ratio);
    }
}

// A drag that starts on a tile has two ends, so both points go to the moderation: where the
// picture was taken from and where it was dropped.
void VQX3VideoComponentViewController::videoRenderingViewDidChangeDestinationPoint(VQX3VideoRenderingView* view) {
    if (auto session = m_callSession.lock(); session && view) {
        session->moderation().pinVideoWithSourcePoint(view->sourcePoint(), view->destinationPoint());
    }
}

// A drop that comes from outside the tiles, such as from the roster, has no source point in the
// picture, so just the destination is sent.
void VQX3VideoComponentViewController::videoRenderingViewDidPerformDragOperationToDestinationPoint(
    const QPointF& point) {
    if (auto session = m_callSession.lock()) {
        session->moderation().pinVideoWithDestinationPoint(point);
    }
}
