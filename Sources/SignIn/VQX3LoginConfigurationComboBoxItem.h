#pragma once

#include <QString>
#include <QVariant>

#include <utility>

// A label and the value it stands for, for the list controls of the sign-in window.
class VQX3LoginConfigurationComboBoxItem {
public:
    VQX3LoginConfigurationComboBoxItem(QString label, QVariant value)
        : m_label(std::move(label)), m_value(std::move(value)) {}

    QString label() const { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }

private:
    QString m_label;
    QVariant m_value;
};
