/*
 * Checks the texts and pictures a conversation shows: names, tooltips, last message, typing
 * reports, phone numbers, avatars and the provider badge. The tests change the simulated server
 * first, then wait with runUntil until the conversation reflects it, and only then compare. Pure
 * name formatting is tested directly on the Presentation functions without a conversation. Details
 * and failures have to be set on the server before the conversation that should see them is made.
 */
#include "ConversationFixture.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Messaging/VQX3MessagingConversationPresentation.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QBuffer>

using TestSupport::processEvents;
using TestSupport::runUntil;
namespace Presentation = VQX3MessagingConversationPresentation;

namespace {
// Builds a participant directly, without the server. The false given to the constructor marks
// someone other than the user; the "(Me)" check below builds its own participant with true. The
// default address matters only when no name is left to show.
std::shared_ptr<KXMessagingParticipant>
participantNamed(const QString& first, const QString& last, const QString& display,
                 const QString& address = QStringLiteral("x@demo.lorimel.test")) {
    auto participant = std::make_shared<KXMessagingParticipant>(address, false);
    participant->setDetails(first, last, display, {}, false, KXMessagingProviderType::MultimediaMessaging);
    return participant;
}

// Encodes a plain 20 by 20 image as PNG. The avatar test recognises the fetched picture by exactly
// this size, so the two must change together.
QByteArray pngPicture() {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray data;
    // The buffer writes straight into data, so data holds the encoded picture once save has run.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Keeps one entry for each report, holding the addresses of those typing at that moment. When the
// last one stops, an empty list is added, so the size of typing counts reports and not people.
class TypingRecorder : public ConversationViewRecorder {
public:
    void didChangeComposingParticipants(const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants,
                                        const std::shared_ptr<VQX3MessagingConversation>&) override {
        QStringList addresses;
        for (const auto& participant : participants) {
            addresses.append(participant->address());
        }
        typing.append(addresses);
    }
    QList<QStringList> typing;
};
} // namespace

// Gives bob and carol their names before a test makes its conversation. The user gets no details
// here, and so appears by address in the tests below. A test that needs other details overwrites
// these.
class PresentationTest : public ConversationFixture {
protected:
    void SetUp() override {
        ConversationFixture::SetUp();
        server().setParticipantDetails(bob, {QStringLiteral("Bob"), QStringLiteral("Baker"), {}, {}, {}});
        server().setParticipantDetails(carol, {QStringLiteral("Carol"), QStringLiteral("Cole"), {}, {}, {}});
    }
};

TEST_F(PresentationTest, DisplayNames) {
    const QString forty(40, QLatin1Char('f'));
    const QString long70(70, QLatin1Char('d'));
    // Order 0 gives "Ann Able" and order 1 gives "Able, Ann". With only a first name the display
    // name is taken, and with no name at all the address. Long texts are cut: a first name of 40
    // letters keeps 32 and still gets " Able" after it, while a display name of 70 keeps 65.
    const struct {
        std::shared_ptr<KXMessagingParticipant> participant;
        unsigned order;
        QString expected;
    } cases[] = {
        {participantNamed("Ann", "Able", "Ann A."), 0, "Ann Able"},
        {participantNamed("Ann", "Able", "Ann A."), 1, "Able, Ann"},
        {participantNamed("Ann", {}, "Ann A."), 1, "Ann A."},
        {participantNamed({}, {}, {}, "who@demo.lorimel.test"), 0, "who@demo.lorimel.test"},
        {participantNamed(forty, "Able", {}), 0, QString(32, QLatin1Char('f')) + " Able"},
        {participantNamed({}, {}, long70), 0, QString(65, QLatin1Char('d'))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Presentation::displayNameForKXParticipant(c.participant, nullptr, c.order, {}), c.expected)
            << c.expected.toStdString();
    }
    // The true marks the user. The last argument supplies the user's own name, and "(Me)" is added
    // behind it.
    auto me = std::make_shared<KXMessagingParticipant>(alice, true);
    EXPECT_EQ(Presentation::displayNameForKXParticipant(me, nullptr, 0, QStringLiteral("Alice Adams")),
              QStringLiteral("Alice Adams (Me)"));
    // A contact's names come first; one name alone follows the order.
    EXPECT_EQ(Presentation::truncatedDisplayNameForNames("Ann", "Able", 1), QStringLiteral("Able, Ann"));
    EXPECT_EQ(Presentation::truncatedDisplayNameForNames("Ann", {}, 1), QStringLiteral("Ann"));
    EXPECT_EQ(Presentation::truncatedDisplayNameForNames({}, "Able", 0), QStringLiteral("Able"));
    // Null is expected here and not merely an empty string, so a caller can tell that there was no
    // name to show. An order other than 0 and 1 gives null as well, even with both names present,
    // as the call with 2 shows.
    EXPECT_TRUE(Presentation::truncatedDisplayNameForNames({}, {}, 0).isNull());
    EXPECT_TRUE(Presentation::truncatedDisplayNameForNames("Ann", "Able", 2).isNull());
    EXPECT_TRUE(Presentation::truncatedDisplayNameForContact(nullptr, 0).isNull());
}

TEST_F(PresentationTest, NamesAndTooltipsFollowSubjectAndParticipants) {
    auto single = conversationFromBob();
    ASSERT_TRUE(single);
    // The participant's details may arrive after the conversation itself, so the name is waited
    // for and not read at once.
    ASSERT_TRUE(runUntil([&] { return single->messagingConversationName() == QStringLiteral("Bob Baker"); }));
    EXPECT_EQ(single->conversationNameTooltip(), QStringLiteral("Bob Baker"));
    EXPECT_EQ(single->p2pMessagingParticipant()->address(), bob);

    auto group = conversationFromBob({carol});
    ASSERT_TRUE(group->isMultiParty());
    // No details are set for alice, so her address stands where the name would be, followed by the
    // mark for the user.
    const QString me = alice + QStringLiteral(" (Me)");
    ASSERT_TRUE(runUntil([&] { return !group->messagingConversationName().isEmpty(); }));
    EXPECT_EQ(group->messagingConversationName(), QStringLiteral("Bob Baker, %1, Carol Cole").arg(me));
    // The tooltip lists the same names in the same order as the title, but breaks the line after
    // each comma.
    EXPECT_EQ(group->conversationNameTooltip(), QStringLiteral("Bob Baker,\n%1,\nCarol Cole").arg(me));
    // A one-to-one partner exists only in a conversation of two; a group gives null, so callers
    // have to test the pointer. The remote participants leave out the user, which makes two of the
    // three.
    EXPECT_FALSE(group->p2pMessagingParticipant());
    EXPECT_EQ(group->remoteParticipants().size(), 2);
    EXPECT_FALSE(group->hasExternalParticipant());

    // A subject wins; someone leaving keeps the wrapper among all participants.
    group->changecConversationSubject(QStringLiteral("Plans"));
    // The message about the change is waited for first, so the title and tooltip are read after
    // the new subject has taken effect.
    ASSERT_TRUE(
        runUntil([&] { return group->lastMessageString() == QStringLiteral("You set the subject to:\"Plans\""); }));
    EXPECT_EQ(group->messagingConversationName(), QStringLiteral("Plans"));
    EXPECT_EQ(group->conversationNameTooltip(), QStringLiteral("Plans"));
    ASSERT_EQ(server().leaveConversation(group->conversationId(), carol), 0);
    ASSERT_TRUE(runUntil([&] { return group->activeParticipants().size() == 2; }));
    EXPECT_EQ(group->allParticipants().size(), 3);
    ASSERT_TRUE(
        runUntil([&] { return group->lastMessageString() == QStringLiteral("Carol Cole left this conversation"); }));
}

TEST_F(PresentationTest, LastMessageTextsOfSubjectAndJoiningMessages) {
    auto conversation = conversationFromBob();
    // Here bob changes the subject, so the text begins with his name where the user's own change
    // reads "You".
    ASSERT_EQ(server().changeSubject(conversation->conversationId(), bob, QStringLiteral("Plans")), 0);
    ASSERT_TRUE(runUntil(
        [&] { return conversation->lastMessageString() == QStringLiteral("Bob Baker set the subject to:\"Plans\""); }));

    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    server().setParticipantDetails(dave, {QStringLiteral("Dave"), QStringLiteral("Dunn"), {}, {}, {}});
    ASSERT_EQ(server().addParticipants(conversation->conversationId(), bob, {dave}, nullptr), 0);
    // Only the start of the text is waited for, because the time at its end is not known
    // beforehand. The full text is compared afterwards.
    ASSERT_TRUE(
        runUntil([&] { return conversation->lastMessageString().startsWith(QStringLiteral("Dave Dunn joined")); }));
    // The time in the text comes from the message at the front of the list, formatted by the same
    // date function that the expected text uses.
    const auto joined = conversation->messagesArray().front();
    EXPECT_EQ(conversation->lastMessageString(),
              QStringLiteral("Dave Dunn joined conversation at %1")
                  .arg(VQX3NSDate::formattedDateStringForDate(joined->receivedDate())));

    // Two people added in one call make one message: the first is named and the rest are counted,
    // so carol and erin give "Carol Cole and 1 other".
    ASSERT_EQ(server().addParticipants(conversation->conversationId(), bob,
                                       {carol, QStringLiteral("erin@demo.lorimel.test")}, nullptr),
              0);
    ASSERT_TRUE(runUntil([&] {
        return conversation->lastMessageString().startsWith(
            QStringLiteral("Carol Cole and 1 other joined conversation at "));
    }));
    EXPECT_TRUE(conversation->isMultiParty());
}

TEST_F(PresentationTest, TypingIsReportedBothWays) {
    auto conversation = conversationFromBob();
    auto view = std::make_shared<TypingRecorder>();
    // The recorder has to be set before bob starts typing, or the first report would be missed and
    // the counts below would be off by one.
    conversation->setMessagingDelegate(view);
    ASSERT_TRUE(conversation->isTypingStatusAllowed());

    server().setComposing(conversation->conversationId(), bob, true);
    ASSERT_TRUE(runUntil([&] { return !view->typing.isEmpty(); }));
    EXPECT_EQ(view->typing.last(), QStringList{bob});
    ASSERT_EQ(conversation->composingParticipants().size(), 1);
    server().setComposing(conversation->conversationId(), bob, false);
    // One report for the start and one for the stop make two. The second holds an empty list.
    ASSERT_TRUE(runUntil([&] { return view->typing.size() == 2; }));
    EXPECT_TRUE(view->typing.last().isEmpty());

    // The user's own typing reaches the server until the message is sent.
    conversation->setMessageBody(QStringLiteral("Hel"));
    // Setting a body is enough to be reported as typing; nothing has been sent at this point.
    ASSERT_TRUE(
        runUntil([&] { return server().composingParticipants(conversation->conversationId()) == QStringList{alice}; }));
    conversation->setMessageBody(QStringLiteral("Hello"));
    // Sending waits until the new text has reached the message to be sent, so that "Hello" goes
    // out and not the earlier "Hel".
    ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == QStringLiteral("Hello"); }));
    conversation->sendMessage();
    ASSERT_TRUE(runUntil([&] { return !conversation->sending(); }));
    EXPECT_TRUE(server().composingParticipants(conversation->conversationId()).isEmpty());
    EXPECT_EQ(view->typing.size(), 2); // the user's own typing is not shown to the user
}

TEST_F(PresentationTest, PhoneNumbersAndTheCallButtonTooltip) {
    // Three numbers with different type values; the last field marks the preferred one. By the
    // checks below, type 6 is called "Other" and 3 "Mobile", while 7 has no name and gives null.
    server().setParticipantDetails(bob, {QStringLiteral("Bob"),
                                         QStringLiteral("Baker"),
                                         {},
                                         {{QStringLiteral("+15550101"), 6, false},
                                          {QStringLiteral("+15550102"), 3, true},
                                          {QStringLiteral("+15550103"), 7, false}},
                                         {}});
    auto conversation = conversationFromBob();
    auto participant = conversation->p2pMessagingParticipant();
    ASSERT_TRUE(participant);
    const auto endpoints = participant->phoneEndpoints();
    ASSERT_TRUE(endpoints);
    ASSERT_EQ(endpoints->size(), 3);
    EXPECT_EQ(endpoints->at(0).typeName(), QStringLiteral("Other"));
    EXPECT_EQ(endpoints->at(1).typeName(), QStringLiteral("Mobile"));
    EXPECT_TRUE(endpoints->at(2).typeName().isNull());
    EXPECT_FALSE(endpoints->at(0).isAddressEditable());
    // The preferred number is the second in the list, so taking simply the first one would fail
    // here. The tooltip puts its type name in front.
    EXPECT_EQ(participant->preferedPhoneEndpoindAddress(), QStringLiteral("+15550102"));
    EXPECT_EQ(Presentation::phoneNumberToolTipForConversation(conversation), QStringLiteral("Mobile +15550102"));
    EXPECT_EQ(conversation->remoteMessagingParticipantsWithPhoneNumber().size(), 1);

    auto group = conversationFromBob({carol});
    // A group has no single number to call, so its tooltip is null. That differs from a one-to-one
    // partner without numbers, who gets the text "No Phone Number".
    EXPECT_TRUE(Presentation::phoneNumberToolTipForConversation(group).isNull());
    // Empty details replace the earlier ones completely, and the conversation made next sees bob
    // without numbers. The endpoints are then an empty optional and not an empty list.
    server().setParticipantDetails(bob, {});
    auto plain = conversationFromBob();
    EXPECT_FALSE(plain->p2pMessagingParticipant()->phoneEndpoints().has_value());
    EXPECT_EQ(Presentation::phoneNumberToolTipForConversation(plain), QStringLiteral("No Phone Number"));
}

TEST_F(PresentationTest, TheParticipantsOwnPictureIsFetchedOnceAndAFailureKeepsTheDefault) {
    // Set before the conversation is made, so that the first fetch of bob's picture already runs
    // into the failure.
    server().setFailure(SimulatedMessagingOperation::RetrievePicture, KXErrorTimeout);
    server().setParticipantDetails(bob, {QStringLiteral("Bob"), QStringLiteral("Baker"), {}, {}, pngPicture()});
    auto failed = conversationFromBob();
    auto participant = failed->p2pMessagingParticipant();
    ASSERT_TRUE(participant);
    // Nothing is expected to change, so there is no condition to wait for; the events are simply
    // given a chance to run before the avatar is checked.
    processEvents(10);
    EXPECT_FALSE(participant->cloudAvatarRetrived());
    EXPECT_EQ(participant->avatarImage(), Presentation::defaultP2PConversationAvatar());

    // Data that is no picture leaves the default too.
    server().setFailure(SimulatedMessagingOperation::RetrievePicture, 0);
    server().setParticipantDetails(carol, {QStringLiteral("Carol"), {}, {}, {}, QByteArray("not a picture")});
    auto odd = conversationFromBob({carol});
    processEvents(10);
    for (const auto& wrapper : odd->allParticipants()) {
        if (wrapper->address() == carol) {
            EXPECT_FALSE(wrapper->cloudAvatarRetrived());
        }
    }

    // The same participant asks again after its failed attempt. The server now answers, so the 20
    // by 20 picture replaces the default.
    participant->updateAvtarImage();
    ASSERT_TRUE(runUntil([&] { return participant->cloudAvatarRetrived(); }));
    EXPECT_EQ(participant->avatarImage().size(), QSize(20, 20));
}

namespace {
// Counts finished loads, so that the test can wait until the contact list is there.
class ContactsLoaded : public VQX3ContactsManagerDelegate {
public:
    void contactsListDidFinishLoading() override { ++loads; }
    int loads = 0;
};
} // namespace

TEST_F(PresentationTest, AParticipantMatchedToAContactShowsTheContactsName) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedPersonalContact personal;
    // If the search finds nobody, value(0) gives a default person instead of failing, and the
    // mistake would show only later when no contact matches.
    personal.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
    directory.storePersonalContact(alice, personal);
    auto contacts = KXContactService::create(alice, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
    auto contactsManager = std::make_shared<VQX3ContactsManager>();
    auto loaded = std::make_shared<ContactsLoaded>();
    // The delegate and the service are connected before start, so the first load cannot finish
    // unheard.
    contactsManager->setDelegate(loaded);
    contactsManager->setContactService(contacts);
    contacts->start();
    ASSERT_TRUE(runUntil([&] { return loaded->loads > 0; }));
    // The session gets the loaded contacts before the conversation is made, so bob can be matched
    // as soon as he appears.
    session->contacts = contactsManager;

    int matched = 0;
    // The observer writes to matched, so the counter has to outlive it. The token is declared
    // later and is therefore destroyed first.
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingConversation::ParticipantDidUpdateNotification, [&](const Notification&) { ++matched; });
    auto conversation = conversationFromBob();
    ASSERT_TRUE(conversation);
    auto participant = conversation->p2pMessagingParticipant();
    ASSERT_TRUE(runUntil([&] { return participant->hasContact(); }, 10000));
    ASSERT_TRUE(runUntil([&] { return matched > 0; }));
    const QString name = participant->contact()->firstName() + QLatin1Char(' ') + participant->contact()->lastName();
    EXPECT_EQ(participant->participantDisplayName(), name);
    EXPECT_NE(name, QStringLiteral("Bob Baker")); // the contact's names, not the server's
    // The title of a conversation of two follows its partner, so the contact's name appears there
    // too.
    EXPECT_EQ(conversation->messagingConversationName(), name);
}

TEST_F(PresentationTest, CloudConversationsAreBadgedOnlyBesideTheMessagingServer) {
    // The last argument chooses provider 1; the second conversation is made without it. Only the
    // first carries a badge while both providers are in use.
    auto cloud = conversationFromBob({}, 0, 1);
    auto server0 = conversationFromBob();
    EXPECT_EQ(cloud->conversationTypeImageName(), QStringLiteral("nexboard_messaging_pruk_badge"));
    EXPECT_TRUE(server0->conversationTypeImageName().isEmpty());
    // With provider 1 alone there is nothing to tell apart, so the badge goes. The image is worked
    // out again by the explicit call that follows.
    manager->setEnabledProviderTypes({1u});
    cloud->updateConversationTypeImage();
    EXPECT_TRUE(cloud->conversationTypeImageName().isEmpty());
    EXPECT_EQ(cloud->defaultAvatarForConversation(), Presentation::defaultP2PConversationAvatar());
}
