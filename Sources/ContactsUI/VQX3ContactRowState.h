#pragma once

#include "Sources/Contacts/Model/VQX3ContactsUtilities.h"

#include <QString>

#include <functional>
#include <memory>

class ContactGroup;
class VQX3MainWindowSession;

// What the rows of a contact list depend on beyond their contact: the call and
// messaging gates, the application mode and the favourites. Read at each configure.
struct VQX3ContactRowEnvironment {
    bool audioCallCanBeStarted = true;
    bool videoCallCanBeStarted = true;
    bool audioConferenceCanBeStarted = true;
    bool callingAllowed = true; // the full client
    bool messagingAvailable = false;
    bool anyMessagingProviderEnabled = false;
    // The messaging server (provider type 0) answers group conversations.
    bool groupMessagingServiceAvailable = false;
    bool sharedControlEnabled = false;
    bool sharedControlConnected = true;
    bool otherPhoneActivated = false;
    bool favoritesAllowed = true;

    // The environment of this moment, read from the managers of `session` (the
    // capabilities alone without one).
    static VQX3ContactRowEnvironment of(VQX3MainWindowSession* session);
    using Provider = std::function<VQX3ContactRowEnvironment()>;
    // A test's fixed environment in place of the one read; an empty one restores it.
    static void setProvider(Provider provider);
};

// The quick-action buttons of a contact row for one contact in one environment: which
// show, which are enabled, what each tooltip says and which image the favourite / add
// button takes. Pure.
struct VQX3ContactRowState {
    enum class ContactButton : int {
        Hidden = 0,
        AddContact = 1,      // a directory search result: "main-listh-addcontact-n"
        Favorite = 2,        // a favourite under the pointer: "main-listh-favorites-a"
        NotFavorite = 3,     // a saved contact under the pointer: "main-listh-favorites-n"
        FavoriteResting = 4, // a favourite not under the pointer: "main-list-favorites-a"
    };
    bool callVisible = false;
    bool videoVisible = false;
    bool imVisible = false;
    bool moreVisible = false;
    bool callEnabled = false;
    bool videoEnabled = false;
    bool imEnabled = false;
    QString callTooltip;
    QString videoTooltip;
    QString imTooltip;
    QString moreTooltip;
    ContactButton contactButton = ContactButton::Hidden;
    bool contactButtonEnabled = false;
    QString contactButtonTooltip;

    // `favoriteEditable` and `canAdd` are the contacts manager's answers for the contact.
    static VQX3ContactRowState forContact(const VQX3ContactPtr& contact, const VQX3ContactRowEnvironment& environment,
                                          bool hovered, bool favoriteEditable, bool canAdd);
    // The pictures of the favourite / add button in a state, normal and under the pointer;
    // empty names for none (a hidden button, a resting favourite's empty hover picture).
    static std::pair<QString, QString> contactButtonImageNames(ContactButton button);
    // The endpoint line of the call tooltips: the preferred call endpoint's type and
    // address, with the hint about the others when there are several.
    static QString callEndpointsText(const VQX3ContactPtr& contact);
};

// The buttons of a contact group row.
struct VQX3ContactGroupRowState {
    bool callEnabled = false;
    bool videoEnabled = false;
    bool imEnabled = false;
    QString callTooltip;
    QString videoTooltip;
    QString imTooltip;
    QString chevronTooltip;
    QString memberText; // " (12)"

    // The members are split into those with a valid messaging address for the
    // messaging server and the others.
    static VQX3ContactGroupRowState forGroup(const ContactGroup& group, const VQX3ContactRowEnvironment& environment,
                                             qsizetype validMembers);
    // The members with a valid messaging address for provider type 0, in member order,
    // and the others.
    static std::pair<QList<VQX3ContactPtr>, QList<VQX3ContactPtr>>
    classifyMembers(const QList<VQX3ContactPtr>& members);
    // The instant-message button alone, for n members of which `valid` have a valid address.
    static void messagingState(bool serviceAvailable, qsizetype members, qsizetype valid, bool& enabled,
                               QString& tooltip);
};
