#include "VQX3RazuRuGuestModeClientMainViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>

VQX3RazuRuGuestModeClientMainViewController::VQX3RazuRuGuestModeClientMainViewController(QWidget* parent)
    : VQX3ClientMainViewController(parent) {
    setupPortalLoginButton();
}

VQX3RazuRuGuestModeClientMainViewController::~VQX3RazuRuGuestModeClientMainViewController() {
    if (m_portalButton) {
        m_portalButton->disconnect(this);
    }
}

void VQX3RazuRuGuestModeClientMainViewController::setupPortalLoginButton() {
    m_portalButton = new VQX3ToggleButton(titleBarView());
    m_portalButton->setObjectName(VQX3AutomationMainWindowSignInButtonIdentifier);
    const QString title = VQX3LocalizedString("VQX3MainWindowController.logInButton", "Sign In");
    m_portalButton->setButtonTitle(title);
    m_portalButton->setAccessibleName(title);
    m_portalButton->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_portalButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    m_portalButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_portalButton->setButtonType(5);
    connect(m_portalButton, &QAbstractButton::clicked, this, [this] { startInteractiveConfiguration(); });
    // Left of the settings button, centred on it.
    QHBoxLayout* row = titleButtonsLayout();
    row->insertWidget(row->indexOf(settingsButton()), m_portalButton, 0, Qt::AlignVCenter);
}

void VQX3RazuRuGuestModeClientMainViewController::startInteractiveConfiguration() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("startInteractiveConfiguration"), QStringLiteral("portal button"));
    VQX3MainWindowHosts::session().signOutAndReconfigure(ConfigurationMethod);
}
