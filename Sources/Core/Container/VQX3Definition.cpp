#include "VQX3Definition.h"

#include "VQX3Container.h"

VQX3Definition::VQX3Definition(QString key, std::type_index type, VQX3Scope scope, Maker make, AfterBuild afterBuild)
    : m_key(std::move(key)), m_type(type), m_scope(scope), m_make(std::move(make)),
      m_afterBuild(std::move(afterBuild)) {}

std::shared_ptr<void> VQX3Definition::factoryObject(VQX3Resolution& resolution, const QString& factoryKey,
                                                    std::type_index factoryType,
                                                    const std::function<std::shared_ptr<void>(void*)>& operation) {
    const std::shared_ptr<void> factory = resolution.componentForKey(factoryKey, factoryType);
    if (!factory) {
        return nullptr;
    }
    return operation(factory.get());
}
