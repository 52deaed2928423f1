#include "VQX3RemoteControlPresenterView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Platform/Foundation/Localization.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
QString format() {
    return VQX3LocalizedString("VQX3ParametrizedRemoteControlParticipantPresentingLabel", "%@ has Control");
}
} // namespace

VQX3RemoteControlPresenterView::VQX3RemoteControlPresenterView(QWidget* parent) : QWidget(parent) {
    setMaximumWidth(MaximumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(11);
    m_label = new QLabel(this);
    m_label->setObjectName(VQX3AutomationRemoteControlPresenterLabelIdentifier);
    m_label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                    QStringLiteral("VQX3MenuItemFontSize")));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                               .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    row->addWidget(m_label, 1);
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(VQX3AutomationRemoteControlPresenterCloseButtonIdentifier);
    const QString takeBack = VQX3LocalizedString("VQX3RemoteControl.takeBack", "Take back control");
    m_closeButton->setAccessibleName(takeBack);
    m_closeButton->setToolTip(takeBack);
    m_closeButton->setFlat(true);
    m_closeButton->setFixedWidth(16);
    m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("remote_control_bar_close_normal"))),
                   QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("remote_control_bar_close_hover"))),
                   QIcon::Active);
    m_closeButton->setIcon(icon);
    m_closeButton->setIconSize(QSize(16, 18));
    row->addWidget(m_closeButton);
}

int VQX3RemoteControlPresenterView::maxParticipantNameWidth() const {
    return LabelRoom - QFontMetrics(m_label->font()).horizontalAdvance(QString(format()).remove(QStringLiteral("%@")));
}

void VQX3RemoteControlPresenterView::setParticipantName(const QString& name) {
    if (name.isNull()) {
        return;
    }
    const QString shortened =
        QFontMetrics(m_label->font()).elidedText(name, Qt::ElideRight, std::max(0, maxParticipantNameWidth()));
    m_label->setText(QString(format()).replace(QStringLiteral("%@"), shortened));
}
