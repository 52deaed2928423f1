// The call-features side panel of the main window: attached beside the client main
// view (the window grows and shrinks by its width) or floating in a window of its own.

#include "VQX3MainWindowFeaturesPanel.h"

#include "Sources/MainWindow/VQX3MainWindowController.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Windows/VQX3SheetPositioning.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QGridLayout>

VQX3MainWindowFeaturesPanel::VQX3MainWindowFeaturesPanel(std::shared_ptr<VQX3CallFeaturesSession> session)
    : m_session(std::move(session)) {}

VQX3MainWindowFeaturesPanel::~VQX3MainWindowFeaturesPanel() = default;

void VQX3MainWindowFeaturesPanel::attach(QWidget* window, QSplitter* splitView,
                                         VQX3ClientMainViewController* clientMainView, void* BLADelegate) {
    m_window = window;
    m_splitView = splitView;
    m_clientMainView = clientMainView;
    m_BLADelegate = BLADelegate;
}

void VQX3MainWindowFeaturesPanel::releaseViews() {
    m_featuresManagerPanel.reset();
    // A detached panel whose window was closed belongs to no window.
    if (m_featuresManagerViewController && !m_featuresManagerViewController->parent()) {
        delete m_featuresManagerViewController.data();
    }
}

VQX3CallFeaturesManagerViewController* VQX3MainWindowFeaturesPanel::existingFeaturesManagerViewController() const {
    return m_featuresManagerViewController;
}

void VQX3MainWindowFeaturesPanel::afterDelay(double seconds, std::function<void()> work) {
    Clock::current().schedule(seconds, false, [alive = std::weak_ptr<int>(m_alive), work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    });
}

VQX3CallFeaturesManagerViewController* VQX3MainWindowFeaturesPanel::featuresManagerViewController() {
    if (!m_featuresManagerViewController) {
        m_featuresManagerViewController = new VQX3CallFeaturesManagerViewController(m_session, m_BLADelegate);
        // The main window puts the sheets of its features over the panel.
        if (m_window) {
            VQX3SheetPositioning::setRule(m_window, [this, alive = std::weak_ptr<int>(m_alive)](
                                                        const QString& identifier, const QRect& proposed) {
                return alive.lock() ? windowWillPositionSheet(identifier, proposed) : proposed;
            });
        }
    }
    return m_featuresManagerViewController;
}

QWidget* VQX3MainWindowFeaturesPanel::splitViewItemWithType(SplitViewItemType type) const {
    if (!m_splitView) {
        return nullptr;
    }
    if (type == SplitViewItemType::ClientMain && m_splitView->count() > 0 &&
        qobject_cast<VQX3ClientMainViewController*>(m_splitView->widget(0))) {
        return m_splitView->widget(0);
    }
    if (type == SplitViewItemType::FeaturesPanel && m_splitView->count() > 1 &&
        qobject_cast<VQX3CallFeaturesManagerViewController*>(m_splitView->widget(m_splitView->count() - 1))) {
        return m_splitView->widget(m_splitView->count() - 1);
    }
    return nullptr;
}

bool VQX3MainWindowFeaturesPanel::isFeaturesPanelCollapsed() const {
    QWidget* item = splitViewItemWithType(SplitViewItemType::FeaturesPanel);
    return !item || item->isHidden();
}

void VQX3MainWindowFeaturesPanel::toggleFeaturesManagerWithCompletionHandler(std::function<void()> completion) {
    if (featuresManagerViewController()->attached()) {
        toggleFeaturesManagerViewWithCompletionHandler(std::move(completion));
    } else {
        toggleFeaturesManagerWindowWithCompletionHandler(std::move(completion));
    }
}

void VQX3MainWindowFeaturesPanel::toggleFeaturesManagerViewWithCompletionHandler(std::function<void()> completion) {
    QWidget* item = splitViewItemWithType(SplitViewItemType::FeaturesPanel);
    if (!item || !m_window) {
        return;
    }
    const bool collapsed = item->isHidden();
    const int panelWidth = featuresManagerViewController()->viewWidth();
    // The window changes width; the client main view keeps its size.
    if (collapsed) {
        m_clientMainView->setDataContainerWidthLocked(true);
        item->show();
        setWindowWidth(m_window->width() + panelWidth);
    } else {
        m_clientMainView->setDataContainerWidthLocked(false);
        item->hide();
        setWindowWidth(std::max(m_window->minimumWidth(), m_window->width() - panelWidth));
    }
    if (completion) {
        afterDelay(0.1, completion);
    }
}

QWidget* VQX3MainWindowFeaturesPanel::featuresManagerPanel() {
    if (!m_featuresManagerPanel) {
        auto panel = std::make_unique<QWidget>(nullptr, Qt::Window);
        panel->setObjectName(VQX3AutomationFeaturesManagerPanelIdentifier);
        panel->setWindowTitle(QString());
        auto* grid = new QGridLayout(panel.get());
        grid->setContentsMargins(0, 0, 0, 0);
        auto* features = featuresManagerViewController();
        QRect frame = features->detachedViewRect();
        if (frame.isEmpty() && m_window) {
            const QRect window = m_window->geometry();
            frame = QRect(window.x() + m_clientMainView->width(), window.y(), features->viewWidth(),
                          std::max(features->height(), window.height()));
        }
        panel->setGeometry(frame);
        VQX3SheetPositioning::setRule(panel.get(), [](const QString&, const QRect& proposed) {
            return VQX3CallFeaturesManagerViewController::windowWillPositionSheet(proposed);
        });
        m_featuresManagerPanel = std::move(panel);
    }
    return m_featuresManagerPanel.get();
}

void VQX3MainWindowFeaturesPanel::toggleFeaturesManagerWindowWithCompletionHandler(std::function<void()> completion) {
    if (m_featuresManagerPanel) {
        closeFeaturesManagerWindow();
    } else {
        QWidget* panel = featuresManagerPanel();
        auto* features = featuresManagerViewController();
        features->setParent(panel);
        static_cast<QGridLayout*>(panel->layout())->addWidget(features, 0, 0);
        features->show();
        panel->show();
        panel->raise();
    }
    if (completion) {
        completion();
    }
}

void VQX3MainWindowFeaturesPanel::toggleFeaturesManagerAttachedState() {
    auto* features = featuresManagerViewController();
    if (features->attached()) {
        if (QWidget* item = splitViewItemWithType(SplitViewItemType::FeaturesPanel)) {
            const bool wasOpen = !item->isHidden();
            item->hide();
            if (wasOpen && m_window) {
                setWindowWidth(std::max(m_window->minimumWidth(), m_window->width() - features->viewWidth()));
            }
            afterDelay(0.1, [this] {
                if (m_clientMainView) {
                    m_clientMainView->setDataContainerWidthLocked(false);
                }
                if (m_window) {
                    setWindowWidth(m_window->width());
                }
            });
            item->setParent(nullptr);
        }
        toggleFeaturesManagerWindowWithCompletionHandler(nullptr);
    } else {
        m_clientMainView->setDataContainerWidthLocked(true);
        closeFeaturesManagerWindow();
        m_splitView->addWidget(features);
        features->show();
        if (m_window) {
            setWindowWidth(m_window->width() + features->viewWidth());
        }
    }
}

void VQX3MainWindowFeaturesPanel::closeFeaturesManagerWindow() {
    if (!m_featuresManagerPanel) {
        if (m_featuresManagerViewController) {
            m_featuresManagerViewController->setDetachedViewRect(QRect());
        }
        return;
    }
    if (m_featuresManagerViewController) {
        m_featuresManagerViewController->setDetachedViewRect(m_featuresManagerPanel->geometry());
        if (m_featuresManagerViewController->parent() == m_featuresManagerPanel.get()) {
            m_featuresManagerViewController->hide();
            m_featuresManagerViewController->setParent(nullptr);
        }
    }
    m_featuresManagerPanel->close();
    m_featuresManagerPanel.reset();
}

void VQX3MainWindowFeaturesPanel::closeFeaturePanel() {
    QWidget* item = splitViewItemWithType(SplitViewItemType::FeaturesPanel);
    if (item && !item->isHidden()) {
        item->hide();
        if (m_window) {
            setWindowWidth(
                std::max(m_window->minimumWidth(), m_window->width() - featuresManagerViewController()->viewWidth()));
        }
    }
}

void VQX3MainWindowFeaturesPanel::openFeatureManagerLineAppearancePopupButtonNotification() {
    auto* features = featuresManagerViewController();
    const bool closed = features->attached() ? isFeaturesPanelCollapsed() : !m_featuresManagerPanel;
    if (closed) {
        toggleFeaturesManagerWithCompletionHandler([this, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.lock()) {
                featuresManagerViewController()->showBridgedLineAppearanceMenu();
            }
        });
    } else {
        features->showBridgedLineAppearanceMenu();
    }
}

int VQX3MainWindowFeaturesPanel::splitViewMaximumWidth() const {
    qint64 widest = 0;
    for (auto type : {SplitViewItemType::ClientMain, SplitViewItemType::FeaturesPanel}) {
        if (QWidget* item = splitViewItemWithType(type); item && !item->isHidden()) {
            widest += item->maximumWidth();
        }
    }
    return int(std::min<qint64>(widest, QWIDGETSIZE_MAX));
}

void VQX3MainWindowFeaturesPanel::setWindowWidth(int width) {
    if (!m_window) {
        return;
    }
    auto* window = qobject_cast<VQX3MainWindow*>(m_window.data());
    // Free while it moves: a window that grows by the panel is not held at the old bound,
    // one that shrinks by it is not first cut to the new one.
    if (window) {
        window->setContentMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_window->resize(width, m_window->height());
    if (window) {
        window->setContentMaximumWidth(splitViewMaximumWidth());
    }
}

double VQX3MainWindowFeaturesPanel::horizontalOffsetToFeatureManager(double mainWidth, double panelWidth,
                                                                     double sheetWidth, double windowWidth) {
    return mainWidth + (panelWidth - sheetWidth) / 2 - (windowWidth / 2 - sheetWidth / 2);
}

QRect VQX3MainWindowFeaturesPanel::windowWillPositionSheet(const QString& sheetIdentifier,
                                                           const QRect& proposed) const {
    auto offset = [&] {
        QWidget* main = splitViewItemWithType(SplitViewItemType::ClientMain);
        QWidget* panel = splitViewItemWithType(SplitViewItemType::FeaturesPanel);
        return horizontalOffsetToFeatureManager(main ? main->width() : 0, panel ? panel->width() : 0, proposed.width(),
                                                m_window ? m_window->width() : 0);
    };
    double dx = 0;
    double down = 100;
    if (sheetIdentifier == VQX3FeaturesManagerAlertIdentifier) {
        dx = offset();
    } else if (sheetIdentifier == VQX3EnhancedCallForwardingWindowIdentifier) {
        down = 40;
    } else if (sheetIdentifier == VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier) {
        dx = offset();
        down = 40;
    } else if (sheetIdentifier == QStringLiteral("VQX3AlertWindowIdentifier")) {
        down = 0;
    }
    // Qt's y grows downwards: moving the sheet down adds.
    return proposed.translated(static_cast<int>(dx), static_cast<int>(down));
}
