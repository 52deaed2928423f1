#include "VQX3ComboBoxAvSettings.h"

#include "Sources/Toolkit/VQX3ColorExtension.h"

VQX3ComboBoxAvSettings::VQX3ComboBoxAvSettings(QWidget* parent) : QComboBox(parent) {
    const QString background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name();
    const QString text = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name();
    setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: none; border-radius: 3px;"
                                 " padding: 2px 6px; min-height: 22px; }"
                                 "QComboBox::drop-down { width: %3px; border: none; }"
                                 "QComboBox QAbstractItemView { background: %1; color: %2;"
                                 " selection-background-color: %1; }")
                      .arg(background, text)
                      .arg(ArrowImageWidth));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(18);
}

void VQX3ComboBoxAvSettings::setPlaceholderTextValue(const QString& text) {
    setPlaceholderText(text);
    setCurrentIndex(-1);
}

void VQX3ComboBoxAvSettings::showPopup() {
    if (m_openHandler) {
        m_openHandler();
        return;
    }
    // The list is styled once per opening and placed where Qt puts it.
    QComboBox::showPopup();
}
