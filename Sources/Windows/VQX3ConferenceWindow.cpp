/*
 * Builds a window of two panels with a toggle button floating over their border, and keeps the
 * three in step. A change of view, a resize or a direct call leads to layoutPanels(), which drops
 * views that have moved elsewhere, updates the widths, runs the layouts and then places the
 * toggle. An event filter on the right panel places the toggle again when the layout moves that
 * panel later. Separately, a notification locks the title bar while an alert is glued to the
 * window, and activation hands the keyboard on to that alert.
 */
#include "Sources/Windows/VQX3BaseWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSLayoutConstraintExtension.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include "Platform/Foundation/Notifications.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QResizeEvent>

VQX3ConferenceWindow::VQX3ConferenceWindow(qint64 conferenceCallId, QWidget* parent)
    : VQX3BaseWindow(parent), m_callId(conferenceCallId) {
    setObjectName(VQX3ConferenceWindowIdentifier);
    // Titled, minimisable and resizable, without a close button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    // The left panel: 0 wide while empty, exactly 300 while it holds a view.
    m_leftPanel = new VQX3ContainerView(this);
    m_leftPanel->setObjectName(VQX3AutomationConferenceWindowLeftPanelContainerIdentifier);
    m_leftPanel->setEmptyContainerConstraintsArray(
        {VQX3NSLayoutConstraintExtension::constraintForConstantWidth(0, m_leftPanel)});
    m_leftPanel->setFullContainerConstraintsArray(
        {VQX3NSLayoutConstraintExtension::constraintForConstantWidth(LeftPanelWidth, m_leftPanel)});
    m_leftPanel->setMinimumHeight(LeftPanelMinHeight);
    // The right panel: its controller turns horizontal compression on.
    m_rightPanel = new VQX3AutocompressingView(this);
    m_rightPanel->setObjectName(VQX3AutomationConferenceWindowRightPanelContainerIdentifier);
    m_rightPanel->setMinimumHeight(RightPanelMinHeight);
    // The border can shift while the window keeps its size, for example when the left panel goes
    // from 0 to 300 wide. Watching the right panel lets the toggle follow.
    m_rightPanel->installEventFilter(this);
    // "H:|-0-[_leftPanel]-0-[_rightPanel]-0-|", both from top to bottom.
    auto* panels = new QHBoxLayout(this);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);
    panels->addWidget(m_leftPanel);
    panels->addWidget(m_rightPanel, 1);
    // The toggle is a child of the window but stays out of the layout, so it can overlap both
    // panels; placeToggle() gives it its position.
    m_toggleRosterButton = new VQX3ToggleButton(this);
    m_toggleRosterButton->setObjectName(VQX3AutomationConferenceWindowToggleRosterButtonIdentifier);
    m_toggleRosterButton->setAccessibleName(VQX3LocalizedString("VQX3ConferenceWindow.toggleRoster", "Show roster"));
    m_toggleRosterButton->setToolTip(m_toggleRosterButton->accessibleName());
    m_toggleRosterButton->setNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_toggle_roster_off_normal")));
    m_toggleRosterButton->setHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_toggle_roster_off_hover")));
    m_toggleRosterButton->setAlternateNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_toggle_roster_on_normal")));
    m_toggleRosterButton->setAlternateHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("conference_video_toggle_roster_on_hover")));
    m_toggleRosterButton->setCursor(Qt::ArrowCursor);
    m_toggleRosterButton->setFocusPolicy(Qt::StrongFocus);
    m_toggleRosterButton->resize(16, 48);
    connect(m_toggleRosterButton, &QAbstractButton::clicked, this,
            [this] { toggleRosterButtonClicked(m_toggleRosterButton); });
    resize(InitialSize);
    // The callback holds a weak pointer, so a notification that arrives after the window has gone
    // does nothing.
    QPointer<VQX3ConferenceWindow> weak(this);
    m_lockObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3WindowChangedLockedByAlertStatus, [weak](const Notification& notification) {
            if (weak) {
                weak->onWindowLockedByAlertChange(notification.userInfo);
            }
        }));
}

VQX3ConferenceWindow::~VQX3ConferenceWindow() = default;

void VQX3ConferenceWindow::onWindowLockedByAlertChange(const QVariantMap& userInfo) {
    const QVariant window = userInfo.value(VQX3WindowChangedLockedByAlertWindowKey);
    const QVariant status = userInfo.value(VQX3WindowChangedLockedByAlertStatusKey);
    // Each conference window observes the same notification, so a window must first check that it
    // is the one meant.
    if (!window.canConvert<QWidget*>() || window.value<QWidget*>() != this) {
        return;
    }
    // The type is checked because toBool() converts other kinds as well: the string "no" would
    // read as true and lock the window.
    if (status.typeId() != QMetaType::Bool && status.typeId() != QMetaType::Int &&
        status.typeId() != QMetaType::LongLong) {
        return;
    }
    m_locked = status.toBool();
    VQX3NSWindowExtension::setTitleBarButtonsAndMovingEnabled(this, !m_locked);
}

// The order matters: the window comes up first and the alert after it. The other way round the
// window would cover its own alert.
void VQX3ConferenceWindow::becomeKeyWindow() {
    // The glued headset alert goes in front of the window and keeps the keyboard.
    if (QWidget* glued = windowGluedTo(this)) {
        raise();
        glued->raise();
        glued->activateWindow();
    }
}

void VQX3ConferenceWindow::changeEvent(QEvent* event) {
    VQX3BaseWindow::changeEvent(event);
    // Activating the alert makes this window inactive. The change event for that fails the
    // isActiveWindow() test, so the two windows don't pass the activation back and forth.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        becomeKeyWindow();
    }
}

// Empties a panel's slot. A view that already has another parent is left untouched and only
// forgotten, since hiding it would blank it in its new place.
void VQX3ConferenceWindow::takeOut(QWidget* panel, QPointer<QWidget>& slot) {
    // Taken out, not destroyed: the controllers keep their views.
    if (slot && slot->parentWidget() == panel) {
        slot->hide();
        // Without a parent the view is no longer deleted along with this window; whoever holds it
        // must now see to that.
        slot->setParent(nullptr);
    }
    slot = nullptr;
}

void VQX3ConferenceWindow::toggleRosterButtonClicked(QAbstractButton* sender) {
    if (m_controlDelegate) {
        m_controlDelegate->toggleRosterButtonClicked(sender);
    }
}

// Setting the view already shown returns early, as does nullptr on an empty panel. Otherwise the
// old view leaves before the new one enters, so the panel holds one at a time.
void VQX3ConferenceWindow::setLeftPanelView(QWidget* view) {
    if (m_leftView == view) {
        return;
    }
    takeOut(m_leftPanel, m_leftView);
    if (view) {
        m_leftView = view;
        m_leftPanel->addSubview(view);
    }
    layoutPanels();
}

void VQX3ConferenceWindow::setRightPanelView(QWidget* view) {
    if (m_rightView == view) {
        return;
    }
    takeOut(m_rightPanel, m_rightView);
    if (view) {
        m_rightView = view;
        // QWidget::setParent() hides the widget, which is why show() has to follow.
        view->setParent(m_rightPanel);
        VQX3NSViewExtension::fitView(view);
        view->show();
    }
    layoutPanels();
}

// Works from the outside in: stale views are forgotten, the width rules updated, the window's
// layout run, then the layouts inside the panels, and the toggle placed last because it reads the
// finished positions.
void VQX3ConferenceWindow::layoutPanels() {
    // A view that left its panel for another window no longer counts.
    if (m_leftView && m_leftView->parentWidget() != m_leftPanel) {
        m_leftView = nullptr;
    }
    if (m_rightView && m_rightView->parentWidget() != m_rightPanel) {
        m_rightView = nullptr;
    }
    // This comes before the layouts are activated, so that they work with the current width rules.
    m_rightPanel->updateCompressingConstraints();
    if (layout()) {
        layout()->activate();
    }
    for (QWidget* panel : {static_cast<QWidget*>(m_leftPanel), static_cast<QWidget*>(m_rightPanel)}) {
        if (panel->layout()) {
            panel->layout()->activate();
        }
    }
    placeToggle();
}

// In a window of 1000 by 610 with a full left panel, the 16 by 48 toggle goes to x = min(300, 984)
// = 300 and y = (610 - 48) / 2 = 281. In a window only 300 wide, x becomes min(300, 284) = 284,
// which keeps the toggle inside.
void VQX3ConferenceWindow::placeToggle() {
    // On the border between the panels (the right panel's left edge), centred vertically.
    const QSize toggle = m_toggleRosterButton->size();
    m_toggleRosterButton->move(std::min(m_rightPanel->x(), std::max(0, width() - toggle.width())),
                               (height() - toggle.height()) / 2);
    m_toggleRosterButton->raise();
}

bool VQX3ConferenceWindow::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it goes on to the base class and reaches the panel as usual.
    if (watched == m_rightPanel && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeToggle();
    }
    return VQX3BaseWindow::eventFilter(watched, event);
}

void VQX3ConferenceWindow::resizeEvent(QResizeEvent* event) {
    // The base class refits the shade first; the panels then follow the new size at once.
    VQX3BaseWindow::resizeEvent(event);
    layoutPanels();
}

void VQX3ConferenceWindow::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the window open, so a close request without prior permission
    // has no effect.
    if (!m_closingAllowed) {
        event->ignore();
        return;
    }
    // The permission is used up by one close. If the window is shown again, it must be granted
    // anew.
    m_closingAllowed = false;
    VQX3BaseWindow::closeEvent(event);
}
