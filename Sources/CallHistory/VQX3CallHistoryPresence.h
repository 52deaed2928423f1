#pragma once

#include "Platform/Foundation/Notifications.h"

#include <memory>

class QObject;
class VQX3Contact;
class VQX3RoundImageView;

namespace VQX3CallHistoryPresence {

// Shows the contact's presence picture in the badge (hidden when there is none) and
// keeps it current while the returned token lives; the badge may go first.
std::unique_ptr<ObserverToken> showPresenceOfContact(const std::shared_ptr<VQX3Contact>& contact,
                                                     VQX3RoundImageView* badge, QObject* context);

// Shows the contact's picture in the avatar view and keeps it current (the picture may
// arrive later) while the returned token lives; the view may go first.
std::unique_ptr<ObserverToken> showAvatarOfContact(const std::shared_ptr<VQX3Contact>& contact,
                                                   VQX3RoundImageView* avatar, QObject* context);

} // namespace VQX3CallHistoryPresence
