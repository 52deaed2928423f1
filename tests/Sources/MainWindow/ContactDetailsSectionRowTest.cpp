/*
 * Drives real row widgets through a recording delegate and compares what they display with what
 * they report back. The tests build rows from one shared session's audio and video feature
 * managers, attach a delegate where its answers matter, and then call configureWithEndpoint. The
 * delegate's public fields are the test's controls and its record: flags and actions are set to
 * steer the row, changes and clicks are read afterwards. Where the application mode matters, a
 * default container with a client in that mode has to be installed first, because the delegate
 * looks up the call session manager there. Geometry is read only after resizing, showing and
 * processing events.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
// One endpoint row of the contact details: its messaging buttons in their order, the
// call buttons' gates and tooltips, the preferred marker, and the address written into
// the endpoint on every keystroke.

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionRowView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = VQX3ContactDetailsSectionRowView;

// A session over whatever graph the test made the default, whose gates the rows follow.
TestSupport::DefaultContainerCallsSession& gatesSession() {
    // Built on first use and kept until the process ends, so the session outlives the rows that
    // are given its feature managers.
    static const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    return *session;
}

// Plays both delegate roles of a row at once. Questions are answered from the public fields, so a
// test can change the answer between two checks; edits and clicks are appended to string lists in
// the order they arrive.
class Delegate : public VQX3ContactDetailsSectionRowViewDelegate,
                 public VQX3ContactDetailsSectionRowViewActionDelegate {
public:
    void contactDetailsSectionRowDidClickRemoveEndpoint(Row*) override {}
    void contactDetailsSectionRowDidClickMakeDefault(Row*) override {}
    void contactDetailsSectionRowDidClickShowEndpointType(Row*) override {}
    // Reads the address back from the row during the callback, so the recorded text is right only
    // if the row has updated its endpoint before it notifies.
    void contactDetailsSectionRowDidChangeSectionField(Row* row) override { changes << row->endpoint().address(); }
    QList<unsigned> messagingActionsForContactAddress(const QString&) override { return actions; }
    bool isSharedControlEnabled() const override { return sharedControl; }
    bool isSharedControlConnectedToEndpoint() const override { return connected; }
    bool isOtherPhoneActivated() const override { return otherPhone; }
    // As the contact details answer it: the user's call sessions (the test's graph's).
    bool isCallingAllowed() const override {
        // Looked up again on each call, so the answer follows whichever container is the default
        // at that moment. Without a call session manager the answer is that calling is not
        // allowed.
        auto sessions = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
        return sessions && sessions->isCallingAllowed();
    }
    void contactDetailsSectionRowDidClickAudioButtonWithAddress(Row*, const QString& address) override {
        clicks << QStringLiteral("audio ") + address;
    }
    void contactDetailsSectionRowDidClickVideoButtonWithAddress(Row*, const QString& address) override {
        clicks << QStringLiteral("video ") + address;
    }
    void contactDetailsSectionRowDidClickMessagingButtonWithAddress(Row*, const QString& address,
                                                                    unsigned provider) override {
        clicks << QStringLiteral("message%1 ").arg(provider) + address;
    }
    void contactDetailsSectionRowDidClickEmailButtonWithAddress(Row*, const QString& address) override {
        clicks << QStringLiteral("mail ") + address;
    }

    QList<unsigned> actions;
    bool sharedControl = false;
    bool connected = false;
    bool otherPhone = false;
    QStringList changes;
    QStringList clicks;
};

// The single editable argument sets all three trailing flags of the endpoint together; the label
// is the same "work" for every endpoint made here.
VQX3ContactEndpoint endpoint(unsigned type, const QString& address, bool editable = false) {
    return VQX3ContactEndpoint(type, false, QStringLiteral("work"), address, editable, editable, editable);
}

// The buttons a view-mode row shows, from left to right.
QList<VQX3HoverButton*> shownButtons(const Row& row) {
    // Visibility is asked relative to the row, so a button counts even while the row itself is not
    // on screen. The sort is by x position because the first button is not the leftmost: with two
    // actions it stands to the right of the second.
    QList<VQX3HoverButton*> buttons;
    for (VQX3HoverButton* button : {row.actionFirstButton(), row.actionSecondButton()}) {
        if (button->isVisibleTo(&row)) {
            buttons << button;
        }
    }
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return buttons;
}

// Replaces the default container with one holding a client in the given mode and a call session
// manager. The client is passed as a finished object with its mode already set, the manager as a
// function that builds it. The container remains the default after this returns, so it affects
// rows made later until another one is installed or the default is reset.
void useClientInMode(VQXLApplicationMode mode) {
    auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    client->configurationManager()->setApplicationMode(mode);
    VQX3Container::containerWithAssemblies(
        {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
         std::make_shared<TestSupport::ComponentAssembly<VQX3CallSessionManager>>(
             QStringLiteral("callSessionManager"),
             [] {
                 return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                 VQX3AudioHelper::sharedInstance());
             })})
        ->makeDefault();
}

} // namespace

// With actions {0, 1} the buttons read {1, 0} from left to right, as the first action takes the
// right-hand place. With {1} a single button is left, and with no actions the click loop does not
// run, so both lists are compared empty.
TEST(ContactDetailsSectionRowTest, MessagingButtonsFollowTheAddressesActionsFirstActionAtTheRight) {
    struct Case {
        QList<unsigned> actions;
        QList<int> providersLeftToRight;
        QString firstHoverImage;
    };
    for (const Case& c : {Case{{0, 1}, {1, 0}, QStringLiteral("contact-message-h")},
                          Case{{1}, {1}, QStringLiteral("contact-message-n")}, Case{{}, {}, QString()}}) {
        SCOPED_TRACE(c.actions.size());
        Delegate delegate;
        delegate.actions = c.actions;
        Row row(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), false);
        row.setDelegate(&delegate);
        row.setActionDelegate(&delegate);
        row.configureWithEndpoint(endpoint(VQX3ContactEndpoint::Messaging, QStringLiteral("bob@example.org")), false);
        row.resize(360, Row::RowHeight);
        row.show();
        // Lets the layout settle; the left-to-right order below depends on final x positions.
        TestSupport::processEvents();
        QList<int> providers;
        QStringList expectedClicks;
        for (VQX3HoverButton* button : shownButtons(row)) {
            providers << row.providerTypeOfButton(button);
            EXPECT_FALSE(button->accessibleName().isEmpty());
            button->click();
            // The expected click is built from the provider the row reports for this very button,
            // so a button that messages through another provider than it claims makes the lists
            // differ.
            expectedClicks << QStringLiteral("message%1 bob@example.org").arg(row.providerTypeOfButton(button));
        }
        EXPECT_EQ(providers, c.providersLeftToRight);
        EXPECT_EQ(delegate.clicks, expectedClicks);
        if (!c.actions.isEmpty()) {
            // The picture follows the first action and not the button's place: asked for the hover
            // state, action 0 gives contact-message-h and action 1 gives contact-message-n.
            EXPECT_EQ(row.actionImageName(row.actionFirstButton(), true), c.firstHoverImage);
        }
        if (c.actions.size() == 2) {
            EXPECT_NE(row.actionFirstButton()->accessibleName(), row.actionSecondButton()->accessibleName())
                << "each says which way it messages";
        }
    }
}

// Two separate gates are checked. The mode decides whether the call buttons are shown at all,
// while the private caller id keeps them disabled in both modes, even when Full shows them.
TEST(ContactDetailsSectionRowTest, CallButtonsHideWithoutCallingAndStayDisabledForAWithheldNumber) {
    Delegate delegate;
    for (const auto& [mode, shown] :
         {std::pair{VQXLApplicationMode::NamedMeetingOnly, false}, std::pair{VQXLApplicationMode::Full, true}}) {
        SCOPED_TRACE(int(mode));
        // Has to come before the row is configured, because the delegate's isCallingAllowed reads
        // the default container.
        useClientInMode(mode);
        Row row(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), false);
        row.setDelegate(&delegate);
        auto withheld = endpoint(VQX3ContactEndpoint::Phone, QStringLiteral("5001"));
        withheld.setCallerIdPrivate(true);
        row.configureWithEndpoint(withheld, false);
        EXPECT_EQ(row.actionFirstButton()->isVisibleTo(&row), shown);
        EXPECT_EQ(row.actionSecondButton()->isVisibleTo(&row), shown);
        EXPECT_FALSE(row.actionFirstButton()->isEnabled());
        EXPECT_FALSE(row.actionSecondButton()->isEnabled());
        EXPECT_FALSE(row.removeEndpointButton()->isVisibleTo(&row)) << "not the preferred one: no marker";
    }
    // Drops the container of the last mode, so that later tests do not inherit it.
    VQX3Container::resetDefaultContainer();
}

// The delegate's flags change here without the row being configured again, so the tooltips must be
// worked out from the delegate when they are asked for; text stored by configureWithEndpoint would
// be out of date.
TEST(ContactDetailsSectionRowTest, TheCallTooltipsTellTheCallingModeThatStopsThem) {
    Delegate delegate;
    Row row(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), false);
    row.setDelegate(&delegate);
    row.configureWithEndpoint(endpoint(VQX3ContactEndpoint::Phone, QStringLiteral("5001")), true);
    EXPECT_TRUE(row.removeEndpointButton()->isVisibleTo(&row)) << "the preferred one is marked";
    EXPECT_TRUE(row.actionFirstButton()->customTooltipMessage().isEmpty());
    EXPECT_TRUE(row.actionSecondButton()->customTooltipMessage().isEmpty());
    // Shared control without a connected endpoint stops both kinds of call, each with its own
    // message.
    delegate.sharedControl = true;
    EXPECT_EQ(row.actionFirstButton()->customTooltipMessage(),
              QStringLiteral("Desk phone is not available, switch to computer mode to enable calling"));
    EXPECT_EQ(row.actionSecondButton()->customTooltipMessage(),
              QStringLiteral("Video is disabled in the current mode"));
    // The buttons keep their own names for a screen reader, tooltip or not.
    EXPECT_EQ(row.actionFirstButton()->accessibleName(), QStringLiteral("Call"));
    EXPECT_EQ(row.actionSecondButton()->accessibleName(), QStringLiteral("Video"));
    // A connection clears the audio tooltip only as long as shared control is on; the next step
    // turns shared control off so that the other phone alone accounts for the video message.
    delegate.connected = true;
    EXPECT_TRUE(row.actionFirstButton()->customTooltipMessage().isEmpty()) << "the desk phone is there";
    delegate.sharedControl = false;
    delegate.otherPhone = true;
    EXPECT_EQ(row.actionSecondButton()->customTooltipMessage(),
              QStringLiteral("Video is disabled in the current mode"));
}

TEST(ContactDetailsSectionRowTest, AnEditedAddressGoesIntoTheEndpointAtEveryKeystrokeUpTo256Characters) {
    Delegate delegate;
    Row row(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), true);
    row.setDelegate(&delegate);
    row.configureWithEndpoint(endpoint(VQX3ContactEndpoint::Mail, QString(), true), false);
    EXPECT_FALSE(row.actionSecondButton()->isVisibleTo(&row)) << "no actions while editing";
    QLineEdit* field = row.endpointField()->inputTextField();
    QTest::keyClicks(field, QStringLiteral("ab"));
    // One entry per key, each with the whole address so far, shows that the endpoint is written
    // while typing and not when editing ends.
    EXPECT_EQ(delegate.changes, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_EQ(row.endpoint().address(), QStringLiteral("ab"));
    // With everything selected the first x replaces "ab". Of the 300 typed characters the endpoint
    // keeps 256.
    field->selectAll();
    QTest::keyClicks(field, QString(300, QLatin1Char('x')));
    EXPECT_EQ(row.endpoint().address().size(), 256);
}

TEST(ContactDetailsSectionRowTest, RowsShowTheAddressAsStoredTheirPicturesAndTheirTrailingMargins) {
    useClientInMode(VQXLApplicationMode::Full);
    Delegate delegate;
    // One action is enough to give the messaging row a visible button, which the margin check
    // needs.
    delegate.actions = {0};
    struct Case {
        unsigned type;
        QString address;
        int trailing; // from the last shown control to the row's right edge
    };
    for (const Case& c : {Case{VQX3ContactEndpoint::Mail, QStringLiteral("bob@example.org"), 12},
                          Case{VQX3ContactEndpoint::Messaging, QStringLiteral("bob@example.org"), 12},
                          Case{VQX3ContactEndpoint::Phone, QStringLiteral("+15550101"), 12}}) {
        SCOPED_TRACE(c.type);
        Row row(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), false);
        row.setDelegate(&delegate);
        // Only the mail row is configured as the preferred one. The type label must start at 35 in
        // all three cases, so the marker's place is kept free even when no marker is shown.
        row.configureWithEndpoint(endpoint(c.type, c.address), c.type == VQX3ContactEndpoint::Mail);
        row.resize(360, Row::RowHeight);
        row.show();
        TestSupport::processEvents();
        EXPECT_EQ(row.endpointField()->stringValue(), c.address) << "the address as the contact has it";
        EXPECT_EQ(row.endpointTypeLabel()->x(), 8 + 22 + 5) << "the texts start after the marker's place";
        const QList<VQX3HoverButton*> buttons = shownButtons(row);
        // Stops the test before last() is called on an empty list.
        ASSERT_FALSE(buttons.isEmpty());
        // QRect's right() is the last pixel inside the rectangle, hence the extra 1. In a row 360
        // wide a button ending at pixel 347 leaves 360 - 1 - 347 = 12.
        EXPECT_EQ(row.width() - 1 - buttons.last()->geometry().right(), c.trailing);
    }

    // An edit row can be configured and shown without a delegate.
    Row edit(gatesSession().sharedAudioFeatureManager(), gatesSession().sharedVideoFeatureManager(), true);
    edit.configureWithEndpoint(endpoint(VQX3ContactEndpoint::Phone, QStringLiteral("+15550101"), true), false);
    edit.resize(360, Row::RowHeight);
    edit.show();
    TestSupport::processEvents();
    EXPECT_FALSE(edit.showEndpointTypesButton()->normalImage().isNull()) << "the expand picture";
    EXPECT_FALSE(edit.showEndpointTypesButton()->hoverImage().isNull());
    EXPECT_TRUE(edit.showEndpointTypesButton()->buttonTitle().isEmpty());
    EXPECT_TRUE(edit.removeEndpointButton()->buttonTitle().isEmpty()) << "the delete picture alone";
    EXPECT_FALSE(edit.removeEndpointButton()->normalImage().isNull());
    // The edit row ends in a different control with a narrower margin: its last pixel is 351,
    // which leaves 8.
    EXPECT_EQ(edit.width() - 1 - edit.defaultEndpointButton()->geometry().right(), 8);
}
