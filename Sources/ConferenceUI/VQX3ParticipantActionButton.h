#pragma once

#include <QAbstractButton>
#include <QImage>

// Whether a participant's medium is restricted, and whether the local user may lift it.
enum class VQX3ParticipantActionButtonState : quint64 { NotRestricted = 0, Restricted = 1, RestrictedLiftable = 2 };
// Whether the pointer is over the button's row.
enum class VQX3ParticipantActionButtonMode : quint64 { PointerAway = 0, PointerOver = 1 };

// A roster row's audio or video control: one of four images, chosen by its state and its
// mode. While not
// clickable it swallows presses, so its action never fires.
class VQX3ParticipantActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VQX3ParticipantActionButton(QWidget* parent = nullptr);

    bool clickable() const { return m_clickable; }
    void setClickable(bool clickable) { m_clickable = clickable; }
    VQX3ParticipantActionButtonMode buttonMode() const { return m_buttonMode; }
    void setButtonMode(VQX3ParticipantActionButtonMode mode);
    VQX3ParticipantActionButtonState buttonState() const { return m_buttonState; }
    void setButtonState(VQX3ParticipantActionButtonState state);
    void setImages(const QImage& disabledImage, const QImage& disabledByImage, const QImage& hoverOnImage,
                   const QImage& hoverDisabledImage);
    // What the button shows now; null for nothing.
    QImage shownImage() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyMode();
    bool m_clickable = true;
    VQX3ParticipantActionButtonMode m_buttonMode = VQX3ParticipantActionButtonMode::PointerAway;
    VQX3ParticipantActionButtonState m_buttonState = VQX3ParticipantActionButtonState::Restricted;
    QImage m_disabledImage, m_disabledByImage, m_hoverOnImage, m_hoverDisabledImage;
    QImage m_currentImage, m_currentHoverImage, m_shown;
};
