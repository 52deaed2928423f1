#pragma once

#include "Sources/CallFeatures/VQX3FeaturePanelSection.h"

#include "VQX3CallFeatureDisclosureViewController.h"

// The "Features" section: a row for each of the own features unpark, pickup, directed
// pickup, extended pickup and automatic callback that the manager allows, in that order,
// then, while the user manages other extensions, the nested "Features for Other
// Extensions" section as its last row.
class VQX3CallFeatureCollectionDisclosureViewController : public VQX3CallFeatureDisclosureViewController {
    Q_OBJECT
public:
    VQX3CallFeatureCollectionDisclosureViewController(std::shared_ptr<VQX3CallFeaturesSession> session,
                                                      const QString& title, VQX3FeaturePanelSection section,
                                                      QWidget* parent = nullptr);
    static const QList<qint64>& supportedFeatureTypes();
    void updateFeatureItems() override;
    double contentViewHeight() const override;
    VQX3CallFeatureDisclosureViewController* thirdPartySection() const { return m_thirdPartySection; }

protected:
    QList<KeyedItem> currentItems() const override;

private:
    QPointer<VQX3CallFeatureDisclosureViewController> m_thirdPartySection;
};
