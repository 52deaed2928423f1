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

    // Where the digit and the letters are drawn on a key of the type. Each is raised by
    // half its baseline offset (8 for the digit, 6 for the letters), as a label that
    // grows by its offset and stays centred on the key shows it; "*" sits 4 points
    // lower than the digits.
    static QRectF titleRect(int type, const QRectF& area, int titleOffset);
    static QRectF subtitleRect(int type, const QRectF& area);
    static constexpr int TitleBaselineOffset = 8;
    static constexpr int SubtitleBaselineOffset = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_titleOffset = 10;
};
