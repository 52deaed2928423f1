#pragma once

#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Collaboration/VQX3CollaborationSession.h"

class VQX3Container;
class VQX3EWSProvider;

// The signed-in user's session: the one way the libraries reach the user's managers.
// The application makes it over its object graph before the libraries install their
// answers, hands it to each library's install() (each sees the part of its own layer),
// and the libraries hand what they take from it into the constructors of what they
// make. The managers are made in the object graph's order at their first use, as they
// were before; the session never keeps the graph alive, so once it is gone every
// manager answers nullptr.
class VQX3UserSession final : public VQX3CallHistorySession, public VQX3CollaborationSession {
public:
    explicit VQX3UserSession(std::weak_ptr<VQX3Container> container);

    std::shared_ptr<VQX3CallSessionManager> callSessionManager() override;
    std::shared_ptr<VQX3ConnectionManager> connectionManager() override;
    std::shared_ptr<VQX3Devices> devices() override;
    std::shared_ptr<VQX3ContactsManager> contactsManager() override;
    std::shared_ptr<VQX3CloudManager> cloudManager() override;
    std::shared_ptr<VQX3OAuthManager> oAuthManager() override;
    std::shared_ptr<VQXLClient> client() override;
    std::shared_ptr<VQX3WindowManager> windowManager() override;
    std::shared_ptr<VQX3MainWindowController> mainWindowController() override;
    std::shared_ptr<VQX3ConfigFactory> configFactory() override;
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() override;
    std::shared_ptr<VQX3EWSProvider> meetingsManager() override;
    std::shared_ptr<VQX3CollaborationManager> collaborationManager() override;

private:
    template <class T>
    std::shared_ptr<T> component() const;
    const std::weak_ptr<VQX3Container> m_container;
};
