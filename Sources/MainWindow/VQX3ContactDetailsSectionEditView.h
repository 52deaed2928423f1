#pragma once

#include <QWidget>

inline const QString VQX3AutomationContactDetailsSectionEditViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionEditViewIdentifier");
inline const QString VQX3AutomationContactDetailsSectionHeaderLabelIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionHeaderLabelIdentifier");
inline const QString VQX3AutomationContactDetailsSectionEndpointsTableIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionEndpointsTableIdentifier");

class QVBoxLayout;
class VQX3ElidedLabel;
class VQX3HoverButton;

// The heights of a contact details section for a number of rows: a section without rows
// takes no room at all, its title bar included.
struct VQX3ContactDetailsSectionHeights {
    static constexpr int HeaderHeight = 26;
    static constexpr int RowHeight = 44;
    int header = 0;
    int table = 0;
    int total() const { return header + table; }
    static VQX3ContactDetailsSectionHeights forRowCount(int count);
    bool operator==(const VQX3ContactDetailsSectionHeights&) const = default;
};

// The grey title bar of a contact details section: the title in capitals, cut at the
// tail, in dark grey on light grey.
VQX3ElidedLabel* VQX3ContactDetailsSectionMakeHeaderLabel(QWidget* headerView);
QWidget* VQX3ContactDetailsSectionMakeHeaderView(QWidget* parent);

// The section's owner is told of a click on its add button, with the section's table so
// that it can tell its sections apart.
class VQX3ContactDetailsSectionEditViewDelegate {
public:
    virtual ~VQX3ContactDetailsSectionEditViewDelegate() = default;
    virtual void didClickedAddEndpointInTableView(QWidget* endpointsTableView) = 0;
};

// One address section of the contact details (calls, messages, e-mail): a grey header
// with the title and, in edit mode, an add button, above the table of the rows. The
// section knows no endpoints: its owner puts the rows into endpointsTableView(), tells it
// how many there are so that it sizes itself, and enables the add button.
class VQX3ContactDetailsSectionEditView : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderSpacing = 14;
    static constexpr int HeaderButtonLeftMargin = 8;
    static constexpr int AddButtonSize = 22;

    explicit VQX3ContactDetailsSectionEditView(bool inEditMode, QWidget* parent = nullptr);

    bool inEditMode() const { return m_inEditMode; }
    // Records the flag only: the header keeps the form it got at creation.
    void setToEditMode(bool inEditMode) { m_inEditMode = inEditMode; }
    void setDelegate(VQX3ContactDetailsSectionEditViewDelegate* delegate) { m_delegate = delegate; }
    VQX3ContactDetailsSectionEditViewDelegate* delegate() const { return m_delegate; }

    QWidget* headerView() const { return m_headerView; }
    VQX3ElidedLabel* headerLabel() const { return m_headerLabel; }
    // Null in view mode.
    VQX3HoverButton* addEndpointButton() const { return m_addEndpointButton; }
    // The rows' container; its column layout takes the rows in order.
    QWidget* endpointsTableView() const { return m_endpointsTableView; }
    QVBoxLayout* endpointsTableLayout() const { return m_tableLayout; }

    // The title, shown in capitals.
    void headerLabel(const QString& text);
    void setAddEndpointButtonEnabled(bool enabled);
    // The header 26 high when there are rows, else 0; the table 44 per row.
    void updateSectionHieghtForRowCount(int count);
    // The add button's action.
    void addEndpoint();

private:
    bool m_inEditMode = false;
    VQX3ContactDetailsSectionEditViewDelegate* m_delegate = nullptr;
    QWidget* m_headerView = nullptr;
    VQX3ElidedLabel* m_headerLabel = nullptr;
    VQX3HoverButton* m_addEndpointButton = nullptr;
    QWidget* m_endpointsTableView = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
};
