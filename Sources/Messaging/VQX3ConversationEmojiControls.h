#pragma once

#include <QPointer>
#include <QString>

#include <memory>

class VQX3ConfigFactory;
class QBoxLayout;
class VQX3HoverButton;
class QWidget;
class VQX3AnimatedEmojiPreviewPopover;
class VQX3AnimatedEmojisPopover;
class VQX3ConversationViewController;
class VQX3EmojiPalettePopover;

// The emoji controls of the conversation pane: the composer's emoji button, whose
// palette types into the message, the subject editor's, whose palette types into the
// subject, and the animated emoji button, whose chooser puts one emoji in waiting with
// a preview over the send button; the waiting emoji goes out as a message of its own.
class VQX3ConversationEmojiControls {
public:
    inline static const QString EmojiButtonIdentifier = QStringLiteral("VQX3AutomationQIBEmojiButtonIdentifier");
    inline static const QString AnimatedEmojiButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBAnimatedEmojiButtonIdentifier");

    explicit VQX3ConversationEmojiControls(VQX3ConversationViewController& pane) : m_pane(pane) {}

    void emojiAction();
    // The subject editor's emoji button: the palette types into the subject.
    void emojiSubjectAction();
    void animatedEmojiAction();
    void setupAnimojiWithPreview(const QString& key);
    // Sends the waiting animated emoji, or the text when it is one; answers whether it did.
    bool sendAnimatedEmoji(const QString& text);
    QString animatedEmojiToSend() const { return m_animatedEmojiToSend; }
    void resetEmojiButtons();

    // The two buttons of the composer's tool line, made in the composer.
    void buildButtons(QWidget* parent);
    void addButtons(QBoxLayout* tools);
    // The animated emoji chooser and its preview, over the pane.
    // The animated emojis' preview plays them unless `preferences` turn that off.
    void buildPopovers(QWidget* pane, const std::shared_ptr<VQX3ConfigFactory>& preferences);
    void connectButtons(QWidget* context);
    void hidePalette();
    void closePreview();

    VQX3HoverButton* emojiButton() const;
    VQX3HoverButton* animatedEmojiButton() const;
    VQX3AnimatedEmojisPopover* animatedEmojisPopover() const;
    // The last send was an animated emoji: typed text waits for the message after it.
    bool didSendAnimatedEmoji() const { return m_didSendAnimoji; }
    void setDidSendAnimatedEmoji(bool sent) { m_didSendAnimoji = sent; }

private:
    VQX3ConversationViewController& m_pane;
    QPointer<VQX3HoverButton> m_emoji;
    QPointer<VQX3HoverButton> m_animatedEmoji;
    QPointer<VQX3EmojiPalettePopover> m_emojiPalette;
    QPointer<VQX3AnimatedEmojisPopover> m_animatedEmojiPopover;
    QPointer<VQX3AnimatedEmojiPreviewPopover> m_animatedEmojiPreviewPopover;
    QString m_animatedEmojiToSend;
    bool m_didSendAnimoji = false;
};
