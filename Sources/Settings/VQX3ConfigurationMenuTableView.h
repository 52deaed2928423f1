#pragma once

#include "Sources/Toolkit/VQX3Tables.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

inline const QString VQX3AutomationConfigurationMenuTableViewContentIdentifier =
    QStringLiteral("VQX3AutomationConfigurationMenuTableViewContentIdentifier");
inline const QString VQX3AutomationConfigurationMenuTableViewIdentifier =
    QStringLiteral("VQX3AutomationConfigurationMenuTableViewIdentifier");
inline const QString VQX3AutomationConfigurationMenuTableRowIdentifier =
    QStringLiteral("VQX3AutomationConfigurationMenuTableRowIdentifier");

class QStandardItemModel;
class VQX3ConfigurationMenuTableView;

// What the settings lists ask of their data source.
class VQX3ConfigurationMenuTableDataSource {
public:
    virtual ~VQX3ConfigurationMenuTableDataSource() = default;
    virtual int numberOfRowsInTableView(VQX3ConfigurationMenuTableView& table) = 0;
    virtual int tableViewHeightOfRow(VQX3ConfigurationMenuTableView& table, int row) = 0;
    // The row's cell, or nullptr for an empty row of the row's height.
    virtual QWidget* tableViewViewForRow(VQX3ConfigurationMenuTableView& table, int row) = 0;
    virtual void tableViewDidClickedRow(VQX3ConfigurationMenuTableView&, int) {}
    virtual void tableViewSelectionDidChange(VQX3ConfigurationMenuTableView&) {}
    // Every row of a reload has been placed.
    virtual void tableViewDidReload(VQX3ConfigurationMenuTableView&) {}
};

// The table of both settings lists: a clickable table of one column of rows, each as
// high as the data source says, built anew on every reload. The selection is set by the
// owner only. A press on a row that its controls do not take is the table's click on
// the row, reported to the data source.
class VQX3ConfigurationMenuTableView : public VQX3ClickableTableView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigurationMenuTableView");

    explicit VQX3ConfigurationMenuTableView(QWidget* parent = nullptr);
    ~VQX3ConfigurationMenuTableView() override;

    using CellFactory = std::function<QWidget*()>;

    void setDataSource(VQX3ConfigurationMenuTableDataSource* dataSource) { m_dataSource = dataSource; }
    // The kinds of cell the table makes, each under its identifier; a later registration
    // under the same identifier replaces the earlier one.
    void registerCellWithIdentifier(const QString& identifier, CellFactory factory);
    bool hasCellWithIdentifier(const QString& identifier) const { return m_cellFactories.contains(identifier); }
    QStringList registeredCellIdentifiers() const { return m_cellFactories.keys(); }
    // A new cell of the kind registered under the identifier, carrying it; nullptr when
    // none is registered.
    QWidget* makeViewWithIdentifier(const QString& identifier) const;
    template <class Cell>
    Cell* makeViewWithIdentifier(const QString& identifier) const {
        QWidget* view = makeViewWithIdentifier(identifier);
        auto* cell = dynamic_cast<Cell*>(view);
        if (view && !cell) {
            delete view;
        }
        return cell;
    }
    // The identifier a cell was made under (empty for one the table did not make).
    static QString identifierOfView(const QWidget* view);
    static void setIdentifierOfView(QWidget* view, const QString& identifier);
    // Drops the text-field delegates of the rows shown, then builds every row again.
    void reloadData();
    // Rebuilds one row in place.
    void reloadRow(int row);
    int numberOfRows() const { return static_cast<int>(m_rows.size()); }
    // The cell of the row; nullptr when there is none.
    QWidget* viewAtRow(int row) const;
    QWidget* rowContainer(int row) const;
    int rowForView(const QWidget* view) const;
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int row);
    void deselectAll() { selectRow(-1); }
    // A click on a row, as the mouse would do it.
    void clickRow(int row);
    int heightOfRow(int row) const;
    // As wide as the widest row needs at the least: the list does not scroll sideways,
    // so a narrower window would cut its rows' controls off.
    QSize minimumSizeHint() const override;

private:
    class Clicks;
    QWidget* buildRow(int row);
    void placeRow(int row, QWidget* container);

    VQX3ConfigurationMenuTableDataSource* m_dataSource = nullptr;
    QHash<QString, CellFactory> m_cellFactories;
    QStandardItemModel* m_model = nullptr;
    std::shared_ptr<Clicks> m_clicks;
    QList<QPointer<QWidget>> m_rows;
    int m_selectedRow = -1;
    bool m_reloading = false;
};
