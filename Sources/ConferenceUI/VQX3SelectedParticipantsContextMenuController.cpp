/*
 * Builds the menu for a multiple selection in the roster and carries out its entries. The tree is
 * worked out anew from the participants' capabilities whenever it is needed, so opening, updating
 * and testing the menu follow the same rules. Media entries act on the click, while presenter
 * changes and drops ask first and then check permissions again for each participant. Handlers keep
 * the participants of the moment the tree was built, but hold the controller weakly, so an answer
 * that arrives after it is gone is neither logged nor shown.
 */
#include "VQX3SelectedParticipantsContextMenuController.h"

#include "Platform/Foundation/Error.h"
#include "VQX3RosterSupport.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

namespace {

using namespace VQX3RosterSupport;

using Participant = std::shared_ptr<KXActiveParticipant>;
using Capability = std::shared_ptr<KXCapability> (KXActiveParticipant::*)() const;
using Operation = void (KXActiveParticipant::*)(KXCompletionHandler);
using ClassName = VQX3SelectedParticipantsContextMenuController;

// Null entries are passed over and an empty list gives false. A caller that needs "all of them"
// has to negate the test and rule out the empty list itself, as allPresenters does below.
bool any(const VQX3SelectedParticipantsContextMenuController::Participants& participants,
         const std::function<bool(const KXActiveParticipant&)>& test) {
    return std::any_of(participants.begin(), participants.end(), [&](const Participant& p) { return p && test(*p); });
}

// One step of a bulk entry: the SDK call where the capability allows it, else a log line.
struct Step {
    Capability capability;
    Operation operation;
    // The texts are formats with fixed arguments: the refusal gets the class name and the reason
    // number, the failure the class name and the error text, the success the class name alone.
    QString refusal;
    QString failure;
    QString success;
};

// The completions only log, and only while the controller that issued them is alive.
void runSteps(const std::weak_ptr<VQX3SelectedParticipantsContextMenuController>& controller,
              const VQX3SelectedParticipantsContextMenuController::Participants& participants,
              const QList<Step>& steps) {
    for (const auto& participant : participants) {
        // The completion below copies its two texts out of the step, because the list behind this
        // reference may be gone when the answer arrives.
        for (const auto& step : steps) {
            // The capability is read at click time for each participant and step. The entry was
            // enabled because at least one participant allowed it, which says nothing about the
            // others, and permissions may have changed since the tree was built.
            auto capability = ((*participant).*step.capability)();
            if (!allowed(capability)) {
                VQX3Log::debug(step.refusal, ClassName::ClassName, reasonOf(capability));
                // A refusal ends this step alone: someone who can't be muted can still have the
                // video blocked by the next step of the same entry.
                continue;
            }
            ((*participant).*step.operation)(
                [controller, failure = step.failure, success = step.success](const std::optional<Error>& error) {
                    if (!controller.lock()) {
                        return;
                    }
                    if (error) {
                        VQX3Log::error(failure, ClassName::ClassName, error->localizedDescription());
                    } else {
                        VQX3Log::debug(success, ClassName::ClassName);
                    }
                });
        }
    }
}

// Each constant ties a capability getter to the operation it guards. The getters share one
// signature and the operations another, so a mismatched pair would compile and check the wrong
// permission.
const Step MuteStep{
    &KXActiveParticipant::muteParticipantAudioCapability, &KXActiveParticipant::muteWithCompletionHandler,
    QStringLiteral("[%@] mute participant not allowed, reason: %lu"), QStringLiteral("[%@] mute participant error: %@"),
    QStringLiteral("[%@] participant muted successfully")};
const Step UnmuteStep{
    &KXActiveParticipant::unmuteParticipantAudioCapability, &KXActiveParticipant::unmuteWithCompletionHandler,
    QStringLiteral("[%@] unmute participant not allowed, reason: %lu"),
    QStringLiteral("[%@] unmute participant error: %@"), QStringLiteral("[%@] participant unmuted successfully")};
const Step BlockStep{&KXActiveParticipant::blockParticipantVideoCapability,
                     &KXActiveParticipant::blockVideoWithCompletionHandler,
                     QStringLiteral("[%@] blockUnblockParticipantVideoCapability not allowed, reason: %lu"),
                     QStringLiteral("[%@] block camera error: %@"), QStringLiteral("[%@] camera blocked successfully")};
const Step UnblockStep{
    &KXActiveParticipant::unblockParticipantVideoCapability, &KXActiveParticipant::unblockVideoWithCompletionHandler,
    QStringLiteral("[%@] blockUnblockParticipantVideoCapability not allowed, reason: %lu"),
    QStringLiteral("[%@] unblock camera error: %@"), QStringLiteral("[%@] camera unblocked successfully")};
// The capability and the operation are those of BlockStep. Just the log texts differ, which lets
// the log tell the combined audio and video entry from the plain block entry.
const Step BlockBothStep{
    &KXActiveParticipant::blockParticipantVideoCapability, &KXActiveParticipant::blockVideoWithCompletionHandler,
    QStringLiteral("[%@] block video not allowed, reason: %lu"), QStringLiteral("[%@] block video error: %@"),
    QStringLiteral("[%@] participants video blocked successfully")};
const Step UnblockBothStep{
    &KXActiveParticipant::unblockParticipantVideoCapability, &KXActiveParticipant::unblockVideoWithCompletionHandler,
    QStringLiteral("[%@] unblock video not allowed, reason: %lu"), QStringLiteral("[%@] unblock video error: %@"),
    QStringLiteral("[%@] participants video unblocked successfully")};

} // namespace

// The alert presenter is kept by reference and has to outlive the controller. The controller
// itself must be owned by a shared_ptr before it builds a menu: otherwise weak_from_this gives an
// empty pointer and the presenter and drop clicks do nothing.
VQX3SelectedParticipantsContextMenuController::VQX3SelectedParticipantsContextMenuController(
    std::weak_ptr<KXConference> conference, VQX3AlertHandler& alerts)
    : m_conference(std::move(conference)), m_alerts(alerts) {}

// The window shows the selection as stored at this moment. Setting another selection doesn't touch
// an open menu; updateMenu has to follow for that.
VQX3MenuWindow* VQX3SelectedParticipantsContextMenuController::menuWindow() {
    return windowForTree(selectedParticipantsMenuNodeForParticipants(m_selectedParticipants), 0, 9, WindowIdentifier,
                         false);
}

// Works on the list it is given, not on the stored selection, so a caller can find out whether a
// menu is worth offering before it sets one. The tree is built for the test and then dropped.
bool VQX3SelectedParticipantsContextMenuController::containsEnabledMenuItemForParticipants(
    const Participants& participants) {
    return containsEnabledClickableChild(selectedParticipantsMenuNodeForParticipants(participants));
}

// A closed menu needs no update, since menuWindow builds a new tree at the next opening.
void VQX3SelectedParticipantsContextMenuController::updateMenu() {
    if (isMenuOpen()) {
        menuFlowController()->updateMenuWithRootNode(
            selectedParticipantsMenuNodeForParticipants(m_selectedParticipants));
    }
}

// Serves three times: to enable the drop entry, to count for the question and to choose whom to
// remove after the answer. From a selection of the local user, one participant still connecting
// and two connected ones, it returns the last two.
VQX3SelectedParticipantsContextMenuController::Participants
VQX3SelectedParticipantsContextMenuController::droppableParticipants(const Participants& participants) const {
    Participants droppable;
    auto conference = m_conference.lock();
    // The permission to remove belongs to the conference, so it is tested once, ahead of the
    // participants. A conference that is gone gives an empty list, which confirmDrop relies on.
    if (!conference || !allowed(conference->removeParticipantCapability())) {
        return droppable;
    }
    for (const auto& p : participants) {
        if (p && !p->isLocalUser() && p->connectionStatus() == KXActiveParticipantConnectionStatus::Connected) {
            droppable.append(p);
        }
    }
    return droppable;
}

namespace {

// Mute, unmute, block and unblock video, and both at once, each enabled while one of the
// participants allows it.
void appendMediaEntries(QList<std::shared_ptr<VQX3MenuNode>>& children,
                        const std::weak_ptr<VQX3SelectedParticipantsContextMenuController>& controller,
                        const VQX3SelectedParticipantsContextMenuController::Participants& participants) {
    // Wraps a list of steps as a click handler. Everything is captured by value because the
    // handlers stay in the menu nodes after this function has returned.
    auto steps = [controller, participants](QList<Step> list) {
        return [controller, participants, list](const std::shared_ptr<VQX3MenuNode>&) {
            runSteps(controller, participants, list);
        };
    };
    // One participant with the capability is enough to enable an entry; runSteps sorts out the
    // others on the click.
    auto capable = [&](Capability capability) {
        return any(participants, [capability](const KXActiveParticipant& p) { return allowed((p.*capability)()); });
    };
    const bool mute = capable(&KXActiveParticipant::muteParticipantAudioCapability);
    const bool unmute = capable(&KXActiveParticipant::unmuteParticipantAudioCapability);
    const bool block = capable(&KXActiveParticipant::blockParticipantVideoCapability);
    const bool unblock = capable(&KXActiveParticipant::unblockParticipantVideoCapability);
    // Mute and unmute are two entries, not one that changes its title, because a selection can mix
    // muted and unmuted participants. Both can be enabled at the same time.
    children.append(menuEntry(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.mute.title", "Mute"),
                              4, mute, false, false, QString(), steps({MuteStep})));
    children.append(
        menuEntry(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.unmute.title", "Unmute"), 4,
                  unmute, false, true, QString(), steps({UnmuteStep})));
    children.append(
        menuEntry(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.blockVideo.title", "Block video"),
                  4, block, false, false, QString(), steps({BlockStep})));
    children.append(menuEntry(
        VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.unblockVideo.title", "Unblock video"), 4,
        unblock, false, true, QString(), steps({UnblockStep})));
    // Either half is enough to enable the pair. If A can just be muted and B can just have the
    // video blocked, mute || block is true: MuteStep reaches A, BlockBothStep reaches B, and the
    // two refused steps end up in the log.
    children.append(menuEntry(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.muteAudioVideo.title",
                                                  "Disable Audio & Video"),
                              4, mute || block, false, false, QString(), steps({MuteStep, BlockBothStep})));
    children.append(
        menuEntry(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.unmuteAudioVideo.title",
                                      "Enable Audio & Video"),
                  4, unmute || unblock, false, true, QString(), steps({UnmuteStep, UnblockBothStep})));
}

} // namespace

// Works from its four arguments alone, so the rules can be checked without a conference. With
// moderation allowed, a mixed selection where both changes are possible gives an enabled, unticked
// entry that promotes. If just a demotion is possible, the same selection gives one that demotes.
// When neither is possible, demotes is still true, but the entry is disabled.
VQX3SelectedParticipantsContextMenuController::PresenterEntry
VQX3SelectedParticipantsContextMenuController::presenterEntry(bool moderation, bool allPresenters, bool canPromote,
                                                              bool canDemote) {
    // A selection that holds someone to promote asks to promote, unless all are
    // presenters already; one where only a presenter can change asks to demote.
    return PresenterEntry{moderation && (canPromote || canDemote), allPresenters, allPresenters || !canPromote};
}

std::shared_ptr<VQX3MenuNode>
VQX3SelectedParticipantsContextMenuController::selectedParticipantsMenuNodeForParticipants(
    const Participants& participants) {
    auto root = std::make_shared<VQX3MenuNode>();
    // The conference may be gone by now. Moderation then counts as not allowed and the drop entry
    // is left out, while the media entries still follow the participants' own capabilities.
    auto conference = m_conference.lock();
    std::weak_ptr<VQX3SelectedParticipantsContextMenuController> weakSelf = weak_from_this();
    // A presenter tick means every one of them is a presenter; the entry is enabled
    // only when someone can be promoted or demoted.
    const bool allPresenters =
        !participants.isEmpty() && !any(participants, [](const KXActiveParticipant& p) { return !p.isPresenter(); });
    // The role is tested along with the capability, so a participant can count for promotion or
    // for demotion but not for both.
    const bool canPromote = any(participants, [](const KXActiveParticipant& p) {
        return !p.isPresenter() && allowed(p.assignAsPresenterCapability());
    });
    const bool canDemote = any(participants, [](const KXActiveParticipant& p) {
        return p.isPresenter() && allowed(p.unassignAsPresenterCapability());
    });
    const bool moderation = conference && allowed(conference->moderationCapability());
    const PresenterEntry presenters = presenterEntry(moderation, allPresenters, canPromote, canDemote);

    QList<std::shared_ptr<VQX3MenuNode>> children;
    // A counter without a click handler. It counts the whole selection, so it can read 4 while the
    // drop question speaks of 2, because that one leaves out whoever a drop can't reach.
    children.append(
        menuEntry(cocoaFormat(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.participants.counter",
                                                  "%d participants"),
                              int(participants.size())),
                  2, true, false, true, QString(), nullptr));
    // The direction is settled while the tree is built and travels with the handler, so the click
    // asks for what the entry stood for, even if roles have changed while the menu was open.
    children.append(menuEntry(
        VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.promote.presenters", "Presenters"), 4,
        presenters.enabled, presenters.ticked, true, QString(),
        [weakSelf, demotes = presenters.demotes, participants](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto self = weakSelf.lock()) {
                demotes ? self->showDemoteConfirmAlert(participants) : self->showPromoteConfirmAlert(participants);
            }
        }));
    appendMediaEntries(children, weakSelf, participants);
    // Two levels of refusal: without the conference's permission the entry is missing, and with it
    // but with nobody to drop the entry is shown disabled.
    if (conference && allowed(conference->removeParticipantCapability())) {
        children.append(
            menuEntry(VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.dropFromCall", "Drop from call"), 0,
                      !droppableParticipants(participants).isEmpty(), false, true, QString(),
                      [weakSelf, participants](const std::shared_ptr<VQX3MenuNode>&) {
                          if (auto self = weakSelf.lock()) {
                              self->confirmDrop(participants);
                          }
                      }));
    }
    root->setChildren(children);
    return root;
}

// Asks before anything changes. The order of the button titles matters, because the handler takes
// index 0 as consent: PROMOTE has to stay first.
void VQX3SelectedParticipantsContextMenuController::showPromoteConfirmAlert(const Participants& participants) {
    std::weak_ptr<VQX3SelectedParticipantsContextMenuController> weakSelf = weak_from_this();
    m_alerts.showAlertWithMessage(
        cocoaFormat(
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteMultipleToPresenter.confirmation.message",
                                "Promote %d participants to Presenter?"),
            int(participants.size())),
        VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.accept", "PROMOTE"),
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.decline",
                                "CANCEL")},
        VQX3ConferenceWindowIdentifier, [weakSelf, participants](qint64 index) {
            // The question can outlast the controller, so the pointer is locked when the answer
            // comes and not before.
            auto self = weakSelf.lock();
            if (index == 0 && self) {
                self->promoteToPresenter(participants);
            }
        });
}

// The number in the question is the size of the list passed in. Who can really be demoted is
// decided in changePresenters after the answer.
void VQX3SelectedParticipantsContextMenuController::showDemoteConfirmAlert(const Participants& participants) {
    std::weak_ptr<VQX3SelectedParticipantsContextMenuController> weakSelf = weak_from_this();
    m_alerts.showAlertWithMessage(
        cocoaFormat(
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demoteMultipleFromPresenter.confirmation.message",
                                "Demote %d participants from Presenter?"),
            int(participants.size())),
        VQX3AlertImageType::None,
        QStringList{
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.demoteFromModerator.confirmation.accept", "DEMOTE"),
            VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.promoteToModerator.confirmation.decline",
                                "CANCEL")},
        VQX3ConferenceWindowIdentifier, [weakSelf, participants](qint64 index) {
            auto self = weakSelf.lock();
            if (index == 0 && self) {
                self->demoteFromPresenter(participants);
            }
        });
}

// Acts without asking; the menu gets here through showPromoteConfirmAlert.
void VQX3SelectedParticipantsContextMenuController::promoteToPresenter(const Participants& participants) {
    changePresenters(participants, true);
}

void VQX3SelectedParticipantsContextMenuController::demoteFromPresenter(const Participants& participants) {
    changePresenters(participants, false);
}

// Sends one request for each participant whose capability allows it and gathers the outcomes in a
// shared Pass, so several failures lead to one alert. Suppose A may be promoted, B is already a
// presenter without the capability, and C is refused: one request goes out for A, B causes a
// warning, C marks the pass as failed, and the alert appears once A's answer is in.
void VQX3SelectedParticipantsContextMenuController::changePresenters(const Participants& participants, bool promote) {
    VQX3Log::debug(promote ? "[%@] [VQX3] Promote to presenter - multiple participants to presenter"
                           : "[%@] [VQX3] Demote from presenter - multiple presenters to participants",
                   ClassName);
    // The outcome of one pass: the summary waits for the last answer.
    struct Pass {
        // Requests sent and not yet answered.
        int outstanding = 0;
        bool failed = false;
        // True once the loop has visited everyone. Without it, a completion that runs inside its
        // own request would find nothing outstanding and show the summary before the remaining
        // participants were asked.
        bool finished = false;
        bool promote = true;
        VQX3AlertHandler* alerts = nullptr;
        void conclude() {
            // A pass without failures ends quietly, with its successes in the log alone.
            if (!finished || outstanding > 0 || !failed) {
                return;
            }
            // Cleared before the alert is shown, so a further call to conclude can't show it a
            // second time.
            failed = false;
            alerts->showAlertWithMessage(
                promote ? VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.multi.promoteToPresenter.failMessage",
                                              "Some participants could not be promoted to presenter")
                        : VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.multi.demote.failMessage",
                                              "Some participants could not be demoted"),
                VQX3AlertImageType::Caution, VQX3AlertButtonType::Ok);
        }
    };
    // Shared between this call and the completions, which may run after it has returned.
    auto pass = std::make_shared<Pass>();
    pass->promote = promote;
    pass->alerts = &m_alerts;
    std::weak_ptr<VQX3SelectedParticipantsContextMenuController> weakSelf = weak_from_this();
    for (const auto& p : participants) {
        auto capability = promote ? p->assignAsPresenterCapability() : p->unassignAsPresenterCapability();
        if (allowed(capability)) {
            // Counted before the request goes out, so a completion that runs at once brings the
            // count back to zero and not below it.
            ++pass->outstanding;
            auto completion = [weakSelf, pass, promote](const std::optional<Error>& error) {
                // Comes before the test of the controller, so the count stays right for answers
                // that are otherwise ignored.
                --pass->outstanding;
                if (!weakSelf.lock()) {
                    return;
                }
                if (error) {
                    VQX3Log::error(promote ? "[%@] [VQX3] Promote to presenter - Failed with error: %@"
                                           : "[%@] [VQX3] Demote from presenter - Failed with error: %@",
                                   ClassName, error->localizedDescription());
                    pass->failed = true;
                } else {
                    VQX3Log::debug(promote ? "[%@] [VQX3] Promote to presenter -  success"
                                           : "[%@] [VQX3] Demote from presenter -  success",
                                   ClassName);
                }
                pass->conclude();
            };
            promote ? p->assignAsPresenterWithCompletionHandler(completion)
                    : p->unassignAsPresenterWithCompletionHandler(completion);
        } else if (promote && p->isPresenter()) {
            // Someone who already has the wanted role is no failure, so this branch and the next
            // leave the summary alone.
            VQX3Log::warn("[%@] [VQX3] Promote to presenter - Participant is already presenter", ClassName);
        } else if (!promote && !p->isPresenter()) {
            VQX3Log::warn("[%@] [VQX3] Demote from presenter - Participant is not presenter", ClassName);
        } else {
            VQX3Log::debug(promote ? "[%@] [VQX3] Promote to presenter - assignAsPresenterCapability not allowed. "
                                     "Reason: %lu"
                                   : "[%@] [VQX3] Demote from presenter - unassignAsPresenterCapability not allowed. "
                                     "Reason: %lu",
                           ClassName, reasonOf(capability));
            // A refusal counts like a failed request, so the summary appears even if no request
            // was sent at all.
            pass->failed = true;
        }
    }
    // Has to follow the loop. If nothing is outstanding, conclude reports here; if requests are
    // still open, it returns and the last completion reports.
    pass->finished = true;
    pass->conclude();
}

// Asks once for the whole group and then removes the participants one by one.
void VQX3SelectedParticipantsContextMenuController::confirmDrop(const Participants& participants) {
    // The message counts those the drop reaches; the local user and participants still
    // connecting are left out of both.
    const auto droppable = droppableParticipants(participants);
    std::weak_ptr<VQX3SelectedParticipantsContextMenuController> weakSelf = weak_from_this();
    m_alerts.showAlertWithTitle(
        QString(),
        cocoaFormat(VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.drop.confirmation.message",
                                        "Do you want to drop %d participants from Meeting?"),
                    int(droppable.size())),
        QStringList{
            VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.drop.confirmation.accept", "DROP"),
            VQX3LocalizedString("VQX3Common.Cancel", "Cancel")},
        VQX3ConferenceWindowIdentifier, QString(), [weakSelf, droppable](qint64 index) {
            auto self = weakSelf.lock();
            if (index != 0 || !self) {
                return;
            }
            // May be null, but then droppableParticipants returns an empty list and the loop that
            // uses the pointer has nothing to visit.
            auto conference = self->conference();
            // Filtered a second time because participants may have left, or the permission may
            // have been withdrawn, while the question was open. The filter starts from the
            // confirmed list, so nobody is added whom the question didn't count.
            for (const auto& p : self->droppableParticipants(droppable)) {
                conference->removeParticipant(p, [weakSelf](const std::optional<Error>& error) {
                    auto self = weakSelf.lock();
                    if (!self) {
                        return;
                    }
                    if (error) {
                        VQX3Log::error("[%@] remove participant error: %@", ClassName, error->localizedDescription());
                        // Each failed removal is reported by itself, unlike the presenter changes
                        // with their single summary.
                        self->m_alerts.handleError(*error);
                    } else {
                        VQX3Log::debug("[%@] participant dropped successfully", ClassName);
                    }
                });
            }
        });
}
