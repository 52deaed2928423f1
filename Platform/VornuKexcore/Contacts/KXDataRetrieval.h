#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Conference/KXDataSetBase.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class KXDataRetrievalOf;

template <class T>
class KXDataRetrievalOfDelegate {
public:
    virtual ~KXDataRetrievalOfDelegate() = default;
    virtual void dataRetrievalDidComplete(const std::shared_ptr<KXDataRetrievalOf<T>>&) {}
    virtual void dataRetrievalDidFailWithError(const std::shared_ptr<KXDataRetrievalOf<T>>&, const Error&) {}
    // How far the retrieval has come: items retrieved of the total.
    virtual void dataRetrievalDidUpdateProgress(const std::shared_ptr<KXDataRetrievalOf<T>>&,
                                                unsigned long /*retrievedCount*/, unsigned long /*totalCount*/) {}
};

// The live result of an asynchronous request of the service: its data set fills, then
// the retrieval completes (or fails); later changes arrive through the data set. The
// service calls the delegates later on the main thread. A cancelled retrieval tells
// nobody anything again.
template <class T>
class KXDataRetrievalOf : public std::enable_shared_from_this<KXDataRetrievalOf<T>> {
public:
    using Delegate = KXDataRetrievalOfDelegate<T>;

    static std::shared_ptr<KXDataRetrievalOf> create(qint64 serviceRequestId) {
        return std::shared_ptr<KXDataRetrievalOf>(new KXDataRetrievalOf(serviceRequestId));
    }

    std::shared_ptr<KXDataSetOf<T>> dataSet() const { return m_dataSet; }
    bool isCancelled() const { return m_cancelled; }
    bool isCompleted() const { return m_completed; }
    qint64 serviceRequestId() const { return m_serviceRequestId; }

    void addDelegate(const std::weak_ptr<Delegate>& delegate) {
        auto strong = delegate.lock();
        if (!strong || std::any_of(m_delegates.begin(), m_delegates.end(),
                                   [&](const auto& weak) { return weak.lock() == strong; })) {
            return;
        }
        m_delegates.push_back(delegate);
    }
    void removeDelegate(const std::shared_ptr<Delegate>& delegate) {
        std::erase_if(m_delegates, [&](const auto& weak) {
            auto strong = weak.lock();
            return !strong || strong == delegate;
        });
    }
    void cancel() { m_cancelled = true; }

    // --- The service's side ---
    void updateProgress(unsigned long retrievedCount, unsigned long totalCount) {
        if (m_cancelled || m_completed) {
            return;
        }
        for (const auto& delegate : live()) {
            delegate->dataRetrievalDidUpdateProgress(this->shared_from_this(), retrievedCount, totalCount);
        }
    }
    void complete() {
        if (m_cancelled || m_completed) {
            return;
        }
        m_completed = true;
        for (const auto& delegate : live()) {
            delegate->dataRetrievalDidComplete(this->shared_from_this());
        }
    }
    void fail(const Error& error) {
        if (m_cancelled || m_completed) {
            return;
        }
        m_completed = true;
        for (const auto& delegate : live()) {
            delegate->dataRetrievalDidFailWithError(this->shared_from_this(), error);
        }
    }

private:
    explicit KXDataRetrievalOf(qint64 id) : m_dataSet(std::make_shared<KXDataSetOf<T>>()), m_serviceRequestId(id) {}
    std::vector<std::shared_ptr<Delegate>> live() {
        std::vector<std::shared_ptr<Delegate>> result;
        for (const auto& weak : m_delegates) {
            if (auto delegate = weak.lock()) {
                result.push_back(std::move(delegate));
            }
        }
        return result;
    }

    std::shared_ptr<KXDataSetOf<T>> m_dataSet;
    qint64 m_serviceRequestId = 0;
    bool m_cancelled = false;
    bool m_completed = false;
    std::vector<std::weak_ptr<Delegate>> m_delegates;
};

template <class T>
class KXDataRetrievalWatcherOf;

// How a watcher's contents changed: items added, the whole content replaced, items
// removed, or everything removed.
enum class KXDataRetrievalChangeType : int { Added = 0, Updated = 1, Removed = 2, Cleared = 3 };

template <class T>
class KXDataRetrievalWatcherOfDelegate {
public:
    virtual ~KXDataRetrievalWatcherOfDelegate() = default;
    virtual void dataRetrievalWatcherContentsDidChange(const std::shared_ptr<KXDataRetrievalWatcherOf<T>>&,
                                                       KXDataRetrievalChangeType, const QList<std::shared_ptr<T>>&) {}
    virtual void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXDataRetrievalWatcherOf<T>>&) {}
    virtual void dataRetrievalWatcherDidFailWithError(const std::shared_ptr<KXDataRetrievalWatcherOf<T>>&,
                                                      const Error&) {}
};

// The caller-made watcher of a search: the service fills its snapshot and then completes
// or fails it once, later on the main thread. After cancel() nothing more is told.
template <class T>
class KXDataRetrievalWatcherOf : public std::enable_shared_from_this<KXDataRetrievalWatcherOf<T>> {
public:
    using Delegate = KXDataRetrievalWatcherOfDelegate<T>;
    using ChangeType = KXDataRetrievalChangeType;

    QList<std::shared_ptr<T>> snapshot() const { return m_snapshot; }
    bool completed() const { return m_completed; }
    bool isCancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

    void addDelegate(const std::weak_ptr<Delegate>& delegate) {
        auto strong = delegate.lock();
        if (!strong || std::any_of(m_delegates.begin(), m_delegates.end(),
                                   [&](const auto& weak) { return weak.lock() == strong; })) {
            return;
        }
        m_delegates.push_back(delegate);
    }
    void removeDelegate(const std::shared_ptr<Delegate>& delegate) {
        std::erase_if(m_delegates, [&](const auto& weak) {
            auto strong = weak.lock();
            return !strong || strong == delegate;
        });
    }

    // --- The service's side ---
    bool isFinished() const { return m_cancelled || m_completed; }
    void add(const QList<std::shared_ptr<T>>& items) {
        if (isFinished() || items.isEmpty()) {
            return;
        }
        m_snapshot.append(items);
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherContentsDidChange(this->shared_from_this(), ChangeType::Added, items);
        }
    }
    // A live retrieval's whole new content; reported also after completion.
    void replace(const QList<std::shared_ptr<T>>& items) {
        if (m_cancelled) {
            return;
        }
        m_snapshot = items;
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherContentsDidChange(this->shared_from_this(), ChangeType::Updated, items);
        }
    }
    void complete() {
        if (isFinished()) {
            return;
        }
        m_completed = true;
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherDidComplete(this->shared_from_this());
        }
    }
    // A retrieval made again with a watcher that has completed: its delegates hear the
    // completion once more.
    void completeAgain() {
        if (m_cancelled || !m_completed) {
            return;
        }
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherDidComplete(this->shared_from_this());
        }
    }
    // A later change of a watcher that stays live after completing (the active
    // conversations): items added or removed.
    void change(ChangeType type, const QList<std::shared_ptr<T>>& items) {
        if (m_cancelled || items.isEmpty()) {
            return;
        }
        if (type == ChangeType::Added) {
            m_snapshot.append(items);
        } else {
            m_snapshot.removeIf([&](const auto& item) { return items.contains(item); });
        }
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherContentsDidChange(this->shared_from_this(), type, items);
        }
    }
    void fail(const Error& error) {
        if (isFinished()) {
            return;
        }
        m_completed = true;
        for (const auto& delegate : live()) {
            delegate->dataRetrievalWatcherDidFailWithError(this->shared_from_this(), error);
        }
    }

private:
    std::vector<std::shared_ptr<Delegate>> live() {
        std::vector<std::shared_ptr<Delegate>> result;
        for (const auto& weak : m_delegates) {
            if (auto delegate = weak.lock()) {
                result.push_back(std::move(delegate));
            }
        }
        return result;
    }

    QList<std::shared_ptr<T>> m_snapshot;
    bool m_completed = false;
    bool m_cancelled = false;
    std::vector<std::weak_ptr<Delegate>> m_delegates;
};
