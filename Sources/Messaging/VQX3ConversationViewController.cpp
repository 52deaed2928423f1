// The conversation pane: creation, configuration for a conversation, the top bar with
// its call buttons and menus, the subject editor, the closed state and the
// conversation's callbacks. The message table, the composer and the attachments
// have files of their own.

#include "VQX3ConversationViewController.h"
#include "VQX3QIBMessageRowDelegate.h"

#include "VQX3AddedParticipantsMenuController.h"
#include "VQX3ButtonPictures.h"

#include "VQX3EmojiPopovers.h"
#include "VQX3InputChatTextView.h"
#include "VQX3MessagingConversationPresentation.h"
#include "VQX3MessagingLimits.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3Tap2CallContextMenuController.h"
#include "VQX3Tap2CallMainController.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// The pane's root: takes drops of files and hands them to the controller.
// A drag that started in this program has a source; one from outside has none.
class VQX3ConversationViewController::DropArea : public VQX3ConversationView {
public:
    // The pane it reports to; cleared when the pane goes before its view.
    VQX3ConversationViewController* pane = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (pane) {
            pane->m_drops->layoutOverlays(rect());
        }
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (pane && pane->m_drops->dragEnter(event->mimeData(), event->source() != nullptr)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    // The window going to the back or coming to the front gives the animated-emoji
    // button back.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && pane && pane->m_emojis->animatedEmojiButton()) {
            pane->m_emojis->resetEmojiButtons();
        }
    }
    void dragLeaveEvent(QDragLeaveEvent* event) override {
        if (pane) {
            pane->m_drops->dragLeave();
        }
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        const bool taken = pane && pane->m_drops->drop(event->mimeData(), event->source() != nullptr);
        event->setDropAction(Qt::CopyAction);
        // The drag source hears whether the drop was taken.
        if (taken) {
            event->accept();
        } else {
            event->ignore();
        }
    }
};

namespace {
void logPaneCall(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3ConversationViewController::ClassName,
                   QString::fromLatin1(method));
}

// Escape in the subject field, and the field's editing ending as the user moves on.
class SubjectFieldWatcher : public QObject {
public:
    SubjectFieldWatcher(QObject* parent, std::function<void()> escape, std::function<void()> endedEditing)
        : QObject(parent), m_escape(std::move(escape)), m_endedEditing(std::move(endedEditing)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The field's Escape comes before the window's own (which would close it).
        if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_escape();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // A click or Tab elsewhere ends the editing; a window or menu taking the
            // keyboard for a moment (the emoji chooser) does not.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                m_endedEditing();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_escape;
    std::function<void()> m_endedEditing;
};

// A hover button of the pane with its two pictures (none for a titled one).
VQX3HoverButton* paneHoverButton(QWidget* parent, const QString& identifier, const QString& name, const QString& normal,
                                 const QString& hover) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(identifier);
    button->setAccessibleName(name);
    if (!normal.isEmpty()) {
        button->setNormalImage(VQX3ToolkitImages::imageNamed(normal));
        button->setHoverImage(VQX3ToolkitImages::imageNamed(hover));
        button->setFixedSize(28, 28);
    }
    return button;
}

// A line of the theme's light grey between the pane's parts.
QWidget* separatorLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    return line;
}
} // namespace

std::shared_ptr<VQX3ConversationViewController>
VQX3ConversationViewController::create(std::shared_ptr<VQX3CallsSession> session,
                                       std::shared_ptr<VQX3ConversationViewEnvironment> environment) {
    auto controller = std::make_shared<VQX3ConversationViewController>(std::move(session), std::move(environment));
    // The read timer and the observations hold the controller weakly.
    const std::weak_ptr<VQX3ConversationViewController> weak = controller;
    controller->m_input->setInputChatDelegate(weak);
    controller->m_banner->setDelegate(weak);
    controller->m_reading->startTimer(weak);
    auto& center = NotificationCenter::defaultCenter();
    controller->m_observers.push_back(center.addObserver(
        VQX3MessagingConversation::ParticipantDidUpdateNotification, [weak](const Notification& notification) {
            auto self = weak.lock();
            if (!self || !self->m_conversation ||
                notification.object.value<void*>() != static_cast<void*>(self->m_conversation.get())) {
                return;
            }
            self->updateDialButtonStates();
            self->m_conversation->updateConversationName();
            self->updateParticipantsTitle();
            // The joined, left and subject rows name the participants as they stand.
            if (self->m_table) {
                self->m_table->viewport()->update();
            }
        }));
    controller->m_observers.push_back(
        center.addObserver(VQX3AddedParticipantsMenuController::DidChangeMenuVisibilityNotification,
                           [weak](const Notification& notification) {
                               if (auto self = weak.lock()) {
                                   self->m_rowMenus->setScrollable(notification.object);
                               }
                           }));
    // A call menu that closes gives the call buttons their normal pictures again.
    controller->m_observers.push_back(
        center.addObserver(VQX3Tap2CallContextMenuController::DidCloseMenuNotification, [weak](const Notification&) {
            if (auto self = weak.lock()) {
                self->updateCallButtonImages();
            }
        }));
    // The call buttons follow the call gates as they open and close.
    const auto gateChanged = guardedObserver(weak, &VQX3ConversationViewController::updateDialButtonStates);
    const void* observer = controller.get();
    controller->m_session->audioFeatureManager().addObserver(observer, gateChanged,
                                                             VQX3NotificationAudioCallCanBeStarted);
    controller->m_session->audioFeatureManager().addObserver(observer, gateChanged,
                                                             VQX3NotificationAudioConferenceCallCanBeStarted);
    controller->m_session->videoFeatureManager().addObserver(observer, gateChanged,
                                                             VQX3NotificationVideoCallCanBeStarted);
    controller->m_observers.push_back(center.addObserver(
        QStringLiteral("VQX3ConfigDidChange"), guardedObserver(weak, &VQX3ConversationViewController::reloadData)));
    return controller;
}

VQX3ConversationViewController::VQX3ConversationViewController(
    std::shared_ptr<VQX3CallsSession> session, std::shared_ptr<VQX3ConversationViewEnvironment> environment)
    : m_drops(std::make_unique<VQX3ConversationDropTarget>(static_cast<VQX3ConversationDropTarget::Host&>(*this),
                                                           environment->alerts())),
      m_rowMenus(std::make_unique<VQX3ConversationRowMenus>(static_cast<VQX3ConversationRowMenus::Host&>(*this))),
      m_searchBar(std::make_unique<VQX3ConversationSearchBar>(static_cast<VQX3ConversationSearchBar::Host&>(*this))),
      m_emojis(std::make_unique<VQX3ConversationEmojiControls>(*this)),
      m_reading(std::make_unique<VQX3ConversationReadMarker>(*this)), m_session(std::move(session)),
      m_environment(std::move(environment)) {
    Q_ASSERT(m_session && m_environment);
    build();
}

QListView* VQX3ConversationViewController::messageTable() const { return m_table; }

VQX3InputChatTextView* VQX3ConversationViewController::inputTextView() const { return m_input; }

QAbstractButton* VQX3ConversationViewController::sendButton() const { return m_send; }

VQX3ConversationView* VQX3ConversationViewController::conversationView() const {
    return static_cast<VQX3ConversationView*>(m_view.data());
}

QLineEdit* VQX3ConversationViewController::subjectField() const { return m_subjectField; }

VQX3HoverButton* VQX3ConversationViewController::subjectEmojiButton() const { return m_subjectEmoji; }

VQX3ConversationViewController::~VQX3ConversationViewController() {
    m_reading->stopTimer();
    m_session->audioFeatureManager().removeObserver(this);
    m_session->videoFeatureManager().removeObserver(this);
    // The window owns the widget and may outlive the pane for a moment: the pane leaves
    // no delegate and no connection behind.
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    if (m_table) {
        if (auto* rows = dynamic_cast<VQX3QIBMessageRowDelegate*>(m_table->itemDelegate())) {
            rows->setAttachmentLookup({}); // the rows painted after the pane show plain files
        }
    }
    if (m_view) {
        for (QObject* child : m_view->findChildren<QObject*>()) {
            QObject::disconnect(child, nullptr, m_view, nullptr);
        }
        static_cast<DropArea*>(m_view.data())->pane = nullptr;
    }
    if (m_input) {
        m_input->setReturnHandler({});
        m_input->setAttachablePasteboardTest({});
    }
}

void VQX3ConversationViewController::build() {
    auto* area = new DropArea();
    m_view = area;
    m_view->setObjectName(VQX3AutomationQIBConversationViewIdentifier);
    m_view->setAcceptDrops(true);
    area->pane = this;
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTopBar(layout);
    buildTable(layout);
    buildComposer(layout);
    m_emojis->buildPopovers(m_view, m_session->configFactory());
    m_drops->buildOverlays(m_view);
    // The view gives its elements their looks and takes the warning and the loading
    // indicator over the messages.
    VQX3ConversationView::Elements elements;
    elements.topBarContainerView = m_topBar;
    elements.topSeparatorLineView = m_topSeparatorLine;
    elements.subjectContainerView = m_subjectContainer;
    elements.separatorView = m_subjectSeparatorLine;
    elements.flippedTableView = m_table;
    elements.progressIndicator = m_progress;
    elements.bannerNewMessageView = m_banner;
    elements.typingLabel = m_typing;
    elements.bottomSeparatorLineView = m_bottomSeparatorLine;
    elements.bottomContainerView = m_bottomContainer;
    elements.bottomBorderView = m_bottomBorder;
    elements.inputMessageTextView = m_input;
    elements.attachmentButton = m_attach;
    elements.doneButton = m_subjectDone;
    elements.participantListButton = m_participantsButton;
    conversationView()->awakeFromNib(elements, DropWarningIdentifier);
    updateDialButtonStates();
    updateButtonVisibility();
}

void VQX3ConversationViewController::buildTopBar(QBoxLayout* layout) {
    auto* bar = new QWidget(m_view);
    m_topBar = bar;
    bar->setObjectName(VQX3AutomationQIBConversationTopBarIdentifier);
    auto* header = new QHBoxLayout(bar);
    header->setContentsMargins(10, 6, 10, 6);
    // The conversation's name is the window's title; the bar holds the controls.
    header->addStretch(1);
    // The top bar's controls: hover buttons with their pictures and custom tooltips.
    const auto hoverButton = [bar](const QString& identifier, const QString& name, const QString& normal,
                                   const QString& hover) {
        auto* button = new VQX3HoverButton(bar);
        button->setObjectName(identifier);
        button->setAccessibleName(name);
        button->setNormalImage(VQX3ToolkitImages::imageNamed(normal));
        button->setHoverImage(VQX3ToolkitImages::imageNamed(hover));
        button->setFixedHeight(28);
        return button;
    };
    m_participantsButton = hoverButton(ParticipantListButtonIdentifier,
                                       VQX3LocalizedString("VQX3QIBParticipantListButton", "Participants"),
                                       QStringLiteral("qib-pulldown-n"), QStringLiteral("qib-pulldown-h"));
    header->addWidget(m_participantsButton);
    m_call = hoverButton(CallButtonIdentifier, VQX3LocalizedString("VQX3QIBAudioCallButton", "Audio call"),
                         QStringLiteral("qib-audio-n"), QStringLiteral("qib-audio-h"));
    m_call->setFixedWidth(28);
    m_videoCall = hoverButton(VideoCallButtonIdentifier, VQX3LocalizedString("VQX3QIBVideoCallButton", "Video call"),
                              QStringLiteral("qib-video-n"), QStringLiteral("qib-video-h"));
    m_videoCall->setFixedWidth(28);
    updateCallButtonImages();
    m_menuButton = hoverButton(MenuButtonIdentifier,
                               VQX3LocalizedString("VQX3MoreConversationOptionsTooltip", "More conversation options"),
                               QStringLiteral("qib-menu-n"), QStringLiteral("qib-menu-h"));
    m_menuButton->setFixedWidth(28);
    m_menuButton->setCustomToolTip(
        VQX3LocalizedString("VQX3MoreConversationOptionsTooltip", "More conversation options"));
    header->addWidget(m_call);
    header->addWidget(m_videoCall);
    header->addWidget(m_menuButton);
    layout->addWidget(bar);
    m_topSeparatorLine = separatorLine(m_view);
    layout->addWidget(m_topSeparatorLine);
    buildSubjectEditor(layout);
    connectTopBar();
}

// The subject's editor under the bar, hidden until the subject is edited.
void VQX3ConversationViewController::buildSubjectEditor(QBoxLayout* layout) {
    m_subjectContainer = new QWidget(m_view);
    m_subjectContainer->setObjectName(VQX3AutomationQIBSubjectEditorIdentifier);
    auto* column = new QVBoxLayout(m_subjectContainer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* subject = new QHBoxLayout();
    subject->setContentsMargins(10, 4, 10, 4);
    column->addLayout(subject);
    m_subjectSeparatorLine = separatorLine(m_subjectContainer);
    column->addWidget(m_subjectSeparatorLine);
    m_subjectField = new QLineEdit(m_subjectContainer);
    m_subjectField->setObjectName(SubjectFieldIdentifier);
    m_subjectField->setAccessibleName(VQX3LocalizedString("VQX3QIBSubjectField", "Subject"));
    m_subjectField->setPlaceholderText(
        VQX3LocalizedString("VQX3ConversationView.enterConversationSubject.title", "Enter conversation subject..."));
    m_subjectClear = paneHoverButton(m_subjectContainer, SubjectClearIdentifier,
                                     VQX3LocalizedString("VQX3QIBSubjectClear", "Clear the subject"),
                                     QStringLiteral("qib-clear-n"), QStringLiteral("qib-clear-h"));
    m_subjectDone = paneHoverButton(m_subjectContainer, SubjectDoneIdentifier,
                                    VQX3LocalizedString("VQX3Common.Done", "Done"), QString(), QString());
    m_subjectDone->setButtonTitle(m_subjectDone->accessibleName());
    m_subjectDone->setFixedWidth(m_subjectDone->sizeHint().width() + 12);
    m_subjectEmoji =
        paneHoverButton(m_subjectContainer, SubjectEmojiIdentifier,
                        VQX3LocalizedString("VQX3QIBSubjectEmojiButton", "Insert an emoji into the subject"),
                        QStringLiteral("ic_input_emoji"), QStringLiteral("ic_input_emoji_h"));
    m_subjectEmoji->setCustomToolTip(m_subjectEmoji->accessibleName());
    subject->addWidget(m_subjectField, 1);
    subject->addWidget(m_subjectEmoji);
    subject->addWidget(m_subjectClear);
    subject->addWidget(m_subjectDone);
    m_subjectContainer->hide();
    layout->addWidget(m_subjectContainer);
}

// The call buttons, the menu and the participants list; the subject's length limit and
// its done, emoji and clear buttons.
void VQX3ConversationViewController::connectTopBar() {
    QObject::connect(m_call, &QAbstractButton::clicked, m_view, [this] { callAction(false); });
    QObject::connect(m_videoCall, &QAbstractButton::clicked, m_view, [this] { callAction(true); });
    QObject::connect(m_menuButton, &QAbstractButton::clicked, m_view, [this] {
        logPaneCall("conversationMenuAction:");
        if (auto delegate = m_delegate.lock(); delegate && m_conversation) {
            delegate->willShowConversationMenu(m_conversation, m_menuButton);
        }
        closePopovers();
    });
    QObject::connect(m_participantsButton, &QAbstractButton::clicked, m_view, [this] {
        logPaneCall("participantListMenuAction:");
        if (auto delegate = m_delegate.lock(); delegate && m_conversation) {
            delegate->showParticipantListMenuForConversation(m_conversation, m_participantsButton);
        }
        closePopovers();
    });
    QObject::connect(m_subjectField, &QLineEdit::textEdited, m_view, [this](const QString& text) {
        m_subjectClear->setVisible(!text.isEmpty());
        if (!m_conversation) {
            return;
        }
        const auto limits = manager() ? manager()->limitsForProviderType(m_conversation->providerType()) : nullptr;
        const int maximum = limits ? limits->maxSubjectLength() : 0;
        if (maximum > 0 && text.size() > maximum) {
            const QString previous = m_conversation->entrySubject().isEmpty() ? m_conversation->conversationSubject()
                                                                              : m_conversation->entrySubject();
            m_subjectField->setText(previous);
            return;
        }
        m_conversation->setEntrySubject(text);
    });
    QObject::connect(m_subjectField, &QLineEdit::returnPressed, m_view, [this] { changeConversationSubject(); });
    // Escape closes the editor without committing; editing that ends elsewhere closes it too.
    m_subjectField->installEventFilter(new SubjectFieldWatcher(
        m_subjectField,
        [this] {
            logPaneCall("cancelOperation:");
            displaySubjectView(false);
        },
        [this] {
            if (m_subjectViewIsVisible) {
                displaySubjectView(false);
            }
        }));
    // The editor's buttons act on the field without taking the keyboard from it.
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{m_subjectDone.data(), m_subjectClear.data(), m_subjectEmoji.data()}) {
        button->setFocusPolicy(Qt::NoFocus);
    }
    QObject::connect(m_subjectDone, &QPushButton::clicked, m_view, [this] { changeConversationSubject(); });
    QObject::connect(m_subjectEmoji, &QAbstractButton::clicked, m_view, [this] { m_emojis->emojiSubjectAction(); });
    QObject::connect(m_subjectClear, &QPushButton::clicked, m_view, [this] {
        m_subjectField->clear();
        if (m_conversation) {
            m_conversation->setEntrySubject(QString());
        }
        m_subjectClear->hide();
        m_subjectField->setFocus();
    });
}

// --- Configuration ------------------------------------------------------------------

void VQX3ConversationViewController::configureForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    logPaneCall("configureForConversation:");
    if (conversation == m_conversation) {
        reloadData();
        return;
    }
    // Only the shown conversation reports here.
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    closePopovers();
    m_conversation = conversation;
    m_conversationChanged = true;
    m_reading->clear();
    // The participants' contacts are looked up anew for the conversation now shown.
    if (auto messaging = manager()) {
        messaging->clearUserContactsCache();
    }
    if (m_conversation) {
        m_conversation->setEmojisDict(m_emojis->animatedEmojisPopover()->emojisDict());
        m_conversation->setMessagingDelegate(weak_from_this());
    }
    setProgressIndicatorHidden(true, m_lastIndicatorPosition);
    const bool searching = m_conversation && m_conversation->searchActive();
    m_searchBar->setVisible(searching);
    m_provider->configureWithConversation(nullptr);
    m_provider->setHighlightedPhrase(searching ? m_conversation->searchedPhrase() : QString());
    if (searching) {
        m_searchBar->updateSearchButtonsWithIndex(m_conversation->currentSearchMessageNumber());
    }
    // The conversation's properties: participants, subject, composer, attachment, typing.
    // A file chooser still open was for the conversation shown before: it is ended.
    if (auto* panel = m_view->findChild<QFileDialog*>(VQX3AutomationQIBAttachFileDialogIdentifier)) {
        panel->reject();
    }
    updateParticipantsTitle();
    showAttachmentStatus(QString());
    conversationView()->setAttachmentWarningHidden(true);
    const QString subject = m_conversation ? m_conversation->conversationSubject() : QString();
    m_subjectField->setText(m_conversation && !m_conversation->entrySubject().isEmpty() ? m_conversation->entrySubject()
                                                                                        : subject);
    displaySubjectView(false);
    m_settingText = true;
    const QString entry = m_conversation ? m_conversation->entryMessage() : QString();
    if (m_conversation && m_conversation->messageIsAnimoji(entry)) {
        // A chosen animated emoji waits again to be sent, from the next turn on; the
        // input stays empty.
        m_input->clear();
        m_settingText = false;
        dispatchMain([weak = weak_from_this(), conversation = m_conversation, entry] {
            if (auto self = weak.lock(); self && self->m_conversation == conversation) {
                self->m_emojis->setupAnimojiWithPreview(entry);
            }
        });
    } else {
        m_input->setPlainText(entry);
        m_input->moveCursor(QTextCursor::End);
        m_settingText = false;
        if (m_conversation && !entry.isEmpty()) {
            m_conversation->setMessageBody(entry);
        }
    }
    resetCharacterCounter();
    setupComposingParticipants(m_conversation ? m_conversation->composingParticipants()
                                              : QList<std::shared_ptr<VQX3MessagingParticipant>>());
    updateDialButtonStates();
    VQX3Log::debug(QStringLiteral("[%@] Conversation has external participant %hhd. { Called from: %@ }"), ClassName,
                   m_conversation && m_conversation->hasExternalParticipant(),
                   QStringLiteral("setupConversationProperties"));
    m_provider->configureWithConversation(m_conversation);
    reloadData();
    if (searching) {
        m_conversation->searchMessagesResultForMessage(m_conversation->currentSearchMessage());
    } else {
        scrollToTheLastMessage();
    }
    if (m_input->isVisible()) {
        m_input->setFocus();
    }
    m_bottomContainer->setVisible(!(m_conversation && m_conversation->isClosed()));
    m_bottomSeparatorLine->setVisible(m_bottomContainer->isVisibleTo(m_view));
    if (m_conversation && !m_conversation->historicalMessagesDownloaded() && m_conversation->messagesArray().empty() &&
        !searching) {
        m_conversation->fetchMessagesEarlierThanLastMessage();
    }
    if (!m_conversation || !m_conversation->hasUnreadMessages()) {
        setNewMessageBannerViewHidden(true);
    }
    textDidChange();
}

void VQX3ConversationViewController::removeMessagingConversation() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("removeMessagingConversation"));
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    m_conversation.reset();
    m_provider->configureWithConversation(nullptr);
    m_reading->clear();
    reloadData();
}

void VQX3ConversationViewController::closeMenu() {
    if (m_tap2Call) {
        m_tap2Call->closePopover();
    }
}

void VQX3ConversationViewController::closePopovers() { m_emojis->closePreview(); }

void VQX3ConversationViewController::updateParticipantsTitle() {
    if (!m_conversation) {
        m_participantsButton->setButtonTitle(QString());
        return;
    }
    const QString title =
        VQX3LocalizedString("VQX3SelectedParticipantsContextMenuController.participants.counter", "%d participants")
            .replace(QStringLiteral("%d"), QString::number(m_conversation->numberOfParticipantsInConversation()));
    m_participantsButton->setButtonTitle(title);
    m_participantsButton->setAccessibleName(title);
    m_participantsButton->setFixedWidth(m_participantsButton->sizeHint().width());
}

// --- Call buttons -------------------------------------------------------------------

void VQX3ConversationViewController::updateDialButtonStates() {
    // The buttons show only where calls may be made at all. Only people with a number
    // can be called; the tooltip names the number of a one-to-one conversation.
    const CallAvailability availability = m_environment->callAvailability(m_session->callSessionManager());
    const bool callable =
        m_conversation && m_conversation->canMakeCallWithParticipants(m_session->audioFeatureManager());
    const QString tooltip =
        m_conversation ? VQX3MessagingConversationPresentation::phoneNumberToolTipForConversation(m_conversation)
                       : QString();
    const std::pair<VQX3HoverButton*, bool> buttons[] = {{m_call.data(), availability.audioCallCanBeStarted},
                                                         {m_videoCall.data(), availability.videoCallCanBeStarted}};
    for (const auto& [button, canStart] : buttons) {
        if (button) {
            button->setVisible(availability.callingAllowed);
            button->setEnabled(availability.callingAllowed && callable && canStart);
            button->setCustomToolTip(tooltip);
        }
    }
    // The other phone carries audio only: the video button says so; audio keeps the number.
    if (m_videoCall && availability.otherPhoneActivated) {
        m_videoCall->setCustomToolTip(VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                                          "Video is disabled in the current mode"));
    }
}

void VQX3ConversationViewController::callAction(bool video) {
    logPaneCall(video ? "dialVideoAction:" : "dialAudioAction:");
    VQX3HoverButton* button = video ? m_videoCall.data() : m_call.data();
    if (!m_conversation || !button) {
        return;
    }
    if (!m_tap2Call) {
        m_tap2Call = VQX3Tap2CallMainController::create(m_session);
    }
    m_tap2Call->showVideoCallMenu(video, false, m_conversation, QRectF(button->rect()), button);
    m_pressedCallButton = button;
    updateCallButtonImages();
    closePopovers();
}

void VQX3ConversationViewController::updateCallButtonImages() {
    // The pressed button is highlighted while its call menu is open; the other is normal.
    const bool menuOpen = m_tap2Call && m_tap2Call->isMenuOpen();
    const std::pair<VQX3HoverButton*, QString> buttons[] = {{m_call.data(), QStringLiteral("qib-audio")},
                                                            {m_videoCall.data(), QStringLiteral("qib-video")}};
    for (const auto& [button, picture] : buttons) {
        if (!button) {
            continue;
        }
        const bool highlighted = menuOpen && button == m_pressedCallButton;
        const QString name = picture + (highlighted ? QStringLiteral("-h") : QStringLiteral("-n"));
        button->setProperty("imageName", name);
        button->setNormalImage(VQX3ToolkitImages::imageNamed(name));
    }
}

// --- Subject ---------------------------------------------------------------------------

void VQX3ConversationViewController::displaySubjectView(bool show) {
    VQX3Log::info(QStringLiteral("[%@] Display subject view: %hhd"), ClassName, show);
    if (!show && m_input && m_input->isVisible()) {
        // The keyboard goes back to the message at once, not after the editor closed.
        m_input->setFocus();
    }
    m_subjectField->setEnabled(show);
    m_subjectClear->setVisible(!m_subjectField->text().isEmpty());
    const bool wasVisible = m_subjectViewIsVisible;
    m_subjectViewIsVisible = show;
    QPalette palette = m_subjectContainer->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(show ? QStringLiteral("VQX3IceBlue")
                                                                                : QStringLiteral("VQX3OffWhite")));
    m_subjectContainer->setPalette(palette);
    if (show == wasVisible && !m_subjectAnimation) {
        m_subjectContainer->setVisible(show);
        return;
    }
    // The editor slides down from under the top bar, or back up.
    const int openHeight = m_subjectContainer->sizeHint().height();
    const int from = m_subjectContainer->isVisible() ? std::min(m_subjectContainer->height(), openHeight) : 0;
    if (m_subjectAnimation) {
        m_subjectAnimation->stop();
        delete m_subjectAnimation.data();
    }
    m_subjectContainer->setMaximumHeight(from);
    m_subjectContainer->show();
    auto* animation = new QPropertyAnimation(m_subjectContainer, "maximumHeight", m_subjectContainer);
    m_subjectAnimation = animation;
    animation->setDuration(SubjectAnimationMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(show ? openHeight : 0);
    QObject::connect(animation, &QPropertyAnimation::finished, m_subjectContainer, [weak = weak_from_this(), show] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_subjectContainer->setMaximumHeight(QWIDGETSIZE_MAX);
        if (show) {
            self->m_subjectField->setFocus();
            self->m_subjectField->end(false);
        } else {
            self->m_subjectContainer->hide();
            if (self->m_input && self->m_input->isVisible()) {
                self->m_input->setFocus();
            }
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool VQX3ConversationViewController::subjectAnimationRunning() const {
    return m_subjectAnimation && m_subjectAnimation->state() == QAbstractAnimation::Running;
}

void VQX3ConversationViewController::changeConversationSubject() {
    logPaneCall("changeConversationSubject");
    if (!m_conversation) {
        return;
    }
    const QString subject = m_subjectField->text();
    if (subject != m_conversation->conversationSubject()) {
        m_conversation->changecConversationSubject(subject);
    }
    displaySubjectView(false);
    m_conversation->setEntrySubject(QString());
}

// --- Conversation callbacks -------------------------------------------------------------

void VQX3ConversationViewController::didChangeSubject(const QString& subject) {
    logPaneCall("didChangeSubject:");
    // The server's subject is shown, not sent back as a change of its own.
    m_subjectField->setText(subject);
    if (m_conversation) {
        m_conversation->setEntrySubject(QString());
    }
    displaySubjectView(false);
    updateParticipantsTitle();
    scrollToTheLastMessage();
}

void VQX3ConversationViewController::didChangeClosedStatus(bool closed) {
    VQX3Log::info(QStringLiteral("[%@] didChangeClosedStatus: %hhd"), ClassName, closed);
    m_bottomContainer->setVisible(!closed);
    m_bottomSeparatorLine->setVisible(!closed);
}

void VQX3ConversationViewController::didChangeParticipants() {
    logPaneCall("didChangeParticipants");
    if (!m_conversation) {
        return;
    }
    updateDialButtonStates();
    updateParticipantsTitle();
    updateAttachmentButton();
}

void VQX3ConversationViewController::didMarkAllContentAsRead() { logPaneCall("didMarkAllContentAsRead"); }

QString VQX3ConversationViewController::rowTextForMessage(const KXMessage& message) {
    const auto from = message.fromParticipant();
    const QString sender =
        message.isFromMe() ? VQX3LocalizedString("VQX3QIBMessageFromMe", "Me") : (from ? from->address() : QString());
    QString content = message.body();
    for (const auto& attachment : message.attachments()) {
        if (attachment && !attachment->isThumbnail() && !attachment->name().isEmpty()) {
            content +=
                (content.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("[%1]").arg(attachment->name());
        }
    }
    QString row = sender.isEmpty() ? content : QStringLiteral("%1: %2").arg(sender, content);
    if (message.status() == KXMessageStatus::Failed) {
        row += QStringLiteral(" (%1)").arg(VQX3LocalizedString("VQX3QIBMessageNotSent", "not sent"));
    }
    return row;
}
