#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQX3Contact;
class VQX3MenuNode;

// The menu of one person's phone numbers for tap to call: a click calls the number
// (with video when allowed), or, for a row of the participant list, chooses it.
class VQX3Tap2CallContextMenuController : public std::enable_shared_from_this<VQX3Tap2CallContextMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Tap2CallContextMenuController");
    inline static const QString NodeAutomationIdentifier =
        QStringLiteral("VQX3AutomationQIBTapToCallContactMenuNodeIdentifier");
    inline static const QString DidCloseMenuNotification =
        QStringLiteral("VQX3CallsNumbersListDidCloseMenuNotification");
    static constexpr qint64 MenuNodeType = 13;
    static constexpr qint64 CallOriginationConversation = 10;

    // How calls are placed: the call session manager of the container unless replaced.
    struct CallStarter {
        std::function<void(const QString& number)> audio;
        std::function<void(const QString& number)> video;
    };
    static void setCallStarter(CallStarter starter);

    // The numbers of a contact (its call endpoints) or of a participant.
    void setContact(const std::shared_ptr<VQX3Contact>& contact);
    void setPhoneEndpoints(const QList<VQX3ContactEndpoint>& endpoints) { m_endpoints = endpoints; }
    QList<VQX3ContactEndpoint> phoneEndpoints() const { return m_endpoints; }
    void setVideoCallAllowed(bool allowed) { m_videoCallAllowed = allowed; }
    bool videoCallAllowed() const { return m_videoCallAllowed; }
    void setHiddenCallImage(bool hidden) { m_hiddenCallImage = hidden; }
    // A row of the participant list: a click hands it the number instead of calling.
    void setRowNumberChooser(std::function<void(const QString& number)> chooser) { m_rowChooser = std::move(chooser); }

    // The menu tree: one node per number, the preferred one marked, a separator under
    // the last.
    std::shared_ptr<VQX3MenuNode> contactMenuNode();
    void makeAudioCall(const QString& number);
    void makeVideoCall(const QString& number);
    // The menu closed.
    void menuDidClose();

private:
    void clicked(const QString& number);

    QList<VQX3ContactEndpoint> m_endpoints;
    bool m_videoCallAllowed = false;
    bool m_hiddenCallImage = false;
    std::function<void(const QString&)> m_rowChooser;
};
