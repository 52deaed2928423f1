#pragma once

#include "VQX3HoverTracking.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationMenuItemViewCapabilityEnabledIconIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewCapabilityEnabledIconIdentifier");
inline const QString VQX3AutomationMenuItemViewCapabilityIconIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewCapabilityIconIdentifier");
inline const QString VQX3AutomationMenuItemViewDescriptionTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewDescriptionTextFieldIdentifier");
inline const QString VQX3AutomationMenuItemViewIconImageViewIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewIconImageViewIdentifier");
inline const QString VQX3AutomationMenuItemViewSeparatorIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewSeparatorIdentifier");
inline const QString VQX3AutomationMenuItemViewSubmenuIndicatorIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewSubmenuIndicatorIdentifier");
inline const QString VQX3AutomationMenuItemViewTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationMenuItemViewTitleTextFieldIdentifier");

class QHBoxLayout;
class VQX3ImageView;
class VQX3MenuNode;
class VQX3TextLabel;
class VQX3TooltipPresenter;

// A row of a context menu, made for one menu node. Every row kind derives from it;
// the menu table asks it to draw itself highlighted (pointer over the row) or not.
class VQX3MenuItemView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    using MessageBlock = std::function<QString()>;
    using ConditionBlock = std::function<bool()>;

    VQX3MenuItemView(MessageBlock message, ConditionBlock condition, QWidget* parent = nullptr);
    ~VQX3MenuItemView() override;

    virtual void updateStateWithHighlightedState(bool highlighted) = 0;
    virtual std::shared_ptr<VQX3MenuNode> menuItem() const = 0;

    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }
    void setTooltipHandler(std::shared_ptr<VQX3TooltipPresenter> handler) {
        m_tooltip.setPresenter(std::move(handler));
    }
    MessageBlock customTooltipMessageBlock() const { return m_tooltip.messageBlock(); }
    void setCustomTooltipMessageBlock(MessageBlock block) { m_tooltip.setMessageBlock(std::move(block)); }
    ConditionBlock customTooltipConditionBlock() const { return m_tooltip.conditionBlock(); }
    void setCustomTooltipConditionBlock(ConditionBlock block) { m_tooltip.setConditionBlock(std::move(block)); }

protected:
    // The tooltip rules.
    void hoverDidBegin() override;
    void hoverDidEnd() override;

private:
    VQX3HoverTooltip m_tooltip;
};

// The parts every general row kind has: node, title, three colours and the submenu arrow.
class VQX3CommonMenuItemView : public VQX3MenuItemView {
    Q_OBJECT
public:
    explicit VQX3CommonMenuItemView(std::shared_ptr<VQX3MenuNode> node);
    std::shared_ptr<VQX3MenuNode> menuItem() const override { return m_menuItem; }
    void updateStateWithHighlightedState(bool highlighted) override;

    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3ImageView* submenuIndicatorImageView() const { return m_submenuIndicatorImageView; }
    QColor normalTextColor() const { return m_normalTextColor; }
    QColor disabledTextColor() const { return m_disabledTextColor; }
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    QImage normalSubmenuIndicator() const { return m_normalSubmenuIndicator; }
    QImage highlightedSubmenuIndicator() const { return m_highlightedSubmenuIndicator; }
    // The tick of the kinds that have one; null otherwise.
    VQX3ImageView* capabilityEnabledIconImageView() const { return m_tickView; }
    VQX3ImageView* iconImageView() const { return m_iconView; }
    VQX3TextLabel* descriptionTextField() const { return m_descriptionTextField; }

protected:
    // Steps after the parts exist: normal state, then the separator.
    void finishRow(QHBoxLayout* row);
    QHBoxLayout* makeRow(int leftMargin, int rightMargin);
    VQX3TextLabel* makeTextField(const QString& text);
    // The title's accessibility description from the node.
    void describeTitle();
    void addTick();
    void addIcon(const QString& active, const QString& disabled, const QString& highlighted);
    void addDescription(Qt::Alignment alignment);
    void addArrow(QHBoxLayout* row, int width);
    void resizeEvent(QResizeEvent* event) override;
    // Whether the disabled state keeps the arrow image (the described kind clears it).
    bool m_disabledKeepsArrow = true;
    bool m_hasHighlight = true;

    std::shared_ptr<VQX3MenuNode> m_menuItem;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3TextLabel* m_descriptionTextField = nullptr;
    QColor m_normalTextColor;
    QColor m_disabledTextColor;
    QColor m_highlightedTextColor;
    QImage m_normalSubmenuIndicator;
    QImage m_highlightedSubmenuIndicator;
    VQX3ImageView* m_submenuIndicatorImageView = nullptr;
    VQX3ImageView* m_tickView = nullptr;
    QImage m_normalTick, m_disabledTick, m_highlightedTick;
    VQX3ImageView* m_iconView = nullptr;
    QImage m_normalIcon, m_disabledIcon, m_highlightedIcon;
    QWidget* m_separator = nullptr;
};

class VQX3BasicMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3BasicMenuItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Type 1: icon, title, arrow.
class VQX3IconBasicMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3IconBasicMenuItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Type 2: a bold title, no highlight and no arrow.
class VQX3SectionHeaderItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3SectionHeaderItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Type 3: title, right-aligned description, arrow.
class VQX3DescriptedMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3DescriptedMenuItemView(std::shared_ptr<VQX3MenuNode> node, bool withTick = false);
};

// Type 15: tick, a 120-point title, left-aligned description, arrow.
class VQX3CheckDescriptedMenuItemView : public VQX3DescriptedMenuItemView {
    Q_OBJECT
public:
    explicit VQX3CheckDescriptedMenuItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Type 4: tick, capability icon, title, arrow.
class VQX3CapabilityMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3CapabilityMenuItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Type 5: tick, title, arrow.
class VQX3OnOffMenuItemView : public VQX3CommonMenuItemView {
    Q_OBJECT
public:
    explicit VQX3OnOffMenuItemView(std::shared_ptr<VQX3MenuNode> node);
};

// Makes the row view for a node by its type and records it as the node's holder view.
// Row kinds of other subsystems (types 6, 7, 9 to 14) register their makers; a type
// without a maker gets the basic row.
namespace VQX3MenuItemViewFactory {
using Maker = std::function<VQX3MenuItemView*(const std::shared_ptr<VQX3MenuNode>&)>;
void registerViewMaker(qint64 type, Maker maker);
VQX3MenuItemView* viewForMenuNode(const std::shared_ptr<VQX3MenuNode>& node);
} // namespace VQX3MenuItemViewFactory
