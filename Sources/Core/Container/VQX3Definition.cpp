#include "VQX3Definition.h"

#include "VQX3Container.h"

VQX3Definition::VQX3Definition(QString key, std::type_index type, VQX3Scope scope, Maker make, AfterBuild afterBuild)
    : m_key(std::move(key)), m_type(type), m_scope(scope), m_make(std::move(make)),
      m_afterBuild(std::move(afterBuild)) {
    // A definition that cannot make its component is a mistake of the assembly that
    // wrote it: refused here, where it is written, rather than answering nothing at run
    // time.
    if (!m_make) {
        qFatal("Definition %s of class %s has no way to make it", qPrintable(m_key), m_type.name());
    }
}

std::shared_ptr<void> VQX3Definition::factoryObject(VQX3Resolution& resolution, const QString& factoryKey,
                                                    std::type_index factoryType,
                                                    const std::function<std::shared_ptr<void>(void*)>& operation) {
    const std::shared_ptr<void> factory = resolution.componentForKey(factoryKey, factoryType);
    if (!factory) {
        return nullptr;
    }
    return operation(factory.get());
}
