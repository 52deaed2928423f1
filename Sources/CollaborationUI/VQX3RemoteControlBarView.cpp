#include "VQX3RemoteControlBarView.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {
QLabel* barLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* barButton(const QString& objectName, const QString& title, const QString& tooltip, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip.isEmpty() ? title : tooltip);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; padding: 0 6px; }"
                                         "QPushButton:disabled { color: #d9a0a0; }"));
    return button;
}
} // namespace

VQX3RemoteControlBarView::VQX3RemoteControlBarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationRemoteControlBarViewIdentifier);
    setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
}

void VQX3RemoteControlBarView::setContentView(QWidget* view) {
    if (m_content == view) {
        return;
    }
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
    }
    m_content = view;
    if (view) {
        view->setParent(this);
        layout()->addWidget(view);
        view->show();
    }
    adjustSize();
}

void VQX3RemoteControlBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD0, 0x34, 0x2C));
    painter.drawRoundedRect(rect(), 4, 4);
}

VQX3RemoteControlParticipantView::VQX3RemoteControlParticipantView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(barLabel(VQX3LocalizedString("VQX3RemoteControlIndicatorLabel", "REMOTE CONTROL"), this));
    m_pasteButton = barButton(
        VQX3AutomationRemoteControlBarViewPasteButtonIdentifier,
        VQX3LocalizedString("VQX3RemoteControlPasteButtonTitle", "Paste"),
        VQX3LocalizedString("VQX3RemoteControlPasteButtonTooltip", "Send copied text to the remote computer"), this);
    m_closeButton = barButton(VQX3AutomationRemoteControlBarViewCloseButtonIdentifier, QStringLiteral("\u2715"),
                              VQX3LocalizedString("VQX3RemoteControlCloseButtonTooltip", "End remote control"), this);
    row->addWidget(m_pasteButton);
    row->addWidget(m_closeButton);
}

VQX3RemoteControlObserverView::VQX3RemoteControlObserverView(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = barLabel(QString(), this);
    m_label->setObjectName(VQX3AutomationRemoteControlBarViewRemoteControlObserverLabelIdentifier);
    row->addWidget(m_label);
}

void VQX3RemoteControlObserverView::setParticipantName(const QString& name) {
    m_label->setText(VQX3LocalizedString("VQX3ParametrizedRemoteControlParticipantPresentingLabel", "%@ has Control")
                         .replace(QStringLiteral("%@"), name));
}
