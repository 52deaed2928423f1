#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

class QGridLayout;
class VQX3ToggleButton;
class VQX3VerdakLayoutsTableContainerView;

// Hears the layout chosen in the table.
class VQX3VerdakLayoutsTableViewControllerDelegate {
public:
    virtual ~VQX3VerdakLayoutsTableViewControllerDelegate() = default;
    virtual void videoLayoutSelected(int layout) = 0;
};

inline const QString VQX3AutomationVerdakLayoutsTableViewControllerIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutsTableViewControllerIdentifier");
inline const QString VQX3AutomationVerdakLayoutButtonIdentifier =
    QStringLiteral("VQX3AutomationVerdakLayoutButtonIdentifier");

// The fixed layouts of the server, one row per number of video windows with that
// row's layouts, limited to those the conference supports; the chosen one is on. It
// is the table itself; its container view holds it in a scroll view.
class VQX3VerdakLayoutsTableViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3VerdakLayoutsTableViewController");
    static constexpr int RowHeight = 54;
    static constexpr int TitleColumnWidth = 38;
    static constexpr int LayoutColumnWidth = 51;
    struct Row {
        QString title;
        QList<int> layouts;
        bool operator==(const Row&) const = default;
    };

    explicit VQX3VerdakLayoutsTableViewController(int selectedVideoLayout);

    // The fifteen rows of every fixed layout.
    static const QList<Row>& dataModel();
    // Rows with only the supported layouts, in their order; rows left empty go. Without
    // a list every row stays.
    static QList<Row> filterDataModel(const QList<Row>& rows, const std::optional<QList<int>>& supported);
    // The picture of a layout: "<base>on", "<base>off_hover" or "<base>off_normal".
    static QString imageNameForVideoLayout(int layout, bool on, bool hover);
    static QImage imageForVideoLayout(int layout, bool on, bool hover);

    int selectedVideoLayout() const { return m_selected; }
    void setSelectedVideoLayout(int layout) { m_selected = layout; }
    std::optional<QList<int>> supportedLayouts() const { return m_supported; }
    QList<Row> filteredDataModel() const { return m_filtered; }
    void updateVideoLayoutsWithSupportedLayouts(const std::optional<QList<int>>& supported);
    void reloadData();
    // Layout number to the button that shows it, for the rows shown.
    const QMap<int, VQX3ToggleButton*>& buttonsDictionary() const { return m_buttons; }
    VQX3ToggleButton* buttonForLayout(int layout) const { return m_buttons.value(layout); }
    void videoLayoutButtonClicked(VQX3ToggleButton* button);
    VQX3VerdakLayoutsTableViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(VQX3VerdakLayoutsTableViewControllerDelegate* delegate) { m_delegate = delegate; }
    // The table's view, which owns the table; made with it.
    VQX3VerdakLayoutsTableContainerView* tableContainerView() const { return m_tableContainerView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_selected = 0;
    std::optional<QList<int>> m_supported;
    QList<Row> m_filtered;
    QMap<int, VQX3ToggleButton*> m_buttons;
    QGridLayout* m_grid = nullptr;
    // The panel's controller, which holds the table's popover and so outlives the table.
    VQX3VerdakLayoutsTableViewControllerDelegate* m_delegate = nullptr;
    VQX3VerdakLayoutsTableContainerView* m_tableContainerView = nullptr;
};
