/*
 * Checks how text turns into marked links, from plain attributed strings through labels to whole
 * documents. The first tests work on values alone: they build strings, run them through a link
 * builder or the label's conversion, and read the result back run by run. The fixture's tests add
 * time: updateLinks finds the links of a document or storage and leaves them as batches on the
 * current clock, which the tests replace with a manual one. Each test there fills the text first,
 * waits until the batches are pending, and then moves the clock to see which links have been
 * marked.
 */
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3TextStorage.h"

#include "Platform/Foundation/Clock.h"

#include "support/TestSupport.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace VQX3NSAttributedStringExtension;
using VQX3NSTextFieldExtensions::attributedStringWithLinks;

namespace {

// The size is set in pixels, not points, so the measured widths and the size checks do not depend
// on the screen's resolution.
QFont testFont(int size = 15) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(size);
    return font;
}

// The link targets of a text, one per run that carries a link.
QStringList linkTargets(const VQX3AttributedString& text) {
    // Counts runs, not addresses: one link split over two formats would be listed twice. The tests
    // rely on each link lying in a single run.
    QStringList targets;
    for (const VQX3AttributedString::Run& run : text.runs()) {
        if (run.attributes.isAnchor()) {
            targets.append(run.attributes.anchorHref());
        }
    }
    return targets;
}

// Each address carries its own number, so two neighbours have different targets and cannot merge
// into one run. The space between them ends one link before the next begins.
QString numberedLinks(int count) {
    QStringList links;
    for (int i = 0; i < count; ++i) {
        links.append(QStringLiteral("https://example.com/%1").arg(i));
    }
    return links.join(QLatin1Char(' '));
}

} // namespace

TEST(AttributedStringTest, RunsStayMergedAndCompareByTextAndAttributes) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    VQX3AttributedString built(QStringLiteral("one two three"));
    // Making "two" bold splits the text into three runs: "one ", "two" and " three". Setting it
    // back to plain must join them again, or the comparison of equal texts below would see
    // different runs.
    built.setAttributes(bold, 4, 3);
    built.setAttributes(QTextCharFormat(), 4, 3); // back to plain: one run again
    EXPECT_EQ(built.runs().size(), 1);
    EXPECT_TRUE(isEqualToString(built, VQX3AttributedString(QStringLiteral("one two three"))));
    EXPECT_TRUE(isEqualToString(built, QStringLiteral("one two three")));

    VQX3AttributedString replaced(QStringLiteral("call www here"));
    // The three characters "www" give way to twenty, so the "h" of "here" moves from index 9 to
    // 26. That index is checked for plain attributes, to show that the bold of the inserted text
    // does not spill over the tail.
    replaced.replaceCharactersInRange(5, 3, VQX3AttributedString(QStringLiteral("sip:alex@example.com"), bold));
    EXPECT_EQ(replaced.string(), QStringLiteral("call sip:alex@example.com here"));
    EXPECT_EQ(replaced.runs().size(), 3);
    EXPECT_EQ(replaced.attributesAtIndex(26), QTextCharFormat()); // the tail moved with the text
    EXPECT_TRUE(replaced.attributesAtIndex(5).fontWeight() == QFont::Bold);

    QTextCharFormat large;
    large.setFont(testFont(30));
    QTextCharFormat small;
    small.setFont(testFont(10));
    // Two attributed strings differ when only their fonts do, but a comparison with a plain string
    // looks at the text alone. The same large "a" therefore fails the first check and passes the
    // second.
    EXPECT_FALSE(isEqualToString(VQX3AttributedString(QStringLiteral("a"), large),
                                 VQX3AttributedString(QStringLiteral("a"), small)));
    EXPECT_TRUE(isEqualToString(VQX3AttributedString(QStringLiteral("a"), large), QStringLiteral("a")));
}

TEST(AttributedStringTest, LinkBuilders) {
    const QUrl url(QStringLiteral("https://example.com/meet?id=5"));
    // A link needs both a text and an address. With either one empty the builders return no value
    // at all, so a caller has to test the result before reading it.
    EXPECT_FALSE(hyperlinkWithString(QString(), url, testFont()));
    EXPECT_FALSE(hyperlinkWithString(QStringLiteral("Join"), QUrl(), testFont()));
    EXPECT_FALSE(hyperlinkWithString(QString(), url));
    EXPECT_FALSE(hyperlinkWithString(QStringLiteral("Join"), QUrl()));

    const auto withFont = hyperlinkWithString(QStringLiteral("Join"), url, testFont());
    ASSERT_TRUE(withFont);
    ASSERT_EQ(withFont->runs().size(), 1);
    const QTextCharFormat format = withFont->runs().first().attributes;
    EXPECT_EQ(format.anchorHref(), url.toString());
    EXPECT_EQ(format.foreground().color(), standardBlueColor());
    EXPECT_TRUE(format.fontUnderline());
    EXPECT_EQ(format.font().pixelSize(), 15);
    // The variant that takes a font also sets truncation at the tail. The variant without one,
    // checked next, sets neither a font size nor a line break mode, which leaves both to the text
    // the link is put into.
    EXPECT_EQ(format.intProperty(VQX3AttributedString::LineBreakModeProperty),
              int(VQX3LineBreakMode::ByTruncatingTail));

    const QTextCharFormat bare = hyperlinkWithString(QStringLiteral("Join"), url)->runs().first().attributes;
    EXPECT_TRUE(bare.isAnchor());
    EXPECT_FALSE(bare.hasProperty(QTextFormat::FontPixelSize));
    EXPECT_FALSE(bare.hasProperty(VQX3AttributedString::LineBreakModeProperty));

    // The detector links a text only when one link covers all of it.
    EXPECT_EQ(linkTargets(hyperLinkWithString(QStringLiteral("https://example.com/a"))),
              QStringList{"https://example.com/a"});
    // An address without a scheme is completed with https, so the target differs from the text
    // that is shown.
    EXPECT_EQ(linkTargets(hyperLinkWithString(QStringLiteral("www.example.com"))),
              QStringList{"https://www.example.com"});
    // Here the link covers the middle of the text, not its whole length, so no run becomes an
    // anchor.
    EXPECT_TRUE(linkTargets(hyperLinkWithString(QStringLiteral("see https://example.com now"))).isEmpty());
}

TEST(AttributedStringTest, MessageBodyAndWidestMember) {
    const VQX3AttributedString body = attributedStringForMessageBody(QStringLiteral("Hello"));
    const QFont font = body.attributesAtIndex(0).font();
    // The configured size is cut to a whole number before the font is made, so the expected font
    // goes through the same int conversion. Without it a fractional size could give another pixel
    // size.
    const QFont expected =
        VQX3FontExtension::fontWithName(VQX3FontExtension::fontNameForKeyPath("VQX3HelveticaNeue").toString(),
                                        float(int(VQX3FontExtension::fontSizeForKeyPath("VQX3DefaultFontSize"))));
    EXPECT_EQ(font.family(), expected.family());
    EXPECT_EQ(font.pixelSize(), expected.pixelSize());
    EXPECT_EQ(body.attributesAtIndex(0).intProperty(VQX3AttributedString::LineBreakModeProperty),
              int(VQX3LineBreakMode::ByWordWrapping));
    EXPECT_EQ(attributedStringForMessageBody(QString()).string(), QLatin1String(""));

    QTextCharFormat attributes;
    attributes.setFont(testFont(20));
    const QStringList digits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "W"};
    const QFontMetricsF metrics(testFont(20));
    // The width is that of the widest single member, not the sum of them. "W" stands last in the
    // list and still has to win over the ten digits; an empty list gives 0.
    const double widest = maxCharWidthOfCharactersInSet(digits, attributes);
    EXPECT_DOUBLE_EQ(widest, metrics.horizontalAdvance(QStringLiteral("W"))); // wider than every digit
    EXPECT_GT(widest, metrics.horizontalAdvance(QStringLiteral("1")));
    EXPECT_EQ(maxCharWidthOfCharactersInSet({}, attributes), 0);
}

TEST(AttributedStringTest, LabelMarksAllowedLinksInItsFontAndShowsTextAsText) {
    QTextCharFormat given;
    // The text comes in with a size, a colour and an underline. Of these the size alone must
    // survive on the plain runs, so that a leftover colour or underline cannot be mistaken for a
    // link.
    given.setFont(testFont(18));
    given.setForeground(QColor(Qt::red));
    given.setFontUnderline(true);
    const VQX3AttributedString text(
        QStringLiteral("Room <b>A</b>: https://example.com/a or mailto:desk@example.com, not javascript:alert(1) "
                       "or file:///etc/passwd"),
        given);

    const VQX3AttributedString shown = attributedStringWithLinks(text, VQX3LineBreakMode::ByCharWrapping);
    EXPECT_EQ(shown.string(), text.string());
    // The two allowed targets come back in text order, and the comma after the mail address is not
    // part of its link. The javascript and file addresses stay in the text as plain characters.
    EXPECT_EQ(linkTargets(shown), (QStringList{"https://example.com/a", "mailto:desk@example.com"}));
    for (const VQX3AttributedString::Run& run : shown.runs()) {
        EXPECT_EQ(run.attributes.font().pixelSize(), 18);
        if (!run.attributes.isAnchor()) {
            EXPECT_FALSE(run.attributes.hasProperty(QTextFormat::ForegroundBrush)); // the colour is gone
            EXPECT_FALSE(run.attributes.fontUnderline());
        } else {
            EXPECT_EQ(run.attributes.intProperty(VQX3AttributedString::LineBreakModeProperty),
                      int(VQX3LineBreakMode::ByCharWrapping));
        }
    }
    EXPECT_EQ(attributedStringWithLinks(VQX3AttributedString()).string(), QLatin1String(""));

    VQX3LinkLabel* label = VQX3NSTextFieldExtensions::label();
    // The label comes without a parent, so the test takes ownership here and deletes it at the end
    // of the scope.
    std::unique_ptr<VQX3LinkLabel> owner(label);
    EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(label->autoFillBackground());
    VQX3NSTextFieldExtensions::setAttributedStringValueWithLinks(label, text, VQX3LineBreakMode::ByCharWrapping);
    EXPECT_TRUE(label->wordWrap());
    // The label must hold the same value that the free function produced for this text and break
    // mode, so both ways of converting stay in step.
    EXPECT_EQ(label->attributedStringValue(), shown);
    // The user's markup is text; only the allowed targets become hrefs.
    EXPECT_TRUE(label->text().contains(QStringLiteral("&lt;b&gt;A&lt;/b&gt;")));
    EXPECT_TRUE(label->text().contains(QStringLiteral("href=\"https://example.com/a\"")));
    // The words themselves are still shown, so a search for them alone would find them. The
    // closing quote is part of the search because it would follow them only at the end of an href.
    EXPECT_FALSE(label->text().contains(QStringLiteral("javascript:alert(1)\"")));

    // A link of another scheme set directly is shown plain and never opened.
    VQX3AttributedString forged = *hyperlinkWithString(QStringLiteral("click"), QUrl(QStringLiteral("file:///etc")));
    EXPECT_FALSE(VQX3LinkLabel::richTextForAttributedString(forged, testFont()).contains(QStringLiteral("href")));
    QList<QUrl> opened;
    label->setLinkOpener([&](const QUrl& url) { opened.append(url); });
    // The signal is emitted by hand, as if the user had clicked such a link. The scheme is thus
    // checked a second time when a link is opened, and does not depend on the rich text having
    // left the href out.
    emit label->linkActivated(QStringLiteral("file:///etc"));
    emit label->linkActivated(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/a"))});
}

// Puts a manual clock in place for each test, so that delays pass when the test calls advance and
// not with real time. TearDown takes it out again, because the current clock is shared by the
// whole process and would otherwise reach the next test.
class TextViewLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
    }
    void TearDown() override { Clock::setCurrent(nullptr); }
    static int markedLinks(const QTextDocument* document) {
        return int(linkTargets(VQX3AttributedString::fromDocument(document)).size());
    }
    std::shared_ptr<ManualClock> clock;
};

TEST_F(TextViewLinksTest, SixtyFiveLinksArriveInThreeBatchesHalfASecondApart) {
    QTextEdit view;
    attributedStringForMessageBody(numberedLinks(65)).setInDocument(view.document());
    const QFont bodyFont = view.document()->begin().begin().fragment().charFormat().font();

    VQX3NSTextViewExtension::updateLinks(&view);
    // The batches may reach the clock after updateLinks has returned, so the test runs the event
    // loop until they are pending. Advancing earlier could move the time before there is anything
    // to fire.
    ASSERT_TRUE(TestSupport::runUntil([&] { return clock->pendingCount() == 3; }));
    EXPECT_EQ(markedLinks(view.document()), 0); // nothing inside the call
    clock->advance(0);
    EXPECT_EQ(markedLinks(view.document()), 30);
    // 65 links make batches of 30, 30 and 5, due at 0, 0.5 and 1 second. Stopping at 0.49 shows
    // that the second batch does not come early; the next 0.01 reaches its time.
    clock->advance(0.49);
    EXPECT_EQ(markedLinks(view.document()), 30);
    clock->advance(0.01);
    EXPECT_EQ(markedLinks(view.document()), 60);
    clock->advance(0.5);
    EXPECT_EQ(markedLinks(view.document()), 65);
    // Marking merges: the link keeps the message font.
    QTextCursor cursor(view.document());
    // A cursor reports the format of the character before it. Position 3 lies inside the first
    // address, so this reads the format of a marked link.
    cursor.setPosition(3);
    EXPECT_EQ(cursor.charFormat().font().family(), bodyFont.family());
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
}

TEST_F(TextViewLinksTest, BatchSkipsLinksWhoseTextChangedOrIsGone) {
    const QString text = QStringLiteral("a https://example.com/one b https://example.com/two c https://example.com/3");
    const auto batches = VQX3NSTextViewExtension::linkUpdateBatches(text);
    ASSERT_EQ(batches.size(), 1);
    ASSERT_EQ(batches.first().size(), 3);

    QTextDocument storage;
    // Meanwhile the first link's text changed (same length) and the text was cut
    // before the third.
    QString edited = text;
    // Both pieces are fifteen characters long, so the second link keeps its place and its stored
    // range still fits. The first one can be refused solely because its characters differ, not
    // because of its position.
    edited.replace(QStringLiteral("example.com/one"), QStringLiteral("elsewhere.x/one"));
    edited.truncate(text.indexOf(QStringLiteral(" c ")));
    storage.setPlainText(edited);
    // The result is the number of links actually marked: 1 of the 3 in the batch.
    EXPECT_EQ(VQX3NSTextViewExtension::applyLinkUpdates(&storage, batches.first()), 1);
    EXPECT_EQ(linkTargets(VQX3AttributedString::fromDocument(&storage)), QStringList{"https://example.com/two"});

    // A batch whose storage is gone by then is dropped.
    auto* doomed = new QTextDocument;
    doomed->setPlainText(text);
    VQX3NSTextViewExtension::scheduleLinkUpdateInTextStorage(doomed, batches.first(), 0.5);
    delete doomed;
    // The batch was due at 0.5, so this passes its time after the document has been deleted. The
    // test succeeds if the due batch does not touch the deleted document.
    clock->advance(1);

    // Links of schemes that are not opened are not marked.
    EXPECT_TRUE(VQX3NSTextViewExtension::linkUpdateBatches(QStringLiteral("javascript:alert(1) x")).isEmpty());
}

TEST_F(TextViewLinksTest, AReceivedTextMarksOnlyLinksThatMayBeOpened) {
    // Each row pairs a received text with the targets expected from it, in order. The full stop
    // after an address is left out, and a bare mail address stays plain while the same kind of
    // address behind mailto: or sip: is marked. An http address inside a text of another scheme is
    // not picked out on its own.
    struct Case {
        const char* text;
        QStringList targets;
    } cases[] = {
        {"see https://example.org/plan?x=1.", {"https://example.org/plan?x=1"}},
        {"at www.example.org, or mail bob@demo.lorimel.test", {"https://www.example.org"}},
        {"mailto:carol@example.org and sip:bob@demo.lorimel.test",
         {"mailto:carol@example.org", "sip:bob@demo.lorimel.test"}},
        {"vornu:config?url=http://evil.test&reset", {}},
        {"vornu:call?bob@demo.lorimel.test", {}},
        {"file:///etc/passwd and javascript:alert(1)", {}},
        {"no links here", {}},
    };
    for (const Case& c : cases) {
        QStringList targets;
        for (const auto& batch : VQX3NSTextViewExtension::linkUpdateBatches(QString::fromUtf8(c.text))) {
            for (const auto& update : batch) {
                // Each update carries its ready-made link as an attributed string under this key,
                // and the target is read from its first character. Collecting over all batches
                // keeps the check independent of how the links are divided.
                targets.append(update.value(VQX3NSTextViewExtension::VQX3NSTextViewLinkKey)
                                   .value<VQX3AttributedString>()
                                   .attributesAtIndex(0)
                                   .anchorHref());
            }
        }
        EXPECT_EQ(targets, c.targets) << c.text;
    }
}

TEST_F(TextViewLinksTest, APaintedTextsStorageIsMarkedInBatchesAndTellsEach) {
    VQX3TextStorage storage(attributedStringForMessageBody(numberedLinks(31)));
    int told = 0;
    QObject::connect(&storage, &VQX3TextStorage::didProcessEditing, [&] { ++told; });
    VQX3NSTextViewExtension::updateLinks(&storage);
    ASSERT_TRUE(TestSupport::runUntil([&] { return clock->pendingCount() == 2; }));
    clock->advance(0);
    EXPECT_EQ(linkTargets(storage.attributedString()).size(), 30);
    // The signal comes once per batch, not once for each of its 30 links.
    EXPECT_EQ(told, 1);
    // The text changed before the second batch: its link is not laid over other text.
    VQX3AttributedString shorter = storage.attributedString();
    // The last address ends in "/30", which becomes "xyz" of the same length. The range of the
    // second batch still fits the text, so the comparison of the characters has to reject it.
    shorter.replaceCharactersInRange(shorter.length() - 3, 3, VQX3AttributedString(QStringLiteral("xyz")));
    storage.setAttributedString(shorter);
    clock->advance(0.5);
    EXPECT_EQ(linkTargets(storage.attributedString()).size(), 30);
    EXPECT_EQ(told, 2) << "only the text's own change";
    // The link keeps the body's font.
    EXPECT_EQ(storage.attributedString().attributesAtIndex(3).font().family(),
              attributedStringForMessageBody(QStringLiteral("x")).attributesAtIndex(0).font().family());
}
