/*
 * Holds one button's position, label and extension, and whether that extension may be edited.
 * There are no setters: the flag is only reported here, and an edit means building a new object.
 */
#pragma once

#include <QString>

// A speed-dial button.
class KXAutodial {
public:
    KXAutodial(int buttonLocation, QString destinationLabel, QString destinationExtension,
               bool destinationExtensionEditable)
        : m_location(buttonLocation), m_label(std::move(destinationLabel)),
          m_extension(std::move(destinationExtension)), m_editable(destinationExtensionEditable) {}
    int buttonLocation() const { return m_location; }
    QString destinationLabel() const { return m_label; }
    QString destinationExtension() const { return m_extension; }
    bool isDestinationExtensionEditable() const { return m_editable; }

private:
    int m_location = 0;
    QString m_label;
    QString m_extension;
    bool m_editable = false;
};
