// The settings model of each application mode: layouts, binding rules and edits
// that travel through both configuration stores.

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "ScriptedSettingsSources.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapScope.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemOpusProfileType.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemVoipEnable.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"

#include <QFile>
#include <QMultiHash>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

// PEM text stays in the source so the certificate tests need no file on disk. The binder test
// expects this one to give a category titled "Example Corp". It is joined in front of
// PlainCertificate, so the newline after its END line keeps the two blocks on separate lines.
const char OrganisationCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                                       "MIICVjCCAb+gAwIBAgIUBXaqJWznT985wdyrJKZ5WRxAuvEwDQYJKoZIhvcNAQEL\n"
                                       "BQAwPDELMAkGA1UEBhMCVVMxFTATBgNVBAoMDEV4YW1wbGUgQ29ycDEWMBQGA1UE\n"
                                       "AwwNYS5leGFtcGxlLm9yZzAgFw0yNjEyMTUwNjUwMDZaGA8yMTI2MTEyMTA2NTAw\n"
                                       "NlowPDELMAkGA1UEBhMCVVMxFTATBgNVBAoMDEV4YW1wbGUgQ29ycDEWMBQGA1UE\n"
                                       "AwwNYS5leGFtcGxlLm9yZzCBnzANBgkqhkiG9w0BAQEFAAOBjQAwgYkCgYEAwCYj\n"
                                       "PSv3tYKAigegRGHnDBGoG2xfZ6+DNYrS9X3wQJe5tXUj0+0a1wcGcU0El+4OS5CW\n"
                                       "vWKvKxwMz0kqq9qOlEwqV6IsEeknQBvYCw3R+6PRaOe9Jfi7gzSwdNszAkAnn1Yl\n"
                                       "2ffgVRS5LU6TitP1XViMQLOm7jV7NqF+yW2Xy8cCAwEAAaNTMFEwHQYDVR0OBBYE\n"
                                       "FJqu1khBtblX7rp3VPN7OZEt+GGIMB8GA1UdIwQYMBaAFJqu1khBtblX7rp3VPN7\n"
                                       "OZEt+GGIMA8GA1UdEwEB/wQFMAMBAf8wDQYJKoZIhvcNAQELBQADgYEAK2ej1CQ8\n"
                                       "0oBD6rodIKIit8Uc23MboFxY4TlGz8vBlXnA94bhv/26zYEOW3FOVaxV+AJzGiJT\n"
                                       "y7q6UzPunXp0Erdm4YkCa9AbLAsWHVJgImqxLZXk6MnSUe083FVWYT17o31XxjdM\n"
                                       "45hlJ5/JYOTm31FVkmGNMB1oFZmzAORrU5A=\n"
                                       "-----END CERTIFICATE-----\n";

// Counterpart to the certificate above: the binder test expects its category to carry the fallback
// title "unknown". Being second in the joined text, it is index 1 in the certificate list and
// index 2 below the label item.
const char PlainCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                                "MIICDjCCAXegAwIBAgIUaGzCdVyV8q5RPETy9LSACb/ql4UwDQYJKoZIhvcNAQEL\n"
                                "BQAwGDEWMBQGA1UEAwwNYi5leGFtcGxlLm9yZzAgFw0yNjEyMTUwNjUwMDZaGA8y\n"
                                "MTI2MTEyMTA2NTAwNlowGDEWMBQGA1UEAwwNYi5leGFtcGxlLm9yZzCBnzANBgkq\n"
                                "hkiG9w0BAQEFAAOBjQAwgYkCgYEAyFN9smuJDAb64zTQtj5GCT9ZYQrwCpkeBiog\n"
                                "Xd4tl7+rgCZzPxTv9j6DOnrNf01gn+iBDwelF8P0UPlACmJGpp6nhTWc1w8nYqfQ\n"
                                "qnp7VNsobFm13MkH/L6HaK38DuQa0h8TCAHD5POF+0A7xNaBhj4ZcFz3E1fir1ET\n"
                                "xmUk0icCAwEAAaNTMFEwHQYDVR0OBBYEFLYMneLQ17/mxsb9jD9L39dfRQgqMB8G\n"
                                "A1UdIwQYMBaAFLYMneLQ17/mxsb9jD9L39dfRQgqMA8GA1UdEwEB/wQFMAMBAf8w\n"
                                "DQYJKoZIhvcNAQELBQADgYEARvW02/XiDRljHSVkNNYGSxchJmT+lPHsJvn1tsor\n"
                                "DzSr8iMyOwb0ydPLuN6aTkcwhQMgaThL/ZKYJ4BmlqRsj/xh03MurmwHed79JpU4\n"
                                "8p5Z4uANKOJ83CT4yHfs4O2s8GChJ05HpiVSahzc1oByFIAyQKr6wJ346Ka05Chx\n"
                                "AeE=\n"
                                "-----END CERTIFICATE-----\n";

// Searches depth first and returns the first match in layout order, testing a parent before its
// descendants. The root itself is not tested, only what lies below it. A null root gives null, so
// a lookup in a tree that was not built reads as "not found"; null children are not allowed for,
// as each one is dereferenced.
ItemPtr find(const ItemPtr& root, const std::function<bool(const VQX3XSDConfigurationItem&)>& match) {
    if (!root) {
        return nullptr;
    }
    for (const ItemPtr& sub : root->subItems()) {
        if (match(*sub)) {
            return sub;
        }
        // A hit deeper down ends the whole search, so later siblings are not visited. A predicate
        // that returns false for every item therefore walks the entire tree, which the first test
        // uses to check all bindings.
        if (auto found = find(sub, match)) {
            return found;
        }
    }
    return nullptr;
}

// Looks up an item by its library key path. The path is captured by reference, which holds because
// find finishes before this function returns. Items without a binding have an empty path, so an
// empty argument would match the first of those.
ItemPtr byPath(const ItemPtr& root, const QString& path) {
    return find(root, [&path](const VQX3XSDConfigurationItem& i) { return i.vqxlConfigItemPath() == path; });
}

ItemPtr byLocal(const ItemPtr& root, const QString& key) {
    return find(root, [&key](const VQX3XSDConfigurationItem& i) { return i.localConfigItemPath() == key; });
}

// Compares the layout's key, not the text shown to the user: the root has the key
// settingsWindowTitleKey but the title "Settings". When a key occurs more than once, the first
// item in layout order wins.
ItemPtr byTitle(const ItemPtr& root, const QString& key) {
    return find(root, [&key](const VQX3XSDConfigurationItem& i) { return i.titleKey() == key; });
}

// Lists only the direct children, in order, so comparing the result with a list checks order and
// completeness together. Unlike find it does not accept a null root, so callers assert the root
// first.
QStringList topLevel(const ItemPtr& root) {
    QStringList keys;
    for (const ItemPtr& sub : root->subItems()) {
        keys << sub->titleKey();
    }
    return keys;
}

// Each test gets its own instance, so the client, its configuration, the sources and the temporary
// directory start fresh. The locally saved configuration is different: it is reached through
// VQX3ConfigFactory and is not reset here, so a test that saves a local edit has to write the old
// value back.
class SettingsModelTest : public ::testing::Test {
protected:
    // Order matters here: the configuration is filled first, then its updated flags are cleared,
    // then it goes to the client, and only then are the sources pointed at the fixture. Tests can
    // thus take a raised updated flag as the sign of an edit they made themselves.
    void SetUp() override {
        client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        data = std::make_shared<VQXLXSDConfigurationData>();
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("sip.example.org"));
        VQXLXSDSipController server;
        server.hostname = QStringLiteral("sip.example.org");
        server.port = 5061;
        // sipList() reads the data member, so this works only once data has been assigned. The
        // result is used without a null check, which makes the list item a precondition of the
        // whole fixture.
        sipList()->setValues({server});
        // Has to follow the last value written above; a flag raised by the setup itself would
        // otherwise look like a user's edit in the models built later.
        data->clearUpdatedFlags();
        client->configurationManager()->setConfigurationData(data);
        // The client's own object, so that later changes reach it.
        data = client->configurationManager()->configurationData();

        sources = ScriptedSettingsSources::make();
        // The sources are a set of replaceable functions. Those capturing this read the members
        // when they are called, so a test can change optedOut, cloudAccount or certificates and
        // see the effect in the next model it builds. Models already built are not rebuilt by such
        // a change.
        auto& e = sources->fields();
        e.client = [this] { return client; };
        // Loads the configuration anew on each call rather than sharing one object, so an unsaved
        // local edit in one model does not show in the next.
        e.savedConfig = [] { return VQX3ConfigFactory().savedConfig(); };
        e.launchOnLogin = [] { return false; };
        e.analyticsManualOptOut = [this] { return optedOut; };
        e.certificates = [this] { return certificates; };
        e.cloudAccountExists = [this] { return cloudAccount; };
        // The value 2 leaves the presence category of followed contacts visible in the last
        // fixture test that uses it, while 1 hides it there.
        e.presenceACLPolicy = [] { return 2; };
    }

    // The cast gives null both when the key path names no item and when the item is of another
    // kind.
    std::shared_ptr<VQXLXSDSipControllerList> sipList() const {
        return std::dynamic_pointer_cast<VQXLXSDSipControllerList>(
            data->itemForKeyPath(QStringLiteral("sipConfiguration.sipControllerList")));
    }

    // Round-trips the text through a real file because the reader takes a file name. It only
    // parses: no mode, sources or binding are involved, so the returned tree shows exactly what
    // the reader accepted. The error text is optional and is passed on unchanged.
    ItemPtr readLayout(const QByteArray& xml, QString* error = nullptr) {
        QFile file(dir.filePath(QStringLiteral("layout.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        // Closing flushes the buffered bytes; the reader opens the file by name and could
        // otherwise find it incomplete. Opening with WriteOnly truncates, so reusing one file name
        // leaves nothing of an earlier, longer layout.
        file.close();
        return VQX3XMLSettingsProvider::readConfigurationFromFile(file.fileName(), error);
    }

    // Builds a complete, bound model from a layout given as text, always for full-client mode. The
    // replaced layoutPath stays in the sources after the call, so later builds in the same test
    // also read bound.xml, whatever mode they ask for.
    std::shared_ptr<VQX3SettingsModel> modelWithLayout(const QByteArray& xml) {
        QFile file(dir.filePath(QStringLiteral("bound.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        // The name is copied into the lambda because the QFile is local and is gone by the time a
        // later build calls this function.
        sources->fields().layoutPath = [path = file.fileName()](VQXLApplicationMode) { return path; };
        return VQX3XMLSettingsProvider::generateSettingsModelForMode(*sources, VQXLApplicationMode::Full);
    }

    // Holds the layout files written by the helpers and removes them together with the directory
    // when the fixture is destroyed.
    QTemporaryDir dir;
    std::shared_ptr<ScriptedSettingsSources> sources;
    std::shared_ptr<VQXLClient> client;
    std::shared_ptr<VQXLXSDConfigurationData> data;
    bool optedOut = false;
    bool cloudAccount = false;
    QList<QSslCertificate> certificates;
};

// Puts the given items under a root category. The items have to sit below a root because find does
// not test the root itself.
QByteArray wrap(const QByteArray& subItems) {
    return "<configuration><itemType>CategoryConfigurationItem</itemType><titleKey>settingsWindowTitleKey</titleKey>" +
           subItems + "</configuration>";
}

// The extra elements go between the title and the sub-items, which is where the tests put the
// localConfigItemPath of a category filled by a provider. Text is inserted without XML escaping,
// so the title key must not contain markup characters.
QByteArray category(const char* titleKey, const QByteArray& subItems, const QByteArray& extra = {}) {
    return QByteArray("<subItem><itemType>CategoryConfigurationItem</itemType><titleKey>") + titleKey + "</titleKey>" +
           extra + subItems + "</subItem>";
}

// Items made here have no title key unless extra supplies one, so tests look them up by path
// rather than by title.
QByteArray boundItem(const char* type, const char* path, const QByteArray& extra = {}) {
    return QByteArray("<subItem><itemType>") + type + "</itemType><vqxlConfigItemPath>" + path +
           "</vqxlConfigItemPath>" + extra + "</subItem>";
}

} // namespace

// Each mode reads its own layout; the tree, the bindings and edits through both stores.
TEST_F(SettingsModelTest, EveryModeBuildsBindsAndSavesItsLayout) {
    // The expectations that differ between modes. hasPhoneService stands for the presence of the
    // SIP domain field and so also decides whether the library edit further down takes place.
    struct Mode {
        VQXLApplicationMode mode;
        QStringList categories;
        bool hasPhoneService;
        bool hasSignOut;
    };
    // The first two modes show the same five categories and differ below them: named meeting-only
    // lacks the SIP domain but keeps the sign-out item. Guest mode drops services, accounts and
    // both of those items.
    const Mode modes[] = {
        {VQXLApplicationMode::Full,
         {"userPreferencesCategoryTitleKey", "servicesCategoryTitleKey", "accountsCategoryTitleKey",
          "advancedCategoryTitleKey", "supportCategoryTitleKey"},
         true,
         true},
        {VQXLApplicationMode::NamedMeetingOnly,
         {"userPreferencesCategoryTitleKey", "servicesCategoryTitleKey", "accountsCategoryTitleKey",
          "advancedCategoryTitleKey", "supportCategoryTitleKey"},
         false,
         true},
        {VQXLApplicationMode::Guest,
         {"userPreferencesCategoryTitleKey", "advancedCategoryTitleKey", "supportCategoryTitleKey"},
         false,
         false},
    };
    // The three passes share one client and one local store, so each pass ends by undoing its
    // edits. Without that, the second mode would start from the first one's saved values.
    for (const Mode& m : modes) {
        SCOPED_TRACE(static_cast<int>(m.mode));
        auto model = VQX3XMLSettingsProvider::generateSettingsModelForMode(*sources, m.mode);
        const ItemPtr root = model->viewModel();
        ASSERT_TRUE(root);
        EXPECT_EQ(root->title(), QStringLiteral("Settings"));
        EXPECT_EQ(topLevel(root), m.categories);
        EXPECT_EQ(root->subItems().first()->tooltip(), QStringLiteral("Customize your experience"));

        // The model edits its own copy of the client's configuration.
        ASSERT_TRUE(model->vqxlSettingsModel());
        // Compares the pointers, not the contents. If the model held the client's own object, an
        // edit would reach the client at once and there would be nothing to discard when the user
        // cancels.
        EXPECT_NE(model->vqxlSettingsModel(), data);
        EXPECT_EQ(bool(byPath(root, QStringLiteral("sipConfiguration.sipDomain"))), m.hasPhoneService);
        EXPECT_EQ(bool(byTitle(root, QStringLiteral("signOutTitleKey"))), m.hasSignOut);
        // Expected in every mode, even though the fixture's certificate list is empty at this
        // point.
        EXPECT_TRUE(byTitle(root, QStringLiteral("sslCertificateCategoryTitleKey")));

        // Every library key path of the layout names an item of the configuration.
        find(root, [&model](const VQX3XSDConfigurationItem& i) {
            // The checks inside this lambda have to be EXPECT_ ones: an ASSERT_ returns without a
            // value, which does not fit a lambda that returns bool.
            if (!i.vqxlConfigItemPath().isEmpty()) {
                EXPECT_TRUE(i.vqxlConfig()) << i.vqxlConfigItemPath().toStdString();
                // Checks for the same object, not an equal one. An item bound to some other copy
                // would accept edits that the model's save does not carry over.
                EXPECT_EQ(i.vqxlConfig(), model->vqxlSettingsModel()->itemForKeyPath(i.vqxlConfigItemPath()));
            }
            // Credentials have a binding of their own besides the item's main path, so an item can
            // be bound correctly and still lack its password; the two are checked apart.
            if (!i.credentials().vqxlPasswordConfigItemPath().isEmpty()) {
                EXPECT_TRUE(i.credentials().vqxlPasswordConfig())
                    << i.credentials().vqxlPasswordConfigItemPath().toStdString();
            }
            // Categories are left out because their local path names a provider of sub-items, such
            // as presenceBlockedByMeConfig, rather than a setting stored in the local
            // configuration.
            if (!i.localConfigItemPath().isEmpty() && i.itemType() != VQX3XSDConfigurationItem::TypeCategory) {
                EXPECT_EQ(i.localConfig(), model->localSettingsModel()) << i.localConfigItemPath().toStdString();
            }
            // Returning false for each item keeps find going to the end; its null result is of no
            // interest here.
            return false;
        });

        // A local edit and, where there is one, a library edit; nothing leaves the model before the save.
        const ItemPtr pause = byLocal(root, QStringLiteral("pauseITunesOnCall"));
        ASSERT_TRUE(pause);
        // The stored value is read first and then inverted, so the test makes a real change
        // whichever value the local store happens to hold.
        const bool before = model->localSettingsModel()->calls().pauseITunesOnCall();
        pause->checkBoxClicked(!before);
        EXPECT_EQ(model->localSettingsModel()->calls().pauseITunesOnCall(), !before);
        const ItemPtr domain = byPath(root, QStringLiteral("sipConfiguration.sipDomain"));
        // Only full-client mode has this field. There the edit must show in the model's copy, with
        // its updated flag raised, while the client's configuration still reads sip.example.org.
        if (domain) {
            EXPECT_TRUE(domain->controlTextDidChange(QStringLiteral("edited.example.org")));
            EXPECT_TRUE(domain->vqxlConfig()->updated());
            EXPECT_EQ(data->valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString(),
                      QStringLiteral("sip.example.org"));
        }
        // Reads the store again through a new object; asking the model's own local configuration
        // would only show the pending edit.
        EXPECT_EQ(VQX3ConfigFactory().savedConfig()->calls().pauseITunesOnCall(), before);

        int doneRuns = 0;
        // The handler is set for the class, not for one model, and captures locals of this pass by
        // reference. It checks that the local store already has the new value when it runs, which
        // fixes the order: save first, then notify.
        VQX3SettingsModel::setDoneHandler([&] {
            ++doneRuns;
            EXPECT_EQ(VQX3ConfigFactory().savedConfig()->calls().pauseITunesOnCall(), !before) << "after the save";
        });
        EXPECT_TRUE(model->saveChanges(*client));
        // Clears the handler before doneRuns and before go out of scope; a later save would
        // otherwise call it with dangling references.
        VQX3SettingsModel::setDoneHandler({});
        // Proves that the handler ran, exactly once. Had it not run, the check inside it would
        // have gone unexecuted and unnoticed.
        EXPECT_EQ(doneRuns, 1);
        EXPECT_EQ(VQX3ConfigFactory().savedConfig()->calls().pauseITunesOnCall(), !before);
        // The configuration is fetched again because the client may hold another object after the
        // save than the one data points to.
        const auto handedBack = client->configurationManager()->configurationData();
        if (domain) {
            EXPECT_EQ(handedBack->valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString(),
                      QStringLiteral("edited.example.org"));
            // The flag has to travel with the value, so that the client can still tell which items
            // the user changed.
            EXPECT_TRUE(handedBack->itemForKeyPath(QStringLiteral("sipConfiguration.sipDomain"))->updated());
        }
        // Reset for the next mode.
        auto fresh = VQX3ConfigFactory().savedConfig();
        // Writes the first value back and saves it, since this store outlives the model and the
        // fixture.
        fresh->calls().setPauseITunesOnCall(before);
        fresh->save();
        // The fixture has to follow the object the client holds now; resetting the old one could
        // leave the next mode with the edited domain.
        data = handedBack;
        data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipDomain"), QStringLiteral("sip.example.org"));
        // Comes after the domain is written back, so the next model starts from a configuration
        // with no edits marked.
        data->clearUpdatedFlags();
    }
}

TEST_F(SettingsModelTest, NoModeFollowsTheClientAndMissingLayoutGivesNoTree) {
    QStringList asked;
    // Records the resource name for each mode asked about and returns an empty path, which stands
    // for a layout that cannot be found. One function thus serves both halves of the test.
    sources->fields().layoutPath = [&asked](VQXLApplicationMode mode) {
        asked << VQX3XMLSettingsProvider::layoutResourceNameForMode(mode);
        return QString();
    };
    // The next call names no mode, so this setting on the client is what has to decide the first
    // name recorded.
    client->configurationManager()->setApplicationMode(VQXLApplicationMode::NamedMeetingOnly);
    auto model = VQX3XMLSettingsProvider::generateSettingsModel(*sources);
    // Without a layout there is no tree, but the model itself is still returned and still has its
    // copy of the library configuration. Code using a model must therefore check viewModel()
    // separately.
    EXPECT_FALSE(model->viewModel());
    EXPECT_TRUE(model->vqxlSettingsModel());
    // Only the question asked of layoutPath matters here; the returned trees are ignored.
    VQX3XMLSettingsProvider::readConfigurationFromXMLForMode(*sources, VQXLApplicationMode::Guest);
    VQX3XMLSettingsProvider::readConfigurationFromXMLForMode(*sources, VQXLApplicationMode::Full);
    // The order shows who chose each mode: the first name comes from the client's setting, the
    // other two from the arguments. An exact match also means that each call asks for its layout
    // once.
    EXPECT_EQ(asked, (QStringList{"configuration-RazuRuNamed", "configuration-RazuRuGuest", "configuration-ZR"}));
}

TEST_F(SettingsModelTest, BinderHidesLocksAndCompletesSpecialItems) {
    // One layout covers all the rules, and the two halves of the test build it with opposite
    // inputs. Both certificate categories are empty here, so whatever the tests find in them was
    // added while binding.
    const QByteArray layout = wrap(
        category("advancedCategoryTitleKey",
                 boundItem("CheckBoxConfigurationItem", "administrationConfiguration.analyticsEnabled") +
                     boundItem("TextFieldConfigurationItem", "voiceMailConfiguration.qv900VoicemailNumber") +
                     boundItem("TextFieldConfigurationItem", "voiceMailConfiguration.pstnVoicemailNumber") +
                     category("sslCertificateCategoryTitleKey", {}) +
                     category("clientIdentityCertificateTitleKey", {})) +
        category("obscuredOnlyCategory", boundItem("TextFieldConfigurationItem", "sipConfiguration.sipDomain")) +
        category("providerCategory", {}, "<localConfigItemPath>presenceBlockedByMeConfig</localConfigItemPath>") +
        category("contactsCategoryTitleKey", boundItem("CheckBoxConfigurationItem", "sipConfiguration.sipEnabled")) +
        category("signinServiceTitleKey",
                 "<subItem><itemType>PopUpButtonConfigurationItem</itemType><selectionItem><titleKey>manualTitleKey</"
                 "titleKey><value>0</value></selectionItem><selectionItem><titleKey>unifiedLoginCategoryTitleKey</"
                 "titleKey><value>1</value></selectionItem></subItem>"));

    // Set on the client's configuration before the build, so the flag reaches the model through
    // its copy. The SIP domain is the only item of its category, which leaves the category with
    // nothing to show.
    data->itemForKeyPath(QStringLiteral("sipConfiguration.sipDomain"))->setObscured(true);
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.enableMirrowel"), true);
    certificates = QSslCertificate::fromData(QByteArray(OrganisationCertificate) + PlainCertificate);
    // Stops the test if either block could not be read; the loop below indexes the list by
    // position and would run past its end.
    ASSERT_EQ(certificates.size(), 2);
    // Created here but attached only in the second half, so the first build sees providerCategory
    // with a local path that has no provider behind it.
    auto provider = std::make_shared<VQX3ConfigSubitemsProvider>();

    // Analytics off by the configuration and no opt-out: hidden. Mirrowel: QV900 hidden, PSTN shown.
    auto model = modelWithLayout(layout);
    ItemPtr root = model->viewModel();
    ASSERT_TRUE(root);
    EXPECT_FALSE(byPath(root, QStringLiteral("administrationConfiguration.analyticsEnabled")));
    EXPECT_FALSE(byPath(root, QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber")));
    EXPECT_TRUE(byPath(root, QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber")));
    // A category whose only item is obscured goes with it; one without a provider too.
    EXPECT_FALSE(byTitle(root, QStringLiteral("obscuredOnlyCategory")));
    EXPECT_FALSE(byTitle(root, QStringLiteral("providerCategory")));
    // Full-client mode never hides the contacts category.
    EXPECT_TRUE(byTitle(root, QStringLiteral("contactsCategoryTitleKey")));
    // Unified login disabled: the sign-in choice of unified login is gone.
    const ItemPtr signin = byTitle(root, QStringLiteral("signinServiceTitleKey"));
    // The item keeps its place and loses only one choice: of the values 0 and 1 in the layout, the
    // manual one with 0 remains. The sizes are asserted because first() needs a non-empty list.
    ASSERT_EQ(signin->subItems().size(), 1);
    ASSERT_EQ(signin->subItems().first()->selectionItems().size(), 1);
    EXPECT_EQ(signin->subItems().first()->selectionItems().first()->titleKey(), QStringLiteral("manualTitleKey"));
    // Certificates: the label, then one category per certificate titled by its organisation.
    const ItemPtr ssl = byTitle(root, QStringLiteral("sslCertificateCategoryTitleKey"));
    // With two certificates there are three sub-items: the label at index 0, then the certificates
    // at 1 and 2.
    ASSERT_EQ(ssl->subItems().size(), certificates.size() + 1);
    EXPECT_EQ(ssl->subItems().first()->title(), QStringLiteral("Using private trusted certificates..."));
    EXPECT_EQ(ssl->subItems().at(1)->title(), QStringLiteral("Example Corp"));
    EXPECT_EQ(ssl->subItems().at(2)->title(), QStringLiteral("unknown"));
    // Starts at 1 to skip the label, so item i belongs to certificate i - 1: item 2 must hold
    // certificate 1, the one without an organisation title. This checks that the categories keep
    // the order of the source list.
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(ssl->subItems().at(i)->subItems().size(), 1);
        EXPECT_EQ(ssl->subItems().at(i)->subItems().first()->itemType(), VQX3XSDConfigurationItem::TypeCertificate);
        EXPECT_EQ(ssl->subItems().at(i)->subItems().first()->certificateInfo(), certificates.at(i - 1));
    }
    const ItemPtr identity = byTitle(root, QStringLiteral("clientIdentityCertificateTitleKey"));
    ASSERT_EQ(identity->subItems().size(), 1);
    EXPECT_EQ(identity->subItems().first()->itemType(), VQX3XSDConfigurationItem::TypeClientIdentityCertificate);

    // With an opt-out the switch is shown and reads off; a provider keeps its empty category;
    // in named meeting-only mode contacts need a cloud account; unified login keeps all choices.
    optedOut = true;
    // The configuration now says on while the user has opted out. The item must read false further
    // down, which shows that the opt-out overrides the configured value instead of merely making
    // the switch visible.
    data->setValueForKeyPath(QStringLiteral("administrationConfiguration.analyticsEnabled"), true);
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.enableMirrowel"), false);
    data->setValueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled"), true);
    // The provider is attached inside the function because each call loads a new configuration
    // object; one attached to an earlier object would not be in the model being built. Only this
    // single key gets one.
    sources->fields().savedConfig = [provider] {
        auto config = VQX3ConfigFactory().savedConfig();
        config->setSubitemsProvider(QStringLiteral("presenceBlockedByMeConfig"), provider);
        return config;
    };
    model = modelWithLayout(layout);
    root = model->viewModel();
    const ItemPtr analytics = byPath(root, QStringLiteral("administrationConfiguration.analyticsEnabled"));
    ASSERT_TRUE(analytics);
    EXPECT_FALSE(analytics->vqxlConfig()->value().toBool());
    // The voicemail pair has changed places: with enableMirrowel true the PSTN field was shown,
    // with false it is the QV900 one.
    EXPECT_TRUE(byPath(root, QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber")));
    EXPECT_FALSE(byPath(root, QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber")));
    EXPECT_TRUE(byTitle(root, QStringLiteral("providerCategory")));
    EXPECT_EQ(byTitle(root, QStringLiteral("signinServiceTitleKey"))->subItems().first()->selectionItems().size(), 2);
    // The label is there with or without certificates, but its text changes once the list is
    // empty. The model is built again because the source is read during the build.
    certificates.clear();
    EXPECT_EQ(byTitle(modelWithLayout(layout)->viewModel(), QStringLiteral("sslCertificateCategoryTitleKey"))
                  ->subItems()
                  .first()
                  ->title(),
              QStringLiteral("Using Keychain Access..."));

    // This object only supplies the path and is not opened; the file still has the layout written
    // by the last modelWithLayout call. The provider is called directly because that helper builds
    // for full-client mode only.
    QFile file(dir.filePath(QStringLiteral("bound.xml")));
    sources->fields().layoutPath = [path = file.fileName()](VQXLApplicationMode) { return path; };
    EXPECT_FALSE(
        byTitle(VQX3XMLSettingsProvider::generateSettingsModelForMode(*sources, VQXLApplicationMode::NamedMeetingOnly)
                    ->viewModel(),
                QStringLiteral("contactsCategoryTitleKey")));
    // The single change between the two builds, so the return of the contacts category can only
    // come from the account.
    cloudAccount = true;
    EXPECT_TRUE(
        byTitle(VQX3XMLSettingsProvider::generateSettingsModelForMode(*sources, VQXLApplicationMode::NamedMeetingOnly)
                    ->viewModel(),
                QStringLiteral("contactsCategoryTitleKey")));
}

TEST_F(SettingsModelTest, UndoingUnifiedLoginPutsTheBuiltValuesBack) {
    // Starts from 1 rather than 0 so that the end of the test can tell values put back from values
    // reset: a plain reset would leave 0 here.
    data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalSso"), 1);
    // The preset value counts as part of the configuration the model is built from, not as an
    // edit, so its flag has to be down before the copy is taken.
    data->clearUpdatedFlags();
    auto model = VQX3XMLSettingsProvider::generateSettingsModelForMode(*sources, VQXLApplicationMode::Full);
    const ItemPtr root = model->viewModel();
    const ItemPtr section = model->unifiedLoginConfigurationItem();
    ASSERT_TRUE(section);
    // The section starts folded because unified login is not enabled in the fixture; clicking its
    // check box both switches the setting and unfolds it.
    EXPECT_FALSE(section->isSectionExpanded());
    section->checkBoxClicked(true);
    EXPECT_TRUE(section->isSectionExpanded());
    const ItemPtr sip = byPath(root, QStringLiteral("sipConfiguration.sipSso"));
    ASSERT_TRUE(sip);
    sip->checkBoxClicked(true);
    // The pointer is taken before the restore and used for all later checks. They pass only if the
    // values are put back inside this same object, to which the tree's items are bound.
    const auto edited = model->vqxlSettingsModel();
    EXPECT_TRUE(edited->itemForKeyPath(QStringLiteral("sipConfiguration.sipSso"))->updated());

    model->restoreUnifiedConfigurationToDefaults();
    EXPECT_FALSE(section->isSectionExpanded());
    // The third path was not edited through the tree in this test; it is included to show that the
    // restore does not disturb a value it should keep.
    for (const char* path : {"unifiedLoginConfiguration.ssoEnabled", "sipConfiguration.sipSso",
                             "conferenceConfiguration.unifiedPortalSso"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(edited->itemForKeyPath(QLatin1String(path))->updated());
    }
    EXPECT_FALSE(edited->valueForKeyPath(QStringLiteral("unifiedLoginConfiguration.ssoEnabled")).toBool());
    // An item without a value also converts to 0, so this accepts either form of "not set".
    EXPECT_EQ(edited->valueForKeyPath(QStringLiteral("sipConfiguration.sipSso")).toLongLong(), 0);
    // Still the value from before the build, which shows that the restore goes back to the
    // configuration as it was then and not to built-in defaults.
    EXPECT_EQ(edited->valueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalSso")).toLongLong(), 1);
}

TEST_F(SettingsModelTest, MalformedAndHostileLayoutsAreRefused) {
    // Opens 200 categories and closes them all again. The text is well-formed, so a refusal can
    // only be due to the depth and not to a missing end tag.
    QByteArray deep;
    for (int i = 0; i < 200; ++i) {
        deep += "<subItem><itemType>CategoryConfigurationItem</itemType>";
    }
    for (int i = 0; i < 200; ++i) {
        deep += "</subItem>";
    }
    // One title of 307200 characters in otherwise valid XML, which leaves its size as the only
    // ground for refusal.
    const QByteArray huge = "<subItem><titleKey>" + QByteArray(300 * 1024, 'x') + "</titleKey></subItem>";
    // Fully expanded, the title would have 240 characters: b stands for eight times the ten
    // letters of a, and it is used three times. That is far below the huge text above, so the
    // outcome here does not depend on length.
    const QByteArray entities = "<!DOCTYPE c [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                "<configuration><titleKey>&b;&b;&b;</titleKey></configuration>";
    struct Case {
        const char* name;
        QByteArray xml;
    };
    // Each case must give no tree at all. The binary one passes its length of 19 explicitly, three
    // bytes plus sixteen characters of markup, because a plain string would end at its leading
    // zero byte.
    const Case refused[] = {
        {"not well-formed", wrap("<subItem><titleKey>a</subItem>")},
        {"truncated", "<configuration><subItem><titleKey>a</titleKey>"},
        {"deep nesting", wrap(deep)},
        {"huge text", wrap(huge)},
        {"empty file", ""},
        {"binary", QByteArray("\x00\xff\xfe<configuration/>", 19)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // for the current one.
        QString error;
        EXPECT_FALSE(readLayout(c.xml, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // Entities are not expanded into element texts: the reference stops the reading.
    const ItemPtr root = readLayout(entities);
    // Unlike the refused cases this gives a tree: reading stops at the reference, and the root
    // remains without a title.
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->titleKey().isEmpty());
    // A missing file is refused too.
    QString error;
    EXPECT_FALSE(VQX3XMLSettingsProvider::readConfigurationFromFile(dir.filePath(QStringLiteral("none.xml")), &error));
    // Unknown elements only end the reading: what came before stays.
    const ItemPtr partial = readLayout(
        wrap(category("a", {}) + category("b", {}) + category("c", {}) + "<bogus>x</bogus>" + category("d", {})));
    ASSERT_TRUE(partial);
    // The fourth category follows the unknown element and is lost, even though it is valid. A
    // misspelt element in a layout therefore shows up as missing items, not as an error.
    EXPECT_EQ(topLevel(partial), (QStringList{"a", "b", "c"}));
    // A comment as the first node gives an empty root.
    const ItemPtr commented = readLayout("<!-- c --><configuration><titleKey>x</titleKey></configuration>");
    ASSERT_TRUE(commented);
    // isNull is stricter than isEmpty: it shows that the title was not set at all, although the
    // configuration element after the comment has one.
    EXPECT_TRUE(commented->titleKey().isNull());
}

TEST_F(SettingsModelTest, VideoLockFollowersAndOtherPhonesFollowTheirSources) {
    // Three independent rules in one layout: a lock on the video switch and two provider
    // categories that can disappear. The provider categories have no items of their own, so they
    // stay only while something else keeps them.
    const QByteArray layout = wrap(category("audioVideoCategoryTitleKey",
                                            boundItem("CheckBoxConfigurationItem", "videoConfiguration.enableVideo")) +
                                   category("presenceCategoryTitleKey", {},
                                            "<localConfigItemPath>presenceFollowingMeConfig</localConfigItemPath>") +
                                   category("otherPhonesCategoryTitleKey", {},
                                            "<localConfigItemPath>otherPhonesProviderConfig</localConfigItemPath>"));
    auto provider = std::make_shared<VQX3ConfigSubitemsProvider>();
    // The provider is marked expanded so that the test can see this state arrive at the category
    // it fills. The same object serves both local keys.
    provider->setExpanded(true);
    sources->fields().savedConfig = [provider] {
        auto config = VQX3ConfigFactory().savedConfig();
        config->setSubitemsProvider(QStringLiteral("presenceFollowingMeConfig"), provider);
        config->setSubitemsProvider(QStringLiteral("otherPhonesProviderConfig"), provider);
        return config;
    };
    // Three states are possible: true, false and no answer. It starts without an answer, which
    // must not force a lock.
    std::optional<bool> video;
    int policy = 2;
    bool otherPhones = true;
    // These functions read the locals by reference at the time of the call, so changing a local is
    // enough to change the next build.
    auto& e = sources->fields();
    e.videoCapabilityAllowed = [&video] { return video; };
    e.presenceACLPolicy = [&policy] { return policy; };
    e.allowOtherPhones = [&otherPhones] { return otherPhones; };

    ItemPtr root = modelWithLayout(layout)->viewModel();
    EXPECT_FALSE(byPath(root, QStringLiteral("videoConfiguration.enableVideo"))->forceLock());
    const ItemPtr followers = byTitle(root, QStringLiteral("presenceCategoryTitleKey"));
    ASSERT_TRUE(followers);
    EXPECT_TRUE(followers->isSectionExpanded());
    EXPECT_TRUE(byTitle(root, QStringLiteral("otherPhonesCategoryTitleKey")));

    // All three sources change together, but each governs a different item, so the checks that
    // follow remain independent of each other.
    video = false;
    policy = 1;
    otherPhones = false;
    root = modelWithLayout(layout)->viewModel();
    // Requires a lock that is set to true; an unset one does not compare equal. A false capability
    // thus turns into a true lock.
    EXPECT_EQ(byPath(root, QStringLiteral("videoConfiguration.enableVideo"))->forceLock(), std::optional<bool>(true));
    EXPECT_FALSE(byTitle(root, QStringLiteral("presenceCategoryTitleKey")));
    EXPECT_FALSE(byTitle(root, QStringLiteral("otherPhonesCategoryTitleKey")));

    // Mirrowel or SIP off hide the followers whatever the policy.
    policy = 3;
    // The policy has moved off 1, the value that hid the category above, so turning SIP off is
    // what accounts for the hiding now.
    data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"), false);
    EXPECT_FALSE(byTitle(modelWithLayout(layout)->viewModel(), QStringLiteral("presenceCategoryTitleKey")));
}

// Sections that lack items (a provisioning that names only some of a section's settings)
// get a default item of the section's own kind for every setting, lists and choices
// included, so that the layout can bind them.
TEST(SettingsCompletionTest, EverySettingOfASectionGetsAnItemOfItsKind) {
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    // Installs sections created with nothing but their names, so the items found later come from
    // the completion or from the one set below.
    for (const char* key : {"ldapConfiguration", "sipConfiguration", "audioConfiguration"}) {
        data->setSection(QLatin1String(key), std::make_shared<VQXLXSDConfigurationSection>(QLatin1String(key)));
    }
    // The one item present beforehand. Its value and raised flag make it differ from a default
    // item, so replacing or resetting it would show.
    auto held = std::make_shared<VQXLXSDConfigItemString>();
    held->setValue(QStringLiteral("sip.example.org"));
    held->setUpdated(true);
    data->sipConfiguration()->setItem(QStringLiteral("sipDomain"), held);
    // Returning the same pointer means that the sections are completed in place, which lets the
    // checks below go on using data.
    ASSERT_EQ(VQX3XMLSettingsProvider::initializeNilConfigItemsInConfigurationData(data), data);

    // Samples the kinds that differ from each other. An item of the wrong kind would still be
    // found by its path, so the class name is compared as well.
    const struct {
        const char* path;
        QString className;
    } kinds[] = {
        {"ldapConfiguration.ldapScope", VQXLXSDConfigItemLdapScope::ClassName},
        {"ldapConfiguration.ldapType", VQXLXSDConfigItemLdapType::ClassName},
        {"sipConfiguration.sipControllerList", VQXLXSDSipControllerList::ClassName},
        {"sipConfiguration.sipPassword", VQXLXSDConfigItemString::ClassName},
        {"audioConfiguration.opusProfile", VQXLXSDConfigItemOpusProfileType::ClassName},
        {"audioConfiguration.voipEnable", VQXLXSDConfigItemVoipEnable::ClassName},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.path);
        const auto item = data->itemForKeyPath(QLatin1String(kind.path));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->className(), kind.className);
    }
    // The second pass takes its keys from the sections themselves, so it also reaches settings
    // that the table above does not name.
    for (const char* key : {"ldapConfiguration", "sipConfiguration", "audioConfiguration"}) {
        const auto section = data->section(QLatin1String(key));
        for (const QString& itemKey : section->configurationKeys()) {
            SCOPED_TRACE((QLatin1String(key) + QLatin1Char('.') + itemKey).toStdString());
            const auto item = section->item(itemKey);
            ASSERT_TRUE(item);
            // The item held has its updated flag raised and would not meet the expectations for
            // default items; it is recognised by pointer and checked on its own after the loop.
            if (item == held) {
                continue;
            }
            EXPECT_FALSE(item->obscured());
            EXPECT_FALSE(item->locked());
            EXPECT_FALSE(item->updated());
            EXPECT_EQ(item->source(), VQXLXSDConfigItem::SourceDefault);
        }
    }
    // Compares pointers: an equal copy in its place would not do, since others may hold the
    // original.
    EXPECT_EQ(data->sipConfiguration()->item(QStringLiteral("sipDomain")), held) << "an item held stays";
    EXPECT_TRUE(held->updated());
}

namespace {

// Where each setting of a layout sits: "category/subcategory" of every item bound to the
// key path (library paths as written, local ones prefixed "local:"); a bound category sits in
// the category that holds it.
QMultiHash<QString, QString> placesOfSettings(const ItemPtr& root) {
    // A multi-hash because one key path can be bound at several places in a layout; a plain hash
    // would keep only the last of them.
    QMultiHash<QString, QString> places;
    // Declared as a std::function so that the lambda can call itself through the captured name,
    // which a lambda held in auto could not do.
    std::function<void(const ItemPtr&, const QString&)> walk = [&](const ItemPtr& item, const QString& where) {
        for (const ItemPtr& sub : item->subItems()) {
            // An item is recorded under the path of its parent, before its own title is added for
            // the level below. One with both a library and a local path is entered twice, once
            // under each name.
            if (!sub->vqxlConfigItemPath().isEmpty()) {
                places.insert(sub->vqxlConfigItemPath(), where);
            }
            if (!sub->localConfigItemPath().isEmpty()) {
                places.insert(QStringLiteral("local:") + sub->localConfigItemPath(), where);
            }
            // At the top the path is empty and no slash is added, so the walk yields
            // userPreferencesCategoryTitleKey and below it
            // userPreferencesCategoryTitleKey/generalCategoryTitleKey. The root's own title does
            // not appear.
            walk(sub, where.isEmpty() ? sub->titleKey() : where + QLatin1Char('/') + sub->titleKey());
        }
    };
    walk(root, QString());
    return places;
}

} // namespace

// Every setting a mode offers, in its category; a setting missing from a mode it applies to,
// offered where it does not apply, or moved to another category fails here.
TEST_F(SettingsModelTest, EveryLayoutOffersItsSettingsInTheirCategories) {
    // These prefixes end in a slash because they are joined with a subcategory. The accounts one
    // has none, since its settings sit directly in the category.
    const QString prefs = QStringLiteral("userPreferencesCategoryTitleKey/");
    const QString services = QStringLiteral("servicesCategoryTitleKey/");
    const QString accounts = QStringLiteral("accountsCategoryTitleKey");
    const QString advanced = QStringLiteral("advancedCategoryTitleKey/");
    const QString general = prefs + "generalCategoryTitleKey";
    const QString contacts = prefs + "contactsCategoryTitleKey";
    const QString display = prefs + "displayCategoryTitleKey";
    const QString av = prefs + "audioVideoCategoryTitleKey";
    const QString notifications = prefs + "notificationsCategoryTitleKey";
    const QString outlook = prefs + "desktopIntegrationCategoryTitleKey/outlookCategoryTitleKey";
    const QString meetings = services + "meetingsCategoryTitleKey";
    const QString cloud = services + "prukCategoryTitleKey";
    const QString dialing = advanced + "dialingRulesTitleKey";
    const QString quality = advanced + "qualityImprovementTitleKey";
    // Modes: "F" full client, "N" named meeting-only, "G" guest meeting-only.
    struct Setting {
        const char* path;
        QString category;
        const char* modes;
    };
    // Each path needs exactly one row with all its modes: a missing letter means absent from that
    // mode altogether, so two rows for one path with different letters would contradict each
    // other. A provider category such as otherPhonesProviderConfig is listed under its parent.
    // Settings present in a layout but not listed here go unnoticed.
    const Setting settings[] = {
        {"local:applicationAutoStart", general, "FNG"},
        {"local:autoAwayTime", general, "F"},
        {"audioConfiguration.voipEnable", general, "F"},
        {"userPreferences.dndSacLink", general, "F"},
        {"local:defaultApplicationForTelephoneServices", general, "F"},
        {"local:pauseITunesOnCall", general, "FNG"},
        {"local:mainWindowCloseAction", general, "FNG"},
        {"local:emojisAnimation", general, "F"},
        {"local:contactDisplayOrder", contacts, "FN"},
        {"local:contactSortOrder", contacts, "FN"},
        {"local:contactDefaultNumber", contacts, "F"},
        {"local:useLocalContacts", contacts, "FN"},
        {"local:messagingAddressValidation", contacts, "F"},
        {"local:qibWindowAppearanceType", display, "F"},
        {"local:engagementBarVisibilityType", display, "F"},
        {"local:microphone", av, "FNG"},
        {"local:speaker", av, "FNG"},
        {"local:ringingDevice", av, "F"},
        {"local:notificationDevice", av, "F"},
        {"videoConfiguration.enableVideo", av, "F"},
        {"local:camera", av, "FNG"},
        {"local:maxVideoResolution", av, "FNG"},
        {"local:muteMicrophoneWhenJoiningMeetingItem", av, "FNG"},
        {"local:muteSpeakerWhenJoiningMeeting", av, "FNG"},
        {"local:blockCameraWhenJoiningMeetingItem", av, "FNG"},
        {"local:callPickupNotificationType", notifications, "F"},
        {"local:playQibNotificationSound", notifications, "F"},
        {"local:outlookAddon", prefs + "desktopIntegrationCategoryTitleKey", "F"},
        {"desktopHttpServerInterfaceConfiguration.enableOutlookAddon", outlook, "F"},
        {"desktopHttpServerInterfaceConfiguration.outlookCallContact", outlook, "F"},
        {"local:otherPhonesProviderConfig", QStringLiteral("userPreferencesCategoryTitleKey"), "F"},
        {"unifiedLoginConfiguration.ssoEnabled", QStringLiteral("servicesCategoryTitleKey"), "F"},
        {"sipConfiguration.sipSso", services + "unifiedLoginForTitleKey", "F"},
        {"sipConfiguration.sipEnabled", services + "phoneServiceCategoryTitleKey", "F"},
        {"sipConfiguration.sipControllerList", services + "phoneServiceCategoryTitleKey", "F"},
        {"sipConfiguration.sipDomain", services + "phoneServiceCategoryTitleKey", "F"},
        {"sipConfiguration.sipAuthUsername", services + "phoneServiceCategoryTitleKey", "F"},
        {"sipConfiguration.sipDisplayName", services + "phoneServiceCategoryTitleKey", "F"},
        {"conferenceConfiguration.unifiedPortalEnabled", meetings, "FN"},
        {"conferenceConfiguration.conferencePortalUri", meetings, "FN"},
        {"conferenceConfiguration.conferenceVirtualRoom", meetings, "FN"},
        {"conferenceConfiguration.conferenceAccessNumber", meetings, "FN"},
        {"conferenceConfiguration.conferenceModeratorCode", meetings, "FN"},
        {"conferenceConfiguration.conferenceParticipantCode", meetings, "FN"},
        {"conferenceConfiguration.conferenceParticipantUrl", meetings, "FN"},
        {"conferenceConfiguration.conferenceFactoryUri", meetings, "F"},
        {"ldapConfiguration.dirEnabled", services + "ldapCategoryTitleKey", "F"},
        {"ldapConfiguration.dirServerAddress", services + "ldapCategoryTitleKey", "F"},
        {"ldapConfiguration.dirSearchRoot", services + "ldapCategoryTitleKey", "F"},
        {"qibConfiguration.esmEnabled", services + "qibCategoryTitleKey", "F"},
        {"qibConfiguration.esmServerAddress", services + "qibCategoryTitleKey", "F"},
        {"qibConfiguration.esmRefresh", services + "qibCategoryTitleKey", "F"},
        {"prukConfiguration.enableVornuCloudAccounts", cloud, "FN"},
        {"prukConfiguration.vornuCloudAccountsUri", cloud, "FN"},
        {"ewsConfiguration.ewsEnabled", services + "ewsCategoryTitleKey", "F"},
        {"ewsConfiguration.ewsServerAddress", services + "ewsCategoryTitleKey", "F"},
        {"ewsConfiguration.ewsDomain", services + "ewsCategoryTitleKey", "F"},
        {"voiceMailConfiguration.qv900VoicemailNumber", services + "voicemailCategoryTitleKey", "F"},
        {"voiceMailConfiguration.pstnVoicemailNumber", services + "voicemailCategoryTitleKey", "F"},
        {"vornuKexcoreConfiguration.vyrEnabled", services + "deviceServicesCategoryTitleKey", "F"},
        {"local:presenceFollowingMeConfig", services + "presenceCategoryTitleKey", "F"},
        {"local:presenceBlockedByMeConfig", services + "presenceCategoryTitleKey", "F"},
        {"local:presencePendingByMeConfig", services + "presenceCategoryTitleKey", "F"},
        {"unifiedLoginConfiguration.ssoUserId", accounts, "F"},
        {"sipConfiguration.sipUsername", accounts, "F"},
        {"conferenceConfiguration.unifiedPortalUsername", accounts, "FN"},
        {"prukConfiguration.vornuCloudUsername", accounts, "FN"},
        {"ldapConfiguration.dirUsername", accounts, "F"},
        {"qibConfiguration.esmUsername", accounts, "F"},
        {"ewsConfiguration.ewsUsername", accounts, "F"},
        {"vornuKexcoreConfiguration.vyrUsername", accounts, "F"},
        {"autoConfiguration.autoConfigUsername", accounts, "F"},
        {"oAuthConfiguration.oAuthUsername", accounts, "F"},
        {"userPolicies.disablePasswordStorage", accounts, "FN"},
        {"dialingRulesConfiguration.enhDialStat", dialing, "F"},
        {"dialingRulesConfiguration.applyDialingRulesToAutodials", dialing, "F"},
        {"dialingRulesConfiguration.dialPlanLengthList", dialing, "F"},
        {"dialingRulesConfiguration.dialPlanNationalPhoneLengthList", dialing, "F"},
        {"dialingRulesConfiguration.phnol", dialing, "F"},
        {"dialingRulesConfiguration.phncc", dialing, "F"},
        {"dialingRulesConfiguration.areaCityCode", dialing, "F"},
        {"dialingRulesConfiguration.pbxPrefix", dialing, "F"},
        {"dialingRulesConfiguration.phnld", dialing, "F"},
        {"dialingRulesConfiguration.phnic", dialing, "F"},
        {"dialingRulesConfiguration.removeAreaCityCode", dialing, "F"},
        {"administrationConfiguration.analyticsEnabled", quality, "FNG"},
    };
    const std::pair<VQXLApplicationMode, char> modes[] = {{VQXLApplicationMode::Full, 'F'},
                                                          {VQXLApplicationMode::NamedMeetingOnly, 'N'},
                                                          {VQXLApplicationMode::Guest, 'G'}};
    for (const auto& [mode, letter] : modes) {
        // Reads the layout without building a model, so the rules that hide items do not apply.
        // That is why both voicemail numbers are expected in full-client mode, although a built
        // model shows only one of them.
        const ItemPtr root = VQX3XMLSettingsProvider::readConfigurationFromXMLForMode(*sources, mode);
        ASSERT_TRUE(root) << static_cast<int>(mode);
        const QMultiHash<QString, QString> places = placesOfSettings(root);
        for (const Setting& s : settings) {
            const QString path = QString::fromLatin1(s.path);
            SCOPED_TRACE(QStringLiteral("%1 in mode %2").arg(path).arg(static_cast<int>(mode)).toStdString());
            if (QByteArray(s.modes).contains(letter)) {
                // The listed category must be among the places found; further places for the same
                // setting are accepted. On failure the message lists where it was found instead.
                EXPECT_TRUE(places.values(path).contains(s.category)) << places.values(path).join(", ").toStdString();
                // A library path must also name an item in the client's configuration, which
                // catches a key misspelt in the same way in layout and table. Local settings have
                // no item there.
                if (!path.startsWith(QLatin1String("local:"))) {
                    EXPECT_TRUE(data->itemForKeyPath(path));
                }
            } else {
                // Here the whole tree counts: the setting must not turn up in any category of this
                // mode, not just in the listed one.
                EXPECT_FALSE(places.contains(path)) << places.values(path).join(", ").toStdString();
            }
        }
    }
}
