/*
 * Holds the one shared provider in a function-local static slot, from which callers get shared
 * ownership.
 */
#include "VQX3EWSOutlookAddOnProvider.h"

#include "VQX3EWSService.h"

#include "Platform/Foundation/SharedInstances.h"

// Public because make_shared constructs the object from outside the class.
VQX3OutlookAddOnProvider::VQX3OutlookAddOnProvider() = default;

std::shared_ptr<VQX3OutlookAddOnProvider> VQX3OutlookAddOnProvider::sharedInstance() {
    static SharedSlot<std::shared_ptr<VQX3OutlookAddOnProvider>> instance;
    return instance.made([] { return std::make_shared<VQX3OutlookAddOnProvider>(); });
}

void VQX3OutlookAddOnProvider::run() {}
