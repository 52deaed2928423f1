#include "VQX3ClientMainViewController.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

namespace {
QColor clientViewTheme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// The dial bar's place: its height is set by hand (the bar asks for it), its width is the
// column's. The bar's field, buttons and fades change inside it on every frame of a slide;
// none of that changes what the column needs of the place, so the column and the window
// above it are not laid out again for it: only for a new bar, or one that needs more width
// than the column last heard of.
class BarPlaceLayout final : public QGridLayout {
public:
    using QGridLayout::QGridLayout;
    void invalidate() override {
        QLayoutItem* item = count() == 1 ? itemAt(0) : nullptr;
        QWidget* bar = item ? item->widget() : nullptr;
        const int least = item ? item->minimumSize().width() : 0;
        if (bar && bar == m_bar && least <= m_leastWidth && bar->isVisible()) {
            return;
        }
        m_bar = bar;
        m_leastWidth = least;
        QGridLayout::invalidate();
    }

private:
    QPointer<QWidget> m_bar;
    int m_leastWidth = 0;
};

// The client view's column. While the list is held at its height (the call stack grows or
// shrinks over it, a frame at a time), the column lays itself out at once whenever what it
// holds asks, and the split view and the window above hear of it once, when the list is
// let go. On each of those frames the column needs another height, and the window does not
// follow it: its minimum is its own and it keeps its size, so laying out the split view and
// the window (the menu bar measured anew) would change nothing on the screen. A change
// across, the column needing another width, is passed up at once.
class ClientColumnLayout final : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    void hold() {
        if (!m_held) {
            m_held = true;
            m_widthsAbove = widths();
        }
    }
    // The column and what lies above it are laid out as usual again.
    void letGo() {
        if (!m_held) {
            return;
        }
        m_held = false;
        if (QWidget* view = parentWidget()) {
            QCoreApplication::postEvent(view, new QEvent(QEvent::LayoutRequest));
        }
    }
    // What the column needs now, told to the split view and the window at once (for a
    // reading of the window's minimum while the column is held).
    void passUp() {
        if (QWidget* view = parentWidget(); m_held && view) {
            view->updateGeometry();
            VQX3NSViewExtension::layoutSubtreeIfNeeded(view->parentWidget());
        }
    }

    void invalidate() override {
        QVBoxLayout::invalidate();
        QWidget* view = parentWidget();
        if (!m_held || !view || !view->isVisible()) {
            return;
        }
        // A part placed by this pass may ask again (its place resized): once more after it.
        if (m_laying) {
            m_again = true;
            return;
        }
        m_laying = true;
        do {
            m_again = false;
            // As the column's own pass does: the inner boxes and the column anew.
            invalidateBoxes(this);
            setGeometry(view->contentsRect());
        } while (m_again);
        m_laying = false;
        // The pass asked for is this one.
        QCoreApplication::removePostedEvents(view, QEvent::LayoutRequest);
        if (const auto now = widths(); now != m_widthsAbove) {
            m_widthsAbove = now;
            view->updateGeometry();
        }
    }

private:
    std::pair<int, int> widths() const { return {minimumSize().width(), maximumSize().width()}; }
    static void invalidateBoxes(QLayout* layout) {
        for (int i = 0; QLayoutItem* item = layout->itemAt(i); ++i) {
            if (QLayout* inner = item->layout()) {
                invalidateBoxes(inner);
                inner->invalidate();
            }
        }
    }

    bool m_held = false;
    bool m_laying = false;
    bool m_again = false;
    std::pair<int, int> m_widthsAbove;
};

// The tab bar's place: the bar fills it, shifted up by the place's vertical offset. While
// messages are searched the bar slides up out of view; the place keeps its size, and
// what the place needs is the bar's, wherever the bar stands.
class SlidingPlaceLayout final : public QLayout {
public:
    explicit SlidingPlaceLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(0);
    }
    ~SlidingPlaceLayout() override {
        while (QLayoutItem* item = SlidingPlaceLayout::takeAt(0)) {
            delete item;
        }
    }
    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override { return m_items.isEmpty() ? QSize(0, 0) : m_items.first()->sizeHint(); }
    QSize minimumSize() const override { return m_items.isEmpty() ? QSize(0, 0) : m_items.first()->minimumSize(); }
    QSize maximumSize() const override {
        return m_items.isEmpty() ? QLayout::maximumSize() : m_items.first()->maximumSize();
    }
    Qt::Orientations expandingDirections() const override {
        return m_items.isEmpty() ? Qt::Orientations() : m_items.first()->expandingDirections();
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        place();
    }
    // The bar's offset from the top of the place.
    int offset() const { return m_outOfView ? -geometry().height() : m_offset; }
    void setOffset(int offset) {
        m_outOfView = false;
        m_offset = offset;
        place();
    }
    // The bar stands just above the place, whatever height the place gets meanwhile.
    void setOutOfView() {
        m_outOfView = true;
        place();
    }

private:
    void place() {
        // The widget is placed itself: a layout item keeps a widget inside its place.
        const QRect placed = geometry().translated(0, offset());
        for (QLayoutItem* item : std::as_const(m_items)) {
            if (QWidget* widget = item->widget()) {
                widget->setGeometry(placed);
            } else {
                item->setGeometry(placed);
            }
        }
    }
    QList<QLayoutItem*> m_items;
    int m_offset = 0;
    bool m_outOfView = false;
};

QWidget* clientViewContainer(const char* name, QWidget* parent, bool barPlace = false) {
    auto* view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    QGridLayout* grid = barPlace ? new BarPlaceLayout(view) : new QGridLayout(view);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return view;
}

// A place whose view can slide up out of it (the tab bar's).
QWidget* slidingClientViewContainer(const char* name, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QString::fromLatin1(name));
    new SlidingPlaceLayout(view);
    return view;
}
} // namespace

VQX3ClientMainViewController::VQX3ClientMainViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationClientMainViewIdentifier);
    // The view fills all of itself (paintEvent): what lies under it is not drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new ClientColumnLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBarView = new QWidget(this);
    m_titleBarView->setObjectName(VQX3AutomationClientMainTitleBarViewIdentifier);
    m_titleBarView->setFixedHeight(TitleBarHeight);
    auto* titleGrid = new QGridLayout(m_titleBarView);
    titleGrid->setContentsMargins(6, 4, 6, 4);
    // One cell, the buttons' row over the title: no spacing between cells to look up in
    // the style each time the column is placed.
    titleGrid->setSpacing(0);
    m_titleButtons = new QHBoxLayout;
    m_titleButtons->setSpacing(6);
    m_titleButtons->addStretch(1);
    titleGrid->addLayout(m_titleButtons, 0, 0);
    column->addWidget(m_titleBarView);

    m_userDashboardContainer = clientViewContainer("userDashboardContainer", this);
    m_userDashboardContainer->setFixedHeight(UserDashboardHeight);
    column->addWidget(m_userDashboardContainer);
    m_statusBarContainer = clientViewContainer("statusBarContainer", this);
    m_statusBarContainer->setFixedHeight(0);
    column->addWidget(m_statusBarContainer);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_tabBarContainer = slidingClientViewContainer("tabBarContainer", this);
    body->addWidget(m_tabBarContainer);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_dialBarContainer = clientViewContainer("dialBarContainer", this, true);
    m_dialBarContainer->setFixedHeight(0);
    content->addWidget(m_dialBarContainer);
    m_dataContainer = clientViewContainer("dataContainer", this);
    m_dataContainer->setMinimumWidth(DataMinimumWidth);
    m_dataContainer->setMaximumWidth(DataMaximumWidth);
    content->addWidget(m_dataContainer, 1);
    // In the compact form the toolbar stays at the top.
    content->addStretch(0);
    body->addLayout(content, 1);
    column->addLayout(body, 1);

    m_callStackContainer = clientViewContainer("callStackContainer", this);
    column->addWidget(m_callStackContainer);
    m_bottomBarContainer = clientViewContainer("bottomBarContainer", this);
    column->addWidget(m_bottomBarContainer);
    awakeFromNib();
}

VQX3ClientMainViewController::~VQX3ClientMainViewController() = default;

void VQX3ClientMainViewController::awakeFromNib() {
    m_lastContentHeightInExpandMode = 10;
    setClientViewMode(VQX3ClientViewMode::Full);

    m_settingsButton = new VQX3ToggleButton(m_titleBarView);
    m_settingsButton->setObjectName(VQX3AutomationMainWindowSettingsButton);
    m_settingsButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("window-settings-n")));
    m_settingsButton->setHoverImage(VQX3MainWindowImages::imageNamed(QStringLiteral("window-settings-h")));
    m_settingsButton->setButtonType(5);
    m_settingsButton->setCustomToolTip(
        VQX3LocalizedString("VQX3MainWindowController.settingsButton.tooltip", "Options and Settings"));
    m_settingsButton->setAccessibleName(
        VQX3LocalizedString("VQX3MainWindowController.settingsButton.tooltip", "Options and Settings"));
    m_settingsButton->setFixedSize(20, 20);
    connect(m_settingsButton, &QAbstractButton::clicked, this, [this] { settingsButtonClicked(); });

    m_debugButton = new VQX3HoverButton(m_titleBarView);
    m_debugButton->setObjectName(VQX3AutomationMainWindowDebugButtonIdentifier);
    m_debugButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("debug-mode-n")));
    m_debugButton->setHoverImage(VQX3MainWindowImages::imageNamed(QStringLiteral("debug-mode-n")));
    m_debugButton->setCustomToolTip(QStringLiteral("Debug Window"));
    m_debugButton->setAccessibleName(QStringLiteral("Debug Window"));
    m_debugButton->setFixedSize(20, 20);
    m_debugButton->setHidden(!VQX3UserDefaultsUtil::debugModeEnabled());
    connect(m_debugButton, &QAbstractButton::clicked, this, [this] { debugButtonClicked(); });
    // Both buttons and the title stand 4 below the title bar's top (the grid's margin).
    m_titleButtons->addWidget(m_debugButton, 0, Qt::AlignTop);
    m_titleButtons->addWidget(m_settingsButton, 0, Qt::AlignTop);

    m_titleTextField = new VQX3TextLabel(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"), m_titleBarView);
    m_titleTextField->setObjectName(VQX3AutomationClientMainTitleTextFieldIdentifier);
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueRegular"),
                                                             QStringLiteral("VQX3MainWindowTitleFontSize")));
    m_titleTextField->setTextColor(clientViewTheme("VQX3MidGray"));
    m_titleTextField->setAlignment(Qt::AlignCenter);
    static_cast<QGridLayout*>(m_titleBarView->layout())
        ->addWidget(m_titleTextField, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
}

void VQX3ClientMainViewController::setTitleBarActions(std::function<void()> settings, std::function<void()> debug) {
    m_settingsAction = std::move(settings);
    m_debugAction = std::move(debug);
}

void VQX3ClientMainViewController::settingsButtonClicked() {
    if (m_settingsAction) {
        m_settingsAction();
    }
}

void VQX3ClientMainViewController::debugButtonClicked() {
    if (m_debugAction) {
        m_debugAction();
    }
}

void VQX3ClientMainViewController::putInto(QWidget* container, QWidget* view) {
    QLayout* layout = container->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget(); old && old != view) {
            old->hide();
        }
        delete item;
    }
    if (view) {
        view->setParent(container);
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->addWidget(view, 0, 0);
        } else {
            layout->addWidget(view);
        }
        view->show();
    }
}

void VQX3ClientMainViewController::setUserDashboardView(QWidget* view) { putInto(m_userDashboardContainer, view); }
void VQX3ClientMainViewController::setTabBarView(QWidget* view) {
    putInto(m_tabBarContainer, view);
    limitWidthToDataArea();
}

void VQX3ClientMainViewController::limitWidthToDataArea() {
    // The bars above and below span what the tab bar and the data area take, no more: a
    // wider view would leave room beside the data area that none of its parts fills. The
    // tab bar keeps its own width (only the data area stretches), and the view is never
    // held narrower than its parts need. The window follows this width, with the
    // call-features panel's beside it while the panel is open.
    const int widest = m_tabBarContainer->sizeHint().width() + m_dataContainer->maximumWidth();
    setMaximumWidth(std::max(widest, minimumSizeHint().width()));
}

void VQX3ClientMainViewController::setBottomBarView(QWidget* view) { putInto(m_bottomBarContainer, view); }
void VQX3ClientMainViewController::setCallStackView(QWidget* view) {
    putInto(m_callStackContainer, view);
    // The call stack fills its place and draws all of it. While it grows, the list above
    // is held at its height and the stack covers the list's bottom: what lies under the
    // place is not drawn on every frame only to be drawn over.
    const bool fills = view && view->autoFillBackground();
    m_callStackContainer->setAttribute(Qt::WA_OpaquePaintEvent, fills);
    // A stack whose drawing keeps to its top left moves with its top edge as it grows or
    // shrinks: its pixels are moved, and only the strip it gains is drawn.
    const bool fromTop = fills && view->testAttribute(Qt::WA_StaticContents);
    m_callStackContainer->setAttribute(Qt::WA_StaticContents, fromTop);
    // Such a stack also hangs from the top of its place. On a frame of a shrink it is at its
    // new height a moment before its place is: centred in the place, it would be moved down
    // and back up again, and drawn whole, where only the strip it gives back is drawn.
    if (fromTop) {
        static_cast<QGridLayout*>(m_callStackContainer->layout())->setAlignment(view, Qt::AlignTop);
    }
}

void VQX3ClientMainViewController::setStatusBarView(QWidget* view) {
    if (view) {
        putInto(m_statusBarContainer, view);
    }
}

void VQX3ClientMainViewController::animateHeight(QWidget* place, int to, int milliseconds,
                                                 const std::function<void(int)>& step,
                                                 const std::function<void()>& done) {
    if (QPointer<QVariantAnimation> running = m_heightAnimations.take(place); running) {
        running->stop();
        running->deleteLater();
    }
    const bool fixed = place->minimumHeight() == place->maximumHeight();
    if (!isVisible() || milliseconds <= 0 || (fixed && place->height() == to)) {
        place->setFixedHeight(to);
        if (step) {
            step(to);
        }
        if (done) {
            done();
        }
        return;
    }
    auto* animation = new QVariantAnimation(place);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(place->height());
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, place, [place, step](const QVariant& value) {
        place->setFixedHeight(value.toInt());
        if (step) {
            step(value.toInt());
        }
    });
    const QPointer<QWidget> guard(place);
    connect(animation, &QVariantAnimation::finished, this, [this, guard, to, step, done] {
        if (!guard) {
            return;
        }
        m_heightAnimations.remove(guard.data());
        guard->setFixedHeight(to);
        if (step) {
            step(to);
        }
        // The subtree lays out at its new heights.
        if (layout()) {
            layout()->activate();
        }
        if (done) {
            done();
        }
    });
    m_heightAnimations.insert(place, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool VQX3ClientMainViewController::isAnimatingHeights() const {
    for (const auto& animation : m_heightAnimations) {
        if (animation && animation->state() == QAbstractAnimation::Running) {
            return true;
        }
    }
    return false;
}

void VQX3ClientMainViewController::setStatusBarHeight(int height, bool animated) {
    m_statusBarHeight = height;
    animateHeight(m_statusBarContainer, height, animated ? DefaultAnimationDuration : 0);
}

void VQX3ClientMainViewController::setUserDashboardHeight(int height, bool animated) {
    m_userDashboardHeight = height;
    animateHeight(m_userDashboardContainer, height, animated ? DefaultAnimationDuration : 0);
}

int VQX3ClientMainViewController::tabBarVerticalConstraint() const {
    return static_cast<const SlidingPlaceLayout*>(m_tabBarContainer->layout())->offset();
}

void VQX3ClientMainViewController::setTabBarVerticalConstraint(int offset, bool outOfView) {
    auto* place = static_cast<SlidingPlaceLayout*>(m_tabBarContainer->layout());
    if (outOfView) {
        place->setOutOfView();
    } else {
        place->setOffset(offset);
    }
}

void VQX3ClientMainViewController::animateMessageSearch(bool searching, std::function<void()> done) {
    const int strip = userDashboardHeightFor(searching);
    // Minus the bar's height once the strip has its new height: the bar then lies just
    // above its place, wholly out of view (the place grows by what the strip gives up).
    const int offset = searching ? -(m_tabBarContainer->height() + m_userDashboardContainer->height() - strip) : 0;
    m_userDashboardHeight = strip;
    if (m_messageSearchAnimation) {
        m_messageSearchAnimation->stop(); // its completion does not run
    }
    if (QPointer<QVariantAnimation> running = m_heightAnimations.take(m_userDashboardContainer); running) {
        running->stop();
    }
    QWidget* place = m_userDashboardContainer;
    if (!isVisible()) {
        setTabBarVerticalConstraint(offset, searching);
        place->setFixedHeight(strip);
        if (done) {
            done();
        }
        return;
    }
    // The tab bar's slide and the strip's height run as one group.
    auto* group = new QParallelAnimationGroup(this);
    auto* slide = new QVariantAnimation(group);
    slide->setDuration(DefaultAnimationDuration);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    slide->setStartValue(tabBarVerticalConstraint());
    slide->setEndValue(offset);
    connect(slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setTabBarVerticalConstraint(value.toInt()); });
    auto* narrow = new QVariantAnimation(group);
    narrow->setDuration(DefaultAnimationDuration);
    narrow->setEasingCurve(QEasingCurve::InOutQuad);
    narrow->setStartValue(place->height());
    narrow->setEndValue(strip);
    connect(narrow, &QVariantAnimation::valueChanged, place,
            [place](const QVariant& value) { place->setFixedHeight(value.toInt()); });
    m_heightAnimations.insert(place, narrow);
    const QPointer<QVariantAnimation> narrowing(narrow);
    connect(group, &QAbstractAnimation::finished, this, [this, place, narrowing, offset, strip, searching, done] {
        if (m_heightAnimations.value(place) == narrowing) {
            m_heightAnimations.remove(place);
        }
        setTabBarVerticalConstraint(offset, searching);
        place->setFixedHeight(strip);
        VQX3NSViewExtension::layoutSubtreeIfNeeded(this);
        if (done) {
            done();
        }
    });
    m_messageSearchAnimation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3ClientMainViewController::animateContentToolbarHeight(int height) {
    if (!m_contentToolbarView) {
        return;
    }
    m_contentToolbarHeight = height;
    animateHeight(m_dialBarContainer, height, DefaultAnimationDuration);
}

void VQX3ClientMainViewController::setContentToolbarView(QWidget* view, int height) {
    if (m_contentToolbarView && m_contentToolbarView != view) {
        m_contentToolbarView->hide();
    }
    m_contentToolbarView = view;
    putInto(m_dialBarContainer, view);
    m_contentToolbarHeight = view ? height : 0;
    animateHeight(m_dialBarContainer, m_contentToolbarHeight, 0);
}

void VQX3ClientMainViewController::setDataView(QWidget* view) {
    if (!view) {
        VQX3Log::error("[%@] Data view is nil!. { Called from: %@ }", ClassName, QStringLiteral("setDataView:"));
        // The area is left empty.
        if (m_dataView) {
            m_dataView->hide();
            m_dataView = nullptr;
        }
        return;
    }
    if (m_dataView && m_dataView != view) {
        m_dataView->hide();
    }
    m_dataView = view;
    putInto(m_dataContainer, view);
    setClientViewMode(VQX3ClientViewMode::Full);
}

void VQX3ClientMainViewController::setClientViewMode(VQX3ClientViewMode mode) {
    using Mode = VQX3ClientViewMode;
    // The window grows and shrinks by the data area; only a window of our own, shown.
    QWidget* host = window() != this && window()->isVisible() ? window() : nullptr;
    const QPointer<QWidget> hostGuard(host);
    const bool switching = m_heightAnimations.contains(m_dataContainer);
    if (mode == Mode::Full) {
        NotificationCenter::defaultCenter().post(VQX3MainWindowDidEnterFullModeNotification);
        const bool wasCompact = m_clientViewMode == Mode::Compact;
        m_clientViewMode = Mode::Full;
        if (!wasCompact && !switching) {
            expandAgain(host);
            return;
        }
        m_dataContainer->show();
        const int from = m_dataContainer->height();
        const int to = dataHeightForMode(Mode::Full, m_lastContentHeightInExpandMode);
        const int windowAtEnd = m_expandedWindowHeight;
        const int windowAtStart = host ? host->height() : 0;
        // The data area grows to the height it had, the window with it; then it may shrink again.
        animateHeight(
            m_dataContainer, to, ModeAnimationDuration,
            [hostGuard, from, to, windowAtStart, windowAtEnd](int height) {
                if (hostGuard && windowAtEnd > 0 && to != from) {
                    const int grown = windowAtStart + (windowAtEnd - windowAtStart) * (height - from) / (to - from);
                    hostGuard->resize(hostGuard->width(), grown);
                }
            },
            [this] { finishModeSwitch(VQX3ClientViewMode::Full); });
    } else if (mode == Mode::Compact) {
        NotificationCenter::defaultCenter().post(VQX3MainWindowDidEnterCompactModeNotification);
        const bool wasExpanded = m_clientViewMode == Mode::Full;
        if (wasExpanded && !switching && m_dataContainer->isVisible()) {
            m_lastContentHeightInExpandMode = static_cast<float>(m_dataContainer->height());
        }
        m_clientViewMode = Mode::Compact;
        if (host && wasExpanded && !switching) {
            m_expandedWindowHeight = host->height();
        }
        const int from = m_dataContainer->height();
        const int windowAtStart = host ? host->height() : 0;
        animateHeight(
            m_dataContainer, 0, wasExpanded ? ModeAnimationDuration : 0,
            [this, hostGuard, from, windowAtStart](int height) {
                if (hostGuard && from > 0) {
                    const int shrunk = windowAtStart - (from - height);
                    hostGuard->resize(hostGuard->width(), std::max(windowMinimumHeight(hostGuard), shrunk));
                }
            },
            [this] { finishModeSwitch(VQX3ClientViewMode::Compact); });
    }
}

void VQX3ClientMainViewController::expandAgain(QWidget* host) {
    // The area holds at least its height and grows back to the one it had when the window
    // last closed to its bars, when the window can still grow that far (the user may have
    // made it smaller since); then it may shrink to 10 again. An area held at its height
    // while the call stack moves stays so; one as high already keeps its height, only its
    // least height falls back to 10.
    if (m_heightLockCounter > 0) {
        return;
    }
    const int from = m_dataContainer->height();
    const int room = host ? std::max(0, host->maximumHeight() - host->height()) : 0;
    const int to = std::min(dataHeightForMode(VQX3ClientViewMode::Full, m_lastContentHeightInExpandMode), from + room);
    if (to <= from || !m_dataContainer->isVisible()) {
        finishModeSwitch(VQX3ClientViewMode::Full);
        return;
    }
    const QPointer<QWidget> hostGuard(host);
    const int windowAtStart = host->height();
    animateHeight(
        m_dataContainer, to, ModeAnimationDuration,
        [hostGuard, from, windowAtStart](int height) {
            if (hostGuard) {
                hostGuard->resize(hostGuard->width(), windowAtStart + height - from);
            }
        },
        [this] { finishModeSwitch(VQX3ClientViewMode::Full); });
}

int VQX3ClientMainViewController::windowMinimumHeight(QWidget* host) const {
    static_cast<ClientColumnLayout*>(layout())->passUp();
    return host->minimumSizeHint().height();
}

void VQX3ClientMainViewController::finishModeSwitch(VQX3ClientViewMode mode) {
    QWidget* host = window() != this && window()->isVisible() ? window() : nullptr;
    if (mode == VQX3ClientViewMode::Full) {
        m_dataContainer->setMinimumHeight(10);
        m_dataContainer->setMaximumHeight(QWIDGETSIZE_MAX);
        m_dataContainer->show();
        if (m_heightLockCounter > 0) {
            m_dataContainer->setFixedHeight(static_cast<int>(m_lastContentHeightInExpandMode));
        }
        if (host && m_compactWindowHeight > 0 && m_expandedWindowHeight > 0) {
            host->resize(host->width(), m_expandedWindowHeight);
        }
        m_compactWindowHeight = 0;
    } else {
        m_dataContainer->setFixedHeight(0);
        m_dataContainer->hide();
        if (host) {
            host->resize(host->width(),
                         std::max(windowMinimumHeight(host),
                                  m_expandedWindowHeight - static_cast<int>(m_lastContentHeightInExpandMode)));
            m_compactWindowHeight = host->height();
        }
    }
}

void VQX3ClientMainViewController::lockDataContainerHeight() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("lockDataContainerHeight"));
    if (m_heightLockCounter == 0) {
        static_cast<ClientColumnLayout*>(layout())->hold();
        m_dataContainer->setFixedHeight(m_dataContainer->height());
        VQX3Log::info("[%@] data container view LOCK successful", ClassName);
    }
    ++m_heightLockCounter;
}

void VQX3ClientMainViewController::unlockDataContainerHeight() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("unlockDataContainerHeight"));
    if (m_heightLockCounter > 0) {
        --m_heightLockCounter;
    }
    if (m_heightLockCounter == 0) {
        static_cast<ClientColumnLayout*>(layout())->letGo();
        if (m_clientViewMode == VQX3ClientViewMode::Full) {
            m_dataContainer->setMinimumHeight(10);
            m_dataContainer->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        VQX3Log::info("[%@] data container view UNLOCK successful", ClassName);
    }
}

void VQX3ClientMainViewController::setDataContainerWidthLocked(bool locked) {
    if (locked) {
        if (m_widthLockCounter == 0) {
            m_dataContainer->setFixedWidth(std::clamp(m_dataContainer->width(), DataMinimumWidth, DataMaximumWidth));
            limitWidthToDataArea();
        }
        ++m_widthLockCounter;
    } else {
        if (m_widthLockCounter > 0) {
            --m_widthLockCounter;
        }
        if (m_widthLockCounter == 0) {
            m_dataContainer->setMinimumWidth(DataMinimumWidth);
            m_dataContainer->setMaximumWidth(DataMaximumWidth);
            limitWidthToDataArea();
        }
    }
}

void VQX3ClientMainViewController::requestContentShadeView() {
    dismissContentShadeView();
    auto* shade = new VQX3LineView(this);
    shade->setObjectName(VQX3AutomationClientMainContentShadeViewIdentifier);
    shade->setConsumeMouseEvents(true);
    QColor white = clientViewTheme("VQX3White");
    white.setAlphaF(0.5);
    shade->setBackgroundColor(white);
    m_contentShadeView = shade;
    placeContentShade();
    shade->show();
    shade->raise();
    // The shade keeps to the toolbar's top and the data area's bottom while they move (a
    // call stack growing or shrinking above them moves both inside a view that keeps its
    // size): it never covers the stack, nor leaves a strip of the data area bare.
    m_dialBarContainer->installEventFilter(this);
    m_dataContainer->installEventFilter(this);
}

bool VQX3ClientMainViewController::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        (watched == m_dialBarContainer || watched == m_dataContainer)) {
        placeContentShade();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3ClientMainViewController::dismissContentShadeView() {
    m_dialBarContainer->removeEventFilter(this);
    m_dataContainer->removeEventFilter(this);
    if (m_contentShadeView) {
        m_contentShadeView->hide();
        m_contentShadeView->deleteLater();
    }
    m_contentShadeView = nullptr;
}

void VQX3ClientMainViewController::placeContentShade() {
    if (!m_contentShadeView) {
        return;
    }
    const QRect toolbar = m_dialBarContainer->geometry();
    const QRect data = m_dataContainer->geometry();
    const int top = toolbar.height() > 0 ? toolbar.top() : data.top();
    m_contentShadeView->setGeometry(QRect(0, top, width(), std::max(0, data.bottom() - top + 1)));
}

void VQX3ClientMainViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeContentShade();
}

void VQX3ClientMainViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), clientViewTheme("VQX3White"));
    painter.fillRect(m_titleBarView->geometry(), clientViewTheme("VQX3LightGray"));
}

QList<QWidget*> VQX3ClientMainViewController::partsInFocusOrder() const {
    return {m_dialBarContainer,   m_tabBarContainer,    m_dataContainer, m_callStackContainer,
            m_statusBarContainer, m_bottomBarContainer, m_titleBarView,  m_userDashboardContainer};
}

QList<QWidget*> VQX3ClientMainViewController::tabStopsInFocusOrder() const {
    QWidget* top = window();
    const QList<QWidget*> parts = partsInFocusOrder();
    // The window's focus chain gives the order inside each part; the parts are then
    // put in their own order.
    QList<QList<QWidget*>> byPart(parts.size() + 1);
    for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain()) {
        // A control shown in a part that takes no room (the status bar collapsed) is no stop.
        const bool stop = (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() &&
                          widget->isVisibleTo(top) && widget->isEnabled() && widget->window() == top &&
                          !VQX3Accessibility::isOutOfSight(widget);
        if (!stop) {
            continue;
        }
        qsizetype part = parts.size();
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (parts.at(i) && parts.at(i)->isAncestorOf(widget)) {
                part = i;
                break;
            }
        }
        byPart[part].append(widget);
    }
    QList<QWidget*> stops;
    for (const auto& part : byPart) {
        stops.append(part);
    }
    return stops;
}

bool VQX3ClientMainViewController::focusNextPrevChild(bool next) {
    QWidget* focus = QApplication::focusWidget();
    const QList<QWidget*> stops = tabStopsInFocusOrder();
    const qsizetype at = stops.indexOf(focus);
    if (at < 0 || stops.size() < 2) {
        // A control that Tab does not stop at (one taken with the pointer): the window's
        // own order goes on from it.
        return QWidget::focusNextPrevChild(next);
    }
    const qsizetype count = stops.size();
    QWidget* target = stops.at((at + (next ? 1 : count - 1)) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
