#pragma once

#include "KXContactTypes.h"

#include "Platform/Foundation/Error.h"

#include <QList>

#include <memory>

class KXContact;
class KXContactGroup;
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
    // Contacts that came into, or left, the service's merged list (after the data sets
    // reported them).
    virtual void contactServiceDidAddContacts(const std::shared_ptr<KXContactService>&,
                                              const QList<std::shared_ptr<KXContact>>&) {}
    virtual void contactServiceDidDeleteContacts(const std::shared_ptr<KXContactService>&,
                                                 const QList<std::shared_ptr<KXContact>>&) {}
    // Groups that came to or left the server after the first list of them.
    virtual void contactServiceDidAddContactGroups(const std::shared_ptr<KXContactService>&,
                                                   const QList<std::shared_ptr<KXContactGroup>>&) {}
    virtual void contactServiceDidDeleteContactGroups(const std::shared_ptr<KXContactService>&,
                                                      const QList<std::shared_ptr<KXContactGroup>>&) {}
    virtual void contactServiceLoadContactGroupsFailedWithErrorForSource(const std::shared_ptr<KXContactService>&,
                                                                         const Error&, KXContactSourceType) {}
};
