#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QLabel;
class QToolButton;
class QVBoxLayout;
class VQX3HoverButton;

// The frame the conference window's small dialogs share: a borderless child window of
// the conference window, 250 points wide, centred on it, with a wrapped white title
// and full-width text buttons. Made once per conference window and reused; hiding it
// is all that Cancel does.
class VQX3ConferenceDialogWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DialogWidth = 250;
    // The clear border around a dialog with a shadow, where the shadow falls.
    static constexpr int ShadowMargin = 12;

    // The background is "VQX3NavyBlack" at the opacity given; below 1 the window itself
    // is clear behind it. A dialog with a shadow draws it itself around its content,
    // since no window manager gives a frameless window one.
    VQX3ConferenceDialogWindow(QWidget* conferenceWindow, int height, const QString& objectName,
                               double backgroundAlpha = 1.0, bool hasShadow = false);

    // The dialog's top-left corner that centres a dialog of the size on the frame.
    static QPoint centredOrigin(const QRect& frame, const QSize& size);
    // Brings the dialog up over its conference window, its content centred.
    void showCentred();
    bool hasShadow() const { return m_margin > 0; }
    // The dialog's own area, 250 points wide, inside the shadow's border.
    QRect contentRect() const { return rect().adjusted(m_margin, m_margin, -m_margin, -m_margin); }

    QLabel* titleLabel() const { return m_titleLabel; }

protected:
    QLabel* makeTitle(const QString& text, const char* fontSizeKey, const QString& name);
    // The dial pad's input strip around a text field, 30 points high, with a clear
    // button that the field's owner shows while the field holds text.
    QWidget* makeInputView(QWidget* field, QToolButton** clearButton, const QString& clearName);
    VQX3HoverButton* makeButton(const QString& title, const QString& objectName);
    void paintEvent(QPaintEvent* event) override;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_titleLabel = nullptr;
    double m_backgroundAlpha = 1.0;
    int m_margin = 0;
};
