#include "VQX3ConfigurationMethodViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationProcessManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString methodChooserButtonStyle() {
    return QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 6px 10px;"
                          " text-align: left; }"
                          "QPushButton:hover { color: %2; background: %3; border-radius: 4px; }")
        .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name(),
             VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
             VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name());
}

} // namespace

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
    m_automatic = new QPushButton(this);
    m_automatic->setObjectName(VQX3AutomationLoginAutomaticConfigurationButtonIdentifier);
    m_manual = new QPushButton(this);
    m_manual->setObjectName(VQX3AutomationLoginManualConfigurationButtonIdentifier);
    m_manual->setText(VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodManual",
                                          "Manually configure (Expert mode)"));
    m_manual->setAccessibleName(m_manual->text());
    for (QPushButton* button : {m_automatic, m_manual}) {
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(methodChooserButtonStyle());
    }
    connect(m_automatic, &QPushButton::clicked, this,
            &VQX3ConfigurationMethodViewController::switchToOtherAutomaticConfiguration);
    connect(m_manual, &QPushButton::clicked, this, &VQX3ConfigurationMethodViewController::switchToManualConfiguration);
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
    m_automatic->setText(
        method == VQXLConfigurationProcessManager::MethodEmailAddress
            ? VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodWebAddress",
                                  "Use a web address")
            : VQX3LocalizedString("VQX3ConfigurationMethodViewController.configurationMethodEmailAddress",
                                  "Use email address"));
    m_automatic->setAccessibleName(m_automatic->text());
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
