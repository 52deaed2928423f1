/*
 * Builds the stacked address sections for one party of a call history entry and forwards button
 * clicks to a delegate. The controller's constructor gathers phone, e-mail and messaging endpoints
 * and hands each list to addSection, which creates one row widget per endpoint. A row decides from
 * the endpoint type which buttons exist, and addSection connects just those that are not null.
 * Clicks go out as an address string, so the delegate needs no access to the row. The delegate is
 * already called while the controller is being constructed. The contact groups are worked out
 * separately and can be refreshed later.
 */
#include "VQX3CallLogEndpointsViewController.h"

#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogMessaging.h"

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Edits a copy of the widget's own palette and sets it back, so roles coloured by an earlier call
// survive: the section header is passed in twice, for Window and then for WindowText. A Window
// colour shows on these widgets only because the callers also turn on autoFillBackground.
void colour(QWidget* view, QPalette::ColorRole role, const QString& key) {
    QPalette palette = view->palette();
    palette.setColor(role, VQX3ColorExtension::colorForKeyPath(key));
    view->setPalette(palette);
}

} // namespace

// Lays out type, address, mark and buttons from left to right. Only the buttons that suit the
// endpoint type are created; the other button pointers stay null, and addSection relies on that to
// tell which signals to connect. The endpoint is copied into the row, so the list it came from may
// go away.
VQX3CallLogEndpointRowView::VQX3CallLogEndpointRowView(const VQX3ContactEndpoint& endpoint, bool prefered,
                                                       QWidget* parent)
    : QWidget(parent), m_endpoint(endpoint), m_prefered(prefered) {
    setObjectName(VQX3AutomationCallLogEndpointRowViewIdentifier);
    setAutoFillBackground(true);
    colour(this, QPalette::Window, QStringLiteral("VQX3White"));
    setFixedHeight(38);
    auto* type = new QLabel(endpoint.typeName(), this);
    type->setObjectName(VQX3AutomationCallLogsEndpointTypeIdentifier);
    type->setFixedWidth(64);
    type->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultMediumFontSize")));
    colour(type, QPalette::WindowText, QStringLiteral("VQX3MidGray"));
    m_addressLabel = new QLabel(endpoint.address(), this);
    m_addressLabel->setObjectName(VQX3AutomationCallLogsEndpointAddressIdentifier);
    m_addressLabel->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    colour(m_addressLabel, QPalette::WindowText, QStringLiteral("VQX3BlueGray"));
    m_removeEndpointButton = new VQX3ToggleButton(this);
    m_removeEndpointButton->setObjectName(VQX3AutomationCallLogsEndpointMarkIdentifier);
    m_removeEndpointButton->setAccessibleName(VQX3LocalizedString("VQX3CallLogEndpoint.mark", "Address of the call"));
    m_removeEndpointButton->setFixedSize(16, 16);
    // Without a focus policy the mark stays out of the tab order and a click on it does not take
    // keyboard focus.
    m_removeEndpointButton->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(type);
    // The stretch factor of 1 gives all spare width to the address, which keeps the mark and the
    // buttons at the right edge whatever the address length.
    row->addWidget(m_addressLabel, 1);
    row->addWidget(m_removeEndpointButton);
    // A phone endpoint gets two buttons, a mail endpoint one, and every other type falls through
    // to the message button. A new endpoint type would therefore show as a messaging row unless it
    // gets a branch here.
    if (endpoint.endpointType() == VQX3ContactEndpoint::Phone) {
        m_audioButton = makeButton(VQX3LocalizedString("VQX3CallLogEndpoint.call", "Call"),
                                   VQX3AutomationCallLogsEndpointAudioButtonIdentifier,
                                   VQX3LocalizedString("VQX3CallLogEndpoint.call.accessibility", "Call this number"));
        m_videoButton =
            makeButton(VQX3LocalizedString("VQX3CallLogEndpoint.video", "Video"),
                       VQX3AutomationCallLogsEndpointVideoButtonIdentifier,
                       VQX3LocalizedString("VQX3CallLogEndpoint.video.accessibility", "Video call this number"));
        row->addWidget(m_audioButton);
        row->addWidget(m_videoButton);
    } else if (endpoint.endpointType() == VQX3ContactEndpoint::Mail) {
        m_emailButton = makeButton(VQX3LocalizedString("VQX3CallLogEndpoint.email", "E-mail"),
                                   VQX3AutomationCallLogsEndpointEmailButtonIdentifier,
                                   VQX3LocalizedString("VQX3CallLogEndpoint.email.accessibility", "Write an e-mail"));
        row->addWidget(m_emailButton);
    } else {
        m_messageButton =
            makeButton(VQX3LocalizedString("VQX3CallLogEndpoint.message", "Message"),
                       VQX3AutomationCallLogsEndpointMessageButtonIdentifier,
                       VQX3LocalizedString("VQX3CallLogEndpoint.message.accessibility", "Send a message"));
        // Availability is read once, when the row is built; this class does not update the button
        // afterwards.
        m_messageButton->setEnabled(VQX3CallLogMessaging::isMessagingAvailable());
        row->addWidget(m_messageButton);
    }
}

// The button is a child of the row, which deletes it, but it is not yet in the layout: the caller
// has to add it.
VQX3HoverButton* VQX3CallLogEndpointRowView::makeButton(const QString& title, const QString& automationId,
                                                        const QString& accessibleName) {
    auto* button = new VQX3HoverButton(this);
    button->setButtonTitle(title);
    button->setObjectName(automationId);
    button->setAccessibleName(accessibleName);
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    button->setMinimumSize(48, 22);
    return button;
}

// The order matters: the column layout must exist before the first addSection call, because that
// method adds to layout(). The body reads m_contact and m_item, since the parameters have been
// moved from by then. The delegate receives calls before this constructor returns, so it cannot
// yet hold a pointer to this object when they arrive.
VQX3CallLogEndpointsViewController::VQX3CallLogEndpointsViewController(
    std::shared_ptr<VQX3Contact> contact, VQX3CallLogItemPtr item, VQX3CallLogEndpointsViewControllerDelegate* delegate,
    QWidget* parent)
    : QWidget(parent), m_contact(std::move(contact)), m_item(std::move(item)), m_delegate(delegate) {
    setObjectName(VQX3AutomationCallLogEndpointsViewControllerIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Rows and headers paint their own background, so the one-pixel gap shows up as a thin line
    // between them.
    column->setSpacing(1);
    const auto calls = callEndpointsForContact(m_contact, m_item);
    // The delegate chooses from the same list that is shown below, so its answer can be matched to
    // a row by comparison. With no delegate, no row is preferred.
    const auto prefered = m_delegate ? m_delegate->didRequestPreferedEndpointFromEndpoints(calls) : std::nullopt;
    addSection(VQX3LocalizedString("VQX3ContactDetails.phoneSection", "Phone"), calls, prefered);
    if (m_contact) {
        addSection(VQX3LocalizedString("VQX3ContactDetails.emailSection", "E-mail"), m_contact->mailEndpoints(),
                   std::nullopt);
        QList<VQX3ContactEndpoint> messaging;
        // Messaging addresses arrive as plain strings and are wrapped as Messaging endpoints, so
        // that the same row class can show them and give them the message button.
        for (const QString& address : VQX3CallLogMessaging::messagingAddressesForContact(m_contact)) {
            messaging.append(VQX3ContactEndpoint(VQX3ContactEndpoint::Messaging, false,
                                                 VQX3LocalizedString("VQX3ContactDetails.imType", "Chat"), address,
                                                 false, false, false));
        }
        addSection(VQX3LocalizedString("VQX3ContactDetails.messagingSection", "Messaging"), messaging, std::nullopt);
    }
    refreshContactGroups();
}

VQX3CallLogEndpointsViewController::~VQX3CallLogEndpointsViewController() = default;

// Falls back in steps: the contact's own call endpoints, then the entry's number, then an empty
// list. A contact without call endpoints still gets a row: if the entry's number is 1001, the
// result is a single Phone endpoint for 1001. A null contact or a null item is accepted.
QList<VQX3ContactEndpoint>
VQX3CallLogEndpointsViewController::callEndpointsForContact(const std::shared_ptr<VQX3Contact>& contact,
                                                            const VQX3CallLogItemPtr& item) {
    if (contact) {
        const auto endpoints = contact->callEndpoints();
        if (!endpoints.isEmpty()) {
            return endpoints;
        }
    }
    if (!item || item->remoteNumber().isEmpty()) {
        return {};
    }
    return {VQX3ContactEndpoint(VQX3ContactEndpoint::Phone, true,
                                VQX3ContactEndpoint::defaultTypeNameForEndpointType(VQX3ContactEndpoint::Phone),
                                item->remoteNumber(), false, false, false)};
}

// Adds a header and one row per endpoint to the end of the column, so the order of the calls is
// the order on screen. An empty list adds nothing, which avoids a header with no rows under it.
void VQX3CallLogEndpointsViewController::addSection(const QString& title, const QList<VQX3ContactEndpoint>& endpoints,
                                                    const std::optional<VQX3ContactEndpoint>& prefered) {
    if (endpoints.isEmpty()) {
        return;
    }
    auto* header = new QLabel(title, this);
    header->setObjectName(VQX3AutomationCallLogEndpointSectionTitleIdentifier);
    header->setContentsMargins(14, 4, 14, 4);
    header->setAutoFillBackground(true);
    colour(header, QPalette::Window, QStringLiteral("VQX3White"));
    colour(header, QPalette::WindowText, QStringLiteral("VQX3DarkGrey"));
    header->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultMediumFontSize")));
    layout()->addWidget(header);
    for (const auto& endpoint : endpoints) {
        // Preference is decided by equality, not by position, so if the list holds two equal
        // endpoints both rows are marked as preferred.
        auto* row = new VQX3CallLogEndpointRowView(endpoint, prefered && *prefered == endpoint, this);
        // The click handlers run long after this loop has ended, so they capture a copy of the
        // address and not the loop's reference.
        const QString address = endpoint.address();
        if (auto* button = row->audioButton()) {
            // Passing this as the context object makes Qt drop the connection when the controller
            // is destroyed, so the captured pointer is not used after that. The other three
            // connections work the same way.
            connect(button, &QAbstractButton::clicked, this, [this, address] {
                if (m_delegate) {
                    m_delegate->didClickedAudioButtonWithAddress(address);
                }
            });
        }
        if (auto* button = row->videoButton()) {
            connect(button, &QAbstractButton::clicked, this, [this, address] {
                if (m_delegate) {
                    m_delegate->didClickedVideoButtonWithAddress(address);
                }
            });
        }
        if (auto* button = row->messageButton()) {
            connect(button, &QAbstractButton::clicked, this, [this, address] {
                if (m_delegate) {
                    m_delegate->didClickMessagingButtonWithAddress(address, 0);
                }
            });
        }
        if (auto* button = row->emailButton()) {
            connect(button, &QAbstractButton::clicked, this, [this, address] {
                if (m_delegate) {
                    m_delegate->didClickedEmailButtonWithAddress(address);
                }
            });
        }
        layout()->addWidget(row);
        m_rows.append(row);
        // The delegate is told last, when the row is connected, placed in the layout and listed in
        // m_rows, so it receives a finished row.
        if (m_delegate) {
            m_delegate->didCreateContactDetailsSectionRowView(row);
        }
    }
}

// Takes a snapshot of the groups on offer; call it again after group membership changes. The list
// is cleared before the early return, so a missing manager or contact leaves it empty instead of
// stale.
void VQX3CallLogEndpointsViewController::refreshContactGroups() {
    m_contactGroupsToAdd.clear();
    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    if (!contacts || !m_contact) {
        return;
    }
    for (const auto& group : contacts->contactGroupManager().contactGroups()) {
        if (group && group->canAddContact() && !group->containsContact(m_contact)) {
            m_contactGroupsToAdd.append(group);
        }
    }
}
