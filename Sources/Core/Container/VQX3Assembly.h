#pragma once

#include "VQX3Definition.h"

#include <QList>
#include <QString>

#include <memory>
#include <typeindex>

class VQX3Container;

// A group of named definitions. Each subclass gives one operation per definition,
// named after it, and lists them all in definitions(). An assembly reaches the
// other assemblies of its container with assembly<T>().
class VQX3Assembly {
public:
    virtual ~VQX3Assembly();

    virtual QString assemblyName() const = 0;
    virtual QList<VQX3Definition> definitions() const = 0;

    // Another assembly of the same container, or nullptr outside a container.
    template <class A>
    std::shared_ptr<A> assembly() const {
        return std::static_pointer_cast<A>(assemblyOfType(typeid(A)));
    }

    // The container is ending: its components are still there and are released right
    // after. An assembly that made objects of its own outside the container's entries
    // lets them go here, so that they end with the container and in its order.
    virtual void containerWillEnd() {}

protected:
    // The container the assembly belongs to (empty outside one); never kept alive by it.
    std::weak_ptr<VQX3Container> container() const { return m_container; }

private:
    // The container an assembly is filed in links it to itself, once.
    friend class VQX3Container;
    std::shared_ptr<VQX3Assembly> assemblyOfType(std::type_index type) const;

    std::weak_ptr<VQX3Container> m_container;
};
