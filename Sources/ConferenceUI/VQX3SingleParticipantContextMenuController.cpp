/*
 * Builds the context menu of one roster participant and carries out its entries. treeFor chooses
 * between a tree for presentation-only calls, one for participants still connecting and the
 * ordinary one, and it serves opening, updating and testing the menu alike.
 * menuWindowForParticipant has to store the participant and the call session first, because
 * updates and the hand, drop, admission and callback actions read the stored session. Clicks hold
 * the controller or the session weakly, and the outcome of a request goes to the log and, for some
 * actions, to the alert presenter as well.
 */
#include "VQX3SingleParticipantContextMenuController.h"

#include <QApplication>

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Error.h"
#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "VQX3ParticipantsAdmissionMenuController.h"

namespace {

using namespace VQX3RosterSupport;

using Participant = std::shared_ptr<KXActiveParticipant>;

// The static inside the function gives all controllers one opener, created at the first use. It is
// returned by reference so that setCameraControlOpener can assign to it.
VQX3SingleParticipantContextMenuController::CameraControlOpener& cameraOpener() {
    static SharedSlot<VQX3SingleParticipantContextMenuController::CameraControlOpener> opener;
    return *opener;
}

// The promote and demote questions share this title, so the button reads the same in both.
QString cancelTitle() {
    return VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.decline", "CANCEL");
}

// Fills in the values itself instead of calling menuEntry, because a title row sets no click
// handler and leaves the enabled state at its default.
std::shared_ptr<VQX3MenuNode> header(const QString& title) {
    VQX3MenuNode::Values values;
    values.title = title;
    values.type = 2;
    values.drawSeparator = true;
    values.automationIdentifier = VQX3AutomationConferenceParticipantMenuParticipantNameIdentifier;
    return VQX3MenuNode::make(std::move(values));
}

} // namespace

namespace {

// Shared by all controllers in the same way as the camera opener. It can be empty, which
// automaticCallbackAction tests before each use.
VQX3SingleParticipantContextMenuController::CallbackPopoverShower& callbackPopoverShower() {
    static SharedSlot<VQX3SingleParticipantContextMenuController::CallbackPopoverShower> shower;
    return *shower;
}

} // namespace

// The presenter is kept by reference and has to outlive the controller.
VQX3SingleParticipantContextMenuController::VQX3SingleParticipantContextMenuController(VQX3AlertHandler& alerts)
    : m_alerts(alerts) {}

// Replaces the shower for every controller, including those already created, because it is looked
// up when the entry is clicked.
void VQX3SingleParticipantContextMenuController::setCallbackPopoverShower(CallbackPopoverShower shower) {
    callbackPopoverShower() = std::move(shower);
}

// Turns a member function into a click handler for one participant. The participant is held
// strongly, so it is still there when the click comes. The controller is held weakly, so menu
// nodes that live on don't keep it alive and a late click does nothing.
VQX3MenuNode::ClickHandler VQX3SingleParticipantContextMenuController::clickHandler(
    const Participant& participant, void (VQX3SingleParticipantContextMenuController::*action)(const Participant&)) {
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    return [weakSelf, participant, action](const std::shared_ptr<VQX3MenuNode>&) {
        if (auto self = weakSelf.lock()) {
            ((*self).*action)(participant);
        }
    };
}

// The user's own hand, or a moderator's lowering of another participant's.
void VQX3SingleParticipantContextMenuController::appendHandEntry(QList<std::shared_ptr<VQX3MenuNode>>& children,
                                                                 const Participant& participant,
                                                                 const std::shared_ptr<VQX3CallSession>& callSession) {
    // Used without a test: both tree builders that call this have returned an empty root already
    // if the session or its conference is missing.
    auto conference = callSession->conference();
    // Read once, so the title and the enabled state describe the same moment.
    const bool raised = participant->isHandRaised();
    if (participant->isLocalUser()) {
        // Just the permission for the next move counts. With the hand down and lowering as the one
        // thing allowed, both halves are false and "Raise Hand" is shown disabled.
        const bool enabled = (allowed(conference->raiseHandCapability()) && !raised) ||
                             (allowed(conference->lowerHandCapability()) && raised);
        children.append(
            menuEntry(raised ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.lowerHand", "Lower Hand")
                             : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.raiseHand", "Raise Hand"),
                      0, enabled, false, true, QString(),
                      clickHandler(participant, &VQX3SingleParticipantContextMenuController::ownHandAction)));
    } else if (callSession->localUserModerator()) {
        // This handler goes straight to the session's moderation and doesn't need the controller.
        // The session is held weakly so that an open menu doesn't prolong the call session's life.
        std::weak_ptr<VQX3CallSession> weakSession = callSession;
        // A moderator can lower another participant's hand but gets no entry to raise it, so the
        // title is fixed and the entry is disabled while the hand is down. Users who aren't
        // moderators see no hand entry for others.
        children.append(menuEntry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.lowerHand", "Lower Hand"), 0,
                                  allowed(participant->lowerParticipantHandCapability()) && raised, false, true,
                                  QString(), [weakSession, participant](const std::shared_ptr<VQX3MenuNode>&) {
                                      if (auto s = weakSession.lock()) {
                                          s->moderation().lowerParticipantHand(participant);
                                      }
                                  }));
    }
}

void VQX3SingleParticipantContextMenuController::appendDropEntry(QList<std::shared_ptr<VQX3MenuNode>>& children,
                                                                 const Participant& participant,
                                                                 const std::shared_ptr<VQX3CallSession>& callSession) {
    // Without the conference's permission, or for a participant who isn't connected, there is no
    // entry at all. For the local user it is present but disabled.
    if (allowed(callSession->conference()->removeParticipantCapability()) &&
        participant->connectionStatus() == KXActiveParticipantConnectionStatus::Connected) {
        children.append(
            menuEntry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.dropFromCall", "Drop from call"), 0,
                      !participant->isLocalUser(), false, true,
                      VQX3AutomationConferenceParticipantMenuBlockFromCallVideoIdentifier,
                      clickHandler(participant, &VQX3SingleParticipantContextMenuController::dropAction)));
    }
}

// A call in presentation-only mode: the participant can be called back on a number of
// the user's choosing, besides the hand and the drop.
std::shared_ptr<VQX3MenuNode>
VQX3SingleParticipantContextMenuController::presentationOnlyModeParticipantMenuNodeForParticipant(
    const Participant& participant, const std::shared_ptr<VQX3CallSession>& callSession) {
    auto root = std::make_shared<VQX3MenuNode>();
    // Missing input gives a root without children, so callers get a tree in every case and need no
    // null test.
    if (!participant || !callSession || !callSession->conference()) {
        return root;
    }
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    QList<std::shared_ptr<VQX3MenuNode>> children;
    children.append(header(participant->displayName()));
    // Whether this is enabled depends on the call and not on the participant, and the handler
    // passes no participant on: the number comes from the popover.
    children.append(
        menuEntry(VQX3LocalizedString("VQX3IncomingCallFeaturesMenuFactory.autoCallback.prefix", "Automatic Callback"),
                  0, callSession->transfers().dialNewParticipantCapabilityAllowed(), false, false, QString(),
                  [weakSelf](const std::shared_ptr<VQX3MenuNode>&) {
                      if (auto self = weakSelf.lock()) {
                          self->automaticCallbackAction();
                      }
                  }));
    // The two helpers decide for themselves whether they add anything, so this menu can shrink to
    // the name and the callback entry.
    appendHandEntry(children, participant, callSession);
    appendDropEntry(children, participant, callSession);
    root->setChildren(children);
    return root;
}

// Works out where the popover belongs, shows it, and sends the number it returns to the stored
// call.
void VQX3SingleParticipantContextMenuController::automaticCallbackAction() {
    const auto& show = callbackPopoverShower();
    if (!show) {
        return;
    }
    // The menu has closed by now: the popover stands where it stood, in the window below.
    VQX3MenuWindow* menu = window();
    // A menu that is still visible can carry the popover itself. Once it is hidden, the active
    // window takes its place.
    QWidget* anchor = menu && menu->isVisible() ? static_cast<QWidget*>(menu) : QApplication::activeWindow();
    // With no active window but a call in progress, even a hidden menu serves as the anchor. If
    // there is no menu either, the anchor stays null and the rectangle empty.
    if (!anchor && m_callSession) {
        anchor = menu;
    }
    QRect rect;
    // The rectangle is in the anchor's own coordinates. The menu as anchor uses its own rectangle;
    // for another window the menu's screen position is converted. A menu of 200 by 100 at (500,
    // 300) over a window whose origin is at (400, 250) gives (100, 50) with the same size.
    if (menu && anchor == menu) {
        rect = menu->rect();
    } else if (menu && anchor) {
        rect = QRect(anchor->mapFromGlobal(menu->frameGeometry().topLeft()), menu->frameGeometry().size());
    }
    // The user may take a while to enter a number, so the callback must not assume that the
    // controller is still there.
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    m_automaticCallbackViewController =
        show(VQX3LocalizedString("VQX3PresentationOnlyModeConferenceWindowPopupDescription", "Callback number:"), rect,
             anchor, [weakSelf](const QString& number) {
                 if (auto self = weakSelf.lock()) {
                     self->presentationOnlyModeCallBackDidCallActionWithCallbackNumber(number);
                 }
             });
}

// Uses the stored session, because the answer arrives after the click is over. The number is
// passed on as it was received, and without a session it is dropped silently.
void VQX3SingleParticipantContextMenuController::presentationOnlyModeCallBackDidCallActionWithCallbackNumber(
    const QString& number) {
    if (m_callSession) {
        m_callSession->transfers().addParticipantToConference(number);
    }
}

void VQX3SingleParticipantContextMenuController::setCameraControlOpener(CameraControlOpener opener) {
    cameraOpener() = std::move(opener);
}

// Both fields are set before the tree is built, since participantContextMenuNode takes no
// arguments and reads them. They stay set afterwards for updateMenu and for the actions.
VQX3MenuWindow* VQX3SingleParticipantContextMenuController::menuWindowForParticipant(
    const Participant& participant, const std::shared_ptr<VQX3CallSession>& callSession) {
    m_participant = participant;
    m_callSession = callSession;
    return windowForTree(participantContextMenuNode(), 0, 9, WindowIdentifier, false);
}

// If the stored participant no longer exists, lock gives null and the result is a root without
// children.
std::shared_ptr<VQX3MenuNode> VQX3SingleParticipantContextMenuController::participantContextMenuNode() {
    return treeFor(m_participant.lock(), m_callSession);
}

// Leaves the stored participant and session alone, so asking about one participant doesn't disturb
// a menu that is open for another.
bool VQX3SingleParticipantContextMenuController::containsEnabledMenuItemForParticipant(
    const Participant& participant, const std::shared_ptr<VQX3CallSession>& callSession) {
    return containsEnabledClickableChild(treeFor(participant, callSession));
}

// Rebuilds from the stored participant and session, so titles, ticks and enabled states catch up
// with the call while the menu is open.
void VQX3SingleParticipantContextMenuController::updateMenu() {
    if (isMenuOpen()) {
        menuFlowController()->updateMenuWithRootNode(participantContextMenuNode());
    }
}

// The order of the tests sets the priority: in a presentation-only call even a participant who is
// still connecting gets the callback menu and not the admission entries. A null participant or
// session passes through to a builder that answers with an empty root.
std::shared_ptr<VQX3MenuNode>
VQX3SingleParticipantContextMenuController::treeFor(const Participant& participant,
                                                    const std::shared_ptr<VQX3CallSession>& callSession) {
    if (callSession && callSession->meeting().presentationOnlyMode()) {
        return presentationOnlyModeParticipantMenuNodeForParticipant(participant, callSession);
    }
    if (participant && participant->connectionStatus() == KXActiveParticipantConnectionStatus::Connecting) {
        return singleParticipantMenuNodeForConnectingParticipant(participant, callSession);
    }
    return singleParticipantMenuNodeForParticipant(participant, callSession);
}

std::shared_ptr<VQX3MenuNode> VQX3SingleParticipantContextMenuController::singleParticipantMenuNodeForParticipant(
    const Participant& participant, const std::shared_ptr<VQX3CallSession>& callSession) {
    auto root = std::make_shared<VQX3MenuNode>();
    // The session can exist without a conference, so both are covered here, and the helpers called
    // further down rely on it.
    auto conference = callSession ? callSession->conference() : nullptr;
    if (!participant || !conference) {
        return root;
    }
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    // Does the same as clickHandler for the participant of this tree, with the same strong and
    // weak captures.
    auto click = [weakSelf,
                  participant](void (VQX3SingleParticipantContextMenuController::*action)(const Participant&)) {
        return [weakSelf, participant, action](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto self = weakSelf.lock()) {
                ((*self).*action)(participant);
            }
        };
    };
    const auto entry = &menuEntry;

    QList<std::shared_ptr<VQX3MenuNode>> children;
    children.append(header(participant->displayName()));

    // One entry serves both directions. The state is read once, so the title and the capability
    // that enables it belong to the same direction.
    const bool muted = participant->isAudioMutedByServer();
    children.append(entry(muted ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.unmuteAudio", "Unmute")
                                : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.muteAudio", "Mute"),
                          4,
                          muted ? allowed(participant->unmuteParticipantAudioCapability())
                                : allowed(participant->muteParticipantAudioCapability()),
                          false, false, VQX3AutomationConferenceParticipantMenuMuteIdentifier,
                          click(&VQX3SingleParticipantContextMenuController::audioAction)));
    // This role goes one way: a participant who is already a moderator is shown ticked and
    // disabled, and there is no entry to take the role back.
    children.append(entry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator", "Moderator"), 4,
                          allowed(participant->assignAsModeratorCapability()) && !participant->isModerator(),
                          participant->isModerator(), false,
                          VQX3AutomationConferenceParticipantMenuPromoteToModeratorIdentifier,
                          click(&VQX3SingleParticipantContextMenuController::moderatorClick)));
    // The tick shows the present role, while the enabled state asks about the opposite move. A
    // presenter who may not be demoted is therefore ticked and disabled.
    children.append(entry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToPresenter", "Presenter"), 4,
                          participant->isPresenter() ? allowed(participant->unassignAsPresenterCapability())
                                                     : allowed(participant->assignAsPresenterCapability()),
                          participant->isPresenter(), false,
                          VQX3AutomationConferenceParticipantMenuPromoteToPresenterIdentifier,
                          click(&VQX3SingleParticipantContextMenuController::presenterClick)));
    // Ticked and enabled by the same rule as the presenter entry, but the click acts at once
    // instead of asking.
    children.append(entry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToLecturer", "Lecturer"), 4,
                          participant->isLecturer() ? allowed(participant->unassignAsLecturerCapability())
                                                    : allowed(participant->assignAsLecturerCapability()),
                          participant->isLecturer(), false,
                          VQX3AutomationConferenceParticipantMenuPromoteToLecturerIdentifier,
                          click(&VQX3SingleParticipantContextMenuController::lecturerClick)));
    // Follows the pattern of the mute entry, with the block state in place of the mute state.
    const bool blocked = participant->isVideoBlockedByServer();
    children.append(entry(blocked
                              ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.unblockVideo", "Unblock Video")
                              : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.blockVideo", "Block Video"),
                          4,
                          blocked ? allowed(participant->unblockParticipantVideoCapability())
                                  : allowed(participant->blockParticipantVideoCapability()),
                          false, true, VQX3AutomationConferenceParticipantMenuBlockVideoIdentifier,
                          click(&VQX3SingleParticipantContextMenuController::videoAction)));

    appendHandEntry(children, participant, callSession);
    if (callSession->localUserModerator()) {
        std::weak_ptr<VQX3CallSession> weakSession = callSession;
        // Moderators see this for each participant in the ordinary menu, and it is enabled where
        // the camera can be controlled remotely. The handler needs just the session and the
        // participant, so it doesn't go through the controller.
        children.append(entry(VQX3LocalizedString("VQX3CameraControlMenuTitle", "Control Camera..."), 0,
                              participant->isCameraRemoteControllable(), false, true, QString(),
                              [weakSession, participant](const std::shared_ptr<VQX3MenuNode>&) {
                                  auto s = weakSession.lock();
                                  // The opener is tested at click time, so one set after the menu
                                  // was built still works, and without one the click does nothing.
                                  if (s && cameraOpener()) {
                                      cameraOpener()(s, participant);
                                  }
                              }));
    }
    // Added after everything else, which keeps the drop entry at the bottom of the menu.
    appendDropEntry(children, participant, callSession);
    root->setChildren(children);
    return root;
}

// Gives a participant who is waiting to get in the name and two answers. The conference isn't
// needed to build them, because admission looks it up when one is clicked.
std::shared_ptr<VQX3MenuNode>
VQX3SingleParticipantContextMenuController::singleParticipantMenuNodeForConnectingParticipant(
    const Participant& participant, const std::shared_ptr<VQX3CallSession>& callSession) {
    auto root = std::make_shared<VQX3MenuNode>();
    if (!participant || !callSession) {
        return root;
    }
    // One permission covers admitting and refusing, so both entries are enabled or disabled
    // together.
    const bool enabled = callSession->moderation().acceptDenyPendingParticipantAllowed();
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    // The lambda can use its surroundings by reference, because it is called within this function.
    // The click handler inside it copies what it needs, as it lives on in the node.
    auto entry = [&](const QString& title, const QString& automation, bool admit) {
        VQX3MenuNode::Values values;
        values.title = title;
        values.enabled = enabled;
        values.automationIdentifier = automation;
        values.onClickHandler = [weakSelf, participant, admit](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto self = weakSelf.lock()) {
                self->admission(participant, admit);
            }
        };
        return VQX3MenuNode::make(std::move(values));
    };
    root->setChildren({
        header(participant->displayName()),
        entry(VQX3LocalizedString("VQX3ParticipantsAdmissionMenuAdmitParticipant", "Admit to Meeting"),
              VQX3AutomationConferenceAdmissionAdmitParticipantIdentifier, true),
        entry(VQX3LocalizedString("VQX3ParticipantsAdmissionMenuRefuseParticipant", "Refuse Admittance"),
              VQX3AutomationConferenceAdmissionDenyParticipantIdentifier, false),
    });
    return root;
}

// Makes the completion for requests whose outcome needs no handling of its own. The error format
// is given the class name and the error text, the success format just the class name. With
// showError false, as for mute and video, a failure stays in the log; with true the user sees it
// too.
std::function<void(const std::optional<Error>&)>
VQX3SingleParticipantContextMenuController::logging(const QString& errorFormat, const QString& successFormat,
                                                    bool showError) {
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    return [weakSelf, errorFormat, successFormat, showError](const std::optional<Error>& error) {
        // The strong pointer is kept until the end, so the controller and its reference to the
        // alert presenter stay usable while the error is handled.
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(errorFormat, ClassName, error->localizedDescription());
            if (showError) {
                self->m_alerts.handleError(*error);
            }
        } else {
            VQX3Log::debug(successFormat, ClassName);
        }
    };
}

// The direction follows the state at click time and not the title of the entry. If the participant
// was muted by someone else while the menu was open, the click goes down the unmute path and
// checks that capability.
void VQX3SingleParticipantContextMenuController::audioAction(const Participant& participant) {
    if (participant->isAudioMutedByServer()) {
        auto capability = participant->unmuteParticipantAudioCapability();
        // The entry was enabled from an earlier reading, so the capability is checked once more. A
        // refusal is logged with its reason and no request is sent.
        if (!allowed(capability)) {
            VQX3Log::debug("[%@] unmute participant not allowed, reason: %lu", ClassName, reasonOf(capability));
            return;
        }
        participant->unmuteWithCompletionHandler(logging(QStringLiteral("[%@] unmute participant error: %@"),
                                                         QStringLiteral("[%@] participant unmuted successfully"),
                                                         false));
    } else {
        auto capability = participant->muteParticipantAudioCapability();
        if (!allowed(capability)) {
            VQX3Log::debug("[%@] mute participant not allowed, reason: %lu", ClassName, reasonOf(capability));
            return;
        }
        participant->muteWithCompletionHandler(logging(QStringLiteral("[%@] mute participant error: %@"),
                                                       QStringLiteral("[%@] participant muted successfully"), false));
    }
}

// The same sequence as for audio: read the state, check the capability for the opposite state,
// send the request, and leave failures to the log.
void VQX3SingleParticipantContextMenuController::videoAction(const Participant& participant) {
    if (participant->isVideoBlockedByServer()) {
        auto capability = participant->unblockParticipantVideoCapability();
        if (!allowed(capability)) {
            VQX3Log::debug("[%@] unblock video participant not allowed, reason: %lu", ClassName, reasonOf(capability));
            return;
        }
        participant->unblockVideoWithCompletionHandler(
            logging(QStringLiteral("[%@] unblock participant video error: %@"),
                    QStringLiteral("[%@] participant video unblocked successfully"), false));
    } else {
        auto capability = participant->blockParticipantVideoCapability();
        if (!allowed(capability)) {
            VQX3Log::debug("[%@] block/unblock video participant not allowed, reason: %lu", ClassName,
                           reasonOf(capability));
            return;
        }
        participant->blockVideoWithCompletionHandler(
            logging(QStringLiteral("[%@] block participant video error: %@"),
                    QStringLiteral("[%@] participant video blocked successfully"), false));
    }
}

void VQX3SingleParticipantContextMenuController::moderatorClick(const Participant& participant) {
    // The type is recorded before any test, so it names the entry clicked last even if nothing
    // comes of the click.
    m_clickedMenuType = Moderator;
    // Repeats the condition that enabled the entry. If it no longer holds, for instance because
    // the participant has become a moderator meanwhile, the click ends here without a message.
    if (!participant->isModerator() && allowed(participant->assignAsModeratorCapability())) {
        showPromoteConfirmAlertTo(participant, Moderator);
    }
}

// The role at click time picks the direction and its capability decides between a question and a
// message. A presenter who may be demoted leads to the demote question; a participant who may not
// be promoted leads to the alert in the last branch.
void VQX3SingleParticipantContextMenuController::presenterClick(const Participant& participant) {
    m_clickedMenuType = Presenter;
    if (!participant->isPresenter() && allowed(participant->assignAsPresenterCapability())) {
        showPromoteConfirmAlertTo(participant, Presenter);
    } else if (participant->isPresenter() && allowed(participant->unassignAsPresenterCapability())) {
        showDemoteConfirmAlertFrom(participant, Presenter);
    } else {
        // The text follows the role: a presenter here couldn't be demoted, anyone else couldn't be
        // promoted.
        m_alerts.showAlertWithMessage(
            participant->isPresenter() ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demote.error.message",
                                                             "The participant could’t be demoted")
                                       : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promote.error.message",
                                                             "The participant could’t be promoted"),
            VQX3AlertImageType::None, VQX3AlertButtonType::Dismiss);
    }
}

// Acts on the click with no question in between. The role at that moment decides the direction,
// and the completions report a failure to the user.
void VQX3SingleParticipantContextMenuController::lecturerClick(const Participant& participant) {
    m_clickedMenuType = Lecturer;
    participant->isLecturer() ? demoteFromLecturer(participant) : promoteToLecturer(participant);
}

// Moderator has its own text and its own action; every other value of role is treated as
// Presenter, in the question as well as in the answer.
void VQX3SingleParticipantContextMenuController::showPromoteConfirmAlertTo(const Participant& participant,
                                                                           qint64 role) {
    const QString format =
        role == Moderator
            ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.message",
                                  "Promote %@ to Moderator?")
            : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToPresenter.confirmation.message",
                                  "Promote %@ to Presenter?");
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    // Weak here, unlike in the click handlers: the question can stay open for long and shouldn't
    // keep the participant alive. If the participant is gone when the answer comes, nothing
    // happens.
    std::weak_ptr<KXActiveParticipant> weakParticipant = participant;
    m_alerts.showAlertWithMessage(
        cocoaFormat(format, participant->displayName()), VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.accept", "PROMOTE"),
            cancelTitle()},
        VQX3ConferenceWindowIdentifier, [weakSelf, weakParticipant, role](qint64 index) {
            auto self = weakSelf.lock();
            auto target = weakParticipant.lock();
            // Index 0 stands for the first title in the list above, so PROMOTE has to stay ahead
            // of the cancel title.
            if (index != 0 || !self || !target) {
                return;
            }
            role == Moderator ? self->promoteToModerator(target) : self->promoteToPresenter(target);
        });
}

// The role is accepted but not used: the question and the action behind it are about presenters,
// whatever value is passed.
void VQX3SingleParticipantContextMenuController::showDemoteConfirmAlertFrom(const Participant& participant, qint64) {
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    std::weak_ptr<KXActiveParticipant> weakParticipant = participant;
    m_alerts.showAlertWithMessage(
        cocoaFormat(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demoteFromPresenter.confirmation.message",
                                        "Demote %@ from Presenter?"),
                    participant->displayName()),
        VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demoteFromModerator.confirmation.accept", "DEMOTE"),
            cancelTitle()},
        VQX3ConferenceWindowIdentifier, [weakSelf, weakParticipant](qint64 index) {
            auto self = weakSelf.lock();
            auto target = weakParticipant.lock();
            // The same three conditions as for promoting: consent, a controller and a participant
            // that both still exist.
            if (index == 0 && self && target) {
                self->demoteFromPresenter(target);
            }
        });
}

// The capability was tested in moderatorClick before the question was shown. An error from the
// request reaches the user, because showError is true.
void VQX3SingleParticipantContextMenuController::promoteToModerator(const Participant& participant) {
    participant->assignAsModeratorWithCompletionHandler(logging(QStringLiteral("[%@] can not promote to Moderator."),
                                                                QStringLiteral("[%@] promoted to Moderator"), true));
}

// Tests the capability again although presenterClick has done so, because it may have been
// withdrawn while the question was open. The user has just agreed to the change, so a refusal is
// shown and not merely logged.
void VQX3SingleParticipantContextMenuController::promoteToPresenter(const Participant& participant) {
    if (!allowed(participant->assignAsPresenterCapability())) {
        m_alerts.showAlertWithMessage(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promote.error.message",
                                                          "The participant could’t be promoted"),
                                      VQX3AlertImageType::None, VQX3AlertButtonType::Dismiss);
        return;
    }
    participant->assignAsPresenterWithCompletionHandler(logging(QStringLiteral("[%@] can not promote to Presenter."),
                                                                QStringLiteral("[%@] promoted to Presenter"), true));
}

// Mirrors promoteToPresenter with the capability and the texts for taking the role away.
void VQX3SingleParticipantContextMenuController::demoteFromPresenter(const Participant& participant) {
    if (!allowed(participant->unassignAsPresenterCapability())) {
        m_alerts.showAlertWithMessage(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demote.error.message",
                                                          "The participant could’t be demoted"),
                                      VQX3AlertImageType::None, VQX3AlertButtonType::Dismiss);
        return;
    }
    participant->unassignAsPresenterWithCompletionHandler(logging(QStringLiteral("[%@] can not demote from Presenter."),
                                                                  QStringLiteral("[%@] demoted from Presenter"), true));
}

// Has a completion of its own instead of the one from logging, because the user is shown a fixed
// sentence here and the error's own text goes to the log alone.
void VQX3SingleParticipantContextMenuController::promoteToLecturer(const Participant& participant) {
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    participant->assignAsLecturerWithCompletionHandler([weakSelf](const std::optional<Error>& error) {
        auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] can not promote to Lecturer %@", ClassName, error->localizedDescription());
            self->m_alerts.showAlertWithMessage(VQX3LocalizedString("VQX3LectureModePromotedAsLecturerError",
                                                                    "Participant could not be promoted to lecturer."),
                                                VQX3AlertImageType::None, VQX3AlertButtonType::Dismiss);
        } else {
            VQX3Log::debug("[%@] promoted to Lecturer", ClassName);
        }
    });
}

// Unlike the promotion, this hands the error itself to the alert presenter, by way of logging with
// showError true.
void VQX3SingleParticipantContextMenuController::demoteFromLecturer(const Participant& participant) {
    participant->unassignAsLecturerWithCompletionHandler(logging(QStringLiteral("[%@] can not demote from Lecturer %@"),
                                                                 QStringLiteral("[%@] demoted from Lecturer"), true));
}

// Raises or lowers the local user's hand. The participant is asked just for the present state; the
// permissions and the requests belong to the conference.
void VQX3SingleParticipantContextMenuController::ownHandAction(const Participant& participant) {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    // Without a session or a conference there is nothing to send the request to, and the click
    // ends without a log line.
    if (!conference) {
        return;
    }
    const bool raised = participant->isHandRaised();
    std::weak_ptr<VQX3SingleParticipantContextMenuController> weakSelf = weak_from_this();
    // A function that makes completions: the outer call fixes the direction, and the inner
    // function is what the conference gets. The direction matters for the texts alone.
    auto completion = [weakSelf](bool raise) {
        return [weakSelf, raise](const std::optional<Error>& error) {
            auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(raise ? "[%@] Raise own hand error '%@'.. { Called from: %@ }"
                                     : "[%@] Lower own hand error '%@'.. { Called from: %@ }",
                               ClassName, error->localizedDescription(), ClassName);
                // The dismiss button has nothing to trigger, so an empty handler is passed.
                self->m_alerts.showAlertWithTitle(
                    QString(),
                    raise ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.raiseHand.error.message",
                                                "Your hand could not be raised.")
                          : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.lowerHand.error.message",
                                                "Your hand could not be lowered."),
                    QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")},
                    VQX3ConferenceWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler());
            } else {
                VQX3Log::debug(raise ? "[%@] Raise own hand success.. { Called from: %@ }"
                                     : "[%@] Lower own hand success.. { Called from: %@ }",
                               ClassName, ClassName);
            }
        };
    };
    // Uses the same two conditions as appendHandEntry, but with fresh values. If the hand went up
    // after the menu was built and lowering isn't allowed, neither branch applies and the last one
    // logs the state with both permissions.
    if (allowed(conference->raiseHandCapability()) && !raised) {
        conference->raiseHandWithCompletionHandler(completion(true));
    } else if (allowed(conference->lowerHandCapability()) && raised) {
        conference->lowerHandWithCompletionHandler(completion(false));
    } else {
        VQX3Log::error("[%@] Could not raise/lower participant hand. Hand raised '%hhd', raise capability '%@', lower "
                       "capability '%@'.. { Called from: %@ }",
                       ClassName, raised, allowed(conference->raiseHandCapability()),
                       allowed(conference->lowerHandCapability()), ClassName);
    }
}

// Uses the stored session instead of one carried by the click, so without a conference the drop is
// silently skipped.
void VQX3SingleParticipantContextMenuController::dropAction(const Participant& participant) {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    // The entry is already disabled for the local user; the test here keeps the rule for any other
    // path to this action.
    if (!conference || participant->isLocalUser()) {
        return;
    }
    // A failed removal is shown to the user as well as logged, which the last argument asks for.
    conference->removeParticipant(participant, logging(QStringLiteral("[%@] remove participant error: %@"),
                                                       QStringLiteral("[%@] participant dropped successfully"), true));
}

// The menu shows an active participant who is connecting, while the moderation calls expect a
// pending participant. The two are different objects for the same person, so they are matched by
// id.
void VQX3SingleParticipantContextMenuController::admission(const Participant& participant, bool admit) {
    auto conference = m_callSession ? m_callSession->conference() : nullptr;
    if (conference) {
        // The pending list is read at click time, so it reflects who is still waiting now and not
        // when the menu was opened.
        for (const auto& pending : conference->pendingParticipants()) {
            if (pending->participantId() == participant->participantId()) {
                admit ? m_callSession->moderation().acceptPendingParticipant(pending)
                      : m_callSession->moderation().denyPendingParticipant(pending);
                // The first match settles the request, and returning here also keeps the error
                // line below for the case without a match.
                return;
            }
        }
    }
    // Reached when there is no conference or nobody pending has this id, for example because the
    // request has been dealt with meanwhile. The user gets no alert, just the log line, whose text
    // follows the answer that was clicked.
    VQX3Log::error(admit ? "[%@] Can't find pending participant for conference admission matching active connecting "
                           "participant with id '%@'!. { Called from: %@ }"
                         : "[%@] Can't find pending participant for conference admission denial matching active "
                           "connecting participant with id '%@'!. { Called from: %@ }",
                   ClassName, participant->participantId(), ClassName);
}
