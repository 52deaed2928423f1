/*
 * Exercises the toolkit's small helpers one group at a time: list, cast, error and version
 * functions, signal release, XML parsing with key path lookups, title bar control, size and edge
 * relations between widgets, and the cover view. The tests share no state, but inside a test the
 * steps build on each other, most of all in the relation test, where sizes left by one rule feed
 * the next. Those that create widgets need a running `QApplication`.
 */
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ControlExtension.h"
#include "Sources/Toolkit/VQX3NSArrayExtensions.h"
#include "Sources/Toolkit/VQX3NSDictionaryXMLNotNSNull.h"
#include "Sources/Toolkit/VQX3NSErrorExtensions.h"
#include "Sources/Toolkit/VQX3NSLayoutConstraintExtension.h"
#include "Sources/Toolkit/VQX3NSObjectExtensions.h"
#include "Sources/Toolkit/VQX3NSProcessInfoExtensions.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include "Platform/Foundation/Error.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace VQX3NSLayoutConstraintExtension;
using namespace VQX3NSDictionaryXMLNotNSNull;

TEST(AdditionsTest, ListObjectErrorAndVersionHelpers) {
    const QList<int> numbers = {1, 2, 3};
    // Returning no value drops the element, so the result can be shorter than the input: 1 becomes
    // "10", 2 is left out and 3 becomes "30".
    const std::function<std::optional<QString>(const int&)> block = [](const int& n) -> std::optional<QString> {
        return n == 2 ? std::nullopt : std::optional<QString>(QString::number(n * 10));
    };
    EXPECT_EQ(VQX3NSArrayExtensions::arrayByApplyingBlock(numbers, block), (QList<QString>{"10", "30"}));
    // An empty function is accepted and gives the list back unchanged, so it is not called.
    EXPECT_EQ(VQX3NSArrayExtensions::arrayByApplyingBlock(numbers, std::function<std::optional<int>(const int&)>()),
              numbers);
    EXPECT_EQ(VQX3NSArrayExtensions::filteredArrayPassingTest(numbers, [](int n) { return n != 2; }),
              (QList<int>{1, 3}));

    QPushButton button;
    QObject* object = &button;
    EXPECT_EQ(VQX3NSObjectExtensions::safeCastedToClass<QAbstractButton>(object), &button);
    EXPECT_EQ(VQX3NSObjectExtensions::safeCastedToClass<QLabel>(object), nullptr);

    const Error error(QStringLiteral("VQX3EWSErrorDomain"), 16);
    // Code and domain both have to match, since the same number can mean different things in
    // different domains; the next two checks change one of them at a time.
    EXPECT_TRUE(VQX3NSErrorExtensions::hasCode(error, 16, QStringLiteral("VQX3EWSErrorDomain")));
    EXPECT_FALSE(VQX3NSErrorExtensions::hasCode(error, 16, QStringLiteral("Other")));
    EXPECT_FALSE(VQX3NSErrorExtensions::hasCode(error, 15, QStringLiteral("VQX3EWSErrorDomain")));

    // The result has exactly three numbers. Missing parts become 0, leading zeros go ("04" becomes
    // 4), and what follows the numeric part is cut, so "6.1.0-18-amd64" gives "6.1.0".
    const std::pair<QString, QString> versions[] = {{"12", "12.0.0"},
                                                    {"22.04", "22.4.0"},
                                                    {"6.1.0-18-amd64", "6.1.0"},
                                                    {"6.18.44-fc-v1", "6.18.44"},
                                                    {"", "0.0.0"}};
    for (const auto& [given, expected] : versions) {
        EXPECT_EQ(VQX3NSProcessInfoExtensions::unifiedVersionString(given), expected) << given.toStdString();
    }
    // The value depends on the machine running the test, so only its three-number form is checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(VQX3NSProcessInfoExtensions::unifiedOperatingSystemVersionString())
                    .hasMatch());
}

TEST(AdditionsTest, ReleasedControlSendsNothing) {
    QPushButton button;
    QObject receiver;
    int clicks = 0;
    bool destroyedReported = false;
    QObject::connect(&button, &QPushButton::clicked, &receiver, [&] { ++clicks; });
    button.click();
    VQX3ControlExtension::releaseActionAndTarget(&button);
    button.click();
    EXPECT_EQ(clicks, 1);
    auto* other = new QPushButton;
    // Releasing cuts the click connection above but has to leave `destroyed` connected, because
    // objects that track the control's lifetime rely on that signal to drop their pointers.
    QObject::connect(other, &QObject::destroyed, &receiver, [&] { destroyedReported = true; });
    VQX3ControlExtension::releaseActionAndTarget(other);
    delete other;
    EXPECT_TRUE(destroyedReported);
}

TEST(AdditionsTest, XMLTreeAndLookups) {
    const QByteArray xml = R"(<?xml version="1.0"?>
<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" xmlns:t="urn:t">
  <s:Body>
    <!-- a comment -->
    <t:Folder t:Id="AAA" ChangeKey="1">Calendar</t:Folder>
    <t:Item><t:Subject>One</t:Subject></t:Item>
    <t:Item><t:Subject>Two</t:Subject><t:Empty/></t:Item>
    <t:Name>  Alex  </t:Name>
    <t:Empty></t:Empty>
  </s:Body>
</s:Envelope>)";
    const std::optional<QVariantMap> tree = dictionaryOrNilWithXMLData(xml);
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->contains("s:Envelope")); // the root is not wrapped
    // Elements without content are left out of the tree, whether written as a single tag or as an
    // empty pair.
    EXPECT_FALSE(tree->value("s:Body").toMap().contains("t:Empty"));

    // Dots separate the steps of a path, while the colon of a prefix belongs to the key. Text is
    // trimmed, so the padded name comes back as "Alex".
    EXPECT_EQ(stringOrNilValueForKeyPath(*tree, "s:Body.t:Name"), QStringLiteral("Alex"));
    EXPECT_EQ(stringOrNilValueForKeyPath(*tree, "s:Body.t:Folder"), QStringLiteral("Calendar"));
    // Attributes are stored beside child elements with an underscore in front of their name, so
    // `t:Id` is found under `_t:Id`.
    EXPECT_EQ(stringOrNilValueForKeyPath(*tree, "s:Body.t:Folder._t:Id"), QStringLiteral("AAA"));
    // Repeated elements form a list, and a string or dictionary lookup through it takes the first
    // entry. The array lookup below returns both.
    EXPECT_EQ(stringOrNilValueForKeyPath(*tree, "s:Body.t:Item.t:Subject"), QStringLiteral("One"));
    EXPECT_TRUE(stringOrNilValueForKeyPath(*tree, "s:Body.t:Missing").isNull());
    EXPECT_TRUE(stringOrNilValueForKeyPath(*tree, "").isNull());

    EXPECT_EQ(arrayOrNilValueForKeyPath(*tree, "s:Body.t:Item")->size(), 2);
    // A single element is wrapped in a list of one, so callers can loop without caring how many
    // the reply held. A missing path gives no list at all, not an empty one.
    EXPECT_EQ(arrayOrNilValueForKeyPath(*tree, "s:Body.t:Name"), QVariantList{QStringLiteral("Alex")});
    EXPECT_FALSE(arrayOrNilValueForKeyPath(*tree, "s:Body.t:Missing"));

    EXPECT_EQ(dictionaryOrNilValueForKeyPath(*tree, "s:Body.t:Item")->value("t:Subject"), QStringLiteral("One"));
    // An element holding only text is turned into a dictionary with that text under `TextKey`, so
    // callers get the same shape with or without attributes.
    EXPECT_EQ(dictionaryOrNilValueForKeyPath(*tree, "s:Body.t:Name")->value(TextKey), QStringLiteral("Alex"));
    EXPECT_EQ(dictionaryOrNilValueForKeyPath(*tree, "s:Body.t:Folder")->value("_ChangeKey"), QStringLiteral("1"));
    EXPECT_FALSE(dictionaryOrNilValueForKeyPath(*tree, ""));

    // A reply nested beyond any real one is refused instead of exhausting the stack.
    const auto nestedXML = [](int depth) {
        // A depth of 2 gives `<a><a>x</a></a>`. The checks show that 200 levels are accepted and
        // 257 refused, so the limit lies somewhere from 200 to 256.
        return QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
    };
    EXPECT_TRUE(dictionaryOrNilWithXMLData(nestedXML(200)));
    EXPECT_FALSE(dictionaryOrNilWithXMLData(nestedXML(257)));
    EXPECT_FALSE(dictionaryOrNilWithXMLData(nestedXML(300000)));

    EXPECT_FALSE(dictionaryOrNilWithXMLData(QByteArray()));
    // Malformed input gives no tree at all instead of the part read before the error.
    EXPECT_FALSE(dictionaryOrNilWithXMLData("<a><b></a>"));
    EXPECT_FALSE(dictionaryOrNilWithXMLData("not xml"));

    // Nulls go from the top level only.
    const QVariantMap nested{{"inner", QVariant::fromValue(nullptr)}};
    const QVariantMap withNulls{{"gone", QVariant::fromValue(nullptr)}, {"text", "kept"}, {"nested", nested}};
    const QVariantMap cleaned = validatedValue(withNulls).toMap();
    EXPECT_EQ(cleaned.keys(), (QStringList{"nested", "text"}));
    // The nested map still has its one entry, whose value is null, so code reading deeper levels
    // has to expect nulls.
    EXPECT_EQ(cleaned.value("nested").toMap().size(), 1);
    // Both an invalid variant and one holding a null pointer count as null, which leaves only the
    // 1.
    EXPECT_EQ(validatedValue(QVariantList{QVariant(), 1, QVariant::fromValue(nullptr)}).toList(), QVariantList{1});
    EXPECT_FALSE(validatedValue(QVariant::fromValue(nullptr)).isValid());
    EXPECT_EQ(validatedValue(5), QVariant(5));
}

TEST(AdditionsTest, TitleBarControlIsRestoredByEnabling) {
    QWidget window;
    window.resize(400, 300);
    window.setMinimumSize(200, 100);
    window.show();
    VQX3NSWindowExtension::setTitleBarButtonsAndMovingEnabled(&window, false);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window.minimumSize(), window.maximumSize()); // not resizable
    EXPECT_FALSE(VQX3NSWindowExtension::isMovable(&window));
    // Changing a visible window's flags hides it in Qt, so the helper has to show it again.
    EXPECT_TRUE(window.isVisible());

    VQX3NSWindowExtension::setTitleBarButtonsAndMovingEnabled(&window, true);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Disabling pinned the minimum to the maximum, so the earlier 200 by 100 has to be remembered
    // in between and put back here.
    EXPECT_EQ(window.minimumSize(), QSize(200, 100));
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(VQX3NSWindowExtension::isMovable(&window));
}

TEST(AdditionsTest, EqualSizeAndEdgeRulesFollowTheOtherView) {
    QWidget parent;
    parent.resize(400, 300);
    auto* reference = new QWidget(&parent);
    reference->setGeometry(50, 40, 120, 60);
    auto* view = new QWidget(&parent);
    view->setGeometry(0, 0, 30, 20);
    parent.show(); // moves and resizes of hidden views are reported only once shown

    // The width is the reference's times the factor: 120 * 0.5 = 60, then 200 * 0.5 = 100 after
    // the resize. Deactivating lifts the limit again.
    VQX3RelationConstraint width = constraintForEqualWidthOfView(view, reference, 0.5);
    EXPECT_FALSE(width.isActive()); // made inactive
    width.setActive(true);
    EXPECT_EQ(view->maximumWidth(), 60);
    reference->resize(200, 60);
    EXPECT_EQ(view->maximumWidth(), 100); // follows
    width.setActive(false);
    EXPECT_EQ(view->maximumWidth(), QWIDGETSIZE_MAX);

    VQX3RelationConstraint square = constraintForEqualHeightToWidthOfView(view, 1.0);
    square.setActive(true);
    view->resize(44, 20);
    EXPECT_EQ(view->height(), 44);
    square.setActive(false);
    // The previous rule left the view 44 high, so a factor of 2.0 asks for a width of 88.
    auto aspect = constraintForEqualWidthToHeightOfView(view, 2.0);
    aspect.setActive(true);
    EXPECT_EQ(view->minimumWidth(), 88);
    aspect.setActive(false);
    auto heights = constraintForEqualHeightOfView(view, reference, 1.0);
    heights.setActive(true);
    EXPECT_EQ(view->maximumHeight(), 60);
    heights.setActive(false);

    view->setGeometry(0, 0, 30, 20);
    auto leading = constraintForEqualLeadingEdgeOfView(view, reference);
    auto trailing = constraintForEqualTrailingEdgeOfView(view, reference);
    auto bottom = constraintForEqualBottomEdgeOfView(view, reference);
    // The reference now covers x 50 to 250 and y 40 to 100. A view 20 high with its bottom at 100
    // starts at y 80; with its right edge at 250, its width of 30 puts it at x 220.
    bottom.setActive(true);
    EXPECT_EQ(view->geometry(), QRect(0, 80, 30, 20));
    trailing.setActive(true); // alone it moves the view
    EXPECT_EQ(view->geometry(), QRect(220, 80, 30, 20));
    leading.setActive(true); // with the leading edge held, the trailing one stretches
    // The reference now spans x 60 to 260. With both edges held the view can no longer just move,
    // so it takes the full width of 200.
    reference->move(60, 40);
    EXPECT_EQ(view->geometry(), QRect(60, 80, 200, 20));
    // Against the parent, the edges are the parent's own.
    auto* pinned = new QWidget(&parent);
    pinned->setGeometry(10, 10, 50, 50);
    // The parent is 300 high, so a child of height 50 ends at its bottom edge when placed at y
    // 250.
    constraintForEqualBottomEdgeOfView(pinned, &parent).setActive(true);
    EXPECT_EQ(pinned->geometry(), QRect(10, 250, 50, 50));

    // The trailing edge is position plus width, 5 + 10 = 15. `QRect::right()` would give 14, one
    // less, so the two must not be mixed.
    EXPECT_EQ(VQX3RelationConstraint::relatedValue(VQX3RelationAttribute::Trailing, QRect(5, 0, 10, 10), 1), 15);
}

TEST(AdditionsTest, OpaqueCoverHidesWhatItCovers) {
    QWidget host;
    host.resize(200, 110);
    auto* content = new QLabel(QStringLiteral("Camera preview"), &host);
    content->setGeometry(host.rect());
    // Filling the label's background gives the cover something solid to hide, and something to
    // blend with once it is translucent.
    content->setAutoFillBackground(true);
    const QColor background = VQX3ColorExtension::colorForKeyPath("VQX3BlueGray");
    auto* cover = new VQX3CoverView(std::nullopt, QStringLiteral("Camera preview is not available"),
                                    VQX3ColorExtension::colorForKeyPath("VQX3White"), background, 1.0, &host);
    cover->setGeometry(host.rect());
    host.show();
    const QImage opaque = host.grab().toImage();
    // The covered label's text sits at the left; under an opaque cover the whole
    // first rows and the left edge are the cover's colour.
    for (int x = 0; x < 200; x += 7) {
        // Sampling every seventh pixel across the top and every fifth down the left is enough to
        // catch text or background showing through, without comparing the whole image.
        EXPECT_EQ(opaque.pixelColor(x, 2).rgb(), background.rgb()) << x;
    }
    for (int y = 0; y < 110; y += 5) {
        EXPECT_EQ(opaque.pixelColor(3, y).rgb(), background.rgb()) << y;
    }
    cover->setAlpha(0.5); // a translucent cover lets the content show through
    const QImage translucent = host.grab().toImage();
    EXPECT_NE(translucent.pixelColor(3, 2).rgb(), background.rgb());
}
