#include "ContactGroup.h"

#include "VQX3ContactsManager.h"

#include "Platform/Foundation/Dispatch.h"

namespace {

void contactGroupAnswerNotConnected(ContactGroup::Completion completion) {
    if (completion) {
        dispatchMain([completion = std::move(completion)] {
            completion(VQX3ContactsManager::makeError(VQX3ContactsManager::NotConnected,
                                                      QStringLiteral("Contact groups are not available")));
        });
    }
}

} // namespace

ContactGroup::ContactGroup(QString name, QList<VQX3ContactPtr> members)
    : m_name(std::move(name)), m_members(std::move(members)) {}

bool ContactGroup::containsContact(const VQX3ContactPtr& contact) const {
    return std::any_of(m_members.begin(), m_members.end(), [&](const VQX3ContactPtr& member) {
        return member == contact || (member && contact && member->isSimilarTo(*contact));
    });
}

void ContactGroup::addContact(const VQX3ContactPtr&, Completion completion) {
    contactGroupAnswerNotConnected(std::move(completion));
}

void ContactGroup::deleteContact(const VQX3ContactPtr&, Completion completion) {
    contactGroupAnswerNotConnected(std::move(completion));
}

QList<std::shared_ptr<ContactGroup>> ContactGroupManager::groupsWithContact(const VQX3ContactPtr& contact) const {
    QList<std::shared_ptr<ContactGroup>> found;
    for (const auto& group : m_groups) {
        if (group->containsContact(contact)) {
            found.append(group);
        }
    }
    return found;
}

void ContactGroupManager::createGroupWithName(const QString&, const QList<VQX3ContactPtr>&, Completion completion) {
    if (completion) {
        contactGroupAnswerNotConnected([completion](const std::optional<Error>& error) { completion(nullptr, error); });
    }
}

void ContactGroupManager::setContactService(const std::shared_ptr<KXContactService>& service) {
    if (service != m_service) {
        m_service = service;
        m_groups.clear();
    }
}
