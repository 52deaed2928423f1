#include "VQX3ConfigurationMethodViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLabel>
#include <QVBoxLayout>

VQX3ConfigurationMethodViewController::VQX3ConfigurationMethodViewController(std::shared_ptr<VQXLClient> client,
                                                                             QWidget* parent)
    : QWidget(parent), m_client(client) {
    setObjectName(VQX3AutomationConfigurationMethodViewIdentifier);
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    m_description = new QLabel(this);
    m_description->setFont(font);
    m_description->setText(VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodLabel",
                                               "Using email address is the easiest\nway to setup Lorimel.\nChoose "
                                               "another configuration method\nonly if instructed by support team."));
    m_description->setStyleSheet(
        QStringLiteral("color: %1;").arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    m_automatic = new VQX3HoverButton(this);
    m_automatic->setObjectName(VQX3AutomationLoginAutomaticConfigurationButtonIdentifier);
    m_manual = new VQX3HoverButton(this);
    m_manual->setObjectName(VQX3AutomationLoginManualConfigurationButtonIdentifier);
    m_manual->setButtonTitle(VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodManual",
                                                 "Manually configure (Expert mode)"));
    for (VQX3HoverButton* button : {m_automatic, m_manual}) {
        button->setFont(font);
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
        button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        button->setHoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    }
    connect(m_automatic, &QAbstractButton::clicked, this,
            &VQX3ConfigurationMethodViewController::switchToOtherAutomaticConfiguration);
    connect(m_manual, &QAbstractButton::clicked, this,
            &VQX3ConfigurationMethodViewController::switchToManualConfiguration);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(m_description);
    layout->addWidget(m_automatic);
    layout->addWidget(m_manual);
    updateAutomaticConfigurationButtonTitle();
}

void VQX3ConfigurationMethodViewController::updateAutomaticConfigurationButtonTitle() {
    const auto client = m_client.lock();
    const int method = client ? client->configurationProcessManager()->configurationMethod() : 0;
    m_automatic->setButtonTitle(
        method == VQXLConfigurationProcessManager::MethodEmailAddress
            ? VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodWebAddress",
                                  "Use a web address")
            : VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodEmailAddress",
                                  "Use email address"));
}

void VQX3ConfigurationMethodViewController::switchToOtherAutomaticConfiguration() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("switchToOtherAutomaticConfiguration:"));
    const auto client = m_client.lock();
    const int current = client ? client->configurationProcessManager()->configurationMethod() : 0;
    const int method = current == VQXLConfigurationProcessManager::MethodEmailAddress
                           ? VQXLConfigurationProcessManager::MethodWebAddress
                           : VQXLConfigurationProcessManager::MethodEmailAddress;
    VQX3Log::debug("[%@] switching to and running '%lu' configuration method with the same input arguments.", ClassName,
                   static_cast<unsigned long>(method));
    switchTo(method);
}

void VQX3ConfigurationMethodViewController::switchToManualConfiguration() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("switchToManualConfiguration:"));
    VQX3Log::debug("[%@] switching to and running manual configuration method with the same input arguments.",
                   ClassName);
    switchTo(VQXLConfigurationProcessManager::MethodManual);
}

void VQX3ConfigurationMethodViewController::switchTo(int method) {
    if (const auto client = m_client.lock()) {
        const auto manager = client->configurationProcessManager();
        manager->setConfigurationMethod(method);
        manager->runWithArguments(manager->startingArguments());
    }
    if (m_closeHandler) {
        m_closeHandler();
    }
}
