#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationCallStackViewIdentifier = QStringLiteral("VQX3AutomationCallStackViewIdentifier");
inline const QString VQX3AutomationCallStackViewScrollViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackViewScrollViewIdentifier");
inline const QString VQX3AutomationCallStackViewTableViewIdentifier =
    QStringLiteral("VQX3AutomationCallStackViewTableViewIdentifier");

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// The call stack's view: the rows' table in a scroll view without scrollers, on the call
// stack's background, and a height of its own that it animates. The table exists only
// while it has rows.
class VQX3CallStackView : public QWidget {
public:
    static constexpr int AnimationMilliseconds = 175;
    // The space between two rows.
    static constexpr double RowSpacing = 2;

    explicit VQX3CallStackView(QWidget* parent = nullptr);

    QScrollArea* scrollView() const { return m_scrollView; }
    // The rows' container, or none without rows.
    QWidget* tableView() const { return m_tableView; }
    QVBoxLayout* tableRows() const { return m_tableRows; }
    // A new table in the scroll view; removing it hides it and deletes it later.
    void addTableView();
    void removeTableView();
    // Goes to the height, over 0.175 s when animated, then runs the completion (once,
    // and only while the view exists). A new height asked for during the animation
    // takes over; the completion of the one it cut short runs at once.
    void updateViewHeight(double height, bool animated, std::function<void()> completion);
    int viewHeight() const { return height(); }

private:
    class ScrollViewLayout;
    ScrollViewLayout* m_layout = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QPointer<QWidget> m_tableView;
    QVBoxLayout* m_tableRows = nullptr;
    QVariantAnimation* m_heightAnimation = nullptr;
    std::function<void()> m_pendingCompletion;
};
