#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class VQX3CallsSession;
class VQX3Contact;
class VQX3MenuNode;
class VQX3MenuWindow;
class VQX3MessagingParticipant;

inline const QString VQX3AutomationTap2CallContextMenuWindowIdentifier =
    QStringLiteral("VQX3AutomationTap2CallContextMenuWindowIdentifier");

// The menu of one person's phone numbers for tap to call: a click calls the number
// (with video when allowed), or, for a row of the participant list, chooses it.
class VQX3Tap2CallContextMenuController : public VQX3MenuFlowControlerDelegate,
                                          public std::enable_shared_from_this<VQX3Tap2CallContextMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Tap2CallContextMenuController");
    inline static const QString NodeAutomationIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallContactMenuNodeIdentifier");
    inline static const QString DidCloseMenuNotification =
        QStringLiteral("VQX3CallsNumbersListDidCloseMenuNotification");
    static constexpr qint64 MenuNodeType = 13;
    static constexpr qint64 CallOriginationConversation = 10;
    static constexpr double MenuWidth = 220;

    // The numbers are called through the call sessions of `session` (non-null).
    explicit VQX3Tap2CallContextMenuController(std::shared_ptr<VQX3CallsSession> session);

    // How calls are placed: the session's call session manager unless replaced.
    struct CallStarter {
        std::function<void(const QString& number)> audio;
        std::function<void(const QString& number)> video;
    };
    static void setCallStarter(CallStarter starter);

    // The numbers of a contact (its call endpoints) or of a participant.
    ~VQX3Tap2CallContextMenuController() override;

    void setContact(const std::shared_ptr<VQX3Contact>& contact);
    // A conversation's participant: its phone endpoints (its contact's, or its own).
    void setParticipant(const std::shared_ptr<VQX3MessagingParticipant>& participant);
    void setPhoneEndpoints(const QList<VQX3ContactEndpoint>& endpoints) { m_endpoints = endpoints; }
    QList<VQX3ContactEndpoint> phoneEndpoints() const { return m_endpoints; }
    void setVideoCallAllowed(bool allowed) { m_videoCallAllowed = allowed; }
    bool videoCallAllowed() const { return m_videoCallAllowed; }
    void setHiddenCallImage(bool hidden) { m_hiddenCallImage = hidden; }
    // A row of the participant list: a click hands it the number instead of calling.
    void setRowNumberChooser(std::function<void(const QString& number)> chooser) { m_rowChooser = std::move(chooser); }
    bool hiddenCallImage() const { return m_hiddenCallImage; }
    // Run each time the menu closes.
    void setMenuDidCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // The menu tree: one node per number, the preferred one marked, a separator under
    // the last.
    std::shared_ptr<VQX3MenuNode> contactMenuNode();
    void makeAudioCall(const QString& number) const;
    void makeVideoCall(const QString& number) const;
    // The menu window: made with a new flow controller on first use; while it exists,
    // only its items are refreshed. The caller places and shows it.
    VQX3MenuWindow* menuWindow();
    bool isMenuOpen() const { return m_menuOpen; }
    void setMenuOpen(bool open);
    void closeMenu();
    // The menu closed: the window is dropped.
    void menuDidClose() override;

private:
    void clicked(const QString& number);

    const std::shared_ptr<VQX3CallsSession> m_session;
    QList<VQX3ContactEndpoint> m_endpoints;
    bool m_videoCallAllowed = false;
    bool m_hiddenCallImage = false;
    std::function<void(const QString&)> m_rowChooser;
    std::function<void()> m_closeHandler;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_window;
    bool m_menuOpen = false;
};
