#include "VQX3VerdakLayoutsTableContainerView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Video/VQX3LayoutsPanel.h"

#include <QScrollArea>
#include <QVBoxLayout>

VQX3VerdakLayoutsTableContainerView::VQX3VerdakLayoutsTableContainerView(QWidget* tableView, QWidget* parent)
    : QWidget(parent), m_tableView(tableView) {
    setObjectName(VQX3AutomationVerdakLayoutsTableContainerViewIdentifier);
    // Clear itself; the rounded navy background sits 10 points from its top and bottom.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 10);
    m_backgroundView = new QWidget(this);
    m_backgroundView->setObjectName(VQX3AutomationVerdakLayoutsTableBackgroundViewIdentifier);
    VQX3LayoutsPanel::applyPanelLook(m_backgroundView, false);
    outer->addWidget(m_backgroundView);
    auto* layout = new QVBoxLayout(m_backgroundView);
    // 20 points above and below the table, 19 at its left and 4 at its right.
    layout->setContentsMargins(19, 20, 4, 20);
    m_scrollView = new QScrollArea(m_backgroundView);
    m_scrollView->setObjectName(VQX3AutomationVerdakLayoutsTableScrollViewIdentifier);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A vertical scroller of a round blue-grey knob only, 7 wide with corners of 3.
    auto* scroller = new VQX3RoundKnobScroller(m_scrollView);
    scroller->setKnobColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    scroller->setCornerRadius(3);
    scroller->setKnobWidth(7);
    m_scrollView->setVerticalScrollBar(scroller);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_scrollView->setWidget(tableView);
    // The panel's navy shows through the scroll view and the table.
    m_scrollView->setAutoFillBackground(false);
    tableView->setAutoFillBackground(false);
    m_scrollView->setFixedSize(TableWidth, 0);
    layout->addWidget(m_scrollView);
}

void VQX3VerdakLayoutsTableContainerView::setTableViewHeightConstraint(int height) {
    m_tableViewHeight = std::max(0, height);
    m_scrollView->setFixedHeight(m_tableViewHeight);
    adjustSize();
}
