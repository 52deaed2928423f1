#pragma once

#include "VQX3CallFeatureDisclosureViewController.h"

// The "Features" section: a row for each of the own features unpark, pickup, directed
// pickup, extended pickup and automatic callback that the manager allows, in that order.
class VQX3CallFeatureCollectionDisclosureViewController : public VQX3CallFeatureDisclosureViewController {
    Q_OBJECT
public:
    VQX3CallFeatureCollectionDisclosureViewController(const QString& title, qint64 type, QWidget* parent = nullptr);
    static const QList<qint64>& supportedFeatureTypes();

protected:
    QList<KeyedItem> currentItems() const override;
};
