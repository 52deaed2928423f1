#pragma once

#include <QWidget>

inline const QString VQX3AutomationContactSourceSectionTextViewIdentifier =
    QStringLiteral("VQX3AutomationContactSourceSectionTextViewIdentifier");
inline const QString VQX3AutomationContactSourceSectionElementsTableIdentifier =
    QStringLiteral("VQX3AutomationContactSourceSectionElementsTableIdentifier");

class QVBoxLayout;
class VQX3ElidedLabel;

// A section of plain rows in the contact details (the contact's sources, its groups): a
// grey title bar above the rows. The owner fills elementsTableView() and tells the section
// how many rows it shows; the section resizes after the current pass, the last count
// told winning.
class VQX3ContactSourceSectionTextView : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderLabelLeftMargin = 14;
    static constexpr int HeaderLabelRightMargin = 20;

    explicit VQX3ContactSourceSectionTextView(bool editModeActive, QWidget* parent = nullptr);

    // Kept for the owner; the section looks the same either way.
    bool editModeActive() const { return m_editModeActive; }
    QWidget* headerView() const { return m_headerView; }
    VQX3ElidedLabel* headerLabel() const { return m_headerLabel; }
    QWidget* elementsTableView() const { return m_elementsTableView; }
    QVBoxLayout* elementsTableLayout() const { return m_tableLayout; }

    // The title, shown in capitals.
    void headerLabel(const QString& text);
    // Queued: no title bar and no table for 0 rows, else the bar 26 high and 44 per row.
    void updateSectionHieghtForRowCount(int count);

private:
    void applyRowCount(int count);

    bool m_editModeActive = false;
    QWidget* m_headerView = nullptr;
    VQX3ElidedLabel* m_headerLabel = nullptr;
    QWidget* m_elementsTableView = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
};
