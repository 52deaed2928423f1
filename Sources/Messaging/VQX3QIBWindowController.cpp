#include "VQX3QIBWindowController.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include "VQX3MediaPlaybackTouchBarController.h"

#include "VQX3ParticipantSelectionMenuViewController.h"

#include "VQX3ConversationViewController.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBTabbedConversationRows.h"
#include "VQX3Tap2CallMainController.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QPushButton>
#include <QFileInfo>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QListView>
#include <QResizeEvent>
#include <QMoveEvent>
#include <QSplitter>
#include <QWidget>

#include <algorithm>

// A top-level window that asks before it closes and says when it does.
class VQX3QIBWindowController::Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window) : QWidget(parent, flags) {}
    // The controller it reports to; cleared when the controller goes before the window.
    std::weak_ptr<VQX3QIBWindowController> controller;
    // The capture sheet only says that it closes; the messaging window reports the rest.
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
        if (isVisible() && isActiveWindow() && !captureSheet) {
            closePopovers();
        }
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (isVisible() && isActiveWindow() && !captureSheet) {
            closePopovers();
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
    // The emoji preview stands beside the composer: it goes when the window moves or
    // resizes, or a click lands in the tabs or the messages.
    void closePopovers() {
        if (const auto self = controller.lock(); self && self->m_conversationViewController) {
            self->m_conversationViewController->closePopovers();
        }
    }

    bool m_leftWhileShown = false;
};

namespace {
constexpr int TabColumnWidth = 220;
constexpr int MinimumConversationWidth = 360;
// The capture sheet leaves the window's title strip free outside full screen.
constexpr int TitleStripHeight = 28;
} // namespace

std::shared_ptr<VQX3QIBWindowController>
VQX3QIBWindowController::create(const std::shared_ptr<VQX3QIBMessagingManager>& manager) {
    auto controller = std::make_shared<VQX3QIBWindowController>(manager);
    controller->build();
    return controller;
}

VQX3QIBWindowController::VQX3QIBWindowController(std::shared_ptr<VQX3QIBMessagingManager> manager)
    : m_manager(std::move(manager)), m_conversationViewController(VQX3ConversationViewController::create()) {}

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
    window->setWindowTitle(VQX3LocalizedString("VQX3QIBWindowTitle", "Messages"));
    window->resize(TabColumnWidth + 520, 560);
    window->setMinimumSize(TabColumnWidth + MinimumConversationWidth, 320);
    VQX3Accessibility::closeWithKeys(window);

    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, window);
    buildTabList(splitter);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_conversationViewController->view());
    m_conversationViewController->setMessagingManager(m_manager);
    m_conversationViewController->setDelegate(weak_from_this());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TabColumnWidth, 520});
    layout->addWidget(splitter);

    watchWindow(window);
    connectTabList(window);
    if (m_manager) {
        m_manager->setCoversationDelegate(weak_from_this());
    }
}

// The column of opened conversations, each with its close button under the pointer.
void VQX3QIBWindowController::buildTabList(QWidget* splitter) {
    m_tabs = new QListWidget(splitter);
    m_tabs->setObjectName(TabListIdentifier);
    m_tabs->setAccessibleName(VQX3LocalizedString("VQX3QIBConversationTabs", "Conversations"));
    m_tabs->setMinimumWidth(180);
    m_tabs->setMaximumWidth(270);
    m_tabs->setFrameShape(QFrame::NoFrame);
    m_tabs->setItemDelegate(new VQX3QIBTabbedConversationRowDelegate(m_tabs));
    m_tabsProvider = std::make_unique<VQX3QIBTabbedConversationDataProvider>(m_manager);
    m_tabsProvider->setDelegate(weak_from_this());
    m_tabClose = new VQX3RowHoverCloseButton(m_tabs, [weak = weak_from_this()](int row) {
        auto self = weak.lock();
        if (!self || !self->m_manager) {
            return;
        }
        const auto opened = self->m_manager->openedConversationArray();
        if (row >= 0 && row < opened.size()) {
            self->closeConversationTab(opened.at(row));
        }
    });
}

// What the window's closing, activation, moves and clicks do.
// The window asks before it closes, says when it does, and when it becomes active again.
void VQX3QIBWindowController::watchWindow(Window* window) {
    window->controller = weak_from_this();
    window->watchClicks(m_tabs->viewport());
    if (QListView* messages = m_conversationViewController->messageTable()) {
        window->watchClicks(messages->viewport());
    }
}

// The tab chosen selects its conversation.
void VQX3QIBWindowController::connectTabList(QWidget* window) {
    const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
    QObject::connect(m_tabs, &QListWidget::currentRowChanged, window, [weak](int row) {
        auto self = weak.lock();
        if (!self || self->m_reloadingTabs) {
            return;
        }
        self->m_tabsProvider->selectionDidChange(row);
    });
    // A right click on a tab (or the menu key on the current one) offers that
    // conversation's menu where it was asked for.
    m_tabs->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_tabs, &QListWidget::customContextMenuRequested, window, [weak](const QPoint& position) {
        auto self = weak.lock();
        if (!self || !self->m_manager) {
            return;
        }
        const int row = self->m_tabs->indexAt(position).row();
        if (auto conversation = self->m_tabsProvider->conversationAtRow(row)) {
            self->m_tabsProvider->didRightClickOnConversation(self->m_tabs->viewport()->mapToGlobal(position),
                                                              conversation);
        }
    });
}

QWidget* VQX3QIBWindowController::window() const { return m_window; }

QListWidget* VQX3QIBWindowController::tabList() const { return m_tabs; }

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

// --- Tabs and the shown conversation ----------------------------------------------

void VQX3QIBWindowController::reloadTabs() {
    if (!m_tabs || !m_manager) {
        return;
    }
    m_reloadingTabs = true;
    const int selected = m_tabs->currentRow();
    m_tabsProvider->reloadData(m_tabs, selected, isWindowKey());
    if (selected >= 0 && selected < m_tabs->count()) {
        m_tabs->setCurrentRow(selected);
    }
    m_reloadingTabs = false;
    if (m_tabClose) {
        m_tabClose->showForRow(-1);
    }
}

void VQX3QIBWindowController::closeConversationTab(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !m_manager) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Close conversation tab %@"), ClassName, conversation->conversationId());
    // What was typed for it goes with the tab: the draft message, its file, the text
    // and the subject.
    conversation->removeAttachmentFromDraft();
    if (conversation == m_conversationViewController->messagingConversation()) {
        m_conversationViewController->clearTextView();
        m_conversationViewController->removeMessagingConversation();
    }
    conversation->setEntryMessage(QString());
    conversation->setEntrySubject(QString());
    conversation->setMessageSentCallbackURL(QUrl());
    if (conversation->isDraft()) {
        m_manager->removeDraftConversation(conversation);
    }
    m_manager->closeConversation(conversation);
}

// --- Menus -------------------------------------------------------------------------------

QMenu* VQX3QIBWindowController::replaceMenu(const QString& identifier, const QString& accessibleName) {
    if (m_menu && m_menu->isVisible()) {
        m_menu->close(); // a second click closes the open menu
        return nullptr;
    }
    // An entry of the last menu may be what asks for this one: it goes once its click is done.
    if (m_menu) {
        m_menu->setObjectName(QString());
        m_menu->deleteLater();
    }
    auto* menu = new QMenu(m_window);
    m_menu = menu;
    menu->setObjectName(identifier);
    menu->setAccessibleName(accessibleName);
    return menu;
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

void VQX3QIBWindowController::didRightClickOnConversation(
    const QPoint& globalPoint, const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !m_window) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("didRightClick:onConversation:"));
    // The window comes to the front first, as for every right click.
    m_window->raise();
    m_window->activateWindow();
    if (m_menu && m_menu->isVisible()) {
        m_menu->close();
    }
    showRightClickMenuForConversation(conversation, globalPoint);
}

void VQX3QIBWindowController::showRightClickMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, const QPoint& globalPoint) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("showRightClickMenuForConversation:relativeToView:inPoint:"));
    if (!conversation || !m_window) {
        return;
    }
    auto* menu = replaceMenu(RightClickMenuIdentifier,
                             VQX3LocalizedString("VQX3MoreConversationOptionsTooltip", "More conversation options"));
    if (!menu) {
        return;
    }
    const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
    // Handlers hold the window weakly and the conversation they act on strongly.
    const auto add = [&](const char* key, const char* title, const QString& identifier, bool enabled, bool separator,
                         std::function<void(VQX3QIBWindowController&)> action) {
        QAction* item = menu->addAction(VQX3LocalizedString(QString::fromLatin1(key), QString::fromLatin1(title)));
        item->setObjectName(identifier);
        item->setEnabled(enabled);
        QObject::connect(item, &QAction::triggered, menu, [weak, action = std::move(action)] {
            if (auto self = weak.lock()) {
                action(*self);
            }
        });
        if (separator) {
            menu->addSeparator();
        }
    };
    const auto availability = VQX3ConversationViewEnvironment::current().callAvailability();
    if (availability.callingAllowed) {
        const bool callable = !conversation->remoteMessagingParticipantsWithPhoneNumber().isEmpty();
        const QRectF at(m_window->mapFromGlobal(globalPoint), QSizeF(0, 0));
        const auto call = [conversation, at](bool video) {
            return [conversation, at, video](VQX3QIBWindowController& self) {
                if (!self.m_tap2Call) {
                    self.m_tap2Call = VQX3Tap2CallMainController::create();
                }
                self.m_tap2Call->showVideoCallMenu(video, true, conversation, at, self.m_window);
            };
        };
        add("VQX3QIBStartVoiceCallItemTitle", "Start a Voice Call", RightClickStartVoiceCallItemIdentifier,
            callable && availability.audioCallCanBeStarted, false, call(false));
        add("VQX3QIBStartVideoCallItemTitle", "Start a Video Call", RightClickStartVideoCallItemIdentifier,
            callable && availability.videoCallCanBeStarted, true, call(true));
    }
    add("VQX3QIBParticipantsListItemTitle", "Participants...", RightClickParticipantsListItemIdentifier, true, false,
        [conversation](VQX3QIBWindowController& self) {
            VQX3Log::debug(QStringLiteral("[%@] Participants menu item clicked"), ClassName);
            self.showParticipantListMenuForConversation(conversation, self.participantListRelativeView());
        });
    add("VQX3QIBAddParticipantsItemTitle", "Add Participant(s)...", RightClickAddParticipantsItemIdentifier,
        conversation->canAddParticipants(), true, [conversation](VQX3QIBWindowController& self) {
            VQX3Log::debug(QStringLiteral("[%@] Add participant menu item clicked"), ClassName);
            self.showAddParticipantMenuForConversation(conversation, nullptr);
        });
    add("VQX3EditSubjectTitle", "Edit Subject", RightClickEditSubjectItemIdentifier, conversation->canChangeSubject(),
        false, [conversation](VQX3QIBWindowController& self) {
            VQX3Log::debug(QStringLiteral("[%@] Change Subject menu item clicked"), ClassName);
            self.willChangeSubjectForConversation(conversation);
        });
    add("VQX3MarkAllAsReadTitle", "Mark All as Read", RightClickMarkAllAsReadItemIdentifier,
        conversation->hasUnreadMessages(), false, [conversation](VQX3QIBWindowController&) {
            VQX3Log::debug(QStringLiteral("[%@] Mark all content as read menu item clicked"), ClassName);
            conversation->markAllContentAsRead();
        });
    add("VQX3LeaveConversationTitle", "Leave Conversation", RightClickLeaveItemIdentifier, conversation->canLeave(),
        true, [conversation](VQX3QIBWindowController&) {
            VQX3Log::debug(QStringLiteral("[%@] Leave conversation menu item clicked"), ClassName);
            conversation->leaveConversation();
        });
    add("VQX3Common.close", "Close", RightClickCloseItemIdentifier, true, false,
        [conversation](VQX3QIBWindowController& self) {
            VQX3Log::debug(QStringLiteral("[%@] Close conversation menu item clicked"), ClassName);
            self.closeConversationTab(conversation);
        });
    menu->popup(globalPoint);
}

QWidget* VQX3QIBWindowController::participantListRelativeView() const {
    return m_window ? m_window->findChild<QPushButton*>(VQX3ConversationViewController::ParticipantListButtonIdentifier)
                    : nullptr;
}

void VQX3QIBWindowController::willChangeSubjectForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !m_manager) {
        return;
    }
    if (conversation != m_conversation) {
        const qsizetype index = m_manager->openedConversationArray().indexOf(conversation);
        m_tabs->setCurrentRow(index < 0 ? 0 : int(index));
    }
    m_conversationViewController->displaySubjectView(true);
}

void VQX3QIBWindowController::willShowConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                       QWidget* relativeToView) {
    showConversationMenu(conversation, relativeToView,
                         relativeToView ? relativeToView->mapToGlobal(QPoint(0, relativeToView->height()))
                                        : QCursor::pos());
}

void VQX3QIBWindowController::showConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                   QWidget* relativeToView, const QPoint& globalPoint) {
    if (!conversation || !m_window) {
        return;
    }
    auto* menu = replaceMenu(ConversationMenuIdentifier,
                             VQX3LocalizedString("VQX3MoreConversationOptionsTooltip", "More conversation options"));
    if (!menu) {
        return;
    }
    const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
    const std::weak_ptr<VQX3MessagingConversation> target = conversation;
    QAction* subject = menu->addAction(VQX3LocalizedString("VQX3EditSubjectTitle", "Edit Subject"));
    subject->setObjectName(EditSubjectItemIdentifier);
    subject->setEnabled(conversation->canChangeSubject());
    QObject::connect(subject, &QAction::triggered, menu, [weak, target] {
        auto self = weak.lock();
        if (auto chosen = target.lock(); self && chosen) {
            VQX3Log::debug(QStringLiteral("[%@] Change Subject menu item clicked"), ClassName);
            self->willChangeSubjectForConversation(chosen);
        }
    });
    QAction* read = menu->addAction(VQX3LocalizedString("VQX3MarkAllAsReadTitle", "Mark All as Read"));
    read->setObjectName(MarkAllAsReadItemIdentifier);
    read->setEnabled(conversation->hasUnreadMessages());
    QObject::connect(read, &QAction::triggered, menu, [target] {
        if (auto chosen = target.lock()) {
            VQX3Log::debug(QStringLiteral("[%@] Mark all content as read menu item clicked"), ClassName);
            chosen->markAllContentAsRead();
        }
    });
    QAction* add = menu->addAction(VQX3LocalizedString("VQX3QIBAddParticipantsItemTitle", "Add Participant(s)..."));
    add->setObjectName(AddParticipantsItemIdentifier);
    add->setEnabled(conversation->canAddParticipants());
    QObject::connect(add, &QAction::triggered, menu, [weak, target, anchor = QPointer<QWidget>(relativeToView)] {
        auto self = weak.lock();
        if (auto chosen = target.lock(); self && chosen) {
            VQX3Log::debug(QStringLiteral("[%@] Add participant menu item clicked"), ClassName);
            self->showAddParticipantMenuForConversation(chosen, anchor);
        }
    });
    QAction* leave = menu->addAction(VQX3LocalizedString("VQX3LeaveConversationTitle", "Leave Conversation"));
    leave->setObjectName(LeaveItemIdentifier);
    leave->setEnabled(conversation->canLeave());
    QObject::connect(leave, &QAction::triggered, menu, [target] {
        if (auto chosen = target.lock()) {
            VQX3Log::debug(QStringLiteral("[%@] Leave conversation menu item clicked"), ClassName);
            chosen->leaveConversation();
        }
    });
    menu->popup(globalPoint);
}

void VQX3QIBWindowController::willShowAttachmentsMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                      QWidget* relativeToView) {
    showAttachmentMenuForConversation(conversation, relativeToView);
}

QList<VQX3QIBWindowController::AttachmentMenuEntry>
VQX3QIBWindowController::attachmentMenuEntries(bool richContentAllowed, bool hasActiveCall, bool activeCallHasVideo,
                                               bool pasteboardAttachable, bool hasExternalParticipant) {
    QList<AttachmentMenuEntry> entries;
    if (richContentAllowed) {
        const auto allowed = [&](VQX3CaptureType type) {
            return VQX3ConversationViewController::captureEntryEnabled(type, true, hasActiveCall, activeCallHasVideo);
        };
        entries.append({AttachmentMenuItem::RecordAudio, allowed(VQX3CaptureType::Audio)});
        entries.append({AttachmentMenuItem::RecordVideo, allowed(VQX3CaptureType::Video)});
        entries.append({AttachmentMenuItem::TakePhoto, allowed(VQX3CaptureType::Photo)});
    }
    entries.append({AttachmentMenuItem::Paste, pasteboardAttachable && !hasExternalParticipant});
    entries.append({AttachmentMenuItem::AttachFile, true});
    return entries;
}

QMenu* VQX3QIBWindowController::showAttachmentMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    if (!conversation || !m_window) {
        return nullptr;
    }
    auto* menu =
        replaceMenu(AttachmentMenuIdentifier, VQX3LocalizedString("VQX3AddAnAttachmentTooltip", "Add an attachment"));
    if (!menu) {
        return nullptr;
    }
    const auto limits = m_manager ? m_manager->limitsForProviderType(conversation->providerType()) : nullptr;
    const bool rich = limits && limits->richContentAllowed();
    const auto sessions = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    const bool active = sessions && sessions->hasActiveCall();
    const auto call = active ? sessions->findActiveCall() : nullptr;
    const bool video = call && call->media().callHasVideo();
    const bool attachable =
        VQX3MessagingConversation::canAttachFileFromPasteboard(QApplication::clipboard()->mimeData(), rich);
    const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
    const std::weak_ptr<VQX3MessagingConversation> target = conversation;
    for (const auto& entry :
         attachmentMenuEntries(rich, active, video, attachable, conversation->hasExternalParticipant())) {
        QString identifier;
        QString title;
        std::function<void(VQX3QIBWindowController&)> chosen;
        switch (entry.item) {
        case AttachmentMenuItem::RecordAudio:
            identifier = RecordAudioItemIdentifier;
            title = VQX3LocalizedString("VQX3QIBRecordAudioMenuItemTitle", "Record Audio");
            chosen = [](VQX3QIBWindowController& self) { self.showCaptureMenuForType(VQX3CaptureType::Audio); };
            break;
        case AttachmentMenuItem::RecordVideo:
            identifier = RecordVideoItemIdentifier;
            title = VQX3LocalizedString("VQX3QIBRecordVideoMenuItemTitle", "Record Video");
            chosen = [](VQX3QIBWindowController& self) { self.showCaptureMenuForType(VQX3CaptureType::Video); };
            break;
        case AttachmentMenuItem::TakePhoto:
            identifier = TakePhotoItemIdentifier;
            title = VQX3LocalizedString("VQX3QIBTakePhotoMenuItemTitle", "Take a Photo");
            chosen = [](VQX3QIBWindowController& self) { self.showCaptureMenuForType(VQX3CaptureType::Photo); };
            break;
        case AttachmentMenuItem::Paste:
            identifier = PasteItemIdentifier;
            title = VQX3LocalizedString("VQX3QIBPasteMenuItemTitle", "Paste from Clipboard");
            chosen = [](VQX3QIBWindowController& self) {
                self.closeAllMenus();
                self.m_conversationViewController->attachFileFromPasteboard();
            };
            break;
        case AttachmentMenuItem::AttachFile:
            identifier = AttachFileItemIdentifier;
            title = VQX3LocalizedString("VQX3QIBAttachFileMenuItemTitle", "Attach File");
            chosen = [](VQX3QIBWindowController& self) {
                VQX3Log::debug(QStringLiteral("[%@] Attach file menu item clicked"), ClassName);
                self.closeAllMenus();
                self.m_conversationViewController->displayFileSelectionWindow();
            };
            break;
        }
        QAction* action = menu->addAction(title);
        action->setObjectName(identifier);
        action->setEnabled(entry.enabled);
        QObject::connect(action, &QAction::triggered, menu, [weak, target, chosen] {
            auto self = weak.lock();
            // The menu acts on the conversation it was opened for, while the pane shows it.
            if (self && target.lock() && target.lock() == self->m_conversationViewController->messagingConversation()) {
                chosen(*self);
            }
        });
    }
    // It opens above the button, which sits at the bottom of the window.
    const QPoint origin = relativeToView ? relativeToView->mapToGlobal(QPoint(0, 0)) : QCursor::pos();
    menu->popup(QPoint(origin.x(), origin.y() - menu->sizeHint().height()));
    return menu;
}

void VQX3QIBWindowController::closeAllMenus() {
    if (m_menu && m_menu->isVisible()) {
        m_menu->close();
    }
    if (m_participantSelection && m_participantSelection->isVisible()) {
        m_participantSelection->close();
    }
}

VQX3ParticipantSelectionMenuViewController* VQX3QIBWindowController::participantSelectionMenu() const {
    return m_participantSelection;
}

VQX3ParticipantSelectionMenuViewController* VQX3QIBWindowController::showAddParticipantMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    if (!conversation || !m_window) {
        return nullptr;
    }
    // A new panel every time: it starts from the whole list with nothing checked.
    delete m_participantSelection.data();
    auto* panel = new VQX3ParticipantSelectionMenuViewController(VQX3MessagingParticipant::contactsManager(), m_window);
    m_participantSelection = panel;
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->configureForConversation(conversation);
    panel->setMenuDelegate(
        [weak = weak_from_this(), panel = QPointer(panel)](const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                           const std::shared_ptr<VQX3MessagingConversation>& to) {
            if (panel) {
                panel->close();
            }
            if (auto self = weak.lock()) {
                self->addSelectedParticipants(contacts, to);
            }
        });
    const QPoint at =
        relativeToView ? relativeToView->mapToGlobal(QPoint(0, relativeToView->height())) : QCursor::pos();
    panel->move(at);
    panel->show();
    panel->searchParticipantField()->setFocus();
    return panel;
}

void VQX3QIBWindowController::addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                                      const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    VQX3Log::debug(QStringLiteral("[%@] addSelectedParticipants:toConversation: numberOfParticipants: %ld "
                                  "conversationID: %@"),
                   ClassName, qint64(contacts.size()), conversation ? conversation->conversationId() : QString());
    if (!conversation || contacts.isEmpty()) {
        return;
    }
    const auto contactsManager = VQX3MessagingParticipant::contactsManager();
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

void VQX3QIBWindowController::showParticipantListMenuForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView) {
    if (!conversation || !m_window) {
        return;
    }
    auto* menu =
        replaceMenu(ParticipantMenuIdentifier, VQX3LocalizedString("VQX3QIBParticipantListButton", "Participants"));
    if (!menu) {
        return;
    }
    QAction* heading =
        menu->addAction(cocoaFormat(VQX3LocalizedString("VQX3AvtiveParticipantsLabelWithCounter", "People (%lu)"),
                                    quint64(conversation->numberOfParticipantsInConversation())));
    heading->setEnabled(false);
    menu->addSeparator();
    for (const auto& participant : conversation->participants()) {
        if (!participant) {
            continue;
        }
        const QString name = participant->participantDisplayName().isEmpty() ? participant->address()
                                                                             : participant->participantDisplayName();
        QAction* item = menu->addAction(name);
        item->setToolTip(participant->address());
        item->setEnabled(false);
    }
    menu->popup(relativeToView ? relativeToView->mapToGlobal(QPoint(0, relativeToView->height())) : QCursor::pos());
}

void VQX3QIBWindowController::didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_conversation = conversation;
    if (m_window) {
        const QString name = conversation ? conversation->messagingConversationName() : QString();
        m_window->setWindowTitle(name.isEmpty() ? VQX3LocalizedString("VQX3QIBWindowTitle", "Messages") : name);
    }
    m_conversationViewController->configureForConversation(conversation);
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
    reloadTabs();
    const auto opened = m_manager->openedConversationArray();
    const qsizetype index = opened.indexOf(conversation);
    const int row = index < 0 ? 0 : int(index);
    m_reloadingTabs = true;
    m_tabs->setCurrentRow(row);
    m_reloadingTabs = false;
    // A conversation that is no longer open shows the first tab's.
    didChangeConversation(index < 0 ? opened.first() : conversation);
    if (conversation->hasNewUnreadedMessage()) {
        updateLastEntryTimeStampForConversation(conversation);
    }
}

void VQX3QIBWindowController::updateLastEntryTimeStampForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (conversation && isWindowKey() && m_manager) {
        m_manager->updateLastActivityDate(conversation->latestEntryTimestamp());
    }
}

void VQX3QIBWindowController::didOpenedConversationWindowForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    reloadTabs();
    updateUIForConverastion(conversation);
    updateLastEntryTimeStampForConversation(conversation);
    if (conversation && conversation->isProviderType(VQX3MessagingProviderType::Cloud)) {
        conversation->markAllContentAsRead();
    }
}

void VQX3QIBWindowController::didUpdateConversation() {
    if (m_conversation) {
        updateUIForConverastion(m_conversation);
    } else {
        reloadTabs();
    }
}

void VQX3QIBWindowController::didLeaveConversation() {
    reloadTabs();
    const auto opened =
        m_manager ? m_manager->openedConversationArray() : QList<std::shared_ptr<VQX3MessagingConversation>>();
    if (!m_tabs || m_tabs->currentRow() < 0 || !opened.contains(m_conversation)) {
        updateUIForConverastion(opened.isEmpty() ? nullptr : opened.first());
    } else {
        updateUIForConverastion(m_conversation);
    }
}

// --- Closing ---------------------------------------------------------------------

bool VQX3QIBWindowController::windowShouldClose() {
    if (!isMediaCaptureActive()) {
        return true;
    }
    const std::weak_ptr<VQX3QIBWindowController> weak = weak_from_this();
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        VQX3LocalizedString("VQX3QIBRecordingCloseConversationConfirmation",
                            "Closing the window will cause captured media to be lost. Do you want to continue?"),
        QString(),
        QStringList{VQX3LocalizedString("VQX3Common.Continue", "Continue"),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        VQX3RecordingMenuWindowIdentifier, QString(), [weak](qint64 index) {
            auto self = weak.lock();
            if (!self || index != 0) {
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
            if (conversation->isDraft()) {
                m_manager->removeDraftConversation(conversation);
            }
        }
        // While the window shows a conversation the service refreshes at once; the
        // configured refresh comes back with the window's end.
        m_manager->changePolingInterval(unsigned(std::max(0, m_manager->configuredRefreshValue())));
        m_manager->removeAllOpenedConversations();
    }
    closeAllMenus();
    m_conversationViewController->closeMenu();
    m_conversation.reset();
    if (m_tabs) {
        m_tabs->clear();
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
        m_recordingViewController = new VQX3QIBRecordingViewController(m_recordingWindow);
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
    m_conversationViewController->view()->setEnabled(false);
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
    if (!m_window->isFullScreen()) {
        frame.setTop(frame.top() + TitleStripHeight);
    }
    m_recordingWindow->setGeometry(frame);
}

void VQX3QIBWindowController::recordingWindowWillClose() {
    VQX3Log::info(QStringLiteral("[%@] Recording window will close"), ClassName);
    m_mediaPlaybackTouchBarController.reset();
    if (m_recordingViewController) {
        m_recordingViewController->stopRecording();
        m_recordingViewController->deleteLater();
        m_recordingViewController = nullptr;
    }
    if (m_recordingWindow) {
        m_recordingWindow->deleteLater();
        m_recordingWindow = nullptr;
    }
    m_conversationViewController->view()->setEnabled(true);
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

QMenu* VQX3QIBWindowController::shownMenu() const { return m_menu; }
