// The contact details pane and form: the editable field's limit, placeholder and edit
// display, the view's blocks and Tab chain, and the pane's checks, copy and saves over
// a real contact service.

#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3ContactDetailsEditableFieldView.h"
#include "Sources/MainWindow/VQX3ContactDetailsEndpointsViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsView.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3ContactDetailsViewController.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"
#include "Sources/Contacts/ContactsTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <gtest/gtest.h>

namespace contact_details_pane {

// Counts reports instead of setting a flag, so that the tests can tell one report for an edit from
// several.
class FieldDelegate : public VQX3ContactDetailsEditableFieldViewDelegate {
public:
    int changes = 0;
    void didchangedValueInField() override { ++changes; }
};

// Stands in a named namespace and not an unnamed one, because the groups test further down calls
// it by its qualified name.
void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty() && widget) {
        widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

TEST(ContactDetailsEditableFieldTest, TypedTextKeepsItsLimitAndEachChangeIsToldOnce) {
    struct Case {
        int limit;
        int typed;
        int kept;
    };
    // 300 characters at a limit of 256 keep 256, and 65 at 64 keep 64, while exactly 64 stay
    // whole. A limit of 0 keeps nothing: zero is a real limit and does not mean unlimited.
    for (const Case& c : {Case{256, 300, 256}, Case{0, 3, 0}, Case{64, 64, 64}, Case{64, 65, 64}}) {
        VQX3ContactDetailsEditableFieldView field;
        FieldDelegate delegate;
        field.setDelegate(&delegate);
        field.editable(true);
        field.setMaxLength(c.limit);
        // A paste is one change of the text.
        field.inputTextField()->insert(QString(c.typed, QLatin1Char('x')));
        EXPECT_EQ(field.length(), c.kept) << c.limit << " " << c.typed;
        // Cutting the text changes it a second time inside the field, yet the delegate must hear
        // of the paste once.
        EXPECT_EQ(delegate.changes, 1) << c.limit << " " << c.typed;
        EXPECT_EQ(field.toolTip(), field.stringValue());
    }

    // The cut never splits a character made of two units.
    const QString emoji = QStringLiteral("ab\U0001F600");
    EXPECT_EQ(VQX3ContactDetailsEditableFieldView::truncatedText(emoji, 3), QStringLiteral("ab"));
    EXPECT_EQ(VQX3ContactDetailsEditableFieldView::truncatedText(emoji, 4), emoji);

    VQX3ContactDetailsEditableFieldView field;
    FieldDelegate delegate;
    field.setDelegate(&delegate);
    field.editable(true);
    field.setMaxLength(4);
    // The limit of 4 applies to the user's input, not to setString(), which here puts in 16
    // characters. A stored value longer than the limit is therefore not shortened just by being
    // displayed.
    field.setString(QStringLiteral("longer than four"));
    EXPECT_EQ(field.stringValue(), QStringLiteral("longer than four")) << "a given text is shown whole";
    field.setString(QString());
    EXPECT_EQ(field.stringValue(), QStringLiteral("longer than four")) << "a null text changes nothing";
    EXPECT_EQ(delegate.changes, 0) << "given texts are not the user's changes";
    // Unlike setString(), removeText() counts as the user's change and is reported; it is also the
    // way to empty the field, since a null string is ignored.
    field.removeText();
    EXPECT_TRUE(field.stringValue().isEmpty());
    EXPECT_TRUE(field.toolTip().isEmpty());
    EXPECT_EQ(delegate.changes, 1);
}

TEST(ContactDetailsEditableFieldTest, PlaceholdersDecorationsAndTheTabChain) {
    VQX3ContactDetailsEditableFieldView first;
    // The clear button shows the application's "login-x", not the style's picture.
    const QImage clear = VQX3ToolkitImages::imageNamed(QStringLiteral("login-x"));
    ASSERT_FALSE(clear.isNull());
    // The icon is asked for at the picture's own size and both sides are converted to one format,
    // because images with equal pixels in different formats need not compare equal.
    EXPECT_EQ(first.removeTextButton()->icon().pixmap(clear.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              clear.convertToFormat(QImage::Format_ARGB32));
    first.setPlaceholderString(QStringLiteral("First Name"));
    // The argument says whether the requirement is met, so false asks for the "Required" hint.
    // None has been given yet, and the plain placeholder stays.
    first.updateRequired(false);
    EXPECT_FALSE(first.showsRequiredPlaceholder()) << "no required placeholder was given";
    EXPECT_EQ(first.inputTextField()->placeholderText(), QStringLiteral("First Name"));
    // The field remembers the unmet state from the call above, so giving the hint shows it at once
    // without another updateRequired().
    first.setRequiredPlaceholderString(QStringLiteral("Required"));
    EXPECT_TRUE(first.showsRequiredPlaceholder());
    first.updateRequired(true);
    EXPECT_FALSE(first.showsRequiredPlaceholder());
    EXPECT_EQ(first.inputTextField()->placeholderText(), QStringLiteral("First Name"));
    first.updateRequired(false);
    EXPECT_EQ(first.inputTextField()->placeholderText(), QStringLiteral("Required"));

    // The decorations show while editing, and stay as they are while disabled.
    EXPECT_FALSE(first.isShowingEditDecorations());
    first.inEditMode(true);
    EXPECT_TRUE(first.isShowingEditDecorations());
    first.setDisabled(true);
    // The call is ignored while the field is disabled and is not made up for later, which is why
    // it is repeated after the field is enabled again.
    first.inEditMode(false);
    EXPECT_TRUE(first.isShowingEditDecorations());
    EXPECT_FALSE(first.keyNavigationEnabled());
    first.setDisabled(false);
    first.inEditMode(false);
    EXPECT_FALSE(first.isShowingEditDecorations());

    // A click reports whether the field can be edited.
    QWidget window;
    auto* readOnly = new VQX3ContactDetailsEditableFieldView(&window);
    auto* editable = new VQX3ContactDetailsEditableFieldView(&window);
    editable->editable(true);
    // Moved down so that the two fields do not lie over each other in the window.
    editable->move(0, 40);
    window.resize(200, 80);
    window.show();
    // The decorations are switched on first, so that their absence after the click shows that
    // clicking a field that cannot be edited takes them away.
    readOnly->inEditMode(true);
    QTest::mouseClick(readOnly->inputTextField(), Qt::LeftButton);
    EXPECT_FALSE(readOnly->isShowingEditDecorations());
    QTest::mouseClick(editable->inputTextField(), Qt::LeftButton);
    EXPECT_TRUE(editable->isShowingEditDecorations());

    VQX3ContactDetailsEditableFieldView* next = nullptr;
    {
        auto* gone = new VQX3ContactDetailsEditableFieldView(&window);
        readOnly->setNextKeyNavigatableObject(gone);
        EXPECT_EQ(readOnly->nextKeyNavigatableObject(), gone);
        // The link must not keep a pointer to a deleted field, or the Tab key would lead into
        // freed memory; it reads as null afterwards.
        delete gone;
    }
    EXPECT_EQ(readOnly->nextKeyNavigatableObject(), next) << "a gone field is no next field";
}

TEST(ContactDetailsEditableFieldTest, ALongTextEndsInAnEllipsisAndAFocusedFieldScrollsIntoSight) {
    QScrollArea scroll;
    auto* form = new QWidget;
    // The form is 1000 high in a scroll area of 200, so the fields at 600 and 950 start out of
    // sight and the one at 0 in sight.
    form->resize(100, 1000);
    auto* top = new VQX3ContactDetailsEditableFieldView(form);
    top->setGeometry(0, 0, 100, 26);
    auto* bottom = new VQX3ContactDetailsEditableFieldView(form);
    bottom->setGeometry(0, 950, 100, 26);
    auto* refusing = new VQX3ContactDetailsEditableFieldView(form);
    refusing->setGeometry(0, 600, 100, 26);
    scroll.setWidget(form);
    scroll.resize(140, 200);
    scroll.show();
    scroll.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));

    const QString longText = QStringLiteral("Extraordinarily long department name");
    top->editable(true);
    top->setString(longText);
    // The line edit draws a shortened text while the value stays whole, so reading the field back
    // or saving it does not pick up the ellipsis.
    EXPECT_TRUE(top->inputTextField()->displayedText().endsWith(QChar(0x2026)))
        << top->inputTextField()->displayedText().toStdString();
    EXPECT_EQ(top->stringValue(), longText) << "only the look is cut";
    top->setString(QStringLiteral("Short"));
    EXPECT_EQ(top->inputTextField()->displayedText(), QStringLiteral("Short"));

    // A field that refuses the focus scrolls nothing; one that takes it comes into sight.
    refusing->setDisabled(true);
    // This field lies below the visible part, so a scroll value of 0 afterwards shows that the
    // refused focus moved nothing.
    refusing->inputTextField()->setFocus(Qt::TabFocusReason);
    TestSupport::processEvents();
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
    bottom->editable(true);
    bottom->setString(longText);
    bottom->inputTextField()->setFocus(Qt::TabFocusReason);
    TestSupport::processEvents();
    ASSERT_TRUE(bottom->inputTextField()->hasFocus());
    EXPECT_GT(scroll.verticalScrollBar()->value(), 0);
    // The input's position is mapped into the form, where the scroll value is the y of the topmost
    // visible row. The two are thus in the same coordinates, and top and bottom edge can be
    // checked against the viewport.
    const int inputTop = bottom->inputTextField()->mapTo(form, QPoint(0, 0)).y();
    const int shownTop = scroll.verticalScrollBar()->value();
    EXPECT_GE(inputTop, shownTop) << "the focused field is in sight";
    EXPECT_LE(inputTop + bottom->inputTextField()->height(), shownTop + scroll.viewport()->height());
    EXPECT_EQ(bottom->inputTextField()->displayedText(), longText) << "a focused field shows its whole text";
}

TEST(ContactDetailsViewTest, ManagerCaptionsGoBesideTheirFieldsOnlyWhenBothAreShort) {
    struct Case {
        qreal manager;
        qreal department;
        bool sideBySide;
    };
    // The two limits differ at the edge: the manager caption must stay below 60, while the
    // department caption may be exactly 60. So 59.9 with 60 goes side by side, but 60 with 10 does
    // not, nor does 10 with 60.1.
    for (const Case& c : {Case{59.9, 60, true}, Case{60, 10, false}, Case{10, 60.1, false}, Case{0, 0, true}}) {
        EXPECT_EQ(VQX3ContactDetailsView::managerCaptionsSideBySide(c.manager, c.department), c.sideBySide)
            << c.manager << " " << c.department;
    }
    // Each row without a value gives its lines back.
    for (const auto& [sideBySide, rows, height] :
         {std::tuple{true, 2, 50}, std::tuple{true, 1, 32}, std::tuple{false, 2, 86}, std::tuple{false, 1, 50},
          std::tuple{true, 0, 0}, std::tuple{false, 0, 0}}) {
        EXPECT_EQ(VQX3ContactDetailsView::managerBlockHeight(sideBySide, rows), height) << sideBySide << " " << rows;
    }
}

// Keeps the names in call order, so one comparison shows which buttons reached the delegate, that
// each did so once, and that no other call came along.
class ViewDelegate : public VQX3ContactDetailsViewDelegate {
public:
    QStringList calls;
    void didClickRemoveContact() override { calls << QStringLiteral("remove"); }
    void didClickAddContactToFavorites() override { calls << QStringLiteral("addFavorite"); }
    void didClickRemoveContactFromFavorites() override { calls << QStringLiteral("removeFavorite"); }
    void didClickFavoriteButton() override { calls << QStringLiteral("star"); }
    void didClickAddToContacts() override { calls << QStringLiteral("addToContacts"); }
    void didClickAddToGroup() override { calls << QStringLiteral("addToGroup"); }
};

TEST(ContactDetailsViewTest, TheDetailsAndTheFormDifferInHintsRecentSectionAndTabChain) {
    // The first flag chooses the form over the details, and the third one messaging. The three
    // views built in this test differ in just these two.
    VQX3ContactDetailsView details(false, true, true);
    // A block not in use stays in the view with a height of 0, so the tests measure heights
    // instead of looking for absent widgets.
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.firstAndLastNameRequiredMessage()), 0);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.phoneOrEmailRequiredMessage()), 0);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.recentView()), VQX3ContactDetailsView::RecentHeight);
    EXPECT_TRUE(details.recentMessageView()) << "messaging shows the last message";
    EXPECT_FALSE(details.contactNameField1()->nextKeyNavigatableObject());
    // The casts give the list one element type; without them the differing button and border types
    // would keep the loop from deducing it.
    for (QWidget* bottom : {static_cast<QWidget*>(details.addToContactsButton()), details.addToContactsTopBorder(),
                            static_cast<QWidget*>(details.removeContactButton()), details.favoriteContactTopBorder()}) {
        EXPECT_EQ(VQX3ContactDetailsView::blockHeight(bottom), 0) << bottom->objectName().toStdString();
    }
    // The button (38) and its border line (1) open and close together, so no lone line is left
    // behind when the button goes.
    details.setAddContactButtonVisible(true);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.addToContactsButton()), 38);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.addToContactsTopBorder()), 1);
    details.setAddContactButtonVisible(false);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.addToContactsButton()), 0);

    VQX3ContactDetailsView withoutMessaging(false, true, false);
    EXPECT_FALSE(withoutMessaging.recentMessageView()) << "the last call spans the section";

    VQX3ContactDetailsView form(true, true, true);
    EXPECT_GT(VQX3ContactDetailsView::blockHeight(form.firstAndLastNameRequiredMessage()), 0);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(form.recentView()), 0);
    EXPECT_EQ(form.contactNameField1()->nextKeyNavigatableObject(), form.contactNameField2());
    EXPECT_EQ(form.contactPostcodeField()->nextKeyNavigatableObject(), form.contactManagerField());
    // Tab runs through the chain of the inputs.
    for (const auto& [from, to] : {std::pair{form.contactNameField1(), form.contactNameField2()},
                                   std::pair{form.contactPostcodeField(), form.contactManagerField()}}) {
        // A field takes part in the Tab chain only if it can be edited, so both ends of each link
        // are made editable first.
        from->editable(true);
        to->editable(true);
    }
    form.show();
    // focusWidget() tells of the active window only, so the form must be active before the focus
    // is followed.
    QApplication::setActiveWindow(&form);
    for (const auto& [from, to] : {std::pair{form.contactNameField1(), form.contactNameField2()},
                                   std::pair{form.contactPostcodeField(), form.contactManagerField()}}) {
        from->inputTextField()->setFocus();
        QTest::keyClick(from->inputTextField(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), to->firstKeyView()) << from->objectName().toStdString();
    }

    // Each button reaches the delegate once.
    ViewDelegate delegate;
    details.setDelegate(&delegate);
    // The block was collapsed to 0 above, but click() asks only that a button is enabled, not that
    // it can be seen.
    details.addToContactsButton()->click();
    details.removeContactButton()->click();
    // click() does nothing on a disabled button, so the star is enabled by hand before it is
    // pressed.
    details.favoriteButton()->setEnabled(true);
    details.favoriteButton()->click();
    EXPECT_EQ(delegate.calls,
              (QStringList{QStringLiteral("addToContacts"), QStringLiteral("remove"), QStringLiteral("star")}));
}

} // namespace contact_details_pane

namespace contact_details_pane {

// Reports are kept in order and the last one is the form's current verdict. Successes and failures
// are counted apart, so that a test can wait for either and then check which it was.
class PaneDelegate : public VQX3ContactDetailsViewControllerDelegate {
public:
    QList<std::pair<bool, QString>> reports;
    int saved = 0;
    int failed = 0;
    void contactDetailsRequiredFieldsFilled(bool filled, const QString& errorMessage) override {
        reports.append({filled, errorMessage});
    }
    void didProperSavedContact(const std::shared_ptr<KXContact>&) override { ++saved; }
    void didFailSavingContact() override { ++failed; }
};

class LoadDelegate : public VQX3ContactsManagerDelegate {
public:
    int loads = 0;
    void contactsListDidFinishLoading() override { ++loads; }
};

// The pane over the contacts manager of a signed-in user's contact service.
class ContactDetailsPaneTest : public ::testing::Test {
protected:
    // The delegate is set before start(), so that the first load is counted. No contact is stored
    // beforehand, which is why finishing is enough here and the list may be empty.
    void SetUp() override {
        service = KXContactService::create(QStringLiteral("alice@demo.lorimel.test"),
                                           TestSupport::homeDirectory() + QStringLiteral("/pane.sqlite"));
        manager = std::make_shared<VQX3ContactsManager>();
        manager->setDelegate(loads);
        manager->setContactService(service);
        service->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return loads->loads > 0; }));
    }
    // Taking the service away and then running the queued events lets late answers arrive while
    // the fixture still exists.
    void TearDown() override {
        manager->setContactService(nullptr);
        TestSupport::processEvents();
    }
    // Handing the pane an editable contact is what makes it a form; the details tests below pass a
    // VQX3Contact instead. The pane gets a plain pointer to the fixture's delegate, which outlives
    // it because the tests hold the pane as a local.
    std::unique_ptr<VQX3ContactDetailsViewController> form(const std::shared_ptr<KXEditableContact>& editable) {
        auto pane = std::make_unique<VQX3ContactDetailsViewController>(
            editable, manager, TestSupport::defaultContainerMainWindowSession());
        pane->setDelegate(&delegate);
        pane->resize(380, 370);
        pane->show();
        return pane;
    }
    // No number starts out as the default, so any default found later was set by the pane.
    static KXContactPhoneField phone(const QString& number, KXContactPhoneNumberType type, bool writable = true) {
        return {number, type, false, writable};
    }
    QLineEdit* input(QWidget* pane, const QString& name) const { return pane->findChild<QLineEdit*>(name); }
    // Sends one key event per character, so the pane validates and copies after each one, as with
    // real typing.
    static void type(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field);
        QTest::keyClicks(field, text);
    }

    std::shared_ptr<LoadDelegate> loads = std::make_shared<LoadDelegate>();
    std::shared_ptr<KXContactService> service;
    std::shared_ptr<VQX3ContactsManager> manager;
    PaneDelegate delegate;
};

// The shade blocks the pane from the first operation's start to the last one's end; its
// spinner turns through its eight frames meanwhile.
TEST_F(ContactDetailsPaneTest, TheProgressShadeStaysUntilTheLastOperationEndsAndItsSpinnerTurns) {
    auto pane = form(std::make_shared<KXEditableContact>());
    QWidget* shade = pane->progressShade();
    ASSERT_TRUE(shade);
    EXPECT_FALSE(shade->isVisible());
    pane->startProgressAnimation();
    // Operations are counted: two starts need two stops. The first stop brings the count from 2 to
    // 1 and the shade stays; the second brings it to 0 and hides it.
    pane->startProgressAnimation(); // a second operation while the first runs
    EXPECT_TRUE(shade->isVisible());
    EXPECT_EQ(shade->geometry(), pane->rect());
    auto* spinner = shade->findChild<QLabel*>();
    ASSERT_TRUE(spinner);
    EXPECT_FALSE(spinner->pixmap().isNull());
    // The cache key identifies a pixmap's content, so a different key later shows that the picture
    // itself was exchanged and not just the frame number.
    const qint64 first = spinner->pixmap().cacheKey();
    QList<int> frames{pane->progressFrame()};
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // A frame is added only when the number has changed, so the list holds the steps and
            // not the polls. Ending at {0, 1} shows that the spinner starts at 0 and moves on by
            // one.
            if (frames.last() != pane->progressFrame()) {
                frames << pane->progressFrame();
            }
            return frames.size() >= 2;
        },
        3000));
    EXPECT_EQ(frames, (QList<int>{0, 1})) << "one frame on";
    EXPECT_NE(spinner->pixmap().cacheKey(), first);
    pane->stopProgressAnimation();
    EXPECT_TRUE(shade->isVisible()) << "the second operation still runs";
    EXPECT_TRUE(pane->isProgressAnimationRunning());
    pane->stopProgressAnimation();
    EXPECT_FALSE(shade->isVisible());
    EXPECT_FALSE(pane->isProgressAnimationRunning());
}

TEST_F(ContactDetailsPaneTest, AFieldTheServiceHoldsReadOnlyIsShownButCannotChange) {
    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("Ada"));
    editable->data().company = QStringLiteral("Lorimel");
    // Fields are locked by name on the contact itself, before the pane is built, so the pane finds
    // the locks when it sets up its fields.
    editable->setFieldReadOnly(QStringLiteral("firstName"), true);
    editable->setFieldReadOnly(QStringLiteral("company"), true);
    auto pane = form(editable);
    const auto* view = pane->detailView();
    // A read-only name is shown, not editable, and never disabled; another read-only field
    // is disabled as well; the rest can be typed into.
    EXPECT_EQ(view->contactNameField1()->stringValue(), QStringLiteral("Ada"));
    EXPECT_FALSE(view->contactNameField1()->isEditable());
    EXPECT_FALSE(view->contactNameField1()->isDisabled());
    EXPECT_EQ(view->contactCompanyField()->stringValue(), QStringLiteral("Lorimel"));
    EXPECT_FALSE(view->contactCompanyField()->isEditable());
    EXPECT_TRUE(view->contactCompanyField()->isDisabled());
    EXPECT_FALSE(view->contactCompanyField()->keyNavigationEnabled()) << "Tab passes it by";
    EXPECT_TRUE(view->contactNameField2()->isEditable());
    EXPECT_TRUE(view->contactLocationField()->isEditable());
    EXPECT_FALSE(view->contactLocationField()->isDisabled());
    // Its value is written back unchanged.
    EXPECT_EQ(pane->currentEditableContact()->data().company, QStringLiteral("Lorimel"));
}

TEST_F(ContactDetailsPaneTest, TheFormAsksForBothNamesThenForANumberOrAnAddress) {
    auto pane = form(std::make_shared<KXEditableContact>());
    // The empty form is checked once by hand to get a first report before any key is pressed.
    pane->validateRequiredFields();
    const QString fullName = QStringLiteral("Full name is required");
    const QString reachable = QStringLiteral("Work number or email address is required");
    // last() needs a list that is not empty, so this has to stop the test and not merely record a
    // failure.
    ASSERT_FALSE(delegate.reports.isEmpty());
    EXPECT_EQ(delegate.reports.last(), std::make_pair(false, fullName));
    type(input(pane.get(), VQX3AutomationContactDetailsFirstNameFieldIdentifier), QStringLiteral("Carol"));
    EXPECT_EQ(delegate.reports.last(), std::make_pair(false, fullName)) << "a first name alone is not enough";
    type(input(pane.get(), VQX3AutomationContactDetailsLastNameFieldIdentifier), QStringLiteral(" "));
    EXPECT_EQ(delegate.reports.last(), std::make_pair(false, fullName)) << "a blank is no last name";
    // The keys follow the blank already typed, so the field now holds " Cole". Both names count as
    // given, and the verdict moves on to the next demand: messages come one at a time, names
    // first.
    type(input(pane.get(), VQX3AutomationContactDetailsLastNameFieldIdentifier), QStringLiteral("Cole"));
    EXPECT_EQ(delegate.reports.last(), std::make_pair(false, reachable));
    type(input(pane.get(), VQX3AutomationContactDetailsMailRowIdentifier + QStringLiteral("0")),
         QStringLiteral("carol@example.org"));
    // One address is enough; the number row is still empty. A filled form reports true with an
    // empty message.
    EXPECT_EQ(delegate.reports.last(), std::make_pair(true, QString()));
    EXPECT_EQ(pane->editableContact()->firstName(), QStringLiteral("Carol")) << "each keystroke is copied";

    // The nickname keeps 64 characters, the others 256.
    auto* nickname = input(pane.get(), VQX3AutomationContactDetailsNickNameFieldIdentifier);
    auto* company = input(pane.get(), VQX3AutomationContactDetailsCompanyFieldIdentifier);
    ASSERT_TRUE(nickname && company);
    nickname->insert(QString(100, QLatin1Char('n')));
    company->insert(QString(300, QLatin1Char('c')));
    EXPECT_EQ(nickname->text().size(), 64);
    EXPECT_EQ(company->text().size(), 256);
    // The written copy has the same 64 characters, so the limit holds for what would be saved and
    // not just for the display.
    EXPECT_EQ(pane->currentEditableContact()->data().alias.size(), 64);
    TestSupport::processEvents();
    grab(pane.get(), QStringLiteral("contact-details-form"));

    // Tab from the last address row goes to the notes, and from the notes to the first name.
    auto* mail = input(pane.get(), VQX3AutomationContactDetailsMailRowIdentifier + QStringLiteral("0"));
    auto* notes = pane->findChild<QWidget*>(VQX3AutomationContactDetailsNotesFieldIdentifier);
    ASSERT_TRUE(mail && notes);
    // Walks the focus chain to the next widget that Tab can stop at. Parents and children of the
    // start are passed over, since a compound field and its inner input count as one stop. If
    // there is no other stop, the walk comes round to the start and ends there.
    const auto nextTabStop = [](QWidget* from) {
        QWidget* next = from->nextInFocusChain();
        while (next != from &&
               (!(next->focusPolicy() & Qt::TabFocus) || next->isAncestorOf(from) || from->isAncestorOf(next))) {
            next = next->nextInFocusChain();
        }
        return next;
    };
    EXPECT_EQ(nextTabStop(mail), notes);
    EXPECT_EQ(nextTabStop(notes), input(pane.get(), VQX3AutomationContactDetailsFirstNameFieldIdentifier));
}

TEST_F(ContactDetailsPaneTest, InTheNarrowestPaneTheFormStaysInsideAndCutsWhatIsTooLong) {
    // The main window's data area at its narrowest: city, state and country share one
    // line, their placeholders cut at the tail rather than widening the pane.
    auto pane = form(std::make_shared<KXEditableContact>());
    pane->validateRequiredFields();
    pane->resize(330, 600);
    TestSupport::processEvents();
    auto* scroll = pane->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The right edge of the visible area in the pane's coordinates; the fields and hints below are
    // mapped into the same ones, however deep they are nested.
    const int viewportRight = scroll->viewport()->mapTo(pane.get(), QPoint(scroll->viewport()->width(), 0)).x();
    int checked = 0;
    for (auto* field : pane->findChildren<VQX3ContactDetailsEditableFieldView*>()) {
        auto* line = field->findChild<QLineEdit*>();
        // Inputs that are hidden or have no placeholder say nothing about cut placeholders and are
        // skipped.
        if (!line || !line->isVisibleTo(pane.get()) || line->placeholderText().isEmpty()) {
            continue;
        }
        ++checked;
        EXPECT_LE(line->mapTo(pane.get(), QPoint(line->width(), 0)).x(), viewportRight)
            << line->placeholderText().toStdString() << " lies inside the pane";
    }
    // Guards the loop above: had it skipped nearly all fields, its checks would have passed
    // without testing anything.
    EXPECT_GE(checked, 8);
    const auto* view = pane->detailView();
    // Equal y values mean one shared line for the three fields, and the postcode has to come on a
    // line below.
    EXPECT_EQ(view->contactCityField()->y(), view->contactStateField()->y());
    EXPECT_EQ(view->contactCityField()->y(), view->contactCountryField()->y());
    EXPECT_EQ(view->contactCityField()->width(), view->contactCountryField()->width());
    EXPECT_GT(view->contactPostcodeField()->y(), view->contactCityField()->y());
    for (const QString& name : {VQX3AutomationContactDetailsViewFirstAndLastNameRequiredMessageIdentifier,
                                VQX3AutomationContactDetailsViewPhoneOrEmailRequiredMessageIdentifier}) {
        auto* hint = pane->findChild<QLabel*>(name);
        ASSERT_TRUE(hint) << name.toStdString();
        EXPECT_LE(hint->mapTo(pane.get(), QPoint(hint->width(), 0)).x(), viewportRight)
            << hint->text().toStdString() << " never widens the pane";
    }
    // A hint longer than the pane is cut at its tail.
    auto* hint = static_cast<VQX3ElidedLabel*>(
        pane->findChild<QLabel*>(VQX3AutomationContactDetailsViewPhoneOrEmailRequiredMessageIdentifier));
    pane->resize(200, 600);
    TestSupport::processEvents();
    EXPECT_TRUE(hint->shownText().endsWith(QChar(0x2026))) << hint->shownText().toStdString();
    EXPECT_EQ(hint->text(), QStringLiteral("At least phone number OR email address is required."));
}

TEST_F(ContactDetailsPaneTest, ThePresenceDotSitsOnThePicturesTopLeft) {
    KXContactData data;
    data.contactId = QStringLiteral("c-7");
    data.firstName = QStringLiteral("Carol");
    data.lastName = QStringLiteral("Castillo");
    data.displayName = QStringLiteral("Carol Castillo");
    // False marks the contact as one of the list; the directory results in the tests below are
    // created with true.
    VQX3ContactDetailsViewController details(VQX3Contact::create(KXContact::create(data), false), manager,
                                             TestSupport::defaultContainerMainWindowSession());
    details.resize(330, 600);
    details.show();
    // Positions are final only after the layout has run, so the events are processed before the
    // geometry is read.
    TestSupport::processEvents();
    const QRect picture = details.detailView()->avatarRoundImageView()->geometry();
    const QRect dot = details.detailView()->presenceImage()->geometry();
    EXPECT_EQ(dot.topLeft(), picture.topLeft()) << "the badge on the picture's top left corner";
    // The star shows its picture, the empty one for a contact that is no favourite.
    EXPECT_EQ(details.detailView()->favoriteButton()->normalImage(),
              VQX3ToolkitImages::imageNamed(QStringLiteral("contact-favorites-n")));
    // Two null pictures would also compare equal, so this check makes sure that the comparison
    // above was of real pictures.
    EXPECT_FALSE(details.detailView()->favoriteButton()->normalImage().isNull());
    EXPECT_TRUE(picture.adjusted(0, 0, 2, 2).contains(dot.center()));
}

TEST_F(ContactDetailsPaneTest, TheCopyKeepsReadOnlyNumbersDropsEmptyRowsAndMarksThePreferredOneDefault) {
    auto editable = std::make_shared<KXEditableContact>();
    editable->setFirstName(QStringLiteral("\u00C9d"));
    // The transliteration is stored beside the name. It must survive the copy as long as the name
    // is unchanged, even though the form has no input for it in this test.
    editable->data().asciiFirstName = QStringLiteral("Ed");
    editable->setLastName(QStringLiteral("Eyre"));
    // The first number is not writable, the other two are; the copy has to treat the two kinds
    // differently and still keep their order.
    editable->phoneNumbers() = {phone(QStringLiteral("+15550101"), KXContactPhoneNumberType::Work, false),
                                phone(QStringLiteral("+15550102"), KXContactPhoneNumberType::Mobile),
                                phone(QStringLiteral("+15550103"), KXContactPhoneNumberType::Home)};
    auto pane = form(editable);
    ASSERT_TRUE(pane->endpointsViewController());
    // The third number is made the default; a new, empty row is added and left empty.
    auto* third =
        pane->findChild<QAbstractButton*>(VQX3AutomationContactDetailsCallRowIdentifier + QStringLiteral("2Default"));
    ASSERT_TRUE(third);
    third->click();
    auto* add = pane->findChild<QAbstractButton*>(VQX3AutomationContactDetailsAddCallButtonIdentifier);
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    TestSupport::processEvents();
    // The three given numbers and the new empty row make four on screen; the copy below comes down
    // to three again.
    ASSERT_EQ(pane->endpointsViewController()->callEndpoints().size(), 4);

    const auto copy = pane->currentEditableContact();
    QStringList numbers, defaults;
    for (const auto& field : copy->phoneNumbers()) {
        numbers << field.phoneNumber;
        if (field.isDefaultPhoneNumber) {
            defaults << field.phoneNumber;
        }
    }
    EXPECT_EQ(numbers,
              (QStringList{QStringLiteral("+15550101"), QStringLiteral("+15550102"), QStringLiteral("+15550103")}))
        << "the read-only number first, the empty row dropped";
    EXPECT_EQ(defaults, QStringList{QStringLiteral("+15550103")});
    EXPECT_TRUE(copy->data().isBuddy);
    EXPECT_EQ(copy->data().asciiFirstName, QStringLiteral("Ed")) << "an unchanged name keeps its transliteration";
    // A second copy replaces the rows it wrote instead of doubling them.
    EXPECT_EQ(pane->currentEditableContact()->phoneNumbers().size(), 3);
}

TEST_F(ContactDetailsPaneTest, ADirectoryResultIsSavedWithItsPreferredNumberAsDefaultANewContactAsTyped) {
    KXContactData data;
    data.contactId = QStringLiteral("dir-42");
    data.firstName = QStringLiteral("Dora");
    data.lastName = QStringLiteral("Dale");
    data.displayName = QStringLiteral("Dora Dale");
    data.company = QStringLiteral("Lorimel");
    data.city = QStringLiteral("Cork");
    data.manager = QStringLiteral("Eve");
    data.extendedContactDetailsAvailable = true;
    // Neither number is marked as default, so the one default found after the save must have been
    // chosen by the pane.
    data.phoneNumbers = {phone(QStringLiteral("+15550201"), KXContactPhoneNumberType::Mobile),
                         phone(QStringLiteral("+15550202"), KXContactPhoneNumberType::Work)};
    // True marks a directory result, which is what makes the save choose a default number.
    const auto result = VQX3Contact::create(KXContact::create(data), true);
    VQX3ContactDetailsViewController details(result, manager, TestSupport::defaultContainerMainWindowSession());
    details.setDelegate(&delegate);
    details.resize(380, 760);
    details.show();
    TestSupport::processEvents();
    EXPECT_FALSE(details.isForm());
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(details.detailView()->companyView()),
              VQX3ContactDetailsView::CompanyHeight);
    EXPECT_GT(VQX3ContactDetailsView::blockHeight(details.detailView()->addressView()), 0);
    EXPECT_EQ(details.detailView()->contactNameField1()->stringValue(), QStringLiteral("Dora Dale"));
    EXPECT_EQ(details.detailView()->recentCallLabel()->text(), QStringLiteral("No recent calls"));
    grab(&details, QStringLiteral("contact-details-view"));
    // The recent halves show the pictures of no call and no message.
    EXPECT_FALSE(details.detailView()->recentCallButton()->pixmap().isNull());
    EXPECT_EQ(details.detailView()->recentCallButton()->property("imageName").toString(),
              QStringLiteral("contact-lastc-d"));

    // The shade stays while any of two blocking operations runs.
    details.startProgressAnimation();
    details.startProgressAnimation();
    details.stopProgressAnimation();
    EXPECT_TRUE(details.isProgressAnimationRunning());
    details.stopProgressAnimation();
    EXPECT_FALSE(details.isProgressAnimationRunning());

    details.saveCurrentContactData();
    EXPECT_TRUE(details.isProgressAnimationRunning()) << "the pane is blocked until the save answers";
    int defaults = 0;
    // The save prepares the editable contact before it returns, so the numbers can be checked
    // while the answer is still on its way.
    for (const auto& field : details.editableContact()->phoneNumbers()) {
        defaults += field.isDefaultPhoneNumber ? 1 : 0;
    }
    EXPECT_EQ(defaults, 1) << "a directory result gets its preferred number as the default";
    // Waiting for either result lets a failed save end the wait at once; the check after it then
    // tells success from failure.
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate.saved + delegate.failed > 0; }));
    EXPECT_EQ(delegate.saved, 1);
    EXPECT_FALSE(details.isProgressAnimationRunning());

    // A listed contact shows no company block without company or building, and is not
    // given a default number when it is saved from its details.
    data.contactId = QStringLiteral("dir-43");
    data.company.clear();
    data.city.clear();
    data.manager.clear();
    const auto listed = VQX3Contact::create(KXContact::create(data), false);
    // This pane gets no delegate and is not shown. Its block heights are set without a layout
    // pass, and the end of its save is read from the progress state.
    VQX3ContactDetailsViewController plain(listed, manager, TestSupport::defaultContainerMainWindowSession());
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(plain.detailView()->companyView()), 0);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(plain.detailView()->addressView()), 0);
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(plain.detailView()->managerView()), 0);
    plain.saveCurrentContactData();
    for (const auto& field : plain.editableContact()->phoneNumbers()) {
        EXPECT_FALSE(field.isDefaultPhoneNumber) << field.phoneNumber.toStdString();
    }
    // Lets the save answer while the pane still exists; how it ended is not checked here.
    TestSupport::runUntil([&] { return !plain.isProgressAnimationRunning(); });
}

TEST_F(ContactDetailsPaneTest, ADirectoryColleagueShowsItsBlocksAndFitsThePanesWidth) {
    KXContactData data;
    data.contactId = QStringLiteral("dir-carol");
    data.firstName = QStringLiteral("Carol");
    data.lastName = QStringLiteral("Castillo");
    data.displayName = QStringLiteral("Carol Castillo");
    data.location = QStringLiteral("Madrid");
    data.department = QStringLiteral("Engineering");
    data.extendedContactDetailsAvailable = true;
    data.phoneNumbers = {phone(QStringLiteral("+15550101003"), KXContactPhoneNumberType::Work),
                         phone(QStringLiteral("+15550201003"), KXContactPhoneNumberType::Mobile)};
    // The address is long on purpose: if its row asked for its full width, the content would
    // become wider than the pane and the last check would fail.
    data.emailAddresses = {
        {QStringLiteral("carol.castillo.of.engineering@demo.lorimel.test"), KXContactEmailAddressType::Work, false}};
    VQX3ContactDetailsViewController details(VQX3Contact::create(KXContact::create(data), true), manager,
                                             TestSupport::defaultContainerMainWindowSession());
    details.setDelegate(&delegate);
    details.resize(350, 700); // the pane in a main window of its usual width
    details.show();
    TestSupport::processEvents();
    const VQX3ContactDetailsView* view = details.detailView();
    // A department alone still shows both captions: the block goes only without both.
    EXPECT_TRUE(view->managerLabel()->isVisibleTo(view));
    EXPECT_TRUE(view->deptLabel()->isVisibleTo(view));
    EXPECT_EQ(view->contactDeptField()->stringValue(), QStringLiteral("Engineering"));
    // Two rows are expected although the manager is empty: with either value present both rows
    // stay, so the height is 50 side by side or 86 stacked.
    EXPECT_EQ(VQX3ContactDetailsView::blockHeight(view->managerView()),
              VQX3ContactDetailsView::managerBlockHeight(view->managerCaptionsAreSideBySide(), 2));
    auto* scroll = details.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // A scroll range of 0 means that the content fits the viewport's width; the message gives the
    // needed and the given width if it does not.
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
        << "needs " << scroll->widget()->minimumSizeHint().width() << " of " << scroll->viewport()->width();
    grab(&details, QStringLiteral("contact-details-colleague"));
}

} // namespace contact_details_pane

namespace contact_details_groups {

// The server-side groups that hold a contact: counted in the section's title, one row
// each, refreshed once for several changes, and left after the user confirms.
class ContactDetailsGroupsTest : public ContactsTestSupport::LoadedManagerWithWindowTest {};

TEST_F(ContactDetailsGroupsTest, TheGroupsSectionListsTheContactsGroupsAndLeavesOneAfterAsking) {
    loadWithWindowFor(QStringLiteral("alice@demo.lorimel.test"), QStringLiteral("groups.sqlite"));
    const auto bob = ContactsTestSupport::firstEnterpriseContact(*manager);
    ASSERT_TRUE(bob);
    // Creates a group that already holds Bob and returns only after the service has answered, so
    // the flag captured by reference stays valid for the callback and groups are created one after
    // the other.
    auto createGroup = [&](const QString& name) {
        bool done = false;
        manager->contactGroupManager().createGroupWithName(name, {bob->kxContact()}, [&](const auto&, const auto& e) {
            EXPECT_FALSE(e);
            done = true;
        });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    };
    createGroup(QStringLiteral("Team"));
    // The manager may learn of the membership later than the creation is answered, so this is
    // awaited before the pane is built and reads its groups.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !manager->contactGroupManager().groupsWithContact(bob).isEmpty(); }));

    VQX3ContactDetailsViewController pane(bob, manager, TestSupport::defaultContainerMainWindowSession());
    pane.resize(380, 600);
    pane.show();
    auto* endpoints = pane.endpointsViewController();
    ASSERT_TRUE(endpoints);
    // Gives an empty string for a header that is absent or hidden, so the polls can compare titles
    // without a null check.
    auto title = [&] {
        auto* header = endpoints->findChild<QLabel*>(VQX3AutomationContactDetailsGroupsHeaderIdentifier);
        return header && header->isVisibleTo(endpoints) ? header->text() : QString();
    };
    // The section takes its height after the pass that built it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return title() == QStringLiteral("GROUPS(1)"); }));
    auto* row = endpoints->findChild<QLabel*>(VQX3AutomationContactDetailsGroupRowIdentifier + QStringLiteral("0"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), QStringLiteral("Team"));

    // A second group: the lists at once, the section after the pause.
    createGroup(QStringLiteral("Crew"));
    // The list of groups and the title are awaited in turn, because the title follows the list
    // only after the pause that gathers several changes into one refresh.
    ASSERT_TRUE(TestSupport::runUntil([&] { return endpoints->contactGroups().size() == 2; }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return title() == QStringLiteral("GROUPS(2)"); }));
    contact_details_pane::grab(&pane, QStringLiteral("contact-details-groups"));

    // Leaving "Crew" asks first; Cancel keeps it, the first button takes the contact out.
    auto* remove = endpoints->findChild<VQX3HoverButton*>(VQX3AutomationContactDetailsGroupRowIdentifier +
                                                          QStringLiteral("0Remove"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->customToolTip(), QStringLiteral("Remove the contact from this group."));
    // The name is read from the first row instead of being written out, so the test does not
    // depend on how the rows are sorted.
    const QString first = endpoints->contactGroups().at(0)->name();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    remove->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
    auto alert = alerts.openAlerts().value(0);
    EXPECT_EQ(alert->title(), QStringLiteral("Remove %1 from %2?").arg(bob->displayName(), first));
    // Button 1 is Cancel and button 0 confirms. The alert does not block, so the test goes on
    // after click() and presses a button itself.
    alert->pressButton(1);
    TestSupport::processEvents();
    EXPECT_EQ(endpoints->contactGroups().size(), 2);
    // The row may have been built anew in the meantime, so its button is looked up again and not
    // taken from the old pointer.
    remove = endpoints->findChild<VQX3HoverButton*>(VQX3AutomationContactDetailsGroupRowIdentifier +
                                                    QStringLiteral("0Remove"));
    ASSERT_TRUE(remove);
    remove->click();
    // Exactly one open alert also shows that the cancelled one has closed.
    ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
    alerts.openAlerts().value(0)->pressButton(0);
    // Covers the service's answer and the pause before the section is refreshed, hence the longer
    // limit.
    ASSERT_TRUE(TestSupport::runUntil([&] { return title() == QStringLiteral("GROUPS(1)"); }, 5000));

    // Add to Group lists the groups without the contact in the toolkit's list, 120 wide,
    // each name after four blanks; a choice adds the contact to that group.
    auto* add = pane.detailView()->addToGroupButton();
    // The button can be used only when there is a group to offer, which is the case once the
    // contact has left one.
    ASSERT_TRUE(TestSupport::runUntil([&] { return add->isEnabled() && add->isVisibleTo(&pane); }));
    add->click();
    auto* list = pane.detailView()->addToGroupComboBox();
    ASSERT_TRUE(list->showingPopover());
    const auto items = list->comboBoxMenu()->itemsArray();
    ASSERT_TRUE(items && !items->isEmpty());
    QStringList titles;
    // Titles are gathered in menu order, so an index in this list is also the row number used for
    // the choice at the end.
    for (const auto& item : *items) {
        titles << item->titleValue();
        EXPECT_TRUE(item->ignoreSelectionIndicator());
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("    ") + first)) << titles.join(QLatin1Char(',')).toStdString();
    // After leaving the first group the contact is in one group, and that one must not be offered
    // again.
    EXPECT_FALSE(titles.contains(QStringLiteral("    ") + endpoints->contactGroups().at(0)->name()))
        << "a group that holds the contact is not offered";
    // A change of the contact service's capabilities closes the open list.
    NotificationCenter::defaultCenter().post(VQX3ContactServiceDidChangeCapabilitiesNotification, QVariant());
    EXPECT_FALSE(list->showingPopover());
    // The list is opened again because the notification closed it. The groups have not changed
    // since, so the titles gathered before still match its rows.
    add->click();
    ASSERT_TRUE(list->showingPopover());
    list->tableViewDidClickedRow(titles.indexOf(QStringLiteral("    ") + first));
    // Choosing the group that was left puts the contact back, and the count goes from 1 to 2 once
    // the service has answered.
    ASSERT_TRUE(TestSupport::runUntil([&] { return endpoints->contactGroups().size() == 2; }, 5000));
}

} // namespace contact_details_groups
