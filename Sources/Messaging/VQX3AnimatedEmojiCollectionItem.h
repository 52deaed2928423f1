#pragma once

#include <QToolButton>

inline const QString VQX3AutomationQIBAnimatedEmojiIdentifier =
    QStringLiteral("VQX3AutomationQIBAnimatedEmojiIdentifier");

// One cell of the animated-emoji grid: the emoji's still picture as a button named
// after the emoji; pressing it chooses the emoji.
class VQX3AnimatedEmojiCollectionItem : public QToolButton {
public:
    static constexpr int ItemSize = 44;
    static constexpr int ImageSize = 36;
    // The cell of the emoji at the index of the grid.
    VQX3AnimatedEmojiCollectionItem(int index, const QString& key, QWidget* parent);

    QString emojiKey() const { return m_key; }
    // The still picture; a null image shows an empty cell.
    void setImage(const QImage& image);

    // How a key is read out: its localised name, else the key without its brackets.
    static QString accessibleNameForKey(const QString& key);

private:
    QString m_key;
};
