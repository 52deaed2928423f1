// The log texts of the SDK's contact objects: fixed shapes, names only in confidential form.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3KXDescriptions.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString descriptionsTestUser = QStringLiteral("alice@demo.lorimel.test");

// Expected names go through the encoder itself, so the cases do not depend on what encoded text
// looks like, only on equal input giving equal output.
QString enc(const QString& text) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(text); }
// Writes an address as "0x" and lowercase hexadecimal digits without padding; an address of 255
// would give "0xff".
QString at(const void* object) { return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(object), 0, 16); }

// Data for a contact with every field the descriptions print. The two sources become "[Local,
// Enterprise]" in the expected texts; the phone number appears in none of them.
KXContactData describedData() {
    KXContactData data;
    data.contactId = QStringLiteral("described-1");
    data.firstName = QStringLiteral("Dana");
    data.lastName = QStringLiteral("Dumont");
    data.uniqueAddressForMatching = QStringLiteral("dana.dumont@example.org");
    data.contactSources = {KXContactSourceType::Local, KXContactSourceType::Enterprise};
    data.phoneNumbers = {{QStringLiteral("+1 555 0100"), KXContactPhoneNumberType::Work, true, true}};
    return data;
}

// Brings each object into a known state first, then compares whole texts, so a changed space,
// order or bracket fails as well.
TEST(KXDescriptionsTest, EachSdkObjectHasItsShapeWithNamesOnlyEncoded) {
    const auto contact = KXContact::create(describedData());
    auto editable = std::make_shared<KXEditableContact>(describedData());
    // With only a first name this contact is expected as isSavable=0, and its missing names appear
    // as encoded empty strings rather than being left out.
    auto unsavable = std::make_shared<KXEditableContact>();
    unsavable->setFirstName(QStringLiteral("Dana"));
    const auto service =
        KXContactService::create(descriptionsTestUser, TestSupport::homeDirectory() + QStringLiteral("/desc.sqlite"));
    // This service is never started, which gives the case with isAvailable=0 and an empty source
    // list.
    const auto idle =
        KXContactService::create(descriptionsTestUser, TestSupport::homeDirectory() + QStringLiteral("/idle.sqlite"));
    service->start();
    // The service's text lists its sources, so both must be available before it is taken; earlier
    // the list could be shorter.
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->availableContactSourceTypes().size() == 2; }));
    const auto retrieval = service->contactsForSource(KXContactSourceType::All);
    // The retrieval's text includes isCompleted and the address of its data set, so it has to
    // finish before the expected text is put together.
    ASSERT_TRUE(TestSupport::runUntil([&] { return retrieval->isCompleted(); }));
    const auto dataSet = retrieval->dataSet();
    const auto wrapper = VQX3Contact::create(contact, false);
    const auto editableWrapper = VQX3Contact::create(unsavable);
    // The part shared by the contacts with full data. It ends right after the closing quote, so a
    // case can add either " }" or ", isSavable=1 }".
    const QString names = QStringLiteral("firstName='") + enc(QStringLiteral("Dana")) +
                          QStringLiteral("', lastName='") + enc(QStringLiteral("Dumont")) +
                          QStringLiteral("', uniqueAddressForMatching='") +
                          enc(QStringLiteral("dana.dumont@example.org")) + QLatin1Char('\'');

    // The texts are made while this table is being filled, so they show the objects as they are at
    // this point; the cancel further down does not affect them.
    const struct {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        {"contact", VQX3KXDescriptions::description(contact),
         QStringLiteral("KXContact=") + at(contact.get()) + QStringLiteral(" [Local, Enterprise] { ") + names +
             QStringLiteral(" }")},
        {"savable editable contact", VQX3KXDescriptions::description(editable),
         QStringLiteral("KXEditableContact=") + at(editable.get()) + QStringLiteral(" { ") + names +
             QStringLiteral(", isSavable=1 }")},
        {"unsavable editable contact", VQX3KXDescriptions::description(unsavable),
         QStringLiteral("KXEditableContact=") + at(unsavable.get()) + QStringLiteral(" { firstName='") +
             enc(QStringLiteral("Dana")) + QStringLiteral("', lastName='") + enc(QString()) +
             QStringLiteral("', uniqueAddressForMatching='") + enc(QString()) + QStringLiteral("', isSavable=0 }")},
        {"loaded service", VQX3KXDescriptions::description(service),
         QStringLiteral("KXContactService=") + at(service.get()) +
             QStringLiteral(" { isAvailable=1, sources=[Local, Enterprise] }")},
        {"service not started", VQX3KXDescriptions::description(idle),
         QStringLiteral("KXContactService=") + at(idle.get()) + QStringLiteral(" { isAvailable=0, sources=[] }")},
        {"retrieval", VQX3KXDescriptions::description(retrieval),
         QStringLiteral("KXDataRetrieval=") + at(retrieval.get()) +
             QStringLiteral(" { isCancelled=0, isCompleted=1, ") +
             QStringLiteral("requestID=%1, dataSet=").arg(retrieval->serviceRequestId()) + at(dataSet.get()) +
             QStringLiteral(" }")},
        {"data set", VQX3KXDescriptions::description(dataSet),
         QStringLiteral("KXDataSet=") + at(dataSet.get()) + QStringLiteral(" { count=%1 }").arg(dataSet->count())},
        // The application's wrapper names the sources the same way; an editable one has none yet.
        {"wrapper", wrapper->description(),
         QStringLiteral("VQX3Contact=") + at(wrapper.get()) + QStringLiteral(" [Local, Enterprise] { ") + names +
             QStringLiteral(" }")},
        {"editable wrapper", editableWrapper->description(),
         QStringLiteral("VQX3Contact=") + at(editableWrapper.get()) + QStringLiteral(" (null) { firstName='") +
             enc(QStringLiteral("Dana")) + QStringLiteral("', lastName='") + enc(QString()) +
             QStringLiteral("', uniqueAddressForMatching='") + enc(QString()) + QStringLiteral("' }")},
        {"no object", VQX3KXDescriptions::description(std::shared_ptr<KXContact>()), QStringLiteral("(null)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.what;
        // Comparing with the expected text is not enough here, since both sides use the same
        // encoder: if it returned its input unchanged, they would still be equal. Looking for the
        // clear names catches that.
        for (const QString& clear : {QStringLiteral("Dana"), QStringLiteral("Dumont"), QStringLiteral("example.org")}) {
            EXPECT_FALSE(c.text.contains(clear)) << c.what << ": " << clear.toStdString();
        }
    }
    // Cancelling after completion still changes the flag. Only the start of the braces is
    // compared, which leaves the other fields open.
    retrieval->cancel();
    EXPECT_TRUE(VQX3KXDescriptions::description(retrieval).contains(QStringLiteral("{ isCancelled=1, ")));
}

// The contacts manager writes the service, the data retrieval and the saved contacts
// through their descriptions, never as bare addresses or with names in the clear.
TEST(KXDescriptionsTest, TheContactsManagerLogsSdkObjectsByTheirDescriptions) {
    // The capture has to exist before the service is set, because the change from "(null)" is one
    // of the lines looked for.
    TestSupport::LogCapture log;
    const auto service =
        KXContactService::create(descriptionsTestUser, TestSupport::homeDirectory() + QStringLiteral("/saved.sqlite"));
    const auto manager = std::make_shared<VQX3ContactsManager>();
    manager->setContactService(service);
    service->start();
    // The log is searched below for the service with isAvailable=1, a state that a service not yet
    // started does not show.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->doneLoadingAllSources(); }));
    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("Dana"));
    editable->setLastName(QStringLiteral("Dumont"));
    editable->phoneNumbers().append({QStringLiteral("+1 555 0199"), KXContactPhoneNumberType::Mobile, true, true});
    // The chosen target is what makes the saved contact appear with "[Local]" in the last log
    // text.
    editable->setTargetSource(KXContactSourceType::Local);
    std::shared_ptr<KXContact> saved;
    bool done = false;
    // done is kept apart from saved, so a refused save ends the wait at once and fails on the
    // checks for the error and the contact instead of on a timeout.
    manager->saveContact(editable, 0,
                         [&](const std::shared_ptr<KXContact>& contact, const std::optional<Error>& error) {
                             EXPECT_FALSE(error);
                             saved = contact;
                             done = true;
                         });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    ASSERT_TRUE(saved);
    // The service is taken away before the log is examined, so whatever is logged on detaching
    // also falls under the checks for clear names.
    manager->setContactService(nullptr);

    // The text stops at the opening brace because the state after it changes: the service is set
    // before it is started and becomes available later.
    const QString serviceText = QStringLiteral("KXContactService=") + at(service.get()) + QStringLiteral(" { ");
    EXPECT_TRUE(log.contains(QStringLiteral("Contact service did change from (null) to ") + serviceText));
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ContactsManager] Contact service ") + serviceText +
                             QStringLiteral("isAvailable=1, sources=")));
    EXPECT_TRUE(log.contains(QStringLiteral("Editable contact KXEditableContact=") + at(editable.get()) +
                             QStringLiteral(" { firstName='") + enc(QStringLiteral("Dana"))));
    // The saved contact is an object of its own, so its address is looked for here and not that of
    // the editable one.
    EXPECT_TRUE(log.contains(QStringLiteral(" has been successfully saved as KXContact=") + at(saved.get()) +
                             QStringLiteral(" [Local] { ")));
    // These two look through everything captured, not just the lines matched above.
    EXPECT_FALSE(log.contains(QStringLiteral("Dana")));
    EXPECT_FALSE(log.contains(QStringLiteral("Dumont")));
}

} // namespace
