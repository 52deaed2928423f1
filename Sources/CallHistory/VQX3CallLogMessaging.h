#pragma once

#include "Platform/Foundation/Error.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3Contact;

// One conversation with a history party, as the history screens list it.
struct VQX3CallLogConversation {
    QString conversationId;
    QDateTime latestEntryDate;
    QString title;
};

// How the history reaches messaging, which sits above it: messaging's neighbour installs
// these over the signed-in user's messaging manager. Without them nothing is offered.
namespace VQX3CallLogMessaging {

using ConversationsHandler =
    std::function<void(const QList<VQX3CallLogConversation>& conversations, const std::optional<Error>& error)>;

// What the history asks of messaging. These answers are the neutral ones (nothing
// enabled or available, no conversations, nothing opened); messaging installs its own.
class Hooks {
public:
    virtual ~Hooks() = default;
    // Whether the configuration enables any messaging provider (the message buttons
    // show only then).
    virtual bool isAnyMessagingProviderEnabled() const { return false; }
    // Whether messaging is available for at least one provider.
    virtual bool isMessagingAvailable() const { return false; }
    // The active conversations with the contact; answered later on the main thread.
    virtual void getAllConversationForContact(const std::shared_ptr<VQX3Contact>& contact,
                                              ConversationsHandler handler) const;
    // Opens the messaging window on a known conversation.
    virtual void openConversationWindowForConversationId(const QString& /*conversationId*/) const {}
    // Starts messaging with a contact's address on a provider (a new conversation where
    // the provider allows several with the same people, when asked to prefer one).
    virtual void startMessagingForProviderType(unsigned /*providerType*/, const QString& /*address*/,
                                               const std::shared_ptr<VQX3Contact>& /*contact*/,
                                               bool /*preferCreateNew*/) const {}
    // Starts a conversation with one address of a provider.
    virtual void createConversationForProviderType(unsigned /*providerType*/, const QString& /*address*/,
                                                   const std::shared_ptr<VQX3Contact>& /*contact*/) const {}
    // Opens the last conversation with the contact, or a new one with the address for
    // the provider when there is none. Answers what must stay alive until the lookup
    // has answered (the caller keeps it; the next request may replace it), none when
    // nothing was looked up. An earlier answer for the same contact is handed back and
    // reused.
    virtual std::shared_ptr<void> openLastConversation(const std::shared_ptr<VQX3Contact>& /*contact*/,
                                                       const QString& /*address*/, unsigned /*providerType*/,
                                                       const std::shared_ptr<void>& /*earlier*/) const {
        return nullptr;
    }
};

// Installs the answers until the shared instances are reset; none brings back the
// neutral ones.
void install(std::shared_ptr<Hooks> hooks);
const Hooks& hooks();
bool isMessagingAvailable();
bool isAnyMessagingProviderEnabled();

// The address a new conversation with the contact goes to: the contact's default
// messaging address; empty without one.
QString defaultMessagingAddress(const std::shared_ptr<VQX3Contact>& contact);
// The contact's messaging addresses for the provider: those found valid, or all of
// them while their validity is not known yet.
QStringList messagingAddressesForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned providerType = 0);
// Opens the last conversation with the contact, or starts one with the address (the
// contact's default messaging address when empty) when there is none. Nothing happens
// without messaging. The answer is the lookup in progress: keep it until it is done.
// The installed messaging makes a new lookup for each call (an earlier one is not reused).
[[nodiscard]] std::shared_ptr<void> openLastConversation(const std::shared_ptr<VQX3Contact>& contact,
                                                         const QString& address = QString(), unsigned providerType = 0,
                                                         const std::shared_ptr<void>& earlier = {});

} // namespace VQX3CallLogMessaging
