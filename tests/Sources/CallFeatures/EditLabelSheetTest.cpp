/*
 * Checks the sheet in which a label is typed: the length limit, refused characters, the owner's
 * own validation, the text sent back, and the dimming of the window it opens over. LabelOwner
 * stands in for the labelled object; the sheet reads its texts, limit and validation from it and
 * returns an accepted label through updateFeatureItemWithTitle(). VQX3EditLabelHelper opens the
 * sheet, which goes away by itself after it closes, so the tests that wait for its end hold it in
 * a QPointer and run events until that is null. The fixture's main window is the usual host and
 * counts its open dimming requests.
 */
#include "CallFeaturesFixture.h"

#include "support/TestSupport.h"

#include "Sources/CallFeatures/VQX3EditLabelViewController.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// An object with a label, as the other-phone entries and the contact groups are.
struct LabelOwner : VQX3EditLabelDelegate {
    QString currentTitle;
    QString currentSubtitle;
    bool subtitleEditable = false;
    // No value means that the owner sets no limit; otherPhone() sets 255.
    std::optional<int> limit;
    QString caption;
    QString confirm;
    QString cancel;
    // While this is empty, validateTitle() accepts every title. When set, it returns false to
    // refuse one and may fill in a message for the header.
    std::function<bool(const QString&, QString&)> validation;
    // One title and subtitle pair for each label sent, so an empty list proves that nothing was.
    QList<QStringList> results;

    QString title() const override { return currentTitle; }
    QString titleForEditSheet() const override { return QStringLiteral("Add a Label"); }
    QString subtitle() const override { return currentSubtitle; }
    bool isSubtitleEditable() const override { return subtitleEditable; }
    std::optional<int> titleCharactersLimit() const override { return limit; }
    void updateFeatureItemWithTitle(const QString& title, const QString& subtitle) override {
        results << QStringList{title, subtitle};
    }
    QString titleLabelText() const override { return caption; }
    QString confirmButtonText() const override { return confirm; }
    QString cancelButtonText() const override { return cancel; }
    bool validateTitle(const QString& title, QString& errorMessage) override {
        return validation ? validation(title, errorMessage) : true;
    }
};

void grabLabelSheet(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// What the header shows: the sheet's title, or the warning line in its place.
QString shownHeader(const VQX3EditLabelViewController& sheet) {
    // isHidden() tells whether the line itself was hidden, whatever the state of the window around
    // it.
    return sheet.sheetTitleTextField()->isHidden() ? sheet.headerTitleTextField()->text()
                                                   : sheet.sheetTitleTextField()->text();
}

} // namespace

class EditLabelSheetTest : public CallFeaturesTest {
protected:
    void SetUp() override {
        // Must come first, since the base class creates mainWindow.
        CallFeaturesTest::SetUp();
        mainWindow->resize(400, 300);
        mainWindow->show();
    }
    std::shared_ptr<LabelOwner> otherPhone() {
        auto owner = std::make_shared<LabelOwner>();
        owner->currentTitle = QStringLiteral("");
        owner->limit = 255;
        return owner;
    }
};

TEST_F(EditLabelSheetTest, AnOtherPhoneLabelIsTypedWithinTheLimitAndSent) {
    auto owner = otherPhone();
    QPointer<VQX3EditLabelViewController> sheet = VQX3EditLabelHelper::editLabelForItem(owner, mainWindow.get());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->objectName(), VQX3EditLabelWindowIdentifier) << "not the main window's identifier";
    // Its window: borderless, modal to the main window, with the sheet's identifier and
    // the typing.
    VQX3WindowWithViewController* window = sheet->sheetWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->viewController(), sheet.data());
    EXPECT_EQ(window->objectName(), VQX3EditLabelWindowIdentifier);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->parentWidget(), mainWindow.get());
    // Focus can only be checked once the sheet's window is active, and the activation arrives
    // later as an event.
    ASSERT_TRUE(TestSupport::runUntil([&] { return QApplication::activeWindow() == window; }));
    EXPECT_EQ(QApplication::focusWidget(), sheet->labelTextView()) << "the typing starts in the label";
    EXPECT_TRUE(sheet->numberTextView()->isHidden());
    // The owner gives no button text here, so the sheet uses its own "Ok".
    EXPECT_EQ(sheet->okButton()->buttonTitle(), QStringLiteral("Ok"));
    EXPECT_FALSE(sheet->okButton()->isEnabled()) << "nothing typed yet";

    QTest::keyClicks(sheet->labelTextView(), QStringLiteral("L"));
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    // The button follows every change of the text, so it goes off again when the field is emptied.
    QTest::keyClick(sheet->labelTextView(), Qt::Key_Backspace);
    EXPECT_FALSE(sheet->okButton()->isEnabled());

    // The limit counts UTF-16 code units: 128 emoji are 256 units.
    QString emoji;
    for (int i = 0; i < 128; ++i) {
        // Each emoji takes two units, a surrogate pair, in a QString. The total of 256 is one over
        // the limit of 255, while a count of the 128 visible characters would let the text pass.
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    }
    sheet->labelTextView()->setText(emoji);
    EXPECT_EQ(sheet->headerAlertText(), QStringLiteral("Your label exceeds the maximum characters allowed."));
    EXPECT_EQ(shownHeader(*sheet), sheet->headerAlertText()) << "the warning line takes the title's place";
    EXPECT_TRUE(sheet->sheetTitleTextField()->isHidden());
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    grabLabelSheet(sheet, QStringLiteral("edit-label-sheet-limit"));
    // Exactly 255 units are still allowed: the warning goes away and the button comes back.
    sheet->labelTextView()->setText(QString(255, QLatin1Char('x')));
    EXPECT_TRUE(sheet->headerAlertText().isNull());
    EXPECT_EQ(shownHeader(*sheet), QStringLiteral("Add a Label"));
    EXPECT_TRUE(sheet->headerAlertView()->isHidden());
    EXPECT_TRUE(sheet->okButton()->isEnabled());

    // Control characters are refused as a whole, typed or pasted.
    sheet->labelTextView()->setText(QStringLiteral("Desk phone"));
    // The tab makes the sheet refuse the whole insertion, so the harmless x is not taken over
    // either.
    sheet->labelTextView()->insert(QStringLiteral("\tx"));
    // U+200E is the invisible left-to-right mark, a format character and not a control code like
    // the tab; it is refused as well.
    sheet->labelTextView()->insert(QString(QChar(0x200E)));
    EXPECT_EQ(sheet->labelTextView()->text(), QStringLiteral("Desk phone"));
    grabLabelSheet(sheet, QStringLiteral("edit-label-sheet"));
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    ASSERT_EQ(owner->results.size(), 1);
    // The label arrives with an empty subtitle, as the owner's subtitle is empty and cannot be
    // edited.
    EXPECT_EQ(owner->results.first(), (QStringList{QStringLiteral("Desk phone"), QString()}));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; })) << "the sheet closes itself";
}

TEST_F(EditLabelSheetTest, ABlankLabelSendsNothingAndCloses) {
    auto owner = otherPhone();
    owner->currentTitle = QStringLiteral("Mobile");
    QPointer<VQX3EditLabelViewController> sheet = VQX3EditLabelHelper::editLabelForItem(owner, mainWindow.get());
    ASSERT_TRUE(sheet);
    sheet->labelTextView()->setText(QStringLiteral("   "));
    // The button only looks for an empty field; that the label is blank is noticed when OK is
    // clicked.
    ASSERT_TRUE(sheet->okButton()->isEnabled()) << "blanks are not empty";
    QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
    EXPECT_TRUE(owner->results.isEmpty());
    // Right after the click the sheet may be gone or may still exist with the old label back in
    // its field; both are accepted.
    EXPECT_TRUE(!sheet || sheet->labelTextView()->text() == QStringLiteral("Mobile"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
}

TEST_F(EditLabelSheetTest, TheDelegatesValidationDecidesBeforeTheLimit) {
    struct Case {
        const char* name;
        QString message;
        QString header;
    };
    const QList<Case> cases{
        {"refused with a message", QStringLiteral("A group of that name exists."),
         QStringLiteral("A group of that name exists.")},
        {"refused without a message", QString(), QStringLiteral("Add a Label")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = otherPhone();
        owner->currentTitle = QStringLiteral("Team");
        // With a limit of 5, "Friends and family" (18 characters) breaks both rules. The header
        // shows which one was applied: it has the owner's message, or the plain title if there was
        // none, but never the limit warning.
        owner->limit = 5;
        owner->validation = [&](const QString& title, QString& message) {
            if (title.startsWith(QLatin1Char('F'))) {
                message = c.message;
                // Returning false disables the button even when the message is empty and the
                // header has nothing to report.
                return false;
            }
            return true;
        };
        auto* sheet = VQX3EditLabelHelper::editLabelForItem(owner, mainWindow.get());
        ASSERT_TRUE(sheet);
        sheet->labelTextView()->setText(QStringLiteral("Friends and family"));
        EXPECT_EQ(shownHeader(*sheet), c.header) << "the limit is not tested";
        EXPECT_FALSE(sheet->okButton()->isEnabled());
        if (!c.message.isEmpty()) {
            grabLabelSheet(sheet, QStringLiteral("edit-label-sheet-refused"));
        }
        // "Sales" passes validation and has exactly the 5 characters allowed, while "Support"
        // below passes validation with 7 and is stopped by the limit.
        sheet->labelTextView()->setText(QStringLiteral("Sales"));
        EXPECT_EQ(shownHeader(*sheet), QStringLiteral("Add a Label"));
        EXPECT_TRUE(sheet->okButton()->isEnabled());
        sheet->labelTextView()->setText(QStringLiteral("Support"));
        EXPECT_FALSE(sheet->okButton()->isEnabled()) << "over the limit once validation passes";
        sheet->close();
    }
}

TEST_F(EditLabelSheetTest, TheHostIsDimmedWhileTheSheetIsUpWhicheverWayItEnds) {
    // Each entry ends an open sheet in its own way. All of them have to give back the dimming,
    // including the ones that send no label.
    const QList<std::pair<const char*, std::function<void(VQX3EditLabelViewController*)>>> endings{
        {"OK",
         [](auto* sheet) {
             sheet->labelTextView()->setText(QStringLiteral("Renamed"));
             QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
         }},
        {"Cancel", [](auto* sheet) { QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton); }},
        {"Escape", [](auto* sheet) { QTest::keyClick(sheet->labelTextView(), Qt::Key_Escape); }},
        {"its window closed", [](auto* sheet) { sheet->sheetWindow()->close(); }},
        {"blank OK",
         [](auto* sheet) {
             sheet->labelTextView()->setText(QStringLiteral(" "));
             QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
         }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        for (const bool centered : {false, true}) {
            auto owner = otherPhone();
            owner->currentTitle = QStringLiteral("Group");
            owner->confirm = QStringLiteral("Rename");
            owner->cancel = QStringLiteral("keep");
            owner->caption = QStringLiteral("Group name");
            QPointer<VQX3EditLabelViewController> sheet =
                VQX3EditLabelHelper::editLabelForItem(owner, mainWindow.get(), centered, true);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->okButton()->buttonTitle(), QStringLiteral("Rename"));
            EXPECT_EQ(sheet->cancelButton()->buttonTitle(), QStringLiteral("keep")) << "used unchanged";
            EXPECT_EQ(sheet->labelTextView()->accessibleName(), QStringLiteral("Group name"));
            // One request is open while the sheet is up; a second sheet in the next round must
            // again find the count at zero.
            EXPECT_EQ(mainWindow->shadeRequestCount(), 1);
            end(sheet);
            // Checked before waiting for the sheet to be destroyed, so the dimming has to end with
            // the closing and not with the deletion.
            EXPECT_EQ(mainWindow->shadeRequestCount(), 0);
            EXPECT_TRUE(TestSupport::runUntil([&] { return !sheet; }));
        }
    }

    // Over a window already dimmed the other dimming stays; over another kind of
    // window nothing is dimmed.
    mainWindow->requestShadeView();
    auto* sheet = VQX3EditLabelHelper::editLabelForItem(otherPhone(), mainWindow.get(), true, true);
    // The test's own request and the sheet's make 2. Rejecting the sheet takes back one, and
    // dismissShadeView() below removes the last.
    EXPECT_EQ(mainWindow->shadeRequestCount(), 2);
    sheet->reject();
    EXPECT_EQ(mainWindow->shadeRequestCount(), 1);
    mainWindow->dismissShadeView();
    QWidget plain;
    plain.show();
    // The host is a bare QWidget and not a VQX3BaseWindow, so the sheet still opens but the main
    // window's count stays at 0.
    auto* plainSheet = VQX3EditLabelHelper::editLabelForItem(otherPhone(), &plain, true, true);
    ASSERT_TRUE(plainSheet);
    EXPECT_EQ(mainWindow->shadeRequestCount(), 0);
    plainSheet->reject();
}
