/*
 * Picks the messaging provider that reaches most staged entries, records address checks in an
 * entry, and words the chat button's tooltip. applyValidationResult() fills the addresses and the
 * flag that validMessagingInfo() tests, so a result counts only once it has been recorded. The
 * names that validMessagingInfo() puts into its error travel through invalidNames() to
 * chatButtonTooltip(). The installed Hooks object sits in one slot shared by all callers.
 */
#include "VQX3StagingAreaMessaging.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Localization.h"

#include <algorithm>

namespace VQX3StagingAreaMessaging {

namespace {
std::shared_ptr<Hooks>& installed() {
    static SharedSlot<std::shared_ptr<Hooks>> hooks;
    return *hooks;
}
} // namespace

void install(std::shared_ptr<Hooks> hooks) { installed() = std::move(hooks); }

// The reference points into the installed object, so a later install() can destroy it; fetch it
// anew for each use rather than keeping it.
const Hooks& hooks() {
    static const Hooks neutral;
    const auto& current = installed();
    return current ? *current : neutral;
}

ValidMessagingInfo validMessagingInfo(const QList<StagedContactPtr>& staged, const QList<unsigned>& providerTypes,
                                      const std::function<std::optional<unsigned>(unsigned)>& participantLimit) {
    ValidMessagingInfo info;
    std::optional<QList<StagedContactPtr>> best;
    for (const unsigned type : providerTypes) {
        // An empty participantLimit function, like an empty answer from it, means no limit.
        const std::optional<unsigned> limit = participantLimit ? participantLimit(type) : std::nullopt;
        if (limit && *limit < unsigned(staged.size())) {
            // Once a provider is chosen, its own explanation is the one that holds: a
            // later provider passed over does not hide who is left out.
            if (!info.providerType) {
                info.error = Error(ErrorDomain, ProviderParticipantLimitErrorCode);
            }
            continue;
        }
        QList<StagedContactPtr> valid;
        QStringList names;
        // An entry counts only with an address for this type and a result of exactly true; one not
        // yet validated is left out. A left-out entry without a contact or display name is not
        // named either.
        for (const auto& entry : staged) {
            if (!entry->validMessagingAddressForProviderType(type).isEmpty() &&
                entry->messagingAddressValidationResult() == std::optional<bool>(true)) {
                valid << entry;
            } else if (entry->contact() && !entry->contact()->displayName().isEmpty()) {
                names << entry->contact()->displayName();
            }
        }
        // With three staged, reaching two beats one and a second two changes nothing. A provider
        // that reaches nobody is not chosen, since 0 > 0 fails.
        if (valid.size() > (best ? best->size() : 0)) {
            best = valid;
            info.providerType = type;
            info.error =
                Error(ErrorDomain, InvalidParticipantsErrorCode, QVariantMap{{InvalidParticipantNamesKey, names}});
        }
        if (best && best->size() == staged.size()) {
            break;
        }
    }
    if (best) {
        info.validContacts = *best;
    }
    return info;
}

void applyValidationResult(VQX3StagedContactModel& entry, const ValidationResult& result) {
    // QHash gives its keys in no fixed order; sorting makes the lowest type number win each time.
    QList<unsigned> types = result.keys();
    std::sort(types.begin(), types.end());
    for (const unsigned type : types) {
        const QStringList addresses = result.value(type);
        // For {1: none, 2: one address} the flag goes false, then true, and the address of type 2
        // is stored.
        if (entry.messagingAddressValidationResult() != std::optional<bool>(true)) {
            entry.setMessagingAddressValidationResult(!addresses.isEmpty());
        }
        if (!addresses.isEmpty()) {
            entry.setValidMessagingAddress(addresses.first(), type);
            entry.setMessagingAddress(addresses.first());
            break;
        }
    }
}

QStringList invalidNames(const std::optional<Error>& error) {
    if (!error || error->code() != InvalidParticipantsErrorCode) {
        return {};
    }
    return error->userInfo().value(InvalidParticipantNamesKey).toStringList();
}

QString chatButtonTooltip(const std::optional<Error>& error) {
    const QStringList names = invalidNames(error);
    if (names.size() == 1) {
        return VQX3LocalizedString("VQX3StagingAreaDoesNotHaveIMAddressTooltipWithContact",
                                   "%@ does not have a messaging address")
            .replace(QStringLiteral("%@"), names.first());
    }
    if (names.size() > 1) {
        return VQX3LocalizedString("VQX3StagingAreaDoNotHaveIMAddressTooltipWithContact",
                                   "%@ do not have messaging addresses")
            .replace(QStringLiteral("%@"), names.join(QStringLiteral(", ")));
    }
    // When everyone is reached the error still has code 1, with no names, and ends up here.
    if (error && error->code() != ProviderParticipantLimitErrorCode) {
        return VQX3LocalizedString("VQX3StagingArea.messageButton.tooltip", "Message");
    }
    return VQX3LocalizedString("VQX3StagingArea.messageButton.groupMessagingNotSupported",
                               "Group messaging is not supported");
}

} // namespace VQX3StagingAreaMessaging
