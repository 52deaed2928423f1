/*
 * Shows one row for another user's extension: its number and a button that opens its feature menu.
 * The menu controller supplies the menu and the button's face, and its handler has the row redraw
 * that face when the title item changes. When a menu choice needs more input, the controller asks
 * the Relay, which passes the request to this row to open the pop-up. The feature manager is
 * looked up through the session each time it is needed.
 */
#include "VQX3CallFeaturesForThirdPartyExtensionViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"
#include "VQX3CallFeaturesMenuController.h"
#include "VQX3CallFeaturesSession.h"
#include "VQX3EnhancedCallForwardingViewController.h"
#include "VQX3IncomingCallFeatureSet.h"
#include "VQX3IncomingCallFeaturesMenuDelegate.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QMenu>
#include <QPointer>

// The menu controller holds its delegate weakly; the view owns this relay.
class VQX3CallFeaturesForThirdPartyExtensionViewController::Relay : public VQX3IncomingCallFeaturesMenuDelegate {
public:
    explicit Relay(VQX3CallFeaturesForThirdPartyExtensionViewController* view) : m_view(view) {}
    // Returns false once the view is gone, and the completion is then not passed on.
    bool showCallForwardingPopupWithTitle(const QString& title,
                                          std::function<void(const QString&)> completion) override {
        return m_view && m_view->showCallForwardingPopupWithTitle(title, std::move(completion));
    }
    bool showEnhancedCallForwardingPopupForExtension(const QString& extension) override {
        if (!m_view) {
            return false;
        }
        m_view->showEnhancedCallForwardingPopupForExtension(extension);
        return true;
    }

private:
    // Becomes null when the view is destroyed, so the relay may be called even while someone else
    // still holds it.
    QPointer<VQX3CallFeaturesForThirdPartyExtensionViewController> m_view;
};

// The set must not be null here, because its extension is read to create the menu controller.
// Session, set and relay are initialised before the body, which needs all three for that call.
VQX3CallFeaturesForThirdPartyExtensionViewController::VQX3CallFeaturesForThirdPartyExtensionViewController(
    std::shared_ptr<VQX3CallFeaturesSession> session, std::shared_ptr<VQX3IncomingCallFeatureSet> set, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)), m_featureItem(std::move(set)),
      m_relay(std::make_shared<Relay>(this)) {
    setObjectName(VQX3AutomationOtherExtensionRowIdentifier);
    setFixedHeight(RowHeight);
    m_menuController =
        VQX3CallFeaturesMenuController::create(callFeatureManager(), m_featureItem->extension(), m_relay);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(36, 0, 8, 0);
    column->addLayout(row, 1);
    m_separatorLine = new QWidget(this);
    m_separatorLine->setFixedHeight(1);
    m_separatorLine->setAutoFillBackground(true);
    QPalette line = m_separatorLine->palette();
    line.setColor(QPalette::Window,
                  VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    m_separatorLine->setPalette(line);
    column->addWidget(m_separatorLine);
    QFont small = font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_extensionTextField = new VQX3TextLabel(QStringLiteral(""), this);
    // Needs the text field just made; it fills in both the visible number and the row's accessible
    // name.
    showExtension();
    m_extensionTextField->setFont(small);
    m_extensionTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    row->addWidget(m_extensionTextField, 1);
    // A pop-up button: its face is the menu's title item, the feature that is on.
    m_popupButton = new VQX3HoverButton(this);
    m_popupButton->setObjectName(VQX3AutomationOtherExtensionFeaturesButtonIdentifier);
    m_popupButton->setFont(small);
    m_popupButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_popupButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_popupButton->setEnabled(true);
    row->addWidget(m_popupButton);
    // The handler is stored in the controller and could be called after this row is destroyed; the
    // guarded pointer then makes it do nothing.
    QPointer<VQX3CallFeaturesForThirdPartyExtensionViewController> self(this);
    if (m_menuController) {
        m_menuController->setTitleItemChangedHandler([self] {
            if (self) {
                self->showTitleItem();
            }
        });
    }
    // Gives the button its first face; after this the handler above keeps it current.
    showTitleItem();
    connect(m_popupButton, &QAbstractButton::clicked, this, [this] {
        if (m_menuController) {
            // Opens the menu at the button's lower left corner: for a button 24 pixels high, the
            // local point (0, 24) turned into screen coordinates. popup returns at once and does
            // not wait for a choice.
            m_menuController->optionsMenu()->popup(m_popupButton->mapToGlobal(QPoint(0, m_popupButton->height())));
        }
    });
}

VQX3CallFeaturesForThirdPartyExtensionViewController::~VQX3CallFeaturesForThirdPartyExtensionViewController() = default;

// Gives null without a session, so callers have to allow for a missing manager.
std::shared_ptr<VQX3CallFeatureManager>
VQX3CallFeaturesForThirdPartyExtensionViewController::callFeatureManager() const {
    return m_session ? VQX3CallFeatureManager::ofSession(*m_session) : nullptr;
}

void VQX3CallFeaturesForThirdPartyExtensionViewController::setFeatureItem(
    std::shared_ptr<VQX3IncomingCallFeatureSet> set) {
    m_featureItem = std::move(set);
    showExtension();
}

// Accepts a missing set, unlike the constructor, and then treats the extension as a null string.
void VQX3CallFeaturesForThirdPartyExtensionViewController::showExtension() {
    const QString extension = m_featureItem ? m_featureItem->extension() : QString();
    m_extensionTextField->setText(extension.isNull() ? QStringLiteral("") : extension);
    setAccessibleName(extension);
}

// True means that the pop-up was shown, not that a destination was entered; the entry travels
// through the completion.
bool VQX3CallFeaturesForThirdPartyExtensionViewController::showCallForwardingPopupWithTitle(
    const QString& title, std::function<void(const QString&)> completion) {
    VQX3InputAlert alert(200, title, VQX3FeaturesManagerAlertIdentifier);
    alert.setTextToButtonVerticalSpacing(44);
    // Must be set before the alert is shown, so that the entry is checked as an address from the
    // start.
    alert.setValidationBlock([](const QString& value) { return VQX3NSString::isValidAddress(value); });
    auto manager = callFeatureManager();
    // Hands over the manager's last forwarding destination, or a null string when there is no
    // manager.
    alert.showInWindow(window(), manager ? manager->lastForwardedDestination() : QString(), std::move(completion));
    return true;
}

void VQX3CallFeaturesForThirdPartyExtensionViewController::showTitleItem() {
    if (!m_menuController) {
        return;
    }
    const QString title = m_menuController->placeholderTitle();
    // The arrow marks the button as a pop-up for the eye only: a title "Off" is drawn as "Off ▾",
    // while the accessible name stays "Off" so that a screen reader does not read the arrow.
    m_popupButton->setButtonTitle(title + QStringLiteral(" \u25be"));
    m_popupButton->setAccessibleName(title);
    const QImage image = VQX3ToolkitImages::imageNamed(m_menuController->placeholderImageName());
    m_popupButton->setNormalImage(image);
    // The same picture serves both states, so on hovering only the title's colour changes.
    m_popupButton->setHoverImage(image);
}

// Attaches the sheet to the row's top-level window, not to the narrow row itself, and fixes its
// size once showSheet has returned it.
void VQX3CallFeaturesForThirdPartyExtensionViewController::showEnhancedCallForwardingPopupForExtension(
    const QString& extension) {
    auto* dialog = VQX3EnhancedCallForwardingViewController::showSheet(callFeatureManager(), extension, window());
    dialog->setFixedSize(EnhancedCallForwardingWidth, EnhancedCallForwardingHeight);
}
