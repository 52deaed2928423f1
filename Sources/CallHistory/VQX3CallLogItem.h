#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQX3AudioFeatureManager;
class VQX3CallEngineSettings;
class VQX3VideoFeatureManager;
class VQX3Contact;
class VQX3ContactsManager;
struct VQX3VerdakDialRequest;

// How a history row reaches the signed-in user's contacts manager, asked at each use
// (nullptr where there is none); one for all the rows of a history.
using VQX3CallLogContacts = std::function<std::shared_ptr<VQX3ContactsManager>()>;
using VQX3CallLogContactsPtr = std::shared_ptr<const VQX3CallLogContacts>;

inline const QString VQX3AutomationCallLogsMissedRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsMissedRedialButtonIdentifier");
inline const QString VQX3AutomationCallLogsRedirectedRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsRedirectedRedialButtonIdentifier");
inline const QString VQX3AutomationCallLogsIncomingRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsIncomingRedialButtonIdentifier");
inline const QString VQX3AutomationCallLogsOutgoingRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsOutgoingRedialButtonIdentifier");
inline const QString VQX3AutomationCallLogsTransferredRedialButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsTransferredRedialButtonIdentifier");

// One displayed history entry: the calls of one line owner, day, remote number and
// call kind. Every per-call attribute is read from the latest member, the one that
// started last. A member is itself an item with no member list of its own.
class VQX3CallLogItem : public std::enable_shared_from_this<VQX3CallLogItem> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogItem");
    using ContactHandler = std::function<void(const std::shared_ptr<VQX3Contact>& contact)>;

    // A group of one call, whose names and contact come from the given contacts (none:
    // the participant's own name, and no contact).
    explicit VQX3CallLogItem(const KXCallLogItemPtr& item, VQX3CallLogContactsPtr contacts = {});
    // A member: just the call, no list.
    static std::shared_ptr<VQX3CallLogItem> member(const KXCallLogItemPtr& item,
                                                   const VQX3CallLogContactsPtr& contacts = {});

    // --- What the entry is -------------------------------------------------------
    const KXCallLogItemPtr& callLogItem() const { return m_latestItem; }
    const KXCallLogItemPtr& latestItem() const { return m_latestItem; }
    QDateTime startDate() const { return m_startDate; }
    QDateTime endDate() const { return m_endDate; }
    // Local midnight of the start and end dates; null without the date.
    QDateTime startDay() const { return m_startDay.isValid() ? m_startDay.startOfDay() : QDateTime(); }
    QDateTime endDay() const { return m_endDay.isValid() ? m_endDay.startOfDay() : QDateTime(); }
    QDate startCalendarDay() const { return m_startDay; }
    const QList<std::shared_ptr<VQX3CallLogItem>>& mergedCallLogItemsArray() const { return m_members; }
    int mergedCount() const { return m_isGroup ? int(m_members.size()) : 0; }
    bool isGroup() const { return m_isGroup; }

    QString remoteNumber() const { return m_latestItem->remoteNumber; }
    QString lineAppearanceOwner() const { return m_latestItem->lineAppearanceOwner; }
    KXCallLogActionType actionType() const { return m_latestItem->callLogActionType; }
    bool isCallerIdPrivate() const { return m_latestItem->isCallerPrivate; }
    // The portal meeting data, each written to the log as it is read (the passcode is
    // never logged). The entry's own rules read the fields without logging.
    QString conferenceId() const;
    QString virtualRoomName() const;
    QUrl portalURL() const;
    QString conferencePasscode() const { return m_latestItem->conferencePasscode; }
    QString username() const;
    bool isPresentationOnlyMode() const;
    bool isVerdakConferenceAvailable() const;
    bool isChangePresentationOnlyModeAllowed() const;
    int conferenceParticipantsCount() const { return int(m_latestItem->conferenceRemoteParticipants.size()); }
    // Null for an index outside the list.
    QString displayNameForRemoteConferenceParticipantAtIndex(qsizetype index) const;

    // Every SDK entry of the group, in member order.
    QList<KXCallLogItemPtr> memberCallLogItems() const;
    bool containsCallLogItem(const KXCallLogItemPtr& item) const;

    // Equal when both end on the same SDK entry.
    bool isEqual(const VQX3CallLogItem& other) const { return KXCallLogItemsEqual(m_latestItem, other.m_latestItem); }

    // --- Merging -------------------------------------------------------------------
    // Same owner (absent and empty alike), same remote number, same kind, and the
    // entry ended on the day this group started.
    bool canMerge(const KXCallLogItem& item) const;
    // Takes the entry; an equal member is replaced in place.
    void addCallLogItem(const KXCallLogItemPtr& item);

    // The day an instant falls on, as local midnight; null for a null date.
    static QDateTime dayOf(const QDateTime& date);
    // The local calendar day of an instant; null for a null date.
    static QDate calendarDayOf(const QDateTime& date);
    // Owners compared for grouping: absent counts as empty.
    static QString ownerKey(const QString& owner) { return owner.isNull() ? QString(QLatin1String("")) : owner; }

    // --- Names ---------------------------------------------------------------------
    static bool hasNetworkOrUserAddress(const KXCallLogParticipant& participant);
    std::optional<KXCallLogParticipant> remoteParticipant() const;
    static QString displayNameForCallLogParticipant(const std::optional<KXCallLogParticipant>& participant);
    // The contact's display text under the given display order, or the participant's
    // name; with more than one call the count follows in brackets.
    // Without a display order, the contacts manager's.
    QString recipientDisplayNameForContact(const std::shared_ptr<VQX3Contact>& contact,
                                           std::optional<unsigned> displayOrder = std::nullopt) const;
    void remoteContactFromParticipantWithCompletionHandler(ContactHandler handler);
    void recipientDisplayNameWithCompletionHandler(std::function<void(const QString& name)> handler);

    // --- Texts and images --------------------------------------------------------
    QString durationDescription() const;
    static QString durationDescriptionForSeconds(double seconds);
    static QString imageForCallLogItemType(KXCallLogActionType actionType);
    static QString automationIdForCallLogItemType(KXCallLogActionType actionType);
    // The kind of call as it is read: "Missed call", "Incoming call", ...; empty for none.
    static QString descriptionForCallLogItemType(KXCallLogActionType actionType);

    // --- Lines, endpoints, permissions ------------------------------------------
    // The owner of the line differs from the signed-in user of the given settings
    // (compared by dialable string); answered once and kept.
    bool hasBridgedLine(const VQX3CallEngineSettings& settings);
    std::optional<VQX3ContactEndpoint> findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints) const;
    // Through the given audio gates (the user's session's).
    bool canMakeAudioCall(const VQX3AudioFeatureManager& audioGates) const;
    // Through the given video gates (the user's session's).
    bool canMakeVideoCall(const VQX3VideoFeatureManager& videoGates) const;
    VQX3VerdakDialRequest verdakDialRequestWithCallbackNumber(const QString& callbackNumber) const;

    // Tests answer the signed-in user's SIP name and the audio and video gates; empty
    // functions restore the real ones.
    static void setSipUsernameProvider(std::function<QString()> provider);
    static void setCallGatesProvider(std::function<bool(bool video, bool portal)> provider);
    // The given audio gate of the call engine (or the tests' answer).
    static bool audioCallCanBeStarted(const VQX3AudioFeatureManager& audioGates);

private:
    struct MemberTag {};

public:
    VQX3CallLogItem(MemberTag, const KXCallLogItemPtr& item, VQX3CallLogContactsPtr contacts);

private:
    void updateDays();
    void adoptLatest(const KXCallLogItemPtr& item);
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;

    QDateTime m_endDate;
    QDateTime m_startDate;
    QList<std::shared_ptr<VQX3CallLogItem>> m_members;
    QDate m_endDay;
    QDate m_startDay;
    KXCallLogItemPtr m_latestItem;
    VQX3CallLogContactsPtr m_contacts;
    std::optional<bool> m_hasBridgedLineValue;
    bool m_isGroup = true;
};

using VQX3CallLogItemPtr = std::shared_ptr<VQX3CallLogItem>;
