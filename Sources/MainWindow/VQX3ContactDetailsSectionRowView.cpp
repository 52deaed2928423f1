#include "VQX3ContactDetailsSectionRowView.h"

#include "VQX3MainWindowImages.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ViewMargin = 8;
constexpr int Spacing = 5;
constexpr int EndpointLabelWidth = 75;
constexpr int ButtonSpacing = 12;
constexpr int EndpointFieldMargin = 1;
constexpr int SmallButton = 22;
constexpr int ActionButton = 24;
constexpr const char* NormalImageProperty = "normalImageName";
constexpr const char* HoverImageProperty = "hoverImageName";
constexpr const char* ProviderTypeProperty = "providerType";

QImage image(const QString& name) { return VQX3MainWindowImages::imageNamed(name); }

void setImages(VQX3HoverButton* button, const QString& normal, const QString& hover) {
    button->setProperty(NormalImageProperty, normal);
    button->setProperty(HoverImageProperty, hover);
    button->setNormalImage(image(normal));
    button->setHoverImage(image(hover));
}

void setToggleImages(VQX3ToggleButton* button, const QString& off, const QString& offHover, const QString& on,
                     const QString& onHover) {
    setImages(button, off, offHover);
    button->setAlternateNormalImage(image(on));
    button->setAlternateHoverImage(image(onHover));
}

} // namespace

VQX3ContactDetailsSectionRowView::VQX3ContactDetailsSectionRowView(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                                                   std::shared_ptr<VQX3VideoFeatureManager> videoGates,
                                                                   bool inEditMode, QWidget* parent)
    : QWidget(parent), m_audioGates(std::move(audioGates)), m_videoGates(std::move(videoGates)),
      m_inEditMode(inEditMode),
      m_endpoint(VQX3ContactEndpoint::Phone, false, QString(), QString(), false, false, false) {
    setObjectName(VQX3AutomationContactDetailsSectionRowViewIdentifier);
    setFixedHeight(RowHeight);
    setFocusPolicy(Qt::NoFocus);
    m_removeEndpointButton = new VQX3ToggleButton(this);
    m_defaultEndpointButton = new VQX3ToggleButton(this);
    m_endpointTypeLabel = new QLabel(this);
    m_showEndpointTypesButton = new VQX3HoverButton(this);
    m_endpointField = new VQX3ContactDetailsEditableFieldView(this);
    m_endpointField->setDelegate(this);
    m_actionFirstButton = new VQX3HoverButton(this);
    m_actionSecondButton = new VQX3HoverButton(this);

    // The tooltips of the call and video buttons explain a calling mode that disables them.
    const QPointer<VQX3ContactDetailsSectionRowView> weak(this);
    // Given as message blocks, so that the buttons keep their own names for screen readers.
    m_actionSecondButton->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                   "Video is disabled in the current mode");
    });
    m_actionSecondButton->setCustomTooltipConditionBlock([weak] {
        return weak && weak->m_delegate &&
               (weak->m_delegate->isSharedControlEnabled() || weak->m_delegate->isOtherPhoneActivated()) &&
               weak->m_endpointType == VQX3ContactEndpoint::Phone;
    });
    m_actionFirstButton->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    });
    m_actionFirstButton->setCustomTooltipConditionBlock([weak] {
        return weak && weak->m_delegate && weak->m_delegate->isSharedControlEnabled() &&
               !weak->m_delegate->isSharedControlConnectedToEndpoint() &&
               weak->m_endpointType == VQX3ContactEndpoint::Phone;
    });
    m_actionFirstButton->hide();
    m_actionSecondButton->hide();

    // The call and video buttons follow what can be started.
    m_videoGates->addObserver(
        this,
        [weak](const Notification&) {
            if (weak) {
                weak->updateVideoButtonState();
            }
        },
        VQX3NotificationVideoCallCanBeStarted);
    m_audioGates->addObserver(
        this,
        [weak](const Notification&) {
            if (weak) {
                weak->updateAudioButtonState();
            }
        },
        VQX3NotificationAudioCallCanBeStarted);
}

VQX3ContactDetailsSectionRowView::~VQX3ContactDetailsSectionRowView() {
    m_videoGates->removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
    m_audioGates->removeObserver(this, VQX3NotificationAudioCallCanBeStarted);
}

void VQX3ContactDetailsSectionRowView::configureWithEndpoint(const VQX3ContactEndpoint& endpoint, bool prefered) {
    m_endpoint = endpoint;
    m_prefered = prefered;
    m_endpointType = endpoint.endpointType();
    const bool addressEditable = endpoint.isAddressEditable();

    delete layout();
    configureEndpointButtons(endpoint, prefered, addressEditable);
    m_endpointField->setString(endpoint.address()); // a null address leaves the text
    m_endpointField->editable(m_inEditMode && addressEditable);
    m_endpointField->setMaxLength(AddressMaxLength);

    layoutEndpointRow();
    updateVideoButtonState();
    updateAudioButtonState();
}

void VQX3ContactDetailsSectionRowView::layoutEndpointRow() {
    auto* row = new QHBoxLayout(this);
    // The edit row ends a view margin from the edge; a view row ends with its last
    // button's spacing, or the address field's margin when it has none.
    row->setContentsMargins(ViewMargin, 0, m_inEditMode ? ViewMargin : 0, 0);
    row->setSpacing(0);
    row->addWidget(m_removeEndpointButton, 0, Qt::AlignVCenter);
    row->addSpacing(Spacing);
    m_actionFirstButton->hide();
    m_actionSecondButton->hide();
    m_actionFirstButton->disconnect(this);
    m_actionSecondButton->disconnect(this);
    m_actionFirstButton->setProperty(ProviderTypeProperty, QVariant());
    m_actionSecondButton->setProperty(ProviderTypeProperty, QVariant());
    if (m_inEditMode) {
        m_endpointTypeLabel->setFixedWidth(EndpointLabelWidth);
        row->addWidget(m_endpointTypeLabel, 0, Qt::AlignVCenter);
        row->addWidget(m_showEndpointTypesButton, 0, Qt::AlignVCenter);
        row->addSpacing(Spacing);
        row->addWidget(m_endpointField, 1, Qt::AlignVCenter);
        row->addWidget(m_defaultEndpointButton, 0, Qt::AlignVCenter);
    } else {
        // The type name above the address.
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 4, 0, 4);
        texts->setSpacing(0);
        texts->addWidget(m_endpointTypeLabel);
        texts->addWidget(m_endpointField);
        row->addLayout(texts, 1);
        row->addSpacing(EndpointFieldMargin);
        QList<VQX3HoverButton*> trailing;
        switch (m_endpointType) {
        case VQX3ContactEndpoint::Phone:
            setAction(m_actionFirstButton, QStringLiteral("contact-voice-n"), QStringLiteral("contact-voice-h"),
                      VQX3LocalizedString("VQX3ContactRow.callButton", "Call"),
                      &VQX3ContactDetailsSectionRowView::audioCall);
            setAction(m_actionSecondButton, QStringLiteral("contact-video-n"), QStringLiteral("contact-video-h"),
                      VQX3LocalizedString("VQX3ContactRow.videoButton", "Video"),
                      &VQX3ContactDetailsSectionRowView::videoCall);
            trailing = {m_actionFirstButton, m_actionSecondButton};
            break;
        case VQX3ContactEndpoint::Mail:
            setAction(m_actionSecondButton, QStringLiteral("contact-email-n"), QStringLiteral("contact-email-h"),
                      VQX3LocalizedString("VQX3ContactDetails.emailButton", "Email"),
                      &VQX3ContactDetailsSectionRowView::sendMail);
            trailing = {m_actionSecondButton};
            break;
        case VQX3ContactEndpoint::Messaging:
            setupMessagingButtons();
            // The first action's button at the right edge, the second's to its left.
            for (VQX3HoverButton* button : {m_actionSecondButton, m_actionFirstButton}) {
                if (button->property(ProviderTypeProperty).isValid()) {
                    trailing << button;
                }
            }
            break;
        default:
            break;
        }
        for (VQX3HoverButton* button : trailing) {
            button->setFixedSize(ActionButton, ActionButton);
            row->addWidget(button, 0, Qt::AlignVCenter);
            row->addSpacing(ButtonSpacing);
            button->show();
        }
    }
}

void VQX3ContactDetailsSectionRowView::configureEndpointButtons(const VQX3ContactEndpoint& endpoint, bool prefered,
                                                                bool addressEditable) {
    m_removeEndpointButton->setFixedSize(SmallButton, SmallButton);
    m_removeEndpointButton->setFocusPolicy(Qt::NoFocus);
    if (m_inEditMode) {
        setToggleImages(m_removeEndpointButton, QStringLiteral("contact-delete-n"), QStringLiteral("contact-delete-h"),
                        QStringLiteral("contact-delete-n"), QStringLiteral("contact-delete-h"));
        m_removeEndpointButton->setState(true);
        m_removeEndpointButton->setButtonTitle(QString());
        m_removeEndpointButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.remove", "Remove") +
                                                  QLatin1Char(' ') + endpoint.typeName());
        m_removeEndpointButton->setEnabled(addressEditable);
        m_removeEndpointButton->show();
    } else {
        // The preferred marker: shown on the preferred endpoint only, never pressed.
        setToggleImages(m_removeEndpointButton, QStringLiteral("contact-deselected-n"),
                        QStringLiteral("contact-deselected-h"), QStringLiteral("contact-selected-n"),
                        QStringLiteral("contact-selected-h"));
        m_removeEndpointButton->setState(prefered);
        m_removeEndpointButton->setAlternateDisabledMode(true);
        m_removeEndpointButton->setEnabled(false);
        m_removeEndpointButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.default", "Default"));
        // Hidden, its place kept: every row's texts start at the same edge.
        QSizePolicy keep = m_removeEndpointButton->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_removeEndpointButton->setSizePolicy(keep);
        m_removeEndpointButton->setVisible(prefered);
    }

    m_endpointTypeLabel->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                                QStringLiteral("VQX3DefaultFontSize")));
    QPalette colours = m_endpointTypeLabel->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_endpointTypeLabel->setPalette(colours);
    m_endpointTypeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_endpointTypeLabel->setTextFormat(Qt::PlainText);
    m_endpointTypeLabel->setText(endpoint.typeName().toUpper());

    m_showEndpointTypesButton->setFixedSize(SmallButton, SmallButton);
    // The expand picture; its alternate under the pointer and while the menu is open.
    setImages(m_showEndpointTypesButton, QStringLiteral("contact-expand-n"), QStringLiteral("contact-expand-h"));
    m_showEndpointTypesButton->setAlternateImage(image(QStringLiteral("contact-expand-h")));
    m_showEndpointTypesButton->setButtonTitle(QString());
    m_showEndpointTypesButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.type", "Type") +
                                                 QLatin1Char(' ') + endpoint.typeName());
    m_showEndpointTypesButton->setEnabled(endpoint.isTypeNameEditable());
    m_showEndpointTypesButton->setVisible(m_inEditMode);

    setToggleImages(m_defaultEndpointButton, QStringLiteral("contact-deselected-n"),
                    QStringLiteral("contact-deselected-h"), QStringLiteral("contact-selected-n"),
                    QStringLiteral("contact-selected-h"));
    m_defaultEndpointButton->setFixedSize(SmallButton, SmallButton);
    m_defaultEndpointButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.default", "Default"));
    m_defaultEndpointButton->setState(endpoint.isPrefered());
    m_defaultEndpointButton->setEnabled(endpoint.isPreferedFlagEditable());
    m_defaultEndpointButton->setVisible(m_inEditMode);

    // Targets: set once, whatever the configuration.
    m_removeEndpointButton->disconnect(this);
    m_showEndpointTypesButton->disconnect(this);
    m_defaultEndpointButton->disconnect(this);
    if (m_inEditMode) {
        connect(m_removeEndpointButton, &QAbstractButton::clicked, this,
                &VQX3ContactDetailsSectionRowView::removeEndpoint);
        connect(m_showEndpointTypesButton, &QAbstractButton::clicked, this,
                &VQX3ContactDetailsSectionRowView::showEndpointTypes);
        connect(m_defaultEndpointButton, &QAbstractButton::clicked, this,
                &VQX3ContactDetailsSectionRowView::makeEndpointDefault);
    }
}

void VQX3ContactDetailsSectionRowView::setAction(VQX3HoverButton* button, const QString& normal, const QString& hover,
                                                 const QString& title,
                                                 void (VQX3ContactDetailsSectionRowView::*action)()) {
    setImages(button, normal, hover);
    if (image(normal).isNull()) {
        // Without the picture the button says what it does.
        button->setButtonTitle(title);
        button->setFixedSize(QSize());
    }
    button->setAccessibleName(title);
    button->setAccessibleDescription(m_endpoint.address());
    connect(button, &QAbstractButton::clicked, this, action);
}

void VQX3ContactDetailsSectionRowView::setupMessagingButtons() {
    const QList<unsigned> actions =
        m_delegate ? m_delegate->messagingActionsForContactAddress(m_endpoint.address()) : QList<unsigned>();
    const auto apply = [this](VQX3HoverButton* button, unsigned action) {
        if (action == CloudConversation) {
            setAction(button, QStringLiteral("contact-message-cloud-n"), QStringLiteral("contact-message-cloud-h"),
                      VQX3LocalizedString("VQX3ContactDetails.cloudMessageButton", "Cloud message"),
                      &VQX3ContactDetailsSectionRowView::startCloudConversation);
        } else {
            setAction(button, QStringLiteral("contact-message-n"), QStringLiteral("contact-message-h"),
                      VQX3LocalizedString("VQX3ContactRow.imButton", "Message"),
                      &VQX3ContactDetailsSectionRowView::startQIBConversation);
        }
        button->setProperty(ProviderTypeProperty, action == CloudConversation ? 1 : 0);
    };
    if (!actions.isEmpty()) {
        apply(m_actionFirstButton, actions.first());
        if (actions.size() == 1) {
            // A single way to message shows the plain message picture, also under the pointer.
            setImages(m_actionFirstButton, QStringLiteral("contact-message-n"), QStringLiteral("contact-message-n"));
        }
    }
    if (actions.size() >= 2) {
        apply(m_actionSecondButton, actions.at(1));
    }
}

QString VQX3ContactDetailsSectionRowView::actionImageName(const VQX3HoverButton* button, bool hover) const {
    return button ? button->property(hover ? HoverImageProperty : NormalImageProperty).toString() : QString();
}

int VQX3ContactDetailsSectionRowView::providerTypeOfButton(const VQX3HoverButton* button) const {
    const QVariant type = button ? button->property(ProviderTypeProperty) : QVariant();
    return type.isValid() ? type.toInt() : -1;
}

void VQX3ContactDetailsSectionRowView::updateAudioButtonState() {
    if (m_endpointType != VQX3ContactEndpoint::Phone || m_inEditMode) {
        return;
    }
    m_actionFirstButton->setHidden(!m_delegate || !m_delegate->isCallingAllowed());
    m_actionFirstButton->setEnabled(m_audioGates->audioCallCanBeStarted() && !isPhoneEndpointPrivate());
}

void VQX3ContactDetailsSectionRowView::updateVideoButtonState() {
    if (m_endpointType != VQX3ContactEndpoint::Phone || m_inEditMode) {
        return;
    }
    m_actionSecondButton->setHidden(!m_delegate || !m_delegate->isCallingAllowed());
    m_actionSecondButton->setEnabled(m_videoGates->videoCallCanBeStarted() && !isPhoneEndpointPrivate());
}

bool VQX3ContactDetailsSectionRowView::keyNavigationEnabled() const {
    return m_endpointField->inputTextField()->isEnabled();
}

QWidget* VQX3ContactDetailsSectionRowView::firstKeyView() const { return m_endpointField->inputTextField(); }

void VQX3ContactDetailsSectionRowView::setNextKeyNavigatableObject(VQX3ContactDetailsSectionRowView* next) {
    m_next = next;
    if (next) {
        QWidget::setTabOrder(firstKeyView(), next->firstKeyView());
    }
}

void VQX3ContactDetailsSectionRowView::didchangedValueInField() {
    m_endpoint.setAddress(m_endpointField->stringValue());
    if (m_delegate) {
        m_delegate->contactDetailsSectionRowDidChangeSectionField(this);
    }
}

void VQX3ContactDetailsSectionRowView::removeEndpoint() {
    if (m_delegate) {
        m_delegate->contactDetailsSectionRowDidClickRemoveEndpoint(this);
    }
}

void VQX3ContactDetailsSectionRowView::showEndpointTypes() {
    if (m_delegate) {
        m_delegate->contactDetailsSectionRowDidClickShowEndpointType(this);
    }
}

void VQX3ContactDetailsSectionRowView::makeEndpointDefault() {
    if (m_delegate) {
        m_delegate->contactDetailsSectionRowDidClickMakeDefault(this);
    }
}

void VQX3ContactDetailsSectionRowView::audioCall() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("audioCall:"));
    if (m_actionDelegate) {
        m_actionDelegate->contactDetailsSectionRowDidClickAudioButtonWithAddress(this, m_endpoint.address());
    }
}

void VQX3ContactDetailsSectionRowView::videoCall() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("videoCall:"));
    if (m_actionDelegate) {
        m_actionDelegate->contactDetailsSectionRowDidClickVideoButtonWithAddress(this, m_endpoint.address());
    }
}

void VQX3ContactDetailsSectionRowView::sendMail() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("sendMail:"));
    if (m_actionDelegate) {
        m_actionDelegate->contactDetailsSectionRowDidClickEmailButtonWithAddress(this, m_endpoint.address());
    }
}

void VQX3ContactDetailsSectionRowView::startQIBConversation() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startQIBConversation:"));
    if (m_actionDelegate) {
        m_actionDelegate->contactDetailsSectionRowDidClickMessagingButtonWithAddress(this, m_endpoint.address(), 0);
    }
}

void VQX3ContactDetailsSectionRowView::startCloudConversation() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startCloudConversation:"));
    if (m_actionDelegate) {
        m_actionDelegate->contactDetailsSectionRowDidClickMessagingButtonWithAddress(this, m_endpoint.address(), 1);
    }
}
