/*
 * Checks which contacts a conversation counts as active participants. A helper builds each contact
 * in memory from one mail address and a display name, and the tests put it to a conversation held
 * on the simulated server. The expected answers show a match on the whole address regardless of
 * case, which ends once the participant has left.
 */
#include "ConversationFixture.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

namespace {
std::shared_ptr<VQX3Contact> matchContactWithMail(const QString& mail, const QString& displayName) {
    KXContactData data;
    data.contactId = mail + displayName;
    data.displayName = displayName;
    // Without a mail the address list stays empty, which is how the "Nobody" case gets a contact
    // that has no address to compare.
    if (!mail.isEmpty()) {
        data.emailAddresses = {{mail, KXContactEmailAddressType::Work, true}};
    }
    return VQX3Contact::create(KXContact::create(data), false);
}
} // namespace

using ParticipantContactMatchTest = ConversationFixture;

TEST_F(ParticipantContactMatchTest, AContactIsAnActiveParticipantOnlyWhileItTakesPart) {
    const auto conversation = conversationFromBob({carol});
    ASSERT_TRUE(conversation);
    // The user counts too, so bob and carol make three. Matching before this wait could ask while
    // carol is not yet listed.
    ASSERT_TRUE(TestSupport::runUntil([&] { return conversation->activeParticipants().size() == 3; }));

    struct MatchCase {
        QString mail;
        QString displayName;
        bool expected;
    };
    const MatchCase cases[] = {
        {bob, QStringLiteral("Bob"), true},
        {QStringLiteral("Carol@Demo.Lorimel.Test"), QStringLiteral("Carol"), true},
        {QStringLiteral("dave@demo.lorimel.test"), QStringLiteral("Dave"), false},
        // Part of an address is no match.
        {QStringLiteral("ob@demo.lorimel.test"), QStringLiteral("Ob"), false},
        {QString(), QStringLiteral("Nobody"), false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(
            conversation->containsActiveParticipantEqualToContact(matchContactWithMail(entry.mail, entry.displayName)),
            entry.expected)
            << entry.mail.toStdString();
    }
    EXPECT_FALSE(conversation->containsActiveParticipantEqualToContact(nullptr));

    // Once carol has left she no longer takes part.
    const auto carolContact = matchContactWithMail(carol, QStringLiteral("Carol"));
    ASSERT_EQ(server().leaveConversation(conversation->conversationId(), carol), 0);
    // The fall from 3 to 2 shows that the departure has reached this conversation; checking
    // earlier could still find carol active.
    ASSERT_TRUE(TestSupport::runUntil([&] { return conversation->activeParticipants().size() == 2; }));
    EXPECT_FALSE(conversation->containsActiveParticipantEqualToContact(carolContact));
    EXPECT_TRUE(
        conversation->containsActiveParticipantEqualToContact(matchContactWithMail(bob, QStringLiteral("Bob"))));
}
