/*
 * Turns a contact or a contact group into the plain values its row's buttons are drawn from:
 * flags, tooltips and image names. Control runs in two steps: the gates are first gathered from
 * the session's managers into an environment struct, then the state builders combine that struct
 * with the contact or group and never go back to the managers. The only state kept between calls
 * is the replaceable environment provider, which takes precedence over the session. Missing
 * managers and null contacts are tolerated and leave the structs' declared defaults in place.
 */
#include "VQX3ContactRowState.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"

namespace {

// Returns a reference to the one stored function, so what setProvider assigns here is what of()
// tests and calls. Being a function-local static, it is constructed on first use and does not
// depend on initialization order between source files.
VQX3ContactRowEnvironment::Provider& provider() {
    static SharedSlot<VQX3ContactRowEnvironment::Provider> p;
    return *p;
}

} // namespace

void VQX3ContactRowEnvironment::setProvider(Provider p) { provider() = std::move(p); }

VQX3ContactRowEnvironment VQX3ContactRowEnvironment::of(VQX3MainWindowSession* session) {
    // An installed provider wins outright and the session is not looked at. An empty std::function
    // tests false, which is how setting an empty one brings back the reading below.
    if (provider()) {
        return provider()();
    }
    // Starts from the defaults in the struct, and a value whose manager is absent keeps its
    // default. Those defaults differ: calling, video, favorites and sharedControlConnected start
    // true, the messaging flags false.
    VQX3ContactRowEnvironment e;
    // A row that no list hands a session (one without a data provider) reads the gates
    // as for no signed-in user.
    const auto& audio = session ? session->audioFeatureManager() : VQX3AudioFeatureManager::withoutSession();
    e.audioCallCanBeStarted = audio.audioCallCanBeStarted();
    e.audioConferenceCanBeStarted = audio.audioConferenceCallCanBeStarted();
    e.sharedControlEnabled = audio.isSharedControlEnabled();
    e.otherPhoneActivated = audio.isOtherPhoneActivated();
    // Without a session just the four audio values above have been read; video, for example, stays
    // true. Everything below dereferences the session, so this return has to come first.
    if (!session) {
        return e;
    }
    e.videoCallCanBeStarted = session->videoFeatureManager().videoCallCanBeStarted();
    if (auto calls = session->callSessionManager()) {
        e.callingAllowed = calls->isCallingAllowed();
    }
    // The connection manager may be null, and both lookups through it check for that. Then
    // sharedControlConnected stays true and both messaging flags stay false.
    auto connection = session->connectionManager();
    if (auto sharedControl = connection ? connection->sharedControlManager() : nullptr) {
        e.sharedControlConnected = sharedControl->isConnectedToEndpoint();
    }
    if (auto messaging = connection ? connection->messagingManager() : nullptr) {
        e.messagingAvailable = messaging->isMessagingAvailable();
        e.groupMessagingServiceAvailable = messaging->serviceAvailableForProviderType(0);
    }
    auto client = session->client();
    auto data =
        client && client->configurationManager() ? client->configurationManager()->configurationData() : nullptr;
    e.anyMessagingProviderEnabled =
        data && VQX3VQXLXSDConfigurationDataExtensions::isAnyMessagingProviderEnabled(*data);
    if (auto contacts = session->contactsManager()) {
        e.favoritesAllowed = contacts->isFavoriteContactsAllowed();
    }
    return e;
}

// Builds the text from the preferred endpoint. With type name "Work" and address "4021" as the
// sole endpoint the result is "Work 4021"; with a second endpoint the hint follows on a new line.
// A null contact, or no preferred endpoint, gives an empty string.
QString VQX3ContactRowState::callEndpointsText(const VQX3ContactPtr& contact) {
    if (!contact) {
        return {};
    }
    const auto endpoints = contact->callEndpoints();
    const auto preferred = VQX3ContactAddresses::findPreferedEndpoint(endpoints);
    if (!preferred) {
        return {};
    }
    const QString endpoint = cocoaFormat(QStringLiteral("%@ %@"), preferred->typeName(), preferred->address());
    // The count includes the preferred endpoint itself, so two is the smallest size at which there
    // is another address to hint at.
    if (endpoints.size() < 2) {
        return endpoint;
    }
    return cocoaFormat(
        QStringLiteral("%@\n%@"), endpoint,
        VQX3LocalizedString("VQX3ContactRow.rightClickForOtherAddresses.tooltip", "Right click for other addresses"));
}

// Visibility and enabling are worked out separately: the four quick-action buttons show under the
// pointer only, while their enabled flags ignore hovering. A row at rest can therefore have
// callEnabled true with callVisible false. A null contact returns the default state, with
// everything hidden and disabled.
VQX3ContactRowState VQX3ContactRowState::forContact(const VQX3ContactPtr& contact, const VQX3ContactRowEnvironment& e,
                                                    bool hovered, bool favoriteEditable, bool canAdd) {
    VQX3ContactRowState s;
    if (!contact) {
        return s;
    }
    const bool hasEndpoint = !contact->callEndpoints().isEmpty();
    const QString messagingAddress = contact->defaultMessagingAddress();
    s.callVisible = hovered && e.callingAllowed;
    s.videoVisible = hovered && e.callingAllowed;
    s.imVisible = hovered && e.anyMessagingProviderEnabled;
    s.moreVisible = hovered;
    s.callEnabled = e.audioCallCanBeStarted && hasEndpoint;
    s.videoEnabled = e.videoCallCanBeStarted && hasEndpoint;
    s.imEnabled = e.messagingAvailable && !messagingAddress.isEmpty();

    const QString callText = callEndpointsText(contact);
    // The two call tooltips share the endpoint text but are replaced under different conditions.
    // Video gives way as soon as shared control or the other phone is on; audio gives way only
    // when shared control is on and not connected. With shared control on and connected, video
    // shows the disabled message and audio still shows the endpoint.
    s.videoTooltip = e.sharedControlEnabled || e.otherPhoneActivated
                         ? VQX3LocalizedString("VQX3SharedControlManager.sharedControlVideoIsDisabled",
                                               "Video is disabled in the current mode")
                         : callText;
    s.callTooltip = e.sharedControlEnabled && !e.sharedControlConnected
                        ? VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                              "Desk phone is not available, switch to computer mode to enable calling")
                        : callText;
    s.moreTooltip = VQX3LocalizedString("VQX3ContactRow.moreButton.tooltip", "More options...");
    // The order separates three cases: messaging works, so the address or its absence is what
    // matters; a provider is enabled but messaging is not available, which is a problem; no
    // provider is enabled, so messaging is disabled.
    if (e.messagingAvailable) {
        s.imTooltip = !messagingAddress.isEmpty() ? messagingAddress
                                                  : VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionWrongContact",
                                                                        "Contact does not have a messaging address");
    } else if (e.anyMessagingProviderEnabled) {
        s.imTooltip = VQX3LocalizedString("VQX3QIBToolTipErrorDescriptionMainWindow",
                                          "There is a problem \nwith messaging service");
    } else {
        s.imTooltip = VQX3LocalizedString("VQX3QIBIsDisabledDescriptionRow", "Multimedia Messaging is disabled");
    }

    const bool searchResult = contact->isEnterpriseSearchResult();
    if (searchResult) {
        s.contactButtonTooltip = VQX3LocalizedString("VQX3ContactRow.addToContactsButton.tooltip", "Add to contacts");
    } else if (contact->details().isFavorite()) {
        s.contactButtonTooltip =
            VQX3LocalizedString("VQX3ContactRow.removeFromFavoritesButton.tooltip", "Remove from Favorites");
    } else {
        s.contactButtonTooltip = VQX3LocalizedString("VQX3ContactRow.addToFavoritesButton.tooltip", "Add to Favorites");
    }
    // The search result test comes first, so a hovered directory result offers adding even when
    // favorites are allowed. If no branch matches, such as a non-favorite at rest, the button
    // stays Hidden and disabled. A contact that is not editable still shows its star under the
    // pointer, but disabled.
    if (hovered && searchResult) {
        s.contactButton = ContactButton::AddContact;
        s.contactButtonEnabled = canAdd;
    } else if (hovered && e.favoritesAllowed) {
        s.contactButton = contact->details().isFavorite() ? ContactButton::Favorite : ContactButton::NotFavorite;
        s.contactButtonEnabled = favoriteEditable;
    } else if (!hovered && e.favoritesAllowed && contact->details().isFavorite()) {
        s.contactButton = ContactButton::FavoriteResting;
        s.contactButtonEnabled = favoriteEditable;
    }
    return s;
}

// The checks run from the widest cause to the narrowest, so an unavailable service is reported
// even for an empty group. With the service up, 5 members and 0 valid gives a disabled button and
// an explanation; 5 and 2 enables it, since one valid member is enough.
void VQX3ContactGroupRowState::messagingState(bool serviceAvailable, qsizetype members, qsizetype valid, bool& enabled,
                                              QString& tooltip) {
    // Both outputs are reset first because the empty-group branch writes nothing and relies on
    // these values.
    enabled = false;
    tooltip.clear();
    if (!serviceAvailable) {
        tooltip = VQX3LocalizedString("VQX3QIBErrorDescriptionRow", "There is a problem with messaging service");
    } else if (members == 0) {
        // Nothing to say about an empty group.
    } else if (valid == 0) {
        tooltip = VQX3LocalizedString("VQX3QIBDisabledContactGroupToolTipError",
                                      "All contacts in this group do not have messaging addresses");
    } else {
        enabled = true;
        tooltip = VQX3LocalizedString("VQX3QIBStartAGroupConversationToolTip", "Start a group conversation.");
    }
}

std::pair<QList<VQX3ContactPtr>, QList<VQX3ContactPtr>>
VQX3ContactGroupRowState::classifyMembers(const QList<VQX3ContactPtr>& members) {
    std::pair<QList<VQX3ContactPtr>, QList<VQX3ContactPtr>> lists;
    for (const auto& member : members) {
        // A null member gets an empty address, so the test below stops before dereferencing it and
        // the null lands in the second list. The two lists together thus hold as many entries as
        // the input, duplicates included.
        const QString address = member ? member->defaultMessagingAddress() : QString();
        if (!address.isEmpty() && member->messagingAddressValidForProviderType(address, 0)) {
            lists.first.append(member);
        } else {
            lists.second.append(member);
        }
    }
    return lists;
}

// The caller supplies validMembers, which is not checked against the group here; it should be the
// size of the first list from classifyMembers for the same members.
VQX3ContactGroupRowState VQX3ContactGroupRowState::forGroup(const ContactGroup& group,
                                                            const VQX3ContactRowEnvironment& e,
                                                            qsizetype validMembers) {
    VQX3ContactGroupRowState s;
    const bool canCall = group.canMakeCallWithParticipants(e.audioConferenceCanBeStarted);
    s.callEnabled = canCall && e.audioCallCanBeStarted;
    s.videoEnabled = canCall && e.videoCallCanBeStarted;
    // An empty group leaves both call tooltips empty, though its member text still reads " (0)".
    if (group.numberOfMembers() > 0) {
        s.callTooltip =
            VQX3LocalizedString("VQX3StartAGroupVoiceConferenceToolTip", "Start a voice conference with the group.");
        s.videoTooltip =
            VQX3LocalizedString("VQX3StartAGroupVideoConferenceToolTip", "Start a video conference with the group.");
    }
    messagingState(e.groupMessagingServiceAvailable, group.numberOfMembers(), validMembers, s.imEnabled, s.imTooltip);
    s.chevronTooltip = group.expanded() ? VQX3LocalizedString("VQX3CloseContactsGroupToolTip", "Close contact group.")
                                        : VQX3LocalizedString("VQX3OpenContactsGroupToolTip", "Open contact group.");
    s.memberText = QStringLiteral(" (%1)").arg(group.numberOfMembers());
    return s;
}

std::pair<QString, QString> VQX3ContactRowState::contactButtonImageNames(ContactButton button) {
    switch (button) {
    case ContactButton::AddContact:
        return {QStringLiteral("main-listh-addcontact-n"), QStringLiteral("main-listh-addcontact-h")};
    case ContactButton::Favorite:
        return {QStringLiteral("main-listh-favorites-a"), QStringLiteral("main-listh-favorites-h")};
    case ContactButton::NotFavorite:
        return {QStringLiteral("main-listh-favorites-n"), QStringLiteral("main-listh-favorites-nh")};
    // The hover name is empty because forContact picks this state only for a row not under the
    // pointer.
    case ContactButton::FavoriteResting:
        return {QStringLiteral("main-list-favorites-a"), QString()};
    // Hidden leaves the switch for the empty pair below. With no default label, compilers can warn
    // when a new enumerator is not handled here.
    case ContactButton::Hidden:
        break;
    }
    return {};
}
