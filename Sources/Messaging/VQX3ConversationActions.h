#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KXMessagingParticipant;
class VQX3Contact;
class VQX3MessagingConversation;

// The actions of a conversation that change it on the server: starting, leaving or
// giving up a draft, read marking, the last access, the subject and participants.
// Each checks the SDK capability first; completions hold the conversation weakly. The
// conversation derives from it.
class VQX3ConversationActions {
public:
    using AddParticipantsHandler = std::function<void(const QList<std::shared_ptr<KXMessagingParticipant>>& added,
                                                      const std::optional<Error>& error)>;
    // How an error of an action is shown (the alert handler unless told otherwise).
    static void setErrorPresenter(std::function<void(const Error&)> presenter);
    static void presentError(const Error& error);
    bool startAllowed() const;
    bool canChangeSubject() const;
    bool canAddParticipants() const;
    void startWithCompletionHandler(KXMessagingCompletion completion);
    // One read-marking request at a time, only with unread messages; after three
    // failures in a row shown to the user, further ones are only logged.
    void markAllContentAsRead();
    bool markingAllContentAsRead() const { return m_markingAllContentAsRead; }
    int numberOfRetriesAfterMarkAllReadError() const { return m_numberOfRetriesAfterMarkAllReadError; }
    void updateLastEntryTimeStamp();
    // Leaves on the server, showing a refusal; a draft is only given up here.
    void leaveConversation();
    void removeDraftConversation();
    void leaveConversationWithCompletion(std::function<void(const std::optional<Error>&)> completion);
    void changecConversationSubject(const QString& subject);
    // The cloud service adds the contacts one at a time; otherwise the addresses are
    // added in one request. An error is shown once and handed to the handler; when a
    // contact of several fails, the handler hears the first failure.
    void addParticipantsAddress(const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts);
    void addParticipantsWithAddresses(const QStringList& addresses, const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                      AddParticipantsHandler completion);
    void addParticipantsWithAddresses(const QStringList& addresses, AddParticipantsHandler completion);

protected:
    VQX3ConversationActions() = default;
    ~VQX3ConversationActions() = default;

    bool m_markingAllContentAsRead = false;
    int m_numberOfRetriesAfterMarkAllReadError = 0;

private:
    VQX3MessagingConversation& conversationFace();
    const VQX3MessagingConversation& conversationFace() const;

    void recursivelyAddParticipantsWithMutableRemainingContacts(QList<std::shared_ptr<VQX3Contact>> remaining,
                                                                QList<std::shared_ptr<KXMessagingParticipant>> added,
                                                                std::optional<Error> firstError,
                                                                AddParticipantsHandler completion);
};
