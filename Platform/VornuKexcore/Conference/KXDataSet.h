#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>

#include <memory>
#include <vector>

class KXDataSetDelegate;
class KXParticipant;

// An ordered list of participants with any number of delegates, each told of every
// change (weakly held; a delegate that is gone is dropped).
class KXDataSet : public std::enable_shared_from_this<KXDataSet> {
public:
    using Value = std::shared_ptr<KXParticipant>;

    void addDelegate(const std::weak_ptr<KXDataSetDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<KXDataSetDelegate>& delegate);

    QList<Value> array() const { return m_values; }
    int count() const { return m_values.size(); }
    Value objectAtIndex(int index) const;
    int indexOf(const QString& participantId) const;

    // Changes, applied now and told to the delegates now (the owner defers them).
    void insertValue(const Value& value, int index);
    void appendValue(const Value& value) { insertValue(value, m_values.size()); }
    void removeValuesAtIndexes(QList<int> indexes);
    void updateValueAtIndex(int index);
    void replaceAll(const QList<Value>& values);

private:
    void tell(KXDataSetChangeType type, const QList<int>& indexes);

    QList<Value> m_values;
    std::vector<std::weak_ptr<KXDataSetDelegate>> m_delegates;
};
