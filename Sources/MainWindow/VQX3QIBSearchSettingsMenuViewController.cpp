#include "VQX3QIBSearchSettingsMenuViewController.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Localization.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>

VQX3QIBSearchSettingsMenuViewController::VQX3QIBSearchSettingsMenuViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_messagesLabel = new QLabel(VQX3LocalizedString("VQX3MainWindowController.tabBar.qib", "Messages"), this);
    layout->addWidget(m_messagesLabel);
    m_searchMessagesButton =
        new QCheckBox(VQX3LocalizedString("VQX3MainWindowController.tabBar.qib.search", "Search All Messages"), this);
    m_searchMessagesButton->setObjectName(SearchMessagesButtonIdentifier);
    m_searchMessagesButton->setAccessibleName(m_searchMessagesButton->text());
    layout->addWidget(m_searchMessagesButton);
}

void VQX3QIBSearchSettingsMenuViewController::paintEvent(QPaintEvent*) {
    // White with a light grey border of one point.
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QCheckBox* VQX3QIBSearchSettingsMenuViewController::searchMessagesButton() const { return m_searchMessagesButton; }
QLabel* VQX3QIBSearchSettingsMenuViewController::meaagesLabel() const { return m_messagesLabel; }
