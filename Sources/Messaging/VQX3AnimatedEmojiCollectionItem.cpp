/*
 * Sets up a fixed-size emoji button whose accessible name and tooltip share one text derived from
 * the key.
 */
#include "VQX3AnimatedEmojiCollectionItem.h"

#include "Platform/Foundation/Localization.h"

#include <QPixmap>

VQX3AnimatedEmojiCollectionItem::VQX3AnimatedEmojiCollectionItem(int index, const QString& key, QWidget* parent)
    : QToolButton(parent), m_key(key) {
    setObjectName(VQX3AutomationQIBAnimatedEmojiIdentifier + QString::number(index));
    const QString name = accessibleNameForKey(key);
    setAccessibleName(name);
    setToolTip(name);
    setAutoRaise(true);
    setFixedSize(ItemSize, ItemSize);
    setIconSize(QSize(ImageSize, ImageSize));
}

void VQX3AnimatedEmojiCollectionItem::setImage(const QImage& image) {
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

QString VQX3AnimatedEmojiCollectionItem::accessibleNameForKey(const QString& key) {
    QString plain = key;
    // Brackets go only as a pair with something between them: "(wave)" becomes "wave", while "()"
    // and "(wave" stay as they are.
    if (plain.startsWith(QLatin1Char('(')) && plain.endsWith(QLatin1Char(')')) && plain.size() > 2) {
        plain = plain.mid(1, plain.size() - 2);
    }
    // The lookup uses the key with its brackets; the plain text is the fallback.
    return VQX3LocalizedString(QStringLiteral("VQX3QIBAnimatedEmoji.%1").arg(key), plain);
}
