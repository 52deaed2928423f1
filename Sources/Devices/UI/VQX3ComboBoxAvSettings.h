#pragma once

#include <QComboBox>

#include <functional>

// The picker of the device popover: a combo box with the popover's dark look (a
// themed background, an arrow square on the right). A click either opens the list or,
// when the owner has set an open handler, runs that handler instead.
class VQX3ComboBoxAvSettings : public QComboBox {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ComboBoxAvSettings");
    static constexpr int ArrowImageWidth = 22;

    explicit VQX3ComboBoxAvSettings(QWidget* parent = nullptr);

    int arrowImageWidth() const { return ArrowImageWidth; }
    void setOpenHandler(std::function<void()> handler) { m_openHandler = std::move(handler); }
    // The text shown while no item is selected ("No device available").
    void setPlaceholderTextValue(const QString& text);

    void showPopup() override;

private:
    std::function<void()> m_openHandler;
};
