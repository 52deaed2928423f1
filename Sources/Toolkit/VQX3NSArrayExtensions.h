#pragma once

#include <QList>

#include <functional>
#include <optional>
#include <type_traits>

// List operations.
namespace VQX3NSArrayExtensions {

// The block's results for each element in order, the empty results left out. With an
// empty block the list itself (when the result has the element type; else nothing).
template <typename T, typename U>
QList<U> arrayByApplyingBlock(const QList<T>& array, const std::function<std::optional<U>(const T&)>& block) {
    if (!block) {
        if constexpr (std::is_same_v<T, U>) {
            return array;
        } else {
            return QList<U>();
        }
    }
    QList<U> results;
    results.reserve(array.size());
    for (const T& element : array) {
        if (std::optional<U> result = block(element)) {
            results.append(std::move(*result));
        }
    }
    return results;
}

// The elements, in order, that pass the test.
template <typename T, typename Test>
QList<T> filteredArrayPassingTest(const QList<T>& array, Test test) {
    QList<T> results;
    for (const T& element : array) {
        if (test(element)) {
            results.append(element);
        }
    }
    return results;
}

} // namespace VQX3NSArrayExtensions
