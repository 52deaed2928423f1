// The composer of the conversation pane: the input with its character counter and its
// growing height, the clear and send buttons, the typing line, the send path with its
// follow-up callbacks. The emoji controls are a part of their own.

#include "VQX3ConversationViewController.h"

#include "VQX3ChatInputContainer.h"
#include "VQX3InputChatTextView.h"
#include "VQX3MessagingLimits.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "VQX3ButtonPictures.h"

#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLineEdit>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {
// Builds the message input with its controls and typing line, and carries a draft from keystroke
// to sent message. Edits reach textDidChange, which sizes the input, colours text over the limit
// and stores the draft in the conversation. Return and the send button both end in sendMessage,
// which repeats the checks and hands over to the conversation or the emoji controls. The outcome
// comes back through didSendMessage, didFinishSendingMessage or didNotSendMessage. m_settingText
// silences the edit handler while code changes the input, and the emoji controls' "did send" flag
// links the callbacks of one send.
QColor composerColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// The last grapheme boundary at or before the position: colouring never splits a
// character made of several code units.
int graphemeBoundaryAtOrBefore(const QString& text, int position) {
    if (position <= 0 || position >= text.size()) {
        return std::clamp(position, 0, int(text.size()));
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    if (finder.isAtBoundary()) {
        return position;
    }
    // toPreviousBoundary returns -1 when there is no earlier boundary; that becomes the start of
    // the text.
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? 0 : int(previous);
}
} // namespace

// The warning colour begins when 10 characters are left: with a maximum of 100, a length of 89 is
// still blue and 90 is red. Without an enforced limit the key stays blue at every length. The
// result is a key, which the caller turns into a colour.
QString VQX3ConversationViewController::counterColorKey(int length, int maximum, bool limited) {
    if (limited && length > maximum - 11) {
        return QStringLiteral("VQX3PresenceRed");
    }
    return QStringLiteral("VQX3MidBlue");
}

// Adds the typing line, separator, input area and bottom border to the layout from top to bottom.
// The input area stacks the attachment row, the input with its counter, clear and send buttons,
// and the tools row. The order of creation matters: the emoji buttons are built before they are
// placed in the tools row, and the signals are connected last, when the widgets they use exist.
void VQX3ConversationViewController::buildComposer(QBoxLayout* layout) {
    buildTypingLine(layout);
    m_bottomContainer = new QWidget(m_view);
    m_bottomContainer->setObjectName(VQX3AutomationQIBComposerIdentifier);
    auto* bottom = new QVBoxLayout(m_bottomContainer);
    bottom->setContentsMargins(10, 6, 10, 8);
    auto* attachmentRow = new QHBoxLayout();
    bottom->addLayout(attachmentRow);
    auto* composer = new QHBoxLayout();
    m_inputContainer = new VQX3ChatInputContainer(m_bottomContainer);
    m_input = m_inputContainer->inputTextView();
    m_input->setObjectName(InputIdentifier);
    m_input->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageInput", "Message"));
    m_inputContainer->setMinHeightForInputTextView(MinimumInputHeight);
    m_inputContainer->setHeightOfInputTextView(MinimumInputHeight);
    m_inputContainer->setFixedHeight(MinimumInputHeight);
    // The stretch of 1 gives the input the width the other controls leave over, so it shrinks and
    // grows as the counter and the clear button appear and disappear.
    composer->addWidget(m_inputContainer, 1);
    m_counter = new QLabel(m_bottomContainer);
    m_counter->setObjectName(CounterIdentifier);
    m_counter->setAccessibleName(VQX3LocalizedString("VQX3QIBCharacterCounter", "Characters left"));
    // Starts hidden, like the clear button; updateButtonVisibility shows both once there is text,
    // the counter only where a limit is enforced.
    m_counter->hide();
    composer->addWidget(m_counter);
    m_clearMessage = new VQX3HoverButton(m_bottomContainer);
    m_clearMessage->setObjectName(ClearMessageIdentifier);
    m_clearMessage->setAccessibleName(VQX3LocalizedString("VQX3QIBClearMessage", "Clear the message"));
    m_clearMessage->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-clear-n")));
    m_clearMessage->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-clear-h")));
    m_clearMessage->setFixedSize(28, 28);
    m_clearMessage->setCustomToolTip(m_clearMessage->accessibleName());
    m_clearMessage->hide();
    composer->addWidget(m_clearMessage, 0, Qt::AlignVCenter);
    m_emojis->buildButtons(m_bottomContainer);
    m_input->setMinimumWidth(160);
    m_send = new VQX3HoverButton(m_bottomContainer);
    m_send->setObjectName(SendButtonIdentifier);
    m_send->setButtonTitle(VQX3LocalizedString("VQX3QIBSendButton", "Send"));
    m_send->setAccessibleName(m_send->text());
    m_send->setNormalTitleColor(composerColor(QStringLiteral("VQX3MidBlue")));
    m_send->setHoverTitleColor(composerColor(QStringLiteral("VQX3NavyBlue")));
    m_send->setDisabledTitleColor(composerColor(QStringLiteral("VQX3MidGray")));
    // The width follows the translated title, so this has to come after setButtonTitle: a size
    // hint of 40 gives a button 56 wide. A title changed later would not widen it.
    m_send->setFixedSize(m_send->sizeHint().width() + 16, 28);
    composer->addWidget(m_send, 0, Qt::AlignBottom);
    bottom->addLayout(composer);
    // The emoji and attachment controls go on a line of their own under the input, so
    // that the input keeps the width of the pane however narrow the window is.
    auto* tools = new QHBoxLayout();
    m_emojis->addButtons(tools);
    buildAttachmentControls(tools, attachmentRow);
    tools->addStretch(1);
    bottom->addLayout(tools);
    m_bottomSeparatorLine = new QWidget(m_view);
    m_bottomSeparatorLine->setFixedHeight(1);
    layout->addWidget(m_bottomSeparatorLine);
    layout->addWidget(m_bottomContainer);
    m_bottomBorder = new QWidget(m_view);
    m_bottomBorder->setFixedHeight(1);
    layout->addWidget(m_bottomBorder);
    connectComposer();
}

// The typing line: the picture of who types (the conversation's own for several), then
// who it is.
void VQX3ConversationViewController::buildTypingLine(QBoxLayout* layout) {
    m_typingContainer = new QWidget(m_view);
    m_typingContainer->setObjectName(TypingLineIdentifier);
    auto* typingLayout = new QHBoxLayout(m_typingContainer);
    typingLayout->setContentsMargins(10, 0, 10, 0);
    typingLayout->setSpacing(6);
    m_typingAvatar = new VQX3RoundImageView(m_typingContainer);
    m_typingAvatar->setObjectName(TypingAvatarIdentifier);
    m_typingAvatar->setFixedSize(TypingAvatarSize, TypingAvatarSize);
    typingLayout->addWidget(m_typingAvatar, 0, Qt::AlignVCenter);
    m_typing = new QLabel(m_typingContainer);
    m_typing->setObjectName(TypingIdentifier);
    // Participants' names end up in this label; plain text keeps markup in a name from being
    // rendered.
    m_typing->setTextFormat(Qt::PlainText);
    m_typing->hide();
    typingLayout->addWidget(m_typing, 1);
    m_typingContainer->hide();
    layout->addWidget(m_typingContainer);
}

// Typing, Return, send, clear and the emoji buttons.
void VQX3ConversationViewController::connectComposer() {
    QObject::connect(m_input, &QTextEdit::textChanged, m_view, [this] {
        // Clearing and recolouring the document also emit textChanged. Without this test
        // textDidChange would call itself again through its own colouring.
        if (!m_settingText) {
            textDidChange();
        }
    });
    // Return goes straight to sendMessage, past the enabled state of the send button, which is why
    // sendMessage checks length and sending state itself. White space alone does nothing here
    // unless a file or an animated emoji is waiting.
    m_input->setReturnHandler([this] {
        const QString text = m_input->toPlainText();
        if (!text.trimmed().isEmpty() || draftHasAttachment() || !m_emojis->animatedEmojiToSend().isEmpty()) {
            sendMessage();
        }
    });
    QObject::connect(m_send, &QAbstractButton::clicked, m_view, [this] { sendAction(); });
    QObject::connect(m_clearMessage, &QAbstractButton::clicked, m_view, [this] { resetInput(); });
    m_emojis->connectButtons(m_view);
}

// --- Limits ----------------------------------------------------------------------------

int VQX3ConversationViewController::maxMessageLength() const {
    const auto owner = manager();
    const auto limits =
        owner && m_conversation ? owner->limitsForProviderType(m_conversation->providerType()) : nullptr;
    return limits ? limits->maxMessageLength() : 0;
}

// A separate question from the maximum: a provider can have a maximum that is not enforced.
// Missing limits count as not enforced.
bool VQX3ConversationViewController::messageLengthLimited() const {
    const auto owner = manager();
    const auto limits =
        owner && m_conversation ? owner->limitsForProviderType(m_conversation->providerType()) : nullptr;
    return limits && limits->messageLengthLimited();
}

// --- Editing ---------------------------------------------------------------------------

void VQX3ConversationViewController::textDidChange() {
    resizeInputContainer();
    const int maximum = maxMessageLength();
    const QString text = m_input->toPlainText();
    if (maximum > 0) {
        // Emptying the input by hand takes the same path as clearing it, so the stored draft is
        // dropped too.
        if (text.isEmpty()) {
            clearTextView();
        }
        updateButtonVisibility();
        // Counts UTF-16 code units, not visible characters, so many emoji use up two or more. With
        // a maximum of 100 and 103 units typed, the counter shows -3.
        const int length = int(text.size());
        const bool limited = messageLengthLimited();
        m_counter->setText(QString::number(maximum - length));
        const bool tooLong = limited && length > maximum;
        // The text over the limit is red; the first part keeps the text colour.
        m_settingText = true;
        // The whole text is painted in the normal colour first, so that text which was red returns
        // to normal once the message has been shortened.
        QTextCursor cursor(m_input->document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat plain;
        plain.setForeground(composerColor(QStringLiteral("VQX3Black")));
        cursor.setCharFormat(plain);
        if (tooLong) {
            QTextCursor over(m_input->document());
            // The red part can begin slightly before the maximum when the limit falls inside a
            // character, so that character turns red as a whole.
            over.setPosition(graphemeBoundaryAtOrBefore(text, maximum));
            over.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            QTextCharFormat red;
            red.setForeground(composerColor(QStringLiteral("VQX3PresenceRed")));
            over.setCharFormat(red);
        }
        m_settingText = false;
        QPalette palette = m_counter->palette();
        palette.setColor(QPalette::WindowText, composerColor(counterColorKey(length, maximum, limited)));
        m_counter->setPalette(palette);
        m_counter->setProperty("colorKey", counterColorKey(length, maximum, limited));
        m_counter->setToolTip(
            tooLong ? VQX3LocalizedString("VQX3QIBEnteredTooLongText", "The text you entered is too long") : QString());
    } else {
        updateButtonVisibility();
    }
    if (!m_conversation) {
        return;
    }
    // The comparison needs the previous entry text, so setEntryMessage has to come after it; the
    // other way round the text would be compared with itself and the body would miss the edit.
    // Empty text is not written as a body, as clearTextView has already dealt with the draft.
    if (!text.isEmpty() && text != m_conversation->entryMessage()) {
        m_conversation->setMessageBody(text);
    }
    m_conversation->setEntryMessage(text);
}

// Derives the state of the controls anew from the input, the limits and the conversation, so it
// can be called after any change. It does nothing until the send button exists.
void VQX3ConversationViewController::updateButtonVisibility() {
    if (!m_send) {
        return;
    }
    const int length = int(m_input->toPlainText().size());
    const int maximum = maxMessageLength();
    const bool limited = messageLengthLimited();
    m_counter->setVisible(length > 0 && limited);
    m_clearMessage->setVisible(length > 0);
    const bool sending = m_conversation && m_conversation->sending();
    // Any text within the limit (a provider without a known limit limits nothing), a
    // waiting file without text, or a waiting animated emoji. Text of white space alone
    // enables Send, which then sends nothing.
    bool enabled = false;
    // Text over the maximum leaves this false even with a file waiting, since the next branch
    // accepts a file only without text. A waiting animated emoji enables Send regardless of the
    // text.
    if (length > 0 && (maximum <= 0 || length <= maximum)) {
        enabled = true;
    } else if (length == 0 && draftHasAttachment()) {
        enabled = true;
    }
    enabled = enabled || !m_emojis->animatedEmojiToSend().isEmpty();
    m_send->setEnabled(m_conversation && !sending && enabled);
    m_input->setEnabled(m_conversation != nullptr);
    if (m_attach) {
        const bool attachment = draftHasAttachment();
        // One file per message: the button is disabled while the draft holds one, and its tool tip
        // then says why.
        m_attach->setEnabled(m_conversation && !sending && !attachment);
        m_attach->setState(attachment);
        m_attach->setCustomToolTip(
            attachment ? VQX3LocalizedString("VQX3SendOneAttachmentTooltip", "Please send one attachment at a time")
                       : VQX3LocalizedString("VQX3AddAnAttachmentTooltip", "Add an attachment"));
    }
}

// Two heights are set: the text view gets the full height of the text, the container around it the
// visible part. Text measuring 120 gives a view of 120 in a container of 75, or of 93 with a file
// waiting.
void VQX3ConversationViewController::resizeInputContainer() {
    if (!m_input) {
        return;
    }
    // The text's height at the input's width less 10, at least 37; the area is 93 high
    // while a file waits, else the text's height up to 75 (the rest scrolls).
    QTextDocument* document = m_input->document();
    // The lower bound of 1 matters before the input has a real width: QTextDocument takes a
    // negative width as "do not wrap", which would measure the text as far too low.
    document->setTextWidth(std::max(1, m_input->viewport()->width() - 10));
    const int measured = std::max(int(std::ceil(document->size().height())), MinimumInputHeight);
    m_inputContainer->setHeightOfInputTextView(measured);
    m_inputHeight = draftHasAttachment() ? AttachmentInputHeight : std::min(measured, MaximumInputHeight);
    m_inputContainer->setFixedHeight(m_inputHeight);
}

// Empties the input, puts its height back and drops the stored draft. The edit handler is silenced
// meanwhile, so everything textDidChange would have done for the draft and the buttons is done
// here.
void VQX3ConversationViewController::clearTextView() {
    m_settingText = true;
    m_input->clear();
    m_settingText = false;
    m_inputContainer->setHeightOfInputTextView(ClearedInputHeight);
    m_inputHeight = draftHasAttachment() ? AttachmentInputHeight : ClearedInputHeight;
    m_inputContainer->setFixedHeight(m_inputHeight);
    if (m_conversation) {
        m_conversation->setEntryMessage(QString());
        // A file waiting in the draft keeps the draft.
        if (!draftHasAttachment()) {
            m_conversation->removeMessage();
        }
    }
    updateButtonVisibility();
}

// The counter needs its own reset because clearTextView silences the edit handler that normally
// updates it.
void VQX3ConversationViewController::resetInput() {
    clearTextView();
    resetCharacterCounter();
    updateButtonVisibility();
}

void VQX3ConversationViewController::resetCharacterCounter() {
    m_counter->setText(messageLengthLimited() ? QString::number(maxMessageLength()) : QString());
}

// Read-only also blocks sending, as sendMessage returns early in that state.
void VQX3ConversationViewController::setInputTextViewEditable(bool editable) { m_input->setReadOnly(!editable); }

// --- Sending ----------------------------------------------------------------------------

void VQX3ConversationViewController::sendAction() {
    m_emojis->hidePalette();
    sendMessage();
}

// The common end of the button, Return and the follow-up after an animated emoji. It returns
// silently when nothing can be sent, leaving the input untouched. The input is not cleared here on
// success either; that waits for didSendMessage.
void VQX3ConversationViewController::sendMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("sendMessage"));
    if (!m_conversation || m_conversation->sending()) {
        return;
    }
    const QString text = m_input->toPlainText();
    // The emoji has the first say: when it takes over the send, the text is not sent in this pass,
    // and didFinishSendingMessage picks up what remains in the input.
    if (m_emojis->sendAnimatedEmoji(text)) {
        return;
    }
    const bool attachment = draftHasAttachment();
    if (text.isEmpty() && !attachment) {
        return;
    }
    if (messageLengthLimited() && maxMessageLength() > 0 && text.size() > maxMessageLength()) {
        return;
    }
    if (m_input->isReadOnly()) {
        return;
    }
    // White space alone is refused, but with a file it goes along as the body.
    if (!attachment && text.trimmed().isEmpty()) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Send message in conversation: %@"), ClassName,
                   m_conversation->conversationId());
    if (!text.isEmpty()) {
        m_conversation->setMessageBody(text);
    }
    m_conversation->sendMessage();
    m_conversation->setCapturedAttachment(false);
}

void VQX3ConversationViewController::didSendMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("didSendMessage"));
    // A conversation opened from a link that asked to hear of the send: the program
    // comes to the front; the address itself is opened once the server took the message.
    if (m_conversation && m_conversation->messageSentCallbackURL().isValid() && m_view && m_view->window()) {
        m_view->window()->raise();
        m_view->window()->activateWindow();
    }
    // The flag is only read here. It has to survive until didFinishSendingMessage, which uses it
    // to send the remaining text.
    if (m_emojis->didSendAnimatedEmoji()) {
        // Text typed together with an emoji stays for the message that follows it.
        if (m_conversation && m_conversation->messageIsAnimoji(m_input->toPlainText())) {
            resetInput();
        }
    } else {
        resetInput();
        if (m_conversation) {
            // The file goes with the message: the next draft starts without one.
            m_conversation->setAttachmentPath(QString());
            m_conversation->setCapturedAttachment(false);
        }
        showAttachmentStatus(QString());
        if (m_attachmentView) {
            m_attachmentThumbnail->setThumbnailImage(QImage());
            m_inputContainer->setHeightOfAttachmentImage(0);
            m_inputContainer->setupAttachmentConstraint();
        }
    }
    if (m_provider->numberOfRows() > 0) {
        m_table->scrollToBottom();
    }
    updateButtonVisibility();
}

// Closes a send: a search conversation is handed to the manager for replacement, the list is
// reloaded, and text or a file left beside an animated emoji is sent as a second message.
void VQX3ConversationViewController::didFinishSendingMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("didFinishSendingMessage"));
    if (m_conversation && m_conversation->searchActive()) {
        m_conversation->removeMessage();
        if (auto owner = manager()) {
            owner->replaceSearchConversation(m_conversation);
        }
    }
    reloadData();
    if (m_emojis->didSendAnimatedEmoji()) {
        // Cleared before the follow-up send, otherwise the end of that message would find the flag
        // still set and start yet another one.
        m_emojis->setDidSendAnimatedEmoji(false);
        const QString text = m_input->toPlainText();
        if (m_conversation && (!text.isEmpty() || draftHasAttachment() || !m_emojis->animatedEmojiToSend().isEmpty())) {
            m_conversation->setMessageBody(text);
            sendMessage();
        }
    }
    updateButtonVisibility();
}

// The input keeps its text after a failure, so the user can send it again.
void VQX3ConversationViewController::didNotSendMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("didNotSendMessage"));
    // A failed emoji send must not make a later, unrelated send repeat the typed text.
    m_emojis->setDidSendAnimatedEmoji(false);
    updateButtonVisibility();
}

// --- Typing line ------------------------------------------------------------------------

void VQX3ConversationViewController::didChangeComposingParticipants(
    const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants,
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (conversation == m_conversation) {
        setupComposingParticipants(participants);
    }
}

void VQX3ConversationViewController::setupComposingParticipants(
    const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants) {
    if (m_conversation) {
        VQX3Log::debug(
            QStringLiteral("[%@] Conversation: %@ providerType: %d, isTypingStatusAllowed: %d. { Called from: %@ }"),
            ClassName, m_conversation->conversationId(), int(m_conversation->providerType()),
            int(m_conversation->isTypingStatusAllowed()),
            QStringLiteral("setupComposingParticipants:forConversation:"));
    }
    // An empty list is the normal way to take the line down when typing stops. Text and picture
    // are cleared as well as hidden, so no old name remains in the label.
    if (!m_conversation || !m_conversation->isTypingStatusAllowed() || participants.isEmpty()) {
        m_typing->hide();
        m_typing->clear();
        m_typingAvatar->setImage(QImage());
        m_typingContainer->hide();
        return;
    }
    // A single typist's own picture is used if there is one; several typists, or one without a
    // picture, get the conversation's default.
    const QImage avatar = participants.size() == 1 && !participants.first()->avatarImage().isNull()
                              ? participants.first()->avatarImage()
                              : m_conversation->defaultAvatarForConversation();
    m_typingAvatar->setImage(avatar);
    auto name = [&](int index) { return participants.at(index)->participantDisplayName(); };
    QString text;
    if (participants.size() == 1) {
        text = VQX3LocalizedString("VQX3QIBOneParticipantIsTyping", "%@ is typing...")
                   .replace(QStringLiteral("%@"), name(0));
    } else {
        QString format;
        if (participants.size() == 2) {
            format = VQX3LocalizedString("VQX3QIBTwoParticipantsAreTyping", "%@, %@ are typing...");
        } else if (participants.size() == 3) {
            format =
                VQX3LocalizedString("VQX3QIBTwoParticipantsAndOtherAreTyping", "%@, %@ and another one are typing...");
        } else {
            // Two names are shown and the rest counted: five typists give "and 3 others".
            format = VQX3LocalizedString("VQX3QIBOverTwoParticipantsAreTyping", "%@, %@ and %ld others are typing...");
        }
        const qsizetype first = format.indexOf(QStringLiteral("%@"));
        format.replace(first, 2, name(0));
        // The search resumes behind the inserted first name, so a "%@" inside that name is not
        // mistaken for the second placeholder. With "Ann" put in at 0 it starts at 3.
        const qsizetype second = format.indexOf(QStringLiteral("%@"), first + name(0).size());
        if (second >= 0) {
            format.replace(second, 2, name(1));
        }
        // The default texts for two and three typists hold no "%ld", so this leaves them as they
        // are.
        text = format.replace(QStringLiteral("%ld"), QString::number(participants.size() - 2));
    }
    m_typing->setText(text);
    m_typing->setAccessibleName(text);
    m_typingContainer->setFixedHeight(participants.size() == 1 ? 24 : 36);
    m_typing->show();
    m_typingContainer->show();
}
