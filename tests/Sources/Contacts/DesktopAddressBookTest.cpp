// The desktop's own address book through a private Evolution Data Server: the test runs
// itself again on a session bus of its own with a fresh HOME, puts a person into the
// system address book there through libebook and names that person as the book's user.

// libebook's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libebook/libebook.h>
#pragma GCC diagnostic pop
#pragma pop_macro("signals")

#include "ContactsTestSupport.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Adds the person to the desktop's system address book and makes it the book's user.
QString addSelfPerson() {
    // The calls below share this one error. Each runs only after the one before it succeeded, so
    // the pointer is still null when a call starts, as GLib requires. A failing branch copies the
    // text into a QString before g_clear_error frees it.
    GError* error = nullptr;
    ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error);
    if (!registry) {
        const QString message = QString::fromUtf8(error->message);
        g_clear_error(&error);
        return message;
    }
    // This returns a strong reference, which is why the source is released at the end next to the
    // registry.
    ESource* source = e_source_registry_ref_builtin_address_book(registry);
    EClient* client = e_book_client_connect_sync(source, 1, nullptr, &error);
    QString failure;
    if (client) {
        // The N field lists the family name before the given name, so "Zimmer;Zed" becomes first
        // name Zed and last name Zimmer. The e-mail address and the number are the two identities
        // the test later signs in with to reach the same card.
        EContact* contact = e_contact_new_from_vcard("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zed Zimmer\r\n"
                                                     "N:Zimmer;Zed;;;\r\nEMAIL;TYPE=INTERNET:zed@desk.test\r\n"
                                                     "TEL;TYPE=WORK:+49 30 7654321\r\nEND:VCARD\r\n");
        gchar* uid = nullptr;
        if (e_book_client_add_contact_sync(E_BOOK_CLIENT(client), contact, E_BOOK_OPERATION_FLAG_NONE, &uid, nullptr,
                                           &error)) {
            // The book hands the new UID back separately, and the contact built from the vCard has
            // none. e_book_client_set_self names the user's card by its UID, so it has to be
            // copied into the contact first.
            e_contact_set(contact, E_CONTACT_UID, uid);
            if (!e_book_client_set_self(E_BOOK_CLIENT(client), contact, &error)) {
                failure = QString::fromUtf8(error->message);
            }
        } else {
            failure = QString::fromUtf8(error->message);
        }
        // uid is still null when the add failed, which g_free accepts.
        g_free(uid);
        g_object_unref(contact);
        g_object_unref(client);
    } else {
        failure = QString::fromUtf8(error->message);
    }
    g_clear_error(&error);
    g_object_unref(source);
    g_object_unref(registry);
    // An empty text means success; any other text is the reason the caller shows when it skips.
    return failure;
}

// A signed-in user with a contact service and manager of its own, ready for queries once
// constructed. The delegate is created before the constructor body runs, so setDelegate gets a
// real object.
struct LoadedUser {
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    std::shared_ptr<ContactsTestSupport::LoadCountingDelegate> delegate =
        std::make_shared<ContactsTestSupport::LoadCountingDelegate>();

    // The delegate and the service are attached before start(), so the first finished load is
    // counted. The check is an EXPECT because the fatal ASSERT macros return from the function and
    // cannot be used in a constructor.
    explicit LoadedUser(const QString& user) {
        service = KXContactService::create(user, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(delegate);
        manager->setContactService(service);
        service->start();
        EXPECT_TRUE(TestSupport::runUntil([&] { return delegate->loads > 0; }, 30000));
    }
    // The OS "me" card's record, or the error code.
    std::pair<VQX3UserDetailsPtr, int> meCard() const {
        // The optional tells "not answered yet" from an answer whose details are null, so a
        // failure also ends the wait.
        std::optional<std::pair<VQX3UserDetailsPtr, int>> answer;
        manager->userDetailsProvider()->retrieveUserDetailsFromSource(
            unsigned(VQX3UserDetailsSource::OSSelfContact),
            [&](const VQX3UserDetailsPtr& details, const std::optional<Error>& error) {
                answer = {details, error ? int(error->code()) : 0};
            });
        EXPECT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
        // The code is 0 for an answer without an error and -1 when none came in time. The fallback
        // is needed because the EXPECT above does not stop the function, and the optional may
        // still be empty here.
        return answer.value_or(std::pair<VQX3UserDetailsPtr, int>{nullptr, -1});
    }
};

} // namespace

// One test plays two roles, chosen by an environment variable. The outer run checks the case
// without the service and then starts this same program on a private bus; the inner run sees the
// variable and does the real checks.
TEST(DesktopAddressBookTest, APersonOfTheDesktopsAddressBookIsFoundAndIsTheMeCardOfItsUser) {
    if (qEnvironmentVariableIsSet("LORIMEL_EDS_CONTACTS_CHILD")) {
        const QString failure = addSelfPerson();
        if (!failure.isEmpty()) {
            // A skip leaves the child's exit code at 0, so the outer run finds it by looking for
            // the skip mark in the output.
            GTEST_SKIP() << "Evolution Data Server did not take the contact: " << failure.toStdString();
        }
        LoadedUser zed(QStringLiteral("zed@desk.test"));
        zed.manager->searchPhrase(QStringLiteral("Zimm"));
        // The search answers later, so the test waits for a result before it takes the first one.
        ASSERT_TRUE(TestSupport::runUntil([&] { return !zed.manager->sortedLocalSearchedContacts().isEmpty(); }));
        const VQX3ContactPtr found = zed.manager->sortedLocalSearchedContacts().first();
        EXPECT_EQ(found->firstName(), QStringLiteral("Zed"));
        EXPECT_EQ(found->lastName(), QStringLiteral("Zimmer"));
        EXPECT_TRUE(found->isLocalContact());
        EXPECT_FALSE(KXCapability::isAllowed(found->kxContact()->updateCapability()))
            << "the desktop's book is only read";
        // The card holds "+49 30 7654321" with spaces, while the lookup uses a SIP address with
        // "+49307654321" as its user part. Both must lead to the contact the search found.
        EXPECT_EQ(zed.manager->contactForPhoneNumberAddress(QStringLiteral("sip:+49307654321@desk.test")), found);

        const auto [details, code] = zed.meCard();
        ASSERT_TRUE(details) << code;
        EXPECT_EQ(details->source(), VQX3UserDetailsSource::OSSelfContact);
        EXPECT_EQ(details->firstName(), QStringLiteral("Zed"));
        EXPECT_EQ(details->lastName(), QStringLiteral("Zimmer"));
        // The same card is the user's who signs in with its number; nobody else's.
        EXPECT_TRUE(LoadedUser(QStringLiteral("+49307654321@desk.test")).meCard().first);
        // Alice's address is neither the card's e-mail address nor its number, so she gets the
        // same error code as a user without any desktop card.
        EXPECT_EQ(LoadedUser(QStringLiteral("alice@demo.lorimel.test")).meCard().second, 619);
        // The child has to stop here; going on would make it start another child of its own.
        return;
    }
    // Without the service (the test run keeps it out) the list has no desktop contacts.
    {
        LoadedUser zed(QStringLiteral("zed@desk.test"));
        EXPECT_EQ(zed.meCard().second, 619);
    }
    // dbus-run-session starts a bus of its own, runs the command after "--" on it and ends the bus
    // when that command exits. The result is empty if the tool is not in the search path.
    const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    if (runner.isEmpty() ||
        !QFile::exists(QStringLiteral("/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service"))) {
        GTEST_SKIP() << "Evolution Data Server is not installed";
    }
    // Declared before the child process, so the directory is removed only after the process object
    // is gone.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The XDG variables take precedence over HOME. If they were inherited, the child could still
    // reach the real user's data, settings and cache, so each is pointed into the temporary home.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    // The memory backend keeps GSettings within the process, so naming the book's user does not
    // change the desktop's stored settings.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    environment.insert(QStringLiteral("LORIMEL_EDS_CONTACTS_CHILD"), QStringLiteral("1"));
    // The name is that of the service file checked above, without its ".service" ending.
    environment.insert(QStringLiteral("LORIMEL_ADDRESS_BOOK_REGISTRY_SERVICE"),
                       QStringLiteral("org.gnome.evolution.dataserver.Sources5"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Both output streams go into one, so readAll() below returns everything the child printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=DesktopAddressBookTest.*")});
    ASSERT_TRUE(child.waitForStarted());
    // The limit equals three times the 30000 that each of the child's three LoadedUser objects may
    // spend on loading.
    ASSERT_TRUE(TestSupport::runUntil([&] { return child.state() == QProcess::NotRunning; }, 90000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The exit code has a meaning only after a normal exit, which is checked first. The end of the
    // output is shown because googletest prints its list of failed tests last.
    EXPECT_EQ(child.exitCode(), 0) << output.right(4000).toStdString();
    if (output.contains("[  SKIPPED ]")) {
        GTEST_SKIP() << output.right(600).toStdString();
    }
}
