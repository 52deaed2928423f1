/*
 * Exercises one editable phone entry of a settings list: which numbers it takes, when it counts as
 * changed, and what its label menu offers and reports. Entries come from itemWithLabel with a
 * label, a number and a shared label list, and a delegate turns their callbacks into text lines
 * that are compared as a whole, so an extra call fails as surely as a missing one. The last test
 * leaves phone entries and checks a button type taken from a dictionary and an item that just
 * holds a value.
 */
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/ConfigurationUI/VQX3UICustomizationMechanism.h"
#include "Sources/Configuration/VQX3XSDConfigurationSelectionItem.h"
#include "Sources/Toolkit/VQX3CustomButton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every edit an entry reports, as one line each.
class RecordingList : public VQX3ConfigurationItemTelecommuterDelegate {
public:
    void didChangePhoneForTCItem(VQX3ConfigurationItemTelecommuter&, const QString& phone) override {
        events << QStringLiteral("phone:") + phone;
    }
    void didChangeLabelForTCItem(VQX3ConfigurationItemTelecommuter&, const QString& label, qint64 index) override {
        // The first arg fills %1 and the second the remaining %2, so label Other at index 2
        // becomes "label:Other:2".
        events << QStringLiteral("label:%1:%2").arg(label).arg(index);
    }
    void addCustomLabelForTCItem(VQX3ConfigurationItemTelecommuter&) override { events << QStringLiteral("custom"); }
    void removeTCItem(VQX3ConfigurationItemTelecommuter&) override { events << QStringLiteral("remove"); }
    QStringList events;
};

// The order counts: a label's position is its menu value, so Mobile is 1 and Other is 2 in the
// expectations below.
const QStringList Labels{QStringLiteral("Home"), QStringLiteral("Mobile"), QStringLiteral("Other")};

} // namespace

TEST(OtherPhoneItemTest, ANumberTakesOnlyDialableCharacters) {
    struct Case {
        QString typed;
        bool taken;
    };
    // An empty string and a null string are separate cases: the empty one is a valid edit that
    // clears the number, while the null one is refused.
    const QList<Case> cases{
        {QStringLiteral("+49 30 1234"), true},  {QStringLiteral("*72#"), true}, {QString(""), true},
        {QStringLiteral("555-1234"), false},    {QStringLiteral("55a"), false}, {QString(), false},
        {QStringLiteral("\u0661\u0662"), true}, // decimal digits of another script
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Each case gets a fresh entry holding "1", so a refused text is recognised by that number
        // still being there.
        auto item =
            VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Home"), QStringLiteral("1"), Labels);
        auto list = std::make_shared<RecordingList>();
        item->setTcDelegate(list);
        item->setPhone(c.typed);
        EXPECT_EQ(item->phone(), c.taken ? c.typed : QStringLiteral("1"));
        // A refused number must also be silent; the accepted empty text reports "phone:" with
        // nothing after it.
        EXPECT_EQ(list->events, c.taken ? QStringList{QStringLiteral("phone:") + c.typed} : QStringList());
    }
}

TEST(OtherPhoneItemTest, AnEntryIsDirtyOnlyWhenItDiffersFromWhatWasLoaded) {
    auto loaded =
        VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Home"), QStringLiteral("555"), Labels);
    EXPECT_FALSE(loaded->isDirty());
    loaded->setPhone(QStringLiteral("556"));
    EXPECT_TRUE(loaded->isDirty());
    // Dirtiness is a comparison with the loaded values and not a mark that sticks: 555, 556, 555
    // ends clean.
    loaded->setPhone(QStringLiteral("555"));
    EXPECT_FALSE(loaded->isDirty()) << "changed and changed back";
    loaded->setTitle(QStringLiteral("Mobile"));
    EXPECT_TRUE(loaded->isDirty());
    loaded->setTitle(QStringLiteral("Home"));
    // Label and number are back at their loaded values here, so only the explicit mark can make
    // the entry dirty.
    loaded->setDirty(true);
    EXPECT_TRUE(loaded->isDirty()) << "removed";

    auto added = VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Other"), QString(), Labels);
    EXPECT_TRUE(added->isDirty()) << "an entry without a number is new";
    EXPECT_EQ(added->itemType(), VQX3XSDConfigurationItem::TypeTelecommuterDevice);
    EXPECT_TRUE(added->description().endsWith(QStringLiteral("dirty: YES }")));
}

TEST(OtherPhoneItemTest, TheLabelMenuOffersTheLabelsThenCustomAndRemove) {
    auto item = VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Mobile"), QStringLiteral("1"), Labels);
    QStringList titles;
    for (const auto& choice : item->selectionItems()) {
        titles << choice->titleKey();
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Home"), QStringLiteral("Mobile"), QStringLiteral("Other"),
                                   QStringLiteral("Custom..."), QStringLiteral("Remove Phone")}));
    EXPECT_EQ(item->value(), QVariant(qint64(1)));
    // Labels count up from 0, so -1 for the custom choice cannot collide with one, and the remove
    // choice carries no value at all.
    EXPECT_EQ(item->selectionItems().at(3)->value(), -1.0);
    EXPECT_FALSE(item->selectionItems().at(4)->value().has_value());
    EXPECT_FALSE(VQX3ConfigurationItemTelecommuter::itemWithLabel(QStringLiteral("Boat"), QStringLiteral("1"), Labels)
                     ->value()
                     .isValid())
        << "a label that is not offered selects nothing";

    auto list = std::make_shared<RecordingList>();
    item->setTcDelegate(list);
    item->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Other"), 2.0));
    item->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Custom..."), -1.0));
    item->itemSelected(std::make_shared<VQX3CustomComboBoxMenuItem>(QStringLiteral("Remove Phone")));
    EXPECT_EQ(list->events,
              QStringList({QStringLiteral("label:Other:2"), QStringLiteral("custom"), QStringLiteral("remove")}));
    EXPECT_EQ(item->title(), QStringLiteral("Mobile")) << "the list changes the label, not the entry itself";
}

TEST(OtherPhoneItemTest, ADefaultButtonTakesItsTypeFromTheDictionary) {
    for (const auto& [dictionary, type] :
         QList<std::pair<QVariantMap, int>>{{{}, 0}, {{{QStringLiteral("buttonType"), 1}}, 1}}) {
        VQX3UICustomizationMechanism mechanism(dictionary);
        // The test owns the returned button; declared after the mechanism, it is destroyed before
        // it in each round.
        std::unique_ptr<VQX3CustomButton> button(mechanism.defaultButton());
        EXPECT_EQ(button->cell()->vqx3ButtonType(), type);
    }
    VQX3ConfigurationItemWithValue item;
    EXPECT_TRUE(item.value().isNull());
    item.setValue(7);
    EXPECT_EQ(item.value(), QVariant(7));
}
