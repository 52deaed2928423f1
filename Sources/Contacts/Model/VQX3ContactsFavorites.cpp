// The contacts manager as the one writer of the favorite flag and the favorite ranks.

#include "VQX3ContactsFavorites.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Sources/Core/VQX3AlertService.h"

namespace {

// A contact of the user's enterprise list (alone or merged with the address book).
bool favoritesEnterpriseListContact(const VQX3Contact& contact) {
    // An enterprise search result is kept out because it has to be added to the list first:
    // setFavoriteFlag sends it to convertToFavorite and not to writeFavorite.
    return contact.isEnterpriseContact() && !contact.isEnterpriseSearchResult();
}

QString favoritesYesNo(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }

// Only writes the log line. Whether the contact is then left out is up to the caller.
void favoritesRankFailure(const VQX3Contact& contact, const QString& reason, const QString& calledFrom) {
    VQX3Log::error(QStringLiteral("[%@] Failed to update rank of dragged contact %@: %@. { Called from: %@ }"),
                   VQX3ContactsManager::ClassName, contact.description(), reason, calledFrom);
}

using FavoritesRankEdit = std::pair<VQX3ContactPtr, std::shared_ptr<KXEditableContact>>;

// The editable form of one dragged contact with its new rank written, or null when the
// contact or its rank may not be written (the reason logged).
std::shared_ptr<KXEditableContact> favoritesRankEdit(const VQX3ContactsManager& manager, const VQX3ContactPtr& contact,
                                                     double rank) {
    const auto kx = contact ? contact->kxContact() : nullptr;
    // A null contact is dropped without a log line, since the failure message is built from the
    // contact's description.
    if (!contact) {
        return nullptr;
    }
    const auto contactCapability = kx ? kx->updateCapability() : nullptr;
    if (!KXCapability::isAllowed(contactCapability)) {
        favoritesRankFailure(*contact,
                             cocoaFormat(QStringLiteral("Service update contact copability is denied - %@."),
                                         VQX3ContactsManager::capabilityDescription(contactCapability)),
                             manager.description());
        return nullptr;
    }
    if (!contact->details().isExtendedContactDetailsAvailable()) {
        favoritesRankFailure(*contact, QStringLiteral("Extended contact details are not available."),
                             manager.description());
    }
    const auto editable = manager.editableContactForContact(contact);
    if (!editable) {
        favoritesRankFailure(*contact, QStringLiteral("Cannot create editable contact."), manager.description());
        return nullptr;
    }
    // The rank field has a write capability of its own, so permission to update the contact is not
    // enough.
    const auto rankCapability = editable->rankWriteCapability();
    if (!KXCapability::isAllowed(rankCapability)) {
        favoritesRankFailure(*contact,
                             cocoaFormat(QStringLiteral("Rank field write capability is denied  - %@."),
                                         VQX3ContactsManager::capabilityDescription(rankCapability)),
                             manager.description());
        return nullptr;
    }
    // Written as a negation so that NaN is refused along with negative numbers: every comparison
    // with NaN is false, so a plain rank < 0 would let it through. A rank of 0 is accepted.
    if (!(rank >= 0)) {
        favoritesRankFailure(*contact, cocoaFormat(QStringLiteral("Invalid rank value '%@'."), QString::number(rank)),
                             manager.description());
        return nullptr;
    }
    editable->setRank(rank);
    // Checked after the rank is set, so that the verdict covers the new value.
    if (!VQX3ContactsManager::isContactSavable(*editable)) {
        favoritesRankFailure(*contact, QStringLiteral("Contact is not savable."), manager.description());
        return nullptr;
    }
    return editable;
}

// Writes the new ranks; the answer comes once the last write answered, with the number
// written and the first error.
void favoritesWriteRanks(VQX3ContactsManager& manager, const QList<FavoritesRankEdit>& edits,
                         const std::function<void(int written, const std::optional<Error>& error)>& done) {
    // One instance is shared by the callbacks of a whole batch: the updates still open, the
    // successes so far and the first error.
    struct Progress {
        qsizetype open = 0;
        int written = 0;
        std::optional<Error> error;
    };
    // Shared ownership is needed because the callbacks run after this function has returned.
    auto progress = std::make_shared<Progress>();
    // Set to the full number before the first update starts, so no early answer can bring it to
    // zero. The list must not be empty: without a callback nothing would call done, which is why
    // updateRanksOfDraggedContacts answers that case itself.
    progress->open = edits.size();
    const std::weak_ptr<VQX3ContactsManager> weak = manager.weak_from_this();
    // Each contact is updated on its own. A failure neither stops the others nor takes back the
    // ranks already written.
    for (const auto& [contact, editable] : edits) {
        // The init-capture copies the contact pointer out of the structured binding, which cannot
        // be captured by its plain name before C++20. The copy also keeps the contact alive for
        // the log lines.
        manager.updateContact(editable, [weak, contact = contact, progress, done](const std::shared_ptr<KXContact>&,
                                                                                  const std::optional<Error>& error) {
            // The manager is needed just for the log text. If it is gone the class name is used
            // and the counting goes on, so the batch still gets its answer.
            const QString calledFrom = weak.lock() ? weak.lock()->description() : VQX3ContactsManager::ClassName;
            if (error) {
                favoritesRankFailure(*contact,
                                     cocoaFormat(QStringLiteral("Cannot update contact - %@."), error->description()),
                                     calledFrom);
                // First means first to arrive, which need not follow the order of the list.
                if (!progress->error) {
                    progress->error = error;
                }
            } else {
                VQX3Log::error(QStringLiteral("[%@] Rank for dragged contact %@ has been successfully updated . { "
                                              "Called from: %@ }"),
                               VQX3ContactsManager::ClassName, contact->description(), calledFrom);
                ++progress->written;
            }
            // Counted down on success and failure alike. With three edits of which one fails, open
            // goes 3, 2, 1, 0 and done receives 2 and that one error.
            if (--progress->open == 0) {
                done(progress->written, progress->error);
            }
        });
    }
}
} // namespace

// The null test on the service comes first, and isFavoriteFlagEditableForContact relies on it:
// once this returns true, that method uses the service without testing it again.
bool VQX3ContactsFavorites::isFavoriteContactsAllowed() const {
    return manager().contactService() &&
           KXCapability::isAllowed(manager().contactService()->favoriteContactsCapability());
}

// Goes through conditions like those of the write itself, on an editable contact that is made for
// the question and then dropped, so nothing is saved. The kind of contact decides whether the
// service must allow updating or adding.
bool VQX3ContactsFavorites::isFavoriteFlagEditableForContact(const VQX3ContactPtr& contact) const {
    if (!contact || !isFavoriteContactsAllowed()) {
        return false;
    }
    if (favoritesEnterpriseListContact(*contact)) {
        if (!KXCapability::isAllowed(manager().contactService()->updateContactCapability()) ||
            !contact->capabilities().isUpdateAllowed()) {
            return false;
        }
        const auto editable = manager().editableContactForContact(contact);
        return editable && KXCapability::isAllowed(editable->favoriteWriteCapability()) &&
               VQX3ContactsManager::isContactSavable(*editable);
    }
    // These contacts are not in the enterprise list yet. Making one a favorite saves it as a new
    // contact, so the capability to add is what counts here.
    if (contact->isLocalContact() || contact->isEnterpriseSearchResult()) {
        if (!KXCapability::isAllowed(manager().contactService()->addContactCapability())) {
            return false;
        }
        const auto editable = manager().editableContactForContact(contact);
        return editable && KXCapability::isAllowed(editable->favoriteWriteCapability()) &&
               VQX3ContactsManager::isContactSavable(*editable);
    }
    return false;
}

// For a contact still being entered, just the service's favorites capability and the field's own
// write capability are asked; whether it can be saved is not tested here.
bool VQX3ContactsFavorites::isFavoriteFlagEditableForNewContact(const KXEditableContact& contact) const {
    return isFavoriteContactsAllowed() && KXCapability::isAllowed(contact.favoriteWriteCapability());
}

QString VQX3ContactsFavorites::stringWithFavoriteFlagUpdateStatus(int status) {
    switch (status) {
    case Failed:
        return QStringLiteral("Failed");
    case ContactUpdated:
        return QStringLiteral("ContactUpdated");
    case ContactCreated:
        return QStringLiteral("ContactCreated");
    case ContactIsUpToDate:
        return QStringLiteral("ContactIsUpToDate");
    case CancelledByUser:
        return QStringLiteral("CancelledByUser");
    // The parameter is a plain int, so values outside the listed statuses are possible and get a
    // name for the log too.
    default:
        return QStringLiteral("Unknown");
    }
}

// Chooses the route for a change of the flag: a contact of the enterprise list is updated in
// place, a local contact or a search result is first turned into an enterprise contact, and
// anything else fails. Results are reported through finishFavorite.
void VQX3ContactsFavorites::setFavoriteFlag(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank,
                                            FavoriteHandler handler) {
    if (!contact) {
        finishFavorite(Failed, flag, contact, nullptr, QStringLiteral("Contact object is nil."), std::nullopt, handler);
        return;
    }
    // An unchanged flag ends the task before the rank is looked at, so a new rank alone is not
    // written by this method.
    if (contact->details().isFavorite() == flag) {
        finishFavorite(ContactIsUpToDate, flag, contact, contact->hasEditableContact() ? nullptr : contact->kxContact(),
                       QString(), std::nullopt, handler);
        return;
    }
    if (favoritesEnterpriseListContact(*contact)) {
        writeFavorite(flag, contact, rank, handler);
        return;
    }
    if (!contact->isLocalContact() && !contact->isEnterpriseSearchResult()) {
        finishFavorite(Failed, flag, contact, nullptr, QStringLiteral("Contact is invalid."), std::nullopt, handler);
        return;
    }
    // A local contact becomes one of the user's enterprise contacts to be a favorite:
    // the user agrees first, unless told not to ask again.
    if (flag && contact->isLocalContact() &&
        !VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToFavoritesAlert)) {
        // The confirmation may be answered after the manager is gone, hence the weak reference
        // that the answer callback locks before going on.
        const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
        VQX3AlertService::shared().showAlertWithTitle(
            VQX3LocalizedString(QStringLiteral("VQX3AddContactToFavoritesConfirmationTitle"),
                                QStringLiteral("Lorimel Contact")),
            VQX3LocalizedString(QStringLiteral("VQX3AddContactToFavoritesConfirmationMessage"),
                                QStringLiteral("To make this contact a favorite and have it available on your other "
                                               "Vornu apps, we\u2019ll need to make it a Lorimel Contact.")),
            QStringList{
                VQX3LocalizedString(QStringLiteral("VQX3ErrorHandler.buttonOk.title"), QStringLiteral("OK")),
                VQX3LocalizedString(QStringLiteral("VQX3ErrorHandler.buttonCancel.title"), QStringLiteral("Cancel"))},
            VQX3MainWindowIdentifier, QString(),
            [](qint64 index, bool dontShowAgain) {
                // The choice is remembered on OK only. Ticking the box and then cancelling leaves
                // the question on for the next time.
                if (index == 0 && dontShowAgain) {
                    VQX3UserDefaultsUtil::disableShowingAlertForKey(VQX3DontShowAddLocalContactToFavoritesAlert);
                }
            },
            [weak, flag, contact, rank, handler](qint64 index) {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                // Index 0 is the OK button, first in the list above; any other index is taken as a
                // cancel, and nothing has been changed by then.
                if (index != 0) {
                    self->finishFavorite(CancelledByUser, flag, contact, nullptr, QString(), std::nullopt, handler);
                    return;
                }
                // The conversion makes its checks now, after the answer, so it goes by the
                // capabilities that hold at this moment and not by those from when the question
                // was shown.
                self->convertToFavorite(flag, contact, rank, handler);
            });
        return;
    }
    // Reached without a question by search results, by local contacts whose alert has been
    // switched off, and when the flag is being cleared.
    convertToFavorite(flag, contact, rank, handler);
}

void VQX3ContactsFavorites::writeRank(KXEditableContact& editable, bool flag, std::optional<double> rank) const {
    // The server keeps ranks with its extended details only.
    if (!editable.isExtendedContactDetailsAvailable() || !KXCapability::isAllowed(editable.rankWriteCapability())) {
        // Leaving the rank alone is not a failure: favoriteEditable still returns the contact with
        // its new flag, which is then saved without a new rank.
        return;
    }
    // A usable rank from the caller wins over the computed one. Dereferencing it relies on
    // isRankValid turning down an absent rank.
    if (VQX3FavoriteContactsUtilities::isRankValid(rank)) {
        editable.setRank(*rank);
    } else {
        // Without a usable rank, the favorite list supplies one: one value for a contact that
        // joins the favorites, another for one that leaves them.
        editable.setRank(flag ? manager().favoriteContacts().rankForCreatedFavorite()
                              : manager().favoriteContacts().rankForRemovedFavorite());
    }
}

// The part shared by writeFavorite and convertToFavorite. Before each null return it has already
// called fail, so a caller must simply return; reporting again would show a second alert and run
// the handler twice.
std::shared_ptr<KXEditableContact>
VQX3ContactsFavorites::favoriteEditable(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank,
                                        const std::function<void(const QString&)>& fail) const {
    const auto editable = manager().editableContactForContact(contact);
    if (!editable) {
        fail(QStringLiteral("Cannot create editable contact."));
        return nullptr;
    }
    // Asked of the editable contact, since it concerns this one field; the callers have already
    // checked the capability to update or to add.
    const auto favoriteCapability = editable->favoriteWriteCapability();
    if (!KXCapability::isAllowed(favoriteCapability)) {
        fail(cocoaFormat(QStringLiteral("Favorite field write capability is denied - %@."),
                         VQX3ContactsManager::capabilityDescription(favoriteCapability)));
        return nullptr;
    }
    editable->setFavorite(flag);
    writeRank(*editable, flag, rank);
    return editable;
}

// Permission is checked from the widest to the narrowest: the service, then this contact, then the
// favorite field inside favoriteEditable. The savable test comes last, on the finished values.
// Each refusal goes through fail, and no update is sent.
void VQX3ContactsFavorites::writeFavorite(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank,
                                          FavoriteHandler handler) {
    // Captures by reference and is therefore valid just while this method runs. favoriteEditable
    // calls it before returning; the update callback below outlives the method and so captures
    // copies of what it needs.
    const auto fail = [&](const QString& text) {
        finishFavorite(Failed, flag, contact, nullptr, text, std::nullopt, handler);
    };
    const auto serviceCapability =
        manager().contactService() ? manager().contactService()->updateContactCapability() : nullptr;
    if (!KXCapability::isAllowed(serviceCapability)) {
        fail(cocoaFormat(QStringLiteral("Service update contact copability is denied - %@."),
                         VQX3ContactsManager::capabilityDescription(serviceCapability)));
        return;
    }
    const auto kx = contact->kxContact();
    // A contact without a KXContact behind it yields a null capability, which goes through the
    // same test as a refused one.
    const auto contactCapability = kx ? kx->updateCapability() : nullptr;
    if (!KXCapability::isAllowed(contactCapability)) {
        fail(cocoaFormat(QStringLiteral("Contact update copability is denied - %@."),
                         VQX3ContactsManager::capabilityDescription(contactCapability)));
        return;
    }
    const auto editable = favoriteEditable(flag, contact, rank, fail);
    if (!editable) {
        return;
    }
    // The flag and possibly the rank are already set at this point, so the test covers exactly
    // what is about to be sent.
    if (!VQX3ContactsManager::isContactSavable(*editable)) {
        fail(QStringLiteral("Contact is not savable."));
        return;
    }
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    manager().updateContact(editable, [weak, flag, contact, handler](const std::shared_ptr<KXContact>& saved,
                                                                     const std::optional<Error>& error) {
        // finishFavorite is a member of the manager, so a callback that finds the manager gone
        // ends here without an answer.
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            self->finishFavorite(Failed, flag, contact, nullptr,
                                 cocoaFormat(QStringLiteral("Cannot update contact - %@."), error->description()),
                                 std::nullopt, handler);
            return;
        }
        // Passes on the contact as the service returned it, not the one the change was asked for.
        self->finishFavorite(ContactUpdated, flag, contact, saved, QString(), std::nullopt, handler);
    });
}

// The route for contacts outside the enterprise list. It saves a new enterprise contact that
// carries the flag from the start, so it needs the service's capability to add and does not ask
// for the one to update.
void VQX3ContactsFavorites::convertToFavorite(bool flag, const VQX3ContactPtr& contact, std::optional<double> rank,
                                              FavoriteHandler handler) {
    // Holds references to the parameters, so it must not be handed to the save callback, which
    // runs after this method has returned.
    const auto fail = [&](const QString& text) {
        finishFavorite(Failed, flag, contact, nullptr, text, std::nullopt, handler);
    };
    const auto addCapability =
        manager().contactService() ? manager().contactService()->addContactCapability() : nullptr;
    if (!KXCapability::isAllowed(addCapability)) {
        fail(cocoaFormat(QStringLiteral("Service add contact copability is denied - %@."),
                         VQX3ContactsManager::capabilityDescription(addCapability)));
        return;
    }
    const auto editable = favoriteEditable(flag, contact, rank, fail);
    if (!editable) {
        return;
    }
    // The editable contact was made from a local contact or a search result, so the enterprise
    // source has to be named before saving.
    editable->setTargetSource(KXContactSourceType::Enterprise);
    VQX3ContactsManager::normalizePhoneNumbersForContact(*editable);
    if (!VQX3ContactsManager::isContactSavable(*editable)) {
        fail(QStringLiteral("Contact is not savable."));
        return;
    }
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    // Uses the manager's saveContact with a two-parameter handler, so the failure is not shown by
    // an alert there; finishFavorite below shows it.
    manager().saveContact(
        editable, contact->isEnterpriseSearchResult() ? 1 : 0,
        [weak, flag, contact, handler](const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                // Handing over the service's error lets the alert use the translated title and
                // description in place of the general favorite text.
                self->finishFavorite(Failed, flag, contact, nullptr,
                                     cocoaFormat(QStringLiteral("Cannot add new contact - %@."), error->description()),
                                     error, handler);
                return;
            }
            self->finishFavorite(ContactCreated, flag, contact, saved, QString(), std::nullopt, handler);
        });
}

// Ends a flag change in one of two ways. Any status but Failed is logged as information and
// answered through dispatchMain without an alert. Failed is logged as an error and shown to the
// user, and the handler waits for the alert.
void VQX3ContactsFavorites::finishFavorite(FavoriteFlagUpdateStatus status, bool flag, const VQX3ContactPtr& contact,
                                           const std::shared_ptr<KXContact>& result, const QString& failure,
                                           const std::optional<Error>& error, FavoriteHandler handler) {
    const QString text = cocoaFormat(QStringLiteral("Task to change value of favorite flag to '%@' for contact %@ has "
                                                    "been completed with status '%@'."),
                                     favoritesYesNo(flag), contact ? contact->description() : QStringLiteral("(null)"),
                                     stringWithFavoriteFlagUpdateStatus(status));
    // CancelledByUser takes this branch as well, so a user who has just cancelled does not get an
    // error alert on top.
    if (status != Failed) {
        VQX3Log::info(QStringLiteral("[%@] %@. { Called from: %@ }"), VQX3ContactsManager::ClassName, text,
                      manager().description());
        if (handler) {
            // A cancel is an outcome the caller is told of as an error too.
            const std::optional<Error> reported =
                status == CancelledByUser
                    ? std::optional<Error>(VQX3ContactsManager::makeError(
                          VQX3ContactsManager::Cancelled, QStringLiteral("The user cancelled the change.")))
                    : std::nullopt;
            // Everything the handler needs is copied, because the parameters are references that
            // do not last until the queued call.
            dispatchMain([handler, status, result, reported] { handler(status, result, reported); });
        }
        return;
    }
    VQX3Log::error(QStringLiteral("[%@] %@ Error message: %@. { Called from: %@ }"), VQX3ContactsManager::ClassName,
                   text, failure.isEmpty() ? QStringLiteral("Unknown") : failure, manager().description());
    // The user is told first; the caller learns of it when the alert is dismissed.
    const QString title = error ? VQX3ErrorTranslator::titleForError(error)
                                : VQX3LocalizedString(QStringLiteral("VQX3ErrorHandler.unexpectedError"),
                                                      QStringLiteral("Unexpected error"));
    const QString message = error ? VQX3ErrorTranslator::descriptionForError(error)
                                  : VQX3LocalizedString(QStringLiteral("VQX3UpdateFavoriteFlagError "),
                                                        QStringLiteral("Failed to update favorite flag for this "
                                                                       "contact."));
    // Where there is no Error, the failure text is wrapped in one with the code NotSavable,
    // whatever the actual reason was, so callers should not read a cause from that code. The user
    // sees the general message, while the text goes to the log and to the caller.
    const Error reported = error ? *error : VQX3ContactsManager::makeError(VQX3ContactsManager::NotSavable, failure);
    VQX3AlertService::shared().showAlertWithTitle(
        title, message, QStringList{VQX3AlertService::titleForButtonType(VQX3AlertButtonType::Dismiss)},
        VQX3MainWindowIdentifier, QString(), [handler, result, reported](qint64) {
            // The handler is tested this late because the alert has to appear even when nobody
            // waits for the result.
            if (handler) {
                handler(Failed, result, reported);
            }
        });
}

// Works out new ranks for the dragged contacts and writes those that may be written. The handler
// gets the number written and the first update error. Contacts left out beforehand are not
// reported there, just in the log.
void VQX3ContactsFavorites::updateRanksOfDraggedContacts(
    const QList<VQX3ContactPtr>& dragged, const VQX3ContactPtr& target,
    std::function<void(int, const std::optional<Error>&)> handler) {
    // Owns a copy of the handler, so it can be passed to the update callbacks and called long
    // after this method has returned.
    const auto done = [handler](int written, const std::optional<Error>& error) {
        if (handler) {
            dispatchMain([handler, written, error] { handler(written, error); });
        }
    };
    // For refusals that concern the whole batch, before any contact has been looked at: nothing is
    // written and the answer is 0 with NotAllowed.
    const auto failAll = [&](const QString& reason) {
        VQX3Log::error(QStringLiteral("[%@] Failed to update ranks of all dragged contacts: %@. { Called from: %@ }"),
                       VQX3ContactsManager::ClassName, reason, manager().description());
        done(0, VQX3ContactsManager::makeError(VQX3ContactsManager::NotAllowed, reason));
    };
    if (dragged.isEmpty()) {
        failAll(QStringLiteral("Invalid input."));
        return;
    }
    const auto serviceCapability =
        manager().contactService() ? manager().contactService()->updateContactCapability() : nullptr;
    if (!KXCapability::isAllowed(serviceCapability)) {
        failAll(cocoaFormat(QStringLiteral("Service update contact copability is denied - %@."),
                            VQX3ContactsManager::capabilityDescription(serviceCapability)));
        return;
    }
    // Gives pairs of contact and new rank, which need not cover all the dragged contacts; the loop
    // below goes by these pairs.
    const auto ranks = manager().favoriteContacts().calculateRanksForDraggedContacts(dragged, target);
    if (ranks.empty()) {
        // Nothing moved: nothing to write.
        VQX3Log::error(QStringLiteral("[%@] Failed to update ranks of all dragged contacts: Cannot calculate new "
                                      "ranks.. { Called from: %@ }"),
                       VQX3ContactsManager::ClassName, manager().description());
        // No change counts as a good outcome: 0 written and no error, unlike the refusals, which
        // also write 0 but carry NotAllowed.
        done(0, std::nullopt);
        return;
    }
    QList<FavoritesRankEdit> edits;
    for (const auto& [contact, rank] : ranks) {
        // All edits are prepared before the first one is sent. A contact that may not be written
        // is left out and the rest go on: of three ranks with one refused, two are sent, and if
        // both succeed the answer is 2 without an error.
        if (auto editable = favoritesRankEdit(manager(), contact, rank)) {
            edits.append({contact, editable});
        }
    }
    // Has to be answered here, because favoritesWriteRanks reports from its last update callback
    // and would have none.
    if (edits.isEmpty()) {
        done(0, VQX3ContactsManager::makeError(VQX3ContactsManager::NotAllowed,
                                               QStringLiteral("No rank could be written")));
        return;
    }
    favoritesWriteRanks(manager(), edits, done);
}

// The downcast is unchecked and holds only as long as the object really is a VQX3ContactsManager;
// on an object of this class alone it would be undefined behaviour.
VQX3ContactsManager& VQX3ContactsFavorites::manager() { return static_cast<VQX3ContactsManager&>(*this); }

const VQX3ContactsManager& VQX3ContactsFavorites::manager() const {
    return static_cast<const VQX3ContactsManager&>(*this);
}
