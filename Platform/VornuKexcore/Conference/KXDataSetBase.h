#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <vector>

// An ordered list of shared values (participants, contacts, messages) with any
// number of delegates, each told of every change (weakly held; a delegate that is gone
// is dropped). Self is the data set class itself, as its delegates are handed it;
// Delegate has dataSetDidChange(self, change type, indexes) and dataSetInvalidated(self).
template <class Self, class T, class Delegate>
class KXDataSetBase : public std::enable_shared_from_this<Self> {
public:
    using Value = std::shared_ptr<T>;

    void addDelegate(const std::weak_ptr<Delegate>& delegate) {
        auto strong = delegate.lock();
        if (!strong) {
            return;
        }
        for (const auto& existing : m_delegates) {
            if (existing.lock() == strong) {
                return;
            }
        }
        m_delegates.push_back(delegate);
    }

    void removeDelegate(const std::shared_ptr<Delegate>& delegate) {
        std::erase_if(m_delegates, [&](const auto& weak) {
            auto strong = weak.lock();
            return !strong || strong == delegate;
        });
    }

    QList<Value> array() const { return m_values; }
    int count() const { return m_values.size(); }
    Value objectAtIndex(int index) const {
        return index >= 0 && index < m_values.size() ? m_values.at(index) : nullptr;
    }
    // The first index whose value the predicate accepts, -1 for none.
    template <class Predicate>
    int indexWhere(Predicate predicate) const {
        for (int i = 0; i < m_values.size(); ++i) {
            if (predicate(*m_values.at(i))) {
                return i;
            }
        }
        return -1;
    }

    // Changes, applied now and told to the delegates now (the owner defers them).
    void insertValue(const Value& value, int index) {
        if (!value) {
            return;
        }
        index = std::clamp(index, 0, int(m_values.size()));
        m_values.insert(index, value);
        tell(KXDataSetChangeType::Added, {index});
    }
    void appendValue(const Value& value) { insertValue(value, m_values.size()); }
    void removeValuesAtIndexes(QList<int> indexes) {
        std::sort(indexes.begin(), indexes.end());
        indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
        indexes.removeIf([this](int index) { return index < 0 || index >= m_values.size(); });
        if (indexes.isEmpty()) {
            return;
        }
        for (auto it = indexes.crbegin(); it != indexes.crend(); ++it) {
            m_values.removeAt(*it);
        }
        tell(KXDataSetChangeType::Deleted, indexes);
    }
    void updateValueAtIndex(int index) {
        if (index >= 0 && index < m_values.size()) {
            tell(KXDataSetChangeType::Updated, {index});
        }
    }
    // Everything at once: the delegates read the set again as a whole.
    void replaceAll(const QList<Value>& values) {
        m_values = values;
        auto self = this->shared_from_this();
        for (const auto& delegate : liveDelegates()) {
            delegate->dataSetInvalidated(self);
        }
    }

protected:
    KXDataSetBase() = default;

private:
    std::vector<std::shared_ptr<Delegate>> liveDelegates() {
        std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
        std::vector<std::shared_ptr<Delegate>> live;
        for (const auto& weak : m_delegates) {
            if (auto delegate = weak.lock()) {
                live.push_back(std::move(delegate));
            }
        }
        return live;
    }
    void tell(KXDataSetChangeType type, const QList<int>& indexes) {
        auto self = this->shared_from_this();
        for (const auto& delegate : liveDelegates()) {
            delegate->dataSetDidChange(self, type, indexes);
        }
    }

    QList<Value> m_values;
    std::vector<std::weak_ptr<Delegate>> m_delegates;
};

template <class T>
class KXDataSetOf;

// The delegate of a data set of other values than participants (contacts, messages).
template <class T>
class KXDataSetOfDelegate {
public:
    virtual ~KXDataSetOfDelegate() = default;
    virtual void dataSetDidChange(const std::shared_ptr<KXDataSetOf<T>>& dataSet, KXDataSetChangeType changeType,
                                  const QList<int>& valuesAtIndexes) = 0;
    virtual void dataSetInvalidated(const std::shared_ptr<KXDataSetOf<T>>&) {}
};

// A data set of any value type, for the contact and messaging services.
template <class T>
class KXDataSetOf : public KXDataSetBase<KXDataSetOf<T>, T, KXDataSetOfDelegate<T>> {};
