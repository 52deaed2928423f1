// The sections of the contact details below the name: the address sections with their
// title bar and add button, the notes, and the plain-text sections of sources and groups
// with their rows; how high each is for its rows, and what the contact details show.

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionEditView.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionNotesView.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionRowView.h"
#include "Sources/MainWindow/VQX3ContactDetailsSectionTextRow.h"
#include "Sources/MainWindow/VQX3ContactSourceSectionTextView.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace contact_details_sections {

using Heights = VQX3ContactDetailsSectionHeights;
using Type = VQX3ContactEndpoint::Type;

// Saves a picture of the widget as name.png when LORIMEL_GRAB_DIR is set, and does nothing
// otherwise or for a null widget. The folder must already exist; a failed save goes unnoticed and
// does not fail the test.
void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty() && widget) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

// Left edge of the widget in the ancestor's coordinates, through however many containers lie
// between them. A plain x() would only be relative to the direct parent.
int xIn(QWidget* widget, QWidget* ancestor) { return widget->mapTo(ancestor, QPoint(0, 0)).x(); }

// The title bar counts 26 and each row 44, so three rows give 26 + 3 * 44 = 158. Zero rows also
// drop the title bar, and a negative count is treated like zero instead of giving a negative
// height.
TEST(ContactDetailsSectionsTest, ASectionIsAsHighAsItsTitleBarAndRowsAndEmptyTakesNoRoom) {
    struct Case {
        int rows;
        Heights expected;
    };
    for (const Case& c : {Case{0, {0, 0}}, Case{1, {26, 44}}, Case{3, {26, 132}}, Case{-1, {0, 0}}}) {
        EXPECT_EQ(Heights::forRowCount(c.rows), c.expected) << c.rows;
    }
    VQX3ContactDetailsSectionEditView section(true);
    section.updateSectionHieghtForRowCount(3);
    // Read without processing events: the edit section resizes within the call, unlike the text
    // section tested further down, which waits for the event loop.
    EXPECT_EQ(section.height(), 26 + 132);
    EXPECT_TRUE(section.headerView()->isVisibleTo(&section));
    section.updateSectionHieghtForRowCount(0);
    EXPECT_EQ(section.height(), 0);
    EXPECT_FALSE(section.headerView()->isVisibleTo(&section)) << "no title bar without rows";
}

// Keeps the table passed with each click, so a test can check both how often the add button
// reported and for which section.
class AddDelegate : public VQX3ContactDetailsSectionEditViewDelegate {
public:
    QList<QWidget*> tables;
    void didClickedAddEndpointInTableView(QWidget* table) override { tables.append(table); }
};

TEST(ContactDetailsSectionsTest, TheTitleIsInCapitalsAndOnlyTheEditFormHasTheAddButton) {
    VQX3ContactDetailsSectionEditView viewing(false);
    viewing.headerLabel(QStringLiteral("Make a call"));
    viewing.updateSectionHieghtForRowCount(1);
    // The height comes from the row count set just before; only the width is chosen here.
    viewing.resize(320, viewing.height());
    viewing.show();
    TestSupport::processEvents();
    EXPECT_EQ(viewing.headerLabel()->text(), QStringLiteral("MAKE A CALL"));
    EXPECT_FALSE(viewing.addEndpointButton());
    // Without an add button the title moves to the plain left spacing; in the edit form it starts
    // after the button instead.
    EXPECT_EQ(xIn(viewing.headerLabel(), &viewing), VQX3ContactDetailsSectionEditView::HeaderSpacing);

    VQX3ContactDetailsSectionEditView editing(true);
    AddDelegate delegate;
    editing.setDelegate(&delegate);
    editing.headerLabel(QStringLiteral("Send an email"));
    editing.updateSectionHieghtForRowCount(1);
    editing.resize(320, editing.height());
    editing.show();
    TestSupport::processEvents();
    VQX3HoverButton* add = editing.addEndpointButton();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->size(), QSize(22, 22));
    EXPECT_EQ(xIn(add, &editing), 8);
    // Left margin 8, button width 22 and gap 14 put the title at 44.
    EXPECT_EQ(xIn(editing.headerLabel(), &editing), 8 + 22 + 14);
    // The accessible name uses the title as it was given, not the capitals that the label
    // displays.
    EXPECT_EQ(add->accessibleName(), QStringLiteral("Add Send an email"));
    EXPECT_EQ(add->disabledImage(), VQX3MainWindowImages::imageNamed(QStringLiteral("contact-add-d")));
    // Guards the comparison above, which would also hold if both pictures were missing and null.
    EXPECT_FALSE(add->disabledImage().isNull());
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(delegate.tables.size(), 1);
    EXPECT_EQ(delegate.tables.first(), editing.endpointsTableView());
    editing.setAddEndpointButtonEnabled(false);
    QTest::mouseClick(add, Qt::LeftButton);
    // The count is still the 1 from the earlier click, so the second click did not reach the
    // delegate.
    EXPECT_EQ(delegate.tables.size(), 1) << "a disabled add button adds nothing";
}

// One widget goes through the whole sequence, so each step starts from the text the last one left.
// The order matters: "Keep" is set before hiding, must survive it, and is what the tooltip and the
// clear button are checked with at the end.
TEST(ContactDetailsSectionsTest, NotesKeepTheirLimitWrapCollapseAndOpenAgainUnchanged) {
    VQX3ContactDetailsSectionNotesView notes(true);
    notes.setHeader(QStringLiteral("Notes"));
    notes.setNotesPlaceholderString(QStringLiteral("Notes"));
    notes.resize(300, 200);
    notes.show();
    EXPECT_EQ(notes.headerLabel()->text(), QStringLiteral("NOTES"));
    EXPECT_EQ(notes.notesTextField()->placeholderText(), QStringLiteral("Notes"));
    // Pasting 1500 characters keeps the first 1024; an emoji across the limit goes whole.
    QApplication::clipboard()->setText(QString(1500, QLatin1Char('n')));
    // paste() inserts the clipboard text at the cursor, so the field has to be empty for the
    // counts to hold; it is cleared again before the second paste.
    notes.notesTextField()->setFocus();
    notes.notesTextField()->paste();
    EXPECT_EQ(notes.notes(), QString(1024, QLatin1Char('n')));
    notes.notesTextField()->clear();
    // The emoji takes two UTF-16 units, so it would fill units 1024 and 1025 and only half of it
    // fits. Cutting there would leave a broken surrogate, so it is dropped whole. The b behind it
    // is dropped too, although one unit is still free, and 1023 characters remain.
    QApplication::clipboard()->setText(QString(1023, QLatin1Char('a')) + QStringLiteral("\U0001F600b"));
    notes.notesTextField()->paste();
    EXPECT_EQ(notes.notes(), QString(1023, QLatin1Char('a')));
    // Notes stored longer than the limit are shown whole; a null text leaves them.
    notes.setNotes(QString(1100, QLatin1Char('x')));
    EXPECT_EQ(notes.notes().size(), 1100);
    // A default-constructed QString is null, which setNotes takes as nothing to set; the 1100
    // characters from before stay.
    notes.setNotes(QString());
    EXPECT_EQ(notes.notes().size(), 1100);

    notes.setNotes(QStringLiteral("Keep"));
    TestSupport::processEvents();
    const int open = notes.sizeHint().height();
    // Even a single short line asks for at least the title bar and the height of one row, 70
    // together.
    EXPECT_GE(open, 26 + 44);
    notes.setViewHidden(true);
    // Hiding brings the height to 0 and hides the title bar, but must leave the text in place, as
    // the reopened notes show.
    EXPECT_EQ(notes.height(), 0);
    EXPECT_FALSE(notes.headerView()->isVisibleTo(&notes));
    notes.setViewHidden(false);
    TestSupport::processEvents();
    EXPECT_EQ(notes.notes(), QStringLiteral("Keep"));
    EXPECT_GT(notes.sizeHint().height(), 0);
    EXPECT_TRUE(notes.notesView()->isVisibleTo(&notes));

    // Read-only notes can be selected and wrap over as many lines as they need.
    VQX3ContactDetailsSectionNotesView reading(false);
    reading.resize(240, 100);
    reading.show();
    // Measured while the field is empty, as the yardstick for one line. The text set next has 300
    // characters and cannot fit on a line in a widget 240 wide.
    const int oneLine = reading.notesTextField()->height();
    reading.setNotes(QStringLiteral("word ").repeated(60));
    TestSupport::processEvents();
    EXPECT_TRUE(reading.notesTextField()->isReadOnly());
    EXPECT_TRUE(reading.notesTextField()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_GT(reading.notesTextField()->height(), 3 * oneLine) << "the field grows with its lines";

    // Like every field of the form, the notes show a clear button and an underline only
    // while they are edited; read-only notes never do.
    const auto focus = [](QWidget* field, bool in) {
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &event);
    };
    EXPECT_FALSE(notes.isShowingEditDecorations());
    EXPECT_FALSE(notes.removeTextButton()->isVisibleTo(&notes));
    focus(notes.notesTextField(), true);
    EXPECT_TRUE(notes.isShowingEditDecorations());
    EXPECT_TRUE(notes.removeTextButton()->isVisibleTo(&notes));
    // The tooltip carries the notes while there are any. The clear button empties both, so an
    // empty text must not leave an old tooltip behind.
    EXPECT_EQ(notes.notesTextField()->toolTip(), QStringLiteral("Keep"));
    QTest::mouseClick(notes.removeTextButton(), Qt::LeftButton);
    EXPECT_TRUE(notes.notes().isEmpty());
    EXPECT_TRUE(notes.notesTextField()->toolTip().isEmpty());
    focus(notes.notesTextField(), false);
    EXPECT_FALSE(notes.isShowingEditDecorations());
    // The same event that brought up the decorations in the editable notes has no effect on
    // read-only ones.
    focus(reading.notesTextField(), true);
    EXPECT_FALSE(reading.isShowingEditDecorations());
}

class TextRowDelegate : public VQX3ContactDetailsSectionTextRowDelegate {
public:
    QList<QPair<VQX3ContactDetailsSectionTextRow*, int>> clicks;
    void contactDetailsSectionTextRow(VQX3ContactDetailsSectionTextRow* row, const std::any& object) override {
        // An empty object is recorded as -1. A value of any type other than int would make
        // any_cast throw, so tests using this delegate must set a plain int or nothing.
        clicks.append({row, object.has_value() ? std::any_cast<int>(object) : -1});
    }
};

// The section part checks the delayed resize: the height stays at its old value until events are
// processed, and several counts told in one pass end in one result. The second part checks the
// layout of two rows, one with an action picture and one without, and then the click on the
// action.
TEST(ContactDetailsSectionsTest, ATextSectionResizesAfterThePassAndItsRowsReportTheirObject) {
    VQX3ContactSourceSectionTextView section(false);
    section.headerLabel(QStringLiteral("Contact source"));
    EXPECT_EQ(section.headerLabel()->text(), QStringLiteral("CONTACT SOURCE"));
    EXPECT_EQ(section.height(), 0);
    section.updateSectionHieghtForRowCount(1);
    // Two counts in the same pass: the height must end at 158 for three rows, not at 70 for one.
    section.updateSectionHieghtForRowCount(3);
    EXPECT_EQ(section.height(), 0) << "the resize waits for the current pass";
    TestSupport::processEvents();
    EXPECT_EQ(section.height(), 26 + 132) << "the last count told wins";
    section.updateSectionHieghtForRowCount(0);
    TestSupport::processEvents();
    EXPECT_EQ(section.height(), 0);
    {
        auto* gone = new VQX3ContactSourceSectionTextView(false);
        gone->updateSectionHieghtForRowCount(2);
        // Deleted while its resize is still queued, so processing events afterwards would touch
        // freed memory if the queued call were not tied to the section's life.
        delete gone;
        TestSupport::processEvents(); // the queued resize of a section gone does nothing
    }

    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* plain = new VQX3ContactDetailsSectionTextRow(false, &host);
    plain->configureWithString(QStringLiteral("Local Contact"));
    auto* group = new VQX3ContactDetailsSectionTextRow(false, &host);
    const QImage image = VQX3MainWindowImages::imageNamed(QStringLiteral("ic_contacts_remove"));
    ASSERT_FALSE(image.isNull());
    // Repeated four times, the name is far wider than the host's 300 pixels, which forces it to be
    // shortened.
    group->configureWithString(QStringLiteral("A group with a name far too long for the row ").repeated(4), image);
    column->addWidget(plain);
    column->addWidget(group);
    host.resize(300, 120);
    host.show();
    TestSupport::processEvents();
    EXPECT_EQ(plain->height(), 44);
    // Without a picture the button shrinks to nothing instead of being hidden, so the 8 of padding
    // before it remains and shows up in the text's right edge below.
    EXPECT_EQ(plain->actionButton()->width(), 0);
    EXPECT_EQ(plain->textValueField()->x(), 35);
    EXPECT_EQ(plain->textValueField()->geometry().right(), plain->width() - 1 - 8 - 20)
        << "the text takes the row up to the padding and the right margin";
    EXPECT_EQ(group->actionButton()->width(), 40);
    // The pixel after the text is right() + 1; the button follows after 8 more.
    EXPECT_EQ(group->actionButton()->x(), group->textValueField()->geometry().right() + 1 + 8);
    EXPECT_EQ(group->actionButton()->geometry().right(), group->width() - 1 - 20) << "a long text never pushes it out";
    // The label keeps the full name in text() and shortens only what it draws, so the two differ
    // exactly when the name did not fit.
    EXPECT_NE(static_cast<VQX3ElidedLabel*>(group->textValueField())->shownText(), group->textValueField()->text());

    TextRowDelegate delegate;
    group->setObject(7);
    // Clicked before a delegate is set, this must be ignored. Only the click after setDelegate is
    // counted, so the list holds one entry and not two.
    QTest::mouseClick(group->actionButton(), Qt::LeftButton);
    group->setDelegate(&delegate);
    QTest::mouseClick(group->actionButton(), Qt::LeftButton);
    ASSERT_EQ(delegate.clicks.size(), 1) << "a row without a delegate does nothing";
    EXPECT_EQ(delegate.clicks.first().first, group);
    EXPECT_EQ(delegate.clicks.first().second, 7);
}

// Makes a contact with one work phone number and no mail or messaging address, so the phone
// section has a single row and the mail section none. Notes and sources are what the tests vary.
std::shared_ptr<VQX3Contact> contactWith(const QString& notes, QList<KXContactSourceType> sources) {
    KXContactData data;
    data.contactId = QStringLiteral("c-1");
    data.firstName = QStringLiteral("Ada");
    data.lastName = QStringLiteral("Lane");
    data.displayName = QStringLiteral("Ada Lane");
    data.notes = notes;
    data.contactSources = std::move(sources);
    data.phoneNumbers = {{QStringLiteral("+15550101"), KXContactPhoneNumberType::Work, true, true}};
    return VQX3Contact::create(KXContact::create(data), false);
}

TEST(ContactDetailsSectionsTest, TheDetailsShowTitledSectionsNotesWhenThereAreSomeAndTheSources) {
    // Two sources are given but only Local has a title to show; All must neither get a row nor add
    // to the section's height.
    VQX3ContactDetailsEndpointsViewController details(
        contactWith(QStringLiteral("Met at the fair"), {KXContactSourceType::Local, KXContactSourceType::All}),
        TestSupport::defaultContainerMainWindowSession(), {});
    details.setMessagingEnabled(false);
    details.resize(360, 500);
    details.show();
    TestSupport::processEvents();
    grab(&details, QStringLiteral("contact-details-sections"));
    auto* calls = details.sectionForType(Type::Phone);
    ASSERT_TRUE(calls);
    EXPECT_EQ(calls->headerLabel()->text(), QStringLiteral("MAKE A CALL"));
    EXPECT_EQ(calls->height(), 26 + 44);
    // Sections without rows are still there and only collapse to height 0, which is why they can
    // be looked up and measured.
    EXPECT_EQ(details.sectionForType(Type::Messaging)->height(), 0) << "no messaging provider: no section";
    EXPECT_EQ(details.sectionForType(Type::Mail)->height(), 0) << "no address: no section";
    ASSERT_TRUE(details.notesSection());
    EXPECT_FALSE(details.notesSection()->isViewHidden());
    EXPECT_EQ(details.contactNotes(), QStringLiteral("Met at the fair"));
    EXPECT_TRUE(details.notesSection()->notesTextField()->isReadOnly());
    auto* sources = details.contactSourceSection();
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->headerLabel()->text(), QStringLiteral("CONTACT SOURCE"));
    // findChildren searches the whole tree below the table, so the rows are found however deeply
    // they are nested.
    const auto rows = sources->elementsTableView()->findChildren<VQX3ContactDetailsSectionTextRow*>();
    ASSERT_EQ(rows.size(), 1) << "a source of no known kind gets no row";
    EXPECT_EQ(rows.first()->textValueField()->text(), QStringLiteral("Local Contact"));
    EXPECT_EQ(sources->height(), 26 + 44);

    // A null notes text hides the notes section of a read-only view, but the section object exists
    // all the same.
    VQX3ContactDetailsEndpointsViewController empty(contactWith(QString(), {KXContactSourceType::Local}),
                                                    TestSupport::defaultContainerMainWindowSession(), {});
    EXPECT_TRUE(empty.notesSection()->isViewHidden()) << "no notes: no notes section";
}

// The limit is tested through the whole form: the field is found by its automation identifier and
// filled like a user would, and the result is read from contactNotes, so a limit that worked only
// in the bare notes view would not be enough.
TEST(ContactDetailsSectionsTest, TheFormsNotesAreEditableWithinTheirLimit) {
    VQX3ContactDetailsEndpointsViewController form(
        VQX3ContactDetailsEndpoints::forEditing({}, {}, {}, VQX3ContactDetailsEndpoints::Capabilities()), QString(),
        true, TestSupport::defaultContainerMainWindowSession(), {});
    form.resize(360, 500);
    form.show();
    auto* notes = form.findChild<QPlainTextEdit*>(VQX3AutomationContactDetailsNotesFieldIdentifier);
    ASSERT_TRUE(notes);
    EXPECT_FALSE(notes->isReadOnly());
    QApplication::clipboard()->setText(QString(1500, QLatin1Char('n')));
    notes->setFocus();
    notes->paste();
    EXPECT_EQ(form.contactNotes().size(), 1024);
}

// Checks the same gate as the row tests, but with the contact details as the rows' real delegate,
// so the path from the client's mode to the buttons is covered from end to end.
TEST(ContactDetailsSectionsTest, APhoneRowOffersCallsOnlyWhereTheSessionsUserMayCall) {
    for (const auto& [mode, shown] :
         {std::pair{VQXLApplicationMode::NamedMeetingOnly, false}, std::pair{VQXLApplicationMode::Full, true}}) {
        SCOPED_TRACE(int(mode));
        auto client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
        client->configurationManager()->setApplicationMode(mode);
        // The container is made the default before the contact details are built, so their rows
        // find this client's call sessions and not those of the previous mode.
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client),
             std::make_shared<TestSupport::ComponentAssembly<VQX3CallSessionManager>>(
                 QStringLiteral("callSessionManager"),
                 [] {
                     return std::make_shared<VQX3CallSessionManager>(TestSupport::defaultContainerCallsSession(),
                                                                     VQX3AudioHelper::sharedInstance());
                 })})
            ->makeDefault();
        VQX3ContactDetailsEndpointsViewController details(contactWith(QString(), {KXContactSourceType::Local}),
                                                          TestSupport::defaultContainerMainWindowSession(), {});
        auto rows = details.findChildren<VQX3ContactDetailsSectionRowView*>();
        // Rows of other types are removed, so the count below speaks of the phone row alone and
        // first() is certain to be it.
        rows.removeIf([](auto* row) { return row->rowType() != unsigned(Type::Phone); });
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first()->actionFirstButton()->isVisibleTo(rows.first()), shown);
        EXPECT_EQ(rows.first()->actionSecondButton()->isVisibleTo(rows.first()), shown);
    }
    // Later tests must not see the client of the last mode.
    VQX3Container::resetDefaultContainer();
}

} // namespace contact_details_sections
