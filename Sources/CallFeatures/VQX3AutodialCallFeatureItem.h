#pragma once

#include "VQX3CallFeatureItem.h"

// One autodial button: its label and the number it calls.
class VQX3AutodialCallFeatureItem : public VQX3CallFeatureItem {
public:
    explicit VQX3AutodialCallFeatureItem(std::shared_ptr<KXAutodial> autodial);
    std::shared_ptr<KXAutodial> underlayingFeature() const { return m_autodial; }
    bool isTitleEditable() const override { return true; }
    bool isNumberStringEditable() const override;
    bool isCallCapabilityAllowed() const override { return true; }
    // A new label, and a new number where the button allows it; the item changes once
    // the server took it. The completion runs once.
    void updateFeatureItemWithTitle(const QString& title, const QString& numberString, Completion completion) override;

private:
    void setAutodial(std::shared_ptr<KXAutodial> autodial);
    std::shared_ptr<KXAutodial> m_autodial;
};
