#pragma once

#include "VQX3HoverTracking.h"

#include "Sources/Support/VQX3CustomComboBoxDelegate.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <limits>
#include <memory>
#include <optional>

inline const QString VQX3AutomationConfigurationComboBoxItemTitleIdentifier =
    QStringLiteral("VQX3AutomationConfigurationComboBoxItemTitleIdentifier");
inline const QString VQX3AutomationConfigurationComboBoxTableViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationComboBoxTableViewIdentifier");

class QSpacerItem;
class VQX3ClickableTableView;
class VQX3ClickableTableViewDelegate;
class VQX3CustomComboBox;
class VQX3ImageView;
class VQX3LineView;
class VQX3Popover;
class VQX3TextLabel;

// A row of the list: a selection mark, a title, an optional line above it.
class VQX3CustomComboBoxTableCellView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    explicit VQX3CustomComboBoxTableCellView(bool withSelectionIndicator = true, QWidget* parent = nullptr);
    bool hovered() const { return hover(); }
    // The row's title, also its accessible name.
    void setTitle(const QString& title);
    // A styled title keeps its own colour (white under the pointer) and alignment.
    void setTitleStyle(const std::optional<VQX3CustomComboBoxTitleStyle>& style);
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3ImageView* selectionIndicator() const { return m_selectionIndicator; }
    void setRowTopSeparatorVisibility(bool visible);
    void setHoveredImageIndicator(const QImage& image);
    void setNormalImageIndicator(const QImage& image);

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3ImageView* m_selectionIndicator = nullptr;
    QImage m_hoveredImageIndicator;
    QImage m_normalImageIndicator;
    VQX3LineView* m_rowTopSeparatorView = nullptr;
    QString m_titleColorKey = QStringLiteral("VQX3Black");
};

// The row of a plain string: an indicator 20 wide, 10 from the left edge and 10 before
// the text, or, hidden, no indicator and the text 30 from the left edge.
class VQX3CustomComboBoxInputTextTableViewCell : public VQX3CustomComboBoxTableCellView {
    Q_OBJECT
public:
    explicit VQX3CustomComboBoxInputTextTableViewCell(QWidget* parent = nullptr);
    bool shouldHideIndicator() const { return m_shouldHideIndicator; }
    void setShouldHideIndicator(bool hide);

private:
    void layoutViews();
    bool m_shouldHideIndicator = false;
    QSpacerItem* m_selectionIndicatorMargin = nullptr;
};

// The list of a combo box: 24-point rows of menu items, or of plain strings for the
// editable combo box (one kind per list).
class VQX3CustomComboBoxMenu : public QWidget {
    Q_OBJECT
public:
    inline static const qint64 NotFound = std::numeric_limits<qint64>::max();
    inline static const int RowHeight = 24;
    explicit VQX3CustomComboBoxMenu(QWidget* parent = nullptr);

    VQX3ClickableTableView* tableView() const { return m_tableView; }
    // The list shares the array it is given.
    std::shared_ptr<VQX3ComboBoxItems> itemsArray() const { return m_items; }
    void setDeviceArray(std::shared_ptr<VQX3ComboBoxItems> items);
    std::shared_ptr<QStringList> stringArray() const { return m_strings; }
    void setStringArray(std::shared_ptr<QStringList> strings);
    qint64 count() const;
    qint64 selectedIndex() const { return m_selectedIndex; }
    void setCurrrentValue(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item);
    // Indicator pictures handed to the rows of plain strings when set.
    QImage normalMenuItemImage() const { return m_normalMenuItemImage; }
    void setNormalMenuItemImage(const QImage& image) { m_normalMenuItemImage = image; }
    QImage hoverMenuItemImage() const { return m_hoverMenuItemImage; }
    void setHoverMenuItemImage(const QImage& image) { m_hoverMenuItemImage = image; }
    std::shared_ptr<VQX3CustomComboBoxMenuItem> menuItemForTitle(const QString& title) const;
    void reloadData();
    VQX3CustomComboBoxTableCellView* rowView(qint64 row) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3ClickableTableView* m_tableView = nullptr;
    std::shared_ptr<VQX3ComboBoxItems> m_items;
    std::shared_ptr<QStringList> m_strings;
    qint64 m_selectedIndex = 0;
    QImage m_normalMenuItemImage, m_hoverMenuItemImage;
};

// The pop-up selection control: the selected title and an arrow; a click opens the
// list in an arrowless popover, a row click selects and tells the delegate.
class VQX3CustomComboBox : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CustomComboBox");
    inline static const QString TitleIdentifier =
        QStringLiteral("VQX3AutomationConfigurationPopUpButtonTextFieldIdentifier");

    explicit VQX3CustomComboBox(QWidget* parent = nullptr);
    ~VQX3CustomComboBox() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool showingPopover() const { return m_showingPopover; }
    void setDelegate(std::weak_ptr<VQX3CustomComboBoxDelegate> delegate) { m_delegate = std::move(delegate); }
    // 1: the list opens over the control with the selected row on it; 0: below it.
    qint64 position() const { return m_position; }
    void setPosition(qint64 position) { m_position = position; }
    VQX3CustomComboBoxMenu* comboBoxMenu() const { return m_comboBoxMenu; }
    void setComboBoxMenu(VQX3CustomComboBoxMenu* menu);
    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString& placeholder) { m_placeholderString = placeholder; }
    VQX3TextLabel* titleTextField() const { return m_titleTextField; }
    VQX3ImageView* arrowImage() const { return m_arrowImage; }
    VQX3Popover* menuPopover() const { return m_menuPopover.get(); }

    void showPopOver();
    void closePopover();
    void setItemsArray(const QStringList& titles, const QString& selectedTitle);
    void addMenuItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item);
    void addItemTitle(const QString& title, const QVariant& representedObject);
    void tableViewDidClickedRow(qint64 row);
    void setSelectedItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item, bool notifyDelegate = true);
    void setSelectedItemWithoutNotifyingDelegate(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
        setSelectedItem(item, false);
    }
    std::shared_ptr<VQX3CustomComboBoxMenuItem> selectedItem() const;
    QString selectedItemTitle() const;
    void setHoverHighlight(bool highlighted);
    // The width that shows the longest of the items' titles (and the placeholder) whole
    // beside the arrow.
    int widthForTitles() const;

    // How far the list is raised over the control: the selected row lies on it.
    static double listOffset(qint64 selectedIndex);
    // The anchor of the list in the control's top-left coordinates.
    static QRectF listAnchor(const QSizeF& control, double listWidth, qint64 itemCount, qint64 selectedIndex,
                             qint64 position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupPopover();
    void setTitleColor(double alpha);
    // The title shown, also the box's accessible name.
    void showTitle(const QString& title);
    void applyTitleStyle(const std::optional<VQX3CustomComboBoxTitleStyle>& style);
    bool m_enabled = false;
    bool m_showingPopover = false;
    std::weak_ptr<VQX3CustomComboBoxDelegate> m_delegate;
    qint64 m_position = 1;
    QPointer<VQX3CustomComboBoxMenu> m_comboBoxMenu;
    QString m_placeholderString;
    // The delegate's look of the selected title, when it gives one.
    std::optional<VQX3CustomComboBoxTitleStyle> m_titleStyle;
    VQX3TextLabel* m_titleTextField = nullptr;
    VQX3ImageView* m_arrowImage = nullptr;
    // A window of its own, so not in the box's Qt tree: the box owns it.
    std::unique_ptr<VQX3Popover> m_menuPopover;
    std::shared_ptr<VQX3ClickableTableViewDelegate> m_tableDelegate;
};
