/*
 * Shows the bar with the back button and turns a click on it into a request to the delegate, which
 * does the actual closing.
 */
#include "VQX3CallLogDetailsToolbarViewController.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHBoxLayout>

VQX3CallLogDetailsToolbarViewController::VQX3CallLogDetailsToolbarViewController(
    VQX3CallLogDetailsToolbarDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationCallLogDetailsToolbarViewControllerIdentifier);
    // A plain child widget does not paint a background of its own, so the grey set in the palette
    // shows only with this flag.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    setPalette(background);
    setFixedHeight(34);
    m_backButton = new VQX3HoverButton(this);
    m_backButton->setObjectName(VQX3AutomationCallLogDetailsBackButtonIdentifier);
    m_backButton->setButtonTitle(VQX3LocalizedString("VQX3CallLogDetailsBack", "< History"));
    m_backButton->setAccessibleName(VQX3LocalizedString("VQX3CallLogDetailsBack.accessibility", "Back to history"));
    m_backButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_backButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_backButton->setMinimumSize(80, 24);
    // The lambda has the bar as its context object, so the connection ends when the bar is
    // destroyed.
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(m_backButton);
    // The stretch takes the spare width, which keeps the button at the left edge.
    row->addStretch(1);
}

void VQX3CallLogDetailsToolbarViewController::backButtonAction() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("backButtonAction:"));
    // Without a delegate the click is logged and nothing else happens.
    if (m_delegate) {
        m_delegate->closeCallLogDetails();
    }
}
