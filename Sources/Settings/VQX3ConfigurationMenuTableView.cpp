#include "VQX3ConfigurationMenuTableView.h"

#include "VQX3SettingsCells.h"

#include "Sources/Support/VQX3FontExtension.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A row: pressing it (with the pointer, or through its accessibility action) is a
// click on the row; the controls inside take their own presses.
class RowView : public QAbstractButton {
public:
    explicit RowView(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        // The cells inside draw their texts in the window text colour, not a button's.
        setForegroundRole(QPalette::WindowText);
        setBackgroundRole(QPalette::Window);
    }

protected:
    // The pointer's presses that reach the row itself go on to the table, which reports
    // the click on the row; the keyboard's and a screen reader's presses click the row.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
    // Nothing but the focus mark: the cell inside draws the row.
    void paintEvent(QPaintEvent*) override {
        if (hasFocus()) {
            QPainter painter(this);
            QPen pen(palette().color(QPalette::Highlight));
            pen.setWidth(2);
            painter.setPen(pen);
            painter.drawRect(rect().adjusted(1, 1, -1, -1));
        }
    }
    QSize sizeHint() const override { return QSize(0, height()); }
};

// A row as a screen reader sees it: a category row is a button that opens the category;
// any other row is a group of the controls its cell holds, which take their own presses.
class AccessibleRow : public QAccessibleWidget {
public:
    explicit AccessibleRow(RowView* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QAccessible::Role role() const override {
        return widget()->focusPolicy() == Qt::NoFocus ? QAccessible::Grouping : QAccessible::Button;
    }
    QStringList actionNames() const override {
        return role() == QAccessible::Button && widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && role() == QAccessible::Button) {
            static_cast<QAbstractButton*>(widget())->click();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* rowFactory(const QString&, QObject* object) {
    auto* row = object && object->isWidgetType() ? dynamic_cast<RowView*>(object) : nullptr;
    return row ? new AccessibleRow(row) : nullptr;
}

// What a screen reader reads for a row: its cell's name, else the texts the cell shows,
// else the names of its buttons.
QString rowName(QWidget* cell) {
    if (!cell->accessibleName().isEmpty()) {
        return cell->accessibleName();
    }
    QStringList texts;
    QStringList buttons;
    for (QWidget* child : cell->findChildren<QWidget*>()) {
        if (child->isHidden()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(child)) {
            const QString text = Qt::mightBeRichText(label->text())
                                     ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                     : label->text();
            if (!text.simplified().isEmpty()) {
                texts.append(text.simplified());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            const QString name = button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
            if (!name.simplified().isEmpty()) {
                buttons.append(name.simplified());
            }
        }
    }
    return (texts.isEmpty() ? buttons : texts).join(QStringLiteral(", "));
}

} // namespace

class VQX3ConfigurationMenuTableView::Clicks : public VQX3ClickableTableViewDelegate {
public:
    explicit Clicks(VQX3ConfigurationMenuTableView* table) : m_table(table) {}
    void tableViewDidClickedRow(VQX3ClickableTableView*, qint64 row) override {
        if (m_table) {
            m_table->clickRow(int(row));
        }
    }

private:
    QPointer<VQX3ConfigurationMenuTableView> m_table;
};

VQX3ConfigurationMenuTableView::VQX3ConfigurationMenuTableView(QWidget* parent) : VQX3ClickableTableView(parent, true) {
    static const bool accessible = [] {
        QAccessible::installFactory(&rowFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(VQX3AutomationConfigurationMenuTableViewIdentifier);
    m_model = new QStandardItemModel(0, 1, this);
    setModel(m_model);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(0);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes from control to control of the rows, not from cell to cell; the table
    // itself is passed over, its rows and their controls taking the keyboard.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The window's own ground, as the cells expect.
    setBackgroundRole(QPalette::Window);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setObjectName(VQX3AutomationConfigurationMenuTableViewContentIdentifier);
    m_clicks = std::make_shared<Clicks>(this);
    setTableViewDelegate(m_clicks);
}

VQX3ConfigurationMenuTableView::~VQX3ConfigurationMenuTableView() = default;

QSize VQX3ConfigurationMenuTableView::minimumSizeHint() const {
    const QSize own = VQX3ClickableTableView::minimumSizeHint();
    int rows = 0;
    for (const QPointer<QWidget>& row : m_rows) {
        if (row && !row->isHidden()) {
            rows = std::max(rows, row->minimumSizeHint().width());
        }
    }
    const int scrollBar = verticalScrollBar()->sizeHint().width();
    return QSize(std::max(own.width(), rows + scrollBar + 2 * frameWidth()), own.height());
}

void VQX3ConfigurationMenuTableView::registerCellWithIdentifier(const QString& identifier, CellFactory factory) {
    if (identifier.isEmpty() || !factory) {
        return;
    }
    m_cellFactories.insert(identifier, std::move(factory));
}

QWidget* VQX3ConfigurationMenuTableView::makeViewWithIdentifier(const QString& identifier) const {
    const auto found = m_cellFactories.constFind(identifier);
    if (found == m_cellFactories.constEnd()) {
        return nullptr;
    }
    QWidget* view = (*found)();
    if (view) {
        setIdentifierOfView(view, identifier);
    }
    return view;
}

QString VQX3ConfigurationMenuTableView::identifierOfView(const QWidget* view) {
    return view ? view->property("VQX3CellIdentifier").toString() : QString();
}

void VQX3ConfigurationMenuTableView::setIdentifierOfView(QWidget* view, const QString& identifier) {
    if (view) {
        view->setProperty("VQX3CellIdentifier", identifier);
    }
}

void VQX3ConfigurationMenuTableView::reloadData() {
    if (m_reloading) {
        return;
    }
    m_reloading = true;
    // A row's editing ends with the row: its fields stop talking to their items. The
    // table lets the old rows go once the events under way are done with them.
    for (const QPointer<QWidget>& row : m_rows) {
        if (!row) {
            continue;
        }
        for (QLineEdit* field : row->findChildren<QLineEdit*>()) {
            field->blockSignals(true);
        }
        row->hide();
    }
    m_rows.clear();
    m_model->setRowCount(0);
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInTableView(*this)) : 0;
    m_model->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        QWidget* container = buildRow(row);
        m_rows << container;
        placeRow(row, container);
    }
    if (m_selectedRow >= count) {
        m_selectedRow = -1;
    }
    m_reloading = false;
    // The rows' needs change with the screen shown: the window's minimum follows.
    updateGeometry();
    if (m_dataSource) {
        m_dataSource->tableViewDidReload(*this);
    }
}

void VQX3ConfigurationMenuTableView::reloadRow(int row) {
    if (row < 0 || row >= m_rows.size() || !m_dataSource) {
        return;
    }
    if (QWidget* old = m_rows[row]) {
        for (QLineEdit* field : old->findChildren<QLineEdit*>()) {
            field->blockSignals(true);
        }
        old->hide();
    }
    QWidget* container = buildRow(row);
    m_rows[row] = container;
    placeRow(row, container);
    updateGeometry();
    m_dataSource->tableViewDidReload(*this);
}

void VQX3ConfigurationMenuTableView::placeRow(int row, QWidget* container) {
    const int height = container->height();
    setRowHeight(row, height);
    setIndexWidget(m_model->index(row, 0), container);
    // A row of no height shows nothing; a screen reader does not stop at it either.
    setRowHidden(row, height <= 1);
}

QWidget* VQX3ConfigurationMenuTableView::buildRow(int row) {
    auto* container = new RowView(nullptr);
    container->setObjectName(VQX3AutomationConfigurationMenuTableRowIdentifier + QString::number(row));
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int height = std::max(0, m_dataSource->tableViewHeightOfRow(*this, row));
    // The data source gives the layout's height; the texts in the row follow the application font.
    container->setFixedHeight(height > 1 ? VQX3FontExtension::scaledLength(height) : height);
    if (QWidget* cell = m_dataSource->tableViewViewForRow(*this, row)) {
        cell->setParent(container);
        layout->addWidget(cell);
        cell->setVisible(height > 1);
        container->setAccessibleName(rowName(cell));
        // A category row takes the keyboard too: Tab reaches it and Space opens it.
        if (cell->inherits("VQX3MenuTableCellView")) {
            container->setFocusPolicy(Qt::TabFocus);
        }
    }
    connect(container, &QAbstractButton::clicked, this, [this, container] {
        const int index = m_rows.indexOf(container);
        if (index >= 0) {
            clickRow(index);
        }
    });
    return container;
}

QWidget* VQX3ConfigurationMenuTableView::viewAtRow(int row) const {
    QWidget* container = rowContainer(row);
    if (!container || !container->layout() || container->layout()->count() == 0) {
        return nullptr;
    }
    return container->layout()->itemAt(0)->widget();
}

QWidget* VQX3ConfigurationMenuTableView::rowContainer(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].data() : nullptr;
}

int VQX3ConfigurationMenuTableView::rowForView(const QWidget* view) const {
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row] && (m_rows[row] == view || m_rows[row]->isAncestorOf(view))) {
            return row;
        }
    }
    return -1;
}

int VQX3ConfigurationMenuTableView::heightOfRow(int row) const {
    QWidget* container = rowContainer(row);
    return container ? container->height() : 0;
}

void VQX3ConfigurationMenuTableView::selectRow(int row) {
    m_selectedRow = row >= 0 && row < m_rows.size() ? row : -1;
    if (m_dataSource) {
        m_dataSource->tableViewSelectionDidChange(*this);
    }
}

void VQX3ConfigurationMenuTableView::clickRow(int row) {
    if (m_dataSource && row >= 0 && row < m_rows.size()) {
        m_dataSource->tableViewDidClickedRow(*this, row);
    }
}
