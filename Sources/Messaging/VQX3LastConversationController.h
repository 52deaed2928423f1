#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3Contact;
class VQX3MessagingConversation;
class VQX3QIBMessagingManager;

// Told which conversation with the contact was found (or nothing).
class VQX3LastConversationControllerDelegate {
public:
    virtual ~VQX3LastConversationControllerDelegate() = default;
    virtual void lastConversationDidUpdate(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
};

// Which existing one-to-one conversation with a contact to show or continue: a draft
// with the contact first, else the last of the contact's active conversations in which
// the contact's messaging address is still an active participant. It keeps no
// conversations; each lookup asks the signed-in user's messaging manager.
class VQX3LastConversationController : public std::enable_shared_from_this<VQX3LastConversationController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LastConversationController");
    using CompletionHandler = std::function<void(const std::shared_ptr<VQX3MessagingConversation>&)>;
    // The signed-in user's messaging manager of the moment (nullptr while signed out).
    using MessagingManagerSource = std::function<std::shared_ptr<VQX3QIBMessagingManager>()>;

    // initWithContact:
    VQX3LastConversationController(std::shared_ptr<VQX3Contact> contact, MessagingManagerSource messagingManager);

    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    // The address to match and to start a new conversation with; the contact's first
    // messaging address when none was set at the first lookup.
    QString messagingAddress() const { return m_messagingAddress.value_or(QString()); }
    void setMessagingAddress(const QString& address) { m_messagingAddress = address; }
    unsigned providerType() const { return m_providerType; }
    void setProviderType(unsigned providerType) { m_providerType = providerType; }
    void setDelegate(std::weak_ptr<VQX3LastConversationControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // The signed-in user's messaging manager, asked anew every time.
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;
    // How the log names the controller: its class and address.
    QString description() const;

    void updateLastConversation();
    // Opens the answer in the messaging window, or a new conversation with the
    // messaging address when there is none.
    void openLastConversation();
    void updateConversationWithCompletionHandler(CompletionHandler completionHandler);

private:
    void tellDelegate(const std::shared_ptr<VQX3MessagingConversation>& conversation);

    const std::shared_ptr<VQX3Contact> m_contact;
    const MessagingManagerSource m_messagingManager;
    std::optional<QString> m_messagingAddress;
    unsigned m_providerType = 0;
    std::weak_ptr<VQX3LastConversationControllerDelegate> m_delegate;
};
