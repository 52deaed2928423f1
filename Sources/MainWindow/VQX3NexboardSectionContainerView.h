#pragma once

#include "Sources/MainWindow/VQX3NexboardSectionHeaderView.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"

#include <QPointer>
#include <QWidget>

class VQX3NexboardSectionFooterButton;

inline const QString VQX3AutomationNexboardSectionContainerViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardSectionContainerViewIdentifier");
inline const QString VQX3AutomationNexboardEmptySectionIdentifier =
    QStringLiteral("VQX3AutomationNexboardEmptySectionIdentifier");

// One section of the dashboard as the screen stacks it: its header row, the rows its
// library gives (one empty row for a type without any), and, for a section whose rows
// carry a footer count, the footer that switches the short list and the full one.
//
// The rows tell their footer through Qt properties, so that a library above the main
// window needs nothing of it: "footerCount" (with its change signal) is the count the
// footer shows, "footerVisible" whether it shows, and "calendarScope" is written when
// the footer switches the scope.
class VQX3NexboardSectionContainerView : public QWidget, public VQX3NexboardSectionHeaderViewDelegate {
    Q_OBJECT
public:
    static constexpr int EmptyRowHeight = 30;

    VQX3NexboardSectionContainerView(VQX3NexboardSectionModelPtr section, VQX3NexboardSectionHost* host,
                                     QWidget* content, QWidget* parent = nullptr);

    VQX3NexboardSectionModelPtr sectionModel() const { return m_section; }
    VQX3NexboardSectionHeaderView* headerView() const { return m_header; }
    QWidget* contentView() const { return m_content; }
    // The footer, or none for a section without a footer count.
    VQX3NexboardSectionFooterButton* footer() const { return m_footer; }

    // --- VQX3NexboardSectionHeaderViewDelegate ---------------------------------------
    void toggleCalendarScope() override;
    void switchToCorespondingTab() override;

private slots:
    void contentFooterDidChange();

private:
    void footerDidToggleCalendarScope();

    VQX3NexboardSectionModelPtr m_section;
    VQX3NexboardSectionHost* m_host = nullptr;
    VQX3NexboardSectionHeaderView* m_header = nullptr;
    QPointer<QWidget> m_content;
    VQX3NexboardSectionFooterButton* m_footer = nullptr;
};
