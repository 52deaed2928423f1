#include "VQX3TabbedView.h"

#include "VQX3QIBTabbedConversationRows.h"

#include "Sources/Toolkit/VQX3RowList.h"

#include "Platform/Foundation/Localization.h"

#include <QVBoxLayout>

VQX3TabbedView::VQX3TabbedView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new VQX3RowListView(this);
    m_tableView->setObjectName(TableViewIdentifier);
    m_tableView->setAccessibleName(VQX3LocalizedString("VQX3QIBConversationTabs", "Conversations"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSpacing(0);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setRowDelegate(new VQX3QIBTabbedConversationRowDelegate(m_tableView));
    layout->addWidget(m_tableView);
}
