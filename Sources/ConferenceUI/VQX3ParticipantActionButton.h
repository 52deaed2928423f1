#pragma once

#include <QAbstractButton>
#include <QImage>

// A roster row's audio or video control: one of four images, chosen by its state (0
// not restricted, 1 restricted and not liftable by the local user, 2 restricted and
// liftable) and its mode (0 pointer away from the row, 1 over it). While not
// clickable it swallows presses, so its action never fires.
class VQX3ParticipantActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit VQX3ParticipantActionButton(QWidget* parent = nullptr);

    bool clickable() const { return m_clickable; }
    void setClickable(bool clickable) { m_clickable = clickable; }
    quint64 buttonMode() const { return m_buttonMode; }
    void setButtonMode(quint64 mode);
    quint64 buttonState() const { return m_buttonState; }
    void setButtonState(quint64 state);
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
    quint64 m_buttonMode = 0;
    quint64 m_buttonState = 1;
    QImage m_disabledImage, m_disabledByImage, m_hoverOnImage, m_hoverDisabledImage;
    QImage m_currentImage, m_currentHoverImage, m_shown;
};
