#include "VQX3EmptyStateView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QPainter>
#include <QVBoxLayout>

VQX3EmptyStateView::VQX3EmptyStateView(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    column->addStretch(1);
    m_title = new VQX3TextLabel(title, this);
    m_title->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3Header2FontSize")));
    m_title->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_title->setAlignment(Qt::AlignCenter);
    m_subtitle = new VQX3TextLabel(subtitle, this);
    m_subtitle->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_subtitle->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setVisible(!subtitle.isEmpty());
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
    column->addStretch(1);
    setMinimumHeight(60);
}

QString VQX3EmptyStateView::title() const { return m_title->text(); }
QString VQX3EmptyStateView::subtitle() const { return m_subtitle->text(); }

void VQX3EmptyStateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
}
