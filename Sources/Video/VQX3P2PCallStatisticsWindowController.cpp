/*
 * Shows one call's statistics in a window whose tabs open, close and resize as the call changes.
 * The call menus reach a controller through the installed CallMenuStatistics, and the call session
 * manager keeps that controller per call. The first request for the window or a part of it runs
 * loadWindow(), which builds the tabs and registers the observers. From then on notifications
 * enable or disable tabs, a tab change goes through showStatistics() and animateHeightTo(), and
 * the event filter starts and stops the tabs' timers. The call session is held weakly, so each
 * query copes with its absence.
 */
#include "VQX3P2PCallStatisticsWindowController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Video/VQX3CollaborationStatisticsViewController.h"
#include "Sources/Video/VQX3P2PCallAudioStatisticsViewController.h"
#include "Sources/Video/VQX3P2PCallVideoStatisticsViewController.h"
#include "Sources/Windows/VQX3BaseWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <optional>

namespace {
// The call session manager keeps one statistics window per call until the call's
// session goes.
std::shared_ptr<VQX3P2PCallStatisticsWindowController>
statisticsControllerForCallId(const std::shared_ptr<VQX3MainWindowSession>& userSession, qint64 callId) {
    auto manager = userSession->callSessionManager();
    auto session = manager ? manager->callSessionWithID(callId) : nullptr;
    // An unknown call id, or a user session without a manager, gives null and creates no
    // controller.
    if (!session) {
        return nullptr;
    }
    // The manager hands controllers back as shared_ptr<void>, so the type is not checked here. The
    // cast holds only while whatever is kept under the Statistics kind was created as exactly this
    // class, as the factory below does.
    return std::static_pointer_cast<VQX3P2PCallStatisticsWindowController>(manager->callWindowControllerForCallSession(
        VQX3CallSessionManager::CallWindowKind::Statistics, session, [userSession, session]() -> std::shared_ptr<void> {
            return std::make_shared<VQX3P2PCallStatisticsWindowController>(userSession, session);
        }));
}
} // namespace

VQX3P2PCallStatisticsWindowController*
VQX3P2PCallStatisticsWindowController::callStatisticsForCallId(const std::shared_ptr<VQX3MainWindowSession>& session,
                                                               qint64 callId) {
    // The shared pointer ends with this statement, so the returned pointer lasts only as long as
    // the manager keeps the controller. Callers do not own it.
    return statisticsControllerForCallId(session, callId).get();
}

namespace {
// The call menus' Call Statistics: the call's own statistics window.
class CallMenuStatistics final : public VQX3CallMenuManager::Statistics {
public:
    explicit CallMenuStatistics(std::shared_ptr<VQX3MainWindowSession> session) : m_session(std::move(session)) {}
    void showCallStatistics(qint64 callId) override {
        if (auto* statistics = VQX3P2PCallStatisticsWindowController::callStatisticsForCallId(m_session, callId)) {
            statistics->showWindow();
        }
    }
    std::function<void()> callStatisticsWindowForCallId(qint64 callId) override {
        // The menu action holds the controller weakly, so an open or stored menu does not keep it
        // alive. Making the controller here does not yet build its window.
        std::weak_ptr<VQX3P2PCallStatisticsWindowController> weak = statisticsControllerForCallId(m_session, callId);
        if (weak.expired()) {
            // An empty function tells the menu that this call has no statistics to show.
            return {};
        }
        return [weak] {
            if (auto shown = weak.lock()) {
                shown->showWindow();
            }
        };
    }

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
};
} // namespace

void VQX3P2PCallStatisticsWindowController::install(const std::shared_ptr<VQX3MainWindowSession>& session) {
    Q_ASSERT(session);
    VQX3CallMenuManager::install(std::make_shared<CallMenuStatistics>(session));
}

// The id is copied because the session is held weakly and may be gone when the end of the call is
// announced; a null session leaves the id at 0.
VQX3P2PCallStatisticsWindowController::VQX3P2PCallStatisticsWindowController(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CallSession> callSession)
    : m_session(std::move(session)), m_callSession(callSession), m_callId(callSession ? callSession->callId() : 0) {
    Q_ASSERT(m_session);
}

// Every call's menu fetches its statistics controller, and few calls ever show the
// window: its widgets and observers are made when something first asks for them.
void VQX3P2PCallStatisticsWindowController::loadWindowIfNeeded() const {
    if (!m_window) {
        // The const getters build the window on demand, hence the cast.
        const_cast<VQX3P2PCallStatisticsWindowController*>(this)->loadWindow();
    }
}

void VQX3P2PCallStatisticsWindowController::loadWindow() {
    // m_window is set before anything else because showStatistics() and uppdateEncryptionStatus()
    // below call loadWindowIfNeeded(), which would enter this method again while the pointer was
    // null.
    m_window = std::make_unique<VQX3BaseWindow>();
    m_window->setObjectName(VQX3AutomationP2PCallStatisticsWindowIdentifier);
    m_window->setWindowTitle(VQX3LocalizedString("VQX3CallStatisticsWindowTitle", "CALL STATISTICS"));
    m_window->setAccessibleName(m_window->windowTitle());
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_window->setPalette(palette);
    m_window->setFixedWidth(540);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    m_tabs = new QTabBar(m_window.get());
    m_tabs->setObjectName(VQX3AutomationStatisticsSegmentedControlIdentifier);
    m_tabs->setAccessibleName(m_window->windowTitle());
    m_tabs->setExpanding(true);
    // The tabs must be added in the order of the Tab enum, whose values are used as tab indexes
    // throughout.
    m_tabs->addTab(VQX3LocalizedString("VQX3AudioStatisticSegmentedControlLabel", "Audio statistics"));
    m_tabs->addTab(VQX3LocalizedString("VQX3VideoStatisticSegmentedControlLabel", "Video statistics"));
    m_tabs->addTab(VQX3LocalizedString("VQX3CollaborationStatisticSegmentedControlLabel", "Collaboration statistics"));
    layout->addWidget(m_tabs);
    m_container = new QWidget(m_window.get());
    m_container->setObjectName(VQX3AutomationStatisticsViewIdentifier);
    auto* stack = new QVBoxLayout(m_container);
    stack->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    layout->addStretch(0);

    auto& center = NotificationCenter::defaultCenter();
    m_tokens.push_back(center.addObserver(VQX3CallDidEndNotification, [this](const Notification& n) {
        // The notification carries the id of the call that ended, and other calls' endings are
        // ignored. Closing also stops the timers through eventFilter().
        if (n.object.value<qint64>() == m_callId) {
            m_window->close();
        }
    }));
    // These handlers do not look at which call the notification is about. They read this call's
    // own state again, so news of another call just repeats the current result.
    for (const QString& name :
         {VQX3CallDidUpdateVideoChannelsNotification, VQX3ConferenceDidUpdateVideoChannelsNotification}) {
        m_tokens.push_back(center.addObserver(name, [this](const Notification&) { callVideoStateDidUpdate(); }));
    }
    for (const QString& name :
         {VQX3CollaborationServiceDidCreateCollaborationNotification,
          VQX3CollaborationServiceDidRemoveCollaborationNotification, VQX3ContentSharingDidStartSharingNotification,
          VQX3ContentSharingDidEndSharingNotification, VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification}) {
        m_tokens.push_back(center.addObserver(name, [this](const Notification&) { collaborationStateChanged(); }));
    }
    // This observer and the next are registered with the call's id, unlike the ones above.
    m_tokens.push_back(center.addObserver(
        VQX3NotificationEscalationToBFCPConference, [this](const Notification&) { collaborationStateChanged(); }, this,
        QVariant::fromValue(m_callId)));
    m_tokens.push_back(center.addObserver(
        VQX3ConferenceDidChangeEncryptionStatusNotification,
        [this](const Notification&) { uppdateEncryptionStatus(isEncryptionEnabled()); }, this,
        QVariant::fromValue(m_callId)));

    m_audio = new VQX3P2PCallAudioStatisticsViewController(this, m_container);
    m_video = new VQX3P2PCallVideoStatisticsViewController(this, m_session->contactsManager(), m_container);
    m_video->setHeightListener([this](double height) { videoStatisticViewDidChangeHeight(height); });
    m_collaboration = new VQX3CollaborationStatisticsViewController(this, m_container);
    m_collaboration->awakeFromNib();
    // The tabs are children of the container but not yet in its layout; showStatistics() puts in
    // the selected one.
    for (QWidget* tab :
         {static_cast<QWidget*>(m_audio), static_cast<QWidget*>(m_video), static_cast<QWidget*>(m_collaboration)}) {
        tab->hide();
    }
    m_tabs->setTabEnabled(Video, callHasActiveVideo());
    m_tabs->setTabEnabled(Collaboration, callHasCollaboration());
    // The animation has to exist before the first showStatistics() below, which ends in
    // animateHeightTo().
    m_heightAnimation = new QVariantAnimation(this);
    m_heightAnimation->setDuration(200);
    m_heightAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_container->setFixedHeight(value.toInt()); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) { showStatistics(); });
    m_tabs->setCurrentIndex(Audio);
    // QTabBar already selected the first tab when it was added, so the line above emits no change
    // and the first tab has to be placed explicitly.
    showStatistics();
    uppdateEncryptionStatus(isEncryptionEnabled());
    // Installed last, because eventFilter() uses the three tab controllers without checking them.
    m_window->installEventFilter(this);
}

VQX3P2PCallStatisticsWindowController::~VQX3P2PCallStatisticsWindowController() {
    // The observers go first, since their handlers use the window and its tabs.
    m_tokens.clear();
    if (m_window) {
        // Members are destroyed before the QObject base drops its event filters, so events sent
        // while the window is torn down would otherwise still reach eventFilter().
        m_window->removeEventFilter(this);
    }
}

QWidget* VQX3P2PCallStatisticsWindowController::window() const {
    loadWindowIfNeeded();
    return m_window.get();
}

QTabBar* VQX3P2PCallStatisticsWindowController::statisticsSegmentedControl() const {
    loadWindowIfNeeded();
    return m_tabs;
}

VQX3P2PCallAudioStatisticsViewController* VQX3P2PCallStatisticsWindowController::audioStatisticsViewController() const {
    loadWindowIfNeeded();
    return m_audio;
}

VQX3P2PCallVideoStatisticsViewController* VQX3P2PCallStatisticsWindowController::videoStatisticsViewController() const {
    loadWindowIfNeeded();
    return m_video;
}

VQX3CollaborationStatisticsViewController*
VQX3P2PCallStatisticsWindowController::collaborationStatisticsViewController() const {
    loadWindowIfNeeded();
    return m_collaboration;
}

QWidget* VQX3P2PCallStatisticsWindowController::statisticsView() const {
    loadWindowIfNeeded();
    return m_container;
}

int VQX3P2PCallStatisticsWindowController::previousSelectedTab() const {
    // Building the window selects the audio tab, so callers get 0 here at first and not the
    // initial -1.
    loadWindowIfNeeded();
    return m_previousSelectedTab;
}

void VQX3P2PCallStatisticsWindowController::showWindow() {
    loadWindowIfNeeded();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool VQX3P2PCallStatisticsWindowController::callHasActiveVideo() const {
    auto session = m_callSession.lock();
    // Video in either direction is enough to open the tab; a call session that has gone counts as
    // no video.
    return session && (session->media().callHasOutgoingVideo() || session->media().callHasIncomingVideo());
}

bool VQX3P2PCallStatisticsWindowController::callHasCollaboration() const {
    auto session = m_callSession.lock();
    return session && session->sharing().collaborationActive();
}

void VQX3P2PCallStatisticsWindowController::collaborationStateChanged() {
    loadWindowIfNeeded();
    const bool active = callHasCollaboration();
    m_tabs->setTabEnabled(Collaboration, active);
    if (!active && m_tabs->currentIndex() == Collaboration) {
        m_tabs->setCurrentIndex(Audio);
        // The index change has normally run this through currentChanged already, and then the call
        // returns at the check for an unchanged tab.
        showStatistics();
    }
    uppdateEncryptionStatus(isEncryptionEnabled());
}

bool VQX3P2PCallStatisticsWindowController::isEncryptionEnabled() const {
    auto session = m_callSession.lock();
    auto conference = session ? session->conference() : nullptr;
    // A call without a conference, or with any status other than Encrypted, shows no padlock.
    return conference && conference->encryptionStatus() == KXConferenceEncryptionStatus::Encrypted;
}

void VQX3P2PCallStatisticsWindowController::showStatistics() {
    loadWindowIfNeeded();
    const int selected = m_tabs->currentIndex();
    // Choosing the shown tab again does nothing. The initial -1 matches no tab, so the first call
    // passes.
    if (selected == m_previousSelectedTab) {
        return;
    }
    // The padlock's colour depends on which tab is selected, so the icons are set again at each
    // change.
    uppdateEncryptionStatus(isEncryptionEnabled());
    m_previousSelectedTab = selected;
    QWidget* next = selected == Audio   ? static_cast<QWidget*>(m_audio)
                    : selected == Video ? static_cast<QWidget*>(m_video)
                                        : static_cast<QWidget*>(m_collaboration);
    auto* stack = m_container->layout();
    // takeAt() gives up the layout item but leaves the widget a child of the container. The old
    // tab is therefore hidden, or it would stay visible, and only the item is deleted so that the
    // tab can return later.
    while (QLayoutItem* item = stack->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
        }
        delete item;
    }
    stack->addWidget(next);
    // The next tab shows once the container has its height.
    const int height = next->height() > 0 ? next->height() : next->sizeHint().height();
    // With the window hidden there is nothing to animate: animateHeightTo() sets the height at
    // once and the tab can show immediately.
    if (!m_window->isVisible()) {
        next->show();
        animateHeightTo(height);
        return;
    }
    next->hide();
    QPointer<QWidget> shown(next);
    // Single shot, or each tab change would leave one more handler on the shared animation.
    connect(
        m_heightAnimation, &QVariantAnimation::finished, next,
        [this, shown] {
            // Stopping an animation midway does not emit finished, so an interrupted change leaves
            // its handler waiting for the next run. Going from Audio to Video and back within 200
            // ms runs both handlers at the end; the video tab is no longer in the layout and stays
            // hidden.
            if (shown && m_container->layout()->indexOf(shown) >= 0) {
                shown->show();
            }
        },
        Qt::SingleShotConnection);
    animateHeightTo(height);
}

void VQX3P2PCallStatisticsWindowController::animateHeightTo(int height) {
    // Stopping first lets the new run begin at the height reached so far, without a jump.
    m_heightAnimation->stop();
    if (!m_window->isVisible()) {
        m_container->setFixedHeight(height);
        m_window->adjustSize();
        return;
    }
    m_heightAnimation->setStartValue(m_container->height());
    m_heightAnimation->setEndValue(height);
    // The window is fitted after the last step, because a container that has become smaller does
    // not by itself shrink the window around it.
    connect(
        m_heightAnimation, &QVariantAnimation::finished, m_window.get(), [this] { m_window->adjustSize(); },
        Qt::SingleShotConnection);
    m_heightAnimation->start();
}

void VQX3P2PCallStatisticsWindowController::videoStatisticViewDidChangeHeight(double height) {
    loadWindowIfNeeded();
    // A change while another tab is selected is not lost: showStatistics() reads the video tab's
    // height when it is chosen. The fraction is cut off, so 310.7 becomes 310.
    if (m_tabs->currentIndex() == Video) {
        animateHeightTo(int(height));
    }
}

void VQX3P2PCallStatisticsWindowController::callVideoStateDidUpdate() {
    // The window needs no check here, as this runs from an observer that loadWindow() registers
    // after creating the tabs.
    const bool video = callHasActiveVideo();
    m_tabs->setTabEnabled(Video, video);
    if (!video && m_tabs->currentIndex() == Video) {
        m_tabs->setCurrentIndex(Audio);
        showStatistics();
    }
}

void VQX3P2PCallStatisticsWindowController::uppdateEncryptionStatus(bool encrypted) {
    loadWindowIfNeeded();
    for (int tab : {int(Audio), int(Video)}) {
        // Left empty when the media is not encrypted, which removes an earlier padlock.
        QIcon icon;
        if (encrypted) {
            icon = QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(tab == m_tabs->currentIndex()
                                                                              ? QStringLiteral("ci-encrypted-white")
                                                                              : QStringLiteral("ci-encrypted-gray"))));
        }
        m_tabs->setTabIcon(tab, icon);
    }
}

bool VQX3P2PCallStatisticsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window.get()) {
        // Both events may arrive for one opening; the audio tab ignores a start while its timer
        // runs. Losing activation is not handled, so the timers continue behind other windows
        // until the close.
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
            m_audio->startStatisticsTimer();
            if (callHasActiveVideo()) {
                m_video->startStatisticsTimer();
            }
            auto session = m_callSession.lock();
            // The collaboration timer depends on BFCP, a narrower condition than the active
            // sharing that enables its tab.
            if (session && session->sharing().collaborationState().isBFCPCollaboration) {
                m_collaboration->startStatisticsTimer();
            }
        } else if (event->type() == QEvent::Close) {
            // All three are stopped regardless of which were started, since video or collaboration
            // may have ended in the meantime.
            m_audio->stopStatisticsTimer();
            m_video->stopStatisticsTimer();
            m_collaboration->stopStatisticsTimer();
        }
    }
    // False lets the window handle the event itself as well.
    return false;
}
