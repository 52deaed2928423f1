#include "VQX3UserSignIn.h"

#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"

#include <utility>

VQX3UserSignIn::VQX3UserSignIn(std::shared_ptr<KXUser> user, std::shared_ptr<void> delegates)
    : m_user(std::move(user)), m_delegates(std::move(delegates)) {}

VQX3UserSignIn::~VQX3UserSignIn() { end(); }

void VQX3UserSignIn::setContactsManager(std::shared_ptr<VQX3ContactsManager> manager) {
    m_contactsManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setSharedControlManager(std::shared_ptr<VQX3SharedControlManager> manager) {
    m_sharedControlManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setPresenceManager(std::shared_ptr<VQX3PresenceManager> manager) {
    m_presenceManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setVoiceMailManager(std::shared_ptr<VQX3VoiceMailManager> manager) {
    m_voiceMailManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setCallLogsManager(std::shared_ptr<VQX3CallLogsManager> manager) {
    m_callLogsManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setMessagingManager(std::shared_ptr<VQX3QIBMessagingManager> manager) {
    m_messagingManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::setMeetingsManager(std::shared_ptr<VQX3EWSProvider> manager) {
    m_meetingsManager = m_ended ? nullptr : std::move(manager);
}

void VQX3UserSignIn::end() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_user) {
        m_user->setRegistrationDelegate({});
        m_user->setExternalAppInterfaceDelegate({});
        m_user->setUserAdminDelegate({});
    }
    m_delegates.reset();
    // The meetings were started last; a stop still going keeps them until it completes.
    m_meetingsManager.reset();
    if (const auto messaging = std::exchange(m_messagingManager, nullptr)) {
        VQX3ConnectionHosts::messaging().endMessagingManager(messaging);
    }
    if (const auto history = std::exchange(m_callLogsManager, nullptr)) {
        VQX3ConnectionHosts::callLog().endCallLogsManager(history);
    }
    m_voiceMailManager.reset();
    if (const auto presence = std::exchange(m_presenceManager, nullptr)) {
        VQX3ConnectionHosts::presence().cleanUpPresenceManager(presence);
    }
    // The desk-phone mode stays in the preferences for the next sign-in's manager.
    m_sharedControlManager.reset();
    // The contact list was made first and goes last; the logout's completion has let the
    // user's contact service go before (the connection manager's step).
    m_contactsManager.reset();
    m_user.reset();
}
