/*
 * Lets an assembly find its siblings through a weak link to the container that filed it.
 */
#include "VQX3Assembly.h"

#include "VQX3Container.h"

VQX3Assembly::~VQX3Assembly() = default;

std::shared_ptr<VQX3Assembly> VQX3Assembly::assemblyOfType(std::type_index type) const {
    const std::shared_ptr<VQX3Container> container = m_container.lock();
    return container ? container->assemblyOfType(type) : nullptr;
}
