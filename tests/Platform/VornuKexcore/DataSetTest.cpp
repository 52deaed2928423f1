/*
 * Checks a typed, ordered data set by recording what its delegates are told. A recorder turns each
 * notification into a short string, and the test makes a run of edits, some of them null, repeated
 * or out of range, then compares the whole transcript. A missing notification therefore fails it
 * as surely as a surplus one.
 */
#include "Platform/VornuKexcore/Conference/KXDataSetBase.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct DataSetTestMessage {
    QString id;
    QString text;
};

class DataSetTestRecorder : public KXDataSetOfDelegate<DataSetTestMessage> {
public:
    QStringList events;
    void dataSetDidChange(const std::shared_ptr<KXDataSetOf<DataSetTestMessage>>& dataSet, KXDataSetChangeType type,
                          const QList<int>& indexes) override {
        QStringList numbers;
        for (int index : indexes) {
            numbers << QString::number(index);
        }
        // Reads as type:indexes:count, with the count taken after the change: removing entries 0
        // and 3 of four gives "1:0,3:2".
        events << QStringLiteral("%1:%2:%3").arg(int(type)).arg(numbers.join(',')).arg(dataSet->count());
    }
    void dataSetInvalidated(const std::shared_ptr<KXDataSetOf<DataSetTestMessage>>& dataSet) override {
        events << QStringLiteral("invalidated:%1").arg(dataSet->count());
    }
};

std::shared_ptr<DataSetTestMessage> message(const QString& id) {
    return std::make_shared<DataSetTestMessage>(DataSetTestMessage{id, QStringLiteral("text of ") + id});
}

} // namespace

TEST(DataSetTest, AnyValueTypeIsKeptInOrderAndEveryLiveDelegateHearsEachChange) {
    auto messages = std::make_shared<KXDataSetOf<DataSetTestMessage>>();
    auto first = std::make_shared<DataSetTestRecorder>();
    auto second = std::make_shared<DataSetTestRecorder>();
    messages->addDelegate(first);
    messages->addDelegate(first);
    messages->addDelegate(second);

    messages->appendValue(message("a"));
    messages->appendValue(message("c"));
    messages->insertValue(message("b"), 1);
    // A null value adds nothing and raises no event, while index 99 is cut back to the end, so z
    // lands at 3 as "0:3:4".
    messages->insertValue(nullptr, 0);
    messages->insertValue(message("z"), 99);
    EXPECT_EQ(messages->indexWhere([](const DataSetTestMessage& m) { return m.id == "b"; }), 1);
    EXPECT_EQ(messages->indexWhere([](const DataSetTestMessage& m) { return m.id == "none"; }), -1);
    EXPECT_FALSE(messages->objectAtIndex(4));

    second.reset();
    // The repeated 0 and the out-of-range 17 and -1 drop out: a and z go in one event, leaving b
    // and c.
    messages->removeValuesAtIndexes({3, 0, 0, 17, -1});
    messages->updateValueAtIndex(1);
    messages->updateValueAtIndex(5);
    messages->replaceAll({message("x")});
    EXPECT_EQ(messages->objectAtIndex(0)->id, QStringLiteral("x"));
    EXPECT_EQ(first->events, QStringList({"0:0:1", "0:1:2", "0:1:3", "0:3:4", "1:0,3:2", "2:1:2", "invalidated:1"}));

    messages->removeDelegate(first);
    messages->appendValue(message("y"));
    EXPECT_EQ(first->events.size(), 7);
}
