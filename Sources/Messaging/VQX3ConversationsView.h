#pragma once

#include "Sources/Toolkit/VQX3ContactDragandDropView.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QPointer>
#include <QWidget>

// The content of the messaging window: a line along its top, the tab column, the
// separator beside it that resizes the column by dragging, and the container of the
// conversation view. The grounds are "VQX3White", the two lines "VQX3MidGray".
class VQX3ConversationsView : public QWidget {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationsView");
    // The three columns: the tabs, the resizing line and the conversation.
    inline static const QString TabbedContainerIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsTabbedContainerIdentifier");
    inline static const QString TabbedSeparatorIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsTabbedSeparatorIdentifier");
    inline static const QString ConversationContainerIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsConversationContainerIdentifier");
    static constexpr int SeparatorWidth = 2;

    explicit VQX3ConversationsView(QWidget* parent = nullptr);

    VQX3LineView* topSeparatorLineView() const { return m_topSeparatorLineView; }
    QWidget* tabbedContainerView() const { return m_tabbedContainerView; }
    VQX3ResizingView* tabbedSeparatorLineView() const { return m_tabbedSeparatorLineView; }
    VQX3ContactDragandDropView* conversationContainerView() const { return m_conversationContainerView; }
    // Puts the view into the container, filling it.
    static void fitViewIntoContainer(QWidget* view, QWidget* container);

private:
    void setupViews();

    QPointer<VQX3LineView> m_topSeparatorLineView;
    QPointer<QWidget> m_tabbedContainerView;
    QPointer<VQX3ResizingView> m_tabbedSeparatorLineView;
    QPointer<VQX3ContactDragandDropView> m_conversationContainerView;
};
