// The configured kind of LDAP server decides which entries a directory search looks at
// and where it reads the account name, department and picture: a private slapd holds
// one OpenLDAP person and one person as Active Directory keeps them.

#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/VornuKexcore/Contacts/Internal/KXLdapDirectorySource.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "ContactWatcherSupport.h"
#include "support/SlapdServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QScopeGuard>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString serverKindTestUser = QStringLiteral("alice@demo.lorimel.test");

// The display name is joined from the two names, and found() reports it, so expected strings must
// match that form. Picture bytes come from the uid alone, which lets a test compute the same bytes
// again for comparison.
SimulatedDirectoryPerson serverKindPerson(const QString& uid, const QString& first, const QString& last,
                                          const QString& department, bool picture) {
    SimulatedDirectoryPerson p;
    p.uid = uid;
    p.firstName = first;
    p.lastName = last;
    p.displayName = first + QLatin1Char(' ') + last;
    p.department = department;
    p.hasPicture = picture;
    if (picture) {
        p.picture = SimulatedDirectory::pictureForUid(uid);
    }
    return p;
}

// GoogleTest builds a new fixture for each test, so each one gets its own slapd and service. SetUp
// leaves the service without a directory configuration from here; a test must call useKind before
// it searches.
class DirectoryServerKindTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests may take a
        // running server and an available service for granted.
        ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
            << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
        // Olga is an OpenLDAP person, Adam an Active Directory user; both in Sales.
        ASSERT_TRUE(slapd.start({serverKindPerson(QStringLiteral("oo7"), QStringLiteral("Olga"), QStringLiteral("Open"),
                                                  QStringLiteral("Sales"), false)},
                                {serverKindPerson(QStringLiteral("aa7"), QStringLiteral("Adam"),
                                                  QStringLiteral("Active"), QStringLiteral("Sales East"), true)}))
            << slapd.error().toStdString();
        service = KXContactService::create(serverKindTestUser,
                                           TestSupport::homeDirectory() + QStringLiteral("/kinds.sqlite"));
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));
    }
    // Everything but the server kind stays the same between calls, so a difference in the results
    // can only come from the kind. It may be called repeatedly on the running service; the
    // searches that follow use the new setting.
    void useKind(KXDirectoryServerKind kind) {
        KXDirectoryConfiguration c;
        c.type = KXDirectoryType::LDAP;
        c.serverAddress = slapd.address();
        c.requiresTls = false; // this slapd offers no TLS
        c.searchBase = slapd.searchBase();
        c.bindDn = TestSupport::SlapdServer::readerDn();
        c.password = TestSupport::SlapdServer::readerPassword();
        c.timeoutSeconds = 5;
        c.serverKind = kind;
        service->setDirectoryConfiguration(c);
    }
    // "display name/account/department/picture" of each person found, sorted.
    QStringList found(const std::shared_ptr<KXContactDataRetrievalWatcher>& watcher) {
        // The snapshot is read after the watcher has finished, so it holds the full result. These
        // checks are EXPECT because ASSERT cannot be used in a function that returns a value, and
        // the streamed description is evaluated only on failure, when the error exists.
        std::optional<Error> error;
        EXPECT_TRUE(waitForContactWatcher(watcher, &error));
        EXPECT_FALSE(error) << error->description().toStdString();
        QStringList people;
        for (const auto& contact : watcher->snapshot()) {
            people << QStringLiteral("%1/%2/%3/%4")
                          .arg(contact->displayName(), contact->uniqueAddressForMatching(), contact->department(),
                               contact->hasPicture() ? QStringLiteral("picture") : QStringLiteral("-"));
        }
        // Makes the comparison independent of the order in which the server returns entries; "Adam
        // ..." then comes before "Olga ...".
        people.sort();
        return people;
    }
    // Serves for account names as well as display names: the Name scope is expected to match both,
    // so "oo7" finds Olga where the kind's account attribute holds it.
    QStringList byName(const QString& text) {
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        service->searchContacts(text, KXContactSearchScope::Name, KXContactSearchLocation::Network, 51, 5, watcher);
        return found(watcher);
    }
    // The name fields stay empty, so the department alone selects. It matches as a prefix: "Sales"
    // also finds Adam's "Sales East".
    QStringList byDepartment(const QString& department) {
        auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
        service->searchContacts(KXContactSearchRequest(QString(), QString(), department, 51, 5), watcher);
        return found(watcher);
    }

    // Members are destroyed in reverse order, so the service goes before the server it searches.
    TestSupport::SlapdServer slapd;
    std::shared_ptr<KXContactService> service;
};

TEST_F(DirectoryServerKindTest, TheServerKindSelectsTheEntriesAndAttributesSearched) {
    const QString olga = QStringLiteral("Olga Open/oo7/Sales/-");
    const QString adam = QStringLiteral("Adam Active/aa7/Sales East/picture");
    // Expected lists are in sorted order, as the results are: Adam stands before Olga in the
    // Generic row.
    const struct {
        KXDirectoryServerKind kind;
        QStringList byName;
        QStringList byAccount;
        QStringList bySales;
    } cases[] = {
        {KXDirectoryServerKind::OpenLDAP, {olga}, {olga}, {olga}},
        {KXDirectoryServerKind::ActiveDirectory, {adam}, {adam}, {adam}},
        {KXDirectoryServerKind::Generic, {adam, olga}, {adam, olga}, {adam, olga}},
    };
    for (const auto& c : cases) {
        // The helpers' own checks report a line shared by all kinds; the trace adds which kind was
        // being searched.
        SCOPED_TRACE(int(c.kind));
        useKind(c.kind);
        // Both people are searched for under each kind, so the one who must stay hidden is tested
        // too. For OpenLDAP the Adam search adds nothing and the joined list is Olga alone.
        QStringList names = byName(QStringLiteral("Adam")) + byName(QStringLiteral("Olga"));
        names.sort();
        EXPECT_EQ(names, c.byName);
        // The account names ("oo7", "aa7") are in the kind's own attribute.
        QStringList accounts = byName(QStringLiteral("oo7")) + byName(QStringLiteral("aa7"));
        // Two sorted lists joined are not sorted: under Generic, "oo7" puts Olga first and "aa7"
        // adds Adam after her.
        accounts.sort();
        EXPECT_EQ(accounts, c.byAccount);
        EXPECT_EQ(byDepartment(QStringLiteral("Sales")), c.bySales);
    }
}

TEST_F(DirectoryServerKindTest, AnActiveDirectoryUsersThumbnailIsTheContactsPicture) {
    useKind(KXDirectoryServerKind::ActiveDirectory);
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    service->searchContacts(QStringLiteral("Adam"), KXContactSearchScope::Name, KXContactSearchLocation::Network, 51, 5,
                            watcher);
    // found() also does the waiting here; the snapshot below must not be read before it returns.
    ASSERT_EQ(found(watcher).size(), 1);
    const auto adam = watcher->snapshot().value(0);
    ASSERT_TRUE(adam && adam->hasPicture());
    // Empty means no answer yet. A failed retrieval stores an empty byte array instead, so the
    // wait ends at once and the comparison below fails, rather than running into the timeout.
    std::optional<QByteArray> picture;
    adam->retrievePictureWithCompletionHandler(
        [&](const QByteArray& data, const std::optional<Error>& error) { picture = error ? QByteArray() : data; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return picture.has_value(); }));
    EXPECT_EQ(*picture, SimulatedDirectory::pictureForUid(QStringLiteral("aa7")));
}

// Needs no server, since the filter is built as plain text. The name is chosen to close its own
// clause and open another: put unescaped after "(cn=", it would yield "(cn=*)", which matches any
// entry with a cn. The ampersand in "R&D" has no special meaning inside an LDAP value and so stays
// as typed.
TEST(DirectoryFilterTest, FiltersNameTheKindsEntriesAndEscapeTheUsersText) {
    KXDirectoryQuery query;
    query.kind = KXDirectoryQuery::Kind::Fields;
    query.name = QStringLiteral("*)(cn=*");
    query.department = QStringLiteral("R&D");
    const struct {
        KXDirectoryServerKind kind;
        const char* entries;
        const char* department;
    } cases[] = {
        {KXDirectoryServerKind::OpenLDAP, "(&(objectClass=inetOrgPerson)", "(ou=R&D*)"},
        {KXDirectoryServerKind::ActiveDirectory, "(&(&(objectCategory=person)(objectClass=user))", "(department=R&D*)"},
        {KXDirectoryServerKind::Generic, "(&(objectClass=person)", "(|(department=R&D*)(ou=R&D*))"},
    };
    for (const auto& c : cases) {
        const QString filter = KXLdapDirectorySource::filterForQuery(query, c.kind);
        EXPECT_TRUE(filter.startsWith(QLatin1String(c.entries))) << filter.toStdString();
        EXPECT_TRUE(filter.contains(QLatin1String(c.department))) << filter.toStdString();
        EXPECT_FALSE(filter.contains(QStringLiteral("(cn=*)"))) << filter.toStdString();
    }
}

// The address is a parameter of its own because the same server is reached at both its plain and
// its TLS address. The remaining values match what slapd was started with, so address, TLS demand
// and certificates are what the tests vary.
KXDirectoryConfiguration tlsTestConfiguration(const TestSupport::SlapdServer& slapd, const QString& address,
                                              bool requiresTls) {
    KXDirectoryConfiguration c;
    c.type = KXDirectoryType::LDAP;
    c.serverAddress = address;
    c.requiresTls = requiresTls;
    c.searchBase = slapd.searchBase();
    c.bindDn = TestSupport::SlapdServer::readerDn();
    c.password = TestSupport::SlapdServer::readerPassword();
    c.timeoutSeconds = 5;
    c.serverKind = KXDirectoryServerKind::OpenLDAP;
    return c;
}

// The people a network search for `name` finds, and its failure.
qsizetype searchFor(const std::shared_ptr<KXContactService>& service, const QString& name,
                    std::optional<Error>* error) {
    auto watcher = std::make_shared<KXContactDataRetrievalWatcher>();
    service->searchContacts(name, KXContactSearchScope::Name, KXContactSearchLocation::Network, 51, 5, watcher);
    // The wait of 15 seconds is well above the 5-second timeout in tlsTestConfiguration, so a
    // search that times out can still report its error. The watcher helper overwrites the caller's
    // error, clearing it when the search succeeded.
    EXPECT_TRUE(waitForContactWatcher(watcher, error, 15000));
    return watcher->snapshot().size();
}

// The people a search for "Olga" finds with that configuration, and its failure.
qsizetype searchForOlga(const std::shared_ptr<KXContactService>& service, const KXDirectoryConfiguration& c,
                        std::optional<Error>* error) {
    // The configuration replaces the one from the previous search, so nothing set for an earlier
    // case, such as its certificates, carries over.
    service->setDirectoryConfiguration(c);
    return searchFor(service, QStringLiteral("Olga"), error);
}

// A directory that refuses anything unprotected, with Olga in it.
void startOlgaOverTlsOnly(TestSupport::SlapdServer& slapd) {
    // An ASSERT here returns from this helper alone and not from the test, so callers must check
    // HasFatalFailure() before they use the server.
    ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
        << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
    slapd.requireTls();
    ASSERT_TRUE(slapd.start({serverKindPerson(QStringLiteral("oo7"), QStringLiteral("Olga"), QStringLiteral("Open"),
                                              QStringLiteral("Sales"), false)}))
        << slapd.error().toStdString();
}

} // namespace

// The reader's password goes to a directory only over TLS with its certificate verified:
// StartTLS on a plain address, TLS from the start on an "ldaps" one. The server here
// refuses anything unprotected, so a search that succeeds went over TLS.
TEST(DirectoryTlsTest, TheBindGoesOverTlsAndOnlyToAVerifiedServer) {
    TestSupport::SlapdServer slapd;
    startOlgaOverTlsOnly(slapd);
    if (HasFatalFailure()) {
        return;
    }
    // Environment variables belong to the whole process, so the earlier value is kept to be put
    // back for the tests that follow.
    const QByteArray authorities = qgetenv("LDAPTLS_CACERT");
    auto service =
        KXContactService::create(serverKindTestUser, TestSupport::homeDirectory() + QStringLiteral("/tls.sqlite"));
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));
    const auto search = [&](const QString& address, std::optional<Error>* error) {
        return searchForOlga(service, tlsTestConfiguration(slapd, address, true), error);
    };

    // Set after the service has started and changed again below, so the test also relies on the
    // authorities being looked up anew for later searches rather than once per process.
    qputenv("LDAPTLS_CACERT", slapd.authorityPath().toUtf8());
    for (const QString& address : {slapd.address(), slapd.tlsAddress()}) {
        std::optional<Error> error;
        EXPECT_EQ(search(address, &error), 1) << address.toStdString();
        EXPECT_FALSE(error) << address.toStdString() << " " << error->description().toStdString();
    }
    // A server whose certificate does not verify gets no bind, and no bind in the clear.
    qunsetenv("LDAPTLS_CACERT");
    // The same service has just searched both addresses with success. Failing now shows that an
    // earlier verified connection does not stand in for a new check, and the exact code tells this
    // failure from an unreachable server.
    for (const QString& address : {slapd.address(), slapd.tlsAddress()}) {
        std::optional<Error> error;
        EXPECT_EQ(search(address, &error), 0) << address.toStdString();
        ASSERT_TRUE(error) << address.toStdString();
        EXPECT_EQ(error->code(), KXErrorDirectoryCertificateError) << address.toStdString();
    }
    // A server that is not there is not reached: no certificate has anything to do with it.
    slapd.stop();
    for (const QString& address : {slapd.address(), slapd.tlsAddress()}) {
        std::optional<Error> error;
        EXPECT_EQ(search(address, &error), 0) << address.toStdString();
        ASSERT_TRUE(error) << address.toStdString();
        EXPECT_EQ(error->code(), KXErrorDirectoryLdapConnectFailed) << address.toStdString();
    }
    if (!authorities.isEmpty()) {
        qputenv("LDAPTLS_CACERT", authorities);
    }
}

// Without LDAPTLS_CACERT a directory's certificate is checked against the system's
// authorities (SSL_CERT_FILE stands for the system's bundle here) and the configuration's
// own certificates beside them.
TEST(DirectoryTlsTest, TheSystemsAuthoritiesAndTheConfigurationsOwnAreTrustedWithoutLdapTlsCacert) {
    TestSupport::SlapdServer slapd;
    startOlgaOverTlsOnly(slapd);
    if (HasFatalFailure()) {
        return;
    }
    const QByteArray ldapAuthorities = qgetenv("LDAPTLS_CACERT");
    const QByteArray systemBundle = qgetenv("SSL_CERT_FILE");
    qunsetenv("LDAPTLS_CACERT");
    // Runs on each way out, including the return inside a failed ASSERT. It is declared after the
    // two saved values it refers to, so it runs before they are destroyed. An empty saved value is
    // unset again, not set to an empty string.
    const auto restore = qScopeGuard([&] {
        ldapAuthorities.isEmpty() ? qunsetenv("LDAPTLS_CACERT") : qputenv("LDAPTLS_CACERT", ldapAuthorities);
        systemBundle.isEmpty() ? qunsetenv("SSL_CERT_FILE") : qputenv("SSL_CERT_FILE", systemBundle);
    });
    // The same authority is used in two forms: its path for the bundle variable, and its PEM bytes
    // for the configuration.
    QFile authority(slapd.authorityPath());
    ASSERT_TRUE(authority.open(QIODevice::ReadOnly));
    const QByteArray authorityPem = authority.readAll();
    auto service =
        KXContactService::create(serverKindTestUser, TestSupport::homeDirectory() + QStringLiteral("/trust.sqlite"));
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));

    struct Case {
        const char* what;
        bool inSystemBundle;
        bool inConfiguration;
        // The expected outcome: one source is enough, and with neither the search must fail.
        bool trusted;
    };
    for (const Case& c : {Case{"the system's bundle", true, false, true},
                          Case{"the configuration's own", false, true, true}, Case{"neither", false, false, false}}) {
        // Each case sets or clears the variable itself; without the else branch, the first case's
        // bundle would also make the later ones succeed.
        if (c.inSystemBundle) {
            qputenv("SSL_CERT_FILE", slapd.authorityPath().toUtf8());
        } else {
            qunsetenv("SSL_CERT_FILE");
        }
        for (const QString& address : {slapd.address(), slapd.tlsAddress()}) {
            KXDirectoryConfiguration configuration = tlsTestConfiguration(slapd, address, true);
            if (c.inConfiguration) {
                configuration.trustedCertificates = authorityPem;
            }
            std::optional<Error> error;
            EXPECT_EQ(searchForOlga(service, configuration, &error), c.trusted ? 1 : 0)
                << c.what << " " << address.toStdString();
            // This can fail in both directions, with an unexpected error or with a missing one, so
            // the message must test the optional before it reads the description.
            EXPECT_EQ(error.has_value(), !c.trusted) << c.what << " " << address.toStdString() << " "
                                                     << (error ? error->description().toStdString() : std::string());
            // The EXPECT above does not stop the test, so the error may still be absent here.
            if (!c.trusted && error) {
                EXPECT_EQ(error->code(), KXErrorDirectoryCertificateError) << address.toStdString();
            }
        }
    }
}

// A server that answers StartTLS with an error (one without TLS, or someone between us
// and it) gets no bind when TLS is asked for: the search fails with that cause before
// the password is sent. Plain LDAP asked for on purpose still binds in the clear.
TEST(DirectoryTlsTest, ARefusedStartTlsEndsTheSearchBeforeTheBindUnlessPlainLdapIsAskedFor) {
    ASSERT_TRUE(TestSupport::SlapdServer::isInstalled())
        << "slapd is missing: run scripts/bootstrap (slapd ldap-utils libldap-dev)";
    TestSupport::SlapdServer slapd; // no TLS: StartTLS is answered with an error
    // Turned on before the start, so that the log covers the whole run; it is the evidence for
    // what the client did or did not send.
    slapd.logOperations();
    ASSERT_TRUE(slapd.start({serverKindPerson(QStringLiteral("oo7"), QStringLiteral("Olga"), QStringLiteral("Open"),
                                              QStringLiteral("Sales"), false)}))
        << slapd.error().toStdString();
    auto service =
        KXContactService::create(serverKindTestUser, TestSupport::homeDirectory() + QStringLiteral("/plain.sqlite"));
    service->start();
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); }));
    const QString bind = QStringLiteral("BIND dn=\"%1\"").arg(TestSupport::SlapdServer::readerDn());

    std::optional<Error> error;
    EXPECT_EQ(searchForOlga(service, tlsTestConfiguration(slapd, slapd.address(), true), &error), 0);
    ASSERT_TRUE(error);
    // The code is the general one, not the certificate error, so the text is what identifies the
    // refused StartTLS as the cause.
    EXPECT_EQ(error->code(), KXErrorFailed);
    EXPECT_TRUE(error->description().contains(QStringLiteral("refused to start TLS")))
        << error->description().toStdString();
    // The connection asked for StartTLS and closed without a bind.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const QString log = slapd.operationLog();
        const qsizetype startTls = log.indexOf(QStringLiteral("EXT oid=1.3.6.1.4.1.1466.20037"));
        return startTls >= 0 && log.indexOf(QStringLiteral(" closed"), startTls) >= 0;
    })) << slapd.operationLog().toStdString();
    EXPECT_FALSE(slapd.operationLog().contains(QStringLiteral(" BIND "))) << slapd.operationLog().toStdString();
    // The password was configured all along, so the missing bind is not due to a lack of
    // credentials.
    EXPECT_EQ(service->directoryConfiguration().password, TestSupport::SlapdServer::readerPassword());

    error.reset();
    // The server is unchanged and only the TLS demand is dropped. The bind line must now appear,
    // which also shows that the log would have revealed one before.
    EXPECT_EQ(searchForOlga(service, tlsTestConfiguration(slapd, slapd.address(), false), &error), 1);
    EXPECT_FALSE(error) << error->description().toStdString();
    EXPECT_TRUE(TestSupport::runUntil([&] { return slapd.operationLog().contains(bind); }))
        << slapd.operationLog().toStdString();
}

// The simulated deployment's colleagues are found only by its own users: a user of a
// real server whose configuration names no directory searches an empty one.
TEST(DirectoryChoiceTest, OnlyTheSimulatedDeploymentsUsersSearchItsDirectory) {
    // The factory is shared by the whole process, so the guard clears it even when an ASSERT
    // leaves the test early. While it is set, it supplies no SIP backend for the users created
    // here.
    KXCallBackend::setSipBackendFactory([](const KXUserConfiguration&) { return nullptr; });
    const auto restore = qScopeGuard([] { KXCallBackend::setSipBackendFactory(nullptr); });
    struct Case {
        const char* registrar;
        const char* domain;
        // Compared only as none or some: 1 means at least one match, not an exact count.
        qsizetype found;
    };
    for (const Case& c :
         {Case{"sip.demo.lorimel.test", "demo.lorimel.test", 1}, Case{"pbx.example.com", "example.com", 0}}) {
        KXUserConfiguration configuration;
        configuration.registrarAddress = QString::fromLatin1(c.registrar);
        configuration.domain = QString::fromLatin1(c.domain);
        // Both users have the same name, so only the registrar and domain can account for
        // different results.
        configuration.userName = QStringLiteral("7001");
        const auto user = KXUser::create(configuration);
        const auto service = user->contactService();
        // The service comes from the user and is not started here, unlike those the other tests
        // create; it has to become available by itself.
        ASSERT_TRUE(TestSupport::runUntil([&] { return service->serviceAvailable(); })) << c.registrar;
        std::optional<Error> error;
        EXPECT_EQ(searchFor(service, QStringLiteral("Brennan"), &error) > 0, c.found > 0) << c.registrar;
        // An empty directory is a valid answer: the search for the real server's user completes
        // with nobody found and without an error.
        EXPECT_FALSE(error) << c.registrar;
    }
}
