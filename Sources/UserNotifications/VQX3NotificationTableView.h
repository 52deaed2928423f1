#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationNotificationTableIdentifier =
    QStringLiteral("VQX3AutomationNotificationTableIdentifier");

class VQX3NotificationTableView;

// What a notification table asks of its provider.
class VQX3NotificationTableDataSource {
public:
    virtual ~VQX3NotificationTableDataSource() = default;
    virtual int numberOfRowsInTableView(VQX3NotificationTableView& table) = 0;
    virtual double tableViewHeightOfRow(VQX3NotificationTableView& table, int row) = 0;
    // The row's view, made (or taken from the reuse pool by identifier) and
    // configured; nullptr for a row that has none.
    virtual QWidget* tableViewViewForRow(VQX3NotificationTableView& table, int row) = 0;
};

// A one-column table of notification rows stacked from the top, each as high as its
// provider says. Row views are kept for reuse by identifier across reloads.
class VQX3NotificationTableView : public QWidget {
public:
    explicit VQX3NotificationTableView(QWidget* parent = nullptr);

    void setDataSource(VQX3NotificationTableDataSource* dataSource) { m_dataSource = dataSource; }
    void reloadData();
    int numberOfRows() const { return int(m_rows.size()); }
    // The view shown in a row, or nullptr.
    QWidget* viewAtRow(int row) const;
    QList<QWidget*> visibleRowViews() const;

    // A free view of that identifier from the pool, or nullptr (the caller makes one
    // and hands it over with adoptView).
    QWidget* makeViewWithIdentifier(const QString& identifier);
    void adoptView(QWidget* view, const QString& identifier);

    // The rows' total height.
    int contentHeight() const { return m_contentHeight; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    VQX3NotificationTableDataSource* m_dataSource = nullptr;
    QList<QPointer<QWidget>> m_rows;
    QList<int> m_heights;
    QList<QPair<QString, QPointer<QWidget>>> m_pool;
    int m_contentHeight = 0;
};
