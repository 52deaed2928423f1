#include "VQX3SharingTypeSelectionViewController.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/Collaboration/VQX3CollaborationUiDelegate.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// Releases the picker's popover once it has closed, whichever way: the picker, and with
// it a menu kept for it, go too.
class PickerPopoverReleasedWhenHidden : public QObject {
public:
    explicit PickerPopoverReleasedWhenHidden(QWidget* window) : QObject(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == parent()) {
            watched->deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

QString themed(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }
} // namespace

VQX3SharingMenuItemView::VQX3SharingMenuItemView(const QString& title, const QImage& image, QWidget* parent)
    : QPushButton(parent), m_title(title), m_image(image) {
    // A screen reader's toggle starts the entry as a click does (the toolkit's buttons);
    // asked for before anything makes the entry's accessible interface.
    setProperty("vqx3PressedAsClicked", true);
    VQX3Accessibility::installButtonActions();
    setAccessibleName(title);
    setCheckable(true);
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
}

QSize VQX3SharingMenuItemView::sizeHint() const {
    // As tall as the taller of the check mark and the picture, with room around them.
    const int content = std::max({24, m_image.isNull() ? 0 : std::min(m_image.height(), 40), fontMetrics().height()});
    return QSize(VQX3SharingTypeSelectionViewController::Width, content + 12);
}

QRect VQX3SharingMenuItemView::checkmarkRect(const QSize& row) { return QRect(6, (row.height() - 24) / 2, 24, 24); }

QRect VQX3SharingMenuItemView::thumbnailRect(const QSize& row, const QSize& image) {
    if (image.isEmpty()) {
        return QRect();
    }
    const QSize fitted = image.scaled(QSize(70, std::max(0, row.height() - 12)), Qt::KeepAspectRatio);
    // Centred in the room between the check mark and the title.
    const int left = 36 + (121 - 6 - 36 - fitted.width()) / 2;
    return QRect(left, (row.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

QRect VQX3SharingMenuItemView::titleRect(const QSize& row, int titleHeight) {
    return QRect(121, (row.height() - titleHeight) / 2, std::max(0, row.width() - 121 - 25), titleHeight);
}

void VQX3SharingMenuItemView::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // A disabled entry does not react to the pointer.
    m_highlighted = isEnabled();
    update();
}

void VQX3SharingMenuItemView::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    m_highlighted = false;
    update();
}

VQX3SharingTypeSelectionViewController::VQX3SharingTypeSelectionViewController(
    std::shared_ptr<VQX3Collaboration> collaboration, QWidget* parent)
    : QWidget(parent), m_collaboration(std::move(collaboration)) {
    setObjectName(VQX3AutomationConferenceSharingMenuIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContentSharingTypeMenu.title", "What would you like to share?"));
    setFixedWidth(Width);
    setAttribute(Qt::WA_StyledBackground);
    QColor background = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.9);
    setStyleSheet(QStringLiteral("VQX3SharingTypeSelectionViewController { background: %1; border-radius: 5px; }")
                      .arg(background.name(QColor::HexArgb)));
    m_itemsStackView = new QVBoxLayout(this);
    m_itemsStackView->setContentsMargins(0, 0, 0, 0);
    m_itemsStackView->setSpacing(0);

    auto sharing = m_collaboration->contentSharing();
    m_displays = sharing->sortedAvailableDisplays();
    auto session = m_collaboration->callSession();
    addSharingHeader();
    addDisplayEntries();
    auto* region =
        addEntry(VQX3LocalizedString("VQX3ContentSharingTypeMenu.region", "Part of screen"),
                 VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-menu-portion")),
                 KXCapability::isAllowed(m_collaboration->shareScreenRegionCapability()),
                 sharing->isSharingPortionOfScreen(), VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier);
    connect(region, &QPushButton::clicked, this, &VQX3SharingTypeSelectionViewController::startPartOfScreenSharing);
    auto* window =
        addEntry(VQX3LocalizedString("VQX3ContentSharingTypeMenu.appWindow", "Application window"),
                 VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-menu-application")),
                 KXCapability::isAllowed(m_collaboration->shareApplicationWindowCapability()),
                 sharing->isSharingApplicationWindow(), VQX3AutomationConferenceSharingMenuAppWindowItemIdentifier);
    connect(window, &QPushButton::clicked, this,
            &VQX3SharingTypeSelectionViewController::showApplicationSharingSelectionView);
    const bool whiteboardAllowed = KXCapability::isAllowed(m_collaboration->whiteboardCapability());
    if (!(session && session->sharing().canStartBFCPSharingInP2PCall()) && whiteboardAllowed) {
        auto* board = addEntry(VQX3LocalizedString("VQX3ContentSharingTypeMenu.whiteboard", "Whiteboard"),
                               VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-menu-whiteboard")),
                               whiteboardAllowed, m_collaboration->isWhiteboardActive(),
                               VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier);
        connect(board, &QPushButton::clicked, this, &VQX3SharingTypeSelectionViewController::showWhiteboardSharing);
    }
    setupFooterViewForContentSharingMenu();
}

// The header: the question, or who is sharing now.
void VQX3SharingTypeSelectionViewController::addSharingHeader() {
    auto sharing = m_collaboration->contentSharing();
    auto session = m_collaboration->callSession();
    const bool bfcpActive = session && session->sharing().isP2PCallBFCPSharingActive();

    const bool plain = (!sharing->isReceivingContent() && !sharing->isPresenting()) ||
                       (sharing->isReceivingContent() && m_collaboration->isBFCPCollaboration() && !bfcpActive);
    if (plain) {
        setupHeaderViewForContentSharingMenu();
    } else {
        const QString sharingFormat =
            VQX3LocalizedString("VQX3ParticipantIsSharingMenuTitle", "%@ is currently sharing!");
        QString title;
        if (auto presenter = sharing->currentPresenter()) {
            title = QString(sharingFormat).replace(QStringLiteral("%@"), presenter->displayName());
        } else if (bfcpActive && !sharing->isPresenting() && session) {
            title = QString(sharingFormat).replace(QStringLiteral("%@"), session->identity().remoteDisplayName());
        } else {
            title = VQX3LocalizedString("VQX3YouAreSharingMenuTitle", "You are currently sharing!");
        }
        setupPresentingHeaderViewForContentSharingMenu(title);
    }
}

// One entry per display, the one being shared ticked; without an X11 display a note in
// their place.
void VQX3SharingTypeSelectionViewController::addDisplayEntries() {
    auto sharing = m_collaboration->contentSharing();
    const bool fullScreenAllowed = KXCapability::isAllowed(m_collaboration->shareFullScreenCapability());
    // Without an X11 display nothing can be captured: the menu says so and its screen
    // entries stay off.
    const auto screenCapability = m_collaboration->shareFullScreenCapability();
    if (screenCapability && screenCapability->denialReason() == KXCapabilityDenialReason::NotSupported) {
        auto* note = new QLabel(VQX3LocalizedString("VQX3ContentSharingTypeMenu.noDisplay",
                                                    "Screen sharing needs an X11 display, which this session lacks."),
                                this);
        note->setObjectName(VQX3AutomationConferenceSharingMenuNoDisplayIdentifier);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: %1; padding: 4px 14px;").arg(themed(QStringLiteral("VQX3MidGray"))));
        m_itemsStackView->addWidget(note);
    }
    const bool fullScreen = sharing->isSharingFullScreen();
    for (int n = 1; n <= m_displays.size(); ++n) {
        const auto display = m_displays.at(n - 1);
        const bool checked =
            fullScreen && sharing->currentDisplayId() && *sharing->currentDisplayId() == display->displayId();
        auto* item = addEntry(VQX3LocalizedString("VQX3ContentSharingTypeMenu.fullscreen", "Display %lu")
                                  .replace(QStringLiteral("%lu"), QString::number(n)),
                              sharing->thumbnailForDisplay(display->displayId(), QSize(140, 80)), fullScreenAllowed,
                              checked, VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(n));
        item->setFixedHeight(45);
        item->setRepresentedDisplay(display);
        connect(item, &QPushButton::clicked, this, [this, display] { startSharingDisplay(display); });
    }
}

namespace {
QLabel* headerLabel(QWidget* parent, const QString& colourKey) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(themed(colourKey)));
    return label;
}

// The header's separator, 2 points of blue-grey across its bottom.
void addBottomSeparator(QVBoxLayout* column, QWidget* parent) {
    auto* separator = new QWidget(parent);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(themed(QStringLiteral("VQX3BlueGray"))));
    column->addWidget(separator);
}
} // namespace

VQX3SharingMenuHeaderView::VQX3SharingMenuHeaderView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(61);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleTextField = headerLabel(this, QStringLiteral("VQX3MidGray"));
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3SharingMenuHeaderSubtitleFontName"),
                                                             QStringLiteral("VQX3SharingMenuHeaderSubtitleFontSize")));
    m_titleTextField->setContentsMargins(14, 0, 14, 0);
    column->addWidget(m_titleTextField, 1);
    addBottomSeparator(column, this);
}

VQX3SharingMenuPresentingHeaderView::VQX3SharingMenuPresentingHeaderView(QWidget* parent) : QWidget(parent) {
    setFixedHeight(61);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title's centre 10 points above the middle, the subtitle's 10 below.
    m_titleTextField = headerLabel(this, QStringLiteral("VQX3MidOrange"));
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3SharingMenuHeaderTitleFontName"),
                                                             QStringLiteral("VQX3SharingMenuHeaderTitleFontSize")));
    m_titleTextField->setContentsMargins(14, 0, 14, 0);
    m_subtitleTextField = headerLabel(this, QStringLiteral("VQX3White"));
    m_subtitleTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3SharingMenuHeaderSubtitleFontName"),
                                       QStringLiteral("VQX3SharingMenuHeaderSubtitleFontSize")));
    m_subtitleTextField->setContentsMargins(14, 0, 14, 0);
    column->addStretch(1);
    column->addWidget(m_titleTextField);
    column->addWidget(m_subtitleTextField);
    column->addStretch(1);
    addBottomSeparator(column, this);
}

void VQX3SharingTypeSelectionViewController::setupHeaderViewForContentSharingMenu() {
    auto* header = new VQX3SharingMenuHeaderView(this);
    header->titleTextField()->setText(
        VQX3LocalizedString("VQX3ContentSharingTypeMenu.title", "What would you like to share?"));
    m_title = header->titleTextField();
    m_title->setObjectName(VQX3AutomationSharingMenuHeaderTitleIdentifier);
    m_headerView = header;
    m_itemsStackView->addWidget(header);
}

void VQX3SharingTypeSelectionViewController::setupPresentingHeaderViewForContentSharingMenu(const QString& title) {
    auto* header = new VQX3SharingMenuPresentingHeaderView(this);
    header->titleTextField()->setText(title);
    header->subtitleTextField()->setText(
        VQX3LocalizedString("VQX3ContentSharingTypeMenu.title", "What would you like to share?"));
    m_title = header->titleTextField();
    m_title->setObjectName(VQX3AutomationSharingMenuHeaderTitleIdentifier);
    m_headerView = header;
    m_itemsStackView->addWidget(header);
}

void VQX3SharingTypeSelectionViewController::setupFooterViewForContentSharingMenu() {
    auto* footer = new VQX3SharingMenuFooterView(this);
    footer->setVisible(!isUserNotSharing());
    connect(footer->titleTextField(), &QPushButton::clicked, this,
            &VQX3SharingTypeSelectionViewController::stopSharing);
    m_itemsStackView->addWidget(footer);
}

void VQX3SharingMenuItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool lit = m_highlighted && isEnabled();
    if (lit) {
        painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    }
    if (isChecked()) {
        const QImage mark = VQX3ToolkitImages::imageNamed(lit ? QStringLiteral("collaboration-selected-h")
                                                              : QStringLiteral("collaboration-selected-n"));
        painter.drawImage(checkmarkRect(size()), mark);
    }
    if (!m_image.isNull()) {
        painter.drawImage(thumbnailRect(size(), m_image.size()), m_image);
    }
    const QString colourKey = !isEnabled() ? QStringLiteral("VQX3MidGray")
                              : lit        ? QStringLiteral("VQX3MidOrange")
                                           : QStringLiteral("VQX3White");
    painter.setPen(VQX3ColorExtension::colorForKeyPath(colourKey));
    painter.setFont(font());
    const QRect title = titleRect(size(), fontMetrics().height());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_title, Qt::ElideRight, title.width()));
}

VQX3SharingMenuFooterView::VQX3SharingMenuFooterView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* separator = new QWidget(this);
    separator->setAttribute(Qt::WA_StyledBackground);
    separator->setFixedHeight(2);
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(themed(QStringLiteral("VQX3BlueGray"))));
    column->addWidget(separator);
    m_titleTextField = new QPushButton(VQX3LocalizedString("VQX3ContentSharingTypeMenu.footer", "Stop Sharing"), this);
    m_titleTextField->setObjectName(VQX3AutomationConferenceSharingMenuStopSharingIdentifier);
    m_titleTextField->setAccessibleName(m_titleTextField->text());
    m_titleTextField->setFixedHeight(24);
    m_titleTextField->setMinimumWidth(170);
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3SharingMenuFooterTitleFontName"),
                                                             QStringLiteral("VQX3SharingMenuFooterTitleFontSize")));
    // A capsule with a border in the text's colour; highlighted under the pointer.
    m_titleTextField->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %1; border-radius: "
                       "12px; padding: 0 16px; } QPushButton:hover { color: %2; border-color: %2; background: %3; }")
            .arg(themed(QStringLiteral("VQX3White")), themed(QStringLiteral("VQX3MidOrange")),
                 themed(QStringLiteral("VQX3BlueGray"))));
    column->addSpacing(10);
    column->addWidget(m_titleTextField, 0, Qt::AlignHCenter);
    column->addSpacing(10);
}

// A picker that the menu opened goes with it.
VQX3SharingTypeSelectionViewController::~VQX3SharingTypeSelectionViewController() {
    closeSelectSharingApplicationWindowView();
}

VQX3SharingMenuItemView* VQX3SharingTypeSelectionViewController::addEntry(const QString& title, const QImage& image,
                                                                          bool enabled, bool checked,
                                                                          const QString& automationIdentifier) {
    auto* item = new VQX3SharingMenuItemView(title, image, this);
    item->setObjectName(automationIdentifier);
    item->setEnable(enabled);
    item->setChecked(checked);
    // The check shows what is shared; a click starts the entry again rather than unchecking.
    connect(item, &QPushButton::clicked, item, [item, checked] { item->setChecked(checked); });
    m_itemsStackView->addWidget(item);
    return item;
}

QString VQX3SharingTypeSelectionViewController::headerTitle() const { return m_title->text(); }

bool VQX3SharingTypeSelectionViewController::isUserNotSharing() const {
    return !m_collaboration->contentSharing()->isPresenting() && !m_collaboration->isWhiteboardActive();
}

bool VQX3SharingTypeSelectionViewController::isPickerShown() const {
    return m_picker && (m_picker->consumingView() || m_applicationSharingSelectionPopover);
}

void VQX3SharingTypeSelectionViewController::closeMenu() {
    // The popover around the menu, or the menu itself when it is its own popup.
    QWidget* top = window();
    // A window that releases what it shows once closed would take the picker's delegate
    // with it: while the picker is open the menu leaves that window and stays.
    if (isPickerShown() && !m_keptForPicker) {
        if (top != this) {
            hide();
            setParent(nullptr);
            m_keptForPicker = true;
        } else if (testAttribute(Qt::WA_DeleteOnClose)) {
            setAttribute(Qt::WA_DeleteOnClose, false);
            m_keptForPicker = true;
        }
    }
    if (m_close) {
        m_close();
    } else if (top) {
        top->close();
    }
}

void VQX3SharingTypeSelectionViewController::startSharingDisplay(const std::shared_ptr<KXSharingDisplay>& display) {
    if (display) {
        m_collaboration->contentSharing()->startFullScreenSharingWithDisplayId(display->displayId());
    }
    closeMenu();
}

void VQX3SharingTypeSelectionViewController::startPartOfScreenSharing() {
    // The display of the first screen, centred by the size of the main screen.
    auto sharing = m_collaboration->contentSharing();
    if (m_displays.isEmpty()) {
        closeMenu();
        return;
    }
    const auto screens = QGuiApplication::screens();
    QScreen* first = screens.isEmpty() ? nullptr : screens.first();
    auto display = m_displays.first();
    for (const auto& candidate : m_displays) {
        if (first && candidate->frame() == first->geometry()) {
            display = candidate;
            break;
        }
    }
    // The main screen is the one with the keyboard focus when it is a shared display;
    // otherwise (no focus, or a screen the sharing cannot see) the shared display itself.
    QWindow* focus = QGuiApplication::focusWindow();
    QSize mainSize = display->frame().size();
    for (const auto& candidate : m_displays) {
        if (focus && focus->screen() && candidate->frame() == focus->screen()->geometry()) {
            mainSize = candidate->frame().size();
            break;
        }
    }
    sharing->startSharingRegionWithDisplayId(display->displayId(), QRectF(VQX3SharingGeometry::menuRegion(mainSize)));
    sharing->setPortionSharingStartedFromMenuNode(true);
    closeMenu();
}

void VQX3SharingTypeSelectionViewController::showApplicationSharingSelectionView() {
    auto sharing = m_collaboration->contentSharing();
    m_picker = new VQX3SelectSharingApplicationWindowViewController(sharing, sharing->availableAppWindows(), this);
    // Once the picker has gone, a menu that its window let go goes too.
    connect(m_picker, &QObject::destroyed, this, [this] {
        if (m_keptForPicker) {
            deleteLater();
        }
    });
    // Inside the call's conference window when it shows a component: the picker covers
    // its content area, the panel in the middle.
    auto session = m_collaboration->callSession();
    if (auto ui = m_collaboration->uiDelegate();
        session && session->isConference() && ui && ui->canShowSharingApplicationSelectionView()) {
        auto* area = new QWidget();
        area->setObjectName(VQX3AutomationSharingApplicationSelectionViewIdentifier);
        area->setAccessibleName(m_picker->accessibleName());
        auto* layout = new QGridLayout(area);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_picker, 0, 0, Qt::AlignCenter);
        m_picker->setConsumingView(area);
        ui->showSharingApplicationSelectionView(area);
        closeMenu();
        return;
    }
    if (!m_fromView) {
        // Nowhere to show it: the picker is made, not shown.
        closeMenu();
        return;
    }
    // Otherwise in a popover of its own at the control that opened the menu: clear, below
    // or above it, closing when it loses the focus or another window takes it, over
    // every other window.
    auto* popover = new VQX3Popover();
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setPopoverBackgroundColor(Qt::transparent);
    popover->setArrowBackgroundColor(Qt::transparent);
    popover->setEdgeMask(5);
    popover->setClosesWhenResignsKey(true);
    popover->setClosesWhenOtherWindowsAcceptKey(true);
    popover->setArrowHeight(10);
    popover->setPreferredArrowPosition(0.3);
    popover->setFloatingLevel(true);
    popover->setSubViewController(m_picker);
    m_applicationSharingSelectionPopover = popover;
    popover->installEventFilter(new PickerPopoverReleasedWhenHidden(popover));
    popover->showRelativeToRect(QRectF(m_fromView->rect()), m_fromView);
    // The picker is never offered for sharing itself.
    sharing->unshareableWindowsIDs().insert(quint32(popover->winId()));
    closeMenu();
}

void VQX3SharingTypeSelectionViewController::showWhiteboardSharing() {
    if (KXCapability::isAllowed(m_collaboration->whiteboardCapability()) && !m_collaboration->isWhiteboardActive()) {
        m_collaboration->collaborationWhiteboard()->startWhiteboardSharing();
    }
    closeMenu();
}

void VQX3SharingTypeSelectionViewController::stopSharing() {
    QPointer<VQX3SharingTypeSelectionViewController> guard(this);
    if (m_collaboration->isWhiteboardActive()) {
        m_collaboration->collaborationWhiteboard()->stopWhiteboardSharingWithCompletionHandler([guard] {
            if (guard) {
                guard->closeMenu();
            }
        });
        return;
    }
    m_collaboration->contentSharing()->endSharingWithCompletionHandler([guard](const std::optional<Error>& error) {
        if (!guard) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Stop sharing failed with error: %@. { Called from: %@ }", ClassName,
                           error->description(), guard->objectName());
        }
        guard->closeMenu();
    });
}

void VQX3SharingTypeSelectionViewController::closeSelectSharingApplicationWindowView() {
    if (!m_picker) {
        return;
    }
    QPointer<VQX3SelectSharingApplicationWindowViewController> picker(m_picker);
    m_picker = nullptr;
    // The picker's view leaves where it was shown. In its own popover that leaves an empty
    // clear popover, which goes now rather than at the next change of the focus.
    if (auto* popover = qobject_cast<VQX3Popover*>(m_applicationSharingSelectionPopover.data());
        popover && picker->window() == popover) {
        popover->closePopover();
    } else if (QWidget* area = picker->consumingView()) {
        // Inside the conference window: the whiteboard takes its toolbar back.
        area->hide();
        area->deleteLater();
        auto session = m_collaboration->callSession();
        auto ui = m_collaboration->uiDelegate();
        if (session && session->isConference() && ui) {
            ui->addWhiteboardToolbar();
        }
    } else {
        picker->hide();
        picker->deleteLater();
    }
}
