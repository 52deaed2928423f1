#pragma once

#include "Sources/MainWindow/VQX3DialButton.h"

// A key of the add-participants window's dial pad: the digit and its letters side by
// side on one line, the digit 10 points left of the key's centre ("*" and "#" centred),
// the letters in lower case from 2 points right of the centre (8 for the "+" of "0").
class VQX3ConferenceAddParticipantWindowDialButton : public VQX3DialButton {
    Q_OBJECT
public:
    explicit VQX3ConferenceAddParticipantWindowDialButton(int type, QWidget* parent = nullptr);

    // The horizontal distance of the digit's centre left of the key's centre.
    int titleOffset() const { return m_titleOffset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_titleOffset = 10;
};
