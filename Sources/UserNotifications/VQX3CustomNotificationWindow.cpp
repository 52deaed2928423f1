/*
 * Hosts the notification table in a scrolling, frameless window that is visible only while it is
 * allowed on screen and has rows. The data provider receives the table and this window as its
 * delegate, through which row heights arrive in resizeNotificationWindowToHeight(). Screen changes
 * recompute the whole frame from the last limited height.
 */
#include "VQX3CustomNotificationWindow.h"

#include "VQX3CustomScreenNotificationDataProvider.h"
#include "VQX3NotificationTableView.h"
#include "VQX3NotificationWindowGeometry.h"
#include "VQX3NotificationWindowScreens.h"

#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>

#include <cmath>

using VQX3NotificationWindowScreens::firstScreenVisibleFrame;
using VQX3NotificationWindowScreens::mainScreenVisibleFrame;

VQX3CustomNotificationWindow::VQX3CustomNotificationWindow(const std::shared_ptr<VQX3UserNotificationManager> manager)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(VQX3AutomationCustomNotificationWindowIdentifier);
    setAccessibleName(QStringLiteral("Notifications"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationCustomNotificationScrollViewIdentifier);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area must not size the table to its viewport: the table keeps its full height,
    // set on each resize, and that is what makes scrolling possible.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setAutoFillBackground(false);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_tableView = new VQX3NotificationTableView;
    m_scrollView->setWidget(m_tableView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
    setGeometry(computeWindowFrame());
    // Created after the table, whose pointer it takes.
    m_dataProvider = std::make_unique<VQX3CustomScreenNotificationDataProvider>(m_tableView, this, manager);
    VQX3NotificationWindowScreens::followScreenChanges(this, [this] { refreshWindowFrame(); });
}

// Ends the provider while the table and the window it was given still exist.
VQX3CustomNotificationWindow::~VQX3CustomNotificationWindow() { m_dataProvider.reset(); }

QRect VQX3CustomNotificationWindow::computeWindowFrame() const {
    const QRect frame = VQX3NotificationWindowGeometry::customWindowFrame(firstScreenVisibleFrame(), m_height);
    VQX3Log::info("[%@] result frame: %f %f %f %f", ClassName, double(frame.x()), double(frame.y()),
                  double(frame.width()), double(frame.height()));
    return frame;
}

void VQX3CustomNotificationWindow::refreshWindowFrame() {
    VQX3NotificationWindowScreens::setFrameAnimated(this, computeWindowFrame());
}

void VQX3CustomNotificationWindow::resizeNotificationWindowToHeight(double height) {
    m_rowsHeight = height;
    // Two heights are kept: the limited one sizes the window, the requested one tells hasRows()
    // whether there is anything to show.
    m_height = VQX3NotificationWindowGeometry::heightForRequestedHeight(height, mainScreenVisibleFrame());
    const QRect current = VQX3NotificationWindowScreens::targetFrame(this);
    VQX3NotificationWindowScreens::setFrameAnimated(this, QRect(current.x(), current.y(), current.width(), m_height));
    // Uses the unlimited height, rounded to whole pixels: 120.6 gives 121. Where the window is
    // lower than that, the rest is reached by scrolling.
    m_tableView->resize(VQX3NotificationWindowGeometry::CustomWindowWidth, int(std::lround(height)));
    // Must follow the update of m_rowsHeight; a height of 0 hides the window.
    updateVisibility();
}

void VQX3CustomNotificationWindow::setAllowedOnScreen(bool allowed) {
    m_allowedOnScreen = allowed;
    updateVisibility();
}

void VQX3CustomNotificationWindow::updateVisibility() { setVisible(m_allowedOnScreen && hasRows()); }
