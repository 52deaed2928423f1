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

    // The background is "VQX3NavyBlack" at the opacity given; below 1 the window itself
    // is clear behind it.
    VQX3ConferenceDialogWindow(QWidget* conferenceWindow, int height, const QString& objectName,
                               double backgroundAlpha = 1.0);

    // The dialog's top-left corner that centres a dialog of the size on the frame.
    static QPoint centredOrigin(const QRect& frame, const QSize& size);
    // Brings the dialog up over its conference window, centred.
    void showCentred();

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
};
