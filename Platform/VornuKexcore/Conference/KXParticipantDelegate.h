/*
 * Lets an observer of a participant override just the events it needs.
 */
#pragma once

#include <memory>

class KXParticipant;

class KXParticipantDelegate {
public:
    virtual ~KXParticipantDelegate() = default;
    virtual void participantDidChangeMatchedContacts(const std::shared_ptr<KXParticipant>&) {}
};
