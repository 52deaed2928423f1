#include "VQX3CustomComboBox.h"

#include "VQX3Accessibility.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3Popover.h"
#include "VQX3Tables.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QWindow>

using VQX3ColorExtension::colorForKeyPath;

namespace {
const int ListMargin = 5;
QFont menuItemFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3MenuItemFontSize"));
}

class TableClicks : public VQX3ClickableTableViewDelegate {
public:
    explicit TableClicks(VQX3CustomComboBox* box) : m_box(box) {}
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override {
        if (m_box) {
            m_box->tableViewDidClickedRow(row);
        }
    }

private:
    QPointer<VQX3CustomComboBox> m_box;
};
} // namespace

// MARK: - Row

VQX3CustomComboBoxTableCellView::VQX3CustomComboBoxTableCellView(bool withSelectionIndicator, QWidget* parent)
    : VQX3HoverTracking<QWidget>(parent) {
    m_hoveredImageIndicator = VQX3ToolkitImages::imageNamed(QStringLiteral("selected-hover"));
    m_normalImageIndicator = VQX3ToolkitImages::imageNamed(QStringLiteral("selected-normal"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (withSelectionIndicator) {
        m_selectionIndicator = new VQX3ImageView(this);
        m_selectionIndicator->setImage(m_normalImageIndicator);
        m_selectionIndicator->setFixedWidth(24);
        row->addWidget(m_selectionIndicator);
    }
    m_titleTextField = new VQX3TextLabel(QString(), this);
    m_titleTextField->setObjectName(VQX3AutomationConfigurationComboBoxItemTitleIdentifier);
    m_titleTextField->setFont(menuItemFont());
    m_titleTextField->setTextColor(colorForKeyPath(QStringLiteral("VQX3Black")));
    row->addWidget(m_titleTextField, 1);
    m_rowTopSeparatorView = new VQX3LineView(this);
    m_rowTopSeparatorView->setBackgroundColorKey(QStringLiteral("VQX3SeparatorColor"));
    m_rowTopSeparatorView->hide();
}

void VQX3CustomComboBoxTableCellView::setRowTopSeparatorVisibility(bool visible) {
    m_rowTopSeparatorView->setGeometry(2, 0, std::max(0, width() - 4), 1);
    m_rowTopSeparatorView->setVisible(visible);
}

void VQX3CustomComboBoxTableCellView::setHoveredImageIndicator(const QImage& image) {
    m_hoveredImageIndicator = image;
    update();
}

void VQX3CustomComboBoxTableCellView::setNormalImageIndicator(const QImage& image) {
    m_normalImageIndicator = image;
    if (m_selectionIndicator) {
        m_selectionIndicator->setImage(image);
    }
    update();
}

void VQX3CustomComboBoxTableCellView::setTitle(const QString& title) {
    m_titleTextField->setText(title);
    VQX3Accessibility::setNameOfControl(this, title);
}

void VQX3CustomComboBoxTableCellView::setTitleStyle(const std::optional<VQX3CustomComboBoxTitleStyle>& style) {
    m_titleColorKey = style && !style->colorKey.isEmpty() ? style->colorKey : QStringLiteral("VQX3Black");
    m_titleTextField->setAlignment(style ? style->alignment : (Qt::AlignLeft | Qt::AlignVCenter));
    if (!hover()) {
        m_titleTextField->setTextColor(colorForKeyPath(m_titleColorKey));
    }
}

void VQX3CustomComboBoxTableCellView::hoverDidBegin() {
    m_titleTextField->setTextColor(colorForKeyPath(QStringLiteral("VQX3White")));
    if (m_selectionIndicator) {
        m_selectionIndicator->setImage(m_hoveredImageIndicator);
    }
    update();
}

void VQX3CustomComboBoxTableCellView::hoverDidEnd() {
    m_titleTextField->setTextColor(colorForKeyPath(m_titleColorKey));
    if (m_selectionIndicator) {
        m_selectionIndicator->setImage(m_normalImageIndicator);
    }
    update();
}

void VQX3CustomComboBoxTableCellView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorForKeyPath(hover() ? QStringLiteral("VQX3MidOrange") : QStringLiteral("VQX3White")));
    if (m_rowTopSeparatorView->isVisible()) {
        m_rowTopSeparatorView->setGeometry(2, 0, std::max(0, width() - 4), 1);
    }
}

// MARK: - Plain-string row

VQX3CustomComboBoxInputTextTableViewCell::VQX3CustomComboBoxInputTextTableViewCell(QWidget* parent)
    : VQX3CustomComboBoxTableCellView(true, parent) {
    layoutViews();
}

void VQX3CustomComboBoxInputTextTableViewCell::layoutViews() {
    // "H:|-margin-[selectionIndicator(width)]-gap-[titleTextField]|"; the gap is fixed here.
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (row->count() > 0) {
        delete row->takeAt(0);
    }
    const int margin = m_shouldHideIndicator ? 0 : 10;
    const int width = m_shouldHideIndicator ? 0 : 20;
    const int gap = m_shouldHideIndicator ? 0 : 10;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 2); // the title a point above the middle
    m_selectionIndicatorMargin = new QSpacerItem(margin, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(m_selectionIndicatorMargin);
    selectionIndicator()->setFixedWidth(width);
    row->addWidget(selectionIndicator());
    row->addSpacing(gap);
    row->addWidget(titleTextField(), 1);
}

void VQX3CustomComboBoxInputTextTableViewCell::setShouldHideIndicator(bool hide) {
    if (hide == m_shouldHideIndicator) {
        return;
    }
    m_shouldHideIndicator = hide;
    selectionIndicator()->setFixedWidth(hide ? 0 : 20);
    m_selectionIndicatorMargin->changeSize(hide ? 20 : 10, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout()->invalidate();
}

// MARK: - List

VQX3CustomComboBoxMenu::VQX3CustomComboBoxMenu(QWidget* parent)
    : QWidget(parent), m_items(std::make_shared<VQX3ComboBoxItems>()) {
    m_tableView = new VQX3ClickableTableView(this, true);
    m_tableView->setObjectName(VQX3AutomationConfigurationComboBoxTableViewIdentifier);
    m_tableView->setModel(new QStandardItemModel(0, 1, m_tableView));
    m_tableView->horizontalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_tableView->verticalHeader()->setMinimumSectionSize(RowHeight);
    m_tableView->setShowGrid(false);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, ListMargin, 0, ListMargin);
    layout->addWidget(m_tableView);
}

void VQX3CustomComboBoxMenu::setDeviceArray(std::shared_ptr<VQX3ComboBoxItems> items) {
    m_items = std::move(items);
    m_strings.reset();
    reloadData();
}

void VQX3CustomComboBoxMenu::setStringArray(std::shared_ptr<QStringList> strings) {
    m_strings = std::move(strings);
    reloadData();
}

qint64 VQX3CustomComboBoxMenu::count() const { return m_strings ? m_strings->size() : m_items->size(); }

void VQX3CustomComboBoxMenu::setCurrrentValue(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    const qsizetype index = m_items->indexOf(item);
    m_selectedIndex = index < 0 ? NotFound : index;
    reloadData();
}

std::shared_ptr<VQX3CustomComboBoxMenuItem> VQX3CustomComboBoxMenu::menuItemForTitle(const QString& title) const {
    for (const auto& item : *m_items) {
        if (item->titleValue() == title) {
            return item;
        }
    }
    return nullptr;
}

VQX3CustomComboBoxTableCellView* VQX3CustomComboBoxMenu::rowView(qint64 row) const {
    auto* model = m_tableView->model();
    if (row < 0 || row >= model->rowCount()) {
        return nullptr;
    }
    return qobject_cast<VQX3CustomComboBoxTableCellView*>(m_tableView->indexWidget(model->index(int(row), 0)));
}

void VQX3CustomComboBoxMenu::reloadData() {
    auto* model = static_cast<QStandardItemModel*>(m_tableView->model());
    model->setRowCount(0);
    model->setRowCount(int(count()));
    for (qint64 row = 0; row < count(); ++row) {
        VQX3CustomComboBoxTableCellView* view = nullptr;
        if (m_strings) {
            // A plain string: laid out with its indicator, then without it, so the text
            // starts 30 points in.
            auto* plain = new VQX3CustomComboBoxInputTextTableViewCell;
            if (!m_normalMenuItemImage.isNull()) {
                plain->setNormalImageIndicator(m_normalMenuItemImage);
            }
            if (!m_hoverMenuItemImage.isNull()) {
                plain->setHoveredImageIndicator(m_hoverMenuItemImage);
            }
            plain->setShouldHideIndicator(true);
            plain->setTitle(m_strings->at(row));
            view = plain;
        } else {
            const auto& item = m_items->at(row);
            view = new VQX3CustomComboBoxTableCellView(!item->ignoreSelectionIndicator());
            view->setTitle(item->titleValue());
            view->setTitleStyle(item->titleStyle());
            if (view->selectionIndicator()) {
                view->selectionIndicator()->setOpacity(row == m_selectedIndex ? 1 : 0);
            }
            view->setRowTopSeparatorVisibility(item->showTopSeparator());
        }
        m_tableView->setIndexWidget(model->index(int(row), 0), view);
    }
    update();
}

void VQX3CustomComboBoxMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 5, 5);
    // Plain white whatever the theme; only the rows take the theme's colours.
    painter.fillPath(clip, QColor(Qt::white));
}

// MARK: - Control

VQX3CustomComboBox::VQX3CustomComboBox(QWidget* parent) : QWidget(parent) {
    m_arrowImage = new VQX3ImageView(this);
    m_arrowImage->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("settings-combobox-n")));
    m_arrowImage->setScalesDown(false);
    m_arrowImage->setFixedWidth(16);
    m_titleTextField = new VQX3TextLabel(QString(), this);
    m_titleTextField->setObjectName(TitleIdentifier);
    m_titleTextField->setFont(menuItemFont());
    // The title field draws its background, the text background of a field.
    m_titleTextField->setBackgroundColor(colorForKeyPath(QStringLiteral("VQX3White")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    row->addWidget(m_titleTextField, 1);
    row->addWidget(m_arrowImage);
    m_placeholderString = VQX3LocalizedString("VQX3Common.combobox.placeholder.select", "- select -");
    m_position = 1;
    m_tableDelegate = std::make_shared<TableClicks>(this);
    setTitleColor(1.0);
}

VQX3CustomComboBox::~VQX3CustomComboBox() = default;

void VQX3CustomComboBox::showTitle(const QString& title) {
    m_titleTextField->setText(title);
    VQX3Accessibility::setNameOfControl(this, title);
}

void VQX3CustomComboBox::setTitleColor(double alpha) {
    QColor color = colorForKeyPath(m_titleStyle ? m_titleStyle->colorKey : QStringLiteral("VQX3BlueGray"));
    color.setAlphaF(float(alpha * (m_titleStyle ? m_titleStyle->opacity : 1.0)));
    m_titleTextField->setTextColor(color);
}

void VQX3CustomComboBox::applyTitleStyle(const std::optional<VQX3CustomComboBoxTitleStyle>& style) {
    if (style == m_titleStyle) {
        return;
    }
    m_titleStyle = style;
    QFont font = menuItemFont();
    font.setItalic(style && style->oblique);
    m_titleTextField->setFont(font);
    m_titleTextField->setAlignment(style ? style->alignment : (Qt::AlignLeft | Qt::AlignVCenter));
    setTitleColor(m_enabled ? 1.0 : 0.4);
}

void VQX3CustomComboBox::setComboBoxMenu(VQX3CustomComboBoxMenu* menu) {
    m_comboBoxMenu = menu;
    setupPopover();
}

void VQX3CustomComboBox::setupPopover() {
    closePopover();
    m_menuPopover = std::make_unique<VQX3Popover>();
    m_menuPopover->setPopoverBackgroundColor(QColor(Qt::transparent));
    m_menuPopover->setChosenEdge(VQX3PopoverPlacement::Below);
    m_menuPopover->setDefaultEdge(VQX3PopoverPlacement::Below);
    m_menuPopover->setEdgeMask(VQX3PopoverPlacement::Below);
    m_menuPopover->setClosesWhenResignsKey(true);
    m_menuPopover->setArrowHeight(0);
    m_menuPopover->setArrowWidth(0);
    if (m_comboBoxMenu) {
        m_menuPopover->setSubViewController(m_comboBoxMenu);
        m_comboBoxMenu->tableView()->setTableViewDelegate(m_tableDelegate);
    }
}

void VQX3CustomComboBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_enabled || !m_comboBoxMenu || m_comboBoxMenu->count() == 0) {
        return;
    }
    if (auto delegate = m_delegate.lock()) {
        if (delegate->shouldHandleMouseDown() == false) {
            return;
        }
    }
    showPopOver();
}

double VQX3CustomComboBox::listOffset(qint64 selectedIndex) {
    if (selectedIndex == VQX3CustomComboBoxMenu::NotFound) {
        return 31.5;
    }
    return double(selectedIndex + 1) * VQX3CustomComboBoxMenu::RowHeight + 7.5;
}

QRectF VQX3CustomComboBox::listAnchor(const QSizeF& control, double listWidth, qint64 itemCount, qint64 selectedIndex,
                                      qint64 position) {
    const double height = double(itemCount) * VQX3CustomComboBoxMenu::RowHeight + 2 * ListMargin;
    const double offset = position == 1 ? listOffset(selectedIndex) : 0;
    // The list hangs from the anchor's bottom edge, raised by the offset over the control's bottom.
    return QRectF(-15, control.height() - offset - height, listWidth, height);
}

void VQX3CustomComboBox::showPopOver() {
    if (!m_comboBoxMenu || !m_menuPopover) {
        return;
    }
    double width = this->width();
    if (auto delegate = m_delegate.lock()) {
        width = delegate->popoverWidth().value_or(width);
    }
    const QRectF anchor =
        listAnchor(QSizeF(size()), width, m_comboBoxMenu->count(), m_comboBoxMenu->selectedIndex(), m_position);
    m_comboBoxMenu->resize(anchor.size().toSize());
    // The list carries a shadow and is a child of the control's window: it stays above
    // that window and goes with it.
    if (!m_menuPopover->hasShadow()) {
        m_menuPopover->setHasShadow(true);
    }
    if (QWindow* parentWindow = window()->windowHandle()) {
        m_menuPopover->winId();
        if (QWindow* list = m_menuPopover->windowHandle()) {
            list->setTransientParent(parentWindow);
        }
    }
    m_menuPopover->showRelativeToRect(anchor, this);
    m_comboBoxMenu->update();
    m_showingPopover = true;
}

void VQX3CustomComboBox::closePopover() {
    if (m_menuPopover && m_showingPopover) {
        m_menuPopover->closePopover();
        m_showingPopover = false;
    }
}

void VQX3CustomComboBox::setItemsArray(const QStringList& titles, const QString& selectedTitle) {
    if (!m_comboBoxMenu) {
        return;
    }
    m_comboBoxMenu->itemsArray()->clear();
    if (titles.isEmpty()) {
        showTitle(m_placeholderString.isNull() ? QString() : m_placeholderString);
    }
    for (const QString& title : titles) {
        auto item = std::make_shared<VQX3CustomComboBoxMenuItem>(title);
        m_comboBoxMenu->itemsArray()->append(item);
        if (title == selectedTitle) {
            setSelectedItem(item);
        }
    }
    m_comboBoxMenu->reloadData();
    if (m_showingPopover && m_menuPopover) {
        m_menuPopover->adjustContentHeight(double(titles.size()) * VQX3CustomComboBoxMenu::RowHeight + 2 * ListMargin);
    }
}

void VQX3CustomComboBox::addMenuItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    if (!m_comboBoxMenu) {
        return;
    }
    auto items = m_comboBoxMenu->itemsArray();
    if (item) {
        for (qsizetype i = 0; i < items->size(); ++i) {
            if (items->at(i)->titleValue() == item->titleValue()) {
                items->removeAt(i);
                break;
            }
        }
        items->append(item);
        m_comboBoxMenu->reloadData();
    }
}

int VQX3CustomComboBox::widthForTitles() const {
    const QFontMetrics metrics(m_titleTextField->font());
    int widest = metrics.horizontalAdvance(m_placeholderString);
    if (m_comboBoxMenu) {
        for (const auto& item : *m_comboBoxMenu->itemsArray()) {
            widest = std::max(widest, metrics.horizontalAdvance(item->titleValue()));
        }
    }
    // The title label's own slack, the row's margins, the arrow and a gap before it.
    const QMargins margins = layout()->contentsMargins();
    return widest + 1 + margins.left() + margins.right() + m_arrowImage->width() + 4;
}

void VQX3CustomComboBox::addItemTitle(const QString& title, const QVariant& representedObject) {
    if (m_comboBoxMenu) {
        m_comboBoxMenu->itemsArray()->append(std::make_shared<VQX3CustomComboBoxMenuItem>(title, representedObject));
    }
}

void VQX3CustomComboBox::tableViewDidClickedRow(qint64 row) {
    if (m_menuPopover) {
        m_menuPopover->closePopover();
    }
    m_showingPopover = false;
    if (m_comboBoxMenu && row >= 0 && row < m_comboBoxMenu->itemsArray()->size()) {
        setSelectedItem(m_comboBoxMenu->itemsArray()->at(row));
    }
}

void VQX3CustomComboBox::setSelectedItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item, bool notify) {
    if (!m_comboBoxMenu) {
        return;
    }
    m_comboBoxMenu->setCurrrentValue(item);
    auto delegate = m_delegate.lock();
    std::optional<QString> title;
    if (delegate) {
        title = delegate->selectedTitleForItem(item, m_comboBoxMenu->selectedIndex());
        applyTitleStyle(delegate->selectedTitleStyleForItem(item, m_comboBoxMenu->selectedIndex()));
    }
    if (!title && item) {
        title = item->titleValue();
    }
    if (!title) {
        title = m_placeholderString.isNull() ? QString() : m_placeholderString;
    }
    showTitle(*title);
    if (delegate && delegate->showTooltip() == true) {
        m_titleTextField->setToolTip(*title);
    }
    if (notify && item && delegate) {
        delegate->itemSelected(item);
    }
    if (delegate) {
        if (const auto hide = delegate->shouldHideArrow()) {
            m_arrowImage->setVisible(!*hide);
            m_arrowImage->setFixedWidth(*hide ? 0 : 16);
        }
    }
}

std::shared_ptr<VQX3CustomComboBoxMenuItem> VQX3CustomComboBox::selectedItem() const {
    if (!m_comboBoxMenu) {
        return nullptr;
    }
    const qint64 index = m_comboBoxMenu->selectedIndex();
    return index >= 0 && index < m_comboBoxMenu->itemsArray()->size() ? m_comboBoxMenu->itemsArray()->at(index)
                                                                      : nullptr;
}

QString VQX3CustomComboBox::selectedItemTitle() const {
    const qint64 index = m_comboBoxMenu ? m_comboBoxMenu->selectedIndex() : VQX3CustomComboBoxMenu::NotFound;
    const auto item = selectedItem();
    std::optional<QString> title;
    if (auto delegate = m_delegate.lock()) {
        title = delegate->selectedTitleForItem(item, index);
    }
    if (!title && item) {
        title = item->titleValue();
    }
    if (!title) {
        VQX3Log::error(QStringLiteral("[%@] tried to get selected item title for index '%lu' from array that has "
                                      "'%lu' elements! Title textfield has text '%@'."),
                       ClassName, quint64(index), quint64(m_comboBoxMenu ? m_comboBoxMenu->count() : 0),
                       m_titleTextField->text());
        return QString();
    }
    return *title;
}

void VQX3CustomComboBox::setEnabled(bool enabled) {
    if (enabled) {
        setTitleColor(1.0);
    } else {
        m_arrowImage->setOpacity(0.7);
        setTitleColor(0.4);
    }
    m_enabled = enabled;
    update();
}

void VQX3CustomComboBox::setHoverHighlight(bool highlighted) {
    setTitleColor(highlighted ? 0.7 : 1.0);
    m_arrowImage->setOpacity(highlighted ? 0.7 : 1.0);
    update();
}

void VQX3CustomComboBox::paintEvent(QPaintEvent*) {
    if (auto delegate = m_delegate.lock()) {
        if (delegate->drawBorder() == false) {
            return;
        }
    }
    QPainter painter(this);
    QColor border = colorForKeyPath(QStringLiteral("VQX3Black"));
    border.setAlphaF(m_enabled ? 1.0f : 0.4f);
    painter.setPen(QPen(border, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
