/*
 * Lays out a fixed-height header above a stack that shows either the meetings table or a
 * placeholder. The constructor builds the stack and the table once; setPlaceholderView then
 * switches between the two pages, and the table stays in the stack throughout.
 */
#include "VQX3MeetingsView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3SectionViews.h"

#include <QStackedWidget>
#include <QVBoxLayout>

VQX3MeetingsView::VQX3MeetingsView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    // 10 points above the header and on both sides of the header and the table.
    column->setContentsMargins(Margin, Margin, Margin, 0);
    column->setSpacing(HeaderTableSpacing);
    m_headerView =
        new VQX3ContentTabSectionHeaderView(VQX3ToolkitImages::imageNamed(QStringLiteral("next-meetings")),
                                            VQX3LocalizedString("VQX3MeetingsList.ListHeader", "Next Meetings"), this);
    m_headerView->setObjectName(VQX3AutomationMeetingsListHeaderViewIdentifier);
    m_headerView->setFixedHeight(VQX3FontExtension::scaledLength(HeaderHeight));
    column->addWidget(m_headerView);

    m_stack = new QStackedWidget(this);
    // The stack must exist by now, because setupTableView makes the table its child.
    m_tableView = setupTableView();
    m_stack->addWidget(m_tableView);
    // The stretch gives the stack all the height the fixed header leaves.
    column->addWidget(m_stack, 1);
}

VQX3RowListView* VQX3MeetingsView::setupTableView() {
    auto* table = new VQX3RowListView(m_stack);
    table->setObjectName(VQX3AutomationMeetingsTableViewIdentifier);
    table->setAccessibleName(VQX3LocalizedString("VQX3MeetingsList.ListHeader", "Next Meetings"));
    table->setFrameShape(QFrame::NoFrame);
    table->setSpacing(0);
    table->setUniformItemSizes(true);
    // Rows of one height are placed without asking each its size: laid out in one pass,
    // a long week shows at once instead of after its last batch.
    table->setLayoutMode(QListView::SinglePass);
    // Rows are never marked as selected, but clicks on them are still signalled.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return table;
}

void VQX3MeetingsView::setPlaceholderView(QWidget* placeholder) {
    if (m_placeholder) {
        m_stack->removeWidget(m_placeholder);
        // Deletion waits for the event loop, so a placeholder can be replaced from within one of
        // its own handlers. For the same reason a new placeholder must never be the widget
        // currently shown.
        m_placeholder->deleteLater();
        m_placeholder = nullptr;
    }
    if (!placeholder) {
        m_stack->setCurrentWidget(m_tableView);
        return;
    }
    m_placeholder = placeholder;
    // Adding the widget makes the stack its parent and so its owner.
    m_stack->addWidget(placeholder);
    m_stack->setCurrentWidget(placeholder);
}
