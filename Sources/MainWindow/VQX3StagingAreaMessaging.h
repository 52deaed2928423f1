#pragma once

#include <tuple>

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/MainWindow/VQX3StagedContactModel.h"

#include "Platform/Foundation/Error.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What the staging area needs of messaging, which sits above the main window: the
// composition root installs the signed-in user's messaging manager and address
// validator behind these operations. Until then no provider is available.
namespace VQX3StagingAreaMessaging {

inline const QString ErrorDomain = QStringLiteral("VQX3StagingAreaErrorDomain");
inline const QString InvalidParticipantNamesKey =
    QStringLiteral("VQX3StagingAreaMessagingErrorInvalidParticipantNamesKey");
inline const QString ValidProviderTypeKey = QStringLiteral("VQX3StagingAreaValidProviderType");
inline const QString ValidContactsKey = QStringLiteral("VQX3StagingAreaValidContacts");
// Explanations: a provider passed over for allowing fewer participants; names of
// participants without a valid address for the chosen provider.
constexpr qint64 ProviderParticipantLimitErrorCode = 0;
constexpr qint64 InvalidParticipantsErrorCode = 1;

// Provider type to the valid addresses for it.
using ValidationResult = QHash<unsigned, QStringList>;
using ValidationCompletion = std::function<void(const ValidationResult&)>;

// What the staging area asks of messaging. These answers are the neutral ones (no
// provider, nothing validated or started); messaging installs its own.
class Hooks {
public:
    virtual ~Hooks() = default;
    // The provider types available now, in priority order.
    virtual QList<unsigned> prioritizedAvailableProviderTypes() const { return {}; }
    // The most participants a provider type allows, when it limits them.
    virtual std::optional<unsigned> participantLimit(unsigned /*providerType*/) const { return std::nullopt; }
    // All of a contact's messaging addresses, or one address; the completion runs later
    // on the main thread.
    virtual void validateContact(const VQX3ContactPtr& /*contact*/, ValidationCompletion /*completion*/) const {}
    virtual void validateAddress(const QString& /*address*/, ValidationCompletion /*completion*/) const {}
    // Opens a conversation with the addresses (and their contacts).
    virtual void startMessagingForProviderType(unsigned /*providerType*/, const QStringList& /*addresses*/,
                                               const QList<VQX3ContactPtr>& /*contacts*/,
                                               bool /*preferCreateNew*/) const {}
};
// Installs the answers until the shared instances are reset; none brings back the
// neutral ones.
void install(std::shared_ptr<Hooks> hooks);
const Hooks& hooks();

using StagedContactPtr = std::shared_ptr<VQX3StagedContactModel>;

// The provider chosen for the staged entries and the entries that can take part with
// it (none chosen: no provider type, no entries), with the explanation left behind.
struct ValidMessagingInfo {
    std::optional<unsigned> providerType;
    QList<StagedContactPtr> validContacts;
    std::optional<Error> error;
};
// Walks the providers in priority order: one whose limit is below the staged count is
// passed over (explanation code 0); the one that reaches most entries is chosen
// (ties keep the earlier), noting the names of the contacts it does not reach
// (code 1); the walk ends once every entry is reached.
ValidMessagingInfo validMessagingInfo(const QList<StagedContactPtr>& staged, const QList<unsigned>& providerTypes,
                                      const std::function<std::optional<unsigned>(unsigned)>& participantLimit);
// Records a validation result in the entry: the first provider type (in priority
// order) with a valid address gives the entry its address; a YES stays YES.
void applyValidationResult(VQX3StagedContactModel& entry, const ValidationResult& result);
// The names of an explanation of code 1.
QStringList invalidNames(const std::optional<Error>& error);
// The chat button's tooltip for an explanation.
QString chatButtonTooltip(const std::optional<Error>& error);

} // namespace VQX3StagingAreaMessaging
