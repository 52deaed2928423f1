#pragma once

#include "VQX3CallFeatureItem.h"

// Picks up the call ringing at an extension the user names.
class VQX3DirectedPickupCallFeatureItem : public VQX3CallFeatureItem {
public:
    VQX3DirectedPickupCallFeatureItem();
    QString title() const override;
    QString numberString() const override { return QString(); }
    // The extension is trimmed and must be digits; the completion runs once.
    void pickupCallWithExtension(const QString& extension, Completion completion) override;
};
