#pragma once

#include <QString>

#include <memory>

class KXUser;

// Another application (a headset vendor's, for instance) registered with or left
// the SDK on this machine; called on the main thread.
class KXUserExternalAppInterfaceDelegate {
public:
    virtual ~KXUserExternalAppInterfaceDelegate() = default;
    virtual void userDidRegisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString&) {}
    virtual void userDidUnregisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString&) {}
};
