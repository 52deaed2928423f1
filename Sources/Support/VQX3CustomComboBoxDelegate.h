#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// What a pop-up list shows of one entry, and what it tells the one who fills it:
// the settings model answers a pop-up of its own without seeing the control.

// How the box draws the title of its selected entry: a theme colour at an opacity,
// upright or slanted, aligned in the box.
struct VQX3CustomComboBoxTitleStyle {
    QString colorKey;
    double opacity = 1.0;
    bool oblique = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool operator==(const VQX3CustomComboBoxTitleStyle&) const = default;
};

class VQX3CustomComboBoxMenuItem {
public:
    explicit VQX3CustomComboBoxMenuItem(const QString& title = QString(), QVariant representedObject = QVariant())
        : m_titleValue(title), m_representedObject(std::move(representedObject)) {}
    bool ignoreSelectionIndicator() const { return m_ignoreSelectionIndicator; }
    void setIgnoreSelectionIndicator(bool ignore) { m_ignoreSelectionIndicator = ignore; }
    bool showTopSeparator() const { return m_showTopSeparator; }
    void setShowTopSeparator(bool show) { m_showTopSeparator = show; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    QString titleValue() const { return m_titleValue; }
    void setTitleValue(const QString& title) { m_titleValue = title; }
    // A styled title (its own colour and alignment in the list); none draws the list's
    // plain look.
    std::optional<VQX3CustomComboBoxTitleStyle> titleStyle() const { return m_titleStyle; }
    void setTitleStyle(const std::optional<VQX3CustomComboBoxTitleStyle>& style) { m_titleStyle = style; }

private:
    bool m_ignoreSelectionIndicator = false;
    bool m_showTopSeparator = false;
    QString m_titleValue;
    QVariant m_representedObject;
    std::optional<VQX3CustomComboBoxTitleStyle> m_titleStyle;
};
using VQX3ComboBoxItems = QList<std::shared_ptr<VQX3CustomComboBoxMenuItem>>;

// The operations marked optional answer nothing by default, as if not implemented.
class VQX3CustomComboBoxDelegate {
public:
    virtual ~VQX3CustomComboBoxDelegate() = default;
    virtual void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) = 0;
    virtual std::optional<double> popoverWidth() { return std::nullopt; }
    virtual std::optional<bool> drawBorder() { return std::nullopt; }
    virtual std::optional<bool> shouldHideArrow() { return std::nullopt; }
    virtual std::optional<bool> shouldHandleMouseDown() { return std::nullopt; }
    virtual std::optional<bool> showTooltip() { return std::nullopt; }
    virtual std::optional<QString> selectedTitleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>&, qint64) {
        return std::nullopt;
    }
    // The look of that title; none: the box's own.
    virtual std::optional<VQX3CustomComboBoxTitleStyle>
    selectedTitleStyleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>&, qint64) {
        return std::nullopt;
    }
};
