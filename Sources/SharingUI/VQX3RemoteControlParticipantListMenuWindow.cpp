#include "VQX3RemoteControlParticipantListMenuWindow.h"

#include "Platform/Foundation/Localization.h"

VQX3RemoteControlParticipantListMenuWindow::VQX3RemoteControlParticipantListMenuWindow(QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationRemoteControlGrantListWindowIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3RemoteControl.grantList.window", "Grant control"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void VQX3RemoteControlParticipantListMenuWindow::setContentView(QWidget* view) {
    if (m_contentView == view) {
        return;
    }
    if (m_contentView) {
        m_contentView->deleteLater();
    }
    m_contentView = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
    }
}

void VQX3RemoteControlParticipantListMenuWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_contentView) {
        m_contentView->setGeometry(rect());
    }
}
