#include "VQX3UserSignIn.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"

#include <utility>

VQX3UserSignIn::VQX3UserSignIn(std::shared_ptr<KXUser> user, std::shared_ptr<void> delegates)
    : m_user(std::move(user)), m_delegates(std::move(delegates)) {}

VQX3UserSignIn::~VQX3UserSignIn() { end(); }

void VQX3UserSignIn::setPresenceManager(std::shared_ptr<VQX3PresenceManager> manager) {
    m_presenceManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setMessagingManager(std::shared_ptr<VQX3QIBMessagingManager> manager) {
    m_messagingManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::clearDelegates() {
    if (std::exchange(m_delegatesCleared, true)) {
        return;
    }
    if (m_user) {
        m_user->setRegistrationDelegate({});
        m_user->setExternalAppInterfaceDelegate({});
        m_user->setUserAdminDelegate({});
    }
}

void VQX3UserSignIn::cleanUpManagers() {
    if (std::exchange(m_cleanedUp, true)) {
        return;
    }
    VQX3ConnectionHosts::messaging().endMessagingManager(m_messagingManager);
    VQX3ConnectionHosts::presence().cleanUpPresenceManager(m_presenceManager);
}

void VQX3UserSignIn::end() {
    if (std::exchange(m_ended, true)) {
        return;
    }
    clearDelegates();
    cleanUpManagers();
    m_delegates.reset();
    m_messagingManager.reset();
    m_presenceManager.reset();
    m_user.reset();
}
