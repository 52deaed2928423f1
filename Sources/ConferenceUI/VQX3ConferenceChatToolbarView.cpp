#include "VQX3ConferenceChatToolbarView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

VQX3ConferenceChatToolbarView::VQX3ConferenceChatToolbarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationConferenceChatToolbarViewIdentifier);
    setFixedHeight(ToolbarHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3OffWhite")));
    setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    m_title = new QLabel(VQX3LocalizedString("VQX3ConferenceChat.toolbarTitle", "Chat"), this);
    layout->addWidget(m_title);
    m_badge = new QLabel(this);
    m_badge->setObjectName(VQX3AutomationConferenceChatBadgeIdentifier);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumWidth(20);
    m_badge->setAutoFillBackground(true);
    QPalette badge = m_badge->palette();
    badge.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    badge.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_badge->setPalette(badge);
    layout->addWidget(m_badge);
    layout->addStretch(1);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(VQX3AutomationConferenceChatToggleButtonIdentifier);
    m_toggle->setCheckable(true);
    m_toggle->setChecked(true);
    m_toggle->setAccessibleName(VQX3LocalizedString("VQX3ConferenceChat.toggle.accessibility", "Show chat"));
    layout->addWidget(m_toggle);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        if (m_toggleHandler) {
            m_toggleHandler();
        }
    });
    setChatVisible(true);
    hideBadge(true);
}

void VQX3ConferenceChatToolbarView::hideBadge(bool hidden) {
    VQX3Log::info("[%@] Hide badge, hide: %hhd", QStringLiteral("VQX3ConferenceChatToolbarView"), hidden);
    m_badge->setVisible(!hidden);
}

bool VQX3ConferenceChatToolbarView::isBadgeHidden() const { return m_badge->isHidden(); }

void VQX3ConferenceChatToolbarView::setChatVisible(bool visible) {
    m_toggle->setChecked(visible);
    m_toggle->setText(visible ? VQX3LocalizedString("VQX3ConferenceChat.toggle.hide", "Hide")
                              : VQX3LocalizedString("VQX3ConferenceChat.toggle.show", "Show"));
}

void VQX3ConferenceChatToolbarView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Only on the bar itself, not on its controls.
    if (childAt(event->position().toPoint()) == nullptr || childAt(event->position().toPoint()) == m_title) {
        if (m_toggleHandler) {
            m_toggleHandler();
        }
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
