#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;
class VQX3HoverButton;

// The bar over the main window's root screens: the unified search field with its
// dial-pad, filter and add buttons.
class VQX3DialBarViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3DialBarViewController");
    inline static constexpr int PreferredEnhancedSearchHeight = 44;

    // Places a call to what the user typed.
    using DialHandler = std::function<void(const QString& number)>;

    explicit VQX3DialBarViewController(QWidget* parent = nullptr);
    // Return in the field dials what it holds when that is a number or an address.
    void setDialHandler(DialHandler handler) { m_dialHandler = std::move(handler); }
    // Digits with the dialling signs (+ * # , ( ) - . and blanks), or an address with "@".
    static bool isDialable(const QString& text);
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
    DialHandler m_dialHandler;
};
