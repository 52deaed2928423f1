/*
 * Keeps the notification window's frame and visibility in step with its rows. The data provider is
 * given the table view and this window as its delegate, and a requested row height arrives in
 * resizeNotificationWindowToHeight(). That sets the new frame and then decides whether the window
 * shows, which takes both the controller's permission and at least some row height.
 */
#include "VQX3UserNotificationsWindow.h"

#include "VQX3NotificationTableView.h"
#include "VQX3NotificationWindowGeometry.h"
#include "VQX3NotificationWindowScreens.h"
#include "VQX3UserNotificationDataProvider.h"

#include "Platform/KXU/VQX3Log.h"

#include <QGuiApplication>
#include <QScreen>

using VQX3NotificationWindowScreens::firstScreenVisibleFrame;
using VQX3NotificationWindowScreens::mainScreenVisibleFrame;

VQX3UserNotificationsWindow::VQX3UserNotificationsWindow(const std::shared_ptr<VQX3UserNotificationManager> manager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(VQX3AutomationUserNotificationsWindowIdentifier);
    setAccessibleName(QStringLiteral("Call notifications"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_tableView = new VQX3NotificationTableView(this);
    setGeometry(computeWindowFrame());
    m_dataProvider = std::make_unique<VQX3UserNotificationDataProvider>(m_tableView, this, manager);
    VQX3NotificationWindowScreens::followScreenChanges(this, [this] { refreshWindowFrame(); });
}

// The provider was given raw pointers to the table view and this window, so it goes first, while
// both are still whole; the table view is a child that QWidget's destructor deletes later.
VQX3UserNotificationsWindow::~VQX3UserNotificationsWindow() { m_dataProvider.reset(); }

QRect VQX3UserNotificationsWindow::computeWindowFrame() const {
    const QRect frame = VQX3NotificationWindowGeometry::downWindowFrame(firstScreenVisibleFrame(), m_height);
    VQX3Log::info("[%@] result frame: %f %f %f %f", ClassName, double(frame.x()), double(frame.y()),
                  double(frame.width()), double(frame.height()));
    return frame;
}

void VQX3UserNotificationsWindow::refreshWindowFrame() {
    VQX3NotificationWindowScreens::setFrameAnimated(this, computeWindowFrame());
}

void VQX3UserNotificationsWindow::resizeNotificationWindowToHeight(double height) {
    m_rowsHeight = height;
    m_height = VQX3NotificationWindowGeometry::heightForRequestedHeight(height, mainScreenVisibleFrame());
    // Keeps the bottom edge: the window grows upward.
    const QRect current = VQX3NotificationWindowScreens::targetFrame(this);
    // A target at y 700 that is 200 high has its bottom at 900; for a new height of 300 the top
    // moves to 600.
    const int bottom = current.y() + current.height();
    VQX3NotificationWindowScreens::setFrameAnimated(this,
                                                    QRect(current.x(), bottom - m_height, current.width(), m_height));
    updateVisibility();
}

void VQX3UserNotificationsWindow::setAllowedOnScreen(bool allowed) {
    m_allowedOnScreen = allowed;
    updateVisibility();
}

void VQX3UserNotificationsWindow::updateVisibility() { setVisible(m_allowedOnScreen && hasRows()); }

// The table is never shorter than its content: with a window 300 high and content of 500 it stays
// 500 high and the window clips it.
void VQX3UserNotificationsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_tableView->setGeometry(0, 0, width(), qMax(height(), m_tableView->contentHeight()));
}
