#pragma once

#include "Sources/Core/Container/VQX3Container.h"

#include <memory>

// The container's component of class T at this moment; none without a container.
namespace VQX3ContactsUIComponents {

template <class T>
std::shared_ptr<T> component() {
    auto container = VQX3Container::defaultContainer();
    return container ? container->component<T>() : nullptr;
}

} // namespace VQX3ContactsUIComponents
