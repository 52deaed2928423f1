// The contacts manager's editing that asks or tells the user over the main window:
// removing a contact, saving with an error alert, and making an enterprise contact of
// a local one.

#include "ContactGroup.h"
#include "VQX3ContactsEditing.h"

#include "VQX3ContactsManager.h"
#include "VQX3KXDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3NSString.h"

namespace {

// Puts the user in the loop for changes to the contact store, leaving the actual saving and
// deleting to the manager's handler-taking methods. A removal starts in removeContact, which asks
// or explains, and a confirmed one continues in deleteContactForSourceType, which turns away the
// sources that cannot be deleted here and shows an alert on failure. Conversion runs a chain of
// checks on an editable copy before saving it with the enterprise source as its target. Alert and
// save callbacks that need the manager hold it weakly and lock it first, because they may run
// after it is gone.
QString editingAlertsText(const char* key, const char* english) {
    return VQX3LocalizedString(QString::fromUtf8(key), QString::fromUtf8(english));
}

// Stands both for the user declining and for an answer that arrives when the manager no longer
// exists.
Error editingAlertsCancelled() {
    return VQX3ContactsManager::makeError(VQX3ContactsManager::Cancelled, QStringLiteral("Cancelled by the user"));
}

} // namespace

void VQX3ContactsEditing::saveContact(const std::shared_ptr<KXEditableContact>& contact, unsigned options) {
    // The two-parameter lambda selects the SaveHandler overload; a lambda with the extra merged
    // flag would select MergingSaveHandler instead.
    saveContact(contact, options, [](const std::shared_ptr<KXContact>&, const std::optional<Error>& error) {
        if (error) {
            VQX3AlertService::shared().handleError(*error, VQX3MainWindowIdentifier, {});
        }
    });
}

void VQX3ContactsEditing::updateContact(const std::shared_ptr<KXEditableContact>& contact) {
    updateContact(contact, [](const std::shared_ptr<KXContact>&, const std::optional<Error>& error) {
        if (error) {
            VQX3AlertService::shared().handleError(*error, VQX3MainWindowIdentifier, {});
        }
    });
}

void VQX3ContactsEditing::removeContact(const VQX3ContactPtr& contact, DeleteHandler handler) {
    // The wrapper is handed on as a handler that is itself never empty, so the test for a missing
    // handler has to be made in here.
    const auto finish = [handler](const std::optional<Error>& error) {
        if (handler) {
            handler(error);
        }
    };
    if (!contact) {
        // The refusal goes through dispatchMain instead of being called straight from here, in
        // keeping with the other answers, which come from alert or service callbacks.
        dispatchMain([finish] {
            finish(VQX3ContactsManager::makeError(VQX3ContactsManager::InvalidContact,
                                                  QStringLiteral("Contact object is nil.")));
        });
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Removing contact %@ with completion handler. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName, contact->description(), manager().description());
    const QString name = contact->contactDisplayForCase(0, manager().contactDisplayOrder());
    auto& alerts = VQX3AlertService::shared();
    if (!contact->isEnterpriseContact()) {
        alerts.showAlertWithMessage(
            cocoaFormat(
                editingAlertsText("VQX3Contacts.details.removeLocalAlert",
                                  "To remove %@ you must delete the contact from your local contacts application."),
                name),
            VQX3AlertImageType::None, QStringList{editingAlertsText("VQX3Common.OK", "OK")}, VQX3MainWindowIdentifier,
            [finish](qint64) {
                // The button index is ignored: however this alert is answered, the contact stays
                // and the caller gets NotAllowed.
                finish(VQX3ContactsManager::makeError(
                    VQX3ContactsManager::NotAllowed, QStringLiteral("Local contacts are removed in the address book")));
            });
        return;
    }
    // The alert can stay open for any length of time, so it must neither keep the manager alive
    // nor reach it through a plain pointer.
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    alerts.showAlertWithMessage(
        cocoaFormat(editingAlertsText("VQX3Contacts.details.removeAlert",
                                      "Are you sure you want to remove %@ from your Lorimel Contacts? %@"),
                    name, QString()),
        VQX3AlertImageType::None,
        QStringList{editingAlertsText("VQX3Common.OK", "OK"), editingAlertsText("VQX3Common.cancel", "Cancel")},
        VQX3MainWindowIdentifier, [weak, contact, finish](qint64 index) {
            const auto self = weak.lock();
            // The index follows the order of the button list above: 0 is OK and 1 is Cancel. Any
            // value but 0 counts as a cancel, so reordering the buttons would turn a cancel into a
            // deletion.
            if (!self || index != 0) {
                finish(editingAlertsCancelled());
                return;
            }
            // The wrapped handler travels along, so the caller hears the deletion's own result and
            // nothing is reported here.
            self->deleteContactForSourceType(contact, KXContactSourceType::Enterprise, finish);
        });
}

void VQX3ContactsEditing::deleteContactForSourceType(const VQX3ContactPtr& contact, KXContactSourceType source,
                                                     DeleteHandler handler) {
    const QString sourceName = VQX3ValueToString::stringWithKXContactSourceType(int(source));
    VQX3Log::info(QStringLiteral("[%@] Removing contact %@ for source type %@. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName, contact ? contact->description() : QStringLiteral("(null)"),
                  sourceName, manager().description());
    // The refusals for this source and for Local both return before the presence subscription is
    // touched, so a refused contact keeps its presence.
    if (source == KXContactSourceType::All) {
        VQX3Log::warn(QStringLiteral("[%@] Unhandled operation - Trying to delete contact with sourceType: %@. { "
                                     "Called from: %@ }"),
                      VQX3ContactsManager::ClassName, sourceName, manager().description());
        if (handler) {
            dispatchMain([handler] {
                handler(VQX3ContactsManager::makeError(VQX3ContactsManager::NotAllowed,
                                                       QStringLiteral("Unhandled source type")));
            });
        }
        return;
    }
    if (source == KXContactSourceType::Local) {
        // A local contact is deleted in the user's address book, not here: taking it off
        // the list alone would put the list out of step with the data set, and it would
        // come back with the next load.
        VQX3Log::warn(QStringLiteral("[%@] Unhandled operation - Trying to delete contact with sourceType: %@. { "
                                     "Called from: %@ }"),
                      VQX3ContactsManager::ClassName, sourceName, manager().description());
        if (handler) {
            dispatchMain([handler] {
                handler(VQX3ContactsManager::makeError(
                    VQX3ContactsManager::NotAllowed, QStringLiteral("Local contacts are removed in the address book")));
            });
        }
        return;
    }
    // The list follows when the data set reports the deletion.
    if (contact) {
        contact->unsubscribeFromPresence();
    }
    // The lambda holds its own reference to the contact, which keeps it alive for the log line
    // however late the service answers.
    deleteContact(contact, [contact, handler](const std::optional<Error>& error) {
        if (error) {
            // The alert is requested here and the error is still passed to the handler below, so a
            // caller that showed it again would tell the user twice.
            VQX3AlertService::shared().handleError(*error, VQX3MainWindowIdentifier, {});
        } else {
            VQX3Log::info(QStringLiteral("[%@] Contact %@ has been successfully removed. { Called from: %@ }"),
                          VQX3ContactsManager::ClassName, contact->description(), VQX3ContactsManager::ClassName);
        }
        // The handler parameter defaults to an empty function, and calling an empty std::function
        // throws.
        if (handler) {
            handler(error);
        }
    });
}

void VQX3ContactsEditing::tryToMakeLorimelContactFrom(const VQX3ContactPtr& contact, ConversionHandler handler) {
    // Used for the refusals found before the save starts. They carry a failure text and no Error,
    // whereas a failed save further down carries both.
    const auto answer = [handler](const VQX3ContactPtr& made, const QString& failure,
                                  const std::optional<Error>& error) {
        if (handler) {
            dispatchMain([handler, made, failure, error] { handler(made, failure, error); });
        }
    };
    // Without a service the capability is null, and the single test below then decides for both
    // cases.
    const auto addCapability =
        manager().contactService() ? manager().contactService()->addContactCapability() : nullptr;
    if (!KXCapability::isAllowed(addCapability)) {
        answer(nullptr,
               cocoaFormat(QStringLiteral("Service add contact copability is denied - %@."),
                           VQX3ContactsManager::capabilityDescription(addCapability)),
               std::nullopt);
        return;
    }
    auto editable = editableContactForContact(contact);
    if (!editable) {
        answer(nullptr, QStringLiteral("Cannot create editable contact."), std::nullopt);
        return;
    }
    editable->setTargetSource(KXContactSourceType::Enterprise);
    normalizePhoneNumbersForContact(*editable);
    // Tested after the target source and the phone numbers have been changed, so that the check
    // sees the contact in the form in which it will be saved.
    if (!isContactSavable(*editable)) {
        answer(nullptr, QStringLiteral("Contact is not savable."), std::nullopt);
        return;
    }
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    // The contact is tested for null before its kind is asked, and null gives option 0.
    // convertToFavorite picks its option by the same test.
    saveContact(editable, contact && contact->isEnterpriseSearchResult() ? 1 : 0,
                [weak, handler](const std::shared_ptr<KXContact>& saved, const std::optional<Error>& error) {
                    const auto self = weak.lock();
                    // The manager is needed below to turn the saved KXContact into a model
                    // contact, so without it there is no answer to give.
                    if (!self || !handler) {
                        return;
                    }
                    if (error) {
                        handler(nullptr,
                                cocoaFormat(QStringLiteral("Cannot add new contact - %@."), error->description()),
                                error);
                        return;
                    }
                    // Success is recognised by the contact and the missing Error, with no failure
                    // text.
                    handler(self->vqx3ContactForKXContact(saved, false), QString(), std::nullopt);
                });
}
