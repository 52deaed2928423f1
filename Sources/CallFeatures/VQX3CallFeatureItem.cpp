/*
 * Builds the panel's row models and supplies the behaviour they share. The factories choose the
 * concrete class, and madeFor then attaches the manager through which the item later finds the
 * feature service. Subclasses use observe to follow notifications and tellDelegateToUpdate to
 * refresh their row. The action methods here are fallbacks for items that do not override them:
 * they log the call and, where there is a completion, report failure through it.
 */
#include "VQX3CallFeatureItem.h"

#include "VQX3AutodialCallFeatureItem.h"
#include "VQX3AutomaticCallbackFeatureItem.h"
#include "VQX3BusyIndicatorCallFeatureItem.h"
#include "VQX3CallFeatureItemViewDelegate.h"
#include "VQX3CallFeatureManager.h"
#include "VQX3DirectedPickupCallFeatureItem.h"
#include "VQX3ExtendedPickupCallFeatureItem.h"
#include "VQX3HuntGroupCallFeatureItem.h"
#include "VQX3PickupCallFeatureItem.h"
#include "VQX3UnparkCallFeatureItem.h"

#include "Platform/KXU/VQX3Log.h"

std::shared_ptr<VQX3CallFeatureItem>
VQX3CallFeatureItem::madeFor(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                             std::shared_ptr<VQX3CallFeatureItem> item) {
    if (item) {
        // The manager is attached only after the item has been built, so callFeatureManager yields
        // null while a constructor or create function is still running. The reference is weak, so
        // an item does not keep the manager alive.
        item->m_manager = manager;
    }
    return item;
}

std::shared_ptr<VQX3CallFeatureItem>
VQX3CallFeatureItem::callFeatureItemWithType(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                             qint64 featureType) {
    std::shared_ptr<VQX3CallFeatureItem> item;
    switch (featureType) {
    case VQX3CallFeatureManager::Unpark:
        item = std::make_shared<VQX3UnparkCallFeatureItem>();
        break;
    case VQX3CallFeatureManager::AutomaticCallback:
        item = VQX3AutomaticCallbackFeatureItem::create();
        break;
    case VQX3CallFeatureManager::GroupCallPickup:
        item = VQX3PickupCallFeatureItem::create();
        break;
    case VQX3CallFeatureManager::ExtendedGroupPickup:
        item = std::make_shared<VQX3ExtendedPickupCallFeatureItem>();
        break;
    case VQX3CallFeatureManager::DirectedPickup:
        item = std::make_shared<VQX3DirectedPickupCallFeatureItem>();
        break;
    // Any other type leaves the item null, which madeFor passes through, so the caller must check
    // the result. Autodials, busy lamps and hunt groups have their own factories because they need
    // an object and not just a type.
    default:
        break;
    }
    return madeFor(manager, item);
}

std::shared_ptr<VQX3CallFeatureItem>
VQX3CallFeatureItem::autodialCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                             const std::shared_ptr<KXAutodial>& autodial) {
    return autodial ? madeFor(manager, std::make_shared<VQX3AutodialCallFeatureItem>(autodial)) : nullptr;
}

std::shared_ptr<VQX3CallFeatureItem>
VQX3CallFeatureItem::busyIndicatorCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                                  const std::shared_ptr<KXBusyIndicator>& indicator) {
    // The check comes first because create reads the indicator's button location straight away.
    return indicator ? madeFor(manager, VQX3BusyIndicatorCallFeatureItem::create(indicator)) : nullptr;
}

std::shared_ptr<VQX3CallFeatureItem>
VQX3CallFeatureItem::huntGroupsCallFeatureItem(const std::shared_ptr<VQX3CallFeatureManager>& manager,
                                               const std::shared_ptr<KXFeatureStatusParameters>& parameters) {
    return parameters ? madeFor(manager, VQX3HuntGroupCallFeatureItem::create(parameters)) : nullptr;
}

std::shared_ptr<KXCallFeatureService>
VQX3CallFeatureItem::callFeatureServiceOrFail(const Completion& completion) const {
    auto manager = callFeatureManager();
    auto service = manager ? manager->callFeatureService() : nullptr;
    // A manager that has gone and a manager without a service end in the same error. On a null
    // result the completion has already been called, so the caller should simply return and not
    // call it again.
    if (!service && completion) {
        completion(VQX3CallFeatureManager::noServiceError());
    }
    return service;
}

// Must be called once a shared_ptr owns the item; before that weak_from_this is empty and the
// reaction would never run. There is one token per item, so a second call replaces the first
// registration's token.
void VQX3CallFeatureItem::observe(const QString& name,
                                  std::function<void(VQX3CallFeatureItem&, const Notification&)> reaction,
                                  const QVariant& objectFilter) {
    std::weak_ptr<VQX3CallFeatureItem> weak = weak_from_this();
    m_token = NotificationCenter::defaultCenter().addObserver(
        name,
        [weak, reaction = std::move(reaction)](const Notification& notification) {
            // The handler holds only a weak reference, so the subscription does not keep the item
            // alive, while the lock keeps it alive until the reaction has returned.
            if (auto self = weak.lock()) {
                reaction(*self, notification);
            }
        },
        this, objectFilter);
}

void VQX3CallFeatureItem::tellDelegateToUpdate() {
    // The delegate is held weakly too; with no row attached, or after it has gone, the call does
    // nothing.
    if (auto d = delegate()) {
        d->updateFeatureState();
    }
}

void VQX3CallFeatureItem::notImplemented(const QString& operation) const {
    VQX3Log::error("[%@] Method %@ is not implemented in the class %@", ClassName, operation, ClassName);
}

Error VQX3CallFeatureItem::notOfferedError() {
    return Error(VQX3CallFeatureManagerErrorDomain, 2, QStringLiteral("The feature does not offer this action."));
}

// The completion runs before this method returns, so a caller that waits for an answer gets one
// even from an item without editing.
void VQX3CallFeatureItem::updateFeatureItemWithTitle(const QString&, const QString&, Completion completion) {
    notImplemented(QStringLiteral("updateFeatureItemWithTitle:numberString:completionHandler:"));
    if (completion) {
        completion(notOfferedError());
    }
}

// There is no completion to report through, so a call on an item without pickup leaves only the
// log entry.
void VQX3CallFeatureItem::pickupCall() { notImplemented(QStringLiteral("pickupCall")); }

void VQX3CallFeatureItem::pickupCallWithExtension(const QString&, Completion completion) {
    notImplemented(QStringLiteral("pickupCallWithExtension:completionHandler:"));
    if (completion) {
        completion(notOfferedError());
    }
}

void VQX3CallFeatureItem::unparkCallAtExtension(const QString&, Completion completion) {
    notImplemented(QStringLiteral("unparkCallAtExtension:completionHandler:"));
    if (completion) {
        completion(notOfferedError());
    }
}

void VQX3CallFeatureItem::automaticCallbackAction() { notImplemented(QStringLiteral("automaticCallbackAction")); }

void VQX3CallFeatureItem::huntGroupChangeStatusOnCompletion(std::function<void(bool)> completion) {
    notImplemented(QStringLiteral("huntGroupChangeStatusOnCompletion:"));
    if (completion) {
        // This action reports a plain success flag, so the refusal arrives as false without an
        // error.
        completion(false);
    }
}
