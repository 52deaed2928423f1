// The contacts manager's contact-group operations, which tell the user over the main
// window when they fail, and the edit form of a local contact.

#include "ContactGroup.h"
#include "VQX3ContactsGroupOperations.h"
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

QString alertsText(const char* key, const char* english) {
    return VQX3LocalizedString(QString::fromUtf8(key), QString::fromUtf8(english));
}

QString alertsOk() { return alertsText("VQX3ErrorHandler.buttonOk.title", "OK"); }
QString alertsCancel() { return alertsText("VQX3ErrorHandler.buttonCancel.title", "Cancel"); }

Error alertsCancelled() {
    return VQX3ContactsManager::makeError(VQX3ContactsManager::Cancelled, QStringLiteral("Cancelled by the user"));
}

// The message of a failed group operation: a connection or server problem in plain words.
QString alertsGroupErrorMessage(const Error& error) {
    if (error.code() == 4) {
        return alertsText("VQX3UnexpectedError", "Unexpected error caused by a connection or server problem");
    }
    return VQX3ErrorTranslator::descriptionForError(error);
}

} // namespace

// --- Contact groups ---------------------------------------------------------------------------

bool VQX3ContactsGroupOperations::contactHasRequiredFields(const VQX3ContactPtr& contact) {
    return contact && !contact->firstName().isEmpty() && !contact->lastName().isEmpty() &&
           (!contact->emailAddress().isEmpty() || !contact->phoneAddress().isEmpty());
}

bool VQX3ContactsGroupOperations::createContactGroupCapabilityAllowed() const {
    return manager().contactService() &&
           KXCapability::isAllowed(manager().contactService()->createContactGroupCapability());
}

bool VQX3ContactsGroupOperations::deleteContactGroupCapabilityAllowed() const {
    return manager().contactService() &&
           KXCapability::isAllowed(manager().contactService()->deleteContactGroupCapability());
}

QList<std::shared_ptr<ContactGroup>>
VQX3ContactsGroupOperations::sortedContactGroupsForcingSortGroups(bool forceSortGroups) {
    if (forceSortGroups) {
        manager().contactGroupManager().setDirtyGroups(true);
    }
    return manager().contactGroupManager().sortedContactGroups();
}

void VQX3ContactsGroupOperations::addContactToGroupStep(const VQX3ContactPtr& contact,
                                                        const std::weak_ptr<ContactGroup>& group,
                                                        GroupCompletion completion) {
    const auto target = group.lock();
    if (!target) {
        if (completion) {
            completion(VQX3ContactsManager::makeError(VQX3ContactsManager::InvalidContact,
                                                      QStringLiteral("The group is gone.")));
        }
        return;
    }
    target->addContact(contact, [completion](const std::optional<Error>& error) {
        if (error) {
            VQX3AlertService::shared().showAlertWithMessage(
                alertsText("VQX3ErrorGroupAddContactsNotSupported",
                           "The contact(s) could not be added to the group at this time."),
                VQX3AlertImageType::Error,
                QStringList{alertsText("VQX3ErrorHandler.buttonDismiss.title", "Dismiss").toUpper()},
                VQX3MainWindowIdentifier, {});
        }
        if (completion) {
            completion(error);
        }
    });
}

void VQX3ContactsGroupOperations::completeLocalContactForGroup(const VQX3ContactPtr& contact,
                                                               const std::weak_ptr<ContactGroup>& group,
                                                               GroupCompletion completion) {
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    if (!contactHasRequiredFields(contact)) {
        editLocalContact(contact, [weak, group, completion](const VQX3ContactPtr& edited, bool) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!edited) {
                VQX3Log::error(QStringLiteral("[%@] Contact edit failed"), VQX3ContactsManager::ClassName);
                if (completion) {
                    completion(VQX3ContactsManager::makeError(VQX3ContactsManager::NotSavable,
                                                              QStringLiteral("The contact was not completed.")));
                }
                return;
            }
            self->addContactToGroupStep(edited, group, completion);
        });
        return;
    }
    manager().tryToMakeLorimelContactFrom(contact, [weak, group, completion](const VQX3ContactPtr& made,
                                                                             const QString& failure,
                                                                             const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        if (made) {
            self->addContactToGroupStep(made, group, completion);
            return;
        }
        if (error) {
            VQX3AlertService::shared().showAlertWithTitle(VQX3ErrorTranslator::titleForError(error),
                                                          alertsGroupErrorMessage(*error), VQX3MainWindowIdentifier,
                                                          {});
            if (completion) {
                completion(error);
            }
            return;
        }
        // A conversion refused before anything was sent is a failure all the same.
        VQX3Log::error(QStringLiteral("[%@] Contact convertion failed with reason: %@"), VQX3ContactsManager::ClassName,
                       failure);
        if (completion) {
            completion(VQX3ContactsManager::makeError(VQX3ContactsManager::NotSavable, failure));
        }
    });
}

void VQX3ContactsGroupOperations::addContactToGroup(const VQX3ContactPtr& contact,
                                                    const std::shared_ptr<ContactGroup>& group,
                                                    GroupCompletion completion) {
    const std::weak_ptr<ContactGroup> weakGroup = group;
    if (!contact || !group) {
        if (completion) {
            dispatchMain([completion] {
                completion(VQX3ContactsManager::makeError(VQX3ContactsManager::InvalidContact,
                                                          QStringLiteral("Nothing to add.")));
            });
        }
        return;
    }
    // An enterprise contact of the list goes in as it is (its own twin); any other one
    // (a local contact, a directory result) through its enterprise twin in the list, or
    // made an enterprise contact first.
    auto twin = contact->isEnterpriseContact() && manager().isListContact(contact)
                    ? contact
                    : manager().lorimelContactMatchingContact(contact);
    if (twin) {
        addContactToGroupStep(twin, weakGroup, completion);
        return;
    }
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    if (VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(VQX3DontShowAddLocalContactToGroupAlert)) {
        dispatchMain([weak, contact, weakGroup, completion] {
            if (const auto self = weak.lock()) {
                self->completeLocalContactForGroup(contact, weakGroup, completion);
            }
        });
        return;
    }
    VQX3AlertService::shared().showAlertWithTitle(
        alertsText("VQX3AddContactToFavoritesConfirmationTitle", "Lorimel Contact"),
        alertsText("VQX3AddContactToGroupConfirmationMessage",
                   "To add this contact to the group and have it available on your other Vornu apps, we\u2019ll need "
                   "to make it an Lorimel Contact."),
        QStringList{alertsOk(), alertsCancel()}, VQX3MainWindowIdentifier, QString(),
        [](qint64 index, bool dontShowAgain) {
            if (index == 0 && dontShowAgain) {
                VQX3UserDefaultsUtil::disableShowingAlertForKey(VQX3DontShowAddLocalContactToGroupAlert);
            }
        },
        [weak, contact, weakGroup, completion](qint64 index) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (index != 0) {
                VQX3Log::warn(QStringLiteral("[%@] Contact was not converted because the user canceled the process."),
                              VQX3ContactsManager::ClassName);
                if (completion) {
                    completion(alertsCancelled());
                }
                return;
            }
            self->completeLocalContactForGroup(contact, weakGroup, completion);
        });
}

void VQX3ContactsGroupOperations::removeContactFromGroup(const VQX3ContactPtr& contact,
                                                         const std::shared_ptr<ContactGroup>& group,
                                                         GroupCompletion completion) {
    if (!contact || !group) {
        if (completion) {
            dispatchMain([completion] {
                completion(VQX3ContactsManager::makeError(VQX3ContactsManager::InvalidContact,
                                                          QStringLiteral("Nothing to remove.")));
            });
        }
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Removing contact %@ from group %@ with completion handler. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName, contact->description(),
                  VQX3NSString::encodeConfidentialDataWithDefaultMethod(group->name()), manager().description());
    const std::weak_ptr<ContactGroup> weakGroup = group;
    VQX3AlertService::shared().showAlertWithTitle(
        cocoaFormat(alertsText("VQX3Contacts.removeFromGroupAlertTitle", "Remove %@\nfrom %@?"),
                    contact->contactDisplayForCase(0, manager().contactDisplayOrder()), group->name()),
        alertsText("VQX3ContactGroup.Remove.Message", "This will not remove\nthe contact from\nyour Lorimel Contacts"),
        QStringList{alertsText("VQX3ContactRemoveContact", "Remove Contact").toUpper(),
                    alertsText("VQX3Common.cancel", "Cancel").toUpper()},
        VQX3MainWindowIdentifier, QString(), [contact, weakGroup, completion](qint64 index) {
            const auto target = weakGroup.lock();
            if (index != 0 || !target) {
                if (completion) {
                    completion(alertsCancelled());
                }
                return;
            }
            target->deleteContact(contact, completion);
        });
}

void VQX3ContactsGroupOperations::createContactGroupWithName(const QString& name, const QList<VQX3ContactPtr>& members,
                                                             GroupCompletion completion) {
    QList<std::shared_ptr<KXContact>> sdkMembers;
    QStringList memberDescriptions;
    for (const auto& member : members) {
        if (auto sdk = member ? member->kxContact() : nullptr) {
            memberDescriptions << VQX3KXDescriptions::description(sdk);
            sdkMembers.append(std::move(sdk));
        }
    }
    VQX3Log::info(QStringLiteral("[%@] createContactGroupWithName name: %@ - members: %@. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(name),
                  memberDescriptions, manager().description());
    const auto progress = VQX3AlertService::shared().showProgressAlertWithTitle(
        QString(), alertsText("VQX3CreatingGroupAlertMessage", "Creating Group..."), false, VQX3MainWindowIdentifier);
    // The group manager answers every creation once, also without a group service, so
    // the progress alert always closes.
    manager().contactGroupManager().createGroupWithName(
        name, sdkMembers,
        [progress, name, completion](const std::shared_ptr<KXContactGroup>&, const std::optional<Error>& error) {
            if (progress) {
                progress->closeAlert();
            }
            if (error) {
                VQX3AlertService::shared().showAlertWithMessage(
                    alertsGroupErrorMessage(*error), VQX3AlertImageType::Error,
                    QStringList{VQX3AlertService::titleForButtonType(VQX3AlertButtonType::Dismiss)},
                    VQX3MainWindowIdentifier, {});
            } else {
                VQX3ListDefaults::setContactGroupExpanded(true, name);
            }
            if (completion) {
                completion(error);
            }
        });
}

void VQX3ContactsGroupOperations::editLocalContact(const VQX3ContactPtr& contact, EditCompletion completion) {
    const auto editable = manager().editableContactForContact(contact);
    if (!editable) {
        if (completion) {
            completion(nullptr, false);
        }
        return;
    }
    // One edit at a time: an edit still open is ended as cancelled.
    if (auto previous = std::exchange(m_editLocalContactCompletion, {})) {
        previous(nullptr, true);
    }
    m_editLocalContactCompletion = std::move(completion);
    NotificationCenter::defaultCenter().post(VQX3ContactGroupRequiresContactEditionNotification,
                                             QVariant::fromValue(manager().weak_from_this().lock()),
                                             {{VQX3ContactRequiringEditionKey, QVariant::fromValue(editable)}});
}

void VQX3ContactsGroupOperations::localContactEditionDidFinishWith(const VQX3ContactPtr& contact, bool userCanceled) {
    auto completion = std::exchange(m_editLocalContactCompletion, {});
    if (!completion) {
        return;
    }
    completion(contact, userCanceled);
    NotificationCenter::defaultCenter().post(VQX3ContactGroupContactEditionFinishedNotification);
}

VQX3ContactsManager& VQX3ContactsGroupOperations::manager() { return static_cast<VQX3ContactsManager&>(*this); }

const VQX3ContactsManager& VQX3ContactsGroupOperations::manager() const {
    return static_cast<const VQX3ContactsManager&>(*this);
}
