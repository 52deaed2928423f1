#include "VQX3MenuItemViews.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3MenuNode.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QHash>

using VQX3ColorExtension::colorForKeyPath;
using VQX3ToolkitImages::imageNamed;

namespace {
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}
QFont menuFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3MenuItemFontSize"));
}
} // namespace

// MARK: - Base

VQX3MenuItemView::VQX3MenuItemView(MessageBlock message, ConditionBlock condition, QWidget* parent)
    : VQX3HoverTracking<QWidget>(parent) {
    m_tooltip.setMessageBlock(std::move(message));
    m_tooltip.setConditionBlock(std::move(condition));
}

VQX3MenuItemView::~VQX3MenuItemView() = default;

void VQX3MenuItemView::hoverDidBegin() { m_tooltip.showFor(this); }

void VQX3MenuItemView::hoverDidEnd() { m_tooltip.cancel(); }

// MARK: - Common parts

VQX3CommonMenuItemView::VQX3CommonMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3MenuItemView(node->customTooltipMessageBlock(), node->customTooltipConditionBlock()),
      m_menuItem(std::move(node)) {
    m_titleTextField = makeTextField(m_menuItem->title());
    m_titleTextField->setObjectName(VQX3AutomationMenuItemViewTitleTextFieldIdentifier);
    m_normalTextColor = colorForKeyPath(QStringLiteral("VQX3White"));
    m_disabledTextColor = withAlpha(m_normalTextColor, 0.5);
    m_highlightedTextColor = colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    m_normalSubmenuIndicator = imageNamed(QStringLiteral("dd_has_submenu_arrow"));
    m_highlightedSubmenuIndicator = imageNamed(QStringLiteral("dd_has_submenu_arrow_hover"));
    m_submenuIndicatorImageView = new VQX3ImageView(this);
    m_submenuIndicatorImageView->setObjectName(VQX3AutomationMenuItemViewSubmenuIndicatorIdentifier);
    m_submenuIndicatorImageView->setVisible(m_menuItem->hasChildren());
    // The row is what the user picks: it reads its title and carries the node's automation identifier.
    VQX3Accessibility::setNameOfControl(this, m_menuItem->title());
    setAccessibleDescription(m_menuItem->menuNodeDescription());
    if (!m_menuItem->automationIdentifier().isEmpty()) {
        setObjectName(m_menuItem->automationIdentifier());
    }
}

VQX3TextLabel* VQX3CommonMenuItemView::makeTextField(const QString& text) {
    auto* field = new VQX3TextLabel(text, this);
    field->setFont(menuFont());
    return field;
}

QHBoxLayout* VQX3CommonMenuItemView::makeRow(int leftMargin, int rightMargin) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(leftMargin, 0, rightMargin, 0);
    row->setSpacing(0);
    return row;
}

void VQX3CommonMenuItemView::describeTitle() {
    m_titleTextField->setAccessibleDescription(m_menuItem->menuNodeDescription());
}

void VQX3CommonMenuItemView::addTick() {
    m_normalTick = imageNamed(QStringLiteral("dd_tick_normal"));
    m_disabledTick = imageNamed(QStringLiteral("dd_tick_disabled"));
    m_highlightedTick = imageNamed(QStringLiteral("dd_tick_hover"));
    m_tickView = new VQX3ImageView(this);
    m_tickView->setObjectName(VQX3AutomationMenuItemViewCapabilityEnabledIconIdentifier);
    m_tickView->setFixedSize(20, 20);
}

void VQX3CommonMenuItemView::addIcon(const QString& active, const QString& disabled, const QString& highlighted) {
    m_normalIcon = imageNamed(active);
    m_disabledIcon = imageNamed(disabled);
    m_highlightedIcon = imageNamed(highlighted);
    m_iconView = new VQX3ImageView(this);
    m_iconView->setObjectName(VQX3AutomationMenuItemViewIconImageViewIdentifier);
    m_iconView->setFixedSize(20, 20);
}

void VQX3CommonMenuItemView::addDescription(Qt::Alignment alignment) {
    m_descriptionTextField = makeTextField(m_menuItem->menuNodeDescription());
    m_descriptionTextField->setObjectName(VQX3AutomationMenuItemViewDescriptionTextFieldIdentifier);
    m_descriptionTextField->setAlignment(alignment | Qt::AlignVCenter);
}

void VQX3CommonMenuItemView::addArrow(QHBoxLayout* row, int width) {
    m_submenuIndicatorImageView->setFixedWidth(width);
    row->addWidget(m_submenuIndicatorImageView);
}

void VQX3CommonMenuItemView::finishRow(QHBoxLayout*) {
    updateStateWithHighlightedState(false);
    if (m_menuItem->drawSeparator()) {
        auto* separator = new QWidget(this);
        separator->setObjectName(VQX3AutomationMenuItemViewSeparatorIdentifier);
        separator->setAutoFillBackground(true);
        QPalette palette = separator->palette();
        palette.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3LightGray")));
        separator->setPalette(palette);
        separator->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Along the bottom edge, outside the row's layout.
        separator->setGeometry(0, height() - 1, width(), 1);
        separator->raise();
        m_separator = separator;
    }
}

void VQX3CommonMenuItemView::resizeEvent(QResizeEvent* event) {
    VQX3MenuItemView::resizeEvent(event);
    if (m_separator) {
        m_separator->setGeometry(0, height() - 1, width(), 1);
    }
}

void VQX3CommonMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    if (m_tickView) {
        m_tickView->setOpacity(m_menuItem->representedFeatureEnabled() ? 1 : 0);
    }
    const bool enabled = m_menuItem->enabled();
    if (!m_hasHighlight) {
        m_titleTextField->setTextColor(enabled ? m_normalTextColor : m_disabledTextColor);
        return;
    }
    if (enabled) {
        m_titleTextField->setTextColor(highlighted ? m_highlightedTextColor : m_normalTextColor);
        m_submenuIndicatorImageView->setImage(highlighted ? m_highlightedSubmenuIndicator : m_normalSubmenuIndicator);
        if (m_iconView) {
            m_iconView->setImage(highlighted ? m_highlightedIcon : m_normalIcon);
        }
        if (m_tickView) {
            m_tickView->setImage(highlighted ? m_highlightedTick : m_normalTick);
        }
    } else {
        m_titleTextField->setTextColor(m_disabledTextColor);
        if (m_iconView) {
            m_iconView->setImage(m_disabledIcon);
        }
        if (m_tickView) {
            m_tickView->setImage(m_disabledTick);
        }
        if (!m_disabledKeepsArrow) {
            m_submenuIndicatorImageView->setImage(QImage());
        }
    }
    if (m_descriptionTextField) {
        m_descriptionTextField->setTextColor(m_disabledTextColor);
    }
}

// MARK: - Kinds

VQX3BasicMenuItemView::VQX3BasicMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    if (m_menuItem->textFont()) {
        m_titleTextField->setFont(*m_menuItem->textFont());
    }
    if (m_menuItem->textColor()) {
        m_normalTextColor = *m_menuItem->textColor();
    }
    m_disabledTextColor =
        m_menuItem->disabledTextColor() ? *m_menuItem->disabledTextColor() : withAlpha(m_normalTextColor, 0.5);
    describeTitle();
    QHBoxLayout* row = makeRow(10, 0);
    row->addWidget(m_titleTextField, 1);
    addArrow(row, 20);
    finishRow(row);
}

VQX3IconBasicMenuItemView::VQX3IconBasicMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    addIcon(m_menuItem->activeIconName(), m_menuItem->disabledIconName(), m_menuItem->highlightedIconName());
    describeTitle();
    QHBoxLayout* row = makeRow(5, 0);
    row->addWidget(m_iconView);
    row->addSpacing(5);
    row->addWidget(m_titleTextField, 1);
    addArrow(row, 20);
    finishRow(row);
}

VQX3SectionHeaderItemView::VQX3SectionHeaderItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    m_hasHighlight = false;
    // A header is no entry: it carries no identifier.
    setObjectName(QString());
    m_titleTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                             QStringLiteral("VQX3MenuItemFontSize")));
    m_submenuIndicatorImageView->hide();
    QHBoxLayout* row = makeRow(10, 10);
    row->addWidget(m_titleTextField, 1);
    finishRow(row);
}

VQX3DescriptedMenuItemView::VQX3DescriptedMenuItemView(std::shared_ptr<VQX3MenuNode> node, bool withTick)
    : VQX3CommonMenuItemView(std::move(node)) {
    m_disabledKeepsArrow = false;
    m_titleTextField->setAccessibleDescription(m_menuItem->menuNodeDescription());
    QHBoxLayout* row = nullptr;
    if (withTick) {
        addDescription(Qt::AlignLeft);
        addTick();
        row = makeRow(5, 0);
        row->addWidget(m_tickView);
        row->addSpacing(5);
        m_titleTextField->setFixedWidth(120);
        row->addWidget(m_titleTextField);
        row->addSpacing(5);
        row->addWidget(m_descriptionTextField, 1);
        addArrow(row, 5);
    } else {
        addDescription(Qt::AlignRight);
        row = makeRow(30, 0);
        row->addWidget(m_titleTextField, 1);
        row->addWidget(m_descriptionTextField, 1);
        addArrow(row, 20);
    }
    finishRow(row);
}

VQX3CheckDescriptedMenuItemView::VQX3CheckDescriptedMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3DescriptedMenuItemView(std::move(node), true) {}

VQX3CapabilityMenuItemView::VQX3CapabilityMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    addTick();
    addIcon(m_menuItem->activeIconName(), m_menuItem->disabledIconName(), m_menuItem->highlightedIconName());
    m_iconView->setObjectName(VQX3AutomationMenuItemViewCapabilityIconIdentifier);
    describeTitle();
    QHBoxLayout* row = makeRow(5, 0);
    row->addWidget(m_tickView);
    row->addWidget(m_iconView);
    row->addSpacing(5);
    row->addWidget(m_titleTextField, 1);
    addArrow(row, 20);
    finishRow(row);
}

VQX3OnOffMenuItemView::VQX3OnOffMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3CommonMenuItemView(std::move(node)) {
    addTick();
    describeTitle();
    QHBoxLayout* row = makeRow(5, 0);
    row->addWidget(m_tickView);
    row->addSpacing(5);
    row->addWidget(m_titleTextField, 1);
    addArrow(row, 20);
    finishRow(row);
}

// MARK: - Factory

namespace VQX3MenuItemViewFactory {

namespace {
QHash<qint64, Maker>& makers() {
    static SharedSlot<QHash<qint64, Maker>> registered;
    return *registered;
}
} // namespace

void registerViewMaker(qint64 type, Maker maker) { makers().insert(type, std::move(maker)); }

VQX3MenuItemView* viewForMenuNode(const std::shared_ptr<VQX3MenuNode>& node) {
    VQX3MenuItemView* view = nullptr;
    switch (node->type()) {
    case 1:
        view = new VQX3IconBasicMenuItemView(node);
        break;
    case 2:
        view = new VQX3SectionHeaderItemView(node);
        break;
    case 3:
        view = new VQX3DescriptedMenuItemView(node);
        break;
    case 4:
        view = new VQX3CapabilityMenuItemView(node);
        break;
    case 5:
        view = new VQX3OnOffMenuItemView(node);
        break;
    case 15:
        view = new VQX3CheckDescriptedMenuItemView(node);
        break;
    default: {
        const auto it = makers().constFind(node->type());
        view = it != makers().cend() ? (*it)(node) : nullptr;
        if (!view) {
            view = new VQX3BasicMenuItemView(node);
        }
        break;
    }
    }
    node->setHolderView(view);
    return view;
}

} // namespace VQX3MenuItemViewFactory
