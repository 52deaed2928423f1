#pragma once

#include "VQX3CallFeatureItem.h"

// Picks up a call ringing in the user's own pickup group; follows the pickup alert.
class VQX3PickupCallFeatureItem : public VQX3CallFeatureItem {
public:
    static std::shared_ptr<VQX3PickupCallFeatureItem> create();
    QString title() const override;
    QString numberString() const override { return QString(); }
    bool isCallPickUpCapabilityAllowed() const override { return true; }
    void pickupCall() override;

protected:
    VQX3PickupCallFeatureItem();
};
