#include "KXDataSet.h"

#include "KXDataSetDelegate.h"
#include "KXParticipant.h"

#include <algorithm>

void KXDataSet::addDelegate(const std::weak_ptr<KXDataSetDelegate>& delegate) {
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

void KXDataSet::removeDelegate(const std::shared_ptr<KXDataSetDelegate>& delegate) {
    std::erase_if(m_delegates, [&](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong == delegate;
    });
}

KXDataSet::Value KXDataSet::objectAtIndex(int index) const {
    return index >= 0 && index < m_values.size() ? m_values.at(index) : nullptr;
}

int KXDataSet::indexOf(const QString& participantId) const {
    for (int i = 0; i < m_values.size(); ++i) {
        if (m_values.at(i)->participantId() == participantId) {
            return i;
        }
    }
    return -1;
}

void KXDataSet::insertValue(const Value& value, int index) {
    if (!value) {
        return;
    }
    index = std::clamp(index, 0, int(m_values.size()));
    m_values.insert(index, value);
    tell(KXDataSetChangeType::Added, {index});
}

void KXDataSet::removeValuesAtIndexes(QList<int> indexes) {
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

void KXDataSet::updateValueAtIndex(int index) {
    if (index >= 0 && index < m_values.size()) {
        tell(KXDataSetChangeType::Updated, {index});
    }
}

void KXDataSet::replaceAll(const QList<Value>& values) {
    m_values = values;
    std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
    const auto delegates = m_delegates;
    auto self = shared_from_this();
    for (const auto& weak : delegates) {
        if (auto delegate = weak.lock()) {
            delegate->dataSetInvalidated(self);
        }
    }
}

void KXDataSet::tell(KXDataSetChangeType type, const QList<int>& indexes) {
    std::erase_if(m_delegates, [](const auto& weak) { return weak.expired(); });
    const auto delegates = m_delegates;
    auto self = shared_from_this();
    for (const auto& weak : delegates) {
        if (auto delegate = weak.lock()) {
            delegate->dataSetDidChange(self, type, indexes);
        }
    }
}
