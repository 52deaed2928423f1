#pragma once

#include "VQX3ConferenceMenuController.h"

#include "Sources/Toolkit/VQX3MenuNode.h"

#include <QRect>

#include <functional>

class KXActiveParticipant;
class VQX3AlertHandler;
class VQX3CallSession;

inline const QString VQX3AutomationConferenceParticipantMenuParticipantNameIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuParticipantNameIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuMuteIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuMuteIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuPromoteToModeratorIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuPromoteToModeratorIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuPromoteToPresenterIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuPromoteToPresenterIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuPromoteToLecturerIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuPromoteToLecturerIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuBlockVideoIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuBlockVideoIdentifier");
inline const QString VQX3AutomationConferenceParticipantMenuBlockFromCallVideoIdentifier =
    QStringLiteral("VQX3AutomationConferenceParticipantMenuBlockFromCallVideoIdentifier");

// The menu of one roster participant: mute, roles, video, hands, camera control and
// drop for a connected participant, admission for a connecting one. Role changes to
// moderator and presenter are confirmed first; the confirmation acts on the
// participant and role it asked about, whatever the menu showed since.
class VQX3SingleParticipantContextMenuController
    : public VQX3ConferenceMenuController,
      public std::enable_shared_from_this<VQX3SingleParticipantContextMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3SingleParticipantContextMenuController");
    inline static const QString WindowIdentifier =
        QStringLiteral("VQX3AutomationConferenceParticipantMenuWindowIdentifier");
    enum Role : qint64 { Moderator = 0, Presenter = 1, Lecturer = 2 };
    // Opens the far-end camera window of the call with the participant chosen.
    using CameraControlOpener =
        std::function<void(const std::shared_ptr<VQX3CallSession>&, const std::shared_ptr<KXActiveParticipant>&)>;

    // Confirmations and failures show on the given alert presenter.
    explicit VQX3SingleParticipantContextMenuController(VQX3AlertHandler& alerts);

    VQX3MenuWindow* menuWindowForParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                                             const std::shared_ptr<VQX3CallSession>& callSession);
    std::shared_ptr<VQX3MenuNode> participantContextMenuNode();
    bool containsEnabledMenuItemForParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                                               const std::shared_ptr<VQX3CallSession>& callSession);
    void updateMenu() override;

    std::shared_ptr<VQX3MenuNode>
    singleParticipantMenuNodeForParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                                            const std::shared_ptr<VQX3CallSession>& callSession);
    std::shared_ptr<VQX3MenuNode>
    singleParticipantMenuNodeForConnectingParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                                                      const std::shared_ptr<VQX3CallSession>& callSession);

    void showPromoteConfirmAlertTo(const std::shared_ptr<KXActiveParticipant>& participant, qint64 role);
    void showDemoteConfirmAlertFrom(const std::shared_ptr<KXActiveParticipant>& participant, qint64 role);
    qint64 clickedMenuType() const { return m_clickedMenuType; }
    std::shared_ptr<KXActiveParticipant> participant() const { return m_participant.lock(); }
    std::shared_ptr<VQX3CallSession> callSession() const { return m_callSession; }

    static void setCameraControlOpener(CameraControlOpener opener);
    // Shows the callback-number popover of presentation-only mode next to the rectangle
    // of the view, with the description, and hands over the number the user calls; the
    // popover's owner is answered. Installed by the program (the popover is the
    // meetings' own).
    using CallbackPopoverShower = std::function<std::shared_ptr<QObject>(
        const QString& description, const QRect& rect, QWidget* view, std::function<void(const QString&)> call)>;
    static void setCallbackPopoverShower(CallbackPopoverShower shower);

    std::shared_ptr<VQX3MenuNode>
    presentationOnlyModeParticipantMenuNodeForParticipant(const std::shared_ptr<KXActiveParticipant>& participant,
                                                          const std::shared_ptr<VQX3CallSession>& callSession);
    // "Automatic Callback": the popover asks for the number to call back.
    void automaticCallbackAction();
    std::shared_ptr<QObject> automaticCallbackViewController() const { return m_automaticCallbackViewController; }
    // The popover's call: the number is dialled into the conference.
    void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number);

    // The role changes, each on the participant given.
    void promoteToModerator(const std::shared_ptr<KXActiveParticipant>& participant);
    void promoteToPresenter(const std::shared_ptr<KXActiveParticipant>& participant);
    void demoteFromPresenter(const std::shared_ptr<KXActiveParticipant>& participant);
    void promoteToLecturer(const std::shared_ptr<KXActiveParticipant>& participant);
    void demoteFromLecturer(const std::shared_ptr<KXActiveParticipant>& participant);

private:
    std::shared_ptr<VQX3MenuNode> treeFor(const std::shared_ptr<KXActiveParticipant>& participant,
                                          const std::shared_ptr<VQX3CallSession>& callSession);
    void audioAction(const std::shared_ptr<KXActiveParticipant>& participant);
    void videoAction(const std::shared_ptr<KXActiveParticipant>& participant);
    void moderatorClick(const std::shared_ptr<KXActiveParticipant>& participant);
    void presenterClick(const std::shared_ptr<KXActiveParticipant>& participant);
    void lecturerClick(const std::shared_ptr<KXActiveParticipant>& participant);
    void ownHandAction(const std::shared_ptr<KXActiveParticipant>& participant);
    void dropAction(const std::shared_ptr<KXActiveParticipant>& participant);
    void admission(const std::shared_ptr<KXActiveParticipant>& participant, bool admit);
    VQX3MenuNode::ClickHandler clickHandler(
        const std::shared_ptr<KXActiveParticipant>& participant,
        void (VQX3SingleParticipantContextMenuController::*action)(const std::shared_ptr<KXActiveParticipant>&));
    void appendHandEntry(QList<std::shared_ptr<VQX3MenuNode>>& children,
                         const std::shared_ptr<KXActiveParticipant>& participant,
                         const std::shared_ptr<VQX3CallSession>& callSession);
    void appendDropEntry(QList<std::shared_ptr<VQX3MenuNode>>& children,
                         const std::shared_ptr<KXActiveParticipant>& participant,
                         const std::shared_ptr<VQX3CallSession>& callSession);
    std::function<void(const std::optional<class Error>&)> logging(const QString& errorFormat,
                                                                   const QString& successFormat, bool showError);

    VQX3AlertHandler& m_alerts;
    std::weak_ptr<KXActiveParticipant> m_participant;
    std::shared_ptr<VQX3CallSession> m_callSession;
    qint64 m_clickedMenuType = Moderator;
    std::shared_ptr<QObject> m_automaticCallbackViewController;
};
