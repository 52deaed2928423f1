#pragma once

#include "VQX3HoverTracking.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3HoverButton;
class VQX3ImageView;
class VQX3LineView;
class VQX3ProgressIndicator;
class VQX3TextLabel;
class VQX3TooltipPresenter;

// A row of the settings lists: title, optional description, arrow to a sub-page,
// spinner and separator. It highlights under the pointer (when enabled), shows the
// selected row as active and shows its custom tooltip after half a second.
class VQX3MenuTableCellView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    inline static const QString Identifier = QStringLiteral("VQX3MenuTableCellViewIdentifier");

    explicit VQX3MenuTableCellView(QWidget* parent = nullptr);
    ~VQX3MenuTableCellView() override;

    void setMenuLabel(const QString& title);
    void setDescription(const QString& description);
    void setHighlightedColor(const QColor& color);
    void setArrowVisibility(bool visible);
    void setSpinnerVisibility(bool visible);
    void setRowSeparatorVisibility(bool visible);
    // True: the description never reaches into the title; false: the title starts at
    // the cell's leading edge.
    void addTitleLabelAlignmentConstraint(bool descriptionAfterTitle);
    void setHoverHighlight(bool highlighted);
    void setActive(bool active);
    void setEnabled(bool enabled);

    bool enabled() const { return m_enabled; }
    bool isActive() const { return m_isActive; }
    void setIsActive(bool active) { m_isActive = active; }
    QString customToolTip() const { return m_tooltip.text(); }
    void setCustomToolTip(const QString& tooltip) { m_tooltip.setText(tooltip); }
    QColor hoveredBackgroundColor() const { return m_hoveredBackgroundColor; }
    void setHoveredBackgroundColor(const QColor& color) { m_hoveredBackgroundColor = color; }
    QColor normalBackgroundColor() const { return m_normalBackgroundColor; }
    void setNormalBackgroundColor(const QColor& color) { m_normalBackgroundColor = color; }
    QColor hoveredTitleColor() const { return m_hoveredTitleColor; }
    void setHoveredTitleColor(const QColor& color) { m_hoveredTitleColor = color; }
    QColor normalTitleColor() const { return m_normalTitleColor; }
    void setNormalTitleColor(const QColor& color) { m_normalTitleColor = color; }
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }

    VQX3TextLabel* menuItemLabel() const { return m_menuItemLabel; }
    VQX3TextLabel* descriptionLabel() const { return m_descriptionLabel; }
    VQX3ImageView* arrowImageView() const { return m_arrowImageView; }
    VQX3LineView* highlightedColorView() const { return m_highlightedColorView; }
    VQX3LineView* rowSeparatorView() const { return m_rowSeparatorView; }
    VQX3ProgressIndicator* spinnerView() const { return m_spinnerView; }
    // The title's width (0: as wide as it needs) and leading inset, set per list.
    void setLabelWidth(int width);
    void setLabelLeading(int leading);

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_enabled = false;
    bool m_isActive = false;
    VQX3TextLabel* m_menuItemLabel = nullptr;
    VQX3TextLabel* m_descriptionLabel = nullptr;
    VQX3ImageView* m_arrowImageView = nullptr;
    VQX3LineView* m_highlightedColorView = nullptr;
    VQX3LineView* m_rowSeparatorView = nullptr;
    VQX3ProgressIndicator* m_spinnerView = nullptr;
    QWidget* m_leadingSpace = nullptr;
    QColor m_hoveredBackgroundColor, m_normalBackgroundColor, m_hoveredTitleColor, m_normalTitleColor;
    VQX3HoverTooltip m_tooltip;
};

// A settings row that is one link-like button: a click runs the row's action, and the
// tooltip text is asked for when the pointer arrives.
class VQX3MenuTableButtonCellView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    explicit VQX3MenuTableButtonCellView(QWidget* parent = nullptr);
    ~VQX3MenuTableButtonCellView() override;

    // The settings item's title and its button action (the item's buttonClicked), so
    // that a click runs that action and nothing else. Toolkit cannot see the item.
    void configureWithConfigurationItem(const QString& title, std::function<void()> buttonClicked);
    void setEnabled(bool enabled);
    VQX3HoverButton* button() const { return m_button; }
    double buttonAlpha() const { return m_buttonAlpha; }
    std::function<QString()> customTooltipMessageBlock() const { return m_tooltip.messageBlock(); }
    void setCustomTooltipMessageBlock(std::function<QString()> block) { m_tooltip.setMessageBlock(std::move(block)); }
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;

private:
    void setButtonAlpha(double alpha);
    std::function<void()> m_buttonClicked;
    VQX3HoverButton* m_button = nullptr;
    double m_buttonAlpha = 1.0;
    VQX3HoverTooltip m_tooltip;
};
