#include "VQX3QIBWindowController.h"

#include "VQX3ConversationViewController.h"
#include "VQX3ConversationsView.h"
#include "VQX3MediaPlaybackTouchBarController.h"
#include "VQX3MessagingLimits.h"
#include "VQX3MessagingMenuController.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3TabbedViewController.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QListView>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

// A top-level window that asks before it closes and says when it does.
class VQX3QIBWindowController::Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window) : QWidget(parent, flags) {}
    // The controller it reports to; cleared when the controller goes before the window.
    std::weak_ptr<VQX3QIBWindowController> controller;
    // The capture sheet only says that it closes and closes the popovers; the messaging
    // window reports the rest.
    bool captureSheet = false;
    // A press on the view closes the emoji preview.
    void watchClicks(QWidget* view) {
        if (view) {
            view->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && !captureSheet) {
            closePopovers();
        }
        return QWidget::eventFilter(watched, event);
    }
    // Only the person's own moves count: the window manager places a new window before it
    // becomes active, and that must not close what the window restored on opening.
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (isVisible() && isActiveWindow()) {
            closePopovers();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (isVisible() && isActiveWindow()) {
            closePopovers();
        }
        if (const auto self = controller.lock(); self && !captureSheet) {
            self->windowDidResize();
        }
    }
    // The window's first activation comes with its showing, which shows the newest
    // message already; only coming back to it afterwards counts.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::ActivationChange) {
            return;
        }
        if (!isActiveWindow()) {
            m_leftWhileShown = isVisible();
        } else if (const auto self = controller.lock(); m_leftWhileShown && self && !captureSheet) {
            m_leftWhileShown = false;
            self->windowDidBecomeKey();
        }
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        m_leftWhileShown = false;
    }

    // Asks the controller first; it may keep the window open.
    void closeEvent(QCloseEvent* event) override {
        const auto self = controller.lock();
        if (captureSheet) {
            event->accept();
            if (self) {
                self->recordingWindowWillClose();
            }
            return;
        }
        if (self && !self->m_forceClose && !self->windowShouldClose()) {
            event->ignore();
            return;
        }
        event->accept();
        if (self) {
            self->windowWillClose();
        }
    }

private:
    // The emoji preview stands beside the composer: it goes when either window moves or
    // resizes, or a click lands in the tabs or the messages.
    void closePopovers() {
        if (const auto self = controller.lock(); self && self->m_conversationViewController) {
            self->m_conversationViewController->closePopovers();
        }
    }

    bool m_leftWhileShown = false;
};

namespace {
// The tab column's width in a new window; the person may drag it within 180 … 270.
constexpr int TabColumnWidth = 220;
constexpr int InitialConversationWidth = 520;

void logWindowCall(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3QIBWindowController::ClassName,
                   QString::fromLatin1(method));
}
} // namespace

std::shared_ptr<VQX3QIBWindowController>
VQX3QIBWindowController::create(const std::shared_ptr<VQX3QIBMessagingManager>& manager,
                                std::shared_ptr<VQX3CallsSession> session,
                                std::shared_ptr<VQX3ConversationViewEnvironment> environment) {
    auto controller = std::make_shared<VQX3QIBWindowController>(manager, std::move(session), std::move(environment));
    controller->build();
    return controller;
}

VQX3QIBWindowController::VQX3QIBWindowController(std::shared_ptr<VQX3QIBMessagingManager> manager,
                                                 std::shared_ptr<VQX3CallsSession> session,
                                                 std::shared_ptr<VQX3ConversationViewEnvironment> environment)
    : m_manager(std::move(manager)), m_session(std::move(session)), m_environment(std::move(environment)),
      m_conversationViewController(VQX3ConversationViewController::create(m_session, m_environment)) {
    Q_ASSERT(m_session && m_environment);
}

VQX3QIBWindowController::~VQX3QIBWindowController() {
    if (m_window) {
        auto* window = static_cast<Window*>(m_window.data());
        window->controller.reset();
        window->deleteLater();
    }
    if (m_recordingWindow) {
        m_recordingWindow->deleteLater();
    }
}

void VQX3QIBWindowController::build() {
    auto* window = new Window();
    m_window = window;
    window->setObjectName(VQX3ConversationWindowIdentifier);
    window->setAccessibleName(VQX3LocalizedString("VQX3QIBWindowTitle", "Messages"));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    window->setPalette(palette);
    VQX3Accessibility::closeWithKeys(window);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_conversationsView = new VQX3ConversationsView(window);
    layout->addWidget(m_conversationsView);

    m_conversationTabbedViewController = VQX3TabbedViewController::create(m_manager);
    VQX3ConversationsView::fitViewIntoContainer(m_conversationTabbedViewController->tabbedView(),
                                                m_conversationsView->tabbedContainerView());
    m_conversationsView->tabbedContainerView()->setFixedWidth(TabColumnWidth);
    VQX3ConversationsView::fitViewIntoContainer(m_conversationViewController->view(),
                                                m_conversationsView->conversationContainerView());
    m_conversationViewController->setMessagingManager(m_manager);
    m_messagingMenu = VQX3MessagingMenuController::create(m_session, m_environment);
    m_messagingMenu->setMessagingManager(m_manager);

    m_conversationsView->tabbedSeparatorLineView()->setViewDelegate(weak_from_this());
    m_conversationTabbedViewController->setDelegate(weak_from_this());
    m_conversationViewController->setDelegate(weak_from_this());
    if (m_manager) {
        m_manager->setCoversationDelegate(weak_from_this());
    }
    m_messagingMenu->setDelegate(weak_from_this());
    window->resize(TabColumnWidth + VQX3ConversationsView::SeparatorWidth + InitialConversationWidth, 560);
    window->setMinimumSize(TabColumnWidth + MinimumConversationWidth, 320);
    watchWindow(window);
}

// The window asks before it closes, says when it does and when it becomes active
// again; clicks in the tabs or the messages close the popovers.
void VQX3QIBWindowController::watchWindow(Window* window) {
    window->controller = weak_from_this();
    window->watchClicks(tabList()->viewport());
    if (QListView* messages = m_conversationViewController->messageTable()) {
        window->watchClicks(messages->viewport());
    }
}

QWidget* VQX3QIBWindowController::window() const { return m_window; }

VQX3RowListView* VQX3QIBWindowController::tabList() const {
    return m_conversationTabbedViewController ? m_conversationTabbedViewController->tableView() : nullptr;
}

void VQX3QIBWindowController::showWindow() {
    if (!m_window) {
        return;
    }
    m_closing = false;
    if (m_window->isMinimized()) {
        m_window->showNormal();
    }
    if (!m_window->isVisible() && !m_window->testAttribute(Qt::WA_Moved)) {
        VQX3WindowPlacement::placeBeside(m_window, VQX3NSWindowExtension::getMainWindow());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void VQX3QIBWindowController::closeWindow() {
    if (m_window && m_window->isVisible()) {
        m_forceClose = true;
        m_window->close();
        m_forceClose = false;
    } else if (!m_closing) {
        windowWillClose();
    }
}

bool VQX3QIBWindowController::isWindowKey() const {
    return m_window && m_window->isVisible() && m_window->isActiveWindow();
}

bool VQX3QIBWindowController::isFullScreen() const { return m_window && m_window->isFullScreen(); }

// --- Tabs and the shown conversation ----------------------------------------------

void VQX3QIBWindowController::didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_conversation = conversation;
    setWindowTitleForConversation();
    m_conversationViewController->configureForConversation(conversation);
    m_conversationViewController->closePopovers();
    if (m_window) {
        m_window->update();
    }
}

void VQX3QIBWindowController::setWindowTitleForConversation() {
    if (m_window) {
        m_window->setWindowTitle(m_conversation ? m_conversation->messagingConversationName() : QString());
    }
}

// The title follows the shown conversation's name as it changes.
void VQX3QIBWindowController::observeConversationName() {
    auto follow = [weak = weak_from_this()](const Notification& notification) {
        auto self = weak.lock();
        if (self && self->m_conversation &&
            notification.object.value<void*>() == static_cast<void*>(self->m_conversation.get())) {
            self->setWindowTitleForConversation();
        }
    };
    auto& center = NotificationCenter::defaultCenter();
    m_nameObservers = {center.addObserver(VQX3MessagingConversation::ParticipantDidUpdateNotification, follow),
                       center.addObserver(VQX3MessagingConversation::NameDidChangeNotification, follow)};
}

void VQX3QIBWindowController::updateUIForConverastion(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_conversation = conversation;
    if (!m_manager || m_manager->openedConversationArray().isEmpty()) {
        closeWindow();
        m_conversation.reset();
        return;
    }
    updateConversationProperties(conversation);
}

void VQX3QIBWindowController::updateConversationProperties(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation) {
        VQX3Log::warn(QStringLiteral("[%@] Conversation is nil! Skipping."), ClassName);
        return;
    }
    m_conversation = conversation;
    const auto opened = m_manager->openedConversationArray();
    m_conversationTabbedViewController->updateConversations(opened);
    const qsizetype index = opened.indexOf(conversation);
    const int row = index < 0 ? 0 : int(index);
    // The selection change shows the conversation; where the tab was selected already
    // (the rows moved under it) the pane is pointed at it here.
    m_conversationTabbedViewController->selectRowAtIndex(row);
    const auto selected = opened.value(row);
    if (selected && m_conversationViewController->messagingConversation() != selected) {
        didChangeConversation(selected);
    }
    m_conversation = conversation;
    setWindowTitleForConversation();
    observeConversationName();
    if (conversation->hasNewUnreadedMessage()) {
        updateLastEntryTimeStampForConversation(conversation);
        conversation->setHasNewUnreadedMessage(false);
    }
}

void VQX3QIBWindowController::updateLastEntryTimeStampForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (conversation && isWindowKey()) {
        conversation->updateLastEntryTimeStamp();
    }
}

void VQX3QIBWindowController::didOpenedConversationWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_conversationTabbedViewController->reloadData();
    updateUIForConverastion(conversation);
    updateLastEntryTimeStampForConversation(conversation);
    if (conversation && conversation->isProviderType(VQX3MessagingProviderType::Cloud)) {
        conversation->markAllContentAsRead();
    }
}

void VQX3QIBWindowController::didUpdateConversation() { updateUIForConverastion(m_conversation); }

void VQX3QIBWindowController::didLeaveConversation() {
    m_conversationTabbedViewController->reloadData();
    if (m_conversationTabbedViewController->selectedRow() == -1) {
        const auto opened =
            m_manager ? m_manager->openedConversationArray() : QList<std::shared_ptr<VQX3MessagingConversation>>();
        updateUIForConverastion(opened.isEmpty() ? nullptr : opened.first());
    } else {
        updateUIForConverastion(m_conversation);
    }
}

void VQX3QIBWindowController::didRightClickOnConversation(
    const QPoint& windowPoint, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !m_window) {
        return;
    }
    logWindowCall("didRightClick:onConversation:");
    // The window comes to the front first, as for every right click.
    m_window->raise();
    m_window->activateWindow();
    m_messagingMenu->showRightClickMenuForConversation(conversation, m_window, windowPoint);
}

// --- The pane's menus --------------------------------------------------------------------

void VQX3QIBWindowController::willShowConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                       QWidget* relativeToView) {
    m_messagingMenu->showConversationMenuForConversation(conversation, relativeToView);
}

void VQX3QIBWindowController::showParticipantListMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    m_messagingMenu->showParticipantListMenuForConversation(conversation, relativeToView);
}

void VQX3QIBWindowController::willShowAttachmentsMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                      QWidget* relativeToView) {
    m_messagingMenu->showAttachmentMenuForConversation(conversation, relativeToView);
}

// --- What the menus ask --------------------------------------------------------------------

void VQX3QIBWindowController::willChangeSubjectForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !m_manager) {
        return;
    }
    if (conversation != m_conversation) {
        const qsizetype index = m_manager->openedConversationArray().indexOf(conversation);
        m_conversationTabbedViewController->selectRowAtIndex(index < 0 ? 0 : index);
    }
    m_conversationViewController->displaySubjectView(true);
}

void VQX3QIBWindowController::willShowFilesSelection(const std::shared_ptr<VQX3MessagingConversation>&) {
    m_messagingMenu->closeAllMenus();
    m_conversationViewController->displayFileSelectionWindow();
}

void VQX3QIBWindowController::willAttachFileFromClipboard() {
    m_conversationViewController->attachFileFromPasteboard();
}

void VQX3QIBWindowController::willShowCaptureAudioMenu() { showCaptureMenuForType(VQX3CaptureType::Audio); }

void VQX3QIBWindowController::willShowCaptureVideoMenu() { showCaptureMenuForType(VQX3CaptureType::Video); }

void VQX3QIBWindowController::willShowCapturePhotoMenu() { showCaptureMenuForType(VQX3CaptureType::Photo); }

QWidget* VQX3QIBWindowController::participantListRelativeView() {
    return m_window
               ? m_window->findChild<QAbstractButton*>(VQX3ConversationViewController::ParticipantListButtonIdentifier)
               : nullptr;
}

void VQX3QIBWindowController::addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                      const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    VQX3Log::debug(QStringLiteral("[%@] addSelectedParticipants:toConversation: numberOfParticipants: %ld "
                                  "conversationID: %@"),
                   ClassName, qint64(contacts.size()), conversation ? conversation->conversationId() : QString());
    if (!conversation) {
        return;
    }
    const auto contactsManager = conversation->contactsManager();
    const unsigned order = contactsManager ? contactsManager->contactDisplayOrder() : 0;
    QStringList addresses;
    QStringList names;
    for (const auto& contact : contacts) {
        addresses.append(contact ? contact->defaultMessagingAddress() : QString());
        names.append(contact ? contact->contactDisplayForCase(2, order) : QString());
    }
    // The pane asks before anybody is added.
    m_conversationViewController->drops().showAlerWithParticipants(addresses, contacts, names, conversation);
}

// --- Column and window sizes ----------------------------------------------------------------

void VQX3QIBWindowController::didResize(double windowX) {
    if (!m_conversationsView || !m_window) {
        return;
    }
    if (!m_resizeConversation && !isFullScreen()) {
        // The conversation keeps the width it had after the last window resize.
        m_resizeConversation = true;
        m_rightPartWidth = m_rightPartWidthConstraint > 0 ? m_rightPartWidthConstraint
                                                          : m_conversationsView->conversationContainerView()->width();
    }
    const int width = int(windowX);
    m_conversationsView->tabbedContainerView()->setFixedWidth(width);
    if (m_rightPartWidth > 0) {
        const int separator = m_conversationsView->tabbedSeparatorLineView()->width();
        m_window->resize(width + separator + m_rightPartWidth, m_window->height());
    }
}

void VQX3QIBWindowController::mouseDidUp() {
    m_rightPartWidth = 0;
    m_resizeConversation = false;
    if (m_conversationsView) {
        m_conversationsView->updateGeometry();
        m_conversationsView->update();
    }
    if (m_window && m_window->layout()) {
        m_window->layout()->activate();
    }
}

void VQX3QIBWindowController::windowDidResize() {
    if (!m_conversationsView || !m_window) {
        return;
    }
    m_rightPartWidthConstraint = m_conversationsView->conversationContainerView()->width();
    const int minimumWidth = m_conversationsView->tabbedContainerView()->width() + MinimumConversationWidth;
    m_window->setMinimumSize(minimumWidth, m_window->minimumHeight());
    setRecordingWindowFrame();
    m_conversationViewController->resizeInputContainer();
    m_conversationViewController->reloadData();
}

void VQX3QIBWindowController::windowDidBecomeKey() {
    touchBar();
    // Coming back to the window shows the newest message.
    m_conversationViewController->scrollToTheLastMessage();
}

VQX3MediaPlaybackTouchBarController* VQX3QIBWindowController::touchBar() {
    if (!VQX3MediaPlaybackTouchBarController::touchBarAvailable()) {
        // Nothing changes that while the window lives: one line says it.
        if (!std::exchange(m_toldTouchBarUnavailable, true)) {
            VQX3Log::info(QStringLiteral("[%@] No touch bar is not available. { Called from: %@ }"), ClassName,
                          QStringLiteral("touchBar"));
        }
        return nullptr;
    }
    if (m_recordingViewController && m_recordingViewController->captureType() == VQX3CaptureType::Photo) {
        VQX3Log::info(QStringLiteral("[%@] No touch bar for capture type photo. { Called from: %@ }"), ClassName,
                      QStringLiteral("touchBar"));
        return nullptr;
    }
    const auto state =
        m_recordingViewController ? m_recordingViewController->recordingState() : VQX3RecordingState::Ready;
    if (state != VQX3RecordingState::Captured && state != VQX3RecordingState::Playing) {
        VQX3Log::info(QStringLiteral("[%@] No touch bar for when recording state is eather idle, active, starting, "
                                     "stopping. { Called from: %@ }"),
                      ClassName, QStringLiteral("touchBar"));
        return nullptr;
    }
    if (!m_mediaPlaybackTouchBarController) {
        m_mediaPlaybackTouchBarController = VQX3MediaPlaybackTouchBarController::create(m_recordingViewController);
    }
    return m_mediaPlaybackTouchBarController.get();
}

// --- Closing ---------------------------------------------------------------------

bool VQX3QIBWindowController::windowShouldClose() {
    if (!isMediaCaptureActive()) {
        return true;
    }
    // The alert's handler keeps the controller until it has run.
    m_manager->alertHandler().showAlertWithTitle(
        VQX3LocalizedString("VQX3QIBRecordingCloseConversationConfirmation",
                            "Closing the window will cause captured media to be lost. Do you want to continue?"),
        QString(),
        QStringList{VQX3LocalizedString("VQX3Common.Continue", "Continue"),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        VQX3RecordingMenuWindowIdentifier, QString(), [self = shared_from_this()](qint64 index) {
            if (index != 0) {
                return;
            }
            self->closeRecordingWindow();
            self->closeWindow();
        });
    return false;
}

void VQX3QIBWindowController::windowWillClose() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    VQX3Log::info(QStringLiteral("[%@] QIB window will close"), ClassName);
    closeRecordingWindow();
    m_conversationViewController->clearTextView();
    m_conversationViewController->removeMessagingConversation();
    if (m_manager) {
        for (const auto& conversation : m_manager->openedConversationArray()) {
            conversation->setMessageSentCallbackURL(QUrl());
            conversation->setEntryMessage(QString());
            conversation->setEntrySubject(QString());
            conversation->setAttachmentPath(QString());
            if (conversation->isDraft()) {
                m_manager->removeDraftConversation(conversation);
            }
        }
        m_manager->clearUserContactsCache();
        m_manager->setUserContactsCache(nullptr);
        // While the window shows a conversation the service refreshes at once; the
        // configured refresh comes back with the window's end.
        m_manager->changePolingInterval(unsigned(std::max(0, m_manager->configuredRefreshValue())));
        m_manager->removeAllOpenedConversations();
    }
    m_messagingMenu->closeAllMenus();
    m_conversationViewController->closeMenu();
    m_conversation.reset();
    m_nameObservers = {};
    if (m_conversationTabbedViewController) {
        m_conversationTabbedViewController->reloadData();
    }
    if (m_willClose) {
        // The handler may drop this controller: call it last, from a copy.
        auto handler = m_willClose;
        handler();
    }
}

// --- Capture sheet -------------------------------------------------------------------

void VQX3QIBWindowController::showCaptureMenuForType(VQX3CaptureType captureType) {
    VQX3Log::debug(QStringLiteral("[%@] Show recording window for capture type: %ld"), ClassName, qint64(captureType));
    if (!m_window) {
        return;
    }
    if (!m_recordingWindow) {
        auto* sheetWindow = new Window(m_window, Qt::Tool | Qt::FramelessWindowHint);
        sheetWindow->setObjectName(VQX3RecordingMenuWindowIdentifier);
        sheetWindow->setAttribute(Qt::WA_TranslucentBackground);
        sheetWindow->controller = weak_from_this();
        sheetWindow->captureSheet = true;
        new QVBoxLayout(sheetWindow);
        sheetWindow->layout()->setContentsMargins(0, 0, 0, 0);
        m_recordingWindow = sheetWindow;
    }
    if (!m_recordingViewController) {
        m_recordingViewController =
            new VQX3QIBRecordingViewController(m_session, m_manager->alertHandler(), m_recordingWindow);
        m_recordingViewController->setRecordDelegate(weak_from_this());
        const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
        QObject::connect(m_recordingViewController, &VQX3QIBRecordingViewController::closeRequested, m_recordingWindow,
                         [weak] {
                             if (auto self = weak.lock()) {
                                 self->closeRecordingWindow();
                             }
                         });
        m_recordingWindow->layout()->addWidget(m_recordingViewController);
    }
    // The composer takes no file and no typing while the sheet is up.
    if (QAbstractButton* attach = m_conversationViewController->attachmentButton()) {
        attach->setEnabled(false);
    }
    m_conversationViewController->setInputTextViewEditable(false);
    m_recordingViewController->setCaptureType(captureType);
    setRecordingWindowFrame();
    m_recordingWindow->show();
    m_recordingWindow->raise();
}

void VQX3QIBWindowController::setRecordingWindowFrame() {
    if (!m_window || !m_recordingWindow) {
        return;
    }
    QRect frame = m_window->frameGeometry();
    if (!isFullScreen()) {
        frame.setTop(frame.top() + TitleStripHeight);
    }
    m_recordingWindow->setGeometry(frame);
}

void VQX3QIBWindowController::recordingWindowWillClose() {
    VQX3Log::info(QStringLiteral("[%@] Recording window will close"), ClassName);
    if (m_recordingViewController) {
        m_recordingViewController->stopRecording();
        m_recordingViewController->stopPreview();
        m_recordingViewController->closeMediaPlayer();
    }
    m_mediaPlaybackTouchBarController.reset();
    if (m_recordingViewController) {
        m_recordingViewController->deleteLater();
        m_recordingViewController = nullptr;
    }
    if (m_recordingWindow) {
        m_recordingWindow->deleteLater();
        m_recordingWindow = nullptr;
    }
    m_conversationViewController->setInputTextViewEditable(true);
    if (QAbstractButton* attach = m_conversationViewController->attachmentButton()) {
        attach->setEnabled(true);
    }
    m_conversationViewController->updateAttachmentButton();
}

void VQX3QIBWindowController::closeRecordingWindow() {
    if (m_recordingWindow) {
        if (m_recordingWindow->isVisible()) {
            m_recordingWindow->close();
        } else {
            recordingWindowWillClose();
        }
    }
}

void VQX3QIBWindowController::stopRecording() {
    if (m_recordingViewController) {
        m_recordingViewController->stopRecording();
    }
}

bool VQX3QIBWindowController::isRecordingWindowVisible() const {
    return m_recordingWindow && m_recordingWindow->isVisible();
}

bool VQX3QIBWindowController::isMediaCaptureActive() const {
    return m_recordingViewController && m_recordingViewController->isMediaCaptureActive();
}

qint64 VQX3QIBWindowController::maxAllowedAudioSizeForRecordingViewController(VQX3QIBRecordingViewController&) {
    return m_manager && m_conversation
               ? m_manager->limitsForProviderType(m_conversation->providerType())->maxAudioSize()
               : 0;
}

qint64 VQX3QIBWindowController::maxAllowedVideoSizeForRecordingViewController(VQX3QIBRecordingViewController&) {
    return m_manager && m_conversation
               ? m_manager->limitsForProviderType(m_conversation->providerType())->maxVideoSize()
               : 0;
}

void VQX3QIBWindowController::recordingViewControllerWillAddRecordedAttachmentForPath(VQX3QIBRecordingViewController&,
                                                                                      const QString& path) {
    // The recording goes to the shown conversation's draft, under the same rules as any file.
    if (!m_conversationViewController->attachFileAtPath(path, true)) {
        VQX3Log::warn(QStringLiteral("[%@] The recording was not attached: %@"), ClassName, QFileInfo(path).fileName());
    }
}
