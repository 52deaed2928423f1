#pragma once

#include "VQXLXSDConfigItem.h"
#include "VQXLXSDSipController.h"

#include <QList>

// The SIP servers, in order of preference. value() is a list of maps with
// "hostname", "port" and "transportType".
class VQXLXSDSipControllerList : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDSipControllerList");

    VQXLXSDSipControllerList();

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDSipControllerList>(*this);
    }

    QList<VQXLXSDSipController> values() const;
    void setValues(const QList<VQXLXSDSipController>& values);

protected:
    QVariant normalized(const QVariant& value) const override;
};
