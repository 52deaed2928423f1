#pragma once

#include "VQX3ConferenceMenuController.h"

#include <QList>

class KXActiveParticipant;
class KXConference;
class VQX3AlertHandler;
class VQX3ConferenceWindowController;

// The menu of several selected roster participants: presenters, mute, unmute, block,
// unblock, both together and drop. Each entry acts, in one pass, on the participants
// whose own capability allows it and skips the others with a log line.
class VQX3SelectedParticipantsContextMenuController
    : public VQX3ConferenceMenuController,
      public std::enable_shared_from_this<VQX3SelectedParticipantsContextMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SelectedParticipantsContextMenuController");
    inline static const QString WindowIdentifier =
        QStringLiteral("VQX3AutomationConferenceSelectedParticipantsMenuWindowIdentifier");
    using Participants = QList<std::shared_ptr<KXActiveParticipant>>;

    // Confirmations and failures show on the given alert presenter.
    VQX3SelectedParticipantsContextMenuController(std::weak_ptr<KXConference> conference, VQX3AlertHandler& alerts);

    std::shared_ptr<KXConference> conference() const { return m_conference.lock(); }
    Participants selectedParticipants() const { return m_selectedParticipants; }
    void setSelectedParticipants(const Participants& participants) { m_selectedParticipants = participants; }

    // The roster's conference window; the menu itself does not use it.
    std::shared_ptr<VQX3ConferenceWindowController> parentWindowController() const {
        return m_parentWindowController.lock();
    }
    void setParentWindowController(const std::shared_ptr<VQX3ConferenceWindowController>& controller) {
        m_parentWindowController = controller;
    }

    // The "Presenters" entry: enabled while moderation is allowed and someone can be
    // promoted or demoted, ticked when every one is a presenter, and whether its click
    // asks to demote rather than to promote.
    struct PresenterEntry {
        bool enabled = false;
        bool ticked = false;
        bool demotes = false;
    };
    static PresenterEntry presenterEntry(bool moderation, bool allPresenters, bool canPromote, bool canDemote);

    VQX3MenuWindow* menuWindow();
    std::shared_ptr<VQX3MenuNode> selectedParticipantsMenuNodeForParticipants(const Participants& participants);
    bool containsEnabledMenuItemForParticipants(const Participants& participants);
    void updateMenu() override;

    void showPromoteConfirmAlert(const Participants& participants);
    void showDemoteConfirmAlert(const Participants& participants);
    // One summary alert once every answer is in, when any participant was refused or failed.
    void promoteToPresenter(const Participants& participants);
    void demoteFromPresenter(const Participants& participants);
    // The participants of the array that a drop would reach.
    Participants droppableParticipants(const Participants& participants) const;

private:
    void changePresenters(const Participants& participants, bool promote);
    void confirmDrop(const Participants& participants);

    std::weak_ptr<KXConference> m_conference;
    VQX3AlertHandler& m_alerts;
    Participants m_selectedParticipants;
    std::weak_ptr<VQX3ConferenceWindowController> m_parentWindowController;
};
