/*
 * Runs the pane's emoji choosers. The two composer actions close the pane's popovers first and
 * then show a chooser whose callbacks hold the pane weakly and come back to this object through
 * it. A chosen animated emoji passes through setupAnimojiWithPreview into m_animatedEmojiToSend
 * and waits there until sendAnimatedEmoji takes it or the preview closes. buildButtons has to run
 * before addButtons and connectButtons, and buildPopovers before the animated chooser is first
 * used, because these pointers are used there without a null test.
 */
#include "VQX3ConversationEmojiControls.h"

#include "VQX3ButtonPictures.h"
#include "VQX3ConversationViewController.h"
#include "VQX3EmojiPopovers.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLineEdit>
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QAbstractButton>
#include <QTextCursor>

using Pane = VQX3ConversationViewController;

VQX3HoverButton* VQX3ConversationEmojiControls::emojiButton() const { return m_emoji; }

VQX3HoverButton* VQX3ConversationEmojiControls::animatedEmojiButton() const { return m_animatedEmoji; }

VQX3AnimatedEmojisPopover* VQX3ConversationEmojiControls::animatedEmojisPopover() const {
    return m_animatedEmojiPopover;
}

// Both buttons belong to parent, and the members are QPointers, so they turn null when parent
// deletes its children. The hover picture is found by name: "ic_input_emoji" is paired with
// "ic_input_emoji_h".
void VQX3ConversationEmojiControls::buildButtons(QWidget* parent) {
    // Picture buttons that light up under the pointer; each is on while its chooser is
    // open (its own click turns it on).
    const auto make = [parent](const QString& identifier, const QString& name, const QString& picture) {
        auto* button = new VQX3HoverButton(parent);
        button->setObjectName(identifier);
        button->setCheckable(true);
        button->setNormalImage(VQX3ToolkitImages::imageNamed(picture));
        button->setHoverImage(VQX3ToolkitImages::imageNamed(picture + QStringLiteral("_h")));
        button->setCustomToolTip(name);
        button->setAccessibleName(name);
        button->setFixedSize(34, 28);
        return button;
    };
    m_emoji = make(EmojiButtonIdentifier, VQX3LocalizedString("VQX3QIBEmojiButton", "Insert an emoji"),
                   QStringLiteral("ic_input_emoji"));
    m_animatedEmoji =
        make(AnimatedEmojiButtonIdentifier, VQX3LocalizedString("VQX3QIBAnimatedEmojiButton", "Send an animated emoji"),
             QStringLiteral("ic_input_animated_emoji"));
}

void VQX3ConversationEmojiControls::addButtons(QBoxLayout* tools) {
    tools->addWidget(m_emoji);
    tools->addWidget(m_animatedEmoji);
}

// The two popovers are made once, as children of the pane, and shown again for each use; the plain
// emoji palette is made on its first click instead.
void VQX3ConversationEmojiControls::buildPopovers(QWidget* pane,
                                                  const std::shared_ptr<VQX3ConfigFactory>& preferences) {
    m_animatedEmojiPopover = new VQX3AnimatedEmojisPopover(pane);
    m_animatedEmojiPreviewPopover = new VQX3AnimatedEmojiPreviewPopover(preferences, pane);
}

// context is the receiver, so the connections end when it is destroyed. The lambdas hold a bare
// this, which means this object has to live at least as long as context.
void VQX3ConversationEmojiControls::connectButtons(QWidget* context) {
    QObject::connect(m_emoji, &QAbstractButton::clicked, context, [this] { emojiAction(); });
    QObject::connect(m_animatedEmoji, &QAbstractButton::clicked, context, [this] { animatedEmojiAction(); });
}

void VQX3ConversationEmojiControls::hidePalette() {
    if (m_emojiPalette && m_emojiPalette->isVisible()) {
        m_emojiPalette->close();
    }
}

void VQX3ConversationEmojiControls::closePreview() {
    if (m_animatedEmojiPreviewPopover && m_animatedEmojiPreviewPopover->isShown()) {
        m_animatedEmojiPreviewPopover->closePopover();
    }
}

// The button stays disabled while the palette is open, so a second click cannot open it again; the
// closing callback unchecks and enables it. The palette is kept and reused, since m_emojiPalette
// is made only while it is null.
void VQX3ConversationEmojiControls::emojiAction() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), Pane::ClassName, QStringLiteral("emojiAction:"));
    m_emoji->setEnabled(false);
    m_pane.closePopovers();
    m_pane.inputTextView()->setFocus();
    if (!m_emojiPalette) {
        m_emojiPalette = new VQX3EmojiPalettePopover(m_pane.view());
    }
    const std::weak_ptr<Pane> weak = m_pane.weak_from_this();
    m_emojiPalette->show(
        m_emoji,
        [weak](const QString& emoji) {
            // Inserting through a text cursor works on a read-only editor too, so the read-only
            // state has to be tested here. The emoji goes in at the cursor and replaces a
            // selection.
            if (auto self = weak.lock(); self && self->inputTextView() && !self->inputTextView()->isReadOnly()) {
                self->inputTextView()->textCursor().insertText(emoji);
            }
        },
        [weak] {
            if (auto self = weak.lock(); self && self->emojis().m_emoji) {
                // The palette is gone: the button is restored.
                self->emojis().m_emoji->setChecked(false);
                self->emojis().m_emoji->setEnabled(true);
            }
        });
    m_pane.updateButtonVisibility();
}

void VQX3ConversationEmojiControls::emojiSubjectAction() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), Pane::ClassName, QStringLiteral("emojiSubjectAction:"));
    // The subject field and its button may be absent; then there is nothing to type into and no
    // anchor for the palette.
    if (!m_pane.subjectField() || !m_pane.subjectEmojiButton()) {
        return;
    }
    m_pane.closePopovers();
    m_pane.subjectField()->setFocus();
    if (!m_emojiPalette) {
        m_emojiPalette = new VQX3EmojiPalettePopover(m_pane.view());
    }
    const std::weak_ptr<Pane> weak = m_pane.weak_from_this();
    m_emojiPalette->show(
        m_pane.subjectEmojiButton(),
        [weak](const QString& emoji) {
            // A disabled line edit would still take text from insert, so the state is tested when
            // the emoji is chosen and not only when the palette opens.
            if (auto self = weak.lock(); self && self->subjectField() && self->subjectField()->isEnabled()) {
                self->subjectField()->insert(emoji);
            }
        },
        [] {});
}

void VQX3ConversationEmojiControls::resetEmojiButtons() {
    m_animatedEmoji->setChecked(false);
    m_animatedEmoji->setEnabled(true);
}

void VQX3ConversationEmojiControls::animatedEmojiAction() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), Pane::ClassName, QStringLiteral("animatedEmojiAction:"));
    m_pane.closePopovers();
    const std::weak_ptr<Pane> weak = m_pane.weak_from_this();
    m_animatedEmojiPopover->show(
        m_animatedEmoji,
        [weak](const QString& key) {
            if (auto self = weak.lock()) {
                self->emojis().setupAnimojiWithPreview(key);
            }
        },
        [weak] {
            // However the chooser went, its button is back.
            if (auto self = weak.lock(); self && self->emojis().m_animatedEmoji) {
                self->emojis().resetEmojiButtons();
            }
        });
    // Disabled after closePopovers and show, because a closing callback run during either one
    // calls resetEmojiButtons and would enable the button again.
    m_animatedEmoji->setEnabled(false);
    m_pane.updateButtonVisibility();
}

void VQX3ConversationEmojiControls::setupAnimojiWithPreview(const QString& key) {
    const auto& conversation = m_pane.messagingConversation();
    // A key the conversation does not know (no image of the catalogue) would go out as
    // plain text that no client shows as an emoji: it is not taken.
    if (!conversation || !conversation->messageIsAnimoji(key)) {
        return;
    }
    // Set before the buttons are updated and the preview is shown, so the emoji is already in
    // waiting when either of them runs.
    m_animatedEmojiToSend = key;
    m_animatedEmojiPreviewPopover->setAnimatedEmojiImageNamed(
        m_animatedEmojiPopover->emojisDict().value(key).toString());
    m_pane.updateButtonVisibility();
    const std::weak_ptr<Pane> weak = m_pane.weak_from_this();
    m_animatedEmojiPreviewPopover->show(m_pane.sendButton(), [weak] {
        if (auto self = weak.lock()) {
            // A preview closed without a send drops the waiting emoji. After a send it has been
            // cleared already, so it is left alone.
            if (!self->emojis().m_didSendAnimoji) {
                self->emojis().m_animatedEmojiToSend.clear();
            }
            self->updateButtonVisibility();
        }
    });
}

// Text that is itself an animated emoji wins over the waiting one. With A waiting and "hello"
// typed, A is sent; with A waiting and the key of B typed, B is sent and A is dropped. False means
// nothing was sent, so the caller still has the text to deal with.
bool VQX3ConversationEmojiControls::sendAnimatedEmoji(const QString& text) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), Pane::ClassName, QStringLiteral("sendAnimatedEmoji:"));
    const auto& conversation = m_pane.messagingConversation();
    if (!conversation) {
        return false;
    }
    const bool textIsKey = conversation->messageIsAnimoji(text);
    if (m_animatedEmojiToSend.isEmpty() && !textIsKey) {
        return false;
    }
    conversation->setMessageBody(textIsKey ? text : m_animatedEmojiToSend);
    m_animatedEmojiToSend.clear();
    // Set before closePopovers, since closing the preview runs the callback that reads this flag.
    m_didSendAnimoji = true;
    conversation->sendMessage();
    conversation->setCapturedAttachment(false);
    m_pane.closePopovers();
    return true;
}
