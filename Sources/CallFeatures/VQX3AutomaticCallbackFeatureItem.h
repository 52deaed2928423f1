#pragma once

#include "VQX3CallFeatureItem.h"

// A pending automatic callback, and the action that cancels it.
class VQX3AutomaticCallbackFeatureItem : public VQX3CallFeatureItem {
public:
    static std::shared_ptr<VQX3AutomaticCallbackFeatureItem> create();
    QString title() const override;
    QString numberString() const override { return QString(); }
    bool isAutomaticCallbackEnabled() const override;
    QString stateTitle() const override;
    QString stateImage() const override;
    // Cancels a pending callback; nothing when none is pending.
    void automaticCallbackAction() override;

protected:
    VQX3AutomaticCallbackFeatureItem();
};
