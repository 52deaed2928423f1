#pragma once

#include <memory>

class VQX3ConfigFactory;
class VQXLClient;
class VQX3ErrorPosting;
class VQX3MessagingAddressValidation;

// The signed-in user's session as the contact list sees it: the client library whose
// configuration data names the user and says where to search, and the user's
// configuration (display and sort order, the local contacts switch). Both are asked at
// each use; either is nullptr where there is none (a test's), and the list then reads
// the defaults.
class VQX3ContactsSession {
public:
    virtual ~VQX3ContactsSession() = default;
    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual std::shared_ptr<VQX3ConfigFactory> configFactory() = 0;
    // Where the list posts its service's problems (the process's error centre).
    virtual VQX3ErrorPosting& errorPosts() = 0;
    // The messaging side of the user's sign-in, which checks the contacts' messaging
    // addresses: the messaging manager's, asked anew each time (nullptr while there is
    // none).
    virtual std::shared_ptr<VQX3MessagingAddressValidation> messagingAddressValidation() = 0;
};
