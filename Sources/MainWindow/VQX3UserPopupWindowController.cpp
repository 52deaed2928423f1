/*
 * Builds the account popup from a window and the view controller laid out inside it, then moves,
 * shows and hides that one window on request. It also watches the window's events and hides it on
 * deactivation, unless a menu is open over it. Both objects hang on the Qt parent chain that
 * starts at the host, so the methods test the guarded pointers before using them.
 */
#include "VQX3UserPopupWindowController.h"

#include "VQX3UserPopupWindow.h"

#include "Platform/Foundation/Localization.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>

VQX3UserPopupWindowController::VQX3UserPopupWindowController(
    std::shared_ptr<VQX3MainWindowSession> session,
    std::weak_ptr<VQX3IncomingCallFeaturesMenuDelegate> callFeatureMenuDelegate,
    VQX3UserPopupViewController::PresenceManagerSource presenceManager, QWidget* host)
    : QObject(host) {
    m_userPopupWindow = new VQX3UserPopupWindow(host);
    m_userPopupWindow->setWindowController(this);
    m_userPopupViewController = new VQX3UserPopupViewController(std::move(session), std::move(callFeatureMenuDelegate),
                                                                std::move(presenceManager), m_userPopupWindow);
    // The window's constructor has already installed its layout, so layout() is not null here.
    m_userPopupWindow->layout()->addWidget(m_userPopupViewController);
    m_userPopupWindow->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.accessibleName", "My account"));
    m_userPopupWindow->installEventFilter(this);
}

VQX3UserPopupWindowController::~VQX3UserPopupWindowController() = default;

void VQX3UserPopupWindowController::showAt(const QPoint& globalTopLeft, bool focusNote) {
    if (!m_userPopupWindow) {
        return;
    }
    // Rows may have come or gone since the last showing, so the size is brought up to date before
    // the move.
    m_userPopupWindow->adjustSize();
    m_userPopupWindow->move(globalTopLeft);
    m_userPopupWindow->show();
    m_userPopupWindow->raise();
    m_userPopupWindow->activateWindow();
    if (focusNote && m_userPopupViewController) {
        m_userPopupViewController->noteField()->setFocus(Qt::OtherFocusReason);
    }
}

void VQX3UserPopupWindowController::windowDidResignKey(QWidget* window) {
    // A menu opened from the popup keeps it open.
    QWidget* popup = QApplication::activePopupWidget();
    // The user popup can itself be the active popup, so it is ruled out first. A popup without a
    // parent widget counts as its own menu, whoever opened it.
    const bool ownMenu = popup && popup != m_userPopupWindow && m_userPopupWindow &&
                         (m_userPopupWindow->isAncestorOf(popup) || popup->parentWidget() == nullptr);
    if (window && window == m_userPopupWindow && !ownMenu) {
        m_userPopupWindow->orderOut();
    }
}

void VQX3UserPopupWindowController::cleanup() {
    if (m_userPopupViewController) {
        m_userPopupViewController->cleanup();
    }
}

bool VQX3UserPopupWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate && watched == m_userPopupWindow) {
        windowDidResignKey(m_userPopupWindow);
    }
    // The event is only observed: the base returns false, so the window still receives it.
    return QObject::eventFilter(watched, event);
}
