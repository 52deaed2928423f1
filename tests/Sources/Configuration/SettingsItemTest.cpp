// Settings items: reading their elements, editing the bound values, sub-item providers.

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigAddSubitemConfigurationItem.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "support/TestSupport.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemDialPlanLengthList.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemLdapScope.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ItemPtr = std::shared_ptr<VQX3XSDConfigurationItem>;

// Parses the text by way of a real file. The temporary directory is deleted on return, so the tree
// handed back must already be complete and cannot go back to its file.
ItemPtr read(const QByteArray& xml) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("layout.xml")));
    // EXPECT is used because a fatal ASSERT works only in a function returning void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    // Closing flushes the buffered bytes; without it the reader, which opens the file by name,
    // could see it short or empty.
    file.close();
    return VQX3XMLSettingsProvider::readConfigurationFromFile(file.fileName());
}

// Gives the servers distinct host names, sip0.example.org, sip1.example.org and so on, so a test
// can tell which one an edit reached. Zero servers yields an empty list.
std::shared_ptr<VQXLXSDSipControllerList> sipList(int servers) {
    auto list = std::make_shared<VQXLXSDSipControllerList>();
    QList<VQXLXSDSipController> values;
    for (int i = 0; i < servers; ++i) {
        VQXLXSDSipController server;
        server.hostname = QStringLiteral("sip%1.example.org").arg(i);
        server.port = 5061;
        values << server;
    }
    list->setValues(values);
    return list;
}

// Notes the callbacks in the order they arrive; the tests compare the whole list, so order and
// number of calls are checked together.
struct RecordingDelegate : VQX3XSDConfigurationItemDelegate {
    QStringList calls;
    void configurationItemDidUpdateCredentials(VQX3XSDConfigurationItem&) override { calls << "credentials"; }
    void configurationItemDidClickToggleButton(VQX3XSDConfigurationItem&, QObject*) override { calls << "toggle"; }
    // The null sender gets its own word because a button click with an unsuitable sender still
    // reaches the delegate, but with a null pointer.
    void didClickClearConfigurationButton(QObject* b) override { calls << (b ? "clear" : "clear-nil"); }
    void didClickCheckConfigurationUpdatesButton(QObject*) override { calls << "updates"; }
    void didClickCheckApplicationUpdatesButton(QObject*) override { calls << "app-updates"; }
    void didToggleSection() override { calls << "section"; }
    void didClickLogoutButton(QObject*) override { calls << "logout"; }
    void didClickConnectButton(VQX3XSDConfigurationItem&) override { calls << "connect"; }
};

} // namespace

TEST(SettingsItemTest, ReadsEveryElementAndGivesTheDictionaryBack) {
    const ItemPtr root =
        read("<configuration><itemType>CategoryConfigurationItem</itemType><titleKey>root</titleKey>"
             "<subItem><itemType>CheckBoxConfigurationItem</itemType><titleKey>t</titleKey>"
             "<vqxlConfigItemPath>a.b</vqxlConfigItemPath><flipBoolValue>false</flipBoolValue>"
             "<forceLock>true</forceLock><isService>true</isService><minValue>1.5</minValue><maxValue>x</maxValue>"
             "<unitType>Seconds</unitType><onClickActionType>Logout</onClickActionType>"
             "<audioDeviceConfigurationType>inputdevice</audioDeviceConfigurationType>"
             "<credentialsType>Ews</credentialsType><filename/><buttonTitleKey></buttonTitleKey>"
             "<filterRegularExpression><![CDATA[^[0-9]*$]]></filterRegularExpression>"
             "<selectionItem><titleKey>one</titleKey><value>1</value></selectionItem>"
             "<selectionItem><titleKey>two</titleKey></selectionItem>"
             "<itemType>TextFieldConfigurationItem</itemType></subItem>"
             "<subItem><itemType>NoSuchType</itemType></subItem></configuration>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subItems().size(), 2);
    const ItemPtr item = root->subItems().first();
    // A later element of the same name wins; an empty element reads as nothing.
    EXPECT_EQ(item->itemType(), VQX3XSDConfigurationItem::TypeTextField);
    // The optional keeps an element that says false apart from one that is absent.
    EXPECT_EQ(item->flipBoolValue(), std::optional<bool>(false));
    EXPECT_EQ(item->forceLock(), std::optional<bool>(true));
    EXPECT_TRUE(item->credentials().isService());
    EXPECT_EQ(item->inputRules().minValue(), std::optional<double>(1.5));
    // The text "x" is no number, so the limit stays unset instead of becoming 0, which would be a
    // real limit.
    EXPECT_FALSE(item->inputRules().maxValue());
    // A name that is not in the list reads as 0, and the dictionary further down then leaves the
    // key out.
    EXPECT_EQ(item->audioDeviceConfigurationType(), 0);
    EXPECT_EQ(item->credentials().credentialsType(), VQX3XSDConfigurationCredentialsType::Ews);
    // CDATA carries the pattern through unescaped; its own closing bracket does not end the
    // section, since only the sequence ]]> does.
    EXPECT_EQ(item->inputRules().filterRegularExpression(), QStringLiteral("^[0-9]*$"));
    EXPECT_TRUE(item->filename().isNull());
    ASSERT_EQ(item->selectionItems().size(), 2);
    EXPECT_FALSE(item->selectionItems().at(1)->value());
    // An unknown type name is not an unknown element: the sub-item stays in the tree with type 0
    // and reading goes on.
    EXPECT_EQ(root->subItems().at(1)->itemType(), 0);

    // The way back: codes become their names again, and values that were not understood are left
    // out.
    const QVariantMap dictionary = item->dictionary();
    EXPECT_EQ(dictionary.value("itemType"), QStringLiteral("TextFieldConfigurationItem"));
    EXPECT_EQ(dictionary.value("unitType"), QStringLiteral("Seconds"));
    EXPECT_EQ(dictionary.value("onClickActionType"), QStringLiteral("Logout"));
    EXPECT_EQ(dictionary.value("credentialsType"), QStringLiteral("Ews"));
    EXPECT_FALSE(dictionary.contains("audioDeviceConfigurationType"));
    EXPECT_FALSE(dictionary.contains("maxValue"));
    // The service flag has no key in the dictionary, even though it was read as true above.
    EXPECT_FALSE(dictionary.contains("isService"));
    EXPECT_EQ(dictionary.value("flipBoolValue"), false);
    // The number written as 1 comes back as the double 1.0, and the map holds nothing beyond the
    // two keys.
    EXPECT_EQ(dictionary.value("selectionItems").toList().at(0).toMap(),
              (QVariantMap{{"titleKey", "one"}, {"value", 1.0}}));
    EXPECT_EQ(root->dictionary().value("subItems").toList().size(), 2);
}

TEST(SettingsItemTest, NumbersAndNamesReadAsTheLocaleAndTheListsHaveThem) {
    // Plain digits take a short way; every text reads as the locale reads it all the same.
    const QLocale before;
    // The mix covers plain digits of several lengths, leading zeros, outer and inner spaces, a
    // sign, both separators and Arabic-Indic digits. The same text can differ by locale: "1,5" is
    // one and a half under de_DE, where the comma is the decimal separator.
    const QStringList texts{"120",
                            "0",
                            "007",
                            "999999999",
                            "1234567890",
                            " 5 ",
                            "-3",
                            "1.5",
                            "1,5",
                            "1 5",
                            QString::fromUtf8("\u0661\u0662\u0660")};
    for (const char* name : {"en_US", "de_DE", "ar_EG", "fa_IR"}) {
        // Changes what a default-constructed QLocale means for the whole process, which is how the
        // locale reaches both the reader and the expectation below.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        for (const QString& text : texts) {
            const ItemPtr item =
                read("<configuration><minValue>" + text.toUtf8() + "</minValue><selectionItem><value>" + text.toUtf8() +
                     "</value></selectionItem></configuration>");
            ASSERT_TRUE(item);
            bool ok = false;
            // The expected value is computed by Qt and not written down, so the test holds for
            // each locale without a table. Trimming first means " 5 " has to read as 5.
            const double expected = QLocale().toDouble(text.trimmed(), &ok);
            const std::optional<double> wanted = ok ? std::optional<double>(expected) : std::nullopt;
            // A limit and a selection value are checked against the same expectation, so the two
            // must read numbers alike.
            EXPECT_EQ(item->inputRules().minValue(), wanted) << name << " " << text.toStdString();
            EXPECT_EQ(item->selectionItems().at(0)->value(), wanted) << name << " " << text.toStdString();
        }
    }
    // The default is shared by the process; left at the last locale of the loop, it would change
    // how later tests read numbers.
    QLocale::setDefault(before);

    // A name is the list's only as written: not with other bytes, another case or spaces.
    const QList<std::pair<QByteArray, qint64>> types{
        {"CheckBoxConfigurationItem", VQX3XSDConfigurationItem::TypeCheckBox},
        {"CheckBoxConfigurationItem\xc3\xa9", 0},
        {"checkboxconfigurationitem", 0},
        {" CheckBoxConfigurationItem", 0},
        {"Unknown", 0},
        {"", 0}};
    for (const auto& [text, type] : types) {
        // The same text is put into a flag as well. None of the texts is "true", so the flag has
        // to be present and false, even where the element is empty.
        const ItemPtr item =
            read("<configuration><itemType>" + text + "</itemType><forceLock>" + text + "</forceLock></configuration>");
        ASSERT_TRUE(item) << text.constData();
        EXPECT_EQ(item->itemType(), type) << text.constData();
        EXPECT_EQ(item->forceLock(), std::optional<bool>(false)) << text.constData();
    }
    // Only the exact lower-case word counts as true; a capital or a trailing space turns the flag
    // false, not unset.
    for (const auto& [text, lock] :
         QList<std::pair<QByteArray, bool>>{{"true", true}, {"True", false}, {"true ", false}}) {
        EXPECT_EQ(read("<configuration><forceLock>" + text + "</forceLock></configuration>")->forceLock(),
                  std::optional<bool>(lock))
            << text.constData();
    }
}

TEST(SettingsItemTest, AnUnknownElementEndsTheWholeTree) {
    const QByteArray three = "<subItem><titleKey>a</titleKey></subItem><subItem><titleKey>b</titleKey></subItem>"
                             "<subItem><titleKey>c</titleKey><subItem><titleKey>c1</titleKey></subItem></subItem>";
    // What was read before the unknown element is kept and what follows is dropped: a, b and c
    // remain, while d and the late title never arrive.
    ItemPtr root = read("<configuration>" + three + "<unknown/><subItem><titleKey>d</titleKey></subItem>" +
                        "<titleKey>late</titleKey></configuration>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subItems().size(), 3);
    // Nesting that was finished before the stop is untouched: c still has c1.
    EXPECT_EQ(root->subItems().at(2)->subItems().size(), 1);
    // The title stands after the unknown element, so a null here shows that reading did not skip
    // it and carry on.
    EXPECT_TRUE(root->titleKey().isNull());

    // A selection item knows only its two elements: anything else ends every enclosing item.
    root = read("<configuration><subItem><titleKey>p</titleKey><selectionItem><titleKey>s</titleKey>"
                "<itemType>LabelConfigurationItem</itemType></selectionItem><titleKey>late</titleKey></subItem>"
                "<subItem><titleKey>q</titleKey></subItem></configuration>");
    // The stop passes outward through each level: the selection item keeps "s", its parent keeps
    // the title "p" instead of taking "late", and the root never gets to q.
    ASSERT_EQ(root->subItems().size(), 1);
    EXPECT_EQ(root->subItems().first()->titleKey(), QStringLiteral("p"));
    ASSERT_EQ(root->subItems().first()->selectionItems().size(), 1);
    EXPECT_EQ(root->subItems().first()->selectionItems().first()->titleKey(), QStringLiteral("s"));

    // Stray text inside an item ends it the same way.
    root = read("<configuration><subItem><titleKey>a</titleKey>stray</subItem><subItem/></configuration>");
    // The sub-item with the stray text is kept, but the empty one after it is not read.
    EXPECT_EQ(root->subItems().size(), 1);
}

TEST(SettingsItemTest, CheckBoxesMarkOnlyRealChanges) {
    VQX3XSDConfigurationItem box;
    auto flag = std::make_shared<VQXLXSDConfigItemBool>(false);
    box.setVqxlConfig(flag);
    // The value starts as false, so this click is a change and marks it; the next click returns to
    // false and takes the mark away again.
    box.checkBoxClicked(true);
    EXPECT_TRUE(flag->value().toBool());
    EXPECT_TRUE(flag->updated());
    box.checkBoxClicked(false);
    EXPECT_FALSE(flag->value().toBool());
    EXPECT_FALSE(flag->updated());

    // An item already marked keeps its mark, whatever the clicks.
    auto marked = std::make_shared<VQXLXSDConfigItemBool>(false);
    // The mark is set before the item is bound, so it does not stem from a click. Going false,
    // true, false therefore leaves it standing, where an unmarked value would have ended clean.
    marked->setUpdated(true);
    VQX3XSDConfigurationItem other;
    other.setVqxlConfig(marked);
    other.checkBoxClicked(true);
    other.checkBoxClicked(false);
    EXPECT_TRUE(marked->updated());

    // A flip element inverts whatever its text.
    VQX3XSDConfigurationItem flipped;
    // The presence of the setting counts, not its value: even with false given here, ticking the
    // box stores false.
    flipped.setFlipBoolValue(false);
    auto inverted = std::make_shared<VQXLXSDConfigItemBool>(true);
    flipped.setVqxlConfig(inverted);
    flipped.checkBoxClicked(true);
    EXPECT_FALSE(inverted->value().toBool());

    // SIP servers: TLS on writes 4, off 2; an empty list only logs.
    VQX3XSDConfigurationItem tls;
    auto servers = sipList(1);
    tls.setVqxlConfig(servers);
    // The box is bound to a list, not a flag, so a click is turned into the transport type of a
    // server.
    tls.checkBoxClicked(false);
    EXPECT_EQ(servers->values().first().transportType, 2);
    EXPECT_TRUE(servers->updated());
    tls.checkBoxClicked(true);
    EXPECT_EQ(servers->values().first().transportType, 4);
    // Capturing starts before the click on the empty list, because the logged error is the effect
    // being checked.
    TestSupport::LogCapture log;
    tls.setVqxlConfig(sipList(0));
    tls.checkBoxClicked(true);
    EXPECT_TRUE(
        log.contains(QStringLiteral("There are no SIP server configuration items in array!"), KXULogLevel::Error));

    // A section switch toggles its section and tells the delegate.
    auto delegate = std::make_shared<RecordingDelegate>();
    VQX3XSDConfigurationItem section;
    // This box has no value bound to it; the click action alone decides what a click does.
    section.setOnClickActionType(VQX3XSDConfigurationItem::ActionToggleConfigsVisibility);
    section.listeners().setDelegate(delegate);
    section.checkBoxClicked(true);
    EXPECT_TRUE(section.isSectionExpanded());
    // The order is part of the check: the section callback comes first, the general toggle
    // callback second.
    EXPECT_EQ(delegate->calls, (QStringList{"section", "toggle"}));
}

TEST(SettingsItemTest, TextFieldsValidateAndWriteByKind) {
    VQX3XSDConfigurationItem digits;
    digits.setFilterRegularExpression(QStringLiteral("[0-9]+"));
    // Empty text passes although the pattern asks for at least one digit, so a user can clear a
    // field.
    for (const char* text : {"123", ""}) {
        EXPECT_TRUE(digits.isTextFieldStringValueValid(QString::fromLatin1(text))) << text;
    }
    // The pattern must cover the whole text even without anchors: "a12" contains a match for
    // [0-9]+ and is still refused.
    for (const char* text : {"12a", "a12"}) {
        EXPECT_FALSE(digits.isTextFieldStringValueValid(QString::fromLatin1(text))) << text;
    }
    VQX3XSDConfigurationItem letters;
    letters.setFilterRegularExpression(QStringLiteral("[a-c]+"));
    // Matching ignores case, so capitals satisfy a pattern written with small letters.
    EXPECT_TRUE(letters.isTextFieldStringValueValid(QStringLiteral("ABC")));
    VQX3XSDConfigurationItem broken;
    // The bracket is never closed, so this is no valid expression; such a pattern refuses the text
    // rather than letting everything through.
    broken.setFilterRegularExpression(QStringLiteral("([0-9"));
    EXPECT_FALSE(broken.isTextFieldStringValueValid(QStringLiteral("1")));
    VQX3XSDConfigurationItem link;
    link.inputRules().setConvertToHyperlink(true);
    EXPECT_TRUE(link.isTextFieldStringValueValid(QStringLiteral("https://portal.example.org/x")));
    // A space cannot stand in a host name, which makes this address invalid.
    EXPECT_FALSE(link.isTextFieldStringValueValid(QStringLiteral("http://exa mple.org")));

    // The link field of the cell follows every accepted edit and keeps its link on a refused one.
    auto portal = std::make_shared<VQXLXSDConfigItemString>(QStringLiteral("https://old.example.org"));
    link.setVqxlConfig(portal);
    {
        // The field lives only in this block, so that its destruction while the item still knows
        // it can be checked afterwards.
        VQX3HyperlinkTextField shown;
        shown.setStringValue(portal->value().toString());
        link.setHyperlinkTextField(&shown);
        link.controlTextDidBeginEditing(shown.stringValue());
        EXPECT_TRUE(link.controlTextDidChange(QStringLiteral("https://portal.example.org/room")));
        EXPECT_EQ(shown.stringValue(), QStringLiteral("https://portal.example.org/room"));
        // The widget's own text is markup around the address, whereas stringValue gives the bare
        // address; both must follow the edit.
        EXPECT_TRUE(shown.text().contains(QStringLiteral("href=\"https://portal.example.org/room\"")))
            << shown.text().toStdString();
        // A refused edit falls back to the last accepted address, not to the one shown when
        // editing began, and the bound value agrees with the field.
        EXPECT_FALSE(link.controlTextDidChange(QStringLiteral("http://exa mple.org")));
        EXPECT_EQ(shown.stringValue(), QStringLiteral("https://portal.example.org/room"));
        EXPECT_EQ(portal->value().toString(), QStringLiteral("https://portal.example.org/room"));
    }
    // A field that is gone is not touched.
    EXPECT_FALSE(link.hyperlinkTextField());
    // The edit is accepted without a field to update: the item lost its pointer when the field was
    // destroyed, so nothing dangling is used.
    EXPECT_TRUE(link.controlTextDidChange(QStringLiteral("https://later.example.org")));

    // Dial-plan lengths: numbers only; an empty text empties the list.
    VQX3XSDConfigurationItem plan;
    auto lengths = std::make_shared<VQXLXSDConfigItemDialPlanLengthList>();
    lengths->setValues({7});
    plan.setVqxlConfig(lengths);
    plan.controlTextDidBeginEditing(QStringLiteral("7"));
    // One bad part refuses the whole text: 4 and 5 are not taken over, the list stays {7} and no
    // mark is set.
    EXPECT_FALSE(plan.controlTextDidChange(QStringLiteral("4,5,x")));
    EXPECT_EQ(lengths->values(), (QList<qint32>{7}));
    EXPECT_EQ(plan.currentTextFieldStringValue(), QStringLiteral("7"));
    EXPECT_FALSE(lengths->updated());
    // The space after the comma is tolerated, giving the two lengths 4 and 5.
    EXPECT_TRUE(plan.controlTextDidChange(QStringLiteral("4, 5")));
    EXPECT_EQ(lengths->values(), (QList<qint32>{4, 5}));
    EXPECT_TRUE(lengths->updated());
    EXPECT_TRUE(plan.controlTextDidChange(QString()));
    EXPECT_TRUE(lengths->values().isEmpty());

    // Integers refuse letters; typing a value back removes the mark.
    VQX3XSDConfigurationItem number;
    // The starting 15 is what later edits are compared with: "1x" changes nothing, 20 sets the
    // mark and 15 clears it. No begin-editing call is needed for that.
    auto integer = std::make_shared<VQXLXSDConfigItemInt>(15);
    number.setVqxlConfig(integer);
    EXPECT_FALSE(number.controlTextDidChange(QStringLiteral("1x")));
    EXPECT_EQ(integer->value().toLongLong(), 15);
    EXPECT_TRUE(number.controlTextDidChange(QStringLiteral("20")));
    EXPECT_TRUE(integer->updated());
    EXPECT_TRUE(number.controlTextDidChange(QStringLiteral("15")));
    EXPECT_FALSE(integer->updated());

    // SIP servers: with a pattern the text is the port, without one the host name.
    auto servers = sipList(2);
    VQX3XSDConfigurationItem port;
    // The pattern limits only the number of digits. 99999 matches it and is still refused, since a
    // port cannot exceed 65535.
    port.setFilterRegularExpression(QStringLiteral("^[0-9]{0,5}$"));
    port.setVqxlConfig(servers);
    EXPECT_TRUE(port.controlTextDidChange(QStringLiteral("5062")));
    EXPECT_FALSE(port.controlTextDidChange(QStringLiteral("99999")));
    VQX3XSDConfigurationItem host;
    // Both items edit the same list, so each must write its own part of the server and leave the
    // other's alone.
    host.setVqxlConfig(servers);
    EXPECT_TRUE(host.controlTextDidChange(QStringLiteral("edge.example.org")));
    // Port 5062 has survived both the refused 99999 and the host edit.
    EXPECT_EQ(servers->values().first().port, 5062);
    EXPECT_EQ(servers->values().first().hostname, QStringLiteral("edge.example.org"));
    // Edits go to the first server only; the second keeps the name sipList gave it.
    EXPECT_EQ(servers->values().at(1).hostname, QStringLiteral("sip1.example.org"));

    // A credentials item writes the password field into the password item and tells its delegate.
    auto delegate = std::make_shared<RecordingDelegate>();
    VQX3XSDConfigurationItem credentials;
    credentials.setItemType(VQX3XSDConfigurationItem::TypeCredentials);
    auto user = std::make_shared<VQXLXSDConfigItemString>(QStringLiteral("alice"));
    auto password = std::make_shared<VQXLXSDConfigItemString>(QString());
    credentials.setVqxlConfig(user);
    credentials.credentials().setVqxlPasswordConfig(password);
    credentials.listeners().setDelegate(delegate);
    // The identifier says which of the two fields was typed in; it sends the text to the password
    // item and leaves the user name alone.
    EXPECT_TRUE(credentials.controlTextDidChange(QStringLiteral("secret"),
                                                 VQX3XSDConfigurationItem::PasswordTextFieldIdentifier));
    EXPECT_EQ(password->value().toString(), QStringLiteral("secret"));
    EXPECT_EQ(user->value().toString(), QStringLiteral("alice"));
    EXPECT_TRUE(credentials.credentials().credentialsChanged());
    // Answering the challenge resets the changed flag. Over the edit and the answer together the
    // delegate is told exactly once.
    credentials.cellDidAnswerCredentialChallenge();
    EXPECT_FALSE(credentials.credentials().credentialsChanged());
    EXPECT_EQ(delegate->calls, QStringList{"credentials"});

    // The widget form puts a refused text back.
    QLineEdit field;
    field.setText(QStringLiteral("7"));
    // Starting an edit notes the field's text, here "7", as what to return to. The bound list is
    // empty by now, so the restored text cannot come from there.
    plan.controlTextDidBeginEditing(&field);
    field.setText(QStringLiteral("x"));
    EXPECT_FALSE(plan.controlTextDidChange(&field));
    EXPECT_EQ(field.text(), QStringLiteral("7"));
}

TEST(SettingsItemTest, PopUpsLocalPreferencesAndButtons) {
    // On an integer item the shown value leaves no mark, another does; enumeration items likewise.
    VQX3XSDConfigurationItem popup;
    auto integer = std::make_shared<VQXLXSDConfigItemInt>(10);
    popup.setVqxlConfig(integer);
    // The item already holds 10, so picking it again is no change; the following choice, 30, is
    // one.
    popup.itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("10 minutes"), QVariant(10)));
    EXPECT_FALSE(integer->updated());
    popup.itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("30 minutes"), QVariant(30)));
    EXPECT_EQ(integer->value().toLongLong(), 30);
    EXPECT_TRUE(integer->updated());
    auto scope = std::make_shared<VQXLXSDConfigItemLdapScope>();
    VQX3XSDConfigurationItem scopePopup;
    scopePopup.setVqxlConfig(scope);
    // Picking 0 marks a fresh scope as updated, so an untouched scope does not count as already
    // holding 0.
    scopePopup.itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("base"), QVariant(0)));
    EXPECT_EQ(scope->value().toLongLong(), 0);
    EXPECT_TRUE(scope->updated());

    // Local preferences by key; a value the key cannot take is refused.
    auto local = std::make_shared<VQX3Config>();
    VQX3XSDConfigurationItem away;
    away.setLocalConfig(local);
    away.setLocalConfigItemPath(QStringLiteral("autoAwayTime"));
    // The choice lands in the application settings of the local configuration, found by the path
    // alone; no bound value is involved.
    away.itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("after 1 hour"), QVariant(60)));
    EXPECT_EQ(local->application().autoAwayTime(), 60);
    // The key takes a number, so "soon" is refused and the stored 60 stays.
    EXPECT_FALSE(away.controlTextDidChange(QStringLiteral("soon")));
    EXPECT_EQ(local->application().autoAwayTime(), 60);
    VQX3XSDConfigurationItem mute;
    mute.setLocalConfig(local);
    mute.setLocalConfigItemPath(VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector);
    // Clicking off and then on checks both directions; whatever the preference starts as, at least
    // one click really changes it.
    mute.checkBoxClicked(false);
    EXPECT_FALSE(local->muteMicrophoneWhenJoiningMeeting());
    mute.checkBoxClicked(true);
    EXPECT_TRUE(local->muteMicrophoneWhenJoiningMeeting());

    // Right-aligned pop-ups give their own title.
    VQX3XSDConfigurationItem right;
    right.setItemType(VQX3XSDConfigurationItem::TypePopUpRightButton);
    const auto menu = std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Work"));
    EXPECT_EQ(right.selectedTitleForItem(menu, 0), std::optional<QString>(QStringLiteral("Work")));
    // Other pop-ups answer with an empty optional instead of a title, as this item without the
    // right-aligned type shows.
    EXPECT_FALSE(popup.selectedTitleForItem(menu, 0));

    // Buttons: a sender that is not a hover button is logged and the action still runs.
    auto delegate = std::make_shared<RecordingDelegate>();
    VQX3XSDConfigurationItem reset;
    reset.listeners().setDelegate(delegate);
    reset.setOnClickActionType(VQX3XSDConfigurationItem::ActionResetConfiguration);
    TestSupport::LogCapture log;
    QObject notAButton;
    // A plain QObject fails the type check, so the error is logged and the action goes on with a
    // null sender, recorded as "clear-nil".
    reset.buttonClicked(&notAButton);
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid button type: 'QObject' expected: 'VQX3HoverButton'!"),
                             KXULogLevel::Error));
    VQX3HoverButton hover;
    // A real hover button is passed through to the delegate, hence plain "clear".
    reset.buttonClicked(&hover);
    EXPECT_EQ(delegate->calls, (QStringList{"clear-nil", "clear"}));
}

TEST(SettingsItemTest, ProvidersAppendTheAddRow) {
    struct Provider : VQX3ConfigSubitemsProvider {
        int added = 0;
        void addNewItem() override { ++added; }
    };
    struct Listener : VQX3ConfigSubitemsProviderDelegate {
        int updates = 0;
        void updatedItems() override { ++updates; }
    };
    auto provider = std::make_shared<Provider>();
    auto listener = std::make_shared<Listener>();
    provider->setDelegate(listener);
    // The title is set before the sub-items are, as the row appended with them carries it.
    provider->setAddItemButtonTitle(QStringLiteral("Add phone"));
    EXPECT_TRUE(provider->canAddItem());
    QList<ItemPtr> items{std::make_shared<VQX3XSDConfigurationItem>(), std::make_shared<VQX3XSDConfigurationItem>()};
    // A count set beforehand does not last: setSubitems replaces 9 with the real number, two items
    // plus the add row.
    provider->setNumberOfItems(9);
    // The list is taken by reference and extended in place, so the caller's own list grows from 2
    // to 3.
    provider->setSubitems(items);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(provider->numberOfItems(), 3);
    // A count set afterwards does stand, even though it differs from the three rows held.
    provider->setNumberOfItems(5);
    EXPECT_EQ(provider->numberOfItems(), 5);
    const ItemPtr add = provider->subitems().last();
    EXPECT_EQ(add->itemType(), VQX3XSDConfigurationItem::TypeButton);
    EXPECT_EQ(add->title(), QStringLiteral("Add phone"));
    // The row needs no sender. One click asks the provider for a new item and tells the listener
    // once that the items changed.
    add->buttonClicked(nullptr);
    EXPECT_EQ(provider->added, 1);
    EXPECT_EQ(listener->updates, 1);
    // The row holds its provider weakly.
    provider.reset();
    // The local add pointer keeps the row alive after its provider is gone. The click must then do
    // nothing; the check is simply that it returns without touching the destroyed object.
    add->buttonClicked(nullptr);
}
