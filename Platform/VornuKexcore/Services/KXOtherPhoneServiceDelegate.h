#pragma once

#include <memory>

class KXOtherPhoneService;

class KXOtherPhoneServiceDelegate {
public:
    virtual ~KXOtherPhoneServiceDelegate() = default;
    virtual void otherPhoneServiceDidActivate(const std::shared_ptr<KXOtherPhoneService>&) {}
    virtual void otherPhoneServiceDidDeactivate(const std::shared_ptr<KXOtherPhoneService>&) {}
};
