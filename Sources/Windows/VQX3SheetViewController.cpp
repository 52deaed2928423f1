#include "VQX3SheetViewController.h"

#include "VQX3SheetPositioning.h"

#include <QKeyEvent>
#include <QLineEdit>

VQX3SheetViewController::VQX3SheetViewController(QWidget* host) : QWidget(host), m_host(host) {}

void VQX3SheetViewController::open() {
    if (m_window || m_ended) {
        return;
    }
    QWidget* host = m_host ? m_host->window() : nullptr;
    m_window = new VQX3WindowWithViewController(host);
    m_window->setObjectName(objectName());
    m_window->setWindowModality(Qt::WindowModal);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setAttribute(Qt::WA_TranslucentBackground, m_clearBackground);
    m_window->setViewController(this);
    m_window->installEventFilter(this);
    m_window->adjustSize();
    // A sheet hangs from the top of its window, where the window's rule for its sheets puts it.
    if (host) {
        VQX3SheetPositioning::hangFromWindow(m_window, host);
    }
    m_window->show();
    // The typing starts in the sheet's first field that takes it, not on its buttons.
    for (QWidget* each = m_window->nextInFocusChain(); each && each != m_window; each = each->nextInFocusChain()) {
        if (qobject_cast<QLineEdit*>(each) && each->isVisibleTo(m_window) && each->isEnabled() &&
            (each->focusPolicy() & Qt::TabFocus)) {
            each->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
    }
}

void VQX3SheetViewController::done(int result) {
    if (m_ended) {
        return;
    }
    m_ended = true;
    const QPointer<VQX3WindowWithViewController> window = m_window;
    if (window) {
        window->removeEventFilter(this);
        window->hide();
    }
    emit finished(result);
    if (result == Accepted) {
        emit accepted();
    } else {
        emit rejected();
    }
    if (window) {
        window->close(); // the window takes the sheet with it
    } else {
        deleteLater();
    }
}

void VQX3SheetViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3SheetViewController::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    reject();
}

bool VQX3SheetViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close) {
        reject();
    }
    return QWidget::eventFilter(watched, event);
}
