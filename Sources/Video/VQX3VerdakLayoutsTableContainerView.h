#pragma once

#include <QWidget>

class QScrollArea;

inline const QString VQX3AutomationVerdakLayoutsTableContainerViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsTableContainerViewIdentifier");
inline const QString VQX3AutomationVerdakLayoutsTableBackgroundViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsTableBackgroundViewIdentifier");
inline const QString VQX3AutomationVerdakLayoutsTableScrollViewIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsTableScrollViewIdentifier");

// The view of the fixed-layout table: a translucent navy panel with the table in a
// scroll view whose height the table's controller sets (0 at first); it scrolls
// vertically only.
class VQX3VerdakLayoutsTableContainerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int TableWidth = 244;

    explicit VQX3VerdakLayoutsTableContainerView(QWidget* tableView, QWidget* parent = nullptr);

    QWidget* tableView() const { return m_tableView; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QWidget* backgroundView() const { return m_backgroundView; }
    int tableViewHeightConstraint() const { return m_tableViewHeight; }
    void setTableViewHeightConstraint(int height);

private:
    QWidget* m_tableView = nullptr;
    QWidget* m_backgroundView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    int m_tableViewHeight = 0;
};
