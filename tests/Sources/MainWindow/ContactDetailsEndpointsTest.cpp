// The address lists of the contact details pane: what a new contact starts with, the
// add limits, removal that never empties a list, the default marker, the type names
// and the required-field hints, and the sections' view of them.

#include "Sources/MainWindow/VQX3ContactDetailsEndpoints.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionRowView.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace contact_details_endpoints {

using Type = VQX3ContactEndpoint::Type;
using Endpoints = VQX3ContactDetailsEndpoints;

// Builds an endpoint with the type name Work. By default it is editable and not the list's
// default. The last argument set to false pins its default marker, so that the marker cannot be
// moved away.
VQX3ContactEndpoint detailsEndpoint(Type type, const QString& address, bool prefered = false, bool editable = true,
                                    bool preferedEditable = true) {
    return VQX3ContactEndpoint(type, prefered, QStringLiteral("Work"), address, editable, true, preferedEditable);
}

// The first argument of forEditing holds the phone numbers, the third the messaging addresses and
// the last the capabilities. With every list empty, each one still gets a row to type in.
TEST(ContactDetailsEndpointsTest, ANewContactStartsWithOneEmptyRowPerListAndHintsWhatIsRequired) {
    Endpoints e = Endpoints::forEditing({}, {}, {}, {});
    for (Type type : {Type::Phone, Type::Mail, Type::Messaging}) {
        // An ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(e.endpoints(type).size(), 1) << type;
        EXPECT_TRUE(e.endpoints(type).first().address().isEmpty());
    }
    EXPECT_EQ(e.preferedRow(Type::Phone), 0) << "the empty number is the default";
    // -1 means that the list has no default. Of these two empty lists, only the phone list marks
    // its empty row.
    EXPECT_EQ(e.preferedRow(Type::Mail), -1);
    EXPECT_FALSE(e.checkRequiredFields());
    EXPECT_EQ(e.placeholderForRow(Type::Phone), QStringLiteral("Number is required"));
    // Phone and mail carry the required hint together because either one satisfies the form.
    // Messaging never does, so its hint is plain from the start.
    EXPECT_EQ(e.placeholderForRow(Type::Mail), QStringLiteral("Address is required"));
    EXPECT_EQ(e.placeholderForRow(Type::Messaging), QStringLiteral("Address"));
    e.setAddress(Type::Messaging, 0, QStringLiteral("ada@im.example"));
    EXPECT_FALSE(e.checkRequiredFields()) << "messaging does not count";
    e.setAddress(Type::Mail, 0, QStringLiteral("   "));
    EXPECT_FALSE(e.checkRequiredFields()) << "blanks are no address";
    e.setAddress(Type::Mail, 0, QStringLiteral("ada@example.org"));
    EXPECT_TRUE(e.checkRequiredFields());
    // The phone is still empty, but the mail address already meets the requirement, so the phone
    // hint is no longer marked as required.
    EXPECT_EQ(e.placeholderForRow(Type::Phone), QStringLiteral("Number"));

    // Removing the only number leaves an empty default number again.
    e.setAddress(Type::Phone, 0, QStringLiteral("+4711111111"));
    // remove returns true although the list still has one row afterwards: the row with the number
    // is gone and an empty one has taken its place.
    ASSERT_TRUE(e.remove(Type::Phone, 0));
    ASSERT_EQ(e.endpoints(Type::Phone).size(), 1);
    EXPECT_TRUE(e.endpoints(Type::Phone).first().address().isEmpty());
    EXPECT_EQ(e.preferedRow(Type::Phone), 0);
    ASSERT_TRUE(e.remove(Type::Mail, 0));
    EXPECT_EQ(e.endpoints(Type::Mail).size(), 1);

    e.setTypeName(Type::Phone, 0, QStringLiteral("Mobile"));
    // The type name is put in capitals when it is stored, so Mobile reads back as MOBILE.
    EXPECT_EQ(e.endpoints(Type::Phone).first().typeName(), QStringLiteral("MOBILE"));
}

// Counts how many rows can be added to a new contact's single starting row, with and without
// extended details.
TEST(ContactDetailsEndpointsTest, AddButtonsStopAtTheLimitsUnlessExtendedDetailsLiftThem) {
    struct Case {
        bool extended;
        Type type;
        int added; // adds that succeed from the one starting row (capped at 10)
    };
    // Without extended details, phone takes 5 more rows, 6 in all, while mail and messaging stay
    // at the one they start with. With them, every add up to the test's own cap of 10 succeeds.
    const Case cases[] = {{false, Type::Phone, 5}, {false, Type::Mail, 0}, {false, Type::Messaging, 0},
                          {true, Type::Phone, 10}, {true, Type::Mail, 10}, {true, Type::Messaging, 10}};
    for (const auto& c : cases) {
        Endpoints::Capabilities capabilities;
        // Only this flag is changed. The adds that succeed below show that a default Capabilities
        // already allows writing to all three lists.
        capabilities.extendedContactDetails = c.extended;
        Endpoints e = Endpoints::forEditing({}, {}, {}, capabilities);
        int added = 0;
        // The cap is tested first, so the loop ends after ten adds on a list that never refuses
        // and no eleventh is made.
        while (added < 10 && e.add(c.type)) {
            ++added;
        }
        EXPECT_EQ(added, c.added) << c.extended << " " << c.type;
        // After ten adds an extended list still accepts more, so 10 is the loop's bound and not a
        // limit of the model.
        EXPECT_EQ(e.canAdd(c.type), c.extended) << c.extended << " " << c.type;
    }
    // A fixed messaging address does not count towards the limit.
    Endpoints fixed =
        Endpoints::forEditing({}, {}, {detailsEndpoint(Type::Messaging, QStringLiteral("sip:ada"), false, false)}, {});
    // The fixed row counts as zero, so the first add succeeds. The added row then uses up the
    // single place, and canAdd turns false.
    EXPECT_TRUE(fixed.add(Type::Messaging));
    EXPECT_FALSE(fixed.canAdd(Type::Messaging));
    // No write capability, no add.
    Endpoints::Capabilities readOnly;
    // The list has a single row, far below the phone limit, so the refusal comes from the missing
    // write capability alone.
    readOnly.phoneWritable = false;
    EXPECT_FALSE(Endpoints::forEditing({}, {}, {}, readOnly).canAdd(Type::Phone));
    // A null contact is accepted and gives an object that can still be asked.
    EXPECT_FALSE(Endpoints::forContact(nullptr).canAdd(Type::Phone)) << "view mode adds nothing";
}

// A list has one default at a time. Setting a new one clears the old, unless the old one's marker
// is pinned, and then nothing changes.
TEST(ContactDetailsEndpointsTest, TheDefaultMovesToTheClickedRowUnlessTheCurrentOneIsFixed) {
    Endpoints e = Endpoints::forEditing(
        {detailsEndpoint(Type::Phone, QStringLiteral("1"), true), detailsEndpoint(Type::Phone, QStringLiteral("2"))},
        {}, {}, {});
    ASSERT_TRUE(e.setDefault(Type::Phone, 1, true));
    EXPECT_EQ(e.preferedRow(Type::Phone), 1);
    // The marker is moved, not copied: row 0 has to lose it.
    EXPECT_FALSE(e.endpoints(Type::Phone).at(0).isPrefered());
    Endpoints fixed = Endpoints::forEditing({detailsEndpoint(Type::Phone, QStringLiteral("1"), true, true, false),
                                             detailsEndpoint(Type::Phone, QStringLiteral("2"))},
                                            {}, {}, {});
    // The clicked row 1 could take the marker. The current default in row 0 was built with its
    // marker pinned, and that alone makes the call return false.
    EXPECT_FALSE(fixed.setDefault(Type::Phone, 1, true));
    EXPECT_EQ(fixed.preferedRow(Type::Phone), 0);
}

// Checks the same rules through the real widgets, which are found by an automation identifier
// followed by the row number.
TEST(ContactDetailsEndpointsTest, TheEditFormShowsHintsAndKeepsWhatIsTyped) {
    Endpoints::Capabilities capabilities;
    // The last argument is the delegate. None is given here, so the sections have to work without
    // one.
    VQX3ContactDetailsEndpointsViewController sections(Endpoints::forEditing({}, {}, {}, capabilities), QString(), true,
                                                       TestSupport::defaultContainerMainWindowSession(), {});
    sections.resize(480, 400);
    sections.show();
    auto* phone = sections.findChild<QLineEdit*>(VQX3AutomationContactDetailsCallRowIdentifier + QStringLiteral("0"));
    auto* mail = sections.findChild<QLineEdit*>(VQX3AutomationContactDetailsMailRowIdentifier + QStringLiteral("0"));
    ASSERT_TRUE(phone && mail);
    EXPECT_EQ(phone->placeholderText(), QStringLiteral("Number is required"));
    QTest::keyClicks(mail, QStringLiteral("ada@example.org"));
    EXPECT_EQ(phone->placeholderText(), QStringLiteral("Number")) << "typing anywhere replaces both hints";
    // Each key goes into the model as it is typed, with no Return or change of focus needed.
    EXPECT_EQ(sections.mailEndpoints().first().address(), QStringLiteral("ada@example.org"));
    EXPECT_TRUE(sections.checkRequiredFields());
    auto* addPhone = sections.findChild<QAbstractButton*>(VQX3AutomationContactDetailsAddCallButtonIdentifier);
    auto* addMail = sections.findChild<QAbstractButton*>(VQX3AutomationContactDetailsAddMailButtonIdentifier);
    ASSERT_TRUE(addPhone && addMail);
    // The button mirrors the model's limit: the one starting row already fills the mail list.
    EXPECT_FALSE(addMail->isEnabled()) << "one e-mail address without extended details";
    addPhone->click();
    // A widget released with deleteLater stays a child until its deferred delete is processed.
    // Sending those events now keeps rows that were replaced out of the lookup below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sections.callEndpoints().size(), 2);
    // The name is the row identifier, the row number 1 and the suffix Default, so this is the
    // default button of the row just added.
    EXPECT_TRUE(sections.findChild<QAbstractButton*>(VQX3AutomationContactDetailsCallRowIdentifier +
                                                     QStringLiteral("1Default")));
}

// The type button opens a menu of the supported names in capitals, one per row; a
// choice stores the capitalised name; the button closes an open menu.
TEST(ContactDetailsEndpointsTest, TheTypeButtonOpensAMenuOfTheNamesAndTheChoiceIsStoredInCapitals) {
    VQX3ContactDetailsEndpointsViewController sections(Endpoints::forEditing({}, {}, {}, {}), QString(), true,
                                                       TestSupport::defaultContainerMainWindowSession(), {});
    // The names are given in mixed case, so the capitals checked below must come from the menu and
    // the model.
    sections.setSupportedTypeNames(Type::Phone, {QStringLiteral("Home"), QStringLiteral("Mobile")});
    sections.resize(480, 400);
    sections.show();
    auto* type =
        sections.findChild<QAbstractButton*>(VQX3AutomationContactDetailsCallRowIdentifier + QStringLiteral("0Type"));
    ASSERT_TRUE(type);
    type->click();
    VQX3MenuWindow* menu = sections.endpointsListMenuWindow();
    // The menu exists as soon as the click returns; no events are processed in between.
    ASSERT_TRUE(menu);
    ASSERT_TRUE(sections.endpointsListMenuFlowController()->menuOpen());
    QStringList titles;
    for (const auto& node : menu->rootMenuNode()->children()) {
        titles << node->title();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("HOME"), QStringLiteral("MOBILE")}));
    EXPECT_EQ(menu->edgeMask(), VQX3PopoverPlacement::Below | VQX3PopoverPlacement::Left);
    // Calls the table's row handler directly instead of sending a mouse click. Row 1 is MOBILE,
    // the second title.
    menu->tableController()->tableViewDidClickedRow(1);
    // Storing the choice can rebuild the row, and the old widgets would go here. The button
    // pointer from above is therefore not used again but looked up anew below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sections.callEndpoints().first().typeName(), QStringLiteral("MOBILE"));
    EXPECT_FALSE(sections.endpointsListMenuFlowController()->menuOpen());
    // Open, then the button again: closed.
    type =
        sections.findChild<QAbstractButton*>(VQX3AutomationContactDetailsCallRowIdentifier + QStringLiteral("0Type"));
    ASSERT_TRUE(type);
    type->click();
    ASSERT_TRUE(sections.endpointsListMenuFlowController()->menuOpen());
    // The same button acts as a toggle: with its menu open, a click closes it and does not open
    // another.
    type->click();
    EXPECT_FALSE(sections.endpointsListMenuFlowController()->menuOpen());
}

// The default marker shows on the endpoint the embedding screen names for the list.
TEST(ContactDetailsEndpointsTest, TheDefaultMarkerIsTheEmbeddingScreensChoice) {
    // Names the second endpoint of a list as the default and counts the rows announced to it.
    struct SecondIsPreferred : VQX3ContactDetailsEndpointsViewControllerDelegate {
        void didClickedAudioButtonWithAddress(const QString&) override {}
        void didClickedVideoButtonWithAddress(const QString&) override {}
        void didClickMessagingButtonWithAddress(const QString&, unsigned) override {}
        void didClickedEmailButtonWithAddress(const QString&) override {}
        std::optional<VQX3ContactEndpoint>
        didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) override {
            // A list with a single endpoint gets no answer, so the lone e-mail and messaging rows
            // stay without a marker.
            return endpoints.size() > 1 ? std::optional(endpoints.at(1)) : std::nullopt;
        }
        int rows = 0;
        void didCreateContactDetailsSectionRowView(VQX3ContactDetailsSectionRowView*) override { ++rows; }
    };
    // Held in a local so that its row counter can be read after the sections have been built.
    auto delegate = std::make_shared<SecondIsPreferred>();
    // The contact's own default is number 1 while the delegate names number 2, so the checks below
    // show which of the two wins.
    VQX3ContactDetailsEndpointsViewController sections(
        Endpoints::forEditing({detailsEndpoint(Type::Phone, QStringLiteral("1"), true),
                               detailsEndpoint(Type::Phone, QStringLiteral("2"))},
                              {}, {}, {}),
        QString(), true, TestSupport::defaultContainerMainWindowSession(), delegate);
    auto rows = sections.findChildren<VQX3ContactDetailsSectionRowView*>();
    // Keeps only the phone rows. The empty mail and messaging rows are found too and would make
    // the count 4.
    rows.removeIf([](auto* row) { return row->rowType() != unsigned(Type::Phone); });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows.at(0)->prefered());
    EXPECT_TRUE(rows.at(1)->prefered());
    // Nothing is shown and no events run before this check, so the rows are announced while the
    // constructor runs.
    EXPECT_EQ(delegate->rows, 4) << "every address row, the empty e-mail and messaging ones too";

    // A screen that names none (a call from a number the contact does not hold) gets no
    // marker, not the contact's own default.
    struct NoneIsPreferred : SecondIsPreferred {
        std::optional<VQX3ContactEndpoint>
        didRequestPreferedEndpointFromEndpoints(const QList<VQX3ContactEndpoint>&) override {
            // An empty answer from a delegate means no marker at all. It does not fall back to the
            // model, where number 1 is the default.
            return std::nullopt;
        }
    };
    auto none = std::make_shared<NoneIsPreferred>();
    VQX3ContactDetailsEndpointsViewController unmarked(
        Endpoints::forEditing({detailsEndpoint(Type::Phone, QStringLiteral("1"), true)}, {}, {}, {}), QString(), true,
        TestSupport::defaultContainerMainWindowSession(), none);
    const auto unmarkedRows = unmarked.findChildren<VQX3ContactDetailsSectionRowView*>();
    // One phone row plus the empty mail and messaging rows.
    ASSERT_EQ(unmarkedRows.size(), 3);
    for (auto* row : unmarkedRows) {
        EXPECT_FALSE(row->prefered()) << row->rowType();
    }
}

} // namespace contact_details_endpoints
