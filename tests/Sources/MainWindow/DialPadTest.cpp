/*
 * Checks the dial pad from the inside out: its key tables and text rules first, then the painting
 * of one key, then the whole pad window driven by synthetic keys, clicks and drops. The window
 * tests open one pad with a type, the place it opens from, and a mode: 0 dials, 1 sends tones, 2
 * adds during setup, 3 adds to a call and 4 transfers. A recording delegate notes what the pad
 * asks for, and the assertions compare those notes and the pad's own state. Tones need an answered
 * call, so tests that send them place one and call settle() first. The tooltip and drop tests
 * install a factory or a default container of their own and remove it at the end.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "support/TestSupport.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/MainWindow/VQX3DialButton.h"
#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Sources/MainWindow/VQX3DialPadView.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3DialingBar.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ContactPasteboardTypes.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace VQX3DialPadHelper;

// Key types run 0 to 11 in the reading order of the keypad but with "0" before "*", so a digit
// from 1 to 9 has the type one below it and "0" has type 9. The other tests depend on this: type 4
// is the "5" key, and typing "1" reports key 0.
TEST(DialPadHelperTest, EveryKeyHasItsLabelLettersAndTone) {
    struct Row {
        int type;
        const char* label;
        const char* letters;
        unsigned tone;
    };
    const Row rows[] = {{0, "1", "", 1},     {1, "2", "ABC", 2}, {2, "3", "DEF", 3},  {3, "4", "GHI", 4},
                        {4, "5", "JKL", 5},  {5, "6", "MNO", 6}, {6, "7", "PQRS", 7}, {7, "8", "TUV", 8},
                        {8, "9", "WXYZ", 9}, {9, "0", "+", 0},   {10, "*", "", 10},   {11, "#", "", 11}};
    for (const Row& row : rows) {
        EXPECT_EQ(stringForDialButtonType(row.type), QString::fromLatin1(row.label)) << row.type;
        EXPECT_EQ(subtitleForDialButtonType(row.type), QString::fromLatin1(row.letters)) << row.type;
        // QString compares null and empty as equal, so the line above cannot tell them apart. A
        // real key without letters gives an empty string; null is the answer for a type outside
        // the table.
        EXPECT_FALSE(subtitleForDialButtonType(row.type).isNull()) << row.type;
        EXPECT_EQ(dtmfToneForButtonType(row.type), row.tone) << row.type;
        EXPECT_EQ(buttonTypeForString(QString::fromLatin1(row.label)), row.type) << row.label;
    }
    // -1 and 12 lie just past either end of the table. The tone returned for them, 0, is also the
    // tone of the "0" key, so a caller cannot recognise a bad type by its tone; the null label is
    // what shows it.
    for (const int outside : {-1, 12, 15, 1000}) {
        EXPECT_TRUE(stringForDialButtonType(outside).isNull()) << outside;
        EXPECT_TRUE(subtitleForDialButtonType(outside).isNull()) << outside;
        EXPECT_EQ(dtmfToneForButtonType(outside), 0u) << outside;
    }
    EXPECT_EQ(buttonTypeForString(QStringLiteral("+")), ZeroButtonType) << "+ is the 0 key";
    // The pause and every other text are no key: nothing is highlighted or sent for them.
    for (const char* text : {",", "a", "", "12", " ", "-"}) {
        EXPECT_EQ(buttonTypeForString(QString::fromLatin1(text)), InvalidButtonType) << text;
    }
}

TEST(DialPadHelperTest, DialCharactersAndDialStrings) {
    struct Row {
        const char* text;
        bool digit;
    };
    // One dial character is enough here, with other characters before or after it: " \n-5" passes
    // because of the 5 and "+1x" in spite of the x. The Arabic digit three fails although Unicode
    // counts it as a digit, so the check cannot rest on QChar::isDigit(); it also makes fromUtf8
    // necessary below.
    for (const Row& row : std::initializer_list<Row>{{"*", true},
                                                     {"#", true},
                                                     {"+", true},
                                                     {",", true},
                                                     {"0", true},
                                                     {"9", true},
                                                     {" \n-5", true},
                                                     {"+1x", true},
                                                     {"-", false},
                                                     {"(", false},
                                                     {"a", false},
                                                     {"", false},
                                                     {"٣", false}}) {
        EXPECT_EQ(isProperDialPadDigit(QString::fromUtf8(row.text)), row.digit) << row.text;
    }
    // Here the whole text has to fit, which is the rule a paste is held to. Signs, a tab and a
    // no-break space pass, a letter, a full stop or a line break spoils the text, and an empty
    // text passes because nothing in it is wrong. The field named digit holds the expected answer
    // for the whole text.
    for (const Row& row : std::initializer_list<Row>{{"(555) 123-4567", true},
                                                     {"*72,1#", true},
                                                     {"", true},
                                                     {"+49\t30\u00a01", true},
                                                     {"555a", false},
                                                     {"1.2", false},
                                                     {"12\n3", false},
                                                     {"555-CALL", false},
                                                     {"5;rm", false}}) {
        EXPECT_EQ(isStringProperForDialPad(QString::fromUtf8(row.text)), row.digit) << row.text;
    }
}

// The label sits 14 from the left edge beside the letters and 26 where there are none
// ("*", "#", or letters hidden); "*" sits below the middle, the digits above it.
TEST(DialButtonTest, TheLabelAndLettersArePlacedFromTheKeysEdges) {
    // On a key 40 high the middle is at 20, so 16 puts a label 4 above it and 24 puts "*" 4 below
    // it. "#" has no letters either, so it shares the 26 of "*" but keeps the height of the
    // digits.
    const QSizeF key(60, 40);
    struct Row {
        int type;
        bool hidden;
        QPointF label;
    };
    for (const Row& row : std::initializer_list<Row>{{0, false, {14, 16}},
                                                     {4, false, {14, 16}},
                                                     {4, true, {26, 16}},
                                                     {StarButtonType, false, {26, 24}},
                                                     {PoundButtonType, false, {26, 16}}}) {
        EXPECT_EQ(VQX3DialButton::labelCentre(row.type, row.hidden, key), row.label) << row.type;
    }
    // On this key the letters are centred 18 in from the right edge (60 - 42) and 3 above the
    // middle (20 - 17).
    EXPECT_EQ(VQX3DialButton::lettersCentre(key), QPointF(42, 17));

    VQX3DialButton pound(PoundButtonType);
    pound.setSubtitleHidden(true);
    EXPECT_FALSE(pound.isSubtitleHidden()) << "a key without letters ignores it";
    VQX3DialButton two(1);
    two.setSubtitleHidden(true);
    EXPECT_TRUE(two.isSubtitleHidden());
}

// A hovered or highlighted key shows the theme's value background; a pressed one shows
// white at 15 % over it; otherwise the key is clear.
TEST(DialButtonTest, HighlightAndPressShowTheirBackgrounds) {
    // The key is clear or translucent in two of the three states, so what shows depends on what
    // lies behind it. An opaque black sheet gives a known ground for the arithmetic below. The
    // sheet is the key's parent and deletes it.
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    QPalette black = sheet.palette();
    black.setColor(QPalette::Window, Qt::black);
    sheet.setPalette(black);
    auto* key = new VQX3DialButton(PoundButtonType, &sheet);
    key->setGeometry(0, 0, 60, 40);
    // Renders the sheet with its child key and reads a pixel near the key's corner, away from the
    // label centred at (26, 16), so that the sample is background and not text.
    const auto corner = [&] { return sheet.grab().toImage().pixelColor(2, 2); };
    EXPECT_EQ(corner(), QColor(Qt::black));
    key->setHighlighted(true);
    const QColor value = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DialButtonValueBackgroundColor"));
    EXPECT_EQ(corner(), value);
    // The highlight is taken off before the press; otherwise the white would lie over the value
    // colour and not over black.
    key->setHighlighted(false);
    key->setDown(true);
    const QColor white = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"));
    // White at 15 % over black leaves 0.15 of its red: a red of 255 gives 38.25, rounded to 38.
    // The margin of 2 allows for rounding in the alpha and in the blend.
    EXPECT_NEAR(corner().red(), qRound(white.red() * 0.15), 2);
}

// Records what the pad asks of its opener.
class RecordingDelegate : public VQX3DialPadWindowDelegate {
public:
    // Keys are kept apart from the requests, so a test can show that a tone was sent without a
    // call being asked for, and the other way round.
    void dialPadDidSelectDialButton(int buttonType) override { keys << buttonType; }
    void audioCallWithNumber(const QString& number) override { requests << QStringLiteral("audio ") + number; }
    void videoCallWithNumber(const QString& number) override { requests << QStringLiteral("video ") + number; }
    void dialPadDidShow() override { ++shown; }
    void dialPadDidHide() override { ++hidden; }
    void addPeer(const QString& number) override { requests << QStringLiteral("add ") + number; }
    // The recorded text names the call, so "add 5007 to 7" and the plain "add 5008" of addPeer()
    // show which of the two callbacks the pad chose.
    void addPeerToCallWithId(const QString& number, qint64 callId) override {
        requests << QStringLiteral("add %1 to %2").arg(number).arg(callId);
    }
    void transferCallWithNumberToCallWithId(const QString& number, qint64 callId) override {
        requests << QStringLiteral("transfer %1 to %2").arg(number).arg(callId);
    }
    QList<int> keys;
    QStringList requests;
    // Counts and not flags, so that a pad handed from one opener to another can be seen to report
    // its closing exactly once.
    int shown = 0;
    int hidden = 0;
};

// Gives each test a fresh pad, a visible anchor widget to open it against and a delegate to
// listen, on top of the call engine of the base fixture. The delegate is a plain member, so it
// still exists while TearDown() deletes the pad.
class DialPadTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        anchor = std::make_unique<QWidget>();
        anchor->resize(200, 40);
        anchor->show();
        // Built after the base SetUp() and after the anchor, which the controller receives here
        // and open() passes again as the widget to sit against.
        pad = new VQX3DialPadWindowController(TestSupport::defaultContainerMainWindowSession(), anchor.get());
    }
    void TearDown() override {
        // The pad goes before the anchor it was constructed with, so it never outlives that
        // widget. Calls are ended next and settle() runs before the base fixture is taken down.
        delete pad;
        anchor.reset();
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        CallEngineTest::TearDown();
    }
    // Opens the pad against the whole anchor; the rectangle is in the anchor's own coordinates.
    // The opener is a parameter so that a test can hand the open pad to a second delegate.
    void open(int type, int mode, VQX3DialPadWindowDelegate* opener) {
        pad->showDialPadWindowOfType(type, mode, anchor.get(), anchor->rect(), opener);
    }
    // Saves a picture of the window for looking at by eye, and does nothing unless the environment
    // variable names a folder. That folder has to exist already, since saving a pixmap does not
    // create it. No assertion depends on the result.
    static void grab(QWidget* window, const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!folder.isEmpty() && window) {
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
    }
    // Goes through the clipboard and Ctrl+V, and not through setText(), so that the pad's own
    // checks on pasted text take part. The text lands at the cursor or over the selection, and
    // whatever was on the clipboard is replaced.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(pad->textField(), Qt::Key_V, Qt::ControlModifier);
    }

    std::unique_ptr<QWidget> anchor;
    VQX3DialPadWindowController* pad = nullptr;
    RecordingDelegate delegate;
};

TEST_F(DialPadTest, EachModeShowsItsBar) {
    struct Row {
        int type;
        int mode;
        bool dialing;
        bool add;
        const char* addTitle;
        bool transfer;
    };
    // The tone mode needs a call that takes tones; without one the pad dials.
    for (const Row& row : {Row{1, 0, true, false, "", false}, Row{3, 1, true, false, "", false},
                           Row{2, 2, false, true, "Add to setup", false}, Row{1, 3, false, true, "Add to call", false},
                           Row{1, 4, false, false, "", true}}) {
        open(row.type, row.mode, &delegate);
        ASSERT_TRUE(pad->isVisible());
        // The second row asks for mode 1 while there is no call, and the pad reports 0 and shows
        // the dialling buttons instead.
        EXPECT_EQ(pad->mode(), row.mode == 1 ? 0 : row.mode);
        EXPECT_EQ(pad->callButton()->isVisible(), row.dialing) << row.mode;
        EXPECT_EQ(pad->videoButton()->isVisible(), row.dialing) << row.mode;
        EXPECT_EQ(pad->redialButton()->isVisible(), row.dialing) << row.mode;
        EXPECT_EQ(pad->addButton()->isVisible(), row.add) << row.mode;
        if (row.add) {
            EXPECT_EQ(pad->addButton()->accessibleName(), QString::fromLatin1(row.addTitle));
        }
        EXPECT_EQ(pad->transferButton()->isVisible(), row.transfer) << row.mode;
        if (row.mode >= 3) {
            // "Add to call" and "Transfer" keep their own width, centred in the bar.
            QWidget* plain = row.mode == 3 ? pad->addButton() : pad->transferButton();
            const QWidget* container = pad->dialPadView()->buttonBarContainer();
            EXPECT_EQ(plain->width(), plain->sizeHint().width()) << row.mode;
            EXPECT_LT(plain->width(), container->width()) << row.mode;
            // geometry() is relative to the button's parent and rect() starts at 0, so the two
            // centres can be compared only while that parent shares the container's origin.
            // QRect::center() rounds to whole pixels, hence the tolerance of 1.
            EXPECT_LE(std::abs(plain->geometry().center().x() - container->rect().center().x()), 1) << row.mode;
        }
        for (int type = 0; type < 12; ++type) {
            ASSERT_TRUE(pad->keyButton(type));
            EXPECT_FALSE(pad->keyButton(type)->accessibleName().isEmpty());
        }
        grab(pad, QStringLiteral("dial-pad-mode-%1").arg(row.mode));
        // Closing the pad in every round pairs each opening with one closing, which gives the
        // counts of five for the five rows below.
        pad->hideDialPad();
        EXPECT_EQ(pad->mode(), 0) << "a closed pad goes back to dialling";
    }
    EXPECT_EQ(delegate.shown, 5);
    EXPECT_EQ(delegate.hidden, 5);
    // A screen reader hears the label and the letters together: key 1 is "2" with "ABC".
    EXPECT_EQ(pad->keyButton(1)->accessibleName(), QStringLiteral("2 ABC"));
}

// Return calls while dialling and adds during a call; it does nothing while tones are
// sent, in the setup of a call (its bar takes the click) or in a transfer (its button
// does).
TEST_F(DialPadTest, ReturnCallsAddsOrTransfersOnlyWhereItsModeLetsIt) {
    struct Row {
        int type;
        int mode;
        const char* request;
    };
    for (const Row& row : {Row{1, 0, "audio 5000"}, Row{2, 2, ""}, Row{1, 3, "add 5000"}, Row{1, 4, ""}}) {
        delegate.requests.clear();
        open(row.type, row.mode, &delegate);
        // A dialling pad can hand its text on to its next opening, so the field is emptied before
        // the number is typed.
        pad->textField()->clear();
        QTest::keyClicks(pad->textField(), QStringLiteral("5000"));
        QTest::keyClick(pad->textField(), Qt::Key_Return);
        // Joining an empty list gives an empty string, so the rows with "" demand that no request
        // was made at all. A stray second request would show up too, after a comma.
        EXPECT_EQ(delegate.requests.join(QLatin1Char(',')), QString::fromLatin1(row.request)) << row.mode;
        pad->hideDialPad();
    }
    // It acts when it is let go; the keypad's Enter does the same.
    delegate.requests.clear();
    open(1, 0, &delegate);
    pad->textField()->clear();
    QTest::keyClicks(pad->textField(), QStringLiteral("5001"));
    // Press and release are sent apart, because keyClick() would send both and leave no moment to
    // look in between.
    QTest::keyPress(pad->textField(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(delegate.requests.isEmpty()) << "nothing while Enter is down";
    QTest::keyRelease(pad->textField(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(delegate.requests, QStringList{QStringLiteral("audio 5001")});
    // Without this call a request for mode 1 would fall back to dialling, and Return would then
    // place a call.
    ASSERT_TRUE(placeAnsweredCall());
    settle();
    delegate.requests.clear();
    open(3, 1, &delegate);
    QTest::keyClicks(pad->textField(), QStringLiteral("5"));
    QTest::keyClick(pad->textField(), Qt::Key_Return);
    EXPECT_TRUE(delegate.requests.isEmpty()) << "the tone pad places no call";
    EXPECT_TRUE(pad->isVisible());
}

// A dial key typed into the pad lights its key on the keypad while it is down; a pause
// lights none, and keys typed into another window of the program stay there.
TEST_F(DialPadTest, ATypedKeyLightsItsKeyWhileItIsDown) {
    open(1, 0, &delegate);
    QLineEdit* field = pad->textField();
    // Type 4 is the "5" key. The light is checked once between press and release and once after
    // the release.
    QTest::keyPress(field, Qt::Key_5, Qt::NoModifier);
    EXPECT_TRUE(pad->keyButton(4)->isHighlighted());
    QTest::keyRelease(field, Qt::Key_5, Qt::NoModifier);
    EXPECT_FALSE(pad->keyButton(4)->isHighlighted());
    // This key is deliberately never released: the pad closes while it is down, so the closing
    // itself has to put the light out.
    QTest::keyPress(field, Qt::Key_NumberSign, Qt::NoModifier);
    EXPECT_TRUE(pad->keyButton(PoundButtonType)->isHighlighted());
    pad->hideDialPad();
    EXPECT_FALSE(pad->keyButton(PoundButtonType)->isHighlighted()) << "a closed pad shows no key down";

    open(1, 0, &delegate);
    pad->textField()->clear();
    QTest::keyPress(field, Qt::Key_Comma, Qt::NoModifier);
    for (int type = 0; type < 12; ++type) {
        EXPECT_FALSE(pad->keyButton(type)->isHighlighted()) << type;
    }
    QTest::keyRelease(field, Qt::Key_Comma, Qt::NoModifier);
    EXPECT_EQ(pad->dialPadText(), QStringLiteral(","));

    QLineEdit elsewhere;
    elsewhere.show();
    QTest::keyClicks(&elsewhere, QStringLiteral("7x"));
    // The 7 is left down, because a light that had already gone out again would prove nothing. Had
    // the pad listened to other windows, key 6, the "7", would be lit now.
    QTest::keyPress(&elsewhere, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(elsewhere.text(), QStringLiteral("7x7"));
    EXPECT_EQ(pad->dialPadText(), QStringLiteral(",")) << "the pad takes no keys from other windows";
    EXPECT_FALSE(pad->keyButton(6)->isHighlighted());
}

// The setup of a call shows its own bar: a picture and a title that wraps, enabled once
// there is a number, which a click or a screen reader's press adds; a title that needs
// more than a line makes the bar higher.
TEST_F(DialPadTest, TheSetupBarAddsTheNumberAndGrowsWithItsTitle) {
    VQX3Accessibility::installButtonActions(); // as the program does before any window
    open(2, 2, &delegate);
    auto* bar = pad->dialPadView()->topBarView();
    ASSERT_TRUE(bar && bar->isVisible());
    // In the setup mode addButton() hands out the top bar itself, so code that goes through either
    // one reaches the same widget.
    EXPECT_EQ(pad->addButton(), bar);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Add to setup"));
    EXPECT_FALSE(bar->isEnabled()) << "nothing to add yet";
    EXPECT_EQ(bar->requiredExtraHeight(), 0);
    // 30 is the height of the bar's container while the title fits; any extra height the title
    // needs is added to it further down.
    EXPECT_EQ(pad->dialPadView()->buttonBarContainer()->height(), 30);
    QTest::keyClicks(pad->textField(), QStringLiteral("5008"));
    EXPECT_TRUE(bar->isEnabled());
    // The bar is a hover view: it dims and brightens with the pointer, and a screen
    // reader presses it as a button.
    EXPECT_EQ(bar->shownColor(),
              VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DialPadViewHoverButtonTextColor")));
    // The hover handlers are called directly, so the colours do not depend on where the real
    // pointer happens to be.
    bar->handleMouseEntered();
    EXPECT_TRUE(bar->isHovered());
    EXPECT_EQ(bar->shownColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    bar->handleMouseExited();
    EXPECT_FALSE(bar->isHovered());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(reader && reader->actionInterface());
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Add to setup"));
    // Pressing through the accessibility interface takes the same path as a click: it asks for the
    // number to be added and empties the field, which disables the bar again.
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(delegate.requests, QStringList{QStringLiteral("add 5008")});
    EXPECT_TRUE(pad->dialPadText().isEmpty());
    // Disabled again (nothing typed): neither a press nor Space does anything.
    EXPECT_FALSE(bar->isEnabled());
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTest::keyClicks(pad->textField(), QStringLiteral("61"));
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Space);
    // Exactly two entries: the press on the disabled bar added nothing, and Space worked once "61"
    // had enabled the bar.
    EXPECT_EQ(delegate.requests, (QStringList{QStringLiteral("add 5008"), QStringLiteral("add 61")}));

    // A title on two lines or more needs the lines beyond the first.
    bar->setTitle(QStringLiteral("Add this number to the people of the call being set up"));
    // A second line of text needs about one more font height; the 2 pixels of slack allow for
    // small differences in how lines are measured.
    EXPECT_GE(bar->requiredExtraHeight(), bar->fontMetrics().height() - 2);

    pad->dialPadView()->setDisplayDuringSetup();
    EXPECT_EQ(bar->title(), QStringLiteral("Add to setup")) << "the display titles the bar again";
    // A bar made higher by its title does not make the pad higher than it may be.
    QFont large = bar->font();
    large.setPixelSize(40);
    bar->setFont(large);
    // Applying the display again after the font change is what brings the container to its new
    // height. At 40 pixels even the standard title needs more than 20 extra, so the container is
    // over 50 high.
    pad->dialPadView()->setDisplayDuringSetup();
    ASSERT_GT(bar->requiredExtraHeight(), 20);
    EXPECT_EQ(pad->dialPadView()->buttonBarContainer()->height(), 30 + bar->requiredExtraHeight());
    pad->adjustSize();
    // The pad may be no higher than its maximum even now, so the taller bar has to find its room
    // inside that limit.
    EXPECT_LE(pad->dialPadView()->height(), VQX3DialPadView::MaximumHeight);
}

TEST_F(DialPadTest, APasteIsTakenWholeOrRefusedWholeAndItsDigitsAreTonesInTheToneMode) {
    open(1, 0, &delegate);
    paste(QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("(555) 123-4567"));
    // The cursor stands after the first number, so a partial paste would have added "555-" to it.
    // The unchanged text shows that one bad character refuses the whole paste.
    paste(QStringLiteral("555-CALL"));
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("(555) 123-4567")) << "refused whole";
    EXPECT_TRUE(delegate.keys.isEmpty()) << "no tones while dialling";
    pad->textField()->clear();
    const QString longNumber(80, QLatin1Char('5'));
    paste(longNumber);
    EXPECT_EQ(pad->dialPadText(), longNumber) << "any length of dial characters is taken";
    pad->textField()->clear();
    paste(QStringLiteral("1\n2"));
    EXPECT_TRUE(pad->dialPadText().isEmpty()) << "a line break is no dial character";
    pad->hideDialPad();

    ASSERT_TRUE(placeAnsweredCall());
    settle();
    open(3, 1, &delegate);
    ASSERT_EQ(pad->mode(), 1);
    paste(QStringLiteral("(555) 123-4567,#"));
    // Traced: 555 gives 4, 4, 4, then 1 to 7 give 0 to 6 and "#" gives 11. That is 11 keys from 16
    // characters; the brackets, the space, the hyphen and the comma stay in the field but send
    // nothing.
    EXPECT_EQ(delegate.keys, (QList<int>{4, 4, 4, 0, 1, 2, 3, 4, 5, 6, 11})) << "the pause and signs send nothing";
    // The x is dropped and the "*" after it still counts: typed characters are judged one by one,
    // while a paste is judged as a whole.
    QTest::keyClicks(pad->textField(), QStringLiteral("x*"));
    EXPECT_EQ(delegate.keys.last(), StarButtonType);
    EXPECT_TRUE(pad->dialPadText().endsWith(QStringLiteral(",#*")));
    pad->hideDialPad();
    open(3, 1, &delegate);
    EXPECT_TRUE(pad->dialPadText().isEmpty()) << "tones are not kept";
}

TEST_F(DialPadTest, HoldingZeroEntersPlusAndAKeyReplacesTheSelection) {
    open(1, 0, &delegate);
    auto* zero = pad->keyButton(ZeroButtonType);
    QTest::mousePress(zero, Qt::LeftButton);
    // The test moves the clock itself, so no real time passes. A hold of 0.4 is still a tap and
    // enters "0", one of 0.6 enters "+", so the limit lies between them.
    clock->advance(0.4);
    QTest::mouseRelease(zero, Qt::LeftButton);
    QTest::mousePress(zero, Qt::LeftButton);
    clock->advance(0.6);
    QTest::mouseRelease(zero, Qt::LeftButton);
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("0+"));
    // click() brings no mouse press with it. If the hold were still measured from the last press,
    // the 5 that passed here would turn this click into a "+".
    clock->advance(5);
    zero->click(); // a click from the keyboard or a screen reader is never a long press
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("0+0"));

    // The selection covers the "0+" of "0+0", so the "5" key replaces those two and leaves "50".
    // The cursor stays at 1, right after the new digit and not at the end, so further keys go in
    // where the selection was.
    pad->textField()->setSelection(0, 2);
    QTest::mouseClick(pad->keyButton(4), Qt::LeftButton);
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("50"));
    EXPECT_EQ(pad->textField()->cursorPosition(), 1);
    pad->hideDialPad();

    // In the tone mode the held "0" still sends the 0 key.
    ASSERT_TRUE(placeAnsweredCall());
    settle();
    open(3, 1, &delegate);
    pad->textField()->clear();
    QTest::mousePress(zero, Qt::LeftButton);
    clock->advance(0.6);
    QTest::mouseRelease(zero, Qt::LeftButton);
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("+"));
    // The field shows "+", but there is no tone for it, so the opener hears the 0 key. The list
    // holds this one entry, which also shows that the earlier presses while dialling sent no
    // tones.
    EXPECT_EQ(delegate.keys, QList<int>{ZeroButtonType});
}

TEST_F(DialPadTest, RedialRecallsTheLastNumberOfItsPlaceThenCalls) {
    open(1, 0, &delegate);
    EXPECT_FALSE(pad->redialButton()->isEnabled()) << "nothing to redial after the history is cleared";
    QTest::keyClicks(pad->textField(), QStringLiteral("5000"));
    QTest::keyClick(pad->textField(), Qt::Key_Return);
    EXPECT_EQ(delegate.requests, QStringList{QStringLiteral("audio 5000")});
    EXPECT_FALSE(pad->isVisible()) << "a call closes the pad";

    open(1, 0, &delegate);
    EXPECT_TRUE(pad->dialPadText().isEmpty());
    EXPECT_TRUE(pad->redialButton()->isEnabled());
    EXPECT_TRUE(pad->callButton()->isEnabled()) << "an empty field with a last number";
    // With an empty field and a last number the call button works in two steps, so that the user
    // sees the number before it is called. The count of requests stays at 1 after the first press.
    QTest::mouseClick(pad->callButton(), Qt::LeftButton);
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("5000")) << "the first press fills the field";
    EXPECT_EQ(delegate.requests.size(), 1);
    QTest::mouseClick(pad->callButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.requests.last(), QStringLiteral("audio 5000"));

    // Another place keeps its own number: the call stack's pad has none yet, and the
    // text of a dialling pad left open goes with it to the next place.
    open(1, 0, &delegate);
    QTest::keyClicks(pad->textField(), QStringLiteral("555"));
    const int hiddenBefore = delegate.hidden;
    RecordingDelegate other;
    // The pad is opened for the second opener without being closed first, so the change of opener
    // itself has to report the closing to the first one.
    open(3, 0, &other);
    EXPECT_EQ(delegate.hidden, hiddenBefore + 1) << "the first opener hears its pad close";
    EXPECT_EQ(pad->dialPadText(), QStringLiteral("555"));
    // The carried text has to go before redial can be judged: type 3 has no last number, although
    // type 1 has "5000".
    pad->textField()->clear();
    EXPECT_FALSE(pad->redialButton()->isEnabled());
    pad->clearDialPadHistory();
    open(1, 0, &delegate);
    // Type 1 did have "5000" until the history was cleared, so this shows that the clearing
    // reaches a place other than the one the pad was open for.
    EXPECT_FALSE(pad->hasValidCachedEntry());
}

TEST_F(DialPadTest, TheBoundCallIsUsedOnceAndNeverCarriedToTheNextOpening) {
    open(1, 4, &delegate);
    // The id is set after the pad has opened, in the order an opener would follow; it decides
    // which call the number is sent to.
    pad->setBoundCallId(42);
    // The letters never reach the field, so the button stays disabled here and the request below
    // reads "5006" without them.
    QTest::keyClicks(pad->textField(), QStringLiteral("abc")); // no letters
    EXPECT_FALSE(pad->transferButton()->isEnabled());
    QTest::keyClicks(pad->textField(), QStringLiteral("5006"));
    QTest::mouseClick(pad->transferButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.requests, QStringList{QStringLiteral("transfer 5006 to 42")});
    EXPECT_FALSE(pad->isVisible());

    open(1, 3, &delegate);
    pad->setBoundCallId(7);
    QTest::keyClicks(pad->textField(), QStringLiteral("5007"));
    QTest::keyClick(pad->textField(), Qt::Key_Return);
    EXPECT_EQ(delegate.requests.last(), QStringLiteral("add 5007 to 7"));

    // No id is set this time. A 7 left over from the opening before would turn the request below
    // into "add 5008 to 7".
    open(2, 2, &delegate); // the setup strip binds nothing
    QTest::keyClicks(pad->textField(), QStringLiteral("5008"));
    QTest::mouseClick(pad->addButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.requests.last(), QStringLiteral("add 5008"));
    EXPECT_FALSE(pad->isVisible()) << "an added number closes the pad, as during a call";
}

TEST_F(DialPadTest, TheModeFollowsTheCallsAndThePadClosesWithTheLastCall) {
    // The pad is open before the call exists, so its change of mode has to come from the call and
    // not from a new opening.
    open(1, 0, &delegate);
    EXPECT_EQ(pad->mode(), 0);
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    settle();
    EXPECT_EQ(pad->mode(), 1) << "a call that takes tones turns the pad into a tone pad";
    EXPECT_FALSE(pad->callButton()->isVisible());
    QTest::keyClicks(pad->textField(), QStringLiteral("1#"));
    EXPECT_EQ(delegate.keys, (QList<int>{0, PoundButtonType}));
    call->endCall();
    settle();
    EXPECT_FALSE(pad->isVisible()) << "the tone pad closes with the last call";

    // A dialling pad stays open when a call ends.
    open(1, 0, &delegate);
    auto second = placeAnsweredCall();
    ASSERT_TRUE(second);
    settle();
    // The answered call has made this a tone pad, which would close with the call as above. It is
    // therefore closed and opened again in the setup mode before the call ends.
    pad->hideDialPad();
    open(2, 2, &delegate);
    second->endCall();
    settle();
    EXPECT_TRUE(pad->isVisible()) << "the setup pad stays";
}

// The pad is a borderless panel against its opener: below the dial bar, above the
// setup strip and the call stack, flipped or pushed back onto the screen when it has no
// room there.
TEST(DialPadPlacementTest, ThePadTakesItsOpenersSideAndStaysOnTheScreen) {
    using Pad = VQX3DialPadWindowController;
    // 1 puts the pad below its anchor and 4 above it. The second argument is a fallback: the five
    // known types ignore the 6, and the unknown type 9 gets it back unchanged.
    for (const auto& [type, mask] : QList<std::pair<int, qint64>>{{Pad::NoneType, 1},
                                                                  {Pad::MainWindowType, 1},
                                                                  {Pad::ConferenceType, 1},
                                                                  {Pad::StagingAreaType, 4},
                                                                  {Pad::CallStackType, 4},
                                                                  {9, 6}}) {
        EXPECT_EQ(Pad::edgeMaskForType(type, 6), mask) << type;
    }
    // The position is the anchor's centre divided by the width: (0 + 20) / 200 is 0.1 and (250 +
    // 15) / 200 is 1.325, which is not held to 1. The centre is x plus half the width;
    // QRect::center() would give 19 and so 0.095. With false as the second argument the answer is
    // 0.
    EXPECT_DOUBLE_EQ(Pad::arrowPositionForAnchor(QRect(0, 0, 40, 20), true, 200), 0.1);
    EXPECT_DOUBLE_EQ(Pad::arrowPositionForAnchor(QRect(250, 10, 30, 20), true, 200), 1.325);
    EXPECT_DOUBLE_EQ(Pad::arrowPositionForAnchor(QRect(0, 0, 40, 20), false, 200), 0);

    const QRect screen(0, 0, 1280, 1024);
    const QSize size(212, 300);
    struct Row {
        const char* what;
        QRect anchor;
        QRect screen;
        qint64 mask;
        double position;
        QPoint origin;
    };
    // Left is the anchor's centre minus position times width: 115 - 0 is 115, and 115 - 0.5 * 212
    // is 9. Below, the top is the anchor's bottom, 100 + 20; above, it is 700 - 300. At 900 the
    // pad would end at 1220, past 1024, so mask 5, which allows both sides, flips it to 600, while
    // mask 1 allows no flip and pushes it to 1024 - 300 = 724. Above an anchor at 100 it would
    // start at -200 and is pushed to 0.
    for (const Row& row : {
             Row{"below, its left edge under the anchor's centre", QRect(100, 100, 30, 20), screen, 1, 0,
                 QPoint(115, 120)},
             Row{"below, centred", QRect(100, 100, 30, 20), screen, 1, 0.5, QPoint(9, 120)},
             Row{"above", QRect(100, 700, 30, 20), screen, 4, 0.5, QPoint(9, 400)},
             Row{"either side, no room below: above", QRect(100, 900, 30, 20), screen, 5, 0, QPoint(115, 600)},
             Row{"below, no room: pushed up onto the screen", QRect(100, 900, 30, 20), screen, 1, 0, QPoint(115, 724)},
             Row{"above, no room: pushed down onto the screen", QRect(100, 100, 30, 20), screen, 4, 0, QPoint(115, 0)},
             Row{"no screen known: against the anchor", QRect(100, 900, 30, 20), QRect(), 1, 0, QPoint(115, 920)},
         }) {
        EXPECT_EQ(Pad::frameForAnchor(row.anchor, size, row.screen, row.mask, row.position).topLeft(), row.origin)
            << row.what;
    }
}

TEST_F(DialPadTest, ThePadOpensAsABorderlessPanelAgainstItsAnchor) {
    anchor->move(100, 100);
    open(1, 0, &delegate);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(pad->windowFlags().testFlag(Qt::FramelessWindowHint)) << "no title bar of its own";
    EXPECT_TRUE(pad->isWindow());
    EXPECT_EQ(pad->accessibleName(), QStringLiteral("Dial pad"));
    EXPECT_EQ(pad->geometry().top(), anchor->mapToGlobal(QPoint(0, anchor->height())).y()) << "right under it";
    pad->hideDialPad();
    // The anchor moves down so that there is room above it; too near the top the pad would be
    // pushed back over the anchor. There is no call here, so the pad falls back to dialling, yet
    // it still opens above: the side comes from the type and not from the mode.
    anchor->move(100, 400);
    open(3, 1, &delegate);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge that
    // touches the anchor.
    EXPECT_EQ(pad->geometry().bottom() + 1, anchor->mapToGlobal(QPoint(0, 0)).y()) << "the call stack's opens above";
}

TEST_F(DialPadTest, APressOutsideThePadClosesItButNotOnItsAnchor) {
    QWidget elsewhere;
    elsewhere.setGeometry(700, 500, 100, 100);
    elsewhere.show();
    open(1, 0, &delegate);
    // If the pad closed on this press, an anchor that toggles it on a click would find it closed
    // and open it straight away again.
    QTest::mouseClick(anchor.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(pad->isVisible()) << "the anchor toggles the pad itself";
    QTest::mouseClick(pad->keyButton(0), Qt::LeftButton);
    EXPECT_TRUE(pad->isVisible());
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    EXPECT_FALSE(pad->isVisible());
    open(1, 0, &delegate);
    QTest::keyClick(pad->textField(), Qt::Key_Escape);
    EXPECT_FALSE(pad->isVisible()) << "Escape closes it too";
}

// The dialing bar's video and audio buttons explain themselves, through the custom
// tooltip, only while the modes that turn them off hold: video in desk-phone or
// other-phone mode, audio in desk-phone mode without a connected desk phone.
TEST(DialPadTooltipTest, TheCallButtonsExplainThemselvesOnlyInTheModesThatTurnThemOff) {
    struct Shown final : VQX3TooltipPresenter {
        void showTooltipForView(QWidget*, const QRectF&, const QString& message, double) override { *last = message; }
        void cancelCurrentTooltip() override { last->clear(); }
        double tooltipMaxWidth() const override { return 0; }
        void setTooltipMaxWidth(double) override {}
        bool isTooltipShown() const override { return !last->isEmpty(); }
        QString shownMessage() const override { return *last; }
        std::shared_ptr<QString> last;
    };
    auto last = std::make_shared<QString>();
    // The factory is set before the view is built, so that the view's presenters are made by it.
    // It holds its own reference to the string.
    VQX3TooltipPresenter::setFactory([last] {
        auto made = std::make_shared<Shown>();
        made->last = last;
        return made;
    });
    // Answers the view's questions with fixed values except for the three modes, which the cases
    // switch. It is declared before the view that keeps a pointer to it, so it is destroyed after
    // the view.
    struct Modes final : VQX3DialPadViewDelegate {
        void addPeer(const QString&) override {}
        bool canMakeAudioCall() const override { return true; }
        bool canAddToCall() const override { return false; }
        bool canSendDTMF() const override { return false; }
        void audioCall() override {}
        void videoCall() override {}
        void transferCall(const QString&) override {}
        void dialPadDidSelectDialButton(int) override {}
        bool isSharedControlEnabled() const override { return shared; }
        bool isSharedControlConnectedToEndpoint() const override { return connected; }
        bool isOtherPhoneActivated() const override { return otherPhone; }
        QList<VQX3ContactPtr> draggedContacts() const override { return {}; }
        bool shared = false;
        bool connected = false;
        bool otherPhone = false;
    } modes;
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    VQX3DialPadView view(session->sharedAudioFeatureManager(), session->sharedVideoFeatureManager(), &modes);
    const QString video = QStringLiteral("Video is disabled in the current mode");
    const QString audio = QStringLiteral("Desk phone is not available, switch to computer mode to enable calling");
    struct Case {
        bool shared, connected, otherPhone;
        QString videoTip, audioTip;
    };
    // The second and third rows differ only in the connection: a connected desk phone makes audio
    // available again, while video stays off as long as the desk phone is in use.
    const Case cases[] = {
        {false, false, false, {}, {}},
        {true, false, false, video, audio},
        {true, true, false, video, {}},
        {false, false, true, video, {}},
    };
    // Sends an enter and a leave event and returns what was shown in between. The string is
    // cleared first, so that a message from the button before cannot count for this one, and
    // copied before the leave event empties it.
    const auto pointAt = [&](QWidget* button) {
        last->clear();
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        const QString shown = *last;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        EXPECT_TRUE(last->isEmpty()) << "leaving takes it away";
        return shown;
    };
    for (const Case& c : cases) {
        // The modes change under a view that already exists and nothing tells it so, which means
        // it has to ask its delegate each time the pointer enters.
        modes.shared = c.shared;
        modes.connected = c.connected;
        modes.otherPhone = c.otherPhone;
        EXPECT_EQ(pointAt(view.dialingBar()->videoCallButton()), c.videoTip) << c.shared << c.connected << c.otherPhone;
        EXPECT_EQ(pointAt(view.dialingBar()->audioCallButton()), c.audioTip) << c.shared << c.connected << c.otherPhone;
    }
    VQX3TooltipPresenter::setFactory({});
}

} // namespace

// Contacts dragged onto the pad veil it while they are over it; dropped, each puts its
// phone number into the field and the last one stays; a drop without dragged contacts
// is refused.
TEST(DialPadDropTest, DroppedContactsLeaveTheLastOnesNumberInTheField) {
    // The test keeps this manager and also makes it the default container's one. That is the link
    // between the two sides: contacts set on it here are what the pad finds when something is
    // dropped. It has to be in place before the pad is built.
    auto contacts = std::make_shared<VQX3ContactsManager>();
    VQX3Container::containerWithAssemblies({std::make_shared<TestSupport::ComponentAssembly<VQX3ContactsManager>>(
                                               QStringLiteral("contactsManager"), contacts)})
        ->makeDefault();
    const auto person = [](const QString& first, const QString& number) {
        auto editable = std::make_shared<KXEditableContact>();
        editable->setFirstName(first);
        // An empty number adds no phone entry at all, so such a contact has an empty list and not
        // a blank number.
        if (!number.isEmpty()) {
            editable->phoneNumbers().append({number, KXContactPhoneNumberType::Work, true, true});
        }
        return VQX3Contact::create(editable);
    };
    QWidget anchor;
    anchor.show();
    auto* pad = new VQX3DialPadWindowController(TestSupport::defaultContainerMainWindowSession(), &anchor);
    pad->show();
    QWidget* target = pad->dialPadView(); // the pad's content takes the drop
    QMimeData data;
    // The type marks the drag as contacts. The bytes carry no numbers; the contacts themselves
    // come from the manager.
    data.setData(VQX3DraggedContactsPasteboardType, QByteArray("drag image"));
    // Plays one whole drag, entering and then dropping, and returns whether the drop was accepted.
    // Drop events start out ignored in Qt, so an accepted one was taken by a handler on purpose.
    // Entering is accepted even when the list is empty, as in the last use below; the refusal
    // comes with the drop.
    const auto drop = [&](const QList<VQX3ContactPtr>& dragged) {
        contacts->setDraggedContacts(dragged);
        QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(pad->isDropOverlayShown());
        QDropEvent dropped(QPointF(target->rect().center()), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        EXPECT_FALSE(pad->isDropOverlayShown());
        return dropped.isAccepted();
    };
    EXPECT_TRUE(drop({person(QStringLiteral("Bob"), QStringLiteral("+1 555 0102")),
                      person(QStringLiteral("Carol"), QStringLiteral("1003"))}));
    // Bob's number was put in first and Carol's replaced it; the two are not joined.
    EXPECT_EQ(pad->textField()->text(), QStringLiteral("1003"));
    // A phone address without a digit is taken as it stands, and is no address to call.
    EXPECT_TRUE(drop({person(QStringLiteral("Desk"), QStringLiteral("reception"))}));
    EXPECT_EQ(pad->textField()->text(), QStringLiteral("reception"));
    EXPECT_FALSE(pad->callButton()->isEnabled());
    EXPECT_FALSE(pad->transferButton()->isEnabled());
    EXPECT_TRUE(drop({person(QStringLiteral("Nora"), QString())}));
    EXPECT_TRUE(pad->textField()->text().isEmpty()) << "a contact without a phone leaves the field empty";
    // The contact before left the field empty, so a number is put in to tell a refused drop, which
    // leaves the field alone, from one that clears it.
    pad->textField()->setText(QStringLiteral("42"));
    EXPECT_FALSE(drop({})) << "no dragged contacts";
    EXPECT_EQ(pad->textField()->text(), QStringLiteral("42"));

    // Something else dragged over the pad is not taken.
    QMimeData text;
    text.setText(QStringLiteral("1234"));
    QDragEnterEvent other(target->rect().center(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &other);
    EXPECT_FALSE(other.isAccepted());
    // The pad goes while its anchor and the container still exist; the default container is reset
    // last, so later tests do not find this manager.
    delete pad;
    VQX3Container::resetDefaultContainer();
}
