#include "VQX3QIBSearchSettingsMenuViewController.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Localization.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>

VQX3QIBSearchSettingsMenuViewController::VQX3QIBSearchSettingsMenuViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(palette);
    setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; }")
                      .arg(VQX3AutomationQIBSearchSettingsMenuViewControllerIdentifier,
                           VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")).name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    m_messagesLabel = new QLabel(VQX3LocalizedString("VQX3MainWindowController.tabBar.qib", "Messages"), this);
    layout->addWidget(m_messagesLabel);
    // An on/off switch: a check box to screen readers, toggled with Space.
    m_searchMessagesButton =
        new QCheckBox(VQX3LocalizedString("VQX3MainWindowController.tabBar.qib.search", "Search All Messages"), this);
    m_searchMessagesButton->setObjectName(SearchMessagesButtonIdentifier);
    m_searchMessagesButton->setAccessibleName(m_searchMessagesButton->text());
    layout->addWidget(m_searchMessagesButton);
}

QCheckBox* VQX3QIBSearchSettingsMenuViewController::searchMessagesButton() const { return m_searchMessagesButton; }
QLabel* VQX3QIBSearchSettingsMenuViewController::meaagesLabel() const { return m_messagesLabel; }
