#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class VQX3HoverButton;

// The bar over the main window's root screens: the unified search field with its
// dial-pad, filter and add buttons.
class VQX3DialBarViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialBarViewController");
    inline static constexpr int PreferredEnhancedSearchHeight = 44;

    explicit VQX3DialBarViewController(QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_searchField; }
    VQX3HoverButton* dialPadButton() const { return m_dialPadButton; }
    int preferredEnhancedSearchHeight() const { return PreferredEnhancedSearchHeight; }
    void cancelSearch();
    QSize sizeHint() const override { return QSize(330, PreferredEnhancedSearchHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* m_searchField = nullptr;
    VQX3HoverButton* m_dialPadButton = nullptr;
};
