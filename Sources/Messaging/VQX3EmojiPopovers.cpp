#include "VQX3EmojiPopovers.h"

#include "VQX3AnimatedEmojiPreviewViewController.h"
#include "VQX3AnimatedEmojisHelper.h"
#include "VQX3AnimatedEmojisViewController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 8;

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

} // namespace

// --- Emoji palette -------------------------------------------------------------------

VQX3EmojiPalettePopover::VQX3EmojiPalettePopover(QWidget* parent) {
    // A window of its own that goes with the pane.
    setParent(parent, windowFlags());
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBEmojiPalette", "Emoji"));
    setEdgeMask(VQX3PopoverPlacement::Above | VQX3PopoverPlacement::Below);
    setHasShadow(true);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(0);
    int index = 0;
    for (const QString& emoji : emojis()) {
        auto* button = gridButton(content, emoji, emoji, 20);
        button->setObjectName(VQX3AutomationQIBEmojiIdentifier + QString::number(index));
        button->setFocusPolicy(Qt::NoFocus); // the input keeps the keyboard
        connect(button, &QToolButton::clicked, this, [this, emoji] {
            if (m_chosen) {
                m_chosen(emoji);
            }
        });
        grid->addWidget(button, index / kColumns, index % kColumns);
        ++index;
    }
    content->resize(content->sizeHint());
    setSubViewController(content);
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
    if (anchor) {
        showRelativeToRect(QRectF(anchor->rect()), anchor);
    }
}

void VQX3EmojiPalettePopover::hideEvent(QHideEvent* event) {
    VQX3ToggledPopover::hideEvent(event);
    // However it went, it watches the pointer no more.
    removeEventMonitors();
    if (auto closed = std::exchange(m_closed, {})) {
        closed();
    }
}

// --- Animated emojis -------------------------------------------------------------------

VQX3AnimatedEmojisPopover::VQX3AnimatedEmojisPopover(QWidget* parent) {
    // A window of its own that goes with the pane.
    setParent(parent, windowFlags());
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiChooser", "Animated emojis"));
    setupPopover();
}

void VQX3AnimatedEmojisPopover::setupPopover() {
    setEdgeMask(VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Above);
    setPreferredArrowPosition(1.0);
    setClosesWhenResignsKey(true);
    setClosesWhenAnyWindowDisappears(true);
    setArrowHeight(20);
    setArrowWidth(20);
    setArrowBackgroundColor(Qt::transparent);
    setPopoverBackgroundColor(Qt::transparent);
    setHasShadow(true);
    setFloatingLevel(true);
    // The catalogue is read now, when the chooser is made.
    setAnimatedEmojiViewController(new VQX3AnimatedEmojisViewController());
}

void VQX3AnimatedEmojisPopover::setAnimatedEmojiViewController(VQX3AnimatedEmojisViewController* viewController) {
    m_viewController = viewController;
    if (m_viewController) {
        m_viewController->setEmojisDict(emojisDict());
        m_viewController->setEmojisSortedList(emojisSortedList());
        m_animatedEmojisFrame = QRect(QPoint(), m_viewController->sizeHint());
        m_viewController->resize(m_animatedEmojisFrame.size());
    }
    setSubViewController(m_viewController);
}

QVariant VQX3AnimatedEmojisPopover::catalogueMember(const QString& member) {
    QFile file(Bundle::mainBundle().pathForResource(QStringLiteral("animatedEmojis"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly)) {
        VQX3Log::error(QStringLiteral("[%@] The animated emojis cannot be read"), ClassName);
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        VQX3Log::error(QStringLiteral("[%@] The animated emojis cannot be read: %@"), ClassName, error.errorString());
        return {};
    }
    const QJsonValue value = document.object().value(member);
    return value.isUndefined() ? QVariant() : value.toVariant();
}

QVariantMap VQX3AnimatedEmojisPopover::emojisDict() {
    if (!m_emojisDict) {
        const QVariant member = catalogueMember(QStringLiteral("animated_emojis"));
        if (member.isValid()) {
            m_emojisDict = member.toMap();
        }
    }
    return m_emojisDict.value_or(QVariantMap());
}

QStringList VQX3AnimatedEmojisPopover::emojisSortedList() {
    if (!m_emojisSortedList) {
        const QVariant member = catalogueMember(QStringLiteral("animated_emojis_sorted_list"));
        if (member.isValid()) {
            m_emojisSortedList = member.toStringList();
        }
    }
    return m_emojisSortedList.value_or(QStringList());
}

void VQX3AnimatedEmojisPopover::show(QWidget* anchor, std::function<void(const QString&)> completion,
                                     std::function<void()> closed) {
    if (!m_viewController) {
        return;
    }
    const QPointer<VQX3AnimatedEmojisPopover> weak(this);
    m_viewController->setCompletionHandler([weak, completion](const QString& key) {
        if (!weak) {
            return;
        }
        if (completion) {
            completion(key);
        }
        if (weak) {
            weak->closePopover();
        }
    });
    m_closed = std::move(closed);
    if (anchor) {
        showRelativeToRect(QRectF(anchor->rect()), anchor);
    }
}

void VQX3AnimatedEmojisPopover::hideEvent(QHideEvent* event) {
    VQX3ToggledPopover::hideEvent(event);
    if (auto closed = std::exchange(m_closed, {})) {
        closed();
    }
}

// --- Preview -----------------------------------------------------------------------------

VQX3AnimatedEmojiPreviewPopover::VQX3AnimatedEmojiPreviewPopover(std::shared_ptr<VQX3ConfigFactory> preferences,
                                                                 QWidget* parent)
    : m_preferences(std::move(preferences)) {
    setParent(parent, windowFlags());
    setObjectName(Identifier);
    setAccessibleName(VQX3LocalizedString("VQX3QIBAnimatedEmojiPreview", "Animated emoji to send"));
    setupPopover();
    hide();
}

// The handler is not run for the destruction.
VQX3AnimatedEmojiPreviewPopover::~VQX3AnimatedEmojiPreviewPopover() { m_closeHandler = nullptr; }

void VQX3AnimatedEmojiPreviewPopover::setupPopover() {
    setEdgeMask(VQX3PopoverPlacement::Above);
    setPreferredArrowPosition(0.85);
    setClosesWhenResignsKey(false);
    setClosesWhenOtherWindowsAcceptKey(true);
    setArrowHeight(12);
    setArrowWidth(24);
    setRoundCorners(true);
    // White in every theme, as the picker's ground.
    QColor white(Qt::white);
    white.setAlphaF(0.9);
    setArrowBackgroundColor(white);
    setPopoverBackgroundColor(white);
    setHasShadow(true);
    setFloatingLevel(true);
    setPreviewViewController(new VQX3AnimatedEmojiPreviewViewController());
}

void VQX3AnimatedEmojiPreviewPopover::setPreviewViewController(VQX3AnimatedEmojiPreviewViewController* viewController) {
    m_previewViewController = viewController;
    if (m_previewViewController) {
        m_previewViewController->resize(m_previewViewController->sizeHint());
    }
    setSubViewController(m_previewViewController);
}

void VQX3AnimatedEmojiPreviewPopover::changeEvent(QEvent* event) {
    VQX3Popover::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_anchor && m_anchor->window()) {
        m_anchor->window()->activateWindow();
    }
}

void VQX3AnimatedEmojiPreviewPopover::hideEvent(QHideEvent* event) {
    VQX3Popover::hideEvent(event);
    // A window-system hide (the window minimised) is no close: the preview comes back.
    if (event->spontaneous()) {
        return;
    }
    if (auto handler = std::exchange(m_closeHandler, {})) {
        handler();
    }
    if (m_previewViewController) {
        m_previewViewController->stopAnimating();
    }
}

void VQX3AnimatedEmojiPreviewPopover::setAnimatedEmojiImageNamed(const QString& imageName) {
    m_imageName = imageName;
    if (!m_previewViewController) {
        return;
    }
    m_previewViewController->showImageNamed(imageName,
                                            !VQX3AnimatedEmojisHelper::isAnimatedEmojiDisabled(m_preferences.get()));
}

void VQX3AnimatedEmojiPreviewPopover::show(QWidget* anchor, std::function<void()> closeHandler) {
    // Activating the conversation window does not dismiss the preview.
    if (anchor && anchor->window()) {
        windowsIgnoredForClosing().insert(anchor->window());
    }
    m_anchor = anchor;
    m_closeHandler = std::move(closeHandler);
    if (m_previewViewController) {
        const QPointer<VQX3AnimatedEmojiPreviewPopover> weak(this);
        m_previewViewController->setCloseHandler([weak] {
            if (weak) {
                weak->closePopover();
            }
        });
    }
    if (anchor && anchor->parentWidget()) {
        showRelativeToRect(QRectF(anchor->geometry()), anchor->parentWidget());
    }
}

void VQX3AnimatedEmojiPreviewPopover::closePopover() {
    if (auto handler = std::exchange(m_closeHandler, {})) {
        handler();
    }
    if (m_previewViewController) {
        m_previewViewController->stopAnimating();
    }
    VQX3Popover::closePopover();
}
