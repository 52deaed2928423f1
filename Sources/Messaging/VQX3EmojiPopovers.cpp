#include "VQX3EmojiPopovers.h"

#include "Platform/Foundation/Localization.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QToolButton>
#include <QVariantAnimation>

namespace {
constexpr int kColumns = 8;

struct AnimatedEmoji {
    const char* key;
    const char* image;
    const char* glyph;
    const char* name;
};

// Keys are what a message carries; the glyph is how this client draws them.
const AnimatedEmoji kAnimatedEmojis[] = {
    {"(smile)", "animoji_smile", "\xF0\x9F\x98\x84", "Smile"},
    {"(laugh)", "animoji_laugh", "\xF0\x9F\x98\x82", "Laugh"},
    {"(wink)", "animoji_wink", "\xF0\x9F\x98\x89", "Wink"},
    {"(heart)", "animoji_heart", "\xE2\x9D\xA4\xEF\xB8\x8F", "Heart"},
    {"(thumbsup)", "animoji_thumbsup", "\xF0\x9F\x91\x8D", "Thumbs up"},
    {"(clap)", "animoji_clap", "\xF0\x9F\x91\x8F", "Clap"},
    {"(party)", "animoji_party", "\xF0\x9F\x8E\x89", "Party"},
    {"(sad)", "animoji_sad", "\xF0\x9F\x98\xA2", "Sad"},
    {"(surprised)", "animoji_surprised", "\xF0\x9F\x98\xAE", "Surprised"},
    {"(coffee)", "animoji_coffee", "\xE2\x98\x95", "Coffee"},
    {"(wave)", "animoji_wave", "\xF0\x9F\x91\x8B", "Wave"},
    {"(ok)", "animoji_ok", "\xF0\x9F\x91\x8C", "OK"},
};

QToolButton* gridButton(QWidget* parent, const QString& text, const QString& name, int pixelSize) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setAutoRaise(true);
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    button->setFont(font);
    button->setFixedSize(pixelSize + 14, pixelSize + 14);
    return button;
}

void placeNextTo(QFrame* popover, QWidget* anchor) {
    popover->adjustSize();
    if (!anchor) {
        return;
    }
    const QPoint below = anchor->mapToGlobal(QPoint(0, 0));
    popover->move(below.x() - popover->width() / 2, below.y() - popover->height() - 4);
}
} // namespace

// --- Emoji palette -------------------------------------------------------------------

VQX3EmojiPalettePopover::VQX3EmojiPalettePopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBEmojiPalette", "Emoji"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    int index = 0;
    for (const QString& emoji : emojis()) {
        auto* button = gridButton(this, emoji, emoji, 20);
        button->setObjectName(VQX3AutomationQIBEmojiIdentifier + QString::number(index));
        connect(button, &QToolButton::clicked, this, [this, emoji] {
            if (m_chosen) {
                m_chosen(emoji);
            }
        });
        grid->addWidget(button, index / kColumns, index % kColumns);
        ++index;
    }
}

const QStringList& VQX3EmojiPalettePopover::emojis() {
    static const QStringList list = [] {
        QStringList result;
        const char32_t codes[] = {0x1F600, 0x1F603, 0x1F604, 0x1F601, 0x1F606, 0x1F605, 0x1F602, 0x1F642,
                                  0x1F609, 0x1F60A, 0x1F607, 0x1F60D, 0x1F618, 0x1F60B, 0x1F61C, 0x1F914,
                                  0x1F610, 0x1F611, 0x1F644, 0x1F60F, 0x1F614, 0x1F622, 0x1F62D, 0x1F621,
                                  0x1F44D, 0x1F44E, 0x1F44F, 0x1F64F, 0x1F44B, 0x1F4AA, 0x1F389, 0x2764};
        for (const char32_t code : codes) {
            result.append(QString::fromUcs4(&code, 1));
        }
        return result;
    }();
    return list;
}

void VQX3EmojiPalettePopover::show(QWidget* anchor, std::function<void(const QString&)> chosen,
                                   std::function<void()> closed) {
    m_chosen = std::move(chosen);
    m_closed = std::move(closed);
    placeNextTo(this, anchor);
    QFrame::show();
}

void VQX3EmojiPalettePopover::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (auto closed = std::exchange(m_closed, {})) {
        closed();
    }
}

// --- Animated emojis -------------------------------------------------------------------

VQX3AnimatedEmojisPopover::VQX3AnimatedEmojisPopover(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiChooser", "Animated emojis"));
    setFrameShape(QFrame::StyledPanel);
    new QGridLayout(this);
}

QVariantMap VQX3AnimatedEmojisPopover::emojisDict() {
    QVariantMap table;
    for (const auto& emoji : kAnimatedEmojis) {
        table.insert(QString::fromLatin1(emoji.key), QString::fromLatin1(emoji.image));
    }
    return table;
}

QHash<QString, QString> VQX3AnimatedEmojisPopover::emojiGlyphs() {
    QHash<QString, QString> glyphs;
    for (const auto& emoji : kAnimatedEmojis) {
        glyphs.insert(QString::fromLatin1(emoji.key), QString::fromUtf8(emoji.glyph));
    }
    return glyphs;
}

void VQX3AnimatedEmojisPopover::show(QWidget* anchor, std::function<void(const QString&)> completion) {
    auto* grid = static_cast<QGridLayout*>(layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    int index = 0;
    for (const auto& emoji : kAnimatedEmojis) {
        const QString key = QString::fromLatin1(emoji.key);
        auto* button = gridButton(
            this, QString::fromUtf8(emoji.glyph),
            VQX3LocalizedString(QStringLiteral("VQX3QIBAnimatedEmoji.%1").arg(key), QString::fromLatin1(emoji.name)),
            28);
        button->setObjectName(VQX3AutomationQIBAnimatedEmojiIdentifier + QString::number(index));
        connect(button, &QToolButton::clicked, this, [this, key, completion] {
            hide();
            if (completion) {
                completion(key);
            }
        });
        grid->addWidget(button, index / 4, index % 4);
        ++index;
    }
    placeNextTo(this, anchor);
    QFrame::show();
}

// --- Preview -----------------------------------------------------------------------------

VQX3AnimatedEmojiPreviewPopover::VQX3AnimatedEmojiPreviewPopover(QWidget* parent) : QFrame(parent) {
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiPreview", "Animated emoji to send"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setFixedSize(56, 56);
    layout->addWidget(m_label, 0, 0);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(30);
    m_animation->setKeyValueAt(0.5, 44);
    m_animation->setEndValue(30);
    m_animation->setDuration(900);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_label) {
            QFont font = m_label->font();
            font.setPixelSize(value.toInt());
            m_label->setFont(font);
        }
    });
    hide();
}

VQX3AnimatedEmojiPreviewPopover::~VQX3AnimatedEmojiPreviewPopover() { m_closeHandler = nullptr; }

void VQX3AnimatedEmojiPreviewPopover::setAnimatedEmojiImageNamed(const QString& key) {
    m_key = key;
    const auto glyphs = VQX3AnimatedEmojisPopover::emojiGlyphs();
    m_label->setText(glyphs.value(key, key));
    m_label->setAccessibleName(m_label->text());
    QFont font = m_label->font();
    font.setPixelSize(36);
    m_label->setFont(font);
}

void VQX3AnimatedEmojiPreviewPopover::show(QWidget* anchor, std::function<void()> closeHandler) {
    m_closeHandler = std::move(closeHandler);
    adjustSize();
    if (anchor && parentWidget()) {
        const QPoint at = anchor->mapTo(parentWidget(), QPoint(anchor->width() - width(), -height() - 4));
        move(at);
    }
    QFrame::show();
    raise();
    if (m_animationEnabled) {
        m_animation->start();
    }
}

void VQX3AnimatedEmojiPreviewPopover::closePopover() {
    if (auto handler = std::exchange(m_closeHandler, {})) {
        handler();
    }
    m_animation->stop();
    hide();
}
