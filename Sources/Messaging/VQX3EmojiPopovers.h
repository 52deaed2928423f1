#pragma once

#include "VQX3AnimatedEmojiCollectionItem.h"

#include "Sources/Toolkit/VQX3ToggledPopover.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QRect>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VQX3ConfigFactory;
class VQX3AnimatedEmojiPreviewViewController;
class VQX3AnimatedEmojisViewController;

inline const QString VQX3AutomationQIBEmojiIdentifier = QStringLiteral("VQX3AutomationQIBEmojiIdentifier");

// The composer's own emoji palette: a toggled popover of emoji characters above or
// below the emoji button; a click types the character into the input (or the subject),
// which keeps the keyboard: the palette never becomes key. It closes on a click
// elsewhere in the window and when the program goes to the back. The pane is its
// parent: it goes with the pane.
class VQX3EmojiPalettePopover : public VQX3ToggledPopover {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EmojiPalettePopover");
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBEmojiPaletteIdentifier");
    explicit VQX3EmojiPalettePopover(QWidget* parent);
    static const QStringList& emojis();
    // Shows the palette next to the view; chosen hears each character picked, closed
    // hears the palette go, however it went.
    void show(QWidget* anchor, std::function<void(const QString&)> chosen, std::function<void()> closed);
    bool canBecomeKeyWindow() const override { return false; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void(const QString&)> m_chosen;
    std::function<void()> m_closed;
};

// The chooser of animated emojis: a toggled popover below or above its anchor that
// holds the picker (VQX3AnimatedEmojisViewController). Its catalogue comes from the
// resource "animatedEmojis": "animated_emojis" (key to image name) and
// "animated_emojis_sorted_list" (the keys in the picker's order), read when the
// chooser is made and, while missing, again on the next access. It closes after a
// choice, after its close button, on a click outside it, when it resigns key, when any
// window disappears and when the program goes to the back. The pane is its parent: it
// goes with the pane.
class VQX3AnimatedEmojisPopover : public VQX3ToggledPopover {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AnimatedEmojisPopover");
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBAnimatedEmojiChooserIdentifier");
    explicit VQX3AnimatedEmojisPopover(QWidget* parent);

    QVariantMap emojisDict();
    void setEmojisDict(const QVariantMap& emojisDict) { m_emojisDict = emojisDict; }
    QStringList emojisSortedList();
    void setEmojisSortedList(const QStringList& emojisSortedList) { m_emojisSortedList = emojisSortedList; }
    VQX3AnimatedEmojisViewController* animatedEmojiViewController() const { return m_viewController; }
    // Another picker as the content; it is given the catalogue.
    void setAnimatedEmojiViewController(VQX3AnimatedEmojisViewController* viewController);
    QRect animatedEmojisFrame() const { return m_animatedEmojisFrame; }
    void setAnimatedEmojisFrame(const QRect& frame) { m_animatedEmojisFrame = frame; }

    // Shows the picker next to the anchor; the completion hears the chosen key, or a
    // null key from the close button, before the picker closes. closed hears the picker
    // go, however it went.
    void show(QWidget* anchor, std::function<void(const QString& key)> completion, std::function<void()> closed = {});
    // The popover's looks and behaviour (edges, arrow, grounds, level, content).
    void setupPopover();

    // A member of the catalogue resource, or an invalid value when it cannot be read.
    static QVariant catalogueMember(const QString& member);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<QVariantMap> m_emojisDict;
    std::optional<QStringList> m_emojisSortedList;
    QPointer<VQX3AnimatedEmojisViewController> m_viewController;
    QRect m_animatedEmojisFrame;
    std::function<void()> m_closed;
};

// The preview of the chosen animated emoji, a popover above the send button: it plays
// the emoji unless the user turned animation off, then shows its still picture. It
// stays while the user types in the conversation window (which keeps the keyboard);
// another window taking key status closes it. Every close runs the close handler: by
// its close button or by its owner the handler runs first, then the preview closes;
// Escape, the window system and the program going to the back run it as it hides.
class VQX3AnimatedEmojiPreviewPopover : public VQX3Popover {
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBAnimatedEmojiPreviewIdentifier");
    // Plays the emoji unless `preferences` turn animations off.
    VQX3AnimatedEmojiPreviewPopover(std::shared_ptr<VQX3ConfigFactory> preferences, QWidget* parent);
    ~VQX3AnimatedEmojiPreviewPopover() override;

    VQX3AnimatedEmojiPreviewViewController* previewViewController() const { return m_previewViewController; }
    void setPreviewViewController(VQX3AnimatedEmojiPreviewViewController* viewController);
    void setAnimatedEmojiImageNamed(const QString& imageName);
    QString animatedEmojiImageName() const { return m_imageName; }
    const std::function<void()>& closeHandler() const { return m_closeHandler; }
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }
    void show(QWidget* anchor, std::function<void()> closeHandler);
    void closePopover() override;
    bool isShown() const { return isVisible(); }
    void setupPopover();

protected:
    // Becoming key gives the key back to the conversation window.
    void changeEvent(QEvent* event) override;
    // However it closed, the close handler runs (once) and the animation stops.
    void hideEvent(QHideEvent* event) override;

private:
    const std::shared_ptr<VQX3ConfigFactory> m_preferences;
    QPointer<QWidget> m_anchor;
    QString m_imageName;
    QPointer<VQX3AnimatedEmojiPreviewViewController> m_previewViewController;
    std::function<void()> m_closeHandler;
};
