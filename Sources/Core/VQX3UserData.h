#pragma once

#include <memory>

class VQXLUserData;

// The one user data handed to the client library at every initialisation and to the
// connection manager at every sign-in.
class VQX3UserData {
public:
    static std::shared_ptr<VQXLUserData> sharedInstance();
};
