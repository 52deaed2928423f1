#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>

class VQX3Resolution;

// How long a component lives.
enum class VQX3Scope {
    // A new object for every fetch; objects made within one resolution are shared inside it.
    ObjectGraph = 0,
    // One object for the life of the container, made when the container is first used.
    Singleton = 1,
    // One object for the life of the container, made at its first fetch.
    LazySingleton = 2,
    // The same object while anybody else holds it; once nobody does, the next fetch makes a new one.
    WeakSingleton = 3,
};

// One named definition of an assembly: the component's class, how it is made, its
// scope and an optional operation run on the object once it is built. The typed
// helpers below erase the type; the container only sees std::type_index and void.
class VQX3Definition {
public:
    using Maker = std::function<std::shared_ptr<void>(VQX3Resolution&)>;
    using AfterBuild = std::function<void(const std::shared_ptr<void>&)>;

    VQX3Definition(QString key, std::type_index type, VQX3Scope scope, Maker make, AfterBuild afterBuild = {});

    // A component of class T made with T's default constructor, with the operation run
    // on it once built: only a T that has one (any other needs a maker; without one it
    // does not compile).
    template <class T>
        requires std::is_default_constructible_v<T>
    static VQX3Definition withClass(const QString& key, VQX3Scope scope, std::function<void(T&)> afterBuild = {}) {
        return withClass<T>(
            key, scope, [](VQX3Resolution&) { return std::make_shared<T>(); }, std::move(afterBuild));
    }
    // A component of class T made by the maker, with the operation run on it once built.
    // The maker must be there: an empty one stops the program where the definition is
    // made (at the assembly's registration), not at the first fetch.
    template <class T>
    static VQX3Definition withClass(const QString& key, VQX3Scope scope,
                                    std::function<std::shared_ptr<T>(VQX3Resolution&)> make,
                                    std::function<void(T&)> afterBuild = {}) {
        Maker erased;
        if (make) {
            erased = [make = std::move(make)](VQX3Resolution& resolution) -> std::shared_ptr<void> {
                return make(resolution);
            };
        }
        AfterBuild after;
        if (afterBuild) {
            after = [afterBuild = std::move(afterBuild)](const std::shared_ptr<void>& object) {
                afterBuild(*static_cast<T*>(object.get()));
            };
        }
        return VQX3Definition(key, typeid(T), scope, std::move(erased), std::move(after));
    }

    // A component of class T taken from an operation of the component that the
    // definition factoryKey gives (of class Factory).
    template <class T, class Factory>
    static VQX3Definition withFactory(const QString& key, const QString& factoryKey,
                                      std::function<std::shared_ptr<T>(Factory&)> operation,
                                      VQX3Scope scope = VQX3Scope::ObjectGraph) {
        Maker erased = [factoryKey, operation = std::move(operation)](VQX3Resolution& resolution) {
            return factoryObject(resolution, factoryKey, typeid(Factory),
                                 [&operation](void* factory) -> std::shared_ptr<void> {
                                     return operation(*static_cast<Factory*>(factory));
                                 });
        };
        return VQX3Definition(key, typeid(T), scope, std::move(erased));
    }

    const QString& key() const { return m_key; }
    std::type_index type() const { return m_type; }
    VQX3Scope scope() const { return m_scope; }
    const Maker& maker() const { return m_make; }
    const AfterBuild& afterBuild() const { return m_afterBuild; }

private:
    static std::shared_ptr<void> factoryObject(VQX3Resolution& resolution, const QString& factoryKey,
                                               std::type_index factoryType,
                                               const std::function<std::shared_ptr<void>(void*)>& operation);

    QString m_key;
    std::type_index m_type;
    VQX3Scope m_scope;
    Maker m_make;
    AfterBuild m_afterBuild;
};
