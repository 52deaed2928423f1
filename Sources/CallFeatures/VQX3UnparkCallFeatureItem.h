#pragma once

#include "VQX3CallFeatureItem.h"

// Takes a parked call back: from the own line, or from the extension it was parked at.
class VQX3UnparkCallFeatureItem : public VQX3CallFeatureItem {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UnparkCallFeatureItem");
    VQX3UnparkCallFeatureItem();
    QString title() const override;
    // An empty extension unparks on the own line.
    void unparkCallAtExtension(const QString& extension, Completion completion) override;
};
