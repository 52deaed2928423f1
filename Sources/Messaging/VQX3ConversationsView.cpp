#include "VQX3ConversationsView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QBoxLayout>
#include <QPainter>

namespace {
void paintGround(QWidget* view, const QString& key) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(key));
    view->setPalette(palette);
}
} // namespace

VQX3ConversationsView::VQX3ConversationsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topSeparatorLineView = new VQX3LineView(this);
    m_topSeparatorLineView->setFixedHeight(1);
    layout->addWidget(m_topSeparatorLineView);
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    m_tabbedContainerView = new QWidget(this);
    m_tabbedContainerView->setObjectName(TabbedContainerIdentifier);
    m_tabbedSeparatorLineView = new VQX3ResizingView(this);
    m_tabbedSeparatorLineView->setObjectName(TabbedSeparatorIdentifier);
    m_tabbedSeparatorLineView->setFixedWidth(SeparatorWidth);
    m_tabbedSeparatorLineView->setAutoFillBackground(true);
    m_conversationContainerView = new VQX3ContactDragandDropView(this);
    m_conversationContainerView->setObjectName(ConversationContainerIdentifier);
    columns->addWidget(m_tabbedContainerView);
    columns->addWidget(m_tabbedSeparatorLineView);
    columns->addWidget(m_conversationContainerView, 1);
    layout->addLayout(columns, 1);
    setupViews();
}

void VQX3ConversationsView::setupViews() {
    paintGround(this, QStringLiteral("VQX3White"));
    paintGround(m_tabbedContainerView, QStringLiteral("VQX3White"));
    paintGround(m_conversationContainerView, QStringLiteral("VQX3White"));
    m_topSeparatorLineView->setBackgroundColorKey(QStringLiteral("VQX3MidGray"));
    paintGround(m_tabbedSeparatorLineView, QStringLiteral("VQX3MidGray"));
}

void VQX3ConversationsView::fitViewIntoContainer(QWidget* view, QWidget* container) {
    if (!view || !container) {
        return;
    }
    auto* layout = qobject_cast<QBoxLayout*>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(view);
}
