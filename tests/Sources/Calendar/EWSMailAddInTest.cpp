/*
 * Runs the Outlook add-on provider against a simulated Exchange server and checks what ends up on
 * it: installed apps, settings items and request counts. The fixture starts a calendar service,
 * waits until it is available, and hands it to the provider together with a configuration object
 * that tests can change later. Provider operations are asynchronous, so tests either pass a
 * completion through runChain or poll the server for the expected state. Two further tests need no
 * server and call the provider's static functions for editing the settings document and comparing
 * manifest versions.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Desktop/SystemClockSource.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnChangeRequests.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnRequests.h"
#include "Sources/Calendar/VQX3EWSService.h"
#include "Sources/Calendar/VQX3OutlookAddOnConfiguration.h"
#include "Sources/Calendar/VQX3OutlookAddonManifestDownloader.h"
#include "Sources/Core/VQX3CloudManagerNotifications.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The same id goes into the manifests, the identifier registered in SetUp and the settings item
// class, so the provider and the simulated server agree on which app and which item belong
// together.
const QString AddInId = QStringLiteral("6d1b5a10-3c4e-4b7a-9f2e-0a1b2c3d4e5f");

// Both placeholders are filled by one two-argument arg() call, which substitutes them in a single
// pass. The values are not XML-escaped, so callers pass plain ids and version numbers.
QByteArray manifest(const QString& version, const QString& id = AddInId) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><OfficeApp><Id>%1</Id><Version>%2</Version>"
                          "<DisplayName DefaultValue=\"Lorimel meetings\"/></OfficeApp>")
        .arg(id, version)
        .toUtf8();
}

// The "v" value of the settings entry, as the add-in would read it.
QJsonObject settingsObject(const QByteArray& document) {
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("e")) {
            // The reader has already turned entities such as &quot; back into characters. What
            // remains is the three-character prefix "18-", which mid(3) cuts off: 18-{"a":1}
            // becomes {"a":1}.
            const QString value = reader.attributes().value(QStringLiteral("v")).toString();
            // Text that is not a JSON object gives an empty object here, so a caller's contains()
            // is simply false while the settings are not yet written.
            return QJsonDocument::fromJson(value.mid(3).toUtf8()).object();
        }
    }
    // Reached when the document has no "e" element, and also for malformed XML, because atEnd()
    // turns true once the reader meets an error.
    return {};
}

class EWSMailAddInTest : public ::testing::Test {
protected:
    // The static sources and identifiers are set before the service starts and before any test
    // body runs. Each test then begins with an available service, one default calendar and the
    // add-on enabled.
    void SetUp() override {
        ScreenStateSource::setCurrent(std::make_shared<ScreenStateSource>());
        SystemClockSource::setCurrent(std::make_shared<SystemClockSource>());
        VQX3EWSGetManifestsResponse::setLorimelAppIdentifier(AddInId);
        // The manifest URL and the digest are static and TearDown does not reset them. Clearing
        // them here keeps a digest set by one test, such as "00ff", from affecting the next.
        VQX3OutlookAddonManifestDownloader::setDefaultManifestURL({});
        VQX3OutlookAddonManifestDownloader::setExpectedManifestDigest({});
        fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
        data->setValueForKeyPath(QStringLiteral("ewsConfiguration.ewsEnabled"), true);
        data->setValueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.enableOutlookAddon"), true);
        data->setValueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.outlookAddonHostUri"),
                                 fixture.server.URL(QStringLiteral("/addin/manifest.xml")).toString());
        data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferenceAccessNumber"),
                                 QStringLiteral("+1 555 0100"));
        // A recognisable value that tests search for in the stored bytes to show that it was left
        // out.
        data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferenceModeratorCode"),
                                 QStringLiteral("999111"));
        // The ampersand, angle brackets and quotes need escaping in XML or JSON, so a layer that
        // skips its escaping damages this value visibly.
        data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferenceParticipantUrl"),
                                 QStringLiteral("https://meet.test/join?a=1&b=<2>\"q\""));
        service = VQX3EWSService::make({});
        // Reachability is fixed to true so that the start does not depend on the network state of
        // the machine running the tests.
        service->setNetworkReachableTest([] { return true; });
        service->startWithConfiguration(
            *VQX3EWSConfiguration::make(QStringLiteral("localhost:%1").arg(fixture.server.port()), QString(""), true,
                                        QString(""), fixture.credentialProvider, fixture.certificateManager),
            {});
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a service that did not come up.
        ASSERT_TRUE(TestSupport::runUntil([&] { return service->isAvailable(); }, 8000));
        provider->setEWSService(service);
        // The provider receives a function that returns this shared object, not a copy of it.
        // Tests rely on that when they change a key and then call the provider again.
        provider->setConfigurationDataSource([this] { return data; });
    }

    void TearDown() override {
        // The fixture's reference goes first and pending events are processed while the screen and
        // clock sources are still set. Only then are those static sources removed.
        service.reset();
        TestSupport::processEvents();
        VQX3EWSGetManifestsResponse::setLorimelAppIdentifier({});
        ScreenStateSource::setCurrent(nullptr);
        SystemClockSource::setCurrent(nullptr);
    }

    // Starts a provider operation and processes events until its completion has been called. An
    // operation that completes before returning works too, since the flag is then already set at
    // the first check. A false result means the completion did not arrive within the limit, and
    // callers assert on it.
    bool runChain(const std::function<void(VQX3OutlookAddOnProvider::Completion)>& chain) {
        bool done = false;
        chain([&] { done = true; });
        return TestSupport::runUntil([&] { return done; }, 8000);
    }

    // Members are destroyed in reverse order, so the provider, service and data go before this
    // fixture, which owns the server, the credential provider and the certificate manager they
    // were set up with.
    EWSClientFixture fixture;
    std::shared_ptr<VQXLXSDConfigurationData> data = std::make_shared<VQXLXSDConfigurationData>();
    std::shared_ptr<VQX3EWSService> service;
    std::shared_ptr<VQX3OutlookAddOnProvider> provider = std::make_shared<VQX3OutlookAddOnProvider>();
};

} // namespace

// The steps build on each other: the app and settings left by one step are the starting point of
// the next, so they cannot be reordered freely.
TEST_F(EWSMailAddInTest, InstallsUpdatesPublishesUninstallsAndWipes) {
    fixture.server.setDocument(QStringLiteral("/addin/manifest.xml"), manifest(QStringLiteral("1.9")));
    // run() takes no completion, so the test watches the server. The size checks come first in the
    // condition because first() must not be called on an empty list.
    provider->run();
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return fixture.server.installedApps().size() == 1 && fixture.server.settingsItems().size() == 1 &&
               settingsObject(fixture.server.settingsItems().first().property)
                   .contains(QStringLiteral("configuration"));
    }));
    EXPECT_EQ(fixture.server.installedApps().first().version, QStringLiteral("1.9"));

    // The settings: written by the JSON and XML writers, so quotes, ampersands and angle
    // brackets survive; the moderator code never reaches the mailbox.
    const QByteArray stored = fixture.server.settingsItems().first().property;
    EXPECT_FALSE(stored.contains("999111"));
    // The settings are nested: the "configuration" member is a string that itself holds JSON. It
    // therefore takes a second parse to get from the entry to the single values.
    const QJsonObject settings =
        QJsonDocument::fromJson(settingsObject(stored).value(QStringLiteral("configuration")).toString().toUtf8())
            .object();
    EXPECT_EQ(settings.value(QStringLiteral("CONFERENCE_ACCESS_NUMBER")).toString(), QStringLiteral("+1 555 0100"));
    EXPECT_EQ(settings.value(QStringLiteral("CONFERENCE_PARTICIPANT_URL")).toString(),
              QStringLiteral("https://meet.test/join?a=1&b=<2>\"q\""));
    // These two keys have to be absent altogether, while the moderator URL below has to be present
    // with a JSON null: value() on a missing key gives an undefined value, for which isNull() is
    // false.
    EXPECT_FALSE(settings.contains(QStringLiteral("CONFERENCE_MODERATOR_CODE")));
    EXPECT_FALSE(settings.contains(QStringLiteral("CONFERENCE_PORTAL_URI")));
    EXPECT_TRUE(settings.value(QStringLiteral("CONFERENCE_MODERATOR_URL")).isNull());
    EXPECT_EQ(settings.value(QStringLiteral("VORNU_CLOUD_LOGIN_ID")).toString(), QStringLiteral(""));

    // A newer manifest (1.10 after 1.9) is installed again; the same one is not.
    fixture.server.setDocument(QStringLiteral("/addin/manifest.xml"), manifest(QStringLiteral("1.10")));
    ASSERT_TRUE(runChain([&](auto done) { provider->installAddOnIfNeeded(done); }));
    EXPECT_EQ(fixture.server.installedApps().first().version, QStringLiteral("1.10"));
    // The count is taken after 1.10 has been installed, so the comparison below fails on any
    // further install request, even one that leaves the same version in place.
    const int installs = fixture.server.requestCount(QStringLiteral("InstallApp"));
    ASSERT_TRUE(runChain([&](auto done) { provider->installAddOnIfNeeded(done); }));
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("InstallApp")), installs);

    // What the add-in wrote itself stays when the settings are published again.
    const QString item = fixture.server.settingsItems().first().id;
    fixture.server.removeSettingsItems();
    // Seeds an entry that decodes to {"own":"a & b","configuration":"old"}. Publishing has to
    // replace the second member and carry the first through decoding and encoding unchanged.
    fixture.server.addSettingsItem(
        VQX3EWSOutlookFindItemRequest::settingsItemClass(AddInId),
        R"(<?xml version="1.0" encoding="utf-8"?><UserConfiguration><Info version="Exchange.12" /><Data><e k="18-ExtensionSettings" v="18-{&quot;own&quot;:&quot;a &amp; b&quot;,&quot;configuration&quot;:&quot;old&quot;}" /></Data></UserConfiguration>)");
    ASSERT_TRUE(runChain([&](auto done) { provider->publishSettingsWithConfiguration(data, done); }));
    const QJsonObject republished = settingsObject(fixture.server.settingsItems().first().property);
    EXPECT_EQ(republished.value(QStringLiteral("own")).toString(), QStringLiteral("a & b"));
    EXPECT_NE(republished.value(QStringLiteral("configuration")).toString(), QStringLiteral("old"));
    Q_UNUSED(item);

    ASSERT_TRUE(runChain([&](auto done) { provider->uninstallAddOnOnCompletion(done); }));
    EXPECT_TRUE(fixture.server.installedApps().isEmpty());

    // The wipe deletes the item it finds; a second wipe finds none and creates none.
    fixture.server.installApp(manifest(QStringLiteral("1.10")));
    ASSERT_TRUE(runChain([&](auto done) { provider->wipeOutlookAddOnSettingsOnCompletion(done); }));
    EXPECT_TRUE(fixture.server.settingsItems().isEmpty());
    EXPECT_TRUE(fixture.server.installedApps().isEmpty());
    // Taken before the second wipe. The empty list checked at the end would not reveal an item
    // that was created and deleted again, but the request count does.
    const int creations = fixture.server.requestCount(QStringLiteral("CreateItem"));
    ASSERT_TRUE(runChain([&](auto done) { provider->wipeOutlookAddOnSettingsOnCompletion(done); }));
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("CreateItem")), creations);
    EXPECT_TRUE(fixture.server.settingsItems().isEmpty());
}

TEST_F(EWSMailAddInTest, OnlyTheExpectedManifestOverHttpsIsInstalled) {
    // Each row has one reason for refusal: plain http, a foreign id, or a digest that does not
    // match. Version 2.0 with nothing installed rules out the version comparison as the cause.
    const struct {
        QString url;
        QByteArray document;
        QString digest;
    } refused[] = {
        {fixture.server.URL(QStringLiteral("/addin/manifest.xml"))
             .toString()
             .replace(QStringLiteral("https:"), QStringLiteral("http:")),
         manifest(QStringLiteral("2.0")),
         {}},
        {fixture.server.URL(QStringLiteral("/addin/manifest.xml")).toString(),
         manifest(QStringLiteral("2.0"), QStringLiteral("00000000-1111-2222-3333-444444444444")),
         {}},
        {fixture.server.URL(QStringLiteral("/addin/manifest.xml")).toString(), manifest(QStringLiteral("2.0")),
         QStringLiteral("00ff")},
    };
    for (const auto& item : refused) {
        data->setValueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration.outlookAddonHostUri"),
                                 item.url);
        fixture.server.setDocument(QStringLiteral("/addin/manifest.xml"), item.document);
        // Set on every pass, including to empty for the first two rows, so that those are refused
        // for their URL or id and not for a digest.
        VQX3OutlookAddonManifestDownloader::setExpectedManifestDigest(item.digest);
        // A refusal still has to call the completion. Without that the wait would run out here,
        // before the check that nothing was installed.
        ASSERT_TRUE(runChain([&](auto done) { provider->installAddOnIfNeeded(done); })) << item.url.toStdString();
        EXPECT_TRUE(fixture.server.installedApps().isEmpty()) << item.url.toStdString();
    }
    // An empty app list could also follow from a rejected request. The count shows that for none
    // of the three rows was an install request even sent.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("InstallApp")), 0);
}

TEST_F(EWSMailAddInTest, TheFirstOfSeveralSettingsItemsIsKeptAndTheOthersDeleted) {
    const QString itemClass = VQX3EWSOutlookFindItemRequest::settingsItemClass(AddInId);
    // The items are seeded directly, and the id of the first is kept to identify the survivor
    // later.
    const QString first =
        fixture.server.addSettingsItem(itemClass, VQX3EWSOutlookCreateItemRequest::initialSettingsDocument());
    fixture.server.addSettingsItem(itemClass, VQX3EWSOutlookCreateItemRequest::initialSettingsDocument());
    fixture.server.addSettingsItem(itemClass, VQX3EWSOutlookCreateItemRequest::initialSettingsDocument());
    ASSERT_TRUE(runChain([&](auto done) { provider->publishSettingsWithConfiguration(data, done); }));
    // The surplus items may still be there when publishing reports completion, so their deletion
    // is waited for separately.
    ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.server.settingsItems().size() == 1; }));
    EXPECT_EQ(fixture.server.settingsItems().first().id, first);
    EXPECT_TRUE(
        settingsObject(fixture.server.settingsItems().first().property).contains(QStringLiteral("configuration")));
    // With items already present, publishing has to update one of them. A creation followed by a
    // clean-up would also leave one item, which the count rules out.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("CreateItem")), 0);
}

TEST(EWSMailAddInDocumentTest, TheSettingsEntryIsEditedOrLeftAlone) {
    const QString initial = QString::fromUtf8(VQX3EWSOutlookCreateItemRequest::initialSettingsDocument());
    // The function takes and returns text, so no service is needed. A null string is its sign that
    // the document could not be edited, which is why isNull() is tested and not isEmpty().
    const QString written =
        VQX3OutlookAddOnProvider::generateConfigurationXMLFrom(initial, QStringLiteral("{\"a\":1}"));
    ASSERT_FALSE(written.isNull());
    const QJsonObject object = settingsObject(written.toUtf8());
    // The initial document contributes no members of its own, so the configuration is the single
    // one.
    EXPECT_EQ(object.size(), 1);
    EXPECT_EQ(object.value(QStringLiteral("configuration")).toString(), QStringLiteral("{\"a\":1}"));

    // In turn: an entry under another key, a JSON array in place of an object, JSON that does not
    // parse, and text that is not XML. Each must give null, so that the caller has nothing to
    // write over the existing settings.
    for (const QString& bad :
         {QStringLiteral("<UserConfiguration><Data><e k=\"other\" v=\"x\" /></Data></UserConfiguration>"),
          QStringLiteral("<UserConfiguration><Data><e k=\"18-ExtensionSettings\" v=\"18-[1]\" /></Data>"
                         "</UserConfiguration>"),
          QStringLiteral("<UserConfiguration><Data><e k=\"18-ExtensionSettings\" v=\"18-{broken\" /></Data>"
                         "</UserConfiguration>"),
          QStringLiteral("not xml at all")}) {
        EXPECT_TRUE(VQX3OutlookAddOnProvider::generateConfigurationXMLFrom(bad, QStringLiteral("{}")).isNull())
            << bad.toStdString();
    }
}

TEST(EWSMailAddInDocumentTest, VersionsCompareByTheirNumbers) {
    // 1.9 is chosen because comparing as text would go wrong: "1.10" sorts before "1.9", as the
    // character 1 is less than 9. By number, 10 is greater than 9 and the manifest counts as
    // newer.
    auto installed = VQX3EWSAppManifest::make(AddInId, QStringLiteral("x"), QStringLiteral("1.9"));
    EXPECT_TRUE(VQX3OutlookAddOnProvider::shouldInstallManifest(VQX3EWSXMLNode::parse(manifest(QStringLiteral("1.10"))),
                                                                installed));
    EXPECT_FALSE(VQX3OutlookAddOnProvider::shouldInstallManifest(VQX3EWSXMLNode::parse(manifest(QStringLiteral("1.9"))),
                                                                 installed));
    EXPECT_FALSE(VQX3OutlookAddOnProvider::shouldInstallManifest(VQX3EWSXMLNode::parse(manifest(QStringLiteral("1.8"))),
                                                                 installed));
    // With nothing installed there is no version to compare, so even 1.0 is accepted.
    EXPECT_TRUE(VQX3OutlookAddOnProvider::shouldInstallManifest(VQX3EWSXMLNode::parse(manifest(QStringLiteral("1.0"))),
                                                                nullptr));
    // A missing manifest is refused even when no app is installed, so this check has to come
    // before the one for a missing app.
    EXPECT_FALSE(VQX3OutlookAddOnProvider::shouldInstallManifest(std::nullopt, nullptr));
}

TEST_F(EWSMailAddInTest, AnOlderServerGetsNeitherSettingsNorTheAddIn) {
    // SetUp has already connected by now, so the provider can learn of the older version only by
    // asking the server again.
    fixture.server.setServerVersion(QStringLiteral("Exchange2013"));
    fixture.server.setDocument(QStringLiteral("/addin/manifest.xml"), manifest(QStringLiteral("1.0")));
    // Connecting may already have sent this request, so the test waits for an increase over this
    // count and not for a fixed number.
    const int versionChecks = fixture.server.requestCount(QStringLiteral("GetFolder"));
    provider->run();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return fixture.server.requestCount(QStringLiteral("GetFolder")) > versionChecks; }));
    // The counts below assert that nothing was sent. The extra event processing gives a request
    // that follows the version check time to show up.
    TestSupport::processEvents(20);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("FindItem")), 1); // the calendar view only
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("CreateItem")), 0);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("InstallApp")), 0);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetAppManifests")), 0);

    // With the calendar server off, a wipe completes at once and sends nothing.
    data->setValueForKeyPath(QStringLiteral("ewsConfiguration.ewsEnabled"), false);
    bool done = false;
    provider->wipeOutlookAddOnSettingsOnCompletion([&] { done = true; });
    // No events are processed between the call and this check, so the completion has to be called
    // before the wipe returns.
    EXPECT_TRUE(done);
}

TEST_F(EWSMailAddInTest, ACloudStatusChangePublishesTheSettingsAgain) {
    // The user's provider as the session makes it: it listens for the cloud account.
    const auto made = VQX3OutlookAddOnProvider::make({});
    made->setEWSService(service);
    made->setConfigurationDataSource([this] { return data; });
    // run() is not called on this provider, so the notification is what has to trigger the
    // publishing. The service and the data source must be set before it is posted.
    NotificationCenter::defaultCenter().post(VQX3CloudManagerDidChangeConnectionStatusNotification);
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return fixture.server.settingsItems().size() == 1 &&
               settingsObject(fixture.server.settingsItems().first().property)
                   .contains(QStringLiteral("configuration"));
    }));
}
