#pragma once

#include <QObject>

#include <memory>

// Checked casts: the object when it is of the class or a subclass, else nothing.
namespace VQX3NSObjectExtensions {

template <typename T>
T* safeCastedToClass(QObject* object) {
    return qobject_cast<T*>(object);
}

template <typename T, typename From>
std::shared_ptr<T> safeCastedToClass(const std::shared_ptr<From>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

} // namespace VQX3NSObjectExtensions
