#include "VQX3UICustomizationMechanism.h"

#include "Sources/Toolkit/VQX3CustomButton.h"

VQX3CustomButton* VQX3UICustomizationMechanism::defaultButton(QWidget* parent) const {
    auto* button = new VQX3CustomButton(QString(), parent);
    button->setVQX3ButtonType(m_configurationDictionary.value(QStringLiteral("buttonType"), 0).toInt());
    return button;
}
