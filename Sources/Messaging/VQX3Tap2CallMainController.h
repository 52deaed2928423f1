#pragma once

#include "VQX3Tap2CallMenuViewController.h"

#include "Sources/Toolkit/VQX3Popover.h"

#include <QPointer>
#include <QRectF>

#include <memory>

class VQX3CallsSession;
class ContactGroup;
class QWidget;
class VQX3Contact;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;
class VQX3Tap2CallContextMenuController;

inline const QString VQX3AutomationTap2CallPopoverIdentifier =
    QStringLiteral("VQX3AutomationTap2CallPopoverIdentifier");

// Tap to call from a conversation or a contact group: one remote person gets the menu
// of their numbers, several get the participant list in a popover, from which a
// conference starts.
class VQX3Tap2CallMainController : public VQX3PopoverDelegate,
                                   public std::enable_shared_from_this<VQX3Tap2CallMainController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Tap2CallMainController");
    inline static const QString PopoverIdentifier = QStringLiteral("VQX3Tap2CallPopover");

    // Calls go through the call sessions of `session` (non-null).
    static std::shared_ptr<VQX3Tap2CallMainController> create(std::shared_ptr<VQX3CallsSession> session);
    ~VQX3Tap2CallMainController() override;

    void showVideoCallMenu(bool video, bool rightClick, const std::shared_ptr<VQX3MessagingConversation>& conversation,
                           const QRectF& rect, QWidget* view);
    void showVideoCallMenu(bool video, bool rightClick, const std::shared_ptr<ContactGroup>& group, const QRectF& rect,
                           QWidget* view);
    // The one person (or none) and what the list shows otherwise: a conversation or a
    // group (at most one of them).
    struct Configuration {
        std::shared_ptr<VQX3MessagingConversation> conversation;
        std::shared_ptr<ContactGroup> group;
    };
    // The one person whose numbers the menu offers: a conversation's participant or a
    // group's member; neither when the list is shown.
    struct SingleParticipant {
        std::shared_ptr<VQX3MessagingParticipant> participant;
        std::shared_ptr<VQX3Contact> contact;
        bool isEmpty() const { return !participant && !contact; }
    };
    void showCallMenuWithVideo(bool video, bool rightClick, const SingleParticipant& single,
                               const Configuration& configuration, const QRectF& rect, QWidget* view);

    bool isMenuOpen() const;
    bool isOpen() const { return m_open; }
    void closePopover();
    void removeContactFromList(const std::shared_ptr<VQX3Contact>& contact);

    std::shared_ptr<VQX3Tap2CallContextMenuController> contextMenu() const { return m_contextMenu; }
    VQX3Tap2CallMenuViewController* tap2CallMenuController() const { return m_tap2CallMenuController; }
    VQX3Popover* tap2CallPopover() const { return m_tap2CallPopover.get(); }

    // VQX3PopoverDelegate
    void popoverDidOpen(VQX3Popover* popover) override;
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override;

private:
    explicit VQX3Tap2CallMainController(std::shared_ptr<VQX3CallsSession> session);

    bool m_open = false;
    const std::shared_ptr<VQX3CallsSession> m_session;
    std::shared_ptr<VQX3Tap2CallContextMenuController> m_contextMenu;
    QPointer<VQX3Tap2CallMenuViewController> m_tap2CallMenuController;
    std::unique_ptr<VQX3Popover> m_tap2CallPopover;
};
