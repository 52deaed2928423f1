#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class QLabel;
class QVariantAnimation;

inline const QString VQX3AutomationQIBEmojiIdentifier = QStringLiteral("VQX3AutomationQIBEmojiIdentifier");
inline const QString VQX3AutomationQIBAnimatedEmojiIdentifier =
    QStringLiteral("VQX3AutomationQIBAnimatedEmojiIdentifier");

// The composer's own emoji palette: a grid of emoji characters next to the emoji
// button; a click types the character into the input. It closes like a menu.
class VQX3EmojiPalettePopover : public QFrame {
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBEmojiPaletteIdentifier");
    explicit VQX3EmojiPalettePopover(QWidget* parent);
    static const QStringList& emojis();
    // Shows the palette next to the view; chosen hears each character picked, closed
    // hears the palette go.
    void show(QWidget* anchor, std::function<void(const QString&)> chosen, std::function<void()> closed);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void(const QString&)> m_chosen;
    std::function<void()> m_closed;
};

// The chooser of animated emojis: a grid of the table's emojis; a click hands the
// chosen key to the completion and closes the chooser.
class VQX3AnimatedEmojisPopover : public QFrame {
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBAnimatedEmojiChooserIdentifier");
    explicit VQX3AnimatedEmojisPopover(QWidget* parent);
    // Animated-emoji key to the name of its image.
    static QVariantMap emojisDict();
    // Animated-emoji key to the emoji character it is drawn with.
    static QHash<QString, QString> emojiGlyphs();
    void show(QWidget* anchor, std::function<void(const QString& key)> completion);
};

// The preview of the chosen animated emoji next to the send button. The emoji
// bounces unless animated emojis are turned off. Closing runs the close handler first.
class VQX3AnimatedEmojiPreviewPopover : public QFrame {
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBAnimatedEmojiPreviewIdentifier");
    explicit VQX3AnimatedEmojiPreviewPopover(QWidget* parent);
    ~VQX3AnimatedEmojiPreviewPopover() override;
    void setAnimatedEmojiImageNamed(const QString& key);
    QString animatedEmojiImageName() const { return m_key; }
    void setAnimationEnabled(bool enabled) { m_animationEnabled = enabled; }
    void show(QWidget* anchor, std::function<void()> closeHandler);
    void closePopover();
    bool isShown() const { return isVisible(); }

private:
    QString m_key;
    QPointer<QLabel> m_label;
    QPointer<QVariantAnimation> m_animation;
    bool m_animationEnabled = true;
    std::function<void()> m_closeHandler;
};
