#pragma once

#include <QPointer>
#include <QWidget>

class VQX3RowListView;

// The view of the messaging window's tab column: the table of tabs, without a
// selection highlight of its own (each tab paints its ground) and without spacing
// between the tabs. A right click on a tab (or the menu key on the current one) goes to
// that tab's row, at the point in window coordinates.
class VQX3TabbedView : public QWidget {
public:
    inline static const QString TableViewIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewTableViewIdentifier");

    explicit VQX3TabbedView(QWidget* parent = nullptr);
    VQX3RowListView* tableView() const { return m_tableView; }

private:
    QPointer<VQX3RowListView> m_tableView;
};
