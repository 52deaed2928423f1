#pragma once

#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QGridLayout;
class QPushButton;

inline const QString VQX3AutomationQIBAnimatedEmojiCloseIdentifier =
    QStringLiteral("VQX3AutomationQIBAnimatedEmojiCloseIdentifier");

// The animated-emoji picker's content: the emojis of the sorted list in a grid of
// still pictures, and a close button. Choosing a cell hands its key to the completion
// handler; the close button hands it a null key.
class VQX3AnimatedEmojisViewController : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AnimatedEmojisViewController");
    static constexpr int Columns = 4;
    static constexpr int CornerRadius = 14;

    explicit VQX3AnimatedEmojisViewController(QWidget* parent = nullptr);

    QVariantMap emojisDict() const { return m_emojisDict; }
    void setEmojisDict(const QVariantMap& emojisDict);
    QStringList emojisSortedList() const { return m_emojisSortedList; }
    void setEmojisSortedList(const QStringList& emojisSortedList);
    void setCompletionHandler(std::function<void(const QString& key)> handler) {
        m_completionHandler = std::move(handler);
    }

    // The grid's data: one cell per key of the sorted list.
    int numberOfItems() const { return int(m_emojisSortedList.size()); }
    void didSelectItemAtIndex(int index);
    void closeButtonClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reloadData();

    QGridLayout* m_grid = nullptr;
    QPushButton* m_close = nullptr;
    QVariantMap m_emojisDict;
    QStringList m_emojisSortedList;
    std::function<void(const QString&)> m_completionHandler;
};
