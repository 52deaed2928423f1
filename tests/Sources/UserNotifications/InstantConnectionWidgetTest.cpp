/*
 * Checks which rows the instant-connection widget shows for a contact and which address each of
 * its controls calls. A static row-model function is tested on its own first; after that, contacts
 * made by a small helper are set on a real widget, and the table's row widgets are told apart by
 * their dynamic type. The widget's call starter is replaced by a lambda that notes each address
 * with its medium, so a test compares strings to see what was called. Rows are read after
 * setContact, because the contact decides which rows exist.
 */
#include "Sources/UserNotifications/VQX3InstantConnectionWidgetViewController.h"
#include "Sources/UserNotifications/VQX3InstantConnectionTableView.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "support/TestSupport.h"

#include <QDir>
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = VQX3InstantConnectionWidgetViewController::RowKind;

// The static counter gives each contact made in a run its own id, so two contacts with the same
// name and numbers still differ. The first number alone is of type Work and has its third field
// true, which the row test later sees as the preferred endpoint. An empty list gives a contact
// with no phone numbers.
VQX3ContactPtr person(const QStringList& numbers) {
    static int counter = 0;
    KXContactData data;
    data.contactId = QStringLiteral("instant-%1").arg(++counter);
    data.firstName = QStringLiteral("Ann");
    data.lastName = QStringLiteral("Lee");
    for (int i = 0; i < numbers.size(); ++i) {
        data.phoneNumbers.append(
            {numbers.at(i), i == 0 ? KXContactPhoneNumberType::Work : KXContactPhoneNumberType::Mobile, i == 0, true});
    }
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false);
}

// Fillers pad the endpoints up to three rows, and the separator comes on top of that once there is
// at least one endpoint. One endpoint gives 1 + 2 fillers + separator = 4 rows, four give 4 + 0 +
// separator = 5, and none gives three fillers with no separator.
TEST(InstantConnectionWidgetTest, TheListKeepsRoomForThreeRowsAndASeparatorAfterEndpoints) {
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(0),
              (QList<Row>{Row::Filler, Row::Filler, Row::Filler}));
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(1),
              (QList<Row>{Row::Endpoint, Row::Filler, Row::Filler, Row::Separator}));
    EXPECT_EQ(VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(4),
              (QList<Row>{Row::Endpoint, Row::Endpoint, Row::Endpoint, Row::Endpoint, Row::Separator}));
}

// Picks the endpoint rows out of the table by dynamic type, in table order, so index 0 is the
// first endpoint. The list holds plain pointers to the table's own widgets, and the tests ask for
// it again after each setContact.
QList<VQX3InstantConnectionWidgetContactItemTableRowView*> endpointRows(VQX3InstantConnectionWidgetViewController& w) {
    QList<VQX3InstantConnectionWidgetContactItemTableRowView*> rows;
    for (QWidget* row : w.tableView()->rows()) {
        if (auto* endpoint = dynamic_cast<VQX3InstantConnectionWidgetContactItemTableRowView*>(row)) {
            rows << endpoint;
        }
    }
    return rows;
}

TEST(InstantConnectionWidgetTest, TheRowsShowTheEndpointsFirstPreferredFillersAndTheSeparator) {
    struct Case {
        QStringList numbers;
        int fillers;
        bool separator;
    };
    const QList<Case> cases = {
        {{}, 3, false},
        {{QStringLiteral("5000")}, 2, true},
        {{QStringLiteral("5000"), QStringLiteral("5006"), QStringLiteral("5007"), QStringLiteral("5008")}, 0, true}};
    // One widget serves all the cases, so going from no endpoint to one to four also shows that
    // rows of the previous contact do not stay behind.
    VQX3InstantConnectionWidgetViewController widget(TestSupport::defaultContainerMainWindowSession());
    for (const Case& c : cases) {
        widget.setContact(person(c.numbers));
        const auto rows = widget.tableView()->rows();
        int fillers = 0;
        int separators = 0;
        for (QWidget* row : rows) {
            if (auto* other = dynamic_cast<VQX3InstantConnectionWidgetSeparatorTableRowView*>(row)) {
                (other->isFiller() ? fillers : separators) += 1;
                EXPECT_EQ(row->height(), other->isFiller() ? 25 : 8);
            }
        }
        EXPECT_EQ(fillers, c.fillers) << c.numbers.size();
        EXPECT_EQ(separators, c.separator ? 1 : 0) << c.numbers.size();
        const auto endpoints = endpointRows(widget);
        ASSERT_EQ(endpoints.size(), c.numbers.size());
        for (int i = 0; i < endpoints.size(); ++i) {
            EXPECT_EQ(endpoints.at(i)->isPreferred(), i == 0) << "only the first row is marked";
            // Comparing the name with its own upper-case form checks the capitals without fixing
            // the wording.
            EXPECT_EQ(endpoints.at(i)->categoryName(), endpoints.at(i)->categoryName().toUpper());
            EXPECT_FALSE(endpoints.at(i)->text().isEmpty());
        }
        // The model and the drawn rows must agree in number: with one endpoint both count 4, made
        // of the endpoint, two fillers and the separator.
        EXPECT_EQ(widget.tableViewModel().size(), rows.size());
    }
    EXPECT_EQ(widget.favoritesButton()->accessibleName(), QStringLiteral("Engagement Bar Widget Favorites"));
    EXPECT_EQ(widget.infoButton()->accessibleName(), QStringLiteral("Engagement Bar Widget Info"));
}

TEST(InstantConnectionWidgetTest, ARowCallsItsOwnAddressAndAContactWithoutEndpointsCannotBeCalled) {
    VQX3InstantConnectionWidgetViewController widget(TestSupport::defaultContainerMainWindowSession());
    QStringList calls;
    widget.setCallStarter([&](const QString& address, bool video) {
        calls << (video ? QStringLiteral("video ") : QStringLiteral("audio ")) + address;
    });
    widget.setContact(person({QStringLiteral("5000"), QStringLiteral("5006")}));
    widget.resize(widget.sizeHint());
    widget.show();
    const auto rows = endpointRows(widget);
    ASSERT_EQ(rows.size(), 2);
    // The expected address is taken from the row's own text, so the test does not depend on how
    // "5006" is formatted for display.
    const QString second = rows.at(1)->text();
    // The pointer over the second row highlights it alone.
    widget.tableView()->mouseMoved(rows.at(1)->geometry().center());
    EXPECT_FALSE(rows.at(0)->isHighlighted());
    EXPECT_TRUE(rows.at(1)->isHighlighted());
    rows.at(1)->click();
    EXPECT_EQ(calls, QStringList{QStringLiteral("audio ") + second})
        << "the selected row's number, not the preferred one";
    EXPECT_FALSE(rows.at(1)->accessibleName().isEmpty());
    // With two endpoints the model is endpoint, endpoint, filler, separator, so index 2 is the
    // filler and selecting it must add no call.
    widget.tableViewSelectionDidChange(2); // a filler: nothing
    EXPECT_EQ(calls.size(), 1);
    // The picture buttons call the first endpoint, by audio and by video, through the
    // press a screen reader also gives.
    const QString first = rows.at(0)->text();
    widget.audioConnectButton()->setEnabled(true); // as the call engine's gates allow here
    widget.videoConnectButton()->setEnabled(true);
    widget.audioConnectButton()->underlyingButton()->click();
    widget.videoConnectButton()->underlyingButton()->click();
    // The first entry is the row click from before, so mid(1) leaves just the two calls made by
    // the picture buttons.
    EXPECT_EQ(calls.mid(1), QStringList({QStringLiteral("audio ") + first, QStringLiteral("video ") + first}));
    EXPECT_EQ(widget.audioConnectButton()->underlyingButton()->accessibleName(),
              QStringLiteral("Engagement Bar Widget Audio Connect"));
    // Cut back to one entry, so that the size check at the end can show that the last click added
    // nothing.
    calls = calls.mid(0, 1);
    const QString shots = qEnvironmentVariable("LORIMEL_SHOTS_DIR", TestSupport::homeDirectory());
    QDir().mkpath(shots);
    widget.grab().save(shots + QStringLiteral("/instant-connection-widget.png"));

    // Both buttons were enabled by hand above, so finding them disabled now shows that setting a
    // contact without endpoints switches them off.
    widget.setContact(person({}));
    EXPECT_TRUE(endpointRows(widget).isEmpty());
    EXPECT_FALSE(widget.audioConnectButton()->isEnabled());
    EXPECT_FALSE(widget.videoConnectButton()->isEnabled());
    widget.audioConnectButton()->underlyingButton()->click();
    EXPECT_EQ(calls.size(), 1) << "no address: no call";
}

} // namespace
