#pragma once

#include "VQX3CallFeatureItem.h"

// Picks up a call ringing in another pickup group, named by its number.
class VQX3ExtendedPickupCallFeatureItem : public VQX3CallFeatureItem {
public:
    VQX3ExtendedPickupCallFeatureItem();
    QString title() const override;
    QString numberString() const override { return QString(); }
    // The group number is trimmed and must be digits; the completion runs once.
    void pickupCallWithExtension(const QString& extension, Completion completion) override;
};
