#include "VQX3LoginTooltipPopupViewController.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include "Platform/Foundation/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

VQX3LoginTooltipPopupViewController::VQX3LoginTooltipPopupViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationLoginTooltipPopupViewIdentifier);
    m_description = new QLabel(this);
    m_description->setObjectName(VQX3AutomationLoginTooltipPopupDescriptionTextFieldIdentifier);
    m_description->setWordWrap(true);
    m_description->setFixedWidth(260);
    m_description->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                          QStringLiteral("VQX3DefaultMediumFontSize")));
    m_description->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                     .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    m_description->setText(VQX3LocalizedString("VQX3LoginConfigurationWindowController.error.timeout.emailError.info",
                                               "Automatic configuration by email may not work for everyone. Tap the "
                                               "gear icon for other ways to configure Lorimel or contact your support "
                                               "team for instructions."));
    m_description->setAccessibleName(m_description->text());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_description);
    adjustSize();
}
