#pragma once

#include <QString>
#include <QWidget>

class QStackedWidget;
class VQX3ContentTabSectionHeaderView;
class VQX3RowListView;

inline const QString VQX3AutomationMeetingsListHeaderViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsListHeaderViewIdentifier");
inline const QString VQX3AutomationMeetingsTableViewIdentifier =
    QStringLiteral("VQX3AutomationMeetingsTableViewIdentifier");

// The Meetings tab's view: the "Next Meetings" header above the table of meetings,
// which scrolls by itself. While the list has no meetings a placeholder takes the
// table's place.
class VQX3MeetingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 10;
    static constexpr int HeaderHeight = 28;
    static constexpr int HeaderTableSpacing = 7;

    explicit VQX3MeetingsView(QWidget* parent = nullptr);

    VQX3RowListView* tableView() const { return m_tableView; }
    VQX3ContentTabSectionHeaderView* headerView() const { return m_headerView; }
    // Shows the placeholder in the table's place; none shows the table again. The view
    // takes the placeholder and drops the one before.
    void setPlaceholderView(QWidget* placeholder);
    QWidget* placeholderView() const { return m_placeholder; }

private:
    VQX3RowListView* setupTableView();

    VQX3ContentTabSectionHeaderView* m_headerView = nullptr;
    QStackedWidget* m_stack = nullptr;
    VQX3RowListView* m_tableView = nullptr;
    QWidget* m_placeholder = nullptr;
};
