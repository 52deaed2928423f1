#include "VQX3CallFeaturesManagerViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
VQX3HoverButton* headerButton(const QString& title, const QString& name, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(name);
    button->setButtonTitle(title);
    button->setAccessibleName(title);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                   QStringLiteral("VQX3DefaultSmallFontSize")));
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    return button;
}
} // namespace

VQX3CallFeaturesManagerViewController::VQX3CallFeaturesManagerViewController(void*, QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setMinimumWidth(m_viewWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(HeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(8);
    auto* title = new VQX3TextLabel(VQX3LocalizedString("VQX3CallFeaturesManager.title", "Call Features"), header);
    title->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                  QStringLiteral("VQX3DefaultMediumFontSize")));
    title->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    row->addWidget(title, 1);
    m_attachButton = headerButton(VQX3LocalizedString("VQX3CallFeaturesManager.detach", "Detach"),
                                  QStringLiteral("VQX3AutomationFeaturesManagerAttachButton"), header);
    m_closeButton =
        headerButton(QStringLiteral("X"), QStringLiteral("VQX3AutomationFeaturesManagerCloseButton"), header);
    m_closeButton->setAccessibleName(VQX3LocalizedString("VQX3CallFeaturesManager.close", "Close"));
    row->addWidget(m_attachButton);
    row->addWidget(m_closeButton);
    column->addWidget(header);
    column->addWidget(new VQX3EmptyStateView(
                          VQX3LocalizedString("VQX3CallFeaturesManager.empty.title", "No call features"),
                          VQX3LocalizedString("VQX3CallFeaturesManager.empty.text", "Provisioned features appear here"),
                          this),
                      1);
    connect(m_attachButton, &QAbstractButton::clicked, this, [this] { toggleAttachedStateAction(); });
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeAction(); });
}

void VQX3CallFeaturesManagerViewController::setAttached(bool attached) {
    m_attached = attached;
    m_attachButton->setButtonTitle(attached ? VQX3LocalizedString("VQX3CallFeaturesManager.detach", "Detach")
                                            : VQX3LocalizedString("VQX3CallFeaturesManager.attach", "Attach"));
    m_attachButton->setAccessibleName(m_attachButton->buttonTitle());
}

void VQX3CallFeaturesManagerViewController::toggleAttachedStateAction() {
    NotificationCenter::defaultCenter().post(VQX3ToggleFeaturesManagerAttachedStateNotification);
    m_detachedViewRect = QRect();
    setAttached(!m_attached);
}

void VQX3CallFeaturesManagerViewController::closeAction() {
    NotificationCenter::defaultCenter().post(m_attached ? VQX3ToggleFeaturesManagerNotification
                                                        : VQX3CloseFeaturesManagerWindowNotification);
}

void VQX3CallFeaturesManagerViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerPanelBackgroundColor")));
    painter.fillRect(QRect(0, 0, width(), HeaderHeight),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    painter.fillRect(QRect(0, HeaderHeight, width(), 1),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    painter.fillRect(QRect(0, 0, 1, height()),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
}
