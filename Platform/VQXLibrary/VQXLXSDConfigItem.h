#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <memory>

// One provisioned setting: its value and the flags that travel with it. A value that
// does not fit the item's kind is refused and the old value kept.
//   locked   the user may not change it
//   obscured it is not shown (passwords)
//   updated  it changed since the flags were last cleared
//   source   where it came from: 1 for a new item, 2 the settings file, 3 the user
class VQXLXSDConfigItem {
public:
    enum Source { SourceDefault = 1, SourceServer = 2, SourceUser = 3 };

    virtual ~VQXLXSDConfigItem() = default;

    // The item's kind, as classForConfigurationKey answers it.
    virtual QString className() const = 0;
    virtual std::shared_ptr<VQXLXSDConfigItem> copy() const = 0;

    QVariant value() const { return m_value; }
    bool setValue(const QVariant& value);

    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool obscured() const { return m_obscured; }
    void setObscured(bool obscured) { m_obscured = obscured; }
    bool updated() const { return m_updated; }
    void setUpdated(bool updated) { m_updated = updated; }
    int source() const { return m_source; }
    void setSource(int source) { m_source = source; }

    // The value in the settings-file form (see README.md) and back.
    virtual QJsonValue jsonValue() const;
    bool setJsonValue(const QJsonValue& value);

    bool isEqualToItem(const VQXLXSDConfigItem& other) const;

protected:
    // The value in the item's own representation, or an invalid QVariant when it does not fit.
    virtual QVariant normalized(const QVariant& value) const = 0;
    virtual QVariant fromJson(const QJsonValue& value) const;

    QVariant m_value;
    bool m_locked = false;
    bool m_obscured = false;
    bool m_updated = false;
    int m_source = SourceDefault;
};
