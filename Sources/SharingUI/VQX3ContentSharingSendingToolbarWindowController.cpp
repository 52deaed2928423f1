#include "VQX3ContentSharingSendingToolbarWindowController.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListMenuWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListViewController.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/Localization.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>

namespace {
// Hands the popovers' closing to the controller while it exists.
class PopoverForwarder : public VQX3PopoverDelegate {
public:
    explicit PopoverForwarder(VQX3ContentSharingSendingToolbarWindowController* controller)
        : m_controller(controller) {}
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override {
        if (m_controller) {
            m_controller->popoverDidCloseByUserInteraction(popover);
        }
    }

private:
    QPointer<VQX3ContentSharingSendingToolbarWindowController> m_controller;
};
} // namespace

VQX3ContentSharingSendingToolbarWindowController::VQX3ContentSharingSendingToolbarWindowController(
    std::shared_ptr<VQX3Collaboration> collaboration, QObject* parent)
    : QObject(parent), m_collaboration(std::move(collaboration)) {
    m_popoverDelegate = std::make_shared<PopoverForwarder>(this);
    // The window builds itself; it floats above the others, borderless.
    m_toolbarWindow = new VQX3ContentSharingSendingToolbarWindow;
    setupConstraints();
    setupControlsActins();
    setupNotifications();
    m_toolbarWindow->installEventFilter(this);
}

VQX3ContentSharingSendingToolbarWindowController::~VQX3ContentSharingSendingToolbarWindowController() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("dealloc"));
    // The buttons let go of their actions with the window; the popovers and the grant
    // list are windows of their own.
    delete m_colorPickerPopover.data();
    delete m_collaborationMenuWindow.data();
    delete m_remoteControlMenuWindow.data();
    delete m_toolbarWindow.data();
}

void VQX3ContentSharingSendingToolbarWindowController::close() {
    if (m_toolbarWindow) {
        m_toolbarWindow->hide();
    }
    closeColorPickerPopover();
    if (m_collaborationMenuWindow) {
        m_collaborationMenuWindow->close();
    }
    closeAndReleaseParticipantListMenuWindow();
}

void VQX3ContentSharingSendingToolbarWindowController::setupConstraints() {
    // The strip is 295 wide and 42 high; the window's bottom is the bar's (the strip
    // shown: offset 0).
    m_toolbarWindow->mainView()->setFixedSize(VQX3SharingGeometry::ToolbarWidth,
                                              VQX3SharingGeometry::ToolbarStripHeight);
    m_toolbarWindow->setStripOffset(0);
}

void VQX3ContentSharingSendingToolbarWindowController::setupControlsActins() {
    auto* window = m_toolbarWindow.data();
    // The pen and the pointer follow their state, whoever flips it (the sharing window
    // controller turns the pen off by clicking it).
    connect(window->drawingButton(), &QAbstractButton::toggled, this,
            &VQX3ContentSharingSendingToolbarWindowController::drawingToolSelected);
    connect(window->markerButton(), &QAbstractButton::toggled, this,
            &VQX3ContentSharingSendingToolbarWindowController::markerToolSelected);
    connect(window->colorPalletteButton(), &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindowController::colorSelected);
    connect(window->changeScreenButton(), &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindowController::changeScreen);
    connect(window->remoteControlButton(), &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindowController::remoteControlAction);
    connect(window->pauseButton(), &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindowController::pauseSharing);
    connect(window->stopSharingButton(), &QAbstractButton::clicked, this,
            &VQX3ContentSharingSendingToolbarWindowController::stopSharing);
    m_colorPickerPopover = createColorPickerPopover();
}

void VQX3ContentSharingSendingToolbarWindowController::setupNotifications() {
    m_keyWindow = QGuiApplication::focusWindow();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        QWindow* resigned = std::exchange(m_keyWindow, now);
        if (resigned && resigned != now) {
            didResignKey(resigned);
        }
        if (now) {
            windowDidBecomeKeyNotification(now);
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            applicationDidResignActiveNotification();
        }
    });
}

VQX3Popover* VQX3ContentSharingSendingToolbarWindowController::createColorPickerPopover() {
    // Made once: navy, always below its anchor, with a small arrow, closing when it loses
    // the keyboard or another window takes it.
    auto* popover = new VQX3Popover();
    popover->setObjectName(VQX3AutomationContentSharingColorPickerIdentifier);
    popover->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.color", "Pen colour"));
    popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    popover->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    popover->setChosenEdge(1);
    popover->setDefaultEdge(1);
    popover->setEdgeMask(1);
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenOtherWindowsAcceptKey(true);
    popover->setArrowHeight(5);
    popover->setArrowWidth(15);
    popover->setFloatingLevel(true);
    popover->setPopoverDelegate(m_popoverDelegate);
    auto* picker = new QWidget;
    picker->setFixedSize(111, 111);
    auto* indicator = new QLabel(picker);
    indicator->setPixmap(
        QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-wb-toolb-selected"))));
    indicator->setFixedSize(12, 12);
    indicator->setScaledContents(true);
    indicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator->setStyleSheet(QStringLiteral("background: transparent;"));
    m_colorIndicator = indicator;
    VQX3WhiteboardToolsColorView* first = nullptr;
    for (int n = 1; n <= 16; ++n) {
        const QColor colour = VQX3ColorExtension::colorForKeyPath(
            QString(VQX3ColorExtension::ColorPickerKeyFormat).replace(QStringLiteral("%d"), QString::number(n)));
        // The colours run down the columns.
        auto* swatch = new VQX3WhiteboardToolsColorView(colour, this, indicator, picker);
        swatch->setObjectName(VQX3AutomationContentSharingColorIdentifier + QString::number(n));
        swatch->setAccessibleName(VQX3LocalizedString("VQX3ContentSharingToolbar.colorNumber", "Colour %@")
                                      .replace(QStringLiteral("%@"), QString::number(n)));
        swatch->move(3 + 27 * ((n - 1) / 4), 3 + 27 * ((n - 1) % 4));
        if (n == 9) {
            first = swatch;
        }
    }
    popover->setSubViewController(picker);
    // The first pick is colour 9, shown behind the colour button before anything is
    // picked (nobody is told yet: the toolbar delegate is not set).
    first->addSelectedIndicator();
    return popover;
}

void VQX3ContentSharingSendingToolbarWindowController::drawingToolSelected() {
    auto* button = m_toolbarWindow->drawingButton();
    VQX3ContentSharingSendingToolbarWindow::setToggleTooltip(
        button, button->isChecked() ? VQX3LocalizedString("VQX3ContentSharing.hideDrawingButton.tooltip",
                                                          "Clear drawings, notes and de-activate the pen tool")
                                    : VQX3LocalizedString("VQX3ContentSharing.showDrawingButton.tooltip",
                                                          "Pen tool for making notes and drawings"));
    if (auto delegate = m_toolbarDelegate.lock()) {
        delegate->selectDrawingTool();
    }
}

void VQX3ContentSharingSendingToolbarWindowController::markerToolSelected() {
    auto* button = m_toolbarWindow->markerButton();
    VQX3ContentSharingSendingToolbarWindow::setToggleTooltip(
        button, button->isChecked()
                    ? VQX3LocalizedString("VQX3ContentSharing.hidePointerButton.tooltip", "Hide pointer tool")
                    : VQX3LocalizedString("VQX3ContentSharing.showPointerButton.tooltip", "Show pointer tool"));
    if (auto delegate = m_toolbarDelegate.lock()) {
        delegate->selectMarkerTool();
    }
}

QRectF VQX3ContentSharingSendingToolbarWindowController::colorPickerAnchor() const {
    // The button's place in the strip, 118.5 to the left and 5 up (measured from the
    // strip's bottom), as large as the button, taken in the button's own coordinates.
    const auto* strip = m_toolbarWindow->mainView();
    const auto* button = m_toolbarWindow->colorPalletteButton();
    const double fromBottom = strip->height() - button->y() - button->height();
    return QRectF(button->x() - 118.5, -(fromBottom + 5), button->width(), button->height());
}

void VQX3ContentSharingSendingToolbarWindowController::colorSelected() {
    if (m_colorPickerPopover->isVisible()) {
        m_colorPickerPopover->close();
        return;
    }
    auto* button = m_toolbarWindow->colorPalletteButton();
    button->setChecked(true);
    m_colorPickerPopover->showRelativeToRect(colorPickerAnchor(), button);
    m_colorPickerPopover->raise();
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(m_colorPickerPopover->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindowController::changeScreen() {
    if (m_collaborationMenuWindow && m_collaborationMenuWindow->isVisible()) {
        m_collaborationMenuWindow->close();
        return;
    }
    auto* button = m_toolbarWindow->changeScreenButton();
    // A new popover at each opening: clear, below or above the button, closing when it
    // loses the keyboard or another window takes it, released once closed.
    auto* popover = new VQX3Popover();
    m_collaborationMenuWindowMade = true;
    popover->setObjectName(VQX3AutomationContentSharingChangeScreenPopoverIdentifier);
    popover->setPopoverDelegate(m_popoverDelegate);
    popover->setPopoverBackgroundColor(Qt::transparent);
    popover->setArrowBackgroundColor(Qt::transparent);
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenOtherWindowsAcceptKey(true);
    popover->setPreferredArrowPosition(0.5);
    popover->setEdgeMask(5);
    popover->setFloatingLevel(true);
    auto* menu = new VQX3SharingTypeSelectionViewController(m_collaboration);
    menu->setFromView(button);
    QPointer<VQX3Popover> guard(popover);
    menu->setCloseHandler([guard] {
        if (guard) {
            guard->closePopover();
        }
    });
    popover->setSubViewController(menu);
    m_collaborationMenuWindow = popover;
    button->setChecked(true);
    popover->showRelativeToRect(QRectF(button->rect()), button);
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(popover->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindowController::remoteControlAction() {
    // The click has flipped the button: off closes the list, on opens a new one.
    if (!m_toolbarWindow->remoteControlButton()->isChecked()) {
        closeAndReleaseParticipantListMenuWindow();
        return;
    }
    delete m_remoteControlMenuWindow.data();
    auto* list = new VQX3RemoteControlParticipantListViewController;
    list->configureForCollaboration(m_collaboration);
    connect(list, &VQX3RemoteControlParticipantListViewController::granted, this,
            &VQX3ContentSharingSendingToolbarWindowController::closeAndReleaseParticipantListMenuWindow);
    auto* window = new VQX3RemoteControlParticipantListMenuWindow;
    window->setContentView(list);
    m_remoteControlMenuViewController = list;
    m_remoteControlMenuWindow = window;
    // Centred under the toolbar, in front, just above the toolbar window.
    window->setGeometry(VQX3SharingGeometry::grantListFrame(m_toolbarWindow->geometry()));
    window->show();
    window->raise();
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->unshareableWindowsIDs().insert(quint32(window->winId()));
    }
}

void VQX3ContentSharingSendingToolbarWindowController::pauseSharing() {
    auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr;
    // The button keeps its look until the sharing reports the pause or the resume
    // (updatePauseButtonsForPausedSharing): a failed pause must not show a paused
    // screen that is still being sent.
    auto* button = m_toolbarWindow->pauseButton();
    const bool pause = button->isChecked();
    button->setChecked(!pause);
    if (pause) {
        if (sharing) {
            sharing->pauseSharing();
        }
        if (auto delegate = m_toolbarDelegate.lock()) {
            delegate->pauseSharing();
        }
    } else {
        if (sharing) {
            sharing->resumeSharing();
        }
        if (auto delegate = m_toolbarDelegate.lock()) {
            delegate->resumeSharing();
        }
    }
}

void VQX3ContentSharingSendingToolbarWindowController::stopSharing() {
    // The toolbar goes when the sharing's end is reported.
    if (auto sharing = m_collaboration ? m_collaboration->contentSharing() : nullptr) {
        sharing->endSharingWithCompletionHandler();
    }
}

void VQX3ContentSharingSendingToolbarWindowController::setPickedColor(const QColor& color) {
    if (auto delegate = m_toolbarDelegate.lock()) {
        delegate->changeColor(color);
    }
    if (m_toolbarWindow) {
        m_toolbarWindow->setColor(color);
    }
}

void VQX3ContentSharingSendingToolbarWindowController::closeColorPickerPopover() {
    if (m_colorPickerPopover && m_colorPickerPopover->isVisible()) {
        m_colorPickerPopover->close();
        if (m_toolbarWindow) {
            m_toolbarWindow->colorPalletteButton()->setChecked(false);
        }
    }
}

void VQX3ContentSharingSendingToolbarWindowController::popoverDidCloseByUserInteraction(VQX3Popover* popover) {
    if (!m_toolbarWindow) {
        return;
    }
    if (popover == m_collaborationMenuWindow) {
        m_toolbarWindow->changeScreenButton()->setChecked(false);
        m_collaborationMenuWindow->deleteLater();
    } else if (popover == m_colorPickerPopover) {
        m_toolbarWindow->colorPalletteButton()->setChecked(false);
    }
}

void VQX3ContentSharingSendingToolbarWindowController::mouseDown() {
    // Once a change-screen popover was made, the click closes it and turns its button
    // off, nothing more; otherwise it closes the grant list.
    if (m_collaborationMenuWindowMade) {
        if (m_collaborationMenuWindow) {
            m_collaborationMenuWindow->close();
        }
        m_toolbarWindow->changeScreenButton()->setChecked(false);
    } else {
        closeAndReleaseParticipantListMenuWindow();
    }
}

void VQX3ContentSharingSendingToolbarWindowController::closeAndReleaseParticipantListMenuWindow() {
    if (!m_remoteControlMenuWindow) {
        return;
    }
    m_remoteControlMenuWindow->hide();
    if (m_toolbarWindow) {
        m_toolbarWindow->remoteControlButton()->setChecked(false);
    }
}

void VQX3ContentSharingSendingToolbarWindowController::didResignKey(QWindow* window) {
    if (m_remoteControlMenuWindow && window == m_remoteControlMenuWindow->windowHandle()) {
        closeAndReleaseParticipantListMenuWindow();
    }
}

void VQX3ContentSharingSendingToolbarWindowController::applicationDidResignActiveNotification() {
    closeAndReleaseParticipantListMenuWindow();
}

void VQX3ContentSharingSendingToolbarWindowController::windowDidBecomeKeyNotification(QWindow* window) {
    if (m_remoteControlMenuWindow && m_remoteControlMenuWindow->isVisible() &&
        window != m_remoteControlMenuWindow->windowHandle()) {
        closeAndReleaseParticipantListMenuWindow();
    }
}

bool VQX3ContentSharingSendingToolbarWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_toolbarWindow && event->type() == QEvent::MouseButtonPress) {
        mouseDown();
    }
    return QObject::eventFilter(watched, event);
}
