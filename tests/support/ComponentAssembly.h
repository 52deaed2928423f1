#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Definition.h"

#include <memory>

namespace TestSupport {

// An assembly that gives one object of class T under the name: the instance given, or one
// made with T's default constructor on first use.
template <class T>
class ComponentAssembly : public VQX3Assembly {
public:
    explicit ComponentAssembly(QString name, std::shared_ptr<T> instance = nullptr)
        : m_name(std::move(name)), m_instance(std::move(instance)) {}
    QString assemblyName() const override { return QStringLiteral("ComponentAssembly.") + m_name; }
    QList<VQX3Definition> definitions() const override {
        if (!m_instance) {
            return {VQX3Definition::withClass<T>(m_name, VQX3Scope::LazySingleton)};
        }
        const auto instance = m_instance;
        return {VQX3Definition::withClass<T>(m_name, VQX3Scope::LazySingleton,
                                             [instance](VQX3Resolution&) { return instance; })};
    }

private:
    QString m_name;
    std::shared_ptr<T> m_instance;
};

} // namespace TestSupport
