#pragma once

#include <QComboBox>
#include <QPointer>

#include <functional>

inline const QString VQX3AutomationComboBoxAvSettingsArrowIdentifier =
    QStringLiteral("VQX3AutomationComboBoxAvSettingsArrowIdentifier");
inline const QString VQX3AutomationComboBoxAvSettingsImageIdentifier =
    QStringLiteral("VQX3AutomationComboBoxAvSettingsImageIdentifier");

class QLabel;

// The picker of the device popover: a combo box with the popover's dark look (a
// themed background, an icon square on the left, an arrow square on the right). A
// click either toggles the list or, when the owner has set an open handler, runs that
// handler instead. The list opens 2 points below its usual place and 1 point wider.
class VQX3ComboBoxAvSettings : public QComboBox {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ComboBoxAvSettings");
    // How far the list sits below, and how much wider than, where Qt puts it.
    static constexpr int ListDownOffset = 2;
    static constexpr int ListExtraWidth = 1;

    explicit VQX3ComboBoxAvSettings(QWidget* parent = nullptr);

    // The arrow square's width: the combo box's height.
    int arrowImageWidth() const;
    void setOpenHandler(std::function<void()> handler) { m_openHandler = std::move(handler); }
    // The text shown while no item is selected ("No device available").
    void setPlaceholderTextValue(const QString& text);
    // Shows the picture in the icon square on the left.
    void setImage(const QPixmap& image);
    QLabel* imageView() const { return m_imageView; }
    QWidget* arrowHolder() const { return m_arrowHolder; }
    // Whether the list shows; setting it opens or closes the list.
    bool isExpanded() const { return m_windowIsOpen; }
    void setExpanded(bool expanded);
    bool windowIsOpen() const { return m_windowIsOpen; }
    // The list's window while it shows, else none.
    QWidget* comboBoxWindow() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutSquares();
    void applyStyle();

    std::function<void()> m_openHandler;
    QLabel* m_imageView = nullptr;
    QWidget* m_arrowHolder = nullptr;
    bool m_hasImage = false;
    bool m_windowIsOpen = false;
};
