#pragma once

#include "VQX3KeyWindow.h"

#include <QPointer>
#include <QWidget>

// A view controller shown as a sheet over a host window: once begun it is the content
// of a borderless key window, modal to the host's window, that carries its identifier
// (the object name), keeps it until it ends and hangs where the host window's rule
// for its sheets puts it. Ending the sheet takes the window, and the sheet with it.
class VQX3SheetViewController : public QWidget {
    Q_OBJECT
public:
    enum DialogCode { Rejected, Accepted };

    explicit VQX3SheetViewController(QWidget* host);

    // Begins the sheet and returns at once.
    void open();
    // Ends the sheet; it says how through finished and then accepted or rejected. Escape,
    // and closing the sheet or its window, reject it.
    void accept() { done(Accepted); }
    void reject() { done(Rejected); }
    void done(int result);
    // The window the sheet is shown in; none before it is begun or once it has ended.
    VQX3WindowWithViewController* sheetWindow() const { return m_window; }

signals:
    void finished(int result);
    void accepted();
    void rejected();

protected:
    // A clear window shows only what the sheet draws; otherwise the window's own
    // background is under it. Set before the sheet is begun.
    void setClearWindowBackground(bool clear) { m_clearBackground = clear; }
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_host;
    QPointer<VQX3WindowWithViewController> m_window;
    bool m_clearBackground = false;
    bool m_ended = false;
};
