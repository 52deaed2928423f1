#pragma once

#include "KXContactTypes.h"

#include "Platform/Foundation/Error.h"

#include <memory>

class KXContactService;

// What the contact service reports, later on the main thread.
class KXContactServiceDelegate {
public:
    virtual ~KXContactServiceDelegate() = default;
    virtual void contactServiceAvailable(const std::shared_ptr<KXContactService>&) {}
    virtual void contactServiceUnavailable(const std::shared_ptr<KXContactService>&) {}
    virtual void contactServiceProviderForSourceTypeDidFailWithError(const std::shared_ptr<KXContactService>&,
                                                                     KXContactSourceType, const Error&) {}
    virtual void contactServiceDidReloadData(const std::shared_ptr<KXContactService>&) {}
    virtual void contactServiceDidChangeCapabilities(const std::shared_ptr<KXContactService>&) {}
    virtual void contactServiceLoadContactsCompleteForSource(const std::shared_ptr<KXContactService>&,
                                                             KXContactSourceType, bool /*doneLoadingAllSources*/) {}
    virtual void contactServiceLoadContactsFailedWithErrorForSource(const std::shared_ptr<KXContactService>&,
                                                                    const Error&, KXContactSourceType,
                                                                    bool /*doneLoadingAllSources*/) {}
};
