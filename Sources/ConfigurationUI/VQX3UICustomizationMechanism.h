#pragma once

#include <QVariantMap>

class QWidget;
class VQX3CustomButton;

// Makes buttons styled by a configuration dictionary.
class VQX3UICustomizationMechanism {
public:
    explicit VQX3UICustomizationMechanism(QVariantMap configurationDictionary = {})
        : m_configurationDictionary(std::move(configurationDictionary)) {}

    QVariantMap configurationDictionary() const { return m_configurationDictionary; }
    void setConfigurationDictionary(const QVariantMap& dictionary) { m_configurationDictionary = dictionary; }

    // A new button of the dictionary's "buttonType" (0, the default button, when
    // missing); the caller owns it (or gives it a parent).
    VQX3CustomButton* defaultButton(QWidget* parent = nullptr) const;

private:
    QVariantMap m_configurationDictionary;
};
