// Address-book contacts turned into enterprise contacts, directly or through the edit
// form, over the simulated contact service.

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3LocalContactConverter.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/Internal/KXDirectoryPerson.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "ContactsTestSupport.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The service and the directory must be asked for the same user, as one test counts this user's
// personal contacts in the directory.
const QString converterTestUser = QStringLiteral("alice@demo.lorimel.test");

// Gives each test a manager over a loaded service, a way to add address-book contacts and a
// checked way to run a conversion.
class LocalContactConverterTest : public testing::Test {
protected:
    void SetUp() override {
        service = KXContactService::create(converterTestUser,
                                           TestSupport::homeDirectory() + QStringLiteral("/converter.sqlite"));
        // The delegate and the service are set before start(), so the load that SetUp waits for
        // cannot be missed.
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }));
    }
    void TearDown() override {
        // The simulated deployment is shared between tests. A refusal left switched on would make
        // later writes fail, and TearDown runs even when a failed ASSERT leaves the test early.
        SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesPersonalContactWrites(false);
    }

    // Saves a contact to the Local source through the manager and waits for the answer. The return
    // value is what the manager finds for the saved contact; it may be null, so a test that goes
    // on to use it should assert it first.
    VQX3ContactPtr addLocal(const QString& first, const QString& last, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        editable->setLastName(last);
        editable->phoneNumbers().append({number, KXContactPhoneNumberType::Mobile, false, true});
        editable->setTargetSource(KXContactSourceType::Local);
        bool done = false;
        std::shared_ptr<KXContact> saved;
        manager->saveContact(editable, 0, [&](const std::shared_ptr<KXContact>& contact, const auto&) {
            saved = contact;
            done = true;
        });
        EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
        return manager->wrappedContactContainingContact(saved);
    }
    // What a conversion reported. The number of calls is kept because a callback that comes twice,
    // or too early, would not show in the lists.
    struct Result {
        int calls = 0;
        VQX3LocalContactConverter::Converted converted;
        QList<VQX3ContactPtr> notConverted;
        bool cancelled = false;
    };
    // Runs a direct conversion and checks its calling rule: nothing during the call itself, then
    // exactly one answer. The result belongs to the caller, as the callback writes into it.
    void convert(const QList<VQX3ContactPtr>& contacts, Result& result) {
        VQX3LocalContactConverter::convertDirectLocalToLorimelContacts(
            contacts,
            [&result](const auto& converted, const auto& notConverted) {
                ++result.calls;
                result.converted = converted;
                result.notConverted = notConverted;
            },
            manager);
        EXPECT_EQ(result.calls, 0) << "never inside the call";
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.calls > 0; }));
        // One more round of events gives a second, unwanted callback the chance to arrive before
        // the count is checked.
        TestSupport::processEvents();
        EXPECT_EQ(result.calls, 1);
    }

    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
};

} // namespace

TEST_F(LocalContactConverterTest, DirectConversionReportsEachContactOnceKeyedByItsAddress) {
    Result empty;
    // An empty list is no exception: convert() still expects one later answer, here with both
    // lists empty.
    convert({}, empty);
    EXPECT_TRUE(empty.converted.isEmpty() && empty.notConverted.isEmpty());

    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    const auto ben = addLocal(QStringLiteral("Ben"), QStringLiteral("Birch"), QStringLiteral("+47 222 22 222"));
    ASSERT_TRUE(ada && ben && ada->isLocalContact());
    Result both;
    convert({ada, ben}, both);
    ASSERT_EQ(both.converted.size(), 2);
    EXPECT_TRUE(both.notConverted.isEmpty());
    // The result is looked up by the key of the contact that was handed in, so a caller can match
    // each original to what was made from it.
    const auto madeAda = both.converted.value(VQX3LocalContactConverter::keyForContact(ada));
    ASSERT_TRUE(madeAda);
    EXPECT_TRUE(madeAda->isEnterpriseContact());
    EXPECT_EQ(madeAda->firstName(), QStringLiteral("Ada"));
    EXPECT_EQ(both.converted.value(VQX3LocalContactConverter::keyForContact(ben))->firstName(), QStringLiteral("Ben"));

    // The server refuses: every contact is reported back as it was.
    SimulatedDeployment::shared().store<SimulatedDirectory>().setRefusesPersonalContactWrites(true);
    // Only writes of personal contacts to the directory are refused. Cy is saved with the Local
    // source as target, so he can be added while the refusal is on.
    const auto cy = addLocal(QStringLiteral("Cy"), QStringLiteral("Cole"), QStringLiteral("+47 333 33 333"));
    Result refused;
    convert({cy, nullptr}, refused);
    EXPECT_TRUE(refused.converted.isEmpty());
    // The null entry is counted too: one for Cy and one for the null pointer.
    EXPECT_EQ(refused.notConverted.size(), 2);
    EXPECT_TRUE(refused.notConverted.contains(cy));
}

// Two contacts with one unique address (here the same person found twice in the
// directory) are one person: one enterprise contact is made for both, under their shared
// key, rather than one each with the map keeping only the later and the other left on
// the server. When that one conversion fails, both are reported back.
TEST_F(LocalContactConverterTest, ContactsSharingAnAddressBecomeOneEnterpriseContact) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    const auto carol = directory.search(QStringLiteral("carol"), SimulatedDirectoryMatch::Handle).value(0);
    // Each call wraps the same person in new objects, so first and again are different contacts
    // with an equal key.
    const auto found = [&] {
        return VQX3Contact::create(KXContact::create(KXDirectoryPerson::contactData(carol)), true);
    };
    const auto first = found();
    const auto again = found();
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    ASSERT_TRUE(ada && first->isEnterpriseSearchResult());
    // Equal keys show a shared address only if there is an address at all, so this is checked
    // before the keys are compared.
    ASSERT_FALSE(first->details().uniqueAddressForMatching().isEmpty());
    ASSERT_EQ(VQX3LocalContactConverter::keyForContact(first), VQX3LocalContactConverter::keyForContact(again));
    // Taken after Ada was added, so the difference measured below comes from the conversion alone.
    const qsizetype before = directory.personalContacts(converterTestUser).size();
    Result result;
    // Ada stands between the two Carols, so the repeated address has to be noticed even when its
    // contacts are not neighbours. Three contacts go in, and two entries come out.
    convert({first, ada, again}, result);
    EXPECT_EQ(result.converted.size(), 2);
    EXPECT_TRUE(result.notConverted.isEmpty());
    EXPECT_TRUE(result.converted.value(VQX3LocalContactConverter::keyForContact(again)));
    EXPECT_EQ(directory.personalContacts(converterTestUser).size(), before + 2) << "one for Carol, one for Ada";

    directory.setRefusesPersonalContactWrites(true);
    Result refused;
    convert({first, again}, refused);
    EXPECT_TRUE(refused.converted.isEmpty());
    // Although there is only one conversion for the shared key, both original contacts return, in
    // the order given.
    EXPECT_EQ(refused.notConverted, (QList<VQX3ContactPtr>{first, again}));
}

// Without a manager given, the converter takes the default container's: none there,
// every contact comes back as it was; the container's converts.
TEST_F(LocalContactConverterTest, WithoutAManagerGivenTheDefaultContainersIsUsed) {
    // Ada is saved through the fixture's own manager, so she exists whatever the default container
    // holds.
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    ASSERT_TRUE(ada);
    // The fixture's convert() passes a manager and cannot be used here; this one leaves the
    // argument out so that the converter has to find one.
    const auto run = [&] {
        Result result;
        VQX3LocalContactConverter::convertDirectLocalToLorimelContacts(
            {ada}, [&result](const auto& converted, const auto& notConverted) {
                ++result.calls;
                result.converted = converted;
                result.notConverted = notConverted;
            });
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.calls > 0; }));
        return result;
    };
    VQX3Container::resetDefaultContainer();
    const Result none = run();
    EXPECT_TRUE(none.converted.isEmpty());
    EXPECT_EQ(none.notConverted, QList<VQX3ContactPtr>{ada});

    // Offers the fixture's manager under the name "contactsManager", so the second run works on
    // the same contacts as the first.
    VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                               QStringLiteral("contactsManager"), manager)})
        ->makeDefault();
    EXPECT_EQ(VQX3LocalContactConverter::contactsManager(), manager);
    const Result made = run();
    // The reset comes before the assertions: a failing ASSERT leaves the test at once, and the
    // container would then stay the default for later tests.
    VQX3Container::resetDefaultContainer();
    ASSERT_EQ(made.converted.size(), 1);
    EXPECT_TRUE(made.converted.value(VQX3LocalContactConverter::keyForContact(ada))->isEnterpriseContact());
}

TEST_F(LocalContactConverterTest, TheEditFormReportsItsContactAndWhetherTheUserCancelled) {
    const auto ada = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 111 11 111"));
    int forms = 0;
    // Counts the requests to open an edit form. No window is involved; the test plays the user by
    // calling localContactEditionDidFinishWith itself.
    const auto watch = NotificationCenter::defaultCenter().addObserver(
        VQX3ContactGroupRequiresContactEditionNotification, [&](const Notification&) { ++forms; });
    Result result;
    // All three conversions below report into the same result, so calls grows from 1 to 3 while
    // the other fields hold the latest answer.
    const auto record = [&result](const auto& converted, const auto& notConverted, bool cancelled) {
        ++result.calls;
        result.converted = converted;
        result.notConverted = notConverted;
        result.cancelled = cancelled;
    };
    VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(ada, record, manager);
    ASSERT_EQ(forms, 1);
    EXPECT_EQ(result.calls, 0) << "waits for the form";
    // The user closes the form without saving. The answer is expected within this call, as no
    // events are processed before the check.
    manager->localContactEditionDidFinishWith(nullptr, true);
    ASSERT_EQ(result.calls, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.notConverted, QList<VQX3ContactPtr>{ada});

    VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(ada, record, manager);
    // The form's contact is a separate one with another number. The answer must still be filed
    // under Ada's key, since she is the contact the caller asked about.
    const auto saved = addLocal(QStringLiteral("Ada"), QStringLiteral("Alder"), QStringLiteral("+47 444 44 444"));
    manager->localContactEditionDidFinishWith(saved, false);
    ASSERT_EQ(result.calls, 2);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.converted.value(VQX3LocalContactConverter::keyForContact(ada)), saved);
    EXPECT_TRUE(result.notConverted.isEmpty());

    // No editable copy (no contact service): answered at once, not converted and not
    // cancelled.
    const auto unbound = std::make_shared<VQX3ContactsManager>();
    // Unlike the direct conversion, this answer may arrive inside the call, so callers must be
    // ready for their callback before it returns.
    VQX3LocalContactConverter::convertLocalToLorimelContactsWithEdition(ada, record, unbound);
    ASSERT_EQ(result.calls, 3);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.notConverted.size(), 1);
    // Two forms for the first two conversions; the third must not ask for one, as there is nothing
    // to edit.
    EXPECT_EQ(forms, 2);
}
