#pragma once

#include <memory>

class KXFeatureStatusParameters;

// The feature row that shows an item: told to redraw its state, and of pickup-alert
// changes.
class VQX3CallFeatureItemViewDelegate {
public:
    virtual ~VQX3CallFeatureItemViewDelegate() = default;
    // Redraw the image, the state text, its colour and the tooltip from the item.
    virtual void updateFeatureState() = 0;
    virtual void updateCallPickUpFeature(const std::shared_ptr<KXFeatureStatusParameters>& status) = 0;
};
