/*
 * Holds a list of texts in the base class's m_value, starting empty. Generic callers go through
 * setValue and normalized, while typed callers use values and setValues.
 */
#pragma once

#include "VQXLXSDConfigItem.h"

#include <QStringList>

// Domain names of conference servers that are dialled over SIP.
class VQXLXSDConfigItemConferenceFqdnSipDialList : public VQXLXSDConfigItem {
public:
    inline static const QString ClassName = QStringLiteral("VQXLXSDConfigItemConferenceFqdnSipDialList");

    VQXLXSDConfigItemConferenceFqdnSipDialList();

    QString className() const override { return ClassName; }
    std::shared_ptr<VQXLXSDConfigItem> copy() const override {
        return std::make_shared<VQXLXSDConfigItemConferenceFqdnSipDialList>(*this);
    }

    QStringList values() const { return m_value.toStringList(); }
    // Stores the list as given, without the trimming that normalized does.
    void setValues(const QStringList& values) { m_value = values; }

protected:
    QVariant normalized(const QVariant& value) const override;
};
